#include "vector/flex_binary_data.h"

#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/float_text.h"
#include "platform/win_math.h"
#include "vector/flex_filer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace varnex {
namespace {

constexpr uint32_t kMaxKeyText = 0x3FFFFFFF;

inline uint16_t Get16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t Get32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

inline uint64_t Get64(const char* p)
{
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

inline void Put16(QByteArray& out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

inline void Put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void Put64(QByteArray& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// Width code of a key number: 1 (1 byte), 2 (2 bytes) or 3 (4 bytes).
inline int WidthCode(uint32_t number)
{
    return number < 256 ? 1 : number <= 65535 ? 2 : 3;
}

inline int WidthBytes(int code)
{
    return code == 3 ? 4 : code;
}

// Delphi's Trim family: characters up to the blank.
QStringView TrimLeft(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= 32)
        ++i;
    return s.mid(i);
}

QStringView TrimRight(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return s.left(n);
}

QStringView Trim(QStringView s)
{
    return TrimRight(TrimLeft(s));
}

// A string value is quoted in a line when it starts with "(" or "{", or holds
// a character below 33 or a single quote.
bool NeedsQuotes(QStringView s)
{
    if (s.isEmpty())
        return false;
    if (s[0] == u'(' || s[0] == u'{')
        return true;
    for (QChar c : s)
        if (c.unicode() < 33 || c == u'\'')
            return true;
    return false;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

void AppendInt(QString& out, int64_t v)
{
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    out.append(QLatin1StringView(buf, n));
}

void AppendUInt(QString& out, uint64_t v)
{
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
    out.append(QLatin1StringView(buf, n));
}

} // namespace

TFlexBinaryData::TFlexBinaryData(TFlexFiler& owner) : FOwner(owner)
{
    Reset();
}

TFlexBinaryData::~TFlexBinaryData() = default;

void TFlexBinaryData::Reset()
{
    FDirection = 0;
    FFinished = false;
    FReadTable.assign(1, QString());
    FWriteIndex.clear();
    FWriteTable.assign(1, QByteArray());
    FHeader = {};
    FKeys.clear();
    FKeyBytes = 0;
    FDataSize = 0;
    FDataPending = false;
    FDataLoaded = false;
    FData.clear();
    FLineQueue.clear();
    FLineQueuePos = 0;
    FPendingType = 0;
    FPendingName.clear();
    FPendingStrings.clear();
    FPendingBytes.clear();
}

int TFlexBinaryData::KeyTableCount() const
{
    return static_cast<int>(FDirection == 2 ? FWriteTable.size() : FReadTable.size());
}

void TFlexBinaryData::SetDirection(int value)
{
    if (FDirection != 0 || (value != 1 && value != 2))
        return;
    FDirection = value;
    if (value == 2)
        FOwner.WriteBuffer("flexbinary\r\n", 12);
}

// ---------------------------------------------------------------- reading

void TFlexBinaryData::Malformed() const
{
    FOwner.ReadError();
    throw EReadError(QString::fromLatin1(SStreamReadError)); // an override that returned
}

void TFlexBinaryData::ReadExact(QByteArray& out, uint32_t count)
{
    // Grows with the data actually present, so a false length in a damaged
    // stream cannot make us allocate more than the stream holds.
    out.resize(0);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t chunk = std::min<uint32_t>(count - done, 1u << 16);
        out.resize(static_cast<qsizetype>(done) + chunk);
        FOwner.ReadBytesChecked(out.data() + done, chunk);
        done += chunk;
    }
}

void TFlexBinaryData::SkipPendingData()
{
    if (FDataPending) {
        FDataPending = false;
        if (!FOwner.SkipBytes(FDataSize))
            Malformed();
    }
}

void TFlexBinaryData::LoadData()
{
    if (!FDataPending)
        return;
    FDataPending = false;
    ReadExact(FData, FDataSize);
    FDataLoaded = true;
}

void TFlexBinaryData::ReadKey(uint32_t& keyBytes)
{
    const uint64_t room = static_cast<uint64_t>(FHeader.Size) - 8 - keyBytes;
    if (room < 2)
        Malformed();
    char head[5];
    FOwner.ReadBytesChecked(head, 2);
    const uint8_t flags = static_cast<uint8_t>(head[0]);
    const int code = flags & 3;
    if (code == 0)
        Malformed();
    const int width = WidthBytes(code);
    if (room < static_cast<uint64_t>(1 + width))
        Malformed();
    if (width > 1)
        FOwner.ReadBytesChecked(head + 2, width - 1);
    const uint32_t number = width == 1 ? static_cast<uint8_t>(head[1]) : width == 2 ? Get16(head + 1) : Get32(head + 1);

    TKey key;
    if (flags & 4) {
        if (number >= FReadTable.size())
            Malformed();
        key.Text = FReadTable[number];
        keyBytes += 1 + width;
    } else {
        if (room < static_cast<uint64_t>(1 + width) + number)
            Malformed();
        QByteArray bytes;
        ReadExact(bytes, number);
        key.Text = DecodeTextLine(bytes);
        key.AsText = true;
        key.NotKept = (flags & 8) != 0;
        if (!key.NotKept)
            FReadTable.push_back(key.Text);
        keyBytes += 1 + width + number;
    }
    FKeys.push_back(std::move(key));
}

void TFlexBinaryData::Purge(uint32_t count)
{
    // Entries numbered N - count and above go; entry 0 always stays.
    if (count >= FReadTable.size())
        Malformed();
    FReadTable.resize(FReadTable.size() - count);
}

// Reads the next header (and its keys), carrying out purges. Returns false at
// the binary end record, or at a clean end of the data when stopAtEnd is set
// (otherwise the end of the data raises).
bool TFlexBinaryData::ReadHeaderRaw(bool stopAtEnd)
{
    for (;;) {
        SkipPendingData();
        FKeys.clear();
        FLineQueue.clear();
        FLineQueuePos = 0;
        FDataLoaded = false;
        FData.resize(0);
        FHeader = {};

        char head[8];
        if (!FOwner.ReadBytes(head, 1)) {
            if (stopAtEnd)
                return false;
            Malformed();
        }
        FOwner.ReadBytesChecked(head + 1, 7);
        FHeader.Command = Get16(head);
        FHeader.KeyCount = Get16(head + 2);
        FHeader.Size = Get32(head + 4);
        if (FHeader.Size < 8)
            Malformed();
        const int cmd = FHeader.Command;
        if (cmd == 0 || (cmd > fbcBinaryEnd && cmd < fbcUser))
            Malformed();

        uint32_t keyBytes = 0;
        FKeys.reserve(std::min<int>(FHeader.KeyCount, 16));
        for (int i = 0; i < FHeader.KeyCount; ++i)
            ReadKey(keyBytes);
        FKeyBytes = keyBytes;
        FDataSize = FHeader.Size - 8 - keyBytes;
        FDataPending = FDataSize > 0;

        if (cmd == fbcKeysPurge) {
            if (FDataSize < 4)
                Malformed();
            LoadData();
            Purge(Get32(FData.constData()));
            continue;
        }
        if (cmd == fbcBinaryEnd) {
            SkipPendingData();
            FFinished = true;
            FOwner.FBinary = false;
            return false;
        }
        return true;
    }
}

bool TFlexBinaryData::ReadCommandHeader()
{
    if (FDirection == 2 || FFinished)
        return false;
    SetDirection(1);
    return ReadHeaderRaw(false);
}

bool TFlexBinaryData::SkipForBlock(int& depth)
{
    if (FDirection == 2 || FFinished)
        return false;
    SetDirection(1);
    if (!ReadHeaderRaw(true))
        return false;
    if (FHeader.Command == fbcObject || FHeader.Command == fbcComplex)
        ++depth;
    else if (FHeader.Command == fbcEnd)
        --depth;
    return true;
}

QString TFlexBinaryData::GetKeyText(int index) const
{
    if (FDirection == 2 || index < 0 || index >= static_cast<int>(FKeys.size()))
        return QString();
    return FKeys[static_cast<size_t>(index)].Text;
}

int TFlexBinaryData::ReadPropValue(TVariant& value)
{
    if (FDirection != 1 || FHeader.Command != fbcProperty || FDataSize < 4)
        return -1;
    if (!FDataLoaded && !FDataPending)
        return -1;
    LoadData();
    const char* p = FData.constData();
    const int32_t code = static_cast<int32_t>(Get32(p));
    p += 4;
    const uint32_t n = FDataSize - 4;
    auto need = [&](uint32_t size) {
        if (n != size)
            Malformed();
    };
    switch (code) {
    case varSmallint:
        need(2);
        value = TVariant::Smallint(static_cast<int16_t>(Get16(p)));
        break;
    case varInteger:
        need(4);
        value = TVariant(static_cast<int32_t>(Get32(p)));
        break;
    case varSingle: {
        need(4);
        const uint32_t bits = Get32(p);
        float f;
        std::memcpy(&f, &bits, 4);
        value = TVariant::Single(f);
        break;
    }
    case varDouble:
    case varDate: {
        need(8);
        const uint64_t bits = Get64(p);
        double d;
        std::memcpy(&d, &bits, 8);
        value = code == varDouble ? TVariant(d) : TVariant::Date(d);
        break;
    }
    case varCurrency:
        need(8);
        value = TVariant::Currency(static_cast<int64_t>(Get64(p)));
        break;
    case varBoolean:
        need(4);
        value = TVariant(Get32(p) != 0);
        break;
    case varShortInt:
        need(1);
        value = TVariant::ShortInt(static_cast<int8_t>(p[0]));
        break;
    case varByte:
        need(1);
        value = TVariant::Byte(static_cast<uint8_t>(p[0]));
        break;
    case varWord:
        need(2);
        value = TVariant::Word(Get16(p));
        break;
    case varLongWord:
        need(4);
        value = TVariant::LongWord(Get32(p));
        break;
    case varInt64:
        need(8);
        value = TVariant::Int64(static_cast<int64_t>(Get64(p)));
        break;
    case varString: {
        need(4);
        const uint32_t index = Get32(p);
        if (index >= FKeys.size())
            Malformed();
        value = TVariant(FKeys[index].Text);
        break;
    }
    case varStringArray: {
        if (n < 4)
            Malformed();
        const uint32_t count = Get32(p);
        uint32_t pos = 4;
        if (count > (n - 4) / 4)
            Malformed();
        QStringList list;
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            if (n - pos < 4)
                Malformed();
            const uint32_t len = Get32(p + pos);
            pos += 4;
            if (n - pos < len)
                Malformed();
            list.append(DecodeTextLine(QByteArrayView(p + pos, len)));
            pos += len;
        }
        if (pos != n)
            Malformed();
        value = TVariant(list);
        break;
    }
    case varByteArray:
        value = n == 0 ? TVariant() : TVariant(QByteArray(p, n));
        break;
    default:
        break; // a type this stream does not carry: the value stays as it was
    }
    return code;
}

QString TFlexBinaryData::ValueText(int typeCode, const TVariant& v)
{
    QString out;
    switch (typeCode) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        if (typeCode == varLongWord)
            AppendUInt(out, static_cast<uint64_t>(*v.AsInt64()));
        else
            AppendInt(out, *v.AsInt64());
        break;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        out = FormatInvariantFloat(*v.AsDouble());
        break;
    case varBoolean:
        out = v.AsBoolean() ? kYes : kNo;
        break;
    case varString: {
        const QString s = v.AsString();
        if (NeedsQuotes(s)) {
            out.reserve(s.size() + 2);
            out += u'\'';
            out += s;
            out += u'\'';
        } else {
            out = s;
        }
        break;
    }
    case varStringArray: {
        const QStringList list = v.AsStringArray();
        if (list.isEmpty()) {
            out = QStringLiteral("( )");
            break;
        }
        out = QStringLiteral("(");
        for (qsizetype i = 0; i < list.size(); ++i)
            FLineQueue.append(u'\'' + list[i] + (i + 1 < list.size() ? QStringLiteral("'") : QStringLiteral("' )")));
        break;
    }
    case varByteArray: {
        const QByteArray bytes = v.AsByteArray();
        if (bytes.isEmpty()) {
            out = QStringLiteral("{ }");
            break;
        }
        out = QStringLiteral("{");
        FLineQueue.append(QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral(" }"));
        break;
    }
    default:
        break;
    }
    return out;
}

bool TFlexBinaryData::CommandToLine(QString& line)
{
    line.resize(0);
    if (FDirection == 2 || FFinished)
        return false;
    SetDirection(1);
    if (FLineQueuePos < FLineQueue.size()) {
        line = FLineQueue[FLineQueuePos++];
        if (FLineQueuePos >= FLineQueue.size()) {
            FLineQueue.clear();
            FLineQueuePos = 0;
        }
        return true;
    }
    if (!ReadHeaderRaw(false))
        return false;
    switch (FHeader.Command) {
    case fbcDocument:
        line += u"document ";
        line += GetKeyText(0);
        break;
    case fbcClipboard:
        line += u"clipboard";
        break;
    case fbcLibrary:
        line += u"library ";
        line += GetKeyText(0);
        break;
    case fbcObject:
        line += u"object ";
        line += GetKeyText(0);
        line += u": ";
        line += GetKeyText(1);
        break;
    case fbcProperty: {
        TVariant v;
        const int code = ReadPropValue(v);
        const bool known = code >= 0 && (v.VarType() == code || (code == varByteArray && v.IsEmpty()));
        if (known) {
            line += GetKeyText(0);
            line += u" = ";
            line += ValueText(code, v);
        }
        break;
    }
    case fbcComplex:
        line += u"property ";
        line += GetKeyText(0);
        break;
    case fbcEnd:
        line += u"end";
        break;
    default:
        break; // 4096 and above: an empty line, the data is skipped
    }
    return true;
}

// ---------------------------------------------------------------- writing

bool TFlexBinaryData::KeyNotKept(int command, int keyIndex) const
{
    switch (command) {
    case fbcDocument:
    case fbcLibrary:
    case fbcObject:
        return KeyOptions & (keyIndex == 0 ? 1 : 2);
    case fbcProperty:
    case fbcComplex:
        return KeyOptions & (keyIndex == 0 ? 4 : 8);
    default:
        return false;
    }
}

void TFlexBinaryData::BeginRecord()
{
    FKeys.clear();
    FKeyBytes = 0;
}

void TFlexBinaryData::PurgeWriter()
{
    const int32_t n = static_cast<int32_t>(FWriteTable.size());
    const int32_t keep = n - KeyTablePurgeCount;
    FRecord.resize(0);
    Put16(FRecord, fbcKeysPurge);
    Put16(FRecord, 0);
    Put32(FRecord, 12);
    Put32(FRecord, KeyTablePurgeCount);
    FOwner.WriteBuffer(FRecord.constData(), FRecord.size());
    for (int32_t i = keep; i < n; ++i)
        FWriteIndex.remove(FWriteTable[static_cast<size_t>(i)]);
    FWriteTable.resize(static_cast<size_t>(keep));
}

void TFlexBinaryData::PrepareKeys(const QString* keys, int count, const bool* notKept)
{
    // A record's new keys must all fit into the table; otherwise purge first,
    // while the reader holds exactly the entries we hold, so both sides drop
    // the same ones.
    QByteArray bytes[2];
    int fresh = 0;
    for (int i = 0; i < count; ++i) {
        bytes[i] = keys[i].toUtf8();
        if (notKept[i] || bytes[i].isEmpty() || FWriteIndex.contains(bytes[i]))
            continue;
        if (i == 1 && !notKept[0] && bytes[0] == bytes[1])
            continue;
        ++fresh;
    }
    if (static_cast<int64_t>(FWriteTable.size()) + fresh > KeyTableLimit)
        PurgeWriter();

    for (int i = 0; i < count; ++i) {
        TKey key;
        key.NotKept = notKept[i];
        if (bytes[i].isEmpty()) {
            key.Number = 0;
        } else if (key.NotKept) {
            key.AsText = true;
        } else if (auto it = FWriteIndex.constFind(bytes[i]); it != FWriteIndex.cend()) {
            key.Number = static_cast<uint32_t>(it.value());
        } else {
            const auto number = static_cast<int32_t>(FWriteTable.size());
            FWriteTable.push_back(bytes[i]);
            FWriteIndex.insert(bytes[i], number);
            key.AsText = true;
        }
        if (key.AsText) {
            if (static_cast<uint64_t>(bytes[i].size()) > kMaxKeyText)
                FOwner.WriteError();
            key.Number = static_cast<uint32_t>(bytes[i].size());
            key.Bytes = bytes[i];
        }
        FKeyBytes += 1 + WidthBytes(WidthCode(key.Number)) + (key.AsText ? key.Number : 0);
        FKeys.push_back(std::move(key));
    }
}

void TFlexBinaryData::AddKey(const QString& text, bool notKept)
{
    PrepareKeys(&text, 1, &notKept);
}

void TFlexBinaryData::FlushRecord(int command, const void* data, int64_t dataSize)
{
    const uint64_t size = 8ull + FKeyBytes + static_cast<uint64_t>(std::max<int64_t>(dataSize, 0));
    if (size > std::numeric_limits<uint32_t>::max())
        FOwner.WriteError();
    FRecord.resize(0);
    FRecord.reserve(static_cast<qsizetype>(size));
    Put16(FRecord, static_cast<uint16_t>(command));
    Put16(FRecord, static_cast<uint16_t>(FKeys.size()));
    Put32(FRecord, static_cast<uint32_t>(size));
    for (const TKey& key : FKeys) {
        const int code = WidthCode(key.Number);
        FRecord.append(static_cast<char>(code | (key.AsText ? 0 : 4) | (key.AsText && key.NotKept ? 8 : 0)));
        if (code == 1)
            FRecord.append(static_cast<char>(key.Number));
        else if (code == 2)
            Put16(FRecord, static_cast<uint16_t>(key.Number));
        else
            Put32(FRecord, key.Number);
        if (key.AsText)
            FRecord.append(key.Bytes);
    }
    if (dataSize > 0)
        FRecord.append(static_cast<const char*>(data), static_cast<qsizetype>(dataSize));
    FOwner.WriteBuffer(FRecord.constData(), FRecord.size());
    FKeys.clear();
    FKeyBytes = 0;
    if (command == fbcBinaryEnd) {
        FFinished = true;
        FOwner.FBinary = false;
    }
}

void TFlexBinaryData::WriteCommand(int command, int keyCount, const QString& key1, const QString& key2)
{
    WriteCommandWithData(command, keyCount, key1, key2, nullptr, 0);
}

void TFlexBinaryData::WriteCommandWithData(int command, int keyCount, const QString& key1, const QString& key2,
                                           const void* data, int64_t dataSize)
{
    if (FDirection == 1 || FFinished)
        return;
    SetDirection(2);
    BeginRecord();
    const QString keys[2] = {key1, key2};
    const bool notKept[2] = {KeyNotKept(command, 0), KeyNotKept(command, 1)};
    PrepareKeys(keys, std::clamp(keyCount, 0, 2), notKept);
    FlushRecord(command, data, dataSize);
}

bool TFlexBinaryData::WritePropValue(const QString& name, int typeCode, const TVariant& value)
{
    if (FDirection == 1 || FFinished || value.IsEmptyOrNull())
        return false;
    QByteArray data;
    Put32(data, static_cast<uint32_t>(typeCode));
    int keyCount = 1;
    QString text;

    auto integer = [&](int64_t lo, int64_t hi, int64_t& out) {
        if (auto i = value.AsInt64()) {
            out = *i;
        } else if (auto d = value.AsDouble()) {
            if (!std::isfinite(*d) || *d < -9.2e18 || *d > 9.2e18)
                return false;
            out = Round(*d);
        } else {
            return false;
        }
        return out >= lo && out <= hi;
    };
    int64_t i = 0;
    switch (typeCode) {
    case varSmallint:
        if (!integer(INT16_MIN, INT16_MAX, i))
            return false;
        Put16(data, static_cast<uint16_t>(i));
        break;
    case varInteger:
        if (!integer(INT32_MIN, INT32_MAX, i))
            return false;
        Put32(data, static_cast<uint32_t>(i));
        break;
    case varShortInt:
    case varByte:
        if (!integer(typeCode == varShortInt ? INT8_MIN : 0, typeCode == varShortInt ? INT8_MAX : UINT8_MAX, i))
            return false;
        data.append(static_cast<char>(i & 0xFF));
        break;
    case varWord:
        if (!integer(0, UINT16_MAX, i))
            return false;
        Put16(data, static_cast<uint16_t>(i));
        break;
    case varLongWord:
        if (!integer(0, UINT32_MAX, i))
            return false;
        Put32(data, static_cast<uint32_t>(i));
        break;
    case varInt64:
        if (!integer(INT64_MIN, INT64_MAX, i))
            return false;
        Put64(data, static_cast<uint64_t>(i));
        break;
    case varSingle:
    case varDouble:
    case varDate: {
        const auto d = value.AsDouble();
        if (!d)
            return false;
        if (typeCode == varSingle) {
            const float f = static_cast<float>(*d);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Put32(data, bits);
        } else {
            uint64_t bits;
            std::memcpy(&bits, &*d, 8);
            Put64(data, bits);
        }
        break;
    }
    case varCurrency: {
        int64_t scaled;
        if (value.VarType() == varCurrency) {
            scaled = value.AsCurrencyScaled();
        } else if (auto d = value.AsDouble(); d && std::isfinite(*d) && std::fabs(*d) < 9.2e14) {
            scaled = Round(*d * 10000.0);
        } else {
            return false;
        }
        Put64(data, static_cast<uint64_t>(scaled));
        break;
    }
    case varBoolean: {
        bool b;
        if (value.VarType() == varBoolean)
            b = value.AsBoolean();
        else if (auto d = value.AsDouble())
            b = *d != 0;
        else
            return false;
        Put32(data, b ? 1u : 0u);
        break;
    }
    case varString:
        if (!value.IsString())
            return false;
        text = value.AsString();
        keyCount = 2;
        Put32(data, 1);
        break;
    case varStringArray: {
        if (value.VarType() != varStringArray)
            return false;
        const QStringList list = value.AsStringArray();
        Put32(data, static_cast<uint32_t>(list.size()));
        for (const QString& s : list) {
            const QByteArray b = s.toUtf8();
            Put32(data, static_cast<uint32_t>(b.size()));
            data.append(b);
        }
        break;
    }
    case varByteArray:
        if (value.VarType() != varByteArray)
            return false;
        data.append(value.AsByteArray());
        break;
    default:
        return false;
    }
    WriteCommandWithData(fbcProperty, keyCount, name, text, data.constData(), data.size());
    return true;
}

void TFlexBinaryData::WriteStringArray()
{
    WritePropValue(FPendingName, varStringArray, TVariant(FPendingStrings));
    FPendingType = 0;
    FPendingName.clear();
    FPendingStrings.clear();
}

void TFlexBinaryData::WriteByteArray()
{
    WritePropValue(FPendingName, varByteArray, TVariant(FPendingBytes));
    FPendingType = 0;
    FPendingName.clear();
    FPendingBytes.clear();
}

void TFlexBinaryData::LineToCommand(const QString& line)
{
    if (FDirection == 1 || FFinished)
        return;
    const QStringView s = TrimLeft(line);

    if (FPendingType == varStringArray) {
        QStringView t = TrimRight(s);
        const bool closing = t.endsWith(u')');
        if (closing)
            t = TrimRight(t.chopped(1));
        if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\''))
            FPendingStrings.append(t.mid(1, t.size() - 2).toString());
        if (closing)
            WriteStringArray();
        return;
    }
    if (FPendingType == varByteArray) {
        QStringView t = TrimRight(s);
        const bool closing = t.endsWith(u'}');
        if (closing)
            t = TrimRight(t.chopped(1));
        for (qsizetype i = 0; i + 1 < t.size(); i += 2) {
            const int hi = HexDigit(t[i]);
            const int lo = HexDigit(t[i + 1]);
            if (hi < 0 || lo < 0)
                FOwner.WriteError();
            FPendingBytes.append(static_cast<char>(hi * 16 + lo));
        }
        if (closing)
            WriteByteArray();
        return;
    }
    if (s.isEmpty())
        return; // nothing to carry

    // The name after a keyword: past the keyword and its blank (and a second blank).
    auto rest = [&](const char16_t* kw) {
        QStringView r = s.mid(QStringView(kw).size());
        if (r.startsWith(u' '))
            r = r.mid(1);
        if (r.startsWith(u' '))
            r = r.mid(1);
        return r.toString();
    };
    if (IsKeywordLine(s, fkDocument)) {
        WriteCommand(fbcDocument, 1, rest(fkDocument));
        return;
    }
    if (IsKeywordLine(s, fkClipboard)) {
        WriteCommand(fbcClipboard);
        return;
    }
    if (IsKeywordLine(s, fkLibrary)) {
        WriteCommand(fbcLibrary, 1, rest(fkLibrary));
        return;
    }
    if (IsKeywordLine(s, fkObject)) {
        const QString r = rest(fkObject);
        const qsizetype colon = r.lastIndexOf(u':');
        if (colon < 0)
            FOwner.WriteError();
        WriteCommand(fbcObject, 2, Trim(QStringView(r).left(colon)).toString(),
                     Trim(QStringView(r).mid(colon + 1)).toString());
        return;
    }
    if (IsKeywordLine(s, fkProperty)) {
        WriteCommand(fbcComplex, 1, rest(fkProperty));
        return;
    }
    if (IsKeywordLine(s, fkEnd)) {
        WriteCommand(fbcEnd);
        return;
    }
    if (IsKeywordLine(s, fkFlexBinary))
        return;

    // A value line: name = value.
    const qsizetype eq = s.indexOf(u'=');
    if (eq < 0)
        FOwner.WriteError();
    const QString name = Trim(s.left(eq)).toString();
    const QStringView v = TrimLeft(s.mid(eq + 1));
    if (v.startsWith(u'\'')) {
        const QStringView q = v.endsWith(u'\'') ? v : TrimRight(v);
        if (q.size() < 2 || !q.endsWith(u'\''))
            FOwner.WriteError();
        WritePropValue(name, varString, TVariant(q.mid(1, q.size() - 2).toString()));
        return;
    }
    if (v.startsWith(u'(') || v.startsWith(u'{')) {
        const bool strings = v.startsWith(u'(');
        if (TrimRight(v).endsWith(strings ? u')' : u'}')) {
            WritePropValue(name, strings ? varStringArray : varByteArray,
                           strings ? TVariant(QStringList()) : TVariant(QByteArray()));
        } else {
            FPendingType = strings ? varStringArray : varByteArray;
            FPendingName = name;
            FPendingStrings.clear();
            FPendingBytes.clear();
        }
        return;
    }
    if (v.size() >= 2 && (v[0] == u'-' || (v[0] >= u'1' && v[0] <= u'9'))) {
        bool digits = true;
        for (qsizetype k = 1; k < v.size() && digits; ++k)
            digits = v[k] >= u'0' && v[k] <= u'9';
        if (digits) {
            bool ok = false;
            const int32_t number = v.toInt(&ok);
            if (ok && QString::number(number) == v) {
                WritePropValue(name, varInteger, TVariant(number));
                return;
            }
        }
    }
    if (v == kYes || v == kNo) {
        WritePropValue(name, varBoolean, TVariant(v == kYes));
        return;
    }
    WritePropValue(name, varString, TVariant(v.toString()));
}

} // namespace varnex
