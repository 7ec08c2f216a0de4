// The reference database on a Firebird server: a server started from the
// packaged binary, on a free port, with a configuration, a user database and
// a lock folder of its own, reached through "localhost/<port>:<path>" by the
// same code as the embedded file. Skipped, with the reason, where the machine
// cannot start one.
#include "catalogue_checks.h"
#include "reference_db_copy.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "vector/custom_prop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The packaged server's installation root; Start checks that its plugins folder exists and links
// its files into a root of the test's own.
const char* const FirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// A TCP port nobody listens on now.
int FreePort()
{
    // Binding a loopback socket to port 0 lets the kernel choose an unused port, which getsockname
    // reads back before the socket is closed; any failing call leaves the result 0.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Start is called once, and Path and Password mean something only after it returns an empty
// reason; the destructor stops the server, and Dir's temporary folder goes with the object.
class TFirebirdServer {
public:
    // Empty when running; else why it could not start.
    QString Start()
    {
        const QString server = QStandardPaths::findExecutable("firebird", {"/usr/sbin", "/usr/bin"});
        const QString isql = QStandardPaths::findExecutable("isql-fb");
        if (server.isEmpty())
            return "the Firebird server binary (package firebird3.0-server) is not installed";
        if (isql.isEmpty() || !QFileInfo::exists(QString(FirebirdRoot) + "/plugins"))
            return "isql-fb or the Firebird plugins are missing";
        // FreePort gives 0 when it could not get a port.
        Port = FreePort();
        if (Port == 0)
            return "no free TCP port on 127.0.0.1";
        // A root of our own: the packaged files, our configuration.
        const QString root = Dir.filePath("root");
        QDir().mkpath(root);
        QDir().mkpath(Dir.filePath("lock"));
        QDir().mkpath(Dir.filePath("data"));
        // Only these packaged entries are linked, so the server finds its libraries and messages
        // but reads the firebird.conf written below instead of the system one.
        for (const char* entry : {"UDF", "firebird.msg", "intl", "lib", "plugins", "plugins.conf", "fbtrace.conf"})
            QFile::link(QString(FirebirdRoot) + "/" + entry, root + "/" + entry);
        // Opening for writing creates an empty databases.conf; the temporary QFile closes it at
        // once.
        QFile(root + "/databases.conf").open(QIODevice::WriteOnly);
        const QString security = Dir.filePath("data/security3.fdb");
        QFile conf(root + "/firebird.conf");
        conf.open(QIODevice::WriteOnly);
        conf.write(
            QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                           "AuthServer = Srp\nUserManager = Srp\nServerMode = Super\n")
                .arg(Port)
                .arg(security)
                .toUtf8());
        conf.close();
        // FIREBIRD points isql and the server at the private root, and FIREBIRD_LOCK keeps their
        // lock files apart from any other Firebird on the machine.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", root);
        env.insert("FIREBIRD_LOCK", Dir.filePath("lock"));

        // The user database with a password made for this run.
        Password = QString::number(QRandomGenerator::global()->generate64(), 36);
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.setProcessChannelMode(QProcess::MergedChannels);
        // The script goes in on standard input; closing the write channel ends it so isql can
        // finish, and the merged output becomes the failure text.
        setup.start(isql, {"-q", "-b"});
        setup.write(
            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                           "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\nCOMMIT;\n")
                .arg(security, Password)
                .toUtf8());
        setup.closeWriteChannel();
        if (!setup.waitForFinished(60000) || setup.exitCode() != 0)
            return "creating the user database failed: " + QString::fromUtf8(setup.readAll());

        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(QProcess::MergedChannels);
        // The server gets the same port, root and lock folder as its configuration and
        // environment.
        Process.start(server, {"-p", QString::number(Port), "-e", root, "-el", Dir.filePath("lock")});
        if (!Process.waitForStarted(10000))
            return "the server did not start: " + Process.errorString();
        // Wait until it answers.
        Database = Dir.filePath("data/ELEMENTS.FDB");
        // The build's reference database is copied into the served data folder while the server
        // starts.
        if (!QFile::copy(QStringLiteral(VARNEX_REFERENCE_DB), Database))
            return "cannot copy the reference database";
        QElapsedTimer timer;
        timer.start();
        QString last;
        // Polls every 100 ms for up to 15 s, each time with a fresh connection over the TCP path;
        // the first open that succeeds returns the empty reason, a server that has exited ends the
        // wait with its output, and a timeout returns the last connection error.
        while (timer.elapsed() < 15000) {
            if (Process.state() != QProcess::Running)
                return "the server ended: " + QString::fromUtf8(Process.readAll());
            TFbDatabase probe;
            probe.SetDatabaseName(Path());
            probe.SetPassword(Password);
            try {
                probe.Open();
                return QString();
            } catch (const EDatabaseError& e) {
                last = e.Message();
            }
            QThread::msleep(100);
        }
        return "the server does not answer: " + last;
    }

    // The server is asked to stop, and is killed if it has not ended within 5 s.
    ~TFirebirdServer()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.terminate();
            if (!Process.waitForFinished(5000)) {
                Process.kill();
                Process.waitForFinished(5000);
            }
        }
    }

    // For example, port 3055 and database /tmp/d/data/ELEMENTS.FDB give
    // "localhost/3055:/tmp/d/data/ELEMENTS.FDB".
    QString Path() const { return QStringLiteral("localhost/%1:%2").arg(Port).arg(Database); }

    QTemporaryDir Dir;
    QProcess Process;
    int Port = 0;
    QString Password;
    QString Database;
};

} // namespace

// One server serves the whole suite; a non-empty Reason from its start skips every test, and SetUp
// points the options at the server for each test.
class ReferenceDataServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Server = new TFirebirdServer;
        Reason = Server->Start();
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        if (!Reason.isEmpty())
            GTEST_SKIP() << "no Firebird server: " << Reason.toStdString();
        SavedOptions = AppOptions;
        SavedExeDir = ExeDir;
        // Each test gets an empty program folder of its own.
        ExeDir = ProgramDir.path() + "/";
        AppOptions = DefaultOptions();
        // TfmDB reads these options, so it connects through the server as SYSDBA with this run's
        // password.
        AppOptions.BasePath = Server->Path();
        AppOptions.BaseUser = "SYSDBA";
        AppOptions.BasePass = Server->Password;
    }
    void TearDown() override
    {
        // A skipped test saved nothing in SetUp, so restoring would write default values over the
        // real options.
        if (!Reason.isEmpty())
            return;
        AppOptions = SavedOptions;
        ExeDir = SavedExeDir;
    }

    static TFirebirdServer* Server;
    static QString Reason;
    QTemporaryDir ProgramDir;
    TVxOption SavedOptions;
    QString SavedExeDir;
};

TFirebirdServer* ReferenceDataServerTest::Server = nullptr;
QString ReferenceDataServerTest::Reason;

TEST_F(ReferenceDataServerTest, CatalogueChecksThroughTheServer)
{
    TFbDatabase db;
    db.SetDatabaseName(Server->Path());
    db.SetPassword(Server->Password);
    db.Open();
    // The engine's own record of this attachment's protocol proves that the connection went over
    // the network; trimmed drops the column's padding.
    QSqlQuery q(db.Connection());
    ASSERT_TRUE(
        q.exec("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION") &&
        q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), "TCPv4");
    // The query is released before the checks use the same connection.
    q = QSqlQuery();
    CheckCatalogueRows(db);
    CheckDefaultIni(db);
}

TEST_F(ReferenceDataServerTest, ModuleLoadsRowsAndTextsUnchanged)
{
    // Quotes, semicolons, a comment marker and Cyrillic must reach the server and come back
    // unchanged as parameters.
    const QString caption = QStringLiteral("Двигатель 'сервер'; \"Ш\"");
    const QString type = QStringLiteral("Тип 'А'; \"Б\" -- Ё");
    {
        TFbDatabase db;
        db.SetDatabaseName(Server->Path());
        db.SetPassword(Server->Password);
        db.Open();
        // Removing key 60 first lets the insert run again on a server that already holds that row.
        db.ExecWrite("DELETE FROM TBLMOTOR WHERE KEY1 = 60", {});
        db.ExecWrite("INSERT INTO TBLMOTOR (KEY1, CLASS1, TYPE1, PNOM, UNOM, CONNMOT) VALUES (60, ?, ?, 37, NULL, ?)",
            {caption, "  " + type + "  ", QStringLiteral("Латунь")});
    }
    TfmDB module;
    ASSERT_TRUE(module.Connect()) << module.ConnectError().toStdString();
    TPropList props;
    auto* t = props.Add<TTypeProp>("Тип");
    auto* p = props.Add<T_kVt_Prop>("P ном");
    auto* u = props.Add<T_V_Prop>("U ном");
    auto* conn = props.Add<TConnectMotorProp>("Подключение");
    // Non-zero values set beforehand show that loading overwrites them: NULL UNOM gives 0, a
    // connection text that is not an item gives index 0, and the padded type comes back trimmed.
    u->SetValue(5);
    conn->SetEnumIndex(2);
    module.LoadElementParams(props, "TBLMOTOR", caption, 60);
    EXPECT_EQ(t->GetValue(), type);
    EXPECT_EQ(p->GetValue(), 37);
    EXPECT_EQ(u->GetValue(), 0);
    EXPECT_EQ(conn->EnumIndex(), 0);
    // Key 1 of the packaged database has P 55 and the first connection item.
    module.LoadElementParams(props, "TBLMOTOR", QStringLiteral("Двигатель"), 1);
    EXPECT_EQ(p->GetValue(), 55);
    EXPECT_EQ(conn->EnumIndex(), 0); // "Звезда"

    // A wrong password gives the clear message, nothing else.
    AppOptions.BasePass = Server->Password + "x";
    TfmDB refused;
    EXPECT_FALSE(refused.Connect());
    EXPECT_TRUE(refused.ConnectError().startsWith("Справочная база данных не подключена: " + Server->Path()));
}
