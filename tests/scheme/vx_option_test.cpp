/*
 * Tests how the program's paths are derived from the executable's path and which default option
 * values the program starts with. InitProgramPaths fills global path variables, and each test then
 * reads those globals directly. A test::TOptionsReset object is created before any global is
 * touched and lives until the test ends. SetDefaultOptions writes AppOptions and also changes the
 * default locale. DefaultOptions returns the reference set that AppOptions is compared against.
 */
#include "scheme/program_paths.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

using namespace varnex;

// Each case follows one executable path to its folder, file name, base name and ini path. For
// example, "/opt/varnex/Varnex.exe" gives the base "Varnex" and the ini "/opt/varnex/Varnex.ini",
// so only the file's last extension is replaced. "varnex.bin" shows that a non-.exe extension is
// dropped too. The relative "bin/varnex" is resolved against the current directory, and the folder
// keeps a trailing slash.
TEST(ProgramPaths, AllBesideTheExecutable)
{
    struct Case {
        QString exe, dir, name, base, ini;
    } cases[] = {
        {"/opt/varnex/varnex", "/opt/varnex/", "varnex", "varnex", "/opt/varnex/varnex.ini"},
        {"/opt/varnex/Varnex.exe", "/opt/varnex/", "Varnex.exe", "Varnex", "/opt/varnex/Varnex.ini"},
        {"/opt/v.1/varnex", "/opt/v.1/", "varnex", "varnex", "/opt/v.1/varnex.ini"}, // a dot in the folder
        {"/opt/Программа/varnex.bin", "/opt/Программа/", "varnex.bin", "varnex", "/opt/Программа/varnex.ini"},
        {"/varnex", "/", "varnex", "varnex", "/varnex.ini"},
        {"bin/varnex", QDir::currentPath() + "/bin/", "varnex", "varnex", QDir::currentPath() + "/bin/varnex.ini"},
    };
    // One reset object covers the whole loop, because every InitProgramPaths call below writes the
    // same globals.
    const test::TOptionsReset reset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe.toStdString());
        InitProgramPaths(c.exe);
        EXPECT_EQ(ExeDir, c.dir);
        EXPECT_EQ(ExeFileName, c.name);
        EXPECT_EQ(ExeBaseName, c.base);
        EXPECT_EQ(IniFileName, c.ini);
        // The prefix file and the Ramki/ folder are the folder string with its trailing slash plus
        // a fixed name, so both always sit beside the executable.
        EXPECT_EQ(PrefixIniFile, c.dir + "Prefix.ini");
        EXPECT_EQ(FramesDir, c.dir + "Ramki/");
    }
}

TEST(ProgramPaths, RunningExecutable)
{
    // The test program itself: its folder holds it.
    const QString exe = ProgramFilePath();
    ASSERT_FALSE(exe.isEmpty());
    // The check below reads ExeDir and ExeFileName as they were set for this real path, so it
    // shows the split into folder and name lands on an existing file.
    const test::TOptionsReset reset(exe);
    EXPECT_TRUE(QDir(ExeDir).exists(ExeFileName));
}

TEST(VxOption, Defaults)
{
    const test::TOptionsReset reset("/opt/varnex/varnex");
    const TVxOption o = DefaultOptions();
    // A sample from every section; the whole set is pinned by the options-file tests.
    EXPECT_TRUE(o.FormMaximized);
    EXPECT_EQ(o.FormHeight, 600);
    EXPECT_EQ(o.InspectorWidth, 240);
    EXPECT_EQ(o.InspectorFontName, "MS Sans Serif");
    EXPECT_EQ(o.SheetRamka, QStringLiteral("нет"));
    EXPECT_EQ(o.LinePenWidth, 500);
    EXPECT_EQ(o.MarginLeft, 2500);
    EXPECT_EQ(o.PrintOrientation, 0);
    EXPECT_EQ(o.KCh, 1200);
    EXPECT_EQ(o.KSpr, 900);
    EXPECT_EQ(o.BasePath, "base/ELEMENTS.FDB");
    EXPECT_EQ(o.BaseHost, "127.0.0.1");
    EXPECT_EQ(o.BasePort, 3050);
    EXPECT_EQ(o.BaseUser, "SYSDBA");
    EXPECT_EQ(o.BasePass, "dovetail");
    EXPECT_TRUE(o.SborkaKZ);
    for (const QString& f : o.Files)
        EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(o.ReportFontSize, 8);
}

TEST(VxOption, SetDefaultOptionsKeepsTheSeparatorAndUsesPoint)
{
    const test::TOptionsReset reset("/usr/lib/varnex/varnex");
    // The Russian locale uses a comma as its decimal separator; SetDefaultOptions must remember
    // that comma and then switch the default locale to a point.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Two fields are disturbed first, so the equality below proves SetDefaultOptions overwrote
    // them and did not leave them as they were.
    AppOptions.FormLeft = -5;
    AppOptions.BasePath.clear();
    SetDefaultOptions();
    EXPECT_EQ(SavedDecimalSeparator, QLatin1Char(','));
    // After the switch, QLocale() formats 1.5 as "1.5" and not "1,5".
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_EQ(QLocale().toString(1.5), "1.5");
    EXPECT_EQ(AppOptions, DefaultOptions());
    EXPECT_EQ(AppOptions.BasePath, "base/ELEMENTS.FDB");
}

TEST(VxOption, ThousandthsToFloat)
{
    // The value is divided by 1000. So 1200, the KCh default, gives 1.2; 900, the KSpr default,
    // gives 0.9; and -1 gives -0.001.
    EXPECT_DOUBLE_EQ(ThousandthsToFloat(1200), 1.2);
    EXPECT_DOUBLE_EQ(ThousandthsToFloat(900), 0.9);
    EXPECT_DOUBLE_EQ(ThousandthsToFloat(-1), -0.001);
    EXPECT_DOUBLE_EQ(ThousandthsToFloat(0), 0.0);
}
