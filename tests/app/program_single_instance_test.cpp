// Two real programs of one installation: a second start never takes the
// channel from a program that lives, even one that is stopped, and gives up
// with a message when it does not answer; it becomes the program when the
// first is gone; and a start from another login (another runtime folder)
// finds the program of the first.
#include "app/shell/single_instance.h"
#include "program_folder.h"
#include "vector/flex_panel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace varnex;

namespace {

#ifdef VARNEX_PROGRAM_EXE

class ProgramSingleInstanceTest : public ::testing::Test {
protected:
    ProgramSingleInstanceTest()
    {
        Folder = Dir.filePath(QStringLiteral("program"));
        Exe = Folder + u'/' + QFileInfo(QStringLiteral(VARNEX_PROGRAM_EXE)).fileName();
        Channel = TSingleInstance::DefaultServerName(Exe);
        Document = Dir.filePath(QStringLiteral("handed.vxm"));
        TFlexPanel panel;
        panel.SaveToFile(Document);
    }
    void SetUp() override { ASSERT_TRUE(test::MakeProgramFolder(Folder)); }
    void TearDown() override
    {
        for (QProcess* p : {&First, &Second})
            if (p->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
                p->kill();
                p->waitForFinished(10000);
            }
    }
    // runtime: the start's runtime folder (empty: the test's own).
    void Launch(QProcess& process, const QStringList& arguments, bool quitWhenShown, const QString& runtime = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config")));
        if (quitWhenShown)
            env.insert(QStringLiteral("VARNEX_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("VARNEX_QUIT_WHEN_SHOWN"));
        if (!runtime.isEmpty())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("intercept_tls_get_addr=0"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(Dir.path());
        process.start(Exe, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // The first program, up: its window shown and its channel answering.
    void StartFirst(const QString& runtime = {})
    {
        Launch(First, {}, false, runtime);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 120000 && First.state() == QProcess::Running) {
            if (TSingleInstance(Channel).HandOver(QString(), 2000))
                return;
            QThread::msleep(100);
        }
        FAIL() << "the first program did not come up: " << First.readAllStandardError().toStdString();
    }
    // The second start's end: its exit code, what it said, and whether it
    // showed a window.
    struct TEnd {
        int Code = -1;
        QString Said;
        bool Shown = false;
    };
    TEnd WaitEnd(QProcess& process, int ms = 120000)
    {
        TEnd end;
        if (!process.waitForFinished(ms))
            return end;
        end.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        end.Said = QString::fromLocal8Bit(process.readAllStandardError());
        end.Shown = process.readAllStandardOutput().contains("shown");
        return end;
    }
    void Signal(QProcess& process, int signal) { ::kill(static_cast<pid_t>(process.processId()), signal); }

    QTemporaryDir Dir;
    QString Folder, Exe, Channel, Document;
    QProcess First, Second;
};

TEST_F(ProgramSingleInstanceTest, AStoppedProgramKeepsItsChannel)
{
    StartFirst();
    // Stopped while a second start comes: the second waits, and hands over
    // once the first goes on.
    Signal(First, SIGSTOP);
    Launch(Second, {Document}, true);
    EXPECT_FALSE(Second.waitForFinished(5000)) << "the second start gave up or came up at once";
    Signal(First, SIGCONT);
    TEnd end = WaitEnd(Second);
    EXPECT_EQ(end.Code, 0) << end.Said.toStdString();
    EXPECT_FALSE(end.Shown);

    // Stopped for good: the second says so and ends, without a window.
    Signal(First, SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    Launch(Second, {Document}, true);
    end = WaitEnd(Second);
    EXPECT_EQ(end.Code, 1) << end.Said.toStdString();
    EXPECT_FALSE(end.Shown);
    EXPECT_TRUE(end.Said.contains(QStringLiteral("не отвечает"))) << end.Said.toStdString();
    EXPECT_GE(timer.elapsed(), TSingleInstance::DefaultAnswerWaitMs);
    // The first, going on, still holds the channel.
    Signal(First, SIGCONT);
    EXPECT_TRUE(TSingleInstance(Channel).HandOver(QString(), 10000));
    EXPECT_EQ(First.state(), QProcess::Running);
}

TEST_F(ProgramSingleInstanceTest, WhenTheFirstIsGoneTheNextStartIsTheProgram)
{
    StartFirst();
    Signal(First, SIGKILL);
    ASSERT_TRUE(First.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(Channel)) << "the channel of the killed program stays behind";
    Launch(Second, {}, true);
    const TEnd end = WaitEnd(Second);
    EXPECT_EQ(end.Code, 0) << end.Said.toStdString();
    EXPECT_TRUE(end.Shown) << end.Said.toStdString();
}

TEST_F(ProgramSingleInstanceTest, AStartFromAnotherLoginFindsTheProgram)
{
    QTemporaryDir firstRuntime, otherRuntime;
    StartFirst(firstRuntime.path());
    Launch(Second, {Document}, true, otherRuntime.path());
    const TEnd end = WaitEnd(Second);
    EXPECT_EQ(end.Code, 0) << end.Said.toStdString();
    EXPECT_FALSE(end.Shown) << "a second program came up";
}

// A file whose name holds a line break is not taken over the channel: the
// second start says that the name is the cause (not a busy program), and its
// message, like any process, ends on an end signal.
TEST_F(ProgramSingleInstanceTest, ANameTheChannelRefusesIsToldAndTheMessageEndsOnASignal)
{
    StartFirst();
    const QString odd = Dir.filePath(QStringLiteral("line\nbreak.vxm"));
    ASSERT_TRUE(QFile::copy(Document, odd));
    Launch(Second, {odd}, false);
    QString said;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && Second.state() == QProcess::Running &&
           !said.contains(QStringLiteral("в программе.\n")) && !said.contains(QStringLiteral("закройте её.\n"))) {
        Second.waitForReadyRead(200);
        said += QString::fromLocal8Bit(Second.readAllStandardError());
    }
    EXPECT_TRUE(said.contains(QStringLiteral("Документ «%1» не передан").arg(odd))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("перевод строки"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("не отвечает"))) << said.toStdString();
    ASSERT_EQ(Second.state(), QProcess::Running) << "the start ended without showing its message";
    Signal(Second, SIGTERM);
    EXPECT_TRUE(Second.waitForFinished(10000)) << "SIGTERM did not end the start that shows its message";
    // The first lives on and takes a document as before.
    EXPECT_TRUE(TSingleInstance(Channel).HandOver(Document, 10000));
}

#endif

} // namespace
