/*
 * Reads and writes the document format line by line through one stream, keeping a fixed-size read
 * buffer that is pooled per thread. FillBuffer refills that buffer. ReadTextLine skips a leading
 * byte order mark and indentation, finds the line end, decodes the bytes and restores escaped line
 * breaks. WriteTextLine does the reverse and ends each line with CR LF. A text line equal to
 * fkFlexBinary switches the filer into binary mode, where TFlexBinaryData turns lines into
 * commands and back. The consumed byte offset, FStreamPosAfterFill - FBufferCount + FBufferPos,
 * drives both the start-of-stream check and load progress.
 */
#include "vector/flex_filer.h"

#include "platform/codec.h"
#include "platform/end_request.h"
#include "platform/exceptions.h"
#include "platform/sanitizer.h"
#include "platform/win_math.h"
#include "vector/flex_binary_data.h"
#include "vector/text_utils.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnex {
namespace {

// First CR or LF in [p, end), or end. Eight bytes at a time: a word with no
// byte below 14 holds no line end.
inline const char* FindLineEnd(const char* p, const char* end)
{
    // Subtracting 14 from every byte and masking with ~x keeps a high bit set for a word holding a
    // byte below 14. A flagged word is then scanned byte by byte, since bytes such as tab also
    // flag it.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    while (end - p >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        if ((x - kOnes * 14) & ~x & (kOnes * 0x80)) {
            for (int i = 0; i < 8; ++i)
                if (p[i] == '\r' || p[i] == '\n')
                    return p + i;
        }
        p += 8;
    }
    // The tail, fewer than 8 bytes, is checked one byte at a time; the c <= '\r' test rules out
    // most bytes cheaply.
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= '\r' && (c == '\r' || c == '\n'))
            return p;
    }
    return end;
}

// Decodes one line's bytes into out, reusing its storage: plain ASCII is widened
// in place, anything else goes through the UTF-8 / Windows-1251 rule.
void DecodeLineInto(QString& out, const char* p, qsizetype n)
{
    // OR-ing all the bytes sets the high bit exactly when some byte is not ASCII.
    unsigned char any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    if (any & 0x80) {
        out = DecodeTextLine(QByteArrayView(p, n));
        return;
    }
    // Each ASCII byte equals its UTF-16 code unit, and resize reuses the string's storage.
    out.resize(n);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        d[i] = static_cast<unsigned char>(p[i]);
}

// Line breaks inside a logical line: a run of CR/LF is stored as '#13#10'.
// So that a text holding such a run literally cannot be mistaken for one, a
// quote followed by '#' is stored as the run '#39' on such lines. A line that
// holds neither a line break nor "'#" is written as it stands.
bool NeedsEscaping(const QByteArray& bytes)
{
    return std::memchr(bytes.constData(), '\r', static_cast<size_t>(bytes.size())) ||
           std::memchr(bytes.constData(), '\n', static_cast<size_t>(bytes.size())) || bytes.contains("'#");
}

QByteArray EscapeLineBreaks(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        // A quote before '#' becomes "'#39'" and the '#' follows unchanged, so "a'#b" is written
        // as "a'#39'#b".
        if (c == '\'' && i + 1 < bytes.size() && bytes[i + 1] == '#') {
            out += "'#39'";
            ++i;
            continue;
        }
        if (c != '\r' && c != '\n') {
            out += c;
            ++i;
            continue;
        }
        // A run of CR and LF becomes one quoted run of codes, so "x\r\ny" is written as
        // "x'#13#10'y".
        out += '\'';
        while (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n')) {
            out += bytes[i] == '\r' ? "#13" : "#10";
            ++i;
        }
        out += '\'';
    }
    return out;
}

// The character of an escape code at line[j] ("#13", "#10" or "#39"), or 0.
char16_t EscapedChar(const QString& line, qsizetype j)
{
    // Three characters are needed from j onward; any other text returns 0, which ends a run.
    if (j + 2 >= line.size() || line[j] != u'#')
        return 0;
    const QChar a = line[j + 1];
    const QChar b = line[j + 2];
    if (a == u'1' && b == u'3')
        return u'\r';
    if (a == u'1' && b == u'0')
        return u'\n';
    if (a == u'3' && b == u'9')
        return u'\'';
    return 0;
}

// Turns every run of escape codes between single quotes ('#13#10', '#39')
// back into its characters.
void UnescapeLineBreaks(QString& line)
{
    // Lines without "'#" hold no escape and are left untouched.
    qsizetype i = line.indexOf(u"'#");
    if (i < 0)
        return;
    QString out;
    out.reserve(line.size());
    out.append(QStringView(line).left(i));
    const qsizetype n = line.size();
    while (i < n) {
        // A quote opens a run only if at least one code follows and a closing quote ends it;
        // otherwise the quote is copied as it stands.
        if (line[i] == u'\'') {
            qsizetype j = i + 1;
            QString run;
            while (const char16_t c = EscapedChar(line, j)) {
                run += QChar(c);
                j += 3;
            }
            if (!run.isEmpty() && j < n && line[j] == u'\'') {
                out += run;
                i = j + 1;
                continue;
            }
        }
        out += line[i];
        ++i;
    }
    line = out;
}

// Read buffers of the filers that went, kept for the next filers of the
// thread: a block this large freed and taken anew for every filer (an undo
// record makes one) costs the allocator more than the reading. Not kept for
// the address sanitizer, which should see each buffer go.
#ifdef VARNEX_ASAN
#define VARNEX_FILER_POOL 0
#else
#define VARNEX_FILER_POOL 1
#endif

// At most two buffers per thread are kept; others are freed when dropped.
constexpr size_t kPooledBuffers = 2;

std::vector<std::unique_ptr<char[]>>& BufferPool()
{
    thread_local std::vector<std::unique_ptr<char[]>> pool;
    return pool;
}

std::unique_ptr<char[]> TakeReadBuffer()
{
    auto& pool = BufferPool();
    // With pooling off, a new buffer is allocated every time.
    if (VARNEX_FILER_POOL && !pool.empty()) {
        std::unique_ptr<char[]> buffer = std::move(pool.back());
        pool.pop_back();
        return buffer;
    }
    return std::unique_ptr<char[]>(new char[TFlexFiler::BufferSize]);
}

void ReturnReadBuffer(std::unique_ptr<char[]> buffer)
{
    auto& pool = BufferPool();
    if (VARNEX_FILER_POOL && buffer && pool.size() < kPooledBuffers)
        pool.push_back(std::move(buffer));
}

} // namespace

// The keyword must be the whole line or be followed by a space, so "end" matches "end" and "end x"
// but not "endx". An empty keyword never matches.
bool IsKeywordLine(QStringView line, QStringView keyword)
{
    if (keyword.isEmpty() || !line.startsWith(keyword))
        return false;
    return line.size() == keyword.size() || line[keyword.size()] == u' ';
}

TFlexFiler::TFlexFiler(TStream& stream, bool noBinary) : FStream(stream)
{
    // The size is measured once for progress. The offset starts at the stream's current position,
    // so offsets are absolute within the stream.
    FTotal = GetStreamSize();
    FStreamPosAfterFill = FStream.Position();
    FNoBinary = noBinary;
}

// The buffer goes back to the thread's pool for the next filer.
TFlexFiler::~TFlexFiler() { ReturnReadBuffer(std::move(FBuffer)); }

void TFlexFiler::ReadError(const QString& msg)
{
    // An empty message falls back to the standard read error text.
    throw EReadError(msg.isEmpty() ? QString::fromLatin1(SStreamReadError) : msg);
}

void TFlexFiler::WriteError(const QString& msg)
{
    throw EWriteError(msg.isEmpty() ? QString::fromLatin1(SStreamWriteError) : msg);
}

// After a binary record the place is that record's offset, otherwise the line number, and before
// any line an empty place.
TFilePlace TFlexFiler::Place() const
{
    if (FReadBinaryLast && FRecordOffset >= 0)
        return {FRecordOffset, true};
    if (FLineNumber > 0)
        return {FLineNumber, false};
    return {};
}

QString TFlexFiler::PositionText() const { return Place().Text(); }

int64_t TFlexFiler::GetStreamSize()
{
    const int64_t pos = FStream.Position();
    // The size is found by seeking to the end, then the position is restored.
    const int64_t size = FStream.Seek(0, TSeekOrigin::soEnd);
    FStream.Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

bool TFlexFiler::FillBuffer()
{
    // A long read stops when the program is told to end (once a buffer).
    CheckEndRequest();
    if (!FBuffer)
        FBuffer = TakeReadBuffer();
    // A negative read counts as zero bytes, so FillBuffer returns false at the end of the stream
    // or on failure.
    const int64_t n = FStream.Read(FBuffer.get(), BufferSize);
    FBufferPos = 0;
    FBufferCount = static_cast<int32_t>(std::max<int64_t>(n, 0));
    FStreamPosAfterFill += FBufferCount;
    return FBufferCount > 0;
}

// Returns false when the stream ends before any line, and also for a last line without a line end,
// which is still decoded into line.
bool TFlexFiler::ReadTextLine(QString& line)
{
    line.resize(0);
    // A byte order mark that opens the stream is no part of its first line.
    bool streamStart =
        FBufferPos < FBufferCount ? FStreamPosAfterFill - FBufferCount + FBufferPos == 0 : FStream.Position() == 0;
    // Leading spaces (not tabs) are indentation, across refills.
    for (;;) {
        if (FBufferPos >= FBufferCount && !FillBuffer())
            return false;
        if (streamStart) {
            streamStart = false;
            // The byte order mark is recognised only when all three of its bytes are in the
            // current buffer.
            if (FBufferCount - FBufferPos >= 3 && std::memcmp(FBuffer.get() + FBufferPos, "\xEF\xBB\xBF", 3) == 0)
                FBufferPos += 3;
            if (FBufferPos >= FBufferCount)
                continue;
        }
        const char* p = FBuffer.get() + FBufferPos;
        const char* end = FBuffer.get() + FBufferCount;
        // When only spaces remain in the buffer, the loop refills and goes on skipping; a line of
        // spaces ends as an empty line at its line end.
        while (p < end && *p == ' ')
            ++p;
        FBufferPos = static_cast<int32_t>(p - FBuffer.get());
        if (p < end)
            break;
    }

    ++FLineNumber;
    FReadBinaryLast = false;
    const char* start = FBuffer.get() + FBufferPos;
    const char* end = FBuffer.get() + FBufferCount;
    const char* stop = FindLineEnd(start, end);
    bool hash;
    if (stop < end) {
        DecodeLineInto(line, start, stop - start);
        // Only a line whose raw bytes hold '#' can carry escape codes, so only such a line is
        // unescaped.
        hash = std::memchr(start, '#', static_cast<size_t>(stop - start)) != nullptr;
        FBufferPos = static_cast<int32_t>(stop - FBuffer.get());
    } else {
        // The line continues in the next fill(s).
        FLineBytes.resize(0);
        FLineBytes.append(start, end - start);
        FBufferPos = FBufferCount;
        bool ended = false;
        while (!ended) {
            if (!FillBuffer())
                break;
            const char* s = FBuffer.get();
            const char* e = s + FBufferCount;
            const char* f = FindLineEnd(s, e);
            // The length limit is checked at each refill; a longer line raises a read error.
            if (FLineBytes.size() + (f - s) > MaxLineBytes)
                ReadError(QStringLiteral("Строка длиннее %1 МБ: файл повреждён или не является документом")
                              .arg(MaxLineBytes / (1024 * 1024)));
            FLineBytes.append(s, f - s);
            // FBufferPos is left on the line end in the newest buffer.
            FBufferPos = static_cast<int32_t>(f - s);
            ended = f < e;
        }
        DecodeLineInto(line, FLineBytes.constData(), FLineBytes.size());
        hash = FLineBytes.contains('#');
        if (!ended) {
            // A last line without a line end.
            if (hash)
                UnescapeLineBreaks(line);
            return false;
        }
    }
    if (hash)
        UnescapeLineBreaks(line);

    // Step over the line end: CR, LF, CR LF or LF CR.
    const char first = FBuffer[FBufferPos++];
    if (FBufferPos >= FBufferCount && !FillBuffer())
        return true;
    const char next = FBuffer[FBufferPos];
    if ((first == '\r' && next == '\n') || (first == '\n' && next == '\r'))
        ++FBufferPos;
    return true;
}

bool TFlexFiler::ReadLine(QString& line)
{
    bool result;
    if (FBinary) {
        result = FBinaryData->CommandToLine(line);
    } else {
        result = ReadTextLine(line);
        // Only a ten-character line equal to fkFlexBinary switches modes; the line itself is still
        // returned, and the following reads come from the binary data.
        if (line.size() == 10 && line == QStringView(fkFlexBinary))
            SetBinaryMode(true);
    }
    // Progress is reported after every line, in either mode.
    DoProgress(ppLoad);
    return result;
}

bool TFlexFiler::ReadNextLine(QString& line)
{
    line.clear();
    return ReadLine(line);
}

void TFlexFiler::WriteTextLine(const QString& line)
{
    // Plain ASCII (most lines) is narrowed into the scratch's own storage;
    // anything else goes through UTF-8.
    const qsizetype n = line.size();
    // The OR of all code units tells whether any character is outside ASCII. Until then each unit
    // is narrowed into a byte, and non-ASCII lines are encoded again as UTF-8.
    char16_t any = 0;
    if (n == 0) {
        FWriteBytes.clear();
    } else {
        FWriteBytes.resize(n);
        char* d = FWriteBytes.data();
        const char16_t* s = reinterpret_cast<const char16_t*>(line.utf16());
        for (qsizetype i = 0; i < n; ++i) {
            any |= s[i];
            d[i] = static_cast<char>(s[i]);
        }
    }
    if (any >= 0x80)
        FWriteBytes = line.toUtf8();
    if (NeedsEscaping(FWriteBytes))
        FWriteBytes = EscapeLineBreaks(FWriteBytes);
    // Every text line ends with CR LF, whatever line ends the reader accepts.
    FWriteBytes.append("\r\n", 2);
    WriteBuffer(FWriteBytes.constData(), FWriteBytes.size());
}

void TFlexFiler::WriteLine(const QString& line)
{
    FProcess = ppSave;
    if (FBinary)
        FBinaryData->LineToCommand(line);
    else
        WriteTextLine(line);
}

void TFlexFiler::WriteObjectLine(int indent, const QString& name, const char* className)
{
    FProcess = ppSave;
    // The class name is converted only when a different pointer is passed; the key compares
    // pointers, not contents.
    if (className != FClassNameKey) {
        FClassName = QString::fromLatin1(className);
        FClassNameKey = className;
    }
    if (FBinary) {
        // As the line would be taken apart: name and class trimmed.
        FBinaryData->WriteObjectRecord(TrimBlanks(name), TrimBlanks(FClassName));
        return;
    }
    indent = std::max(indent, 0);
    // The line is "object name: Class" after indent spaces. For indent 2, name "a" and class "TX"
    // that is 2+7+1+2+2 = 14 characters.
    FWriteLine.resize(indent + 7 + name.size() + 2 + FClassName.size());
    QChar* d = FWriteLine.data();
    std::fill(d, d + indent, u' ');
    d += indent;
    for (char c : {'o', 'b', 'j', 'e', 'c', 't', ' '})
        *d++ = QLatin1Char(c);
    std::copy(name.begin(), name.end(), d);
    d += name.size();
    *d++ = u':';
    *d++ = u' ';
    std::copy(FClassName.begin(), FClassName.end(), d);
    WriteTextLine(FWriteLine);
}

void TFlexFiler::WriteEndLine(int indent)
{
    FProcess = ppSave;
    if (FBinary) {
        FBinaryData->WriteCommand(fbcEnd);
        return;
    }
    indent = std::max(indent, 0);
    // The line is indent spaces followed by "end".
    FWriteLine.resize(indent + 3);
    QChar* d = FWriteLine.data();
    std::fill(d, d + indent, u' ');
    d[indent] = u'e';
    d[indent + 1] = u'n';
    d[indent + 2] = u'd';
    WriteTextLine(FWriteLine);
}

void TFlexFiler::WriteBytes(const void* buffer, int64_t count)
{
    if (count <= 0)
        return;
    // In text mode the bytes go to the stream unchanged.
    if (!FBinary) {
        WriteBuffer(buffer, count);
        return;
    }
    const char* p = static_cast<const char*>(buffer);
    const char* end = p + count;
    while (p < end) {
        // In binary mode the bytes are cut at each CR or LF and each non-empty piece becomes a
        // command. The empty piece between CR and LF is dropped.
        const char* stop = FindLineEnd(p, end);
        if (stop > p)
            FBinaryData->LineToCommand(DecodeTextLine(QByteArrayView(p, stop - p)));
        p = stop < end ? stop + 1 : end;
    }
}

void TFlexFiler::WriteBuffer(const void* buffer, int64_t count)
{
    if (count <= 0)
        return;
    // A short write raises a write error.
    if (FStream.Write(buffer, count) != count)
        WriteError();
}

// Returns false when the stream ends before count bytes; the bytes copied so far stay in buffer.
bool TFlexFiler::ReadBytes(void* buffer, int64_t count)
{
    char* dst = static_cast<char*>(buffer);
    while (count > 0) {
        if (FBufferPos >= FBufferCount && !FillBuffer())
            return false;
        const int64_t n = std::min<int64_t>(count, FBufferCount - FBufferPos);
        std::memcpy(dst, FBuffer.get() + FBufferPos, static_cast<size_t>(n));
        FBufferPos += static_cast<int32_t>(n);
        dst += n;
        count -= n;
    }
    return true;
}

void TFlexFiler::ReadBytesChecked(void* buffer, int64_t count)
{
    if (!ReadBytes(buffer, count))
        ReadError();
}

// Returns nullptr when the stream ends early. Since scratch grows one buffer at a time, a length
// claiming gigabytes in a short stream allocates only about what was read plus one chunk.
const char* TFlexFiler::ReadSpanSlow(uint32_t count, QByteArray& scratch)
{
    // A false length in damaged data must not make us allocate more than the
    // stream holds: grow in steps with what is read.
    scratch.resize(0);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t chunk = std::min<uint32_t>(count - done, BufferSize);
        scratch.resize(static_cast<qsizetype>(done) + chunk);
        if (!ReadBytes(scratch.data() + done, chunk))
            return nullptr;
        done += chunk;
    }
    return scratch.constData();
}

bool TFlexFiler::SkipBytes(int64_t count)
{
    // Skips without copying, refilling as needed; returns false when the stream ends first.
    while (count > 0) {
        if (FBufferPos >= FBufferCount && !FillBuffer())
            return false;
        const int64_t n = std::min<int64_t>(count, FBufferCount - FBufferPos);
        FBufferPos += static_cast<int32_t>(n);
        count -= n;
    }
    return true;
}

// The block's opening line has already been read, hence depth 1. Object and property lines open
// nested blocks and end lines close them; the skip stops at the stream's end.
void TFlexFiler::SkipBlock()
{
    int depth = 1;
    QString line;
    while (depth > 0) {
        if (FBinary) {
            // In binary mode SkipForBlock adjusts depth itself, and a false return ends the skip.
            if (!FBinaryData->SkipForBlock(depth))
                return;
            continue;
        }
        const bool more = ReadLine(line);
        if (IsKeywordLine(line, fkEnd))
            --depth;
        else if (IsKeywordLine(line, fkObject) || IsKeywordLine(line, fkProperty))
            ++depth;
        // A line that switched the filer into binary mode keeps the skip going in that mode.
        if (!more && !FBinary)
            return;
    }
}

bool TFlexFiler::SkipKeywordBlock(const QString& line)
{
    // A line opening any of these blocks is skipped up to its matching end; other lines are left
    // to the caller.
    static constexpr const char16_t* kBlocks[] = {fkDocument, fkClipboard, fkLibrary, fkObject, fkProperty};
    for (const char16_t* kw : kBlocks) {
        if (IsKeywordLine(line, kw)) {
            SkipBlock();
            return true;
        }
    }
    return false;
}

void TFlexFiler::SetBinaryMode(bool value)
{
    if (value == FBinary)
        return;
    if (value) {
        // A filer made with noBinary stays in text mode, so the marker line then reads as plain
        // text.
        if (FNoBinary)
            return;
        // The binary data object is made once and reset when binary mode is entered again.
        if (FBinaryData)
            FBinaryData->Reset();
        else
            FBinaryData = std::make_unique<TFlexBinaryData>(*this);
        FBinary = true;
        return;
    }
    if (FBinaryData) {
        // When the direction is 2 and the binary data has not finished, fbcBinaryEnd is written
        // before the reset.
        if (FBinaryData->Direction() == 2 && !FBinaryData->Finished())
            FBinaryData->WriteCommand(fbcBinaryEnd);
        FBinaryData->Reset();
    }
    FBinary = false;
}

void TFlexFiler::Rewind()
{
    // Rewinding leaves binary mode and empties the buffer, so the next read refills it from offset
    // 0.
    SetBinaryMode(false);
    FStream.SetPosition(0);
    FStreamPosAfterFill = 0;
    FBufferPos = 0;
    FBufferCount = 0;
    FLineNumber = 0;
    FRecordOffset = -1;
    FReadBinaryLast = false;
    FSaved = 0;
    FProcess = ppUnknown;
}

void TFlexFiler::SetSaved(int64_t value)
{
    FSaved = value;
    DoProgress(ppSave);
}

void TFlexFiler::ReportProgress(TFlexFilerProcess process)
{
    // Saving reports FSaved; loading reports the consumed offset. For example, 512 of 2048 bytes
    // gives 25.
    const int64_t done = process == ppSave ? FSaved : FStreamPosAfterFill - FBufferCount + FBufferPos;
    const int64_t percent =
        std::clamp<int64_t>(Round(static_cast<double>(done) * 100.0 / static_cast<double>(FTotal)), 0, 100);
    // OnProgress is called only when the whole percent changes.
    if (percent == FLastProgress)
        return;
    FLastProgress = static_cast<int>(percent);
    OnProgress(*this, FLastProgress, process);
}

} // namespace varnex
