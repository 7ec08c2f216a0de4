// Where the filer says it stands (the line of the text form, the byte of the
// binary form) and the bounds it sets on a line and a record: a file with no
// line ends, or a record whose size is damaged, ends with a message instead
// of a line that grows until memory runs out.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// A stream of count bytes of one value that holds no memory of its own: a
// file as large as the test likes.
class TEndlessStream : public TStream {
public:
    TEndlessStream(int64_t size, char fill) : FSize(size), FFill(fill) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = std::max<int64_t>(0, std::min(count, FSize - FPos));
        std::memset(buffer, FFill, static_cast<size_t>(n));
        FPos += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    void SetSize(int64_t) override {}
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : FSize;
        FPos = std::clamp<int64_t>(base + offset, 0, FSize);
        return FPos;
    }

private:
    int64_t FSize;
    int64_t FPos = 0;
    char FFill;
};

TEST(FlexFilerLimits, TextLinesAreNumberedFromOne)
{
    TMemoryStream stream;
    stream.LoadFromBytes("document x\r\n  a = 1\n\r\nb = 2\rend\r\n");
    TFlexFiler filer(stream);
    EXPECT_EQ(filer.PositionText(), QString());
    const struct {
        const char* Line;
        const char* Position;
    } expected[] = {{"document x", "строка 1"}, {"a = 1", "строка 2"}, {"", "строка 3"}, {"b = 2", "строка 4"},
        {"end", "строка 5"}};
    QString line;
    for (const auto& e : expected) {
        ASSERT_TRUE(filer.ReadLine(line));
        EXPECT_EQ(line, QString::fromUtf8(e.Line));
        EXPECT_EQ(filer.PositionText(), QString::fromUtf8(e.Position)) << e.Line;
    }
}

TEST(FlexFilerLimits, BinaryRecordsAreNamedByTheirFirstByte)
{
    TMemoryStream stream;
    {
        TFlexFiler writer(stream);
        writer.WriteLine(QStringLiteral("document x"));
        writer.SetBinaryMode(true);
        writer.WriteLine(QStringLiteral("a = 1"));
        writer.WriteLine(QStringLiteral("b = 2"));
        writer.SetBinaryMode(false);
    }
    const QByteArray bytes = stream.ToByteArray();
    const qsizetype binaryStart = bytes.indexOf("flexbinary\r\n") + 12;
    stream.SetPosition(0);
    TFlexFiler filer(stream);
    QString line;
    ASSERT_TRUE(filer.ReadLine(line)); // document x
    ASSERT_TRUE(filer.ReadLine(line)); // flexbinary
    ASSERT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("a = 1"));
    EXPECT_EQ(filer.PositionText(), QStringLiteral("байт %1").arg(binaryStart));
    const int64_t first = filer.RecordOffset();
    ASSERT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("b = 2"));
    EXPECT_GT(filer.RecordOffset(), first);
    EXPECT_EQ(filer.PositionText(), QStringLiteral("байт %1").arg(filer.RecordOffset()));
}

// A file of NUL bytes, and one of letters, with no line end: the first line
// would be the whole file.
TEST(FlexFilerLimits, ALineWithoutEndStopsAtTheBound)
{
    for (const char fill : {'\0', 'a'}) {
        TEndlessStream stream(TFlexFiler::MaxLineBytes * 4, fill);
        TFlexFiler filer(stream);
        QString line;
        try {
            filer.ReadLine(line);
            ADD_FAILURE() << "read a line of " << line.size() << " characters";
        } catch (const EReadError& e) {
            // The line is named once, by the filer's place (the document's
            // message adds it).
            EXPECT_EQ(e.Message(), QStringLiteral("Строка длиннее 64 МБ: файл повреждён или не является документом"));
            EXPECT_EQ(filer.PositionText(), QStringLiteral("строка 1"));
        }
        // Not much past the bound was read.
        EXPECT_LE(stream.Position(), TFlexFiler::MaxLineBytes + TFlexFiler::BufferSize);
    }
}

// A line just under the bound reads whole.
TEST(FlexFilerLimits, ALineUnderTheBoundReadsWhole)
{
    QByteArray bytes(TFlexFiler::MaxLineBytes - 16, 'x');
    bytes.append("\r\nend\r\n");
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    QString line;
    ASSERT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line.size(), TFlexFiler::MaxLineBytes - 16);
    ASSERT_TRUE(filer.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("end"));
}

// A record header that claims a body beyond the bound, in a stream that
// holds that much: refused before anything of the body is read.
TEST(FlexFilerLimits, ARecordBeyondTheBoundIsRefused)
{
    class TPrefixed : public TEndlessStream {
    public:
        TPrefixed(const QByteArray& prefix, int64_t size) : TEndlessStream(size, 0), FPrefix(prefix) {}
        int64_t Read(void* buffer, int64_t count) override
        {
            const int64_t at = Position();
            const int64_t n = TEndlessStream::Read(buffer, count);
            for (int64_t i = 0; i < n && at + i < FPrefix.size(); ++i)
                static_cast<char*>(buffer)[i] = FPrefix.at(static_cast<qsizetype>(at + i));
            return n;
        }

    private:
        QByteArray FPrefix;
    };
    QByteArray prefix("flexbinary\r\n");
    const char header[8] = {4, 0, 0, 0, 0, 0, 0, 0x10}; // command 4, no keys, 256 MB
    prefix.append(header, 8);
    TPrefixed stream(prefix, 0x10000000 + 64);
    TFlexFiler filer(stream);
    QString line;
    ASSERT_TRUE(filer.ReadLine(line));
    EXPECT_THROW(filer.ReadLine(line), EReadError);
    EXPECT_LE(stream.Position(), 2 * TFlexFiler::BufferSize);
}

} // namespace
