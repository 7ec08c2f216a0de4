/*
 * Checks how LoadOptions and SaveOptions map a TVxOption to an INI file with CRLF lines. Saving
 * writes every key of a fixed table in section order. Loading keeps defaults for missing or
 * damaged values, reads the Windows-1251 files of the older program, and on rewrite keeps foreign
 * keys and the existing order. A failed save throws EWriteError and leaves the old file whole.
 * Further tests cover the prefix and template lists and the program-level load and save, which
 * keep their files beside the executable or, when that folder takes none, in the user's
 * configuration folder.
 */
#include "app/common/options_file.h"
#include "locked_folder.h"
#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "scheme/program_paths.h"
#include "tests/support/scheme/options_reset.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_files.h"

using namespace varnex;

namespace {

using test::ReadAll;
using test::WriteAll;

// Joins a name to the VARNEX_TEST_DATA folder.
QString TestData(const char* name) { return QStringLiteral(VARNEX_TEST_DATA "/") + QLatin1String(name); }

// Saved files use CRLF, so expected text is written with plain newlines and converted here:
// "a\nb\n" becomes "a\r\nb\r\n".
QByteArray Crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

class OptionsFile : public ::testing::Test {
protected:
    // Failing here stops the test at once instead of letting a missing folder show up later as a
    // confusing file error.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const char* name) const { return FDir.filePath(QLatin1String(name)); }

    QTemporaryDir FDir;
    // Sets the program paths for the test and holds them until it ends.
    const test::TOptionsReset FReset{QStringLiteral("/opt/varnex/varnex")};
};

// Every key of the options file in its order, with the defaults.
const char* const kDefaultFile =
    "[FORM]\n"
    "Maximaze=1\n"
    "FormLeft=80\n"
    "FormTop=80\n"
    "FormWidth=800\n"
    "FormHeighth=600\n"
    "FormWidthInspector=240\n"
    "\n"
    "[PAGE]\n"
    "PageIndex=0\n"
    "\n"
    "[GRID]\n"
    "Show=0\n"
    "Snap=0\n"
    "Width=5\n"
    "\n"
    "[INSPECTOR]\n"
    "WidthCol0=100\n"
    "FontName=MS Sans Serif\n"
    "FontSize=8\n"
    "FontBold=0\n"
    "\n"
    "[SHEET]\n"
    "Width=210\n"
    "Height=297\n"
    "Ramka=нет\n"
    "CreateNewDoc=1\n"
    "\n"
    "[ELEMENT]\n"
    "LinePenWidth=500\n"
    "ControlPenWidth=500\n"
    "EmptyName=0\n"
    "AutoIndexName=1\n"
    "\n"
    "[PRINT]\n"
    "Color=0\n"
    "Background=1\n"
    "Printer=\n"
    "Width=210\n"
    "Height=297\n"
    "Orientation=0\n"
    "MarginLeft=2500\n"
    "MarginTop=500\n"
    "MarginRight=600\n"
    "MarginBottom=700\n"
    "\n"
    "[RESOLVE]\n"
    "UseMotor=0\n"
    "K_ch=1200\n"
    "U_up=110\n"
    "U_down=90\n"
    "ShowError=1\n"
    "ShowMessage=1\n"
    "ShowResult=0\n"
    "\n"
    "[DEFAULT]\n"
    "K_spr=900\n"
    "\n"
    "[BASE]\n"
    "path=base/ELEMENTS.FDB\n"
    "host=127.0.0.1\n"
    "port=3050\n"
    "user=SYSDBA\n"
    "pass=\n"
    "\n"
    "[SBORKA]\n"
    "count=5\n"
    "width=2\n"
    "right=1\n"
    "kz=1\n"
    "\n"
    "[FILES]\n"
    "File0=\n"
    "File1=\n"
    "File2=\n"
    "File3=\n"
    "File4=\n"
    "\n"
    "[REPORT]\n"
    "FontName=MS Sans Serif\n"
    "FontSize=8\n"
    "FontBold=0\n";

// Every field away from its default, each to a value of its own.
TVxOption EveryFieldChanged()
{
    // Every value differs from its default and from its neighbours, so two fields swapped in the
    // key table or sharing a key would break the round trip.
    TVxOption o = DefaultOptions();
    o.FormMaximized = false;
    o.FormLeft = -3;
    o.FormTop = 11;
    o.FormWidth = 1201;
    o.FormHeight = 902;
    o.InspectorWidth = 303;
    o.PageIndex = 4;
    o.GridShow = true;
    o.GridSnap = true;
    o.GridWidth = 7;
    o.InspectorCol0Width = 131;
    // A comma must survive as part of the value, not split it.
    o.InspectorFontName = "DejaVu Sans, Condensed";
    o.InspectorFontSize = 9;
    o.InspectorFontBold = true;
    o.SheetWidth = 420;
    o.SheetHeight = 594;
    o.SheetRamka = "Штамп А3";
    o.CreateNewDoc = false;
    o.ControlPenWidth = 701;
    o.LinePenWidth = 702;
    o.EmptyName = true;
    o.AutoIndexName = false;
    o.PrintColor = true;
    o.PrintBackground = false;
    // Backslashes and Cyrillic in one value test that nothing is escaped or recoded on the way.
    o.PrinterName = "\\\\srv\\Принтер";
    o.PrintWidth = 4760;
    o.PrintHeight = 6814;
    o.PrintOrientation = 1;
    o.MarginLeft = 2001;
    o.MarginTop = 502;
    o.MarginRight = 603;
    o.MarginBottom = 704;
    o.UseMotor = true;
    o.KCh = 1505;
    o.UUp = 106;
    o.UDown = 94;
    o.ShowError = false;
    o.ShowMessage = false;
    o.ShowResult = true;
    o.KSpr = 751;
    o.BasePath = "/data/Базы/elements v2.fdb";
    o.BaseHost = "db.local";
    o.BasePort = 3052;
    o.BaseUser = "ENGINEER";
    // The password mixes =, ;, a backslash and a quote, characters an INI value might be split or
    // escaped on.
    o.BasePass = "s=cr;t\\\"x";
    o.SborkaCount = 6;
    o.SborkaWidth = 3;
    o.SborkaRight = false;
    o.SborkaKZ = false;
    // An empty entry between filled ones must keep its place, and a comma must stay inside its
    // name.
    o.Files = {"/a/0.vxm", "/b/1,2.vxm", "/c/Схема 2.vxm", "", "/e/4.vxm"};
    o.ReportFontName = "Liberation Serif";
    o.ReportFontSize = 13;
    o.ReportFontBold = true;
    return o;
}

} // namespace

TEST_F(OptionsFile, MissingFileKeepsDefaultsAndSaveWritesEveryKeyInOrder)
{
    TVxOption o = DefaultOptions();
    // A missing file is not an error: the record keeps the defaults it was given.
    LoadOptions(o, Path("varnex.ini"));
    EXPECT_EQ(o, DefaultOptions());

    SaveOptions(o, Path("varnex.ini"));
    // Compared as std::string so a failure prints both texts.
    EXPECT_EQ(QString::fromUtf8(ReadAll(Path("varnex.ini"))).toStdString(),
        QString::fromUtf8(Crlf(kDefaultFile)).toStdString());
    // It holds the password: readable by its owner only.
    EXPECT_EQ(QFile::permissions(Path("varnex.ini")) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(OptionsFile, EveryFieldRoundTrips)
{
    const TVxOption written = EveryFieldChanged();
    SaveOptions(written, Path("varnex.ini"));
    TVxOption read = DefaultOptions();
    LoadOptions(read, Path("varnex.ini"));
    // The password is not in the file (it goes to the secret store).
    EXPECT_EQ(read.BasePass, DefaultOptions().BasePass);
    EXPECT_FALSE(ReadAll(Path("varnex.ini")).contains(written.BasePass.toUtf8()));
    // The password is copied over so the comparison covers every other field.
    read.BasePass = written.BasePass;
    EXPECT_EQ(read, written);
    // Nothing but the 57 keys of the table (two fields sharing a key would show here too).
    const TIniFile ini(Path("varnex.ini"));
    int keys = 0;
    for (const QString& section : ini.ReadSections())
        keys += static_cast<int>(ini.ReadSection(section).size());
    // The table has 6 FORM keys, 1 PAGE, 3 GRID, 4 INSPECTOR, 4 SHEET, 4 ELEMENT, 10 PRINT, 7
    // RESOLVE, 1 DEFAULT, 5 BASE, 4 SBORKA, 5 FILES and 3 REPORT, which sum to 57; no other
    // section may add keys here.
    EXPECT_EQ(keys, 57);
    // Saving again changes nothing.
    const QByteArray first = ReadAll(Path("varnex.ini"));
    SaveOptions(read, Path("varnex.ini"));
    // Byte-for-byte the same, so a save neither reorders keys nor changes spacing on an unchanged
    // record.
    EXPECT_EQ(ReadAll(Path("varnex.ini")), first);
}

// The file dialogs' folders and the copies of unsaved documents still to be
// told come back from the file; each section holds only what is there now
// (an empty one is not written, a shorter list leaves no keys of a longer one).
TEST_F(OptionsFile, TheDialogFoldersAndTheUnsavedCopiesRoundTrip)
{
    TVxOption written = DefaultOptions();
    written.FolderDocuments = QStringLiteral("/home/инженер/Участки");
    written.FolderPictures = QStringLiteral("/tmp/pictures");
    written.RescuedDocuments = QStringList{QStringLiteral("Документ 1"), QStringLiteral("/d/plan.vxm")};
    written.RescuedCopies = QStringList{QStringLiteral("/u/Документ 1 (не сохранено 2026-12-14 10-00-00).vxm"),
        QStringLiteral("/d/plan (не сохранено 2026-12-14 10-00-00).vxm")};
    SaveOptions(written, Path("varnex.ini"));
    TVxOption read = DefaultOptions();
    LoadOptions(read, Path("varnex.ini"));
    read.BasePass = written.BasePass;
    EXPECT_EQ(read, written);
    // Only the folders that were set get a key; the never-set Reports folder has none.
    EXPECT_FALSE(TIniFile(Path("varnex.ini")).ValueExists(QStringLiteral("FOLDERS"), QStringLiteral("Reports")));

    // Told: the section goes; one folder forgotten, its key goes.
    written.RescuedDocuments.clear();
    written.RescuedCopies.clear();
    written.FolderPictures.clear();
    SaveOptions(written, Path("varnex.ini"));
    const TIniFile ini(Path("varnex.ini"));
    // Once the lists are empty, the whole UNSAVED section is removed rather than left with a zero
    // count.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("UNSAVED")));
    // Clearing FolderPictures removes its key and leaves only Documents in FOLDERS.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("FOLDERS")), QStringList{QStringLiteral("Documents")});
    read = DefaultOptions();
    LoadOptions(read, Path("varnex.ini"));
    EXPECT_TRUE(read.RescuedCopies.isEmpty());
    EXPECT_EQ(read.FolderDocuments, written.FolderDocuments);

    // A damaged count reads no more than the copies there are.
    WriteAll(Path("damaged.ini"), "[UNSAVED]\nCount=999999\nDocument0=a\nCopy0=/x/a.vxm\nCopy5=/x/b.vxm\n");
    read = DefaultOptions();
    LoadOptions(read, Path("damaged.ini"));
    // Loading does not loop up to the claimed count: it yields the two copies present, and the
    // missing Document5 gives an empty name beside Copy5.
    EXPECT_EQ(read.RescuedCopies, (QStringList{QStringLiteral("/x/a.vxm"), QStringLiteral("/x/b.vxm")}));
    EXPECT_EQ(read.RescuedDocuments, (QStringList{QStringLiteral("a"), QString()}));
}

TEST_F(OptionsFile, FileOfTheWindowsProgramInWindows1251)
{
    const QString path = Path("varnex.ini");
    ASSERT_TRUE(QFile::copy(TestData("options/windows_cp1251.ini"), path));
    // QFile::copy carries over the data file's permissions, so the copy is made writable for the
    // save that follows.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TVxOption o = DefaultOptions();
    LoadOptions(o, path);

    TVxOption expected = DefaultOptions();
    expected.FormMaximized = false;
    expected.FormLeft = -4;
    expected.FormTop = 12; // blanks around key and value
    expected.FormWidth = 1024;
    expected.FormHeight = 700;   // "FormHeighth"; "FormHeight" is not a key of ours
    /* FormWidthInspector=abc */ // not a number: default kept
    expected.PageIndex = 3;
    expected.GridShow = true;
    expected.GridSnap = true; // 2 is true
    expected.GridWidth = 10;  // tabs around the value
    expected.InspectorCol0Width = 120;
    expected.InspectorFontName = "Times New Roman, Cyr"; // a comma stays
    /* FontSize=12.5, FontBold=True */                   // not integers: defaults kept
    expected.SheetWidth = 420;
    expected.SheetRamka = QStringLiteral("Штамп А3 (ГОСТ)");
    expected.CreateNewDoc = false;
    expected.LinePenWidth = 700;
    /* ControlPenWidth= */ // empty: default kept
    expected.EmptyName = true;
    expected.AutoIndexName = false;
    expected.PrintColor = true;
    expected.PrintBackground = false;
    expected.PrinterName = QStringLiteral("\\\\server\\Принтер цех №2");
    expected.PrintWidth = 4760;
    expected.PrintHeight = 6814;
    /* Orientation=300: not a Byte, default kept */
    expected.MarginLeft = 2000;
    expected.MarginTop = 400;
    expected.MarginRight = 300;
    /* MarginBottom beyond Integer: default kept */
    expected.UseMotor = true;
    expected.KCh = 1500;
    expected.UUp = 105;
    expected.UDown = 95;
    expected.ShowError = false;
    expected.ShowResult = true;
    expected.KSpr = 750;
    expected.BasePath = "C:\\Program Files\\Varnex\\base\\ELEMENTS.FDB";
    expected.BaseHost = "192.168.0.10";
    expected.BasePort = 3051;
    expected.BaseUser = QStringLiteral("Инженер");
    expected.BasePass = QStringLiteral("Пароль\"1,2");
    expected.SborkaCount = 3;
    expected.SborkaWidth = 4;
    expected.SborkaRight = false;
    expected.SborkaKZ = false;
    // "D:\a,b;c.vxm" keeps its comma and semicolon, and the File keys the old file lacks read as
    // empty names.
    expected.Files = {QStringLiteral("D:\\Проекты\\Шахта 1\\схема.vxm"), "D:\\a,b;c.vxm", "", "", ""};
    expected.ReportFontName = "Arial";
    expected.ReportFontSize = 10;
    expected.ReportFontBold = true;
    EXPECT_EQ(o, expected);
    EXPECT_EQ(o.FormWidth, 1024); // (a readable failure when the record differs)
    EXPECT_EQ(o.SheetRamka.toStdString(), expected.SheetRamka.toStdString());

    // Saved back: UTF-8, what is not ours kept where it was, the rest rewritten.
    SaveOptions(o, path);
    const QByteArray saved = ReadAll(path);
    // The old file was Windows-1251, but the rewrite is always UTF-8.
    EXPECT_TRUE(IsValidUtf8(saved));
    const QString text = QString::fromUtf8(saved);
    // The head comment, the section's own casing "[Form]", the blanks around FormTop and the
    // foreign FormHeight and Extra keys all stay in place; only the known values are rewritten.
    EXPECT_TRUE(
        text.startsWith("; written by the Windows program, then edited by hand\r\n[Form]\r\nMaximaze=0\r\n"
                        "FormLeft=-4\r\n FormTop = 12 \r\nFormWidth=1024\r\nFormHeighth=700\r\n"
                        "FormHeight=1\r\nFormWidthInspector=240\r\nExtra=keep me\r\n"))
        << text.left(300).toStdString();
    // Keys whose old values were rejected are written with their defaults, such as FontSize=8 and
    // MarginBottom=700, and the foreign USER section is kept whole.
    for (const char* line : {"Ramka=Штамп А3 (ГОСТ)\r\n", "FontName=Times New Roman, Cyr\r\n", "FontSize=8\r\n",
             "Orientation=0\r\n", "MarginBottom=700\r\n", "ControlPenWidth=500\r\n",
             "File0=D:\\Проекты\\Шахта 1\\схема.vxm\r\n", "File3=\r\nFile4=\r\n", "[USER]\r\nCustom=значение\r\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    TVxOption again = DefaultOptions();
    LoadOptions(again, path);
    EXPECT_TRUE(text.contains("\r\npass=\r\n")); // the old file's password is taken out
    // Apart from the password, the UTF-8 rewrite reads back as the same record.
    again.BasePass = o.BasePass;
    EXPECT_EQ(again, o);
}

TEST_F(OptionsFile, PartialFileGetsTheMissingKeysWithoutReordering)
{
    const QString path = Path("varnex.ini");
    // BASE comes first, with only one key, and FORM after it.
    WriteAll(path, Crlf("[BASE]\nuser=me\n[FORM]\nFormTop=5\n"));
    TVxOption o = DefaultOptions();
    LoadOptions(o, path);
    EXPECT_EQ(o.BaseUser, "me");
    EXPECT_EQ(o.FormTop, 5);
    SaveOptions(o, path);
    const TIniFile ini(path);
    // The sections already in the file keep their order at the front, and the missing ones follow
    // in table order.
    EXPECT_EQ(ini.ReadSections(), QStringList({"BASE", "FORM", "PAGE", "GRID", "INSPECTOR", "SHEET", "ELEMENT", "PRINT",
                                      "RESOLVE", "DEFAULT", "SBORKA", "FILES", "REPORT"}));
    // Within a section the keys already there come first, and the missing keys follow in table
    // order.
    EXPECT_EQ(ini.ReadSection("BASE"), QStringList({"user", "path", "host", "port", "pass"}));
    EXPECT_EQ(ini.ReadSection("FORM"),
        QStringList({"FormTop", "Maximaze", "FormLeft", "FormWidth", "FormHeighth", "FormWidthInspector"}));
}

TEST_F(OptionsFile, ReadingNeverThrowsAndKeepsDefaults)
{
    QByteArray junk;
    // A fixed pattern that varies byte by byte, so every run reads the same junk.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 7919) & 0xFF);
    const QByteArray files[] = {
        junk,
        QByteArray("[FORM]\0Maximaze=0\n", 18),       // a NUL in the header line
        "[FORM\nFormLeft=\xFF\xFE\n[]\n=\n[FORM]]\n", // broken headers and bytes
        "FormLeft=1\nFormTop=2\n",                    // keys before any section
        QByteArray(100000, '['),
    };
    for (const QByteArray& bytes : files) {
        WriteAll(Path("varnex.ini"), bytes);
        TVxOption o = DefaultOptions();
        EXPECT_NO_THROW(LoadOptions(o, Path("varnex.ini")));
        // No input above may change a field: each must leave exactly the defaults.
        EXPECT_EQ(o, DefaultOptions());
    }
    // A folder where the file should be.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("folder.ini"));
    TVxOption o = DefaultOptions();
    // A folder in place of the file reads like a missing file, and a save over it throws without
    // removing the folder.
    EXPECT_NO_THROW(LoadOptions(o, Path("folder.ini")));
    EXPECT_EQ(o, DefaultOptions());
    EXPECT_THROW(SaveOptions(o, Path("folder.ini")), EWriteError);
    EXPECT_TRUE(QFileInfo(Path("folder.ini")).isDir());
}

TEST_F(OptionsFile, FailedSaveLeavesTheOldFileWhole)
{
    const QString folder = Path("install");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/varnex.ini";
    SaveOptions(DefaultOptions(), path);
    const QByteArray old = ReadAll(path);

    // Makes the folder read-only; where that is not possible, the test is skipped rather than
    // passing without checking anything.
    test::TLockedFolder lock(folder);
    if (!lock.Locked())
        GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_THROW(SaveOptions(EveryFieldChanged(), path), EWriteError);
    EXPECT_EQ(ReadAll(path), old);
    // Besides the old file being intact, no temporary or hidden file may be left behind in the
    // folder.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"varnex.ini"});
}

TEST(PrefixFile, CleanedAndSortedOnLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Prefix.ini");
    // Blank lines, lines with an empty or blank key and lines without '=' are dropped; a key with
    // an empty value is kept.
    QByteArray bytes = Crlf(
        "Трансформатор=T\n"
        "\n"
        "   \n"
        "=X\n"
        "  =Y\n"
        "no equals sign\n"
        "кабель=W\n"
        "Ёмкость=C\n"
        "Двигатель=M\n"
        "Автомат=QF\n"
        "ж=Z\n"
        "Empty value=\n");
    // A Windows-1251 line inside a UTF-8 file is still read, as "Реактор=LR".
    bytes += EncodeCp1251(QStringLiteral("Реактор=LR")) + "\r\n"; // a line from the Windows program
    WriteAll(path, bytes);

    TStringList list;
    LoadPrefixList(list, path);
    // Sorted without regard to case: "кабель" falls between "ж" and "Реактор", and Latin comes
    // before Cyrillic.
    EXPECT_EQ(list.ToStringList(), QStringList({"Empty value=", "Автомат=QF", "Двигатель=M", "Ёмкость=C", "ж=Z",
                                       "кабель=W", "Реактор=LR", "Трансформатор=T"}));
    // A lookup by key ignores case, so "КАБЕЛЬ" finds W.
    EXPECT_EQ(list.Values(QStringLiteral("КАБЕЛЬ")), "W");

    // Saved and loaded again: the same list, now in UTF-8.
    SavePrefixList(list, dir.filePath("Prefix2.ini"));
    EXPECT_TRUE(IsValidUtf8(ReadAll(dir.filePath("Prefix2.ini"))));
    TStringList again;
    LoadPrefixList(again, dir.filePath("Prefix2.ini"));
    EXPECT_EQ(again.ToStringList(), list.ToStringList());

    // A missing file gives an empty list, and an empty list an empty file.
    LoadPrefixList(list, dir.filePath("none.ini"));
    EXPECT_EQ(list.Count(), 0);
    SavePrefixList(list, dir.filePath("none.ini"));
    // Saving an empty list still creates the file, with no bytes in it.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("none.ini")));
    EXPECT_TRUE(ReadAll(dir.filePath("none.ini")).isEmpty());
}

TEST(RamkaList, TemplateFilesOfTheFolderByName)
{
    QTemporaryDir dir;
    // Only files ending in .rmk, in any case, count: "c.txt" and a file named just "rmk" are left
    // out.
    for (const char* name : {"b.rmk", "A3 Штамп.RMK", "c.txt", "x.y.rmk", "rmk", ".hidden.rmk"})
        WriteAll(dir.filePath(QString::fromUtf8(name)), "x");
    // A folder named with the extension is not a template file either.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.rmk"));
    TStringList list;
    LoadRamkaList(list, dir.path() + "/");
    // The extension is cut off the last dot only, as "x.y" shows, and the names are sorted, with
    // ".hidden" first.
    EXPECT_EQ(list.ToStringList(), QStringList({".hidden", QStringLiteral("A3 Штамп"), "b", "x.y"}));

    // A missing folder gives an empty list rather than an error.
    LoadRamkaList(list, dir.filePath("missing/"));
    EXPECT_EQ(list.Count(), 0);
}

namespace {

// Filled by CaptureMessage while it is installed as the Qt message handler.
QStringList CapturedMessages;

// Keeps only the text of each Qt log message, so the test can search it.
void CaptureMessage(QtMsgType, const QMessageLogContext&, const QString& text) { CapturedMessages << text; }

} // namespace

TEST(ProgramOptions, StartAndExitBesideTheExecutable)
{
    QTemporaryDir dir;
    const QString exeDir = dir.path() + "/";
    // Points the program at exeDir/varnex for the length of the test.
    const test::TOptionsReset reset(exeDir + "varnex");
    ASSERT_TRUE(QDir(exeDir).mkpath("Ramki"));
    WriteAll(exeDir + "Ramki/Форма 1.rmk", "x");
    // An old-style file with the password stored in it, and a foreign [Mine] section that a save
    // must keep.
    WriteAll(exeDir + "varnex.ini", Crlf("[SHEET]\nRamka=Форма 1\n[BASE]\npass=TopSecret1\n[Mine]\nx=1\n"));
    WriteAll(exeDir + "Prefix.ini", Crlf("Кабель=W\nАвтомат=QF\n"));

    LoadProgramOptions();
    EXPECT_EQ(AppOptions.SheetRamka, QStringLiteral("Форма 1"));
    EXPECT_EQ(AppOptions.BasePath, "base/ELEMENTS.FDB");
    // The password stored in an old file is still read from it.
    EXPECT_EQ(AppOptions.BasePass, "TopSecret1");
    EXPECT_EQ(RamkaList.ToStringList(), QStringList{QStringLiteral("Форма 1")});
    // The prefixes are sorted on load, so Автомат comes before Кабель.
    EXPECT_EQ(DesignationPrefixes.ToStringList(), QStringList({"Автомат=QF", "Кабель=W"}));

    AppOptions.FormLeft = 33;
    DesignationPrefixes.Add(QStringLiteral("Двигатель=M"));
    // An empty list of errors means both files were written.
    EXPECT_TRUE(SaveProgramOptions().isEmpty());
    const TIniFile ini(exeDir + "varnex.ini");
    EXPECT_EQ(ini.ReadInteger("FORM", "FormLeft", 0), 33);
    EXPECT_EQ(ini.ReadString("Mine", "x", ""), "1");
    // The default catalogue stays relative: the folder may be moved.
    EXPECT_EQ(ini.ReadString("BASE", "path", ""), "base/ELEMENTS.FDB");
    // Add appends, so the new prefix is saved last and the list is not sorted again on save.
    EXPECT_EQ(ReadAll(exeDir + "Prefix.ini"), Crlf("Автомат=QF\nКабель=W\nДвигатель=M\n"));
}

TEST(ProgramOptions, UnreadableFilesAreNotOverwrittenAndThePasswordIsNeverLogged)
{
    QTemporaryDir dir;
    const QString exeDir = dir.path() + "/";
    const test::TOptionsReset reset(exeDir + "varnex");
    // Folders where the two files should be: neither can be read nor replaced.
    ASSERT_TRUE(QDir(exeDir).mkdir("varnex.ini"));
    ASSERT_TRUE(QDir(exeDir).mkdir("Prefix.ini"));

    CapturedMessages.clear();
    // The previous handler is put back before the checks, so only messages from loading and saving
    // are captured.
    const QtMessageHandler previous = qInstallMessageHandler(CaptureMessage);
    QStringList errors;
    EXPECT_NO_THROW(LoadProgramOptions());
    AppOptions.BasePass = "TopSecret2";
    EXPECT_NO_THROW(errors = SaveProgramOptions());
    qInstallMessageHandler(previous);

    // An unreadable prefix file leaves the list empty.
    EXPECT_EQ(DesignationPrefixes.Count(), 0);
    // One error per file, in the order varnex.ini then Prefix.ini, each naming its full path.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(exeDir + "varnex.ini")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(exeDir + "Prefix.ini")) << errors[1].toStdString();
    EXPECT_TRUE(QFileInfo(exeDir + "varnex.ini").isDir());
    EXPECT_TRUE(QFileInfo(exeDir + "Prefix.ini").isDir());
    EXPECT_GE(CapturedMessages.size(), 3); // two reading problems, two saving ones
    // No captured log line and no returned error may contain the password set above.
    for (const QString& message : CapturedMessages + errors) {
        EXPECT_FALSE(message.contains("TopSecret2")) << message.toStdString();
        EXPECT_FALSE(message.contains("dovetail")) << message.toStdString();
    }
}

TEST(ProgramOptions, AProgramFolderThatTakesNoFilesSendsThemToTheUsersConfiguration)
{
    QTemporaryDir dir, config;
    // Points XDG_CONFIG_HOME at a temporary folder, so the user's configuration lands there; the
    // guard puts back the old value, or unsets it if it was empty.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (saved.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    });
    // A folder that is not there takes no files (a read-only installation).
    const QString exeDir = dir.path() + "/installed/";
    // The program folder does not exist, so neither file can be written beside the executable.
    const test::TOptionsReset reset(exeDir + "varnex");
    LoadProgramOptions();
    AppOptions.FormLeft = 44;
    DesignationPrefixes.Add(QStringLiteral("Кабель=W"));
    EXPECT_TRUE(SaveProgramOptions().isEmpty());

    // Qt must resolve the configuration folder inside the temporary one; otherwise the files would
    // go to the real user's folder.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    ASSERT_TRUE(own.startsWith(config.path())) << own.toStdString();
    // WritableProgramFile reports the user's copy as the place the options now live.
    EXPECT_EQ(WritableProgramFile(IniFileName), own + "/varnex.ini");
    EXPECT_EQ(TIniFile(own + "/varnex.ini").ReadInteger("FORM", "FormLeft", 0), 44);
    EXPECT_EQ(ReadAll(own + "/Prefix.ini"), Crlf("Кабель=W\n"));
    // The save did not create the missing program folder to put its files there.
    EXPECT_FALSE(QFileInfo::exists(exeDir));

    // The next start reads the user's copies.
    AppOptions.FormLeft = 0;
    DesignationPrefixes.Clear();
    LoadProgramOptions();
    EXPECT_EQ(AppOptions.FormLeft, 44);
    EXPECT_EQ(DesignationPrefixes.ToStringList(), QStringList{QStringLiteral("Кабель=W")});
}
