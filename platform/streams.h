#pragma once

#include "platform/exceptions.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnex {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A byte stream with 64-bit positions. Read/Write move what they can and return
// the count; ReadBuffer/WriteBuffer move all or throw EReadError/EWriteError.
class TStream {
public:
    virtual ~TStream() = default;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source (all of it from its start when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A growable stream in memory.
class TMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t newSize) override;

    void Clear();
    const char* Memory() const { return FData.data(); }
    char* Memory() { return FData.data(); }
    QByteArray ToByteArray() const { return QByteArray(FData.data(), static_cast<qsizetype>(FData.size())); }
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const; // written beside the old file, then replaced

private:
    std::vector<char> FData;
    int64_t FPosition = 0;
};

// File open modes of TFileStream.
enum class TFileMode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

// A stream on a file. Opening failures raise EFOpenError with the file name and reason.
class TFileStream : public TStream {
public:
    TFileStream(const QString& fileName, TFileMode mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FFile.size(); }
    void SetSize(int64_t newSize) override;
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
    QFile FFile;
};

// Reads a whole file; raises EFOpenError when it cannot be opened.
QByteArray ReadFileBytes(const QString& fileName);
// Writes a whole file atomically (a temporary beside it, renamed when complete);
// raises EWriteError and leaves any previous file untouched on failure. An
// owner-only file (one that holds a secret) is readable by its owner alone
// from its first byte on, whatever rights an older file had.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes, bool ownerOnly = false);
// Raises EWriteError when something other than a regular file (a device, a
// pipe, a socket, a folder) is at the path: an atomic save would put a new
// file in its place. A link is judged by what it points at.
void CheckReplaceableFile(const QString& fileName);

} // namespace varnex
