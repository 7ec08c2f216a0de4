#include <unistd.h>
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/string_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;

TEST(MemoryStream, ReadWriteSeekAndShortReads)
{
    TMemoryStream s;
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(s.Size(), 5);
    s.SetPosition(1);
    char buf[8] = {};
    s.ReadBuffer(buf, 3);
    EXPECT_STREQ(buf, "ell");
    EXPECT_EQ(s.Read(buf, 8), 1); // only one byte left
    EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
    s.Seek(-2, TSeekOrigin::soEnd);
    s.WriteBuffer("XYZ", 3);
    EXPECT_EQ(s.ToByteArray(), QByteArray("helXYZ"));
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
}

TEST(MemoryStream, ShortReadMessage)
{
    TMemoryStream s;
    char c;
    try {
        s.ReadBuffer(&c, 1);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
}

TEST(FileStream, RoundTripAndOpenErrors)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.bin");
    {
        TFileStream f(name, TFileMode::fmCreate);
        f.WriteBuffer("abcdef", 6);
        EXPECT_EQ(f.Size(), 6);
    }
    TFileStream f(name, TFileMode::fmOpenRead);
    char buf[6];
    f.ReadBuffer(buf, 6);
    EXPECT_EQ(QByteArray(buf, 6), "abcdef");
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(TFileStream(dir.filePath("missing"), TFileMode::fmOpenRead), EFOpenError);
}

TEST(FileWrite, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("keep.txt");
    WriteFileBytes(name, "old");
    // A path whose folder does not exist cannot be written.
    EXPECT_THROW(WriteFileBytes(dir.filePath("nope/x.txt"), "new"), EWriteError);
    if (getuid() != 0) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_THROW(WriteFileBytes(name, "new"), EWriteError);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(ReadFileBytes(name), "old");
}

namespace {
struct Counted : TObject {
    explicit Counted(int* alive) : Alive(alive) { ++*Alive; }
    ~Counted() override { --*Alive; }
    int* Alive;
};
} // namespace

TEST(StringList, ObjectsTextAndValues)
{
    int alive = 0;
    {
        TOwningStringList list;
        list.AddObject("Кабель", std::make_unique<Counted>(&alive));
        list.AddObject("b", std::make_unique<Counted>(&alive));
        list.Add("Key=Value=2");
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(list.IndexOf("КАБЕЛЬ"), 0); // case-insensitive, Cyrillic too
        EXPECT_EQ(list.Values("key"), "Value=2");
        list.Delete(1);
        EXPECT_EQ(alive, 1);
        list.SetObjects(0, std::make_unique<Counted>(&alive)); // the replaced one is freed
        EXPECT_EQ(alive, 1);
        list.Insert(0, "c", std::make_unique<Counted>(&alive));
        list.Move(0, 2);
        EXPECT_EQ(list.Strings(2), "c");
        EXPECT_EQ(alive, 2);
        EXPECT_THROW(list.Strings(5), EListError);
        EXPECT_EQ(list.Text(), QStringLiteral("Кабель\r\nKey=Value=2\r\nc\r\n"));
    }
    EXPECT_EQ(alive, 0);

    TStringList lines;
    int changes = 0;
    lines.OnChange = [&] { ++changes; };
    lines.SetText("a\r\nb\nc\rd");
    EXPECT_EQ(lines.ToStringList(), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(changes, 1);
}
