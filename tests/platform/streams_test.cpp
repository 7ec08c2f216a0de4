#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/streams.h"
#include "platform/string_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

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

TEST(FileStream, WriteOntoAFullDeviceRaises)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A few bytes, far less than any buffer: the failure must show at the
    // write, not be lost in a buffer that is flushed when the stream goes.
    for (TFileMode mode : {TFileMode::fmOpenWrite, TFileMode::fmOpenReadWrite}) {
        TFileStream f("/dev/full", mode);
        EXPECT_THROW(f.WriteBuffer("abc", 3), EWriteError) << int(mode);
        EXPECT_EQ(f.Write("abc", 3), 0) << int(mode);
    }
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

// An atomic save puts a new file in place of the old one: where the path
// names something other than a regular file (a device node, a pipe, a
// folder, a link to one of them) the save is refused with a clear message
// and the thing stays what it was. Both atomic writers (whole files, ini files).
TEST(FileWrite, ASaveOntoAnythingButARegularFileIsRefused)
{
    QTemporaryDir dir;
    struct Target {
        const char* What;
        QString Path;
        bool Made;
    };
    std::vector<Target> targets;
    const QString fifo = dir.filePath("pipe");
    targets.push_back({"pipe", fifo, mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0});
    const QString folder = dir.filePath("folder");
    targets.push_back({"folder", folder, QDir(dir.path()).mkdir("folder")});
    const QString link = dir.filePath("link");
    targets.push_back({"link to a pipe", link, QFile::link(fifo, link)});
    // A device node like /dev/full, made where nothing else uses it (needs root).
    const QString device = dir.filePath("full");
    targets.push_back(
        {"device", device, mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0});

    TIniFile ini;
    ini.WriteString("S", "K", "v");
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"WriteFileBytes", [](const QString& path) { WriteFileBytes(path, "new"); }},
        {"TIniFile::SaveToFile", [&](const QString& path) { ini.SaveToFile(path); }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.What);
        if (!target.Made) {
            // Only a device node needs rights a test may lack.
            EXPECT_STREQ(target.What, "device") << "could not make it";
            continue;
        }
        for (const auto& [name, save] : writers) {
            SCOPED_TRACE(name);
            try {
                save(target.Path);
                ADD_FAILURE() << "saved";
            } catch (const EWriteError& e) {
                EXPECT_TRUE(e.Message().contains("not a regular file")) << e.Message().toStdString();
            }
            const QFileInfo info(target.Path);
            EXPECT_TRUE(info.exists());
            EXPECT_FALSE(info.isFile());
        }
    }
    // A link to a regular file is saved through.
    const QString file = dir.filePath("file.txt");
    WriteFileBytes(file, "old");
    const QString fileLink = dir.filePath("file-link");
    ASSERT_TRUE(QFile::link(file, fileLink));
    WriteFileBytes(fileLink, "new");
    EXPECT_EQ(ReadFileBytes(fileLink), "new");
    EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
    EXPECT_EQ(ReadFileBytes(file), "new");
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
