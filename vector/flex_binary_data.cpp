/*
 * Converts between the filer's text lines and a binary record stream, in one direction per
 * session, fixed by the first read or write call. Each record is an 8-byte little-endian header
 * (command, key count, total size), its keys, then its data. Keys are texts that both sides enter
 * into a table in the same order, so a text already sent goes as its table number; when the
 * writer's table would pass its limit, a purge record drops the newest entries from both tables.
 * On reading, CommandToLine rebuilds one text line per call and queues the continuation lines of
 * multi-line values. On writing, LineToCommand turns each line into a record and collects
 * multi-line arrays until their closing line.
 */
#include "vector/flex_binary_data.h"

#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/float_text.h"
#include "platform/win_math.h"
#include "vector/flex_filer.h"
#include "vector/text_utils.h"

#include <charconv>
#include <initializer_list>
#include <cmath>
#include <cstring>
#include <limits>

namespace varnex {
namespace {

// The longest key text in bytes a record may carry; PrepareKeys sends longer keys to the filer's
// WriteError.
constexpr uint32_t kMaxKeyText = 0x3FFFFFFF;

// Key-table entry not yet used as a string value: whether it needs quotes
// there is not known yet.
constexpr uint8_t kQuotesUnknown = 2;

// Little-endian reads from unaligned bytes, independent of the host's byte order.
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

// Little-endian stores that return the position just past what they wrote, so calls chain as
// Store32(Store32(p, a), b).
inline char* Store16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
    return p + 2;
}

inline char* Store32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return p + 4;
}

// Appending forms of the stores, for building a record's data in a byte array.
inline void Put16(QByteArray& out, uint16_t v)
{
    char b[2];
    Store16(b, v);
    out.append(b, 2);
}

inline void Put32(QByteArray& out, uint32_t v)
{
    char b[4];
    Store32(b, v);
    out.append(b, 4);
}

inline void Put64(QByteArray& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// Width code of a key number: 1 (1 byte), 2 (2 bytes) or 3 (4 bytes).
inline int WidthCode(uint32_t number) { return number < 256 ? 1 : number <= 65535 ? 2 : 3; }

// Code 3 means four bytes, not three. Example: number 300 has code 2 and takes 2 bytes; 70000 has
// code 3 and takes 4.
inline int WidthBytes(int code) { return code == 3 ? 4 : code; }

// Sets out to the UTF-8 bytes of text in out's own storage: plain ASCII is
// narrowed without a text of its own.
void Utf8Into(QByteArray& out, QStringView text)
{
    // The text is assumed ASCII and narrowed unit by unit; at the first unit at or above 0x80 the
    // partial result is dropped and the whole text is encoded again with toUtf8.
    const qsizetype n = text.size();
    out.resize(n);
    char* d = out.data();
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] >= 0x80) {
            out = text.toUtf8();
            return;
        }
        d[i] = static_cast<char>(s[i]);
    }
}

void AppendUtf8(QByteArray& out, QStringView text)
{
    // On the first non-ASCII unit only the bytes appended so far are cut back, to at, before the
    // full UTF-8 text is appended, so the earlier contents stay.
    const qsizetype at = out.size();
    const qsizetype n = text.size();
    out.resize(at + n);
    char* d = out.data() + at;
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] >= 0x80) {
            out.resize(at);
            out.append(text.toUtf8());
            return;
        }
        d[i] = static_cast<char>(s[i]);
    }
}

// The writer's key hash: words of eight bytes mixed in turn.
inline uint64_t KeyHash(const char* p, qsizetype n)
{
    // The length goes into the seed because the tail word is zero-padded: a text and the same text
    // with a zero byte added read the same last word but differ in n. The hash stays in the write
    // table and is never written to the stream, so the host byte order seen by memcpy does not
    // matter.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(n);
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        uint64_t w = 0;
        std::memcpy(&w, p, static_cast<size_t>(n));
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

// Key text bytes: plain ASCII widened directly, else UTF-8 / Windows-1251
// (a leading U+FEFF kept, as every character).
QString DecodeKeyText(const char* p, uint32_t n)
{
    // All bytes are ORed together to find, in one pass, whether any has its high bit set; only
    // then is the general line decoder used.
    unsigned char any = 0;
    for (uint32_t i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    if (any & 0x80)
        return DecodeTextLine(QByteArrayView(p, n));
    QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (uint32_t i = 0; i < n; ++i)
        d[i] = static_cast<unsigned char>(p[i]);
    return out;
}

// A view of a literal with its length known at compile time.
template <size_t N>
constexpr QStringView Lit(const char16_t (&text)[N])
{
    // N counts the literal's terminating zero, which the view leaves out.
    return QStringView(text, static_cast<qsizetype>(N - 1));
}

// Copies n UTF-16 units in words of four (the last word overlapping the one
// before): the texts of a line are short, and a loop per unit, or a library
// copy, spends more on its branches than on the copying.
inline void CopyUnits(char16_t* d, const char16_t* s, qsizetype n)
{
    if (n >= 4) {
        // Example n = 6: the loop copies units 0-3, then the final copy takes units 2-5, writing
        // units 2-3 again with the same values; n = 3 copies units 0-1 and then 1-2.
        const qsizetype last = n - 4;
        for (qsizetype i = 0; i < last; i += 4)
            std::memcpy(d + i, s + i, 8);
        std::memcpy(d + last, s + last, 8);
    } else if (n >= 2) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 2, s + n - 2, 4);
    } else if (n == 1) {
        d[0] = s[0];
    }
}

// Sets line to the parts joined, in the line's own storage (kept between
// lines, so that a line costs no allocation once the storage is large enough):
// one resize, one copy per part.
template <class... Views>
inline void SetLineViews(QString& line, Views... parts)
{
    // The first fold sums the part sizes for a single resize; the second copies each part in
    // argument order and moves d past it.
    line.resize((parts.size() + ...));
    char16_t* d = reinterpret_cast<char16_t*>(line.data());
    ((CopyUnits(d, parts.utf16(), parts.size()), d += parts.size()), ...);
}

template <class... Parts>
inline void SetLine(QString& line, const Parts&... parts)
{
    // Takes anything that converts to QStringView: QString, a literal from Lit, or a view.
    SetLineViews(line, QStringView(parts)...);
}

// Sets out to "'" + the decoded element + tail; a plain ASCII element is
// widened straight into out, without a text of its own.
void SetQuotedElement(QString& out, const char* p, uint32_t n, QStringView tail)
{
    // The same one-pass high-bit test as in DecodeKeyText decides between the decoder and plain
    // widening.
    unsigned char any = 0;
    for (uint32_t i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    if (any & 0x80) {
        const QString text = DecodeKeyText(p, n);
        out.resize(1 + text.size() + tail.size());
        char16_t* d = reinterpret_cast<char16_t*>(out.data());
        d[0] = u'\'';
        CopyUnits(d + 1, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        CopyUnits(d + 1 + text.size(), tail.utf16(), tail.size());
        return;
    }
    // The length is the opening quote, the n bytes and the tail; e.g. element ab with tail "' )"
    // gives "'ab' )".
    out.resize(static_cast<qsizetype>(n) + 1 + tail.size());
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    d[0] = u'\'';
    for (uint32_t i = 0; i < n; ++i)
        d[1 + i] = static_cast<unsigned char>(p[i]);
    CopyUnits(d + 1 + n, tail.utf16(), tail.size());
}

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

template <class T>
void AppendInt(QString& out, T v)
{
    // 24 characters hold any 64-bit value with its sign, which needs at most 20.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(QLatin1StringView(buf, r.ptr - buf));
}

} // namespace

TFlexBinaryData::TFlexBinaryData(TFlexFiler& owner) : FOwner(owner) { Reset(); }

TFlexBinaryData::~TFlexBinaryData() = default;

void TFlexBinaryData::Reset()
{
    // Direction 0 is undecided; the first read or write call sets 1 (reading) or 2 (writing).
    FDirection = 0;
    FFinished = false;
    // Entry 0 of both key tables is the empty text: key number 0 always names an empty key, and
    // Purge never removes it.
    FReadTable.assign(1, QString());
    FReadQuoted.assign(1, 0);
    FWriteTable.assign(1, TWriteKey{0, 0, 0});
    FWriteText.clear();
    // The write index starts with 64 slots, a power of two as the probe masks require; -1 marks an
    // empty slot.
    FWriteSlots.assign(64, -1);
    FHeader = {};
    FKeys.clear();
    FKeyBytes = 0;
    FReadKeyCount = 0;
    FDataSize = 0;
    FDataPtr = FSmallData;
    FData.clear();
    FLineQueueCount = 0;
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
    // The direction is set only once; later calls, and values other than 1 and 2, change nothing.
    if (FDirection != 0 || (value != 1 && value != 2))
        return;
    FDirection = value;
    // Writing starts with the 12-byte marker line, which is why LineToCommand drops a flexbinary
    // keyword line instead of writing it again.
    if (value == 2)
        FOwner.WriteBuffer("flexbinary\r\n", 12);
}

// ---------------------------------------------------------------- reading

void TFlexBinaryData::Malformed() const
{
    // Callers use Malformed as an exit from the function: it never returns normally.
    FOwner.ReadError();
    throw EReadError(QString::fromLatin1(SStreamReadError)); // an override that returned
}

void TFlexBinaryData::Purge(uint32_t count)
{
    // Entries numbered N - count and above go; entry 0 always stays.
    if (count >= FReadTable.size())
        Malformed();
    // A count below the table size keeps entry 0; e.g. 10 entries purged by 4 leave entries 0-5.
    // The quote cache is cut to the same size, so the two stay aligned by index.
    FReadTable.resize(FReadTable.size() - count);
    FReadQuoted.resize(FReadTable.size());
}

// Parses the keys and keeps the data of a record body (everything after the
// header) that lies whole in memory.
void TFlexBinaryData::ParseRecordBody(const char* body, uint32_t length)
{
    uint32_t pos = 0;
    // Each key takes at least two bytes, so more than length / 2 + 1 keys can never parse; capping
    // the growth by the body length stops a damaged key count from allocating a large array before
    // the loop reports it.
    if (FReadKeys.size() < FHeader.KeyCount)
        FReadKeys.resize(std::min<size_t>(FHeader.KeyCount, length / 2 + 1));
    for (int i = 0; i < FHeader.KeyCount; ++i) {
        if (length - pos < 2)
            Malformed();
        // Flags: bits 0-1 hold the width code of the number, bit 2 says the number is a key table
        // index, and bit 3 says a text key is not kept in the table.
        const uint8_t flags = static_cast<uint8_t>(body[pos]);
        const int code = flags & 3;
        if (code == 0)
            Malformed();
        const int width = WidthBytes(code);
        if (length - pos < static_cast<uint32_t>(1 + width))
            Malformed();
        const char* n = body + pos + 1;
        const uint32_t number = width == 1 ? static_cast<uint8_t>(n[0]) : width == 2 ? Get16(n) : Get32(n);
        pos += 1 + width;
        int32_t index;
        if (flags & 4) {
            if (number >= FReadTable.size())
                Malformed();
            index = static_cast<int32_t>(number);
        } else {
            // Without bit 2 the number is the length of the text that follows it.
            if (length - pos < number)
                Malformed();
            QString text = DecodeKeyText(body + pos, number);
            pos += number;
            // A text that is not kept lives in FNotKeptKeys and is named by a negative index, -1
            // for the first, so the shared table stays equal to the writer's.
            if (flags & 8) {
                FNotKeptKeys.push_back(std::move(text));
                index = -static_cast<int32_t>(FNotKeptKeys.size());
            } else {
                FReadQuoted.push_back(kQuotesUnknown); // found out when first used as a value
                // Appended in the order the writer added it, so both tables give each text the
                // same number.
                FReadTable.push_back(std::move(text));
                index = static_cast<int32_t>(FReadTable.size() - 1);
            }
        }
        FReadKeys[static_cast<size_t>(i)] = index;
        // Counts only keys that parsed completely.
        FReadKeyCount = i + 1;
    }
    // Whatever follows the keys is the record's data.
    FDataSize = length - pos;
    const char* data = body + pos;
    if (FDataSize <= sizeof FSmallData) {
        // Two overlapping words instead of a loop per byte.
        const uint32_t n = FDataSize;
        if (n >= 8) {
            std::memcpy(FSmallData, data, 8);
            std::memcpy(FSmallData + n - 8, data + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(FSmallData, data, 4);
            std::memcpy(FSmallData + n - 4, data + n - 4, 4);
        } else {
            for (uint32_t i = 0; i < n; ++i)
                FSmallData[i] = data[i];
        }
        FDataPtr = FSmallData;
    } else {
        // The storage is kept from record to record (never shared: values
        // read from it are copies).
        FData.resize(static_cast<qsizetype>(FDataSize));
        std::memcpy(FData.data(), data, FDataSize);
        FDataPtr = FData.constData();
    }
}

// Reads the next record (header, keys and data), carrying out purges. Returns
// false at the binary end record, or at a clean end of the data when stopAtEnd
// is set (otherwise the end of the data raises).
bool TFlexBinaryData::ReadHeaderRaw(bool stopAtEnd)
{
    // Loops so that purge records are applied here and never handed to the caller.
    for (;;) {
        // The previous record's keys, data and queued lines are cleared before anything is read,
        // so a failure leaves no stale record.
        FReadKeyCount = 0;
        if (!FNotKeptKeys.empty())
            FNotKeptKeys.clear();
        FDataSize = 0;
        FDataPtr = FSmallData;
        FHeader = {};
        FLineQueueCount = 0;
        FLineQueuePos = 0;

        if (!FOwner.HasMoreData()) {
            if (stopAtEnd)
                return false;
            Malformed();
        }
        // The record's starting position is noted in the filer.
        FOwner.FRecordOffset = FOwner.ReadPosition();
        FOwner.FReadBinaryLast = true;
        // The header holds the command (16 bits), the key count (16 bits) and the total record
        // size including the header (32 bits).
        const char* head = FOwner.ReadSpan(8, FScratch);
        if (!head)
            Malformed();
        FHeader.Command = Get16(head);
        FHeader.KeyCount = Get16(head + 2);
        FHeader.Size = Get32(head + 4);
        // A size below 8 cannot even hold the header.
        if (FHeader.Size < 8)
            Malformed();
        // A record larger than any a document holds is damage, whatever
        // the stream's size: it is not read into memory.
        if (FHeader.Size > TFlexFiler::MaxLineBytes)
            Malformed();
        const int cmd = FHeader.Command;
        // Command 0 and the numbers between fbcBinaryEnd and fbcUser are invalid; user commands
        // from fbcUser up are read and handed on.
        if (cmd == 0 || (cmd > fbcBinaryEnd && cmd < fbcUser))
            Malformed();
        const uint32_t length = FHeader.Size - 8;
        // A record of only a header and no keys reads nothing more.
        if (length > 0 || FHeader.KeyCount > 0) {
            const char* body = FOwner.ReadSpan(length, FScratch);
            if (!body)
                Malformed();
            ParseRecordBody(body, length);
        }

        // A purge record's data is the 32-bit number of entries to drop.
        if (cmd == fbcKeysPurge) {
            if (FDataSize < 4)
                Malformed();
            Purge(Get32(FDataPtr));
            continue;
        }
        if (cmd == fbcBinaryEnd) {
            // After the end record every further read call returns false, and the filer is told
            // the binary part is over.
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
    // At the end of the data ReadHeaderRaw raises here instead of returning false.
    SetDirection(1);
    return ReadHeaderRaw(false);
}

bool TFlexBinaryData::SkipForBlock(int& depth)
{
    if (FDirection == 2 || FFinished)
        return false;
    SetDirection(1);
    // For reading past a block: the end of the data ends quietly. depth grows for each object or
    // complex record and shrinks for each end record; the caller decides when the block is closed.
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
    // Empty when writing or when index is not a key of the current record.
    if (FDirection == 2 || index < 0 || index >= FReadKeyCount)
        return QString();
    return KeyRef(index);
}

int TFlexBinaryData::ReadPropValue(TVariant& value)
{
    // -1 when the current record is not a property record or cannot hold its 4-byte type code.
    if (FDirection != 1 || FHeader.Command != fbcProperty || FDataSize < 4)
        return -1;
    const char* p = FDataPtr;
    const int32_t code = static_cast<int32_t>(Get32(p));
    p += 4;
    const uint32_t n = FDataSize - 4;
    // Each fixed-size kind must carry exactly its payload size; a payload that is longer or
    // shorter is malformed.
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
        // A string value is not in the data: the data holds the index of the record key carrying
        // its text, normally 1, the key after the name.
        const uint32_t index = Get32(p);
        if (index >= static_cast<uint32_t>(FReadKeyCount))
            Malformed();
        value = TVariant(KeyRef(static_cast<int>(index)));
        break;
    }
    case varStringArray: {
        if (n < 4)
            Malformed();
        const uint32_t count = Get32(p);
        uint32_t pos = 4;
        // Each element needs at least its 4-byte length, so a count above (n - 4) / 4 cannot fit;
        // e.g. n = 12 allows at most 2. The check comes before reserve.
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
            list.append(DecodeKeyText(p + pos, len));
            pos += len;
        }
        // Bytes left over after the last element are malformed.
        if (pos != n)
            Malformed();
        value = TVariant(list);
        break;
    }
    // An empty byte array gives an empty variant.
    case varByteArray: value = n == 0 ? TVariant() : TVariant(QByteArray(p, n)); break;
    default: break; // a type this stream does not carry: the value stays as it was
    }
    // The type code comes back even for a kind not decoded here, so the caller can tell what was
    // stored.
    return code;
}

QString& TFlexBinaryData::QueueLine()
{
    // The queued strings are kept between records and reused from the start, so their storage
    // stays allocated; FLineQueueCount counts those in use.
    if (FLineQueue.size() <= static_cast<size_t>(FLineQueueCount))
        FLineQueue.resize(static_cast<size_t>(FLineQueueCount) + 1);
    return FLineQueue[static_cast<size_t>(FLineQueueCount++)];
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
    // Every integer kind is printed from its 64-bit value.
    case varInt64: AppendInt(out, *v.AsInt64()); break;
    case varSingle:
    case varDouble:
    case varCurrency:
    // Floating kinds, currency and date are printed through FormatInvariantFloat from the double
    // value.
    case varDate: out = FormatInvariantFloat(*v.AsDouble()); break;
    case varBoolean: out = v.AsBoolean() ? kYes : kNo; break;
    case varString: {
        const QString s = v.AsString();
        if (ValueNeedsQuotes(s)) {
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
        // An empty list is the single text "( )"; otherwise this line is "(" and each element goes
        // on a queued line in quotes, the last ending in "' )". Example: a, b give "(", "'a'",
        // "'b' )".
        if (list.isEmpty()) {
            out = QStringLiteral("( )");
            break;
        }
        out = QStringLiteral("(");
        for (qsizetype i = 0; i < list.size(); ++i)
            SetLine(QueueLine(), Lit(u"'"), list[i], i + 1 < list.size() ? Lit(u"'") : Lit(u"' )"));
        break;
    }
    case varByteArray: {
        const QByteArray bytes = v.AsByteArray();
        if (bytes.isEmpty()) {
            out = QStringLiteral("{ }");
            break;
        }
        // The bytes go on one queued line as upper-case hex followed by " }"; e.g. bytes 0x0A 0xFF
        // give "{" and then "0AFF }".
        out = QStringLiteral("{");
        SetLine(QueueLine(), QString::fromLatin1(bytes.toHex().toUpper()), Lit(u" }"));
        break;
    }
    default: break;
    }
    return out;
}

// name + " = " + value text of the current command 5 record; false when it
// carries no value of a known type.
bool TFlexBinaryData::AppendValueText(QString& line)
{
    if (FDataSize < 4)
        return false;
    static const QString empty;
    // Key 0 is the property name.
    const QString& name = FReadKeyCount > 0 ? KeyRef(0) : empty;
    static constexpr QStringView eq = Lit(u" = ");
    const int32_t code = static_cast<int32_t>(Get32(FDataPtr));
    const char* p = FDataPtr + 4;
    const uint32_t n = FDataSize - 4;
    // The common kinds straight from the data; the rest through the typed value.
    switch (code) {
    // Digits are formed in a local buffer and widened, so the most frequent kind needs no
    // temporary QString.
    case varInteger:
    case varLongWord: {
        if (n != 4)
            Malformed();
        char buf[16];
        char16_t wide[16];
        const auto r = code == varInteger ? std::to_chars(buf, buf + sizeof buf, static_cast<int32_t>(Get32(p)))
                                          : std::to_chars(buf, buf + sizeof buf, Get32(p));
        const qsizetype len = r.ptr - buf;
        for (qsizetype i = 0; i < len; ++i)
            wide[i] = static_cast<char16_t>(buf[i]);
        SetLine(line, name, eq, QStringView(wide, len));
        return true;
    }
    case varBoolean:
        if (n != 4)
            Malformed();
        SetLine(line, name, eq, Get32(p) ? kYes : kNo);
        return true;
    case varString: {
        if (n != 4)
            Malformed();
        const uint32_t index = Get32(p);
        if (index >= static_cast<uint32_t>(FReadKeyCount))
            Malformed();
        const QString& text = KeyRef(static_cast<int>(index));
        // FReadKeys gives the key's table entry (negative when not kept). The quote decision is
        // cached per table entry, so a text used often is tested once; texts that are not kept
        // have no cache slot and are tested every time.
        const int32_t k = FReadKeys[index];
        bool quoted;
        if (k >= 0) {
            uint8_t& known = FReadQuoted[static_cast<size_t>(k)];
            if (known == kQuotesUnknown)
                known = ValueNeedsQuotes(text) ? 1 : 0;
            quoted = known != 0;
        } else {
            quoted = ValueNeedsQuotes(text);
        }
        if (quoted)
            SetLine(line, name, eq, Lit(u"'"), text, Lit(u"'"));
        else
            SetLine(line, name, eq, text);
        return true;
    }
    case varStringArray: {
        // "(" on this line, one queued line per element, the last closing.
        if (n < 4)
            Malformed();
        const uint32_t count = Get32(p);
        // The same element-count bound as in ReadPropValue.
        if (count > (n - 4) / 4)
            Malformed();
        uint32_t pos = 4;
        for (uint32_t i = 0; i < count; ++i) {
            if (n - pos < 4)
                Malformed();
            const uint32_t len = Get32(p + pos);
            pos += 4;
            if (n - pos < len)
                Malformed();
            // Array elements are always quoted, without asking ValueNeedsQuotes.
            SetQuotedElement(QueueLine(), p + pos, len, i + 1 < count ? Lit(u"'") : Lit(u"' )"));
            pos += len;
        }
        if (pos != n)
            Malformed();
        // An empty array is the single text "( )" with nothing queued.
        SetLine(line, name, eq, count ? Lit(u"(") : Lit(u"( )"));
        return true;
    }
    default: break;
    }
    // Other kinds go through ReadPropValue and ValueText, which may queue more lines; a kind
    // IsCarriedValue rejects makes the caller give an empty line.
    TVariant v;
    const int read = ReadPropValue(v);
    if (!IsCarriedValue(read, v))
        return false;
    SetLine(line, name, eq, ValueText(read, v));
    return true;
}

bool TFlexBinaryData::CommandToLine(QString& line)
{
    // Once writing or finished no lines come: the line is emptied and false returned.
    if (FDirection == 2 || FFinished) {
        line.resize(0);
        return false;
    }
    if (FDirection == 0)
        SetDirection(1);
    // Lines queued by the previous record are served first, one per call, before the next record
    // is read; the queue resets when its last line is taken.
    if (FLineQueuePos < FLineQueueCount) {
        SetLine(line, FLineQueue[static_cast<size_t>(FLineQueuePos++)]);
        if (FLineQueuePos >= FLineQueueCount) {
            FLineQueueCount = 0;
            FLineQueuePos = 0;
        }
        return true;
    }
    // Every path sets the line once; malformed data leaves it empty, as when
    // it was emptied first.
    try {
        // The end record ends the lines; the end of the data raises instead.
        if (!ReadHeaderRaw(false)) {
            line.resize(0);
            return false;
        }
        static const QString empty;
        const QString& key0 = FReadKeyCount > 0 ? KeyRef(0) : empty;
        const QString& key1 = FReadKeyCount > 1 ? KeyRef(1) : empty;
        switch (FHeader.Command) {
        case fbcDocument: SetLine(line, Lit(u"document "), key0); break;
        case fbcClipboard: SetLine(line, Lit(u"clipboard")); break;
        case fbcLibrary: SetLine(line, Lit(u"library "), key0); break;
        case fbcObject: SetLine(line, Lit(u"object "), key0, Lit(u": "), key1); break;
        case fbcProperty:
            // A property record with no value of a known kind still counts as read, with an empty
            // line.
            if (!AppendValueText(line))
                line.resize(0);
            break;
        case fbcComplex: SetLine(line, Lit(u"property "), key0); break;
        case fbcEnd: SetLine(line, Lit(u"end")); break;
        default:
            line.resize(0); // 4096 and above: an empty line, the data is skipped
            break;
        }
    } catch (...) {
        line.resize(0);
        throw;
    }
    // True for every record read, even when its line is empty.
    return true;
}

// ---------------------------------------------------------------- writing

bool TFlexBinaryData::KeyNotKept(int command, int keyIndex) const
{
    // KeyOptions bits choose keys sent as text every time instead of entering the table: 1 and 2
    // for the first and second key of document, library and object records, 4 for the name and 8
    // for the second key of property and complex records.
    switch (command) {
    case fbcDocument:
    case fbcLibrary:
    case fbcObject: return KeyOptions & (keyIndex == 0 ? 1 : 2);
    case fbcProperty:
    case fbcComplex: return KeyOptions & (keyIndex == 0 ? 4 : 8);
    default: return false;
    }
}

void TFlexBinaryData::PurgeWriter()
{
    // Drops the newest KeyTablePurgeCount entries and writes a 12-byte purge record (command, no
    // keys, size 12, count) so that the reader drops the same ones; e.g. with 1000 entries and a
    // purge count of 200, entries 800-999 go.
    const int32_t n = static_cast<int32_t>(FWriteTable.size());
    const int32_t keep = n - KeyTablePurgeCount;
    char record[12];
    char* p = Store16(record, fbcKeysPurge);
    p = Store16(p, 0);
    p = Store32(p, 12);
    Store32(p, KeyTablePurgeCount);
    FOwner.WriteBuffer(record, sizeof record);
    // Texts are appended in entry order, so the first dropped entry's text starts where all kept
    // text ends.
    FWriteText.resize(FWriteTable[static_cast<size_t>(keep)].At);
    FWriteTable.resize(static_cast<size_t>(keep));
    // The slots would still point at removed entries, so the index is built anew.
    RebuildWriteIndex();
}

int32_t TFlexBinaryData::FindWriteKey(const char* text, qsizetype size, uint64_t hash) const
{
    // Open addressing with linear probing over a power-of-two slot array; the search ends at the
    // first empty slot, which exists because at most half the slots are used. Hash, size and bytes
    // must all match.
    const size_t mask = FWriteSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int32_t k = FWriteSlots[i];
        if (k < 0)
            return -1;
        const TWriteKey& entry = FWriteTable[static_cast<size_t>(k)];
        if (entry.Hash == hash && entry.Size == static_cast<size_t>(size) &&
            std::memcmp(FWriteText.data() + entry.At, text, entry.Size) == 0)
            return k;
    }
}

void TFlexBinaryData::AddWriteKey(const char* text, qsizetype size, uint64_t hash)
{
    const auto number = static_cast<int32_t>(FWriteTable.size());
    FWriteTable.push_back({hash, FWriteText.size(), static_cast<size_t>(size)});
    FWriteText.append(text, static_cast<size_t>(size));
    // At most half the slots in use.
    if (FWriteTable.size() * 2 > FWriteSlots.size()) {
        // Rebuilding places the new entry as well, since it is already in the table. Example: with
        // 64 slots the 33rd entry makes 66 > 64, and the index grows to 128 slots.
        RebuildWriteIndex();
        return;
    }
    const size_t mask = FWriteSlots.size() - 1;
    size_t i = hash & mask;
    while (FWriteSlots[i] >= 0)
        i = (i + 1) & mask;
    FWriteSlots[i] = number;
}

void TFlexBinaryData::RebuildWriteIndex()
{
    // The smallest power of two from 64 up that is at least twice the entries plus 2.
    size_t slotCount = 64;
    while (slotCount < FWriteTable.size() * 2 + 2)
        slotCount *= 2;
    FWriteSlots.assign(slotCount, -1);
    const size_t mask = slotCount - 1;
    // Entry 0, the empty text, is never looked up.
    for (size_t k = 1; k < FWriteTable.size(); ++k) {
        size_t i = FWriteTable[k].Hash & mask;
        while (FWriteSlots[i] >= 0)
            i = (i + 1) & mask;
        FWriteSlots[i] = static_cast<int32_t>(k);
    }
}

void TFlexBinaryData::PrepareKeys(const QStringView* keys, int count, const bool* notKept)
{
    // A record's new keys must all fit into the table; otherwise purge first,
    // while the reader holds exactly the entries we hold, so both sides drop
    // the same ones.
    uint64_t hashes[2] = {};
    int32_t found[2] = {-1, -1};
    int fresh = 0;
    // First pass: each key is encoded to UTF-8 and the texts the table would gain are counted.
    // Empty and not-kept keys add nothing, and a second key equal to the first is counted once, as
    // the first will add it.
    for (int i = 0; i < count; ++i) {
        QByteArray& bytes = FKeyScratch[i];
        Utf8Into(bytes, keys[i]);
        if (notKept[i] || bytes.isEmpty())
            continue;
        hashes[i] = KeyHash(bytes.constData(), bytes.size());
        found[i] = FindWriteKey(bytes.constData(), bytes.size(), hashes[i]);
        if (found[i] >= 0)
            continue;
        if (i == 1 && !notKept[0] && FKeyScratch[0] == FKeyScratch[1])
            continue;
        ++fresh;
    }
    // If the gain would pass KeyTableLimit the purge comes now; numbers found among the dropped
    // entries are gone, so those keys are looked up again and added anew below.
    if (static_cast<int64_t>(FWriteTable.size()) + fresh > KeyTableLimit) {
        PurgeWriter();
        for (int32_t& f : found)
            if (f >= static_cast<int32_t>(FWriteTable.size()))
                f = -1;
    }

    for (int i = 0; i < count; ++i) {
        const QByteArray& bytes = FKeyScratch[i];
        TKey key;
        key.NotKept = notKept[i];
        if (bytes.isEmpty()) {
            // An empty key is entry 0, sent as a number.
            key.Number = 0;
        } else if (key.NotKept) {
            // A key that is not kept is sent as text, leaving the table alone.
            key.AsText = true;
        } else if (const int32_t number =
                       found[i] >= 0 ? found[i] : FindWriteKey(bytes.constData(), bytes.size(), hashes[i]);
                   number >= 0) {
            // A text already in the table goes as its number, including a second key equal to a
            // first one added earlier in this call.
            key.Number = static_cast<uint32_t>(number);
        } else {
            if (static_cast<uint64_t>(bytes.size()) > kMaxKeyText)
                FOwner.WriteError();
            // A new text enters the table and is sent as text; the reader gives it the same number
            // when it parses the record.
            AddWriteKey(bytes.constData(), bytes.size(), hashes[i]);
            key.AsText = true;
        }
        if (key.AsText) {
            if (static_cast<uint64_t>(bytes.size()) > kMaxKeyText)
                FOwner.WriteError();
            // For a text key the number field holds the text's length.
            key.Number = static_cast<uint32_t>(bytes.size());
            key.Text = bytes.constData(); // the scratch stays until the record is written
        }
        // Each key costs a flags byte, its number's width and, for text, the text bytes: a new
        // 4-byte name costs 1 + 1 + 4 = 6, a later reference to entry 300 costs 1 + 2 = 3.
        FKeyBytes += 1 + WidthBytes(WidthCode(key.Number)) + (key.AsText ? key.Number : 0);
        FKeys.push_back(key);
    }
}

void TFlexBinaryData::FlushRecord(int command, const void* data, int64_t dataSize)
{
    // The size field has 32 bits; a larger record goes to WriteError.
    const uint64_t size = 8ull + FKeyBytes + static_cast<uint64_t>(std::max<int64_t>(dataSize, 0));
    if (size > std::numeric_limits<uint32_t>::max())
        FOwner.WriteError();
    // Built in place: the size is known.
    FRecord.resize(static_cast<qsizetype>(size));
    char* p = FRecord.data();
    p = Store16(p, static_cast<uint16_t>(command));
    p = Store16(p, static_cast<uint16_t>(FKeys.size()));
    p = Store32(p, static_cast<uint32_t>(size));
    for (const TKey& key : FKeys) {
        // The flags byte takes the width code, 4 when the number is an index, and 8 for a text not
        // kept, as ParseRecordBody reads them.
        const int code = WidthCode(key.Number);
        *p++ = static_cast<char>(code | (key.AsText ? 0 : 4) | (key.AsText && key.NotKept ? 8 : 0));
        if (code == 1)
            *p++ = static_cast<char>(key.Number);
        else if (code == 2)
            p = Store16(p, static_cast<uint16_t>(key.Number));
        else
            p = Store32(p, key.Number);
        // An index carries no text bytes, and neither does an empty text.
        if (key.AsText && key.Number > 0) {
            std::memcpy(p, key.Text, key.Number);
            p += key.Number;
        }
    }
    if (dataSize > 0)
        std::memcpy(p, data, static_cast<size_t>(dataSize));
    FOwner.WriteBuffer(FRecord.constData(), FRecord.size());
    FKeys.clear();
    FKeyBytes = 0;
    // After the end record every further write call does nothing.
    if (command == fbcBinaryEnd) {
        FFinished = true;
        FOwner.FBinary = false;
    }
}

void TFlexBinaryData::WriteRecord(
    int command, int keyCount, QStringView key1, QStringView key2, const void* data, int64_t dataSize)
{
    // Ignored while reading or once the end record was written.
    if (FDirection == 1 || FFinished)
        return;
    SetDirection(2);
    FKeys.clear();
    FKeyBytes = 0;
    const QStringView keys[2] = {key1, key2};
    const bool notKept[2] = {KeyNotKept(command, 0), KeyNotKept(command, 1)};
    // A record carries at most two keys, so the count is clamped to that.
    PrepareKeys(keys, std::clamp(keyCount, 0, 2), notKept);
    FlushRecord(command, data, dataSize);
}

void TFlexBinaryData::WriteCommand(int command, int keyCount, const QString& key1, const QString& key2)
{
    WriteRecord(command, keyCount, key1, key2, nullptr, 0);
}

void TFlexBinaryData::WriteCommandWithData(
    int command, int keyCount, const QString& key1, const QString& key2, const void* data, int64_t dataSize)
{
    WriteRecord(command, keyCount, key1, key2, data, dataSize);
}

bool TFlexBinaryData::WritePropValue(const QString& name, int typeCode, const TVariant& value)
{
    return WriteValueRecord(name, typeCode, value);
}

void TFlexBinaryData::WriteStringValue(QStringView name, QStringView text)
{
    if (FDirection == 1 || FFinished)
        return;
    char data[8];
    // The data holds the type code and index 1, the record's second key, which carries the text;
    // an empty text becomes entry 0.
    Store32(Store32(data, varString), 1);
    WriteRecord(fbcProperty, 2, name, text, data, sizeof data);
}

void TFlexBinaryData::WriteIntegerValue(QStringView name, int32_t number)
{
    if (FDirection == 1 || FFinished)
        return;
    char data[8];
    Store32(Store32(data, varInteger), static_cast<uint32_t>(number));
    WriteRecord(fbcProperty, 1, name, QStringView(), data, sizeof data);
}

void TFlexBinaryData::WriteBooleanValue(QStringView name, bool value)
{
    if (FDirection == 1 || FFinished)
        return;
    char data[8];
    Store32(Store32(data, varBoolean), value ? 1u : 0u);
    WriteRecord(fbcProperty, 1, name, QStringView(), data, sizeof data);
}

bool TFlexBinaryData::WriteValueRecord(QStringView name, int typeCode, const TVariant& value)
{
    // An empty or null value writes nothing and returns false, as does a value that does not
    // convert to typeCode or lies outside its range.
    if (FDirection == 1 || FFinished || value.IsEmptyOrNull())
        return false;
    QByteArray& data = FValueData;
    data.resize(0);
    Put32(data, static_cast<uint32_t>(typeCode));
    int keyCount = 1;
    QString text;

    // Integers are taken as they are; doubles are rounded with Round when finite and within about
    // ±9.2e18, the int64 range. Example: 40000 for varSmallint is out of range, so nothing is
    // written.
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
    // Both one-byte kinds share this case; only the accepted range differs.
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
        // A number gives true when it is not zero.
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
        // Strings go as a second key, so a text seen before costs only its table number.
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
            // The length goes before the text: its place is kept and filled in.
            const qsizetype at = data.size();
            Put32(data, 0);
            AppendUtf8(data, s);
            Store32(data.data() + at, static_cast<uint32_t>(data.size() - at - 4));
        }
        break;
    }
    case varByteArray:
        if (value.VarType() != varByteArray)
            return false;
        data.append(value.AsByteArray());
        break;
    default: return false;
    }
    WriteRecord(fbcProperty, keyCount, name, text, data.constData(), data.size());
    return true;
}

void TFlexBinaryData::WriteStringArray()
{
    // The collected elements go out as one property record.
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
    // Leading blanks are only indentation.
    const QStringView s = TrimBlanksLeft(line);

    // While a multi-line string array is collected, each line is one element in quotes, the last
    // ending in ")"; a line without quotes adds nothing.
    if (FPendingType == varStringArray) {
        QStringView t = TrimBlanksRight(s);
        const bool closing = t.endsWith(u')');
        if (closing)
            t = TrimBlanksRight(t.chopped(1));
        if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\''))
            FPendingStrings.append(t.mid(1, t.size() - 2).toString());
        if (closing)
            WriteStringArray();
        return;
    }
    if (FPendingType == varByteArray) {
        QStringView t = TrimBlanksRight(s);
        const bool closing = t.endsWith(u'}');
        if (closing)
            t = TrimBlanksRight(t.chopped(1));
        // Hex digits are taken in pairs, and any other character goes to WriteError. Example:
        // "0AFF }" adds 0x0A and 0xFF and then writes the record.
        for (qsizetype i = 0; i + 1 < t.size(); i += 2) {
            const int hi = HexDigitValue(t[i]);
            const int lo = HexDigitValue(t[i + 1]);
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
        return r;
    };
    if (IsKeywordLine(s, fkDocument)) {
        WriteRecord(fbcDocument, 1, rest(fkDocument), QStringView(), nullptr, 0);
        return;
    }
    if (IsKeywordLine(s, fkClipboard)) {
        WriteRecord(fbcClipboard, 0, QStringView(), QStringView(), nullptr, 0);
        return;
    }
    if (IsKeywordLine(s, fkLibrary)) {
        WriteRecord(fbcLibrary, 1, rest(fkLibrary), QStringView(), nullptr, 0);
        return;
    }
    if (IsKeywordLine(s, fkObject)) {
        const QStringView r = rest(fkObject);
        // The last colon splits the name from the class, so a colon inside the name stays whole;
        // e.g. "object Item: TKind" gives the keys Item and TKind.
        const qsizetype colon = r.lastIndexOf(u':');
        if (colon < 0)
            FOwner.WriteError();
        WriteRecord(fbcObject, 2, TrimBlanks(r.left(colon)), TrimBlanks(r.mid(colon + 1)), nullptr, 0);
        return;
    }
    if (IsKeywordLine(s, fkProperty)) {
        WriteRecord(fbcComplex, 1, rest(fkProperty), QStringView(), nullptr, 0);
        return;
    }
    if (IsKeywordLine(s, fkEnd)) {
        WriteRecord(fbcEnd, 0, QStringView(), QStringView(), nullptr, 0);
        return;
    }
    // The marker was already written when writing began.
    if (IsKeywordLine(s, fkFlexBinary))
        return;

    // A value line: name = value.
    const qsizetype eq = s.indexOf(u'=');
    // A line that is neither a keyword nor "name = value" cannot be carried.
    if (eq < 0)
        FOwner.WriteError();
    const QStringView name = TrimBlanks(s.left(eq));
    const QStringView v = TrimBlanksLeft(s.mid(eq + 1));
    if (v.startsWith(u'\'')) {
        // Blanks after the closing quote are dropped; a quoted value with no closing quote goes to
        // WriteError.
        const QStringView q = v.endsWith(u'\'') ? v : TrimBlanksRight(v);
        if (q.size() < 2 || !q.endsWith(u'\''))
            FOwner.WriteError();
        WriteStringValue(name, q.mid(1, q.size() - 2));
        return;
    }
    if (v.startsWith(u'(') || v.startsWith(u'{')) {
        const bool strings = v.startsWith(u'(');
        // A list or array closed on its own line is written at once, empty; otherwise the lines
        // that follow are collected until the closing one.
        if (TrimBlanksRight(v).endsWith(strings ? u')' : u'}')) {
            WriteValueRecord(name, strings ? varStringArray : varByteArray,
                strings ? TVariant(QStringList()) : TVariant(QByteArray()));
        } else {
            FPendingType = strings ? varStringArray : varByteArray;
            FPendingName = name.toString();
            FPendingStrings.clear();
            FPendingBytes.clear();
        }
        return;
    }
    // An integer in its own shortest form (no leading zero, no "-0", two
    // characters at least) within 32 bits.
    if (v.size() >= 2 && v.size() <= 11 && (v[0] == u'-' || (v[0] >= u'1' && v[0] <= u'9'))) {
        const bool negative = v[0] == u'-';
        bool digits = !(negative && v[1] == u'0');
        int64_t number = negative ? 0 : v[0].unicode() - u'0';
        for (qsizetype k = 1; k < v.size() && digits; ++k) {
            digits = v[k] >= u'0' && v[k] <= u'9';
            number = number * 10 + (v[k].unicode() - u'0');
        }
        if (negative)
            number = -number;
        if (digits && number >= INT32_MIN && number <= INT32_MAX) {
            WriteIntegerValue(name, static_cast<int32_t>(number));
            return;
        }
    }
    // The kYes and kNo texts become boolean records, the texts AppendValueText prints for them.
    if (v == kYes || v == kNo) {
        WriteBooleanValue(name, v == kYes);
        return;
    }
    // Anything else, a float or an identifier for instance, is written as a string value.
    WriteStringValue(name, v);
}

} // namespace varnex
