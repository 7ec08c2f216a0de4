#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/streams.h"

#include "locked_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace varnex;

namespace {

TIniFile Parse(const QByteArray& bytes)
{
    TIniFile ini;
    ini.LoadFromBytes(bytes);
    return ini;
}

using test::ReadAll;
using test::WriteAll;

// A file written by hand: comments, odd spacing, text before the first section,
// a duplicate key and a duplicate section, values that must stay verbatim.
const QByteArray kHandWritten =
    "; options\r\n"
    "stray=before any section\r\n"
    "[FORM]\r\n"
    "  FormLeft =  120  \r\n"
    "FormTop=7\r\n"
    "FormTop=8\r\n"
    "just a line\r\n"
    "=no name\r\n"
    "\r\n"
    "  [ BASE ]  trailing text\r\n"
    "path=C:\\base\\a,b.fdb\r\n"
    "Quoted=\"MS Sans Serif\"\r\n"
    "empty=\r\n"
    "Eq=a=b=c\r\n"
    "[Раздел]\r\n"
    "Ключ=Значение\r\n"
    "[form]\r\n"
    "FormWidth=999\r\n";

} // namespace

TEST(IniFile, LookUpIsCaseInsensitiveAndValuesVerbatim)
{
    const TIniFile ini = Parse(kHandWritten);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"FORM", "FormLeft", "120"},           // blanks around key and value dropped
        {"form", "FORMLEFT", "120"},           // ASCII case
        {"FORM", "FormTop", "7"},              // first of two keys counts
        {"BASE", "path", "C:\\base\\a,b.fdb"}, // backslashes and commas verbatim
        {"base", "Quoted", "\"MS Sans Serif\""},
        {"BASE", "empty", ""},
        {"BASE", "Eq", "a=b=c"},        // split at the first "="
        {"раздел", "КЛЮЧ", "Значение"}, // Cyrillic case
        {"РАЗДЕЛ", "ключ", "Значение"},
        {"FORM", "FormWidth", "<default>"}, // in the second [form]: not seen
        {"FORM", "stray", "<default>"},     // before any section: not seen
        {"FORM", "just a line", "<default>"},
        {"NONE", "FormLeft", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<default>").toStdString(),
            c.expected)
            << c.section << "/" << c.key;
    EXPECT_TRUE(ini.ValueExists("base", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("FORM", "FormWidth"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"FORM", "BASE", "Раздел"}));
    EXPECT_EQ(ini.ReadSection("form"), QStringList({"FormLeft", "FormTop"}));
    EXPECT_EQ(ini.ReadSection("BASE"), QStringList({"path", "Quoted", "empty", "Eq"}));
}

TEST(IniFile, IntegersAndBooleans)
{
    struct Case {
        const char* text;
        bool isNumber;
        int32_t value;
    } cases[] = {
        {"0", true, 0}, {"42", true, 42}, {"+5", true, 5}, {"-12", true, -12}, {"007", true, 7},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, // beyond Integer
        {"-2147483649", false, 0}, {"99999999999999999999", false, 0}, {"", false, 0}, {"-", false, 0},
        {"12.5", false, 0}, {"1e3", false, 0}, {"0x10", false, 0}, {"True", false, 0}, {"yes", false, 0},
        {"5 5", false, 0}, {"５", false, 0}, // a full-width digit is not a digit here
    };
    for (const Case& c : cases) {
        const TIniFile ini = Parse(QByteArray("[S]\nK=") + c.text + "\n");
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ini.ReadInteger("S", "K", -777), c.isNumber ? c.value : -777);
        // Booleans are integers: non-zero is true, anything else keeps the default.
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.isNumber ? c.value != 0 : true);
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.isNumber ? c.value != 0 : false);
    }
}

TEST(IniFile, WritingKeepsEverythingElseInPlace)
{
    TIniFile ini = Parse(kHandWritten);
    ini.WriteInteger("FORM", "FormLeft", 120);     // same value: the odd line stays as it is
    ini.WriteString("form", "formtop", "9");       // first key rewritten, its spelling kept
    ini.WriteString("FORM", "FormHeighth", "600"); // new key after the last key of FORM
    ini.WriteString("base", "path", "D:\\x");
    ini.WriteBool("NEW", "Flag", true); // new section at the end
    ini.WriteBool("NEW", "Other", false);
    ini.WriteString("Раздел", "Ещё", "тест");
    const QByteArray expected =
        "; options\r\n"
        "stray=before any section\r\n"
        "[FORM]\r\n"
        "  FormLeft =  120  \r\n"
        "FormTop=9\r\n"
        "FormTop=8\r\n"
        "FormHeighth=600\r\n"
        "just a line\r\n"
        "=no name\r\n"
        "\r\n"
        "  [ BASE ]  trailing text\r\n"
        "path=D:\\x\r\n"
        "Quoted=\"MS Sans Serif\"\r\n"
        "empty=\r\n"
        "Eq=a=b=c\r\n"
        "[Раздел]\r\n"
        "Ключ=Значение\r\n"
        "Ещё=тест\r\n"
        "[form]\r\n"
        "FormWidth=999\r\n"
        "\r\n"
        "[NEW]\r\n"
        "Flag=1\r\n"
        "Other=0\r\n";
    EXPECT_EQ(ini.SaveToBytes(), expected);
    // What was written reads back.
    const TIniFile back = Parse(ini.SaveToBytes());
    EXPECT_EQ(back.ReadInteger("FORM", "FormTop", 0), 9);
    EXPECT_EQ(back.ReadString("BASE", "path", ""), "D:\\x");
    EXPECT_TRUE(back.ReadBool("new", "flag", false));
}

TEST(IniFile, WrittenValuesReadBackAsWritten)
{
    TIniFile ini;
    const QString values[] = {"", "plain", "C:\\Program Files\\a,b;c", "\"quoted\"", "a=b", "Штамп А3", "  padded  ",
        "two\r\nlines", "tab\tinside", "[not a section]", ";not a comment"};
    int i = 0;
    for (const QString& v : values)
        ini.WriteString("S", QStringLiteral("K%1").arg(i++), v);
    const TIniFile back = Parse(ini.SaveToBytes());
    i = 0;
    for (const QString& v : values) {
        // Blanks around a value are not kept, and a line break cannot live in one line.
        QString expected = v;
        expected.replace("\r\n", "  ");
        EXPECT_EQ(back.ReadString("S", QStringLiteral("K%1").arg(i++), "<none>"), expected.trimmed())
            << v.toStdString();
    }
}

TEST(IniFile, NamesThatCannotBeReadBackAreRefused)
{
    TIniFile ini;
    for (const char* section : {"", " S", "S ", "a]b", "a\nb"})
        EXPECT_THROW(ini.WriteString(section, "K", "v"), EInvalidOperation) << section;
    for (const char* key : {"", " K", "K ", "a=b", "[K", ";K", "a\rb"})
        EXPECT_THROW(ini.WriteString("S", key, "v"), EInvalidOperation) << key;
    EXPECT_TRUE(ini.SaveToBytes().isEmpty());
}

TEST(IniFile, ReadsUtf8WithWindows1251FallbackPerLineAndEveryLineEnd)
{
    // One line in Windows-1251 (from the Windows program), one in UTF-8, a byte
    // order mark, and CR LF, LF and CR line ends.
    QByteArray bytes = "\xEF\xBB\xBF[SHEET]\r\nRamka=";
    bytes += EncodeCp1251(QStringLiteral("Штамп А3"));
    bytes += "\nOther=";
    bytes += QStringLiteral("Схема №1").toUtf8();
    bytes += "\rLast=x";
    const TIniFile ini = Parse(bytes);
    EXPECT_EQ(ini.ReadString("SHEET", "Ramka", ""), QStringLiteral("Штамп А3"));
    EXPECT_EQ(ini.ReadString("sheet", "other", ""), QStringLiteral("Схема №1"));
    EXPECT_EQ(ini.ReadString("SHEET", "Last", ""), "x");
    // Written back as UTF-8 with CR LF, without the byte order mark.
    const QByteArray expected = "[SHEET]\r\nRamka=" + QStringLiteral("Штамп А3").toUtf8() +
                                "\r\nOther=" + QStringLiteral("Схема №1").toUtf8() + "\r\nLast=x\r\n";
    EXPECT_EQ(ini.SaveToBytes(), expected);

    // Two byte order marks: a save (which writes none) must read back the same.
    const TIniFile twice = Parse("\xEF\xBB\xBF\xEF\xBB\xBF[S]\nK=1\n");
    EXPECT_EQ(twice.ReadInteger("S", "K", 0), 1);
    EXPECT_EQ(twice.SaveToBytes(), "[S]\r\nK=1\r\n");
    // And inside the file (found by fuzzing).
    const TIniFile inside = Parse("[S]\n\xEF\xBB\xBF\xEF\xBB\xBFK=1\n");
    EXPECT_EQ(inside.ReadSection("S"), QStringList{"K"});
    EXPECT_EQ(inside.SaveToBytes(), "[S]\r\nK=1\r\n");
    // Also after blanks, and when the line is rewritten.
    TIniFile later = Parse("[S]\n \xEF\xBB\xBFK=1\n");
    EXPECT_EQ(later.ReadSection("S"), QStringList{"K"});
    later.WriteInteger("S", "K", 2);
    EXPECT_EQ(later.SaveToBytes(), "[S]\r\nK=2\r\n");
}

TEST(IniFile, FileRoundTripAndMissingOrUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.ini");

    const TIniFile missing(path);
    EXPECT_TRUE(missing.LoadError().isEmpty());
    EXPECT_TRUE(missing.ReadSections().isEmpty());

    TIniFile ini(path);
    ini.WriteString("S", "K", "значение");
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), "[S]\r\nK=" + QStringLiteral("значение").toUtf8() + "\r\n");
    EXPECT_EQ(TIniFile(path).ReadString("s", "k", ""), QStringLiteral("значение"));

    // A folder where the file should be: reported, not thrown.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    const TIniFile folder(dir.filePath("folder.ini"));
    EXPECT_FALSE(folder.LoadError().isEmpty());
    EXPECT_THROW(folder.UpdateFile(), EWriteError);
}

TEST(IniFile, OwnerOnlyFileIsNotReadableByOthers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.ini");
    TIniFile ini(path);
    ini.SetOwnerOnly(true);
    ini.WriteString("BASE", "pass", "x");
    ini.UpdateFile();
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Also when an older file was readable by everyone.
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ini.UpdateFile();
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An options file with another name (a hard link) keeps it: both names see
// the saved text; an owner-only file stays owner-only through the link.
TEST(IniFile, SavingKeepsAHardLinksOtherName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("varnex.ini");
    const QString other = dir.filePath("copy.ini");
    WriteAll(path, "[S]\r\nK=old\r\n");
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    TIniFile ini(path);
    ini.SetOwnerOnly(true);
    ini.WriteString("S", "K", "new");
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(other), ReadAll(path));
    EXPECT_TRUE(ReadAll(other).contains("K=new"));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"copy.ini", "varnex.ini"}));
}

TEST(IniFile, FailedSaveInReadOnlyFolderLeavesOldFileWhole)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/a.ini";
    const QByteArray old = "[S]\r\nK=old\r\nUnknown=kept\r\n";
    WriteAll(path, old);

    TIniFile ini(path);
    ini.WriteString("S", "K", "new");
    {
        test::TLockedFolder lock(folder);
        if (!lock.Locked())
            GTEST_SKIP() << "cannot make a folder read-only here";
        try {
            ini.UpdateFile();
            FAIL() << "the save should fail";
        } catch (const EWriteError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"a.ini"});
}

namespace {

// Runs the save with a file-size limit, which makes the write fail half-way as a
// full disk would (also for root). True when the save raised EWriteError.
bool SaveFailsWithSizeLimit(const std::function<void()>& save)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return false;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        save();
    } catch (const EWriteError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return threw;
}

} // namespace

TEST(IniFile, SaveCutShortByFullDiskLeavesOldFileWhole)
{
    // Both atomic writers: a buffered QSaveFile does not notice the short write
    // and would replace the old file with a truncated one.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    const QByteArray old = "[S]\r\nK=old\r\n";
    TIniFile ini;
    for (int i = 0; i < 200; ++i)
        ini.WriteString("S", QStringLiteral("Key%1").arg(i), QString(40, QLatin1Char('x')));
    const QByteArray big = ini.SaveToBytes();
    ASSERT_GT(big.size(), 4096);

    const std::pair<const char*, std::function<void()>> writers[] = {
        {"TIniFile::SaveToFile", [&] { ini.SaveToFile(path); }},
        {"WriteFileBytes", [&] { WriteFileBytes(path, big); }},
    };
    for (const auto& [name, save] : writers) {
        SCOPED_TRACE(name);
        WriteAll(path, old);
        EXPECT_TRUE(SaveFailsWithSizeLimit(save));
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
    }
}
