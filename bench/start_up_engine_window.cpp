// What any program showing a window with this database connected takes at
// least: the minimal window of the start-up benchmark, plus a connection to
// the reference database through Qt SQL's Firebird driver, made in a thread
// of its own started right after the application object (so that it runs
// beside the window's making). It writes "shown" once the window is shown and
// the connection is open, then closes. The database is the file named by
// VARNEX_ENGINE_WINDOW_DATABASE.
#include <QApplication>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString path = qEnvironmentVariable("VARNEX_ENGINE_WINDOW_DATABASE");
    std::promise<bool> opened;
    std::promise<void> release;
    std::thread connection([&path, &opened, done = release.get_future()] {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("engine"));
            db.setDatabaseName(path);
            db.setUserName(QStringLiteral("SYSDBA"));
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            ok = db.open();
            opened.set_value(ok);
            done.wait();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("engine"));
    });
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    bool ok = false;
    QTimer::singleShot(0, &window, [&] {
        ok = opened.get_future().get();
        std::fputs(ok ? "shown\n" : "shown without the database\n", stdout);
        std::fflush(stdout);
        window.close();
    });
    const int result = QApplication::exec();
    release.set_value();
    connection.join();
    return ok ? result : 1;
}
