#include "app/program_main.h"

#include "app/main_window.h"
#include "app/options_file.h"
#include "app/program_classes.h"
#include "app/single_instance.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"

#include "database/fb_database.h"
#include "scheme/vx_option.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <future>
#include <thread>

namespace varnex {

namespace {

// The first connection of a process starts the embedded database engine,
// which takes longer than making the whole window. A connection of its own,
// made in a thread of its own, starts it while the window is being made; it
// stays open until the program's connection is made (then the engine, the
// file and the catalogue's system tables are warm), and is closed by the same
// thread. It is made only for a file of this machine: a server's connection
// starts no engine here.
class TEngineWarmUp {
public:
    TEngineWarmUp(const QString& path, const QString& user, const QString& password)
    {
        if (path.isEmpty() || TFbDatabase::IsServerPath(path) || !QFileInfo(path).isFile())
            return;
        FOpened = FOpenedPromise.get_future();
        FThread = std::thread([this, path, user, password, release = FRelease.get_future()] {
            TFbDatabase db;
            db.SetDatabaseName(path);
            db.SetUserName(user);
            db.SetPassword(password);
            try {
                db.Open();
                // The program's connection asks the same first.
                QSqlQuery probe(db.Connection());
                probe.exec(TfmDB::ProbeStatement());
            } catch (...) {
                // The program's own connection tells what is wrong.
            }
            FOpenedPromise.set_value();
            release.wait();
            db.Close();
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
        if (FOpened.valid())
            FOpened.wait();
    }
    void Release()
    {
        if (FThread.joinable() && !FReleased) {
            FReleased = true;
            FRelease.set_value();
        }
    }

private:
    std::promise<void> FOpenedPromise;
    std::future<void> FOpened;
    std::promise<void> FRelease;
    bool FReleased = false;
    std::thread FThread;
};

} // namespace

int ProgramMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Varnex"));
    InitProgramPaths(QCoreApplication::applicationFilePath());
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // A running program takes the document and comes to the front.
    TSingleInstance instance(TSingleInstance::DefaultServerName(ProgramFilePath()));
    if (!instance.HandOverOrListen(TSingleInstance::MessageForArgument(arguments.value(0))))
        return 0;

    int result = 0;
    {
        // The engine starts first, with the database and user of the options
        // file (the password does not matter to a file of this machine), and
        // the rest of the start runs beside it. Made before the reference data
        // module, ended after it.
        const TVxOption start = [] {
            TVxOption options = DefaultOptions();
            LoadOptions(options, ReadableProgramFile(IniFileName));
            return options;
        }();
        TEngineWarmUp warmUp(TfmDB::DatabasePath(start.BasePath), start.BaseUser, start.BasePass);
        RegisterProgramClasses();
        LoadProgramOptions();
        TfmDB db;
        fmDB = &db;
        TfmMain20091225 window(arguments);
        window.BeforeConnect = [&warmUp] { warmUp.WaitStarted(); };
        window.AfterConnect = [&warmUp] { warmUp.Release(); };
        instance.OnMessage = [&window](const QString& message) {
            RunGuarded([&] { window.ReceiveHandOver(message); });
        };
        window.show();
        // A start that only checks that the program comes up (a test, an
        // installation check) ends as soon as the window is shown. It runs
        // after the database connection that the window's first show queued,
        // and tells the one who started it, by a line on the standard output,
        // that the window is up and whether the database is connected.
        if (qEnvironmentVariableIsSet("VARNEX_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, &window, [&window, &db] {
                std::fputs(db.Connected() ? "shown\n" : "shown without the reference database\n", stdout);
                std::fflush(stdout);
                window.close();
            });
        result = QApplication::exec();
        instance.OnMessage = nullptr;
        fmDB = nullptr;
    }
    // With the printer's choices when it was used.
    SaveProgramOptions();
    return result;
}

} // namespace varnex
