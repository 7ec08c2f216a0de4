#pragma once

#include "platform/object.h"
#include "platform/streams.h"
#include "vector/flex_load_report.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>

namespace varnex {

class TFlexBinaryData;
class TFlexFiler;
class TFlexLoadReport;

// What a filer is used for; passed to the progress handler.
enum TFlexFilerProcess { ppUnknown, ppLoad, ppSave, ppCopy };

// Progress in whole percent (0-100).
using TFlexProgressEvent = std::function<void(TFlexFiler& Sender, int Progress, TFlexFilerProcess Process)>;

// The words of the document stream. Each keyword line but "flexbinary" has a
// command number in the binary form.
inline constexpr const char16_t* fkDocument = u"document";
inline constexpr const char16_t* fkClipboard = u"clipboard";
inline constexpr const char16_t* fkLibrary = u"library";
inline constexpr const char16_t* fkObject = u"object";
inline constexpr const char16_t* fkProperty = u"property";
inline constexpr const char16_t* fkEnd = u"end";
inline constexpr const char16_t* fkFlexBinary = u"flexbinary";

// The clipboard format under which the document stream travels.
inline constexpr const char* FlexClipboardFormat = "application/x-vudarureduzi-controls";

// Whole-word keyword test of the stream: the line equals the keyword, or it
// continues with a blank after the keyword. An empty line passes no test.
// ("endpoint = 1" is a value line, not an "end" line.)
bool IsKeywordLine(QStringView line, QStringView keyword);
// The same for a keyword constant, compared unit by unit as it is read (the
// stream's lines are tested against several keywords each).
inline bool IsKeywordLine(QStringView line, const char16_t* keyword)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (; keyword[i]; ++i)
        if (i >= n || line[i].unicode() != keyword[i])
            return false;
    return i > 0 && (i == n || line[i] == u' ');
}

// The one reader and writer of the document stream: a sequence of logical
// lines, stored as text (CR LF line ends, UTF-8) or, after a "flexbinary" line,
// as binary command records (TFlexBinaryData). Callers see only lines, except
// where they read typed values and command headers through BinaryData().
//
// A logical line may hold CR or LF (a string value with line breaks). The text
// form stores such a run of line-end characters inside the line as
// '#13#10' (the codes of the characters in order, between single quotes), so
// a quoted value 'a<CR><LF>b' is stored as 'a'#13#10'b', and reading turns it
// back. So that a text holding such a run literally cannot be taken for one,
// a single quote followed by '#' is stored as '#39' on such lines: the text
// x'#13'y is stored as x'#39'#13'y. No other line is changed.
class TFlexFiler : public TObject {
    VARNEX_CLASS(TFlexFiler, TObject)
public:
    static constexpr int BufferSize = 65536;
    // The longest line of the text form, and the largest record of the binary
    // form, read: a file with no line ends (or damaged sizes) ends with an
    // error instead of growing one line until memory runs out.
    static constexpr int64_t MaxLineBytes = 64 * 1024 * 1024;

    // The stream is not owned and never closed. Total starts as the stream's
    // size. NoBinary forbids entering binary mode.
    explicit TFlexFiler(TStream& stream, bool noBinary = false);
    ~TFlexFiler() override;
    TFlexFiler(const TFlexFiler&) = delete;
    TFlexFiler& operator=(const TFlexFiler&) = delete;

    // Raise EReadError / EWriteError with msg, or with "Stream read error" /
    // "Stream write error" when msg is empty.
    [[noreturn]] virtual void ReadError(const QString& msg = QString());
    [[noreturn]] virtual void WriteError(const QString& msg = QString());

    // The next logical line. True when a line was read up to its line end
    // (CR, LF, CR LF or LF CR; the last line of the stream included), or, in
    // binary mode, a record was turned into a line. False at the end of the
    // data: then line holds the text of a last line that had no line end (or
    // is empty). In binary mode False also at the binary end record, after
    // which the filer reads text again; binary data that ends without its end
    // record, is malformed, or holds an unknown command raises EReadError.
    // A line that is exactly "flexbinary" switches to binary mode. Progress is
    // reported (ppLoad) after every line.
    bool ReadLine(QString& line);
    bool ReadNextLine(QString& line);

    // One logical line: text plus CR LF, or one binary record.
    void WriteLine(const QString& line);
    // A buffer for building a line to write (its storage is kept between
    // lines); the filer's own writing leaves it alone while it is passed in.
    QString& LineBuffer() { return FLineBuffer; }
    // The opening line of an object's block, "object <name>: <class>", and
    // its closing "end", indented; in binary mode written straight as the
    // records those lines become.
    void WriteObjectLine(int indent, const QString& name, const char* className);
    void WriteEndLine(int indent);
    // Raw bytes: as they stand in text mode; in binary mode cut at CR and LF
    // (CR LF and LF CR count as one line end) and every non-empty piece written
    // as a line.
    void WriteBytes(const void* buffer, int64_t count);
    // Raw bytes straight into the stream.
    void WriteBuffer(const void* buffer, int64_t count);

    // Reads count bytes through the read buffer; False when the stream ends first.
    bool ReadBytes(void* buffer, int64_t count);
    // As ReadBytes, but a short read raises ReadError() ("Stream read error").
    void ReadBytesChecked(void* buffer, int64_t count);
    // Discards count bytes through the read buffer; False when the stream ends first.
    bool SkipBytes(int64_t count);

    // Skips to the end of the block whose opening line (record) was just read:
    // nested "object" and "property" blocks whole, up to the matching "end".
    // Stops at the end of the data (and, in binary mode, at the binary end record).
    void SkipBlock();
    // When line opens a "document", "clipboard", "library", "object" or
    // "property" block, skips that block and returns True; else False.
    bool SkipKeywordBlock(const QString& line);

    // Enters or leaves binary mode. Entering creates (or resets) the coder;
    // leaving after binary writing writes the end record first.
    void SetBinaryMode(bool value);
    bool Binary() const { return FBinary; }
    bool NoBinary() const { return FNoBinary; }
    // The binary coder; null until binary mode was first entered.
    TFlexBinaryData* BinaryData() const { return FBinaryData.get(); }

    // Leaves binary mode and goes back to the start of the stream, to read
    // back what was written.
    void Rewind();
    // The stream's size (seek to the end and back).
    int64_t GetStreamSize();

    // Where the last line (text form: its number, from 1) or record (binary
    // form: the offset of its first byte, from 0) that was read stood.
    int64_t LineNumber() const { return FLineNumber; }
    int64_t RecordOffset() const { return FRecordOffset; }
    // The place of what was read last (none before any reading), and its
    // "строка N" or "байт N".
    TFilePlace Place() const;
    QString PositionText() const;
    // The offset in the stream of the next byte to read.
    int64_t ReadPosition() const { return FStreamPosAfterFill - FBufferCount + FBufferPos; }
    // Where a load notes what it passed over or put right (none: nothing noted).
    TFlexLoadReport* Report = nullptr;

    TStream& Stream() const { return FStream; }
    int64_t Total() const { return FTotal; }
    void SetTotal(int64_t value) { FTotal = value; }
    int64_t Saved() const { return FSaved; }
    // Sets the saved count and reports progress as ppSave.
    void SetSaved(int64_t value);
    TFlexFilerProcess Process() const { return FProcess; }

    TFlexProgressEvent OnProgress;

private:
    friend class TFlexBinaryData;

    bool FillBuffer();
    // True when at least one more byte can be read.
    bool HasMoreData() { return FBufferPos < FBufferCount || FillBuffer(); }
    // The next count bytes: a pointer into the read buffer when they lie there
    // whole, else copied into scratch (grown only with data actually read).
    // Null when the data ends first.
    const char* ReadSpan(uint32_t count, QByteArray& scratch)
    {
        if (FBuffer && static_cast<int64_t>(FBufferCount) - FBufferPos >= count) {
            const char* p = FBuffer.get() + FBufferPos;
            FBufferPos += static_cast<int32_t>(count);
            return p;
        }
        return ReadSpanSlow(count, scratch);
    }
    const char* ReadSpanSlow(uint32_t count, QByteArray& scratch);
    bool ReadTextLine(QString& line);
    // Reports progress when there is a handler and a total (the test is kept
    // inline: it runs after every line).
    void DoProgress(TFlexFilerProcess process)
    {
        FProcess = process;
        if (OnProgress && FTotal != 0)
            ReportProgress(process);
    }
    void ReportProgress(TFlexFilerProcess process);
    void WriteTextLine(const QString& line);

    TStream& FStream;
    std::unique_ptr<char[]> FBuffer; // the read buffer: taken on the first read
    int32_t FBufferPos = 0;
    int32_t FBufferCount = 0;
    int64_t FStreamPosAfterFill = 0;
    int64_t FTotal = 0;
    int64_t FSaved = 0;
    int FLastProgress = -1;
    TFlexFilerProcess FProcess = ppUnknown;
    bool FBinary = false;
    bool FNoBinary = false;
    std::unique_ptr<TFlexBinaryData> FBinaryData;
    QByteArray FLineBytes;  // a line that spans buffer fills
    QByteArray FWriteBytes; // scratch for writing
    QString FWriteLine;     // a line being built by the filer
    QString FLineBuffer;    // a line being built by a caller
    int64_t FLineNumber = 0;
    int64_t FRecordOffset = -1;
    bool FReadBinaryLast = false;        // what was read last was a binary record
    const char* FClassNameKey = nullptr; // the class name last written, and its text
    QString FClassName;
};

} // namespace varnex
