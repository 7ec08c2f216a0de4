#include "app/shell/program_main.h"

#include "app/shell/document_type.h"
#include "app/shell/end_signals.h"
#include "app/shell/main_window.h"
#include "app/common/options_file.h"
#include "app/shell/program_classes.h"
#include "app/shell/signal_close.h"
#include "app/shell/single_instance.h"
#include "platform/toolkit_language.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"

#include "database/fb_database.h"
#include "database/fb_engine.h"
#include "scheme/vx_option.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <pthread.h>
#include <signal.h>

namespace varnex {

namespace {

// The first connection of a process starts the embedded database engine,
// which takes longer than making the whole window. A thread of its own
// starts it by an attachment through the client library alone, once the
// window has been shown: started earlier, the engine's loading of its
// libraries holds up the window's own (the loader serves one at a time) and
// the window comes up no sooner than the engine. Once it has started, the
// window is told (WhenStarted) and makes the program's own connection, which
// then finds the engine started and the file open; the window does not wait
// for it meanwhile. The attachment stays until that connection is made
// (Release), and is closed by the same thread. Only for a file of this
// machine: a server's connection starts no engine here.
class TEngineWarmUp {
public:
    TEngineWarmUp(const QString& path, const QString& user, const QString& password)
    {
        if (path.isEmpty() || TFbDatabase::IsServerPath(path) || !QFileInfo(path).isFile())
            return;
        FThread = std::thread([this, file = QFile::encodeName(path).toStdString(), user = user.toStdString(),
                                  password = password.toStdString()] {
            TFbEngineAttachment engine;
            engine.Attach(file, user, password);
            // The client library took the end signals at the attachment:
            // they are the program's again at once.
            TEndSignals::KeepHandlers();
            std::unique_lock lock(FMutex);
            FStarted = true;
            FChanged.notify_all();
            if (FWhenStarted)
                std::exchange(FWhenStarted, nullptr)();
            FChanged.wait(lock, [this] { return FReleased; });
            lock.unlock();
            engine.Detach();
        });
    }
    ~TEngineWarmUp()
    {
        Release();
        if (FThread.joinable())
            FThread.join();
    }
    // Waits until the engine has started (or failed to).
    void WaitStarted()
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FStarted || !FThread.joinable(); });
    }
    // Runs whenStarted once the engine has started (or failed to): at once
    // when it has, else from the engine's thread then. Null forgets the call
    // given before (it is not running once this returns).
    void WhenStarted(std::function<void()> whenStarted)
    {
        std::unique_lock lock(FMutex);
        if (whenStarted && (FStarted || !FThread.joinable())) {
            lock.unlock();
            whenStarted();
            return;
        }
        FWhenStarted = std::move(whenStarted);
    }
    // The thread detaches and ends.
    void Release()
    {
        {
            const std::lock_guard lock(FMutex);
            FReleased = true;
        }
        FChanged.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FStarted = false;
    bool FReleased = false;
    std::function<void()> FWhenStarted;
    std::thread FThread;
};

// The end signals wait (blocked in every thread made from here on, and in
// this one until Release) while the database client library may put its own
// handlers on them: it does so at the first connection (the engine's start,
// then the program's own connection), and a signal that came before the
// program's handlers are back would be lost. One that came meanwhile is
// acted on at the release.
class TEndSignalsHeld {
public:
    TEndSignalsHeld()
    {
        sigemptyset(&FSignals);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&FSignals, signal);
        FHeld = pthread_sigmask(SIG_BLOCK, &FSignals, nullptr) == 0;
    }
    ~TEndSignalsHeld() { Release(); }
    TEndSignalsHeld(const TEndSignalsHeld&) = delete;
    TEndSignalsHeld& operator=(const TEndSignalsHeld&) = delete;
    void Release()
    {
        if (std::exchange(FHeld, false)) {
            TEndSignals::KeepHandlers();
            pthread_sigmask(SIG_UNBLOCK, &FSignals, nullptr);
        }
    }
    // For a start that only tells something and ends (it has no window and
    // nothing to keep): the end signals end it at once, also while it shows
    // its message, as they end any process.
    void ReleaseToDefault()
    {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
        FHeld = false;
        pthread_sigmask(SIG_UNBLOCK, &FSignals, nullptr);
    }

private:
    sigset_t FSignals;
    bool FHeld = false;
};

// The engine's start for the options file's database and user (the password
// does not matter to a file of this machine).
std::unique_ptr<TEngineWarmUp> StartEngine()
{
    TVxOption options = DefaultOptions();
    LoadOptions(options, ReadableProgramFile(IniFileName));
    return std::make_unique<TEngineWarmUp>(TfmDB::DatabasePath(options.BasePath), options.BaseUser, options.BasePass);
}

// The running program did not answer a second start: told on the standard
// error and, unless the start only checks that the program comes up, in a
// message box.
void TellNoAnswer()
{
    const QString text = QStringLiteral(
        "Программа Varnex уже запущена, но не отвечает (она занята или "
        "остановлена).\nДокумент ей не передан. Повторите попытку, когда "
        "программа освободится, или закройте её.");
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (!qEnvironmentVariableIsSet("VARNEX_QUIT_WHEN_SHOWN"))
        QMessageBox::warning(nullptr, QStringLiteral("Varnex"), text);
}

// A file name the running program does not take over its channel (one with a
// line break or another unprintable character): the program is not busy, the
// name is what stops the hand-over, and the user is told so.
void TellNameNotHandedOver(const QString& path)
{
    const QString text = QStringLiteral(
        "Документ «%1» не передан запущенной программе Varnex: в имени "
        "файла есть перевод строки или другой непечатаемый знак.\n"
        "Переименуйте файл или откройте его командой «Открыть» в программе.")
                             .arg(path);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (!qEnvironmentVariableIsSet("VARNEX_QUIT_WHEN_SHOWN"))
        QMessageBox::warning(nullptr, QStringLiteral("Varnex"), text);
}

} // namespace

int ProgramMain(int argc, char** argv)
{
    // Before the application object: the program's paths, the single-instance
    // lock and the database engine's start, which then runs beside the rest.
    QCoreApplication::setApplicationName(QStringLiteral("Varnex"));
    // The embedded engine's lock folder, before anything can load the engine.
    UseOwnEngineLockFolder();
    // SIGTERM, SIGINT and SIGHUP end the program by its own close from here
    // on; one that comes before the event loop runs is acted on then.
    TEndSignals::InstallHandlers();
    InitProgramPaths(ProgramFilePath());
    TSingleInstance instance(TSingleInstance::DefaultServerName(ProgramFilePath()));
    TEndSignalsHeld endSignalsHeld;
    // Nothing of the engine for a start that is going to hand its document
    // over to a running program.
    const bool alone = instance.LockStartAndCheckAlone();
    std::unique_ptr<TEngineWarmUp> warmUp;

    QApplication app(argc, argv);
    // No display name of its own: the window system would add it after every
    // title, and the frame's title already names the program once
    // ("Varnex - [Документ 1]").
    // The toolkit's dialogs and buttons in Russian, whatever the machine's language.
    if (InstallToolkitTranslations().isEmpty())
        qWarning("varnex: the toolkit's Russian translations (qtbase_ru.qm) were not found; its dialogs stay English");
    RegisterDocumentType();
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // A running program takes the document and comes to the front. One that
    // lives but does not answer keeps its channel: this start says so and
    // ends without a window of its own.
    const QString message = TSingleInstance::MessageForArgument(arguments.value(0));
    const TStartResult started = instance.Start(message);
    if (started != TStartResult::Running) {
        warmUp.reset();
        endSignalsHeld.ReleaseToDefault();
        if (started == TStartResult::NoAnswer) {
            if (TSingleInstance::IsUsableMessage(message))
                TellNoAnswer();
            else
                TellNameNotHandedOver(message);
        }
        return started == TStartResult::HandedOver ? 0 : 1;
    }

    int result = 0;
    {
        RegisterProgramClasses();
        LoadProgramOptions();
        TfmDB db;
        fmDB = &db;
        TfmMain20091225 window(arguments);
        TSignalClose signalClose(window);
        signalClose.OnFinished = [] { QCoreApplication::exit(0); };
        TEndSignals endSignals;
        endSignals.OnSignal = [&signalClose](int) { signalClose.Begin(); };
        // The database client puts its own handlers on the end signals at
        // its first connection (the engine's start, then the program's own
        // connection), and those would keep the program running: the
        // program's handlers are put back after each.
        window.BeforeConnect = [&warmUp] {
            if (warmUp)
                warmUp->WaitStarted();
            TEndSignals::KeepHandlers();
        };
        // A start that only checks that the program comes up (a test, an
        // installation check) tells the one who started it, by lines on the
        // standard output, that the window is up ("mapped", once shown) and
        // then whether the database is connected ("shown" once it is), and
        // ends.
        const bool quitWhenShown = qEnvironmentVariableIsSet("VARNEX_QUIT_WHEN_SHOWN");
        window.TellRescuedAtStart = !quitWhenShown;
        window.AfterConnect = [&warmUp, &window, &db, &endSignalsHeld, quitWhenShown] {
            if (warmUp)
                warmUp->Release();
            TEndSignals::KeepHandlers();
            endSignalsHeld.Release();
            if (quitWhenShown)
                QTimer::singleShot(0, &window, [&window, &db] {
                    std::fputs(db.Connected() ? "shown\n" : "shown without the reference database\n", stdout);
                    std::fflush(stdout);
                    window.close();
                });
        };
        // The connection once the engine, started after the window's
        // showing, has started beside it.
        std::function<void()> connect;
        window.WhenEngineStarted = [&connect](std::function<void()> call) { connect = std::move(call); };
        instance.OnMessage = [&window](
                                 const QString& message) { RunGuarded([&] { window.ReceiveHandOver(message); }); };
        window.show();
        if (quitWhenShown)
            QTimer::singleShot(0, &window, [] {
                std::fputs("mapped\n", stdout);
                std::fflush(stdout);
            });
        QTimer::singleShot(0, &window, [&] {
            if (!connect || db.Connected())
                return;
            if (alone)
                warmUp = StartEngine();
            if (warmUp)
                warmUp->WhenStarted(std::move(connect));
            else
                connect();
        });
        result = QApplication::exec();
        // An end asked for while a loop of its own held the program.
        if (signalClose.Begun())
            signalClose.Finish();
        instance.OnMessage = nullptr;
        // The engine's thread no longer tells the window, which goes next.
        if (warmUp)
            warmUp->WhenStarted(nullptr);
        fmDB = nullptr;
        // The engine's own attachment ends before the program's connection.
        warmUp.reset();
    }
    // With the printer's choices when it was used.
    SaveProgramOptions();
    return result;
}

} // namespace varnex
