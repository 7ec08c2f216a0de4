/*
 * Implements the byte streams and the whole-file helpers. TStream builds Size, the all-or-throw
 * ReadBuffer/WriteBuffer and CopyFrom on the Read, Write and Seek that TMemoryStream (a vector and
 * a position) and TFileStream (a QFile) supply. Writing a whole file first follows links to the
 * real target and checks that it is a regular file. It then either replaces the file through a
 * QSaveFile or, for a file with several hard links, rewrites its content in place. Every failure
 * becomes an EWriteError whose cause WriteFailureCause builds from errno.
 */
#include "platform/streams.h"

#include "platform/file_write.h"
#include "platform/user_messages.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace varnex {

// Finds the end by seeking there, then returns to the old position: a stream at 10 of 100 reports
// 100 and is still at 10 afterwards.
int64_t TStream::Size()
{
    const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A short count (end of stream, or a file error that Read reports as 0) throws. A count of 0
    // never throws, and a negative one always does.
    if (count < 0 || (count != 0 && Read(buffer, count) != count))
        throw EReadError(SStreamReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    // As in ReadBuffer: TFileStream::Write returns 0 on an error, so a failing write of any
    // positive count throws.
    if (count < 0 || (count != 0 && Write(buffer, count) != count))
        throw EWriteError(SStreamWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    // A count of 0 means the whole source. It is rewound and its full size taken, so the copy
    // starts at byte 0 wherever the source stood.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    // The buffer is at most 64 KiB and never larger than the copy: 200000 bytes go as three chunks
    // of 65536 and one of 3392. An empty source gives a buffer of 0, and the loop does not run.
    std::vector<char> buf(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buf.size()));
        // ReadBuffer throws when the source runs out early; the chunks written before that stay in
        // this stream.
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return total;
}

// --- TMemoryStream ---

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // A position past the end, which Seek allows, reads nothing.
    if (count <= 0 || FPosition >= Size())
        return 0;
    const int64_t n = std::min(count, Size() - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t end = FPosition + count;
    // Writing past the end grows the data, and resize fills the gap with zero bytes: 2 bytes
    // written at position 10 of an empty stream give a size of 12.
    if (end > Size())
        FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = FPosition;
    else if (origin == TSeekOrigin::soEnd)
        base = Size();
    // A seek before the start lands at 0. A seek past the end is kept as it is and does not grow
    // the data.
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    FData.resize(static_cast<size_t>(std::max<int64_t>(0, newSize)));
    // A shrink pulls the position back to the new end; a negative size empties the stream.
    FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromBytes(const QByteArray& bytes)
{
    FData.assign(bytes.begin(), bytes.end());
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName) { LoadFromBytes(ReadFileBytes(fileName)); }

void TMemoryStream::SaveToFile(const QString& fileName) const { WriteFileBytes(fileName, ToByteArray()); }

// --- TFileStream ---

TFileStream::TFileStream(const QString& fileName, TFileMode mode) : FFileName(fileName), FFile(fileName)
{
    QIODevice::OpenMode qmode;
    switch (mode) {
    // fmCreate makes or truncates the file and can also read it. The two write modes that open a
    // file use ExistingOnly, so they fail rather than create a missing file.
    case TFileMode::fmCreate: qmode = QIODevice::ReadWrite | QIODevice::Truncate; break;
    case TFileMode::fmOpenRead: qmode = QIODevice::ReadOnly; break;
    case TFileMode::fmOpenWrite: qmode = QIODevice::WriteOnly | QIODevice::ExistingOnly; break;
    case TFileMode::fmOpenReadWrite: qmode = QIODevice::ReadWrite | QIODevice::ExistingOnly; break;
    }
    // A stream that writes is unbuffered, so that every write reaches the
    // file at once and a failure (a full disk) is reported by that write, not
    // lost when a buffer is flushed as the stream is closed.
    if (mode != TFileMode::fmOpenRead)
        qmode |= QIODevice::Unbuffered;
    if (!FFile.open(qmode)) {
        const char* what = mode == TFileMode::fmCreate ? "Cannot create file" : "Cannot open file";
        throw EFOpenError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), fileName, FFile.errorString()));
    }
}

TFileStream::~TFileStream() = default;

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 n = FFile.read(static_cast<char*>(buffer), count);
    // A QFile error (-1) becomes 0 bytes, which ReadBuffer and WriteBuffer turn into an exception.
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 n = FFile.write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = FFile.pos();
    else if (origin == TSeekOrigin::soEnd)
        base = FFile.size();
    // Whether QFile::seek succeeded is not checked; the position actually reached is returned.
    FFile.seek(std::max<int64_t>(0, base + offset));
    return FFile.pos();
}

void TFileStream::SetSize(int64_t newSize)
{
    if (!FFile.resize(newSize))
        throw EWriteError(SStreamWriteError);
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    return f.readAll();
}

void CheckReplaceableFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A missing path passes, since a new file may be made there.
    if (info.exists() && !info.isFile())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". It is not a regular file").arg(fileName));
}

QString WriteFailureCause(int error, const QString& fallback, const QString& fileName)
{
    // The system's own words for the error, put into Russian by the one
    // table of them.
    const char* system = nullptr;
    // Only these errno values get their own cause. Any other value, including 0 when the failing
    // step set none, takes the caller's fallback or a fixed Russian text. A refused write with a
    // known name is explained by RefusedWriteReason instead.
    switch (error) {
    case ENOSPC: system = "No space left on device"; break;
    case EDQUOT: system = "Disk quota exceeded"; break;
    case EROFS: system = "Read-only file system"; break;
    case EACCES:
    case EPERM:
        if (!fileName.isEmpty())
            return RefusedWriteReason(fileName);
        system = "Permission denied";
        break;
    case EFBIG: system = "File too large"; break;
    default: return fallback.isEmpty() ? QStringLiteral("ошибка записи") : fallback;
    }
    return RussianReason(QString::fromLatin1(system));
}

QString FileWriteTarget(const QString& fileName)
{
    // A link is written through: its target takes the new content, the link
    // stays (a dangling link makes its target).
    QString target = fileName;
    // At most 40 links are followed, so a loop of links ends, and the last path reached is
    // returned. An empty target falls back to the name as given.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
        if (target.isEmpty())
            return fileName;
    }
    return target;
}

namespace {

[[noreturn]] void ThrowWriteFailure(const QString& fileName, int error, const QString& reason)
{
    // The message shows the name the caller passed, not the resolved target.
    throw EWriteError(
        QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, WriteFailureCause(error, reason, fileName)));
}

int HardLinkCount(const QString& path)
{
    struct stat st;
    // A missing or non-regular file counts 0 links, so only a regular file with two or more names
    // is rewritten in place.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<int>(st.st_nlink);
}

// A file with other names (hard links) keeps them: its own content is
// replaced in place. The old content waits in a copy beside it until the
// new one is whole, and goes back when the write fails.
void WriteInPlace(const QString& shownName, const QString& target, const QByteArray& bytes, bool ownerOnly)
{
    // The rights are narrowed before the content is touched, so the new content is written into a
    // file that only its owner can read.
    if (ownerOnly && !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        ThrowWriteFailure(shownName, errno, QString());
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        ThrowWriteFailure(shownName, errno, file.errorString());
    const QByteArray old = file.readAll();
    file.close();
    // QTemporaryFile removes this copy when it leaves scope, after a success as after a failure.
    QTemporaryFile keep(target + QStringLiteral(".XXXXXX"));
    if (!keep.open() || keep.write(old) != old.size() || !keep.flush())
        ThrowWriteFailure(shownName, errno, keep.errorString());
    auto writeAll = [&](const QByteArray& content, int& error, QString& reason) {
        QFile out(target);
        // errno is cleared so that the code read afterwards comes from this open or write, not
        // from an earlier call.
        errno = 0;
        const bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
                        out.write(content) == content.size() && out.flush();
        error = errno;
        reason = out.errorString();
        return ok;
    };
    int error = 0;
    QString reason;
    if (writeAll(bytes, error, reason))
        return;
    int ignored = 0;
    QString ignoredReason;
    (void)writeAll(old, ignored, ignoredReason);
    ThrowWriteFailure(shownName, error, reason);
}

} // namespace

void WriteFileBytes(const QString& fileName, const QByteArray& bytes, bool ownerOnly)
{
    // Writing to the resolved target means a link keeps pointing at the file that receives the new
    // content.
    const QString target = FileWriteTarget(fileName);
    CheckReplaceableFile(target);
    if (HardLinkCount(target) > 1) {
        WriteInPlace(fileName, target, bytes, ownerOnly);
        return;
    }
    const bool existed = QFileInfo::exists(target);
    // The rights are read before QSaveFile puts a new file in place of the old one.
    const QFileDevice::Permissions permissions = existed ? QFile::permissions(target) : QFileDevice::Permissions();
    QSaveFile f(target);
    // Unbuffered: a buffered QSaveFile misses a short write (full disk) and
    // commits a truncated file.
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowWriteFailure(fileName, errno, f.errorString());
    // Set on the temporary before anything is written: the secret is never
    // readable by others, not even for a moment.
    errno = 0;
    if (ownerOnly && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const int error = errno;
        const QString reason = f.errorString();
        // cancelWriting stops any later commit, so the old file stays as it was.
        f.cancelWriting();
        ThrowWriteFailure(fileName, error, reason);
    }
    errno = 0;
    if (f.write(bytes) != bytes.size()) {
        const int error = errno;
        const QString reason = f.errorString();
        f.cancelWriting();
        ThrowWriteFailure(fileName, error, reason);
    }
    errno = 0;
    // A failed commit also leaves the old file in place.
    if (!f.commit())
        ThrowWriteFailure(fileName, errno, f.errorString());
    // The new file has the rights the old one had.
    if (existed && !ownerOnly)
        QFile::setPermissions(target, permissions);
}

} // namespace varnex
