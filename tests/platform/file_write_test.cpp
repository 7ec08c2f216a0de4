// The rule every file the program writes follows: through a link to its
// target, keeping the target's permissions and its other hard links, leaving
// nothing beside it, and naming the cause of a failure in Russian.
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnex;

namespace {

// Lists every entry of the folder, hidden and system ones included, sorted by name, so that any
// temporary or backup file a write leaves behind would show up in the comparisons.
QStringList Entries(const QTemporaryDir& dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// If the write replaced the file with a new one instead of writing into it, b.vxm would still read
// "old" and the link count would fall back to 1.
TEST(FileWrite, AHardLinkKeepsItsOtherName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.vxm"));
    const QString other = dir.filePath(QStringLiteral("b.vxm"));
    WriteFileBytes(file, "old");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    WriteFileBytes(file, "new content");
    EXPECT_EQ(ReadFileBytes(other), "new content");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(Entries(dir), (QStringList{QStringLiteral("a.vxm"), QStringLiteral("b.vxm")}));
}

TEST(FileWrite, TheTargetKeepsItsPermissionsAndTheLinkStays)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    WriteFileBytes(file, "old");
    // Owner read and write plus group read, so that any widening by the write would be noticed.
    const QFileDevice::Permissions narrow = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, narrow));
    ASSERT_TRUE(QFile::link(file, link));
    WriteFileBytes(link, "new");
    // The link must still be a symbolic link, not a regular file written in its place.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(file), "new");
    // ReadUser and WriteUser describe the current user rather than the file's mode bits, so they
    // are masked off before comparing with narrow.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), narrow);
    EXPECT_EQ(Entries(dir), (QStringList{QStringLiteral("a.txt"), QStringLiteral("link.txt")}));
}

// A write beyond what the process may write (the same road as a full disk:
// the write comes back short) names the cause and leaves the old file whole.
TEST(FileWrite, AFailedWriteNamesItsCauseAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // The failing write is tried both on a file with a single name and on one with a second hard
    // link.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        const QString file = dir.filePath(linked ? QStringLiteral("linked.vxm") : QStringLiteral("plain.vxm"));
        WriteFileBytes(file, "old");
        if (linked) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + ".2").constData()), 0);
        }
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ is ignored so that writing past the limit returns a short write or an error
        // instead of killing the test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // 4096 bytes is far below the 100000-byte content, so the write must fail partway.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            WriteFileBytes(file, QByteArray(100000, 'x'));
        } catch (const EWriteError& e) {
            message = e.Message();
        }
        // The limit and the handler are restored before the checks and before the next pass writes
        // its "old" file.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        // The message names the full path and then the cause, in Russian.
        EXPECT_EQ(
            message, QStringLiteral("Не удалось записать файл «%1»: файл больше, чем допускает система").arg(file));
        EXPECT_EQ(ReadFileBytes(file), "old");
    }
    // Nothing was left beside them.
    EXPECT_EQ(Entries(dir),
        (QStringList{QStringLiteral("linked.vxm"), QStringLiteral("linked.vxm.2"), QStringLiteral("plain.vxm")}));
}

// Known error numbers map to Russian causes, and EACCES and EPERM share one wording. An error
// number with no wording of its own, such as EIO here, comes back as the system text passed in.
TEST(FileWrite, CausesInRussian)
{
    const struct {
        int Error;
        const char* Cause;
    } cases[] = {
        {ENOSPC, "на диске нет места"},
        {EDQUOT, "превышена квота на диске"},
        {EROFS, "только для чтения (файловая система доступна только для чтения)"},
        {EACCES, "нет доступа"},
        {EPERM, "нет доступа"},
        {EIO, "Input/output error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteFailureCause(c.Error, QStringLiteral("Input/output error")).toStdString(), c.Cause);
}

// A write refused for want of rights says which: the file or its folder.
TEST(FileWrite, RefusedRightsNameTheReadOnlyFileOrFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("схема.vxm"));
    WriteFileBytes(file, "x");
    // The cause is computed while the file is read-only; write rights are given back before any
    // skip or check, so an early return leaves nothing read-only behind.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    const QString fileCause = WriteFailureCause(EACCES, QString(), file);
    // An account that can write read-only files anyway, root for example, would make the
    // expectation meaningless, hence the skip.
    const bool rightsHold = !QFileInfo(file).isWritable();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!rightsHold)
        GTEST_SKIP() << "this account writes into read-only files";
    EXPECT_EQ(fileCause, QStringLiteral("только для чтения"));
    // Without write rights on the folder no new file can be created in it, so the cause for a file
    // that does not exist yet must point at the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString missing = dir.filePath(QStringLiteral("новая.vxm"));
    const QString cause = WriteFailureCause(EACCES, QString(), missing);
    // The folder's write right is restored so that QTemporaryDir can remove it along with its
    // contents.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir.path()).isWritable())
        GTEST_SKIP() << "this account writes into read-only folders";
    EXPECT_TRUE(cause.startsWith(QStringLiteral("папка «"))) << cause.toStdString();
}

} // namespace
