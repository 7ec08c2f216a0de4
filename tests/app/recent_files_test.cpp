/*
 * Tests TOpenedLastFiles with a fixture that fakes the file system through a set of existing paths
 * and counts OnChange calls. Adding a path puts it on top, moves it up if already listed, or takes
 * it out if the file has gone. The stored list is capped at MaxRecent while only the constructor's
 * count is shown. Open files leave the shown list until closed, Validate reports a change only for
 * lost shown entries, and ShortenFileName abbreviates paths.
 */
#include "app/shell/recent_files.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// A recent-file list over a set of files that exist.
struct RecentFiles : ::testing::Test {
    // The 5 is how many entries Count and Get expose; RecentList may hold more.
    RecentFiles() : List(5)
    {
        // Existence is decided only by the Existing set, so a test can make a file vanish by
        // removing its path.
        List.FileExists = [this](const QString& path) { return Existing.contains(path); };
        // Counts every change the list reports, so tests can check that no-op adds stay silent.
        List.OnChange = [this](TOpenedLastFiles*) { ++Changes; };
    }
    // Marks paths as existing without adding them to the list.
    void Make(std::initializer_list<const char*> paths)
    {
        for (const char* p : paths)
            Existing.insert(QString::fromUtf8(p));
    }
    // Collects only the shown entries, top first.
    QStringList Shown() const
    {
        QStringList shown;
        for (int i = 0; i < List.Count(); ++i)
            shown << List.Get(i);
        return shown;
    }
    TOpenedLastFiles List;
    QSet<QString> Existing;
    int Changes = 0;
};

TEST_F(RecentFiles, AddPutsExistingFilesOnTopAndDropsMissingOnes)
{
    Make({"/d/a.vxm", "/d/b.vxm", "/d/c.vxm"});
    List.Add("/d/a.vxm");
    List.Add("/d/b.vxm");
    List.Add("/d/c.vxm");
    EXPECT_EQ(Shown(), QStringList({"/d/c.vxm", "/d/b.vxm", "/d/a.vxm"}));
    EXPECT_EQ(Changes, 3);

    // Re-adding the top entry changes nothing, so the count stays at 3.
    List.Add("/d/c.vxm"); // on top already: nothing
    EXPECT_EQ(Changes, 3);
    List.Add("/d/a.vxm"); // moved up
    EXPECT_EQ(Shown(), QStringList({"/d/a.vxm", "/d/c.vxm", "/d/b.vxm"}));
    EXPECT_EQ(Changes, 4);

    // The path stays in the list; only the next Add of it finds the file gone and removes it.
    Existing.remove("/d/c.vxm");
    List.Add("/d/c.vxm"); // gone: taken out instead of added
    EXPECT_EQ(Shown(), QStringList({"/d/a.vxm", "/d/b.vxm"}));
    EXPECT_EQ(Changes, 5);
    // A missing path that was never listed is neither added nor reported.
    List.Add("/d/never.vxm"); // never there, never existed: nothing at all
    EXPECT_EQ(Changes, 5);
}

TEST_F(RecentFiles, TheTwentyFirstPathDropsTheOldestAndLettersCaseMatters)
{
    for (int i = 0; i < 21; ++i) {
        const QString path = QStringLiteral("/d/f%1.vxm").arg(i);
        Existing.insert(path);
        List.Add(path);
    }
    // 21 adds against a cap of MaxRecent: f20 is on top and f0, the first added, has been pushed
    // out, while Count stays at 5.
    ASSERT_EQ(List.RecentList().size(), TOpenedLastFiles::MaxRecent);
    EXPECT_EQ(List.RecentList().first(), "/d/f20.vxm");
    EXPECT_FALSE(List.RecentList().contains("/d/f0.vxm"));
    EXPECT_EQ(List.Count(), 5);

    // Two files of a Linux folder may differ in letter case alone.
    Make({"/d/F20.vxm"});
    // Paths are compared case-sensitively, so F20 is a new entry above f20, not a move.
    List.Add("/d/F20.vxm");
    EXPECT_EQ(List.RecentList().mid(0, 2), QStringList({"/d/F20.vxm", "/d/f20.vxm"}));
}

TEST_F(RecentFiles, AnOpenFileLeavesTheMenuAndComesBackOnTopWhenClosed)
{
    Make({"/d/a.vxm", "/d/b.vxm"});
    List.Add("/d/a.vxm");
    List.Add("/d/b.vxm");
    // Open removes the path from the shown list and keeps it in OpenList; Close puts it back on
    // top.
    List.Open("/d/a.vxm");
    EXPECT_EQ(Shown(), QStringList({"/d/b.vxm"}));
    EXPECT_EQ(List.OpenList(), QStringList({"/d/a.vxm"}));
    List.Close("/d/a.vxm");
    EXPECT_EQ(Shown(), QStringList({"/d/a.vxm", "/d/b.vxm"}));
    EXPECT_TRUE(List.OpenList().isEmpty());

    // Without notification no change is told.
    const int before = Changes;
    // With Notify off, open and close still change the lists but OnChange is not called.
    List.Notify = false;
    List.Open("/d/b.vxm");
    List.Close("/d/b.vxm");
    EXPECT_EQ(Changes, before);
}

TEST_F(RecentFiles, ValidateTellsAChangeOnlyWhenAShownEntryWent)
{
    for (int i = 0; i < 8; ++i) {
        const QString path = QStringLiteral("/d/f%1.vxm").arg(i);
        Existing.insert(path);
        List.Add(path);
    }
    // f0 is the oldest (index 7), beyond the five shown.
    Existing.remove("/d/f0.vxm");
    Changes = 0;
    // f0 at index 7 lies outside the five shown, so dropping it leaves 7 entries and reports
    // nothing.
    List.Validate();
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(List.RecentList().size(), 7);
    // f6 is at index 1, inside the shown range, so this Validate reports one change.
    Existing.remove("/d/f6.vxm"); // index 1, shown
    List.Validate();
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(List.RecentList().contains("/d/f6.vxm"));
}

TEST(ShortenFileName, KeepsTheFirstFoldersThenDotsThenTheFileName)
{
    struct Case {
        const char* Path;
        const char* Shown;
    } cases[] = {
        {"file.vxm", "file.vxm"},
        {"/home/u/file.vxm", "/home/u/file.vxm"},
        {"/home/user/projects/mine/section/scheme.vxm", "/home/user/projects/../scheme.vxm"},
        // A name of 30 characters or more: only the dots before it.
        {"/home/u/a-very-long-scheme-name-of-a-mine.vxm", "../a-very-long-scheme-name-of-a-mine.vxm"},
        {"relative/dir/file.vxm", "relative/dir/file.vxm"},
        {"/home/u/dir/", "/home/u/dir"},
    };
    // Every case uses a limit of 30; a trailing slash is dropped, and a file name of 30 or more
    // characters keeps only "../" before it.
    for (const Case& c : cases)
        EXPECT_EQ(TOpenedLastFiles::ShortenFileName(QString::fromUtf8(c.Path), 30), QString::fromUtf8(c.Shown))
            << c.Path;
}

} // namespace
