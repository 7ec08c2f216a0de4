#include "app/shell/document_window.h"
#include "app/shell/main_window.h"
#include "app/shell/single_instance.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_panel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace varnex;

namespace {

QString UniqueName()
{
    return QDir::tempPath() + QStringLiteral("/varnex-test-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A second start in another thread of this process: the first one's event
// loop must run while the second waits for its answer.
bool HandOverFromThread(const QString& name, const QString& message)
{
    bool result = false;
    std::atomic<bool> done = false;
    std::thread thread([&] {
        TSingleInstance second(name);
        result = second.HandOver(message);
        done = true;
    });
    WaitFor([&] { return done.load(); }, 10000);
    thread.join();
    return result;
}

// Raw bytes to the channel, as a foreign program could send them.
void SendRaw(const QString& name, const QByteArray& bytes)
{
    std::thread thread([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(2000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(300);
        }
    });
    WaitFor([] { return false; }, 400);
    thread.join();
}

QByteArray Framed(const QByteArray& payload)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << static_cast<quint32>(payload.size());
    return frame + payload;
}

TEST(SingleInstance, ASecondStartHandsItsPathToTheFirst)
{
    const QString name = UniqueName();
    TSingleInstance first(name);
    QStringList received;
    first.OnMessage = [&](const QString& m) { received << m; };
    ASSERT_TRUE(first.Listen());
    EXPECT_TRUE(HandOverFromThread(name, QStringLiteral("/home/u/a.vxm")));
    EXPECT_TRUE(HandOverFromThread(name, QString()));
    EXPECT_TRUE(HandOverFromThread(name, QStringLiteral("/home/u/б.vxm")));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received, QStringList({"/home/u/a.vxm", "", "/home/u/б.vxm"}));
}

TEST(SingleInstance, NoRunningProgramNoHandOver)
{
    TSingleInstance alone(UniqueName());
    EXPECT_FALSE(alone.HandOver(QStringLiteral("/x.vxm"), 500));
}

TEST(SingleInstance, OnlyUsableMessagesAreTaken)
{
    const QString name = UniqueName();
    TSingleInstance first(name);
    QStringList received;
    first.OnMessage = [&](const QString& m) { received << m; };
    ASSERT_TRUE(first.Listen());
    SendRaw(name, Framed("relative/path.vxm"));
    SendRaw(name, Framed("/bad\x01name.vxm"));
    SendRaw(name, Framed("/\xff\xfe.vxm")); // not UTF-8
    QByteArray huge;
    QDataStream(&huge, QIODevice::WriteOnly) << static_cast<quint32>(0x7fffffff);
    SendRaw(name, huge + "/x");
    SendRaw(name, "\x00\x00"); // cut short
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(received.isEmpty()) << received.join('|').toStdString();
    // The channel still works after all that.
    EXPECT_TRUE(HandOverFromThread(name, QStringLiteral("/ok.vxm")));
    ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList({"/ok.vxm"}));

    EXPECT_TRUE(TSingleInstance::IsUsableMessage(QString()));
    EXPECT_TRUE(TSingleInstance::IsUsableMessage(QStringLiteral("/a b/c.vxm")));
    EXPECT_FALSE(TSingleInstance::IsUsableMessage(QStringLiteral("c.vxm")));
    EXPECT_FALSE(TSingleInstance::IsUsableMessage(QStringLiteral("/a\nb.vxm")));
}

TEST(SingleInstance, ASocketLeftByAProgramThatEndedIsTakenOver)
{
    const QString name = UniqueName();
    {
        QFile stale(name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    TSingleInstance first(name);
    EXPECT_TRUE(first.Listen());
    EXPECT_TRUE(first.Listening());
    EXPECT_TRUE(HandOverFromThread(name, QString()));
    // Only its user may reach the channel.
    EXPECT_EQ(
        QFileInfo(name).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFileDevice::Permissions());
}

// The check ahead (before the application object) tells whether a program
// listens, and keeps the start lock until HandOverOrListen has decided: a
// start in between waits, then hands over to this one.
TEST(SingleInstance, TheLockTakenAheadHoldsUntilTheStartHasDecided)
{
    const QString name = UniqueName();
    {
        TSingleInstance running(name);
        ASSERT_TRUE(running.Listen());
        TSingleInstance second(name);
        EXPECT_FALSE(second.LockStartAndCheckAlone());
    }
    {
        QFile stale(name); // a socket file nobody listens on
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    TSingleInstance first(name);
    ASSERT_TRUE(first.LockStartAndCheckAlone());
    std::atomic<int> secondResult = -1;
    std::thread other([&] {
        TSingleInstance second(name);
        secondResult = second.HandOverOrListen(QStringLiteral("/other.vxm")) ? 1 : 0;
    });
    // The other start waits for the lock meanwhile; without the lock it
    // would take the channel now.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(secondResult.load(), -1);
    QStringList received;
    first.OnMessage = [&](const QString& m) { received << m; };
    EXPECT_TRUE(first.HandOverOrListen(QString()));
    EXPECT_TRUE(WaitFor([&] { return secondResult.load() != -1 && !received.isEmpty(); }, 10000));
    other.join();
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(received, QStringList({"/other.vxm"}));
}

// A start lock file that someone else made into something else (a link, a
// folder, a pipe, a file nobody may open): the start neither waits for it
// nor follows the link, becomes the running program, and a second start
// hands over to it.
TEST(SingleInstance, AHostileLockFileNeitherHoldsUpNorMisleadsAStart)
{
    enum TKind { LinkToAFile, DanglingLink, Folder, Pipe, Unopenable };
    for (TKind kind : {LinkToAFile, DanglingLink, Folder, Pipe, Unopenable}) {
        SCOPED_TRACE(int(kind));
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("channel"));
        const QString lock = name + QStringLiteral(".lock");
        const QString target = dir.filePath(QStringLiteral("target"));
        if (kind == LinkToAFile) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        if (kind == LinkToAFile || kind == DanglingLink)
            ASSERT_TRUE(QFile::link(target, lock));
        else if (kind == Folder)
            ASSERT_TRUE(QDir().mkdir(lock));
        else if (kind == Pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
        }
        QElapsedTimer timer;
        timer.start();
        TSingleInstance first(name);
        EXPECT_TRUE(first.LockStartAndCheckAlone());
        QStringList received;
        first.OnMessage = [&](const QString& m) { received << m; };
        EXPECT_TRUE(first.HandOverOrListen(QString()));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(HandOverFromThread(name, QStringLiteral("/second.vxm")));
        EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received, QStringList({"/second.vxm"}));
        // The link was not followed: its target is neither made nor changed.
        if (kind == DanglingLink) {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        if (kind == LinkToAFile) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("kept"));
        }
    }
}

TEST(SingleInstance, TheMessageOfAnArgumentIsItsAbsolutePath)
{
    EXPECT_EQ(TSingleInstance::MessageForArgument(QString()), QString());
    EXPECT_EQ(TSingleInstance::MessageForArgument(QStringLiteral("doc.vxm")),
        QDir::current().absoluteFilePath(QStringLiteral("doc.vxm")));
    EXPECT_EQ(TSingleInstance::MessageForArgument(QStringLiteral("/a/doc.vxm")), QStringLiteral("/a/doc.vxm"));
}

#ifdef VARNEX_PROGRAM_EXE
// Two processes: this one runs as the first program; the real program,
// started with a path, hands it over and ends without a window, and this one
// opens the document.
TEST(SingleInstance, TheProgramStartedASecondTimeHandsOverAndEnds)
{
    const test::TOptionsReset reset;
    AppOptions.CreateNewDoc = false;
    AppOptions.FormMaximized = false;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("handed.vxm"));
    {
        TFlexPanel panel;
        panel.SaveToFile(file);
    }
    const QString program = QStringLiteral(VARNEX_PROGRAM_EXE);
    TSingleInstance first(TSingleInstance::DefaultServerName(program));
    ASSERT_TRUE(first.Listen());
    TfmMain20091225 window;
    first.OnMessage = [&](const QString& m) { window.ReceiveHandOver(m); };
    window.show();

    for (const QStringList& arguments : {QStringList{QStringLiteral("handed.vxm")}, QStringList{}}) {
        QProcess second;
        second.setWorkingDirectory(dir.path()); // a relative path is the second start's
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Were it to start its window, it would end at once and write its options.
        env.insert(QStringLiteral("VARNEX_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        second.setProcessEnvironment(env);
        second.start(program, arguments);
        ASSERT_TRUE(second.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        // A window it had shown would have said so on its standard output.
        EXPECT_FALSE(second.readAllStandardOutput().contains("shown")) << arguments.join(' ').toStdString();
    }
    ASSERT_TRUE(WaitFor([&] { return window.Documents().size() == 1; }));
    EXPECT_EQ(window.Documents()[0]->windowTitle(), QStringLiteral("handed.vxm"));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(window.Documents().size(), 1u);
}
#endif

} // namespace
