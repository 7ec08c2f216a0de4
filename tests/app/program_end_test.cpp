// The real program ends on SIGTERM, SIGINT and SIGHUP: started with its
// reference database, it is told to end once its window is up and the
// database connected, and must end promptly through its own close (its
// options written, status 0) and leave the start lock and its channel free.
#include "app/shell/single_instance.h"
#include "program_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace varnex;

namespace {

#ifdef VARNEX_PROGRAM_EXE

// Whether the lock file can be locked now (nobody holds it).
bool LockIsFree(const QString& path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (file < 0)
        return !QFileInfo::exists(path);
    const bool free = ::flock(file, LOCK_EX | LOCK_NB) == 0;
    ::close(file);
    return free;
}

class ProgramEndTest : public ::testing::Test {
protected:
    // ignored: a signal the program is started with ignored (nohup).
    void Start(const QStringList& arguments = {}, int ignored = 0)
    {
        // A folder of its own for each start: its own channel too.
        Folder = Dir.filePath(QStringLiteral("program%1").arg(++Starts));
        ASSERT_TRUE(test::MakeProgramFolder(Folder));
        Exe = Folder + u'/' + QFileInfo(QStringLiteral(VARNEX_PROGRAM_EXE)).fileName();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("VARNEX_QUIT_WHEN_SHOWN"));
        // The leak checker must not follow the database engine's thread-local
        // storage (it crashes at exit once the engine's modules are unloaded).
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("intercept_tls_get_addr=0"));
        Program.setProcessEnvironment(env);
        Program.setWorkingDirectory(Dir.path());
        Program.setChildProcessModifier([ignored] {
            if (ignored)
                ::signal(ignored, SIG_IGN);
        });
        Program.start(Exe, arguments);
        ASSERT_TRUE(Program.waitForStarted(10000));
        Channel = TSingleInstance::DefaultServerName(Exe);
    }
    // Up: the window shown and the database connected. The connection runs
    // in the event loop's first turn after the window is shown; two messages
    // answered in turn come after it.
    bool WaitUntilUp(int ms = 120000)
    {
        QElapsedTimer timer;
        timer.start();
        int answered = 0;
        while (answered < 2 && timer.elapsed() < ms && Program.state() == QProcess::Running) {
            TSingleInstance second(Channel);
            if (second.HandOver(QString(), 2000))
                ++answered;
            else
                QThread::msleep(100);
        }
        return answered == 2;
    }
    // Sends the signal and waits for the end; the milliseconds it took, or -1.
    qint64 EndBy(int signal, int ms = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(Program.processId()), signal);
        if (!Program.waitForFinished(ms))
            return -1;
        return timer.elapsed();
    }
    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(10000);
        }
    }

    QTemporaryDir Dir;
    int Starts = 0;
    QString Folder;
    QString Exe;
    QString Channel;
    QProcess Program;
};

TEST_F(ProgramEndTest, EachEndSignalEndsTheProgramThroughItsOwnClose)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Start();
        ASSERT_TRUE(WaitUntilUp()) << Program.readAllStandardError().toStdString();
        const qint64 took = EndBy(signal);
        const QByteArray output = Program.readAllStandardError();
        ASSERT_GE(took, 0) << "the program did not end:\n" << output.toStdString();
        // Prompt: seconds, not the desktop's patience (the sanitizers' own
        // work at exit included).
        EXPECT_LT(took, 30000);
        std::fprintf(stderr, "[          ] %s: ended in %lld ms\n", strsignal(signal), static_cast<long long>(took));
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(Program.exitCode(), 0) << output.toStdString();
        // Its own close ran: the options file is written at the end.
        EXPECT_TRUE(QFileInfo::exists(Folder + QStringLiteral("/varnex.ini")));
        EXPECT_TRUE(LockIsFree(Channel + QStringLiteral(".lock")));
        EXPECT_FALSE(TSingleInstance(Channel).HandOver(QString(), 500)) << "nobody listens on the channel";
        // The next start of the same program finds it free.
        QFile::remove(Folder + QStringLiteral("/varnex.ini"));
        TSingleInstance next(Channel);
        EXPECT_TRUE(next.LockStartAndCheckAlone());
    }
}

// Started with SIGHUP ignored (nohup), the program stays when its terminal
// goes, and ends on SIGTERM all the same.
TEST_F(ProgramEndTest, ASignalIgnoredAtTheStartStaysIgnored)
{
    Start({}, SIGHUP);
    ASSERT_TRUE(WaitUntilUp()) << Program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(Program.processId()), SIGHUP);
    EXPECT_FALSE(Program.waitForFinished(1500));
    ASSERT_GE(EndBy(SIGTERM), 0) << Program.readAllStandardError().toStdString();
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
}

// A message box on the screen (a document that cannot be opened, handed over
// by a second start) does not hold the end.
TEST_F(ProgramEndTest, AMessageOnTheScreenDoesNotHoldTheEnd)
{
    const QString bad = Dir.filePath(QStringLiteral("bad.vxm"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no document\n");
    }
    Start();
    ASSERT_TRUE(WaitUntilUp()) << Program.readAllStandardError().toStdString();
    EXPECT_TRUE(TSingleInstance(Channel).HandOver(bad, 5000));
    // Answered from inside the message box's own loop.
    EXPECT_TRUE(TSingleInstance(Channel).HandOver(QString(), 10000));
    const qint64 took = EndBy(SIGTERM);
    ASSERT_GE(took, 0) << "the program did not end:\n" << Program.readAllStandardError().toStdString();
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
    EXPECT_TRUE(LockIsFree(Channel + QStringLiteral(".lock")));
}

#endif

} // namespace
