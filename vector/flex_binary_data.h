#pragma once

#include "platform/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace varnex {

class TFlexFiler;

// Command numbers of the binary document stream.
enum : int32_t {
    fbcDocument = 1,  // "document " + name; key: name
    fbcClipboard = 2, // "clipboard"
    fbcLibrary = 3,   // "library " + name; key: name
    fbcObject = 4,    // "object " + name + ": " + class; keys: name, class name
    fbcProperty = 5,  // name + " = " + value; keys: name (and the string); data: typed value
    fbcComplex = 6,   // "property " + name; key: name
    fbcEnd = 7,       // "end"
    fbcKeysPurge = 8, // drop the newest key-table entries; data: their count
    fbcBinaryEnd = 9, // end of the binary data
    fbcUser = 4096,   // this and above: records a reader may pass over
};

// The header of a record: command, number of keys, size of the whole record.
struct TFlexBinaryCommandHeader {
    uint16_t Command = 0;
    uint16_t KeyCount = 0;
    uint32_t Size = 0;
};

// Carries the logical lines of the document stream as binary records (8-byte
// header, keys, typed data; little-endian) after a "flexbinary" CR LF line.
// Names and string values ("keys") are shared through a key table: a key that
// recurs is written once as text and afterwards by its table number. Created
// and owned by the filer when it enters binary mode.
//
// Reading checks every size, count and table number against the data:
// malformed, truncated or unknown input raises EReadError ("Stream read
// error"), and nothing is read outside the data. Key texts are written as
// UTF-8 and read as UTF-8 with the Windows-1251 fallback.
class TFlexBinaryData {
public:
    static constexpr int KeyTableLimit = 65536;
    static constexpr int KeyTablePurgeCount = 8192;

    explicit TFlexBinaryData(TFlexFiler& owner);
    ~TFlexBinaryData();
    TFlexBinaryData(const TFlexBinaryData&) = delete;
    TFlexBinaryData& operator=(const TFlexBinaryData&) = delete;

    TFlexFiler& Owner() const { return FOwner; }
    // 0 none yet, 1 reading, 2 writing.
    int Direction() const { return FDirection; }
    // The end record has been read or written.
    bool Finished() const { return FFinished; }
    // A fresh key table (entry 0, the empty text), no direction, not finished.
    void Reset();
    // Fixes the direction (only from none). Writing first writes "flexbinary" CR LF.
    void SetDirection(int value);

    // Reads the next record header and its keys; the record becomes the current
    // command. Key-table purges are carried out on the way. False when there is
    // no further command: at the binary end record (the filer goes back to text
    // mode), when finished, or while writing. Truncated or malformed data and
    // unknown commands (0, 10-4095) raise EReadError.
    bool ReadCommandHeader();
    const TFlexBinaryCommandHeader& CommandHeader() const { return FHeader; }
    int Command() const { return FHeader.Command; }
    int KeyCount() const { return FReadKeyCount; }
    // Text of key index of the current record; empty for an index out of range
    // or while writing.
    QString GetKeyText(int index) const;
    // The same as a view (valid until the next record is read).
    QStringView GetKeyView(int index) const
    {
        if (FDirection == 2 || index < 0 || index >= FReadKeyCount)
            return QStringView();
        return KeyRef(index);
    }

    // The typed value of the current command 5 record: returns its type code and
    // sets value, or -1 (value unchanged) when the record carries none. An
    // unknown type code is returned with value unchanged. May be called again
    // for the same record.
    int ReadPropValue(TVariant& value);
    // True when ReadPropValue's result is a value the stream carries: value is
    // of typeCode, or typeCode is data and value empty (no bytes). An unknown
    // type code (empty and null included) carries none, and sets nothing.
    static bool IsCarriedValue(int typeCode, const TVariant& value)
    {
        if (typeCode == varByteArray && value.IsEmpty())
            return true;
        return typeCode > varNull && value.VarType() == typeCode;
    }

    // One record with up to two keys (and data).
    void WriteCommand(int command, int keyCount = 0, const QString& key1 = QString(), const QString& key2 = QString());
    void WriteCommandWithData(
        int command, int keyCount, const QString& key1, const QString& key2, const void* data, int64_t dataSize);
    // One command 5 record with value written as typeCode. False (nothing
    // written) when the value is empty or null, the type code is not one the
    // stream carries, or the value does not fit it (numeric codes take any
    // integer, float or Boolean value; 256 a string; 512 a string array; 513 a
    // byte array).
    bool WritePropValue(const QString& name, int typeCode, const TVariant& value);
    bool WritePropValue(const QString& name, const TVariant& value)
    {
        return WritePropValue(name, value.VarType(), value);
    }

    // One object record (command 4) with its two keys as they stand.
    void WriteObjectRecord(QStringView name, QStringView className)
    {
        WriteRecord(fbcObject, 2, name, className, nullptr, 0);
    }

    // Reading: the next logical line; False at the binary end record.
    bool CommandToLine(QString& line);
    // Writing: one logical line into records.
    void LineToCommand(const QString& line);

    // Marks keys as written as text without being kept in the key table
    // (1: first key of records 1, 3, 4; 2: their second key; 4: first key of
    // records 5 and 6; 8: their second key). Zero: every key is kept.
    uint8_t KeyOptions = 0;

    // Number of entries in the key table (entry 0 included).
    int KeyTableCount() const;

private:
    struct TKey {
        const char* Text = nullptr; // UTF-8 text when written as text (scratch or table entry)
        uint32_t Number = 0;        // writing: table number or text length
        bool AsText = false;
        bool NotKept = false;
    };

    // reading
    bool ReadHeaderRaw(bool stopAtEnd);
    void ParseRecordBody(const char* body, uint32_t length);
    void Purge(uint32_t count);
    bool AppendValueText(QString& line);
    const QString& KeyRef(int index) const
    {
        const int32_t k = FReadKeys[static_cast<size_t>(index)];
        return k >= 0 ? FReadTable[static_cast<size_t>(k)] : FNotKeptKeys[static_cast<size_t>(-k - 1)];
    }
    QString& QueueLine();
    [[noreturn]] void Malformed() const;
    QString ValueText(int typeCode, const TVariant& value);
    bool SkipForBlock(int& depth);
    friend class TFlexFiler;

    // writing
    void PrepareKeys(const QStringView* keys, int count, const bool* notKept);
    void FlushRecord(int command, const void* data, int64_t dataSize);
    void WriteRecord(int command, int keyCount, QStringView key1, QStringView key2, const void* data, int64_t dataSize);
    bool WriteValueRecord(QStringView name, int typeCode, const TVariant& value);
    void WriteStringValue(QStringView name, QStringView text);
    void WriteIntegerValue(QStringView name, int32_t number);
    void WriteBooleanValue(QStringView name, bool value);
    void PurgeWriter();
    // The writer's key index: open addressing over the table numbers, by a
    // hash of the UTF-8 text (looked up without making a text of its own).
    int32_t FindWriteKey(const char* text, qsizetype size, uint64_t hash) const;
    void AddWriteKey(const char* text, qsizetype size, uint64_t hash);
    void RebuildWriteIndex();
    void WriteStringArray();
    void WriteByteArray();
    bool KeyNotKept(int command, int keyIndex) const;

    TFlexFiler& FOwner;
    int FDirection = 0;
    bool FFinished = false;

    // key table: reader's texts by number; writer's numbers by UTF-8 text and texts by number
    std::vector<QString> FReadTable;
    std::vector<uint8_t> FReadQuoted; // the entry needs quotes as a string value (2: not known yet)
    struct TWriteKey {
        uint64_t Hash;
        size_t At; // in FWriteText
        size_t Size;
    };
    std::vector<TWriteKey> FWriteTable;
    std::string FWriteText;           // the entries' UTF-8 texts, one after the other
    std::vector<int32_t> FWriteSlots; // table numbers, -1 free; a power of two in size

    // the current record: header, keys (reading: texts; writing: as built), data
    TFlexBinaryCommandHeader FHeader;
    std::vector<int32_t> FReadKeys; // table numbers; -1, -2, ... index FNotKeptKeys
    std::vector<QString> FNotKeptKeys;
    int FReadKeyCount = 0;
    std::vector<TKey> FKeys;
    uint32_t FKeyBytes = 0;
    uint32_t FDataSize = 0;
    const char* FDataPtr = FSmallData;
    char FSmallData[16] = {};
    QByteArray FData;    // data above 16 bytes
    QByteArray FScratch; // a record that does not lie whole in the read buffer

    // lines still to hand out for the current record
    std::vector<QString> FLineQueue; // storage kept for reuse
    int FLineQueueCount = 0;
    int FLineQueuePos = 0;

    // a multi-line value being collected while writing: 512 or 513, 0 none
    int FPendingType = 0;
    QString FPendingName;
    QStringList FPendingStrings;
    QByteArray FPendingBytes;

    QByteArray FRecord;        // writing scratch
    QByteArray FValueData;     // a value's data being built
    QByteArray FKeyScratch[2]; // the keys of the record being built, as UTF-8
};

} // namespace varnex
