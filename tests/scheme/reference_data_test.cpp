#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/string_list.h"
#include "platform/user_messages.h"
#include "reference_db_copy.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "vector/custom_prop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>

#include <unistd.h>

using namespace varnex;
using varnex::test::TReferenceDbCopy;

namespace {

QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A program folder of its own (Default.ini lives there) and the options
// pointing at a private copy of the reference database.
class ReferenceDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedPaths = {ExeDir, ExeFileName, ExeBaseName, IniFileName, PrefixIniFile, FramesDir};
        SavedOptions = AppOptions;
        InitProgramPaths(ProgramDir.filePath("varnex"));
        AppOptions = DefaultOptions();
        AppOptions.BasePath = Copy.Path;
        qputenv("XDG_CONFIG_HOME", ConfigDir.path().toUtf8());
        qputenv("XDG_DATA_HOME", DataDir.path().toUtf8());
    }
    void TearDown() override
    {
        ExeDir = SavedPaths[0];
        ExeFileName = SavedPaths[1];
        ExeBaseName = SavedPaths[2];
        IniFileName = SavedPaths[3];
        PrefixIniFile = SavedPaths[4];
        FramesDir = SavedPaths[5];
        AppOptions = SavedOptions;
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    // The element stand-in: the properties of a motor, and an integer one.
    struct TMotorProps {
        TPropList List;
        TTypeProp* Type = List.Add<TTypeProp>("Тип");
        T_kVt_Prop* P = List.Add<T_kVt_Prop>("P ном");
        T_V_Prop* U = List.Add<T_V_Prop>("U ном");
        T_A_Prop* I = List.Add<T_A_Prop>("I ном");
        TIntProp* IPusk = List.Add<TIntProp>("I пуск"); // an integer stand-in
        T_Trigonom_Prop* Cos = List.Add<T_Trigonom_Prop>("cos ф");
        T_pers_Prop* Kpd = List.Add<T_pers_Prop>("кпд");
        TConnectMotorProp* Conn = List.Add<TConnectMotorProp>("Подключение");
    };

    void Exec(const QString& sql, const QVariantList& params)
    {
        TFbDatabase db;
        db.SetDatabaseName(Copy.Path);
        db.Open();
        db.ExecWrite(sql, params);
    }

    QTemporaryDir ProgramDir;
    QTemporaryDir ConfigDir;
    QTemporaryDir DataDir;
    TReferenceDbCopy Copy;
    QStringList SavedPaths;
    TVxOption SavedOptions;
};

} // namespace

TEST_F(ReferenceDataTest, DefaultIniLinesKeptAndDropped)
{
    WriteFile(ExeDir + "Default.ini",
        "=5\r\nA=0\r\nB=\r\nC= 7 \r\nD=x\r\n\r\nE=-3\r\nКабель=3\r\nF=2.5\r\n  =4\r\n Ящик ЯК =8\r\n");
    TfmDB db;
    EXPECT_EQ(db.Defaults().ToStringList(), (QStringList{"C=7", "Кабель=3", "Ящик ЯК=8"}));
    EXPECT_EQ(db.DefaultKey("c"), 7);
    EXPECT_EQ(db.DefaultKey("Ящик ЯК"), 8); // spaces around a hand-edited caption
    EXPECT_EQ(db.DefaultKey("D"), 0);

    db.SetDefaultKey("Кабель", 4);          // replaces
    db.SetDefaultKey("Ящик 'Я'; \"я\"", 9); // appends
    db.SetDefaultKey("C", 0);               // dropped when saved
    db.SaveDefaults();
    EXPECT_EQ(ReadFile(ExeDir + "Default.ini"), "Кабель=4\r\nЯщик 'Я'; \"я\"=9\r\nЯщик ЯК=8\r\n");
    TfmDB again;
    EXPECT_EQ(again.DefaultKey("Ящик 'Я'; \"я\""), 9);
}

// A caption that cannot stand as one "caption=key" line must not become
// another caption's default once the file is saved and read again.
TEST_F(ReferenceDataTest, CaptionsThatBreakTheLineAreNotStored)
{
    TfmDB db;
    db.SetDefaultKey("Кабель", 1);
    db.SetDefaultKey("A\r\nКабель", 5);
    db.SetDefaultKey("A\nКабель", 6);
    db.SetDefaultKey("Кабель=9", 7);
    db.SetDefaultKey("", 8);
    EXPECT_EQ(db.Defaults().ToStringList(), (QStringList{"Кабель=1"}));
    db.SaveDefaults();
    TfmDB again;
    EXPECT_EQ(again.DefaultKey("Кабель"), 1);
    EXPECT_EQ(again.Defaults().Count(), 1);
}

// A Default.ini that could not be read (here a folder stands in its place for
// a while) is never written over with the little the program knows then.
TEST_F(ReferenceDataTest, DefaultIniThatCouldNotBeReadIsNotOverwritten)
{
    const QString file = ExeDir + "Default.ini";
    {
        ASSERT_TRUE(QDir().mkdir(file));
        TfmDB db; // the read fails
        EXPECT_EQ(db.Defaults().Count(), 0);
        ASSERT_TRUE(QDir().rmdir(file));
        WriteFile(file, "Кабель=3\r\nЯщик ЯК=8\r\n"); // the file is back
        db.SetDefaultKey("Кабель", 5);
        EXPECT_THROW(db.SaveDefaults(), EWriteError);
    } // nor at the exit
    EXPECT_EQ(ReadFile(file), "Кабель=3\r\nЯщик ЯК=8\r\n");

    TfmDB db; // a later good read makes saving possible again
    db.SetDefaultKey("Кабель", 5);
    db.SaveDefaults();
    EXPECT_EQ(ReadFile(file), "Кабель=5\r\nЯщик ЯК=8\r\n");
}

TEST_F(ReferenceDataTest, DefaultIniGoesToTheUsersFolderWhenTheProgramFolderIsReadOnly)
{
    WriteFile(ExeDir + "Default.ini", "Кабель=3\r\n");
    QFile::setPermissions(ExeDir, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(ExeDir + "Default.ini", QFile::ReadOwner);
    if (QFileInfo(ExeDir).isWritable())
        GTEST_SKIP() << "the folder stays writable (running as root)";
    {
        TfmDB db; // reads the program folder's copy
        EXPECT_EQ(db.DefaultKey("Кабель"), 3);
        db.SetDefaultKey("Кабель", 5);
    } // saves into the user's folder
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/Default.ini";
    EXPECT_EQ(TfmDB::DefaultsFileName(), user);
    EXPECT_EQ(ReadFile(user), "Кабель=5\r\n");
    EXPECT_EQ(ReadFile(ExeDir + "Default.ini"), "Кабель=3\r\n");
    TfmDB again;
    EXPECT_EQ(again.DefaultKey("Кабель"), 5);
    QFile::setPermissions(ExeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ReferenceDataTest, DatabasePathOfTheOption)
{
    // The program folder's own catalogue, which this user may write here.
    ASSERT_TRUE(QDir(ExeDir).mkpath("base"));
    WriteFile(ExeDir + "base/ELEMENTS.FDB", "catalogue");
    const struct {
        QString Option;
        QString Path;
    } cases[] = {
        {"", ExeDir + "base/ELEMENTS.FDB"},
        {"base\\ELEMENTS.FDB", ExeDir + "base/ELEMENTS.FDB"},
        {" ./base/../base/ELEMENTS.FDB ", ExeDir + "base/ELEMENTS.FDB"},
        {ExeDir + "base/ELEMENTS.FDB", ExeDir + "base/ELEMENTS.FDB"},
        {"other/CAT.FDB", ExeDir + "other/CAT.FDB"},
        {"/srv/cat/ELEMENTS.FDB", "/srv/cat/ELEMENTS.FDB"},
        {"server/3051:D:\\base\\ELEMENTS.FDB", "server/3051:D:/base/ELEMENTS.FDB"},
        {"server:base/ELEMENTS.FDB", "server:base/ELEMENTS.FDB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfmDB::DatabasePath(c.Option), c.Path) << c.Option.toStdString();
    // Nothing was copied for a catalogue the user may write.
    EXPECT_FALSE(QFileInfo::exists(TfmDB::OwnCatalogueCopyPath()));
    // The default stays relative, so the options file keeps it relative.
    EXPECT_EQ(DefaultOptions().BasePath, "base/ELEMENTS.FDB");
}

// The embedded engine keeps a file it has open locked against every other
// process: a second program (here isql-fb with a lock folder of its own, as
// another user's program has) holding the catalogue makes the connection fail
// with the reason in Russian, and once it lets go the file opens.
TEST_F(ReferenceDataTest, ACatalogueAnotherProgramHoldsIsRefusedWithTheReason)
{
    const QString isql = QStandardPaths::findExecutable("isql-fb");
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed";
    QTemporaryDir otherLock;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD_LOCK", otherLock.path());
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(isql, {"-q", "-user", "SYSDBA", Copy.Path});
    ASSERT_TRUE(other.waitForStarted());
    other.write("SELECT 'held' FROM RDB$DATABASE;\n");
    QByteArray said;
    while (!said.contains("held") && other.waitForReadyRead(30000))
        said += other.readAll();
    ASSERT_TRUE(said.contains("held")) << said.toStdString();

    TfmDB db;
    EXPECT_FALSE(db.Connect());
    EXPECT_TRUE(db.ConnectError().contains("занята другой программой")) << db.ConnectError().toStdString();
    EXPECT_TRUE(db.ConnectError().contains(Copy.Path)) << db.ConnectError().toStdString();

    other.write("QUIT;\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_TRUE(db.Connect()) << db.ConnectError().toStdString();
}

TEST_F(ReferenceDataTest, RowIsCopiedIntoTheProperties)
{
    Exec(
        "INSERT INTO TBLMOTOR (KEY1, CLASS1, TYPE1, PNOM, UNOM, INOM, IPUSK, COSF, KPD, CONNMOT) "
        "VALUES (50, ?, ?, 55, 660, 61.5, 399.6, NULL, 92, ?)",
        {QStringLiteral("Двигатель"), QStringLiteral("  ЭДКОФ-тест  "), QStringLiteral("Треугольник")});
    Exec("ALTER TABLE TBLMOTOR ADD EXTRA1 DOUBLE PRECISION", {});
    TfmDB db;
    ASSERT_TRUE(db.Connect()) << db.ConnectError().toStdString();
    TMotorProps m;
    m.Cos->SetValue(0.5);
    db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 50);
    EXPECT_EQ(m.Type->GetValue(), "ЭДКОФ-тест");
    EXPECT_EQ(m.P->GetValue(), 55);
    EXPECT_EQ(m.U->GetValue(), 660);
    EXPECT_EQ(m.I->GetValue(), 61.5);
    EXPECT_EQ(m.IPusk->GetValue(), 400);
    EXPECT_EQ(m.Cos->GetValue(), 0.0); // NULL
    EXPECT_EQ(m.Kpd->GetValue(), 92);
    EXPECT_EQ(m.Conn->EnumIndex(), 1);

    // A text that is not an item gives the first item; a key of another class loads nothing.
    Exec("UPDATE TBLMOTOR SET CONNMOT = ?, PNOM = 75 WHERE KEY1 = 50", {QStringLiteral("Латунь")});
    db.LoadElementParams(m.List, "tblmotor", "Двигатель", 50);
    EXPECT_EQ(m.Conn->EnumIndex(), 0);
    EXPECT_EQ(m.P->GetValue(), 75); // a fresh read sees the change
    db.LoadElementParams(m.List, "TBLMOTOR", "Насос", 50);
    EXPECT_EQ(m.P->GetValue(), 75);

    EXPECT_THROW(db.LoadElementParams(m.List, "TBLMOTOR; DROP TABLE TBLMOTOR", "Двигатель", 50), EDatabaseError);
}

TEST_F(ReferenceDataTest, QuotesSemicolonsAndCyrillicLoadUnchanged)
{
    const QString caption = QStringLiteral("Двигатель 'особый'; \"Ш\"");
    const QString type = QStringLiteral("Тип 'А'; \"Б\" -- Ё");
    Exec("INSERT INTO TBLMOTOR (KEY1, CLASS1, TYPE1, PNOM) VALUES (51, ?, ?, 7.5)", {caption, type});
    TfmDB db;
    ASSERT_TRUE(db.Connect());
    TMotorProps m;
    db.LoadElementParams(m.List, "TBLMOTOR", caption, 51);
    EXPECT_EQ(m.Type->GetValue(), type);
    EXPECT_EQ(m.P->GetValue(), 7.5);
    db.SetDefaultKey(caption, 51);
    db.SaveDefaults();
    TfmDB again;
    EXPECT_EQ(again.DefaultKey(caption), 51);
}

// The catalogue's statements stay prepared between reads, in a transaction
// of their own that must hold nothing back: read-only and read-committed (a
// read sees every change committed before it, as the row test shows), the
// only kind the attachment keeps, and counted by the engine as committed, so
// the oldest active transaction (and with it garbage collection) moves on past
// it. Closing the connection ends it.
TEST_F(ReferenceDataTest, ReadsHoldNoTransactionThatKeepsOldRecords)
{
    TfmDB db;
    ASSERT_TRUE(db.Connect());
    QSqlQuery id(db.Database().Connection());
    ASSERT_TRUE(id.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") && id.next());
    const qlonglong attachment = id.value(0).toLongLong();
    id.finish();
    id = QSqlQuery(); // ends the statement's own transaction
    TMotorProps m;
    for (const char* table : {"TBLMOTOR", "TBLSOURCE", "TBLMOTOR"})
        db.LoadElementParams(m.List, table, "Двигатель", 1);
    EXPECT_EQ(m.P->GetValue(), 55);

    TFbDatabase watcher;
    watcher.SetDatabaseName(Copy.Path);
    watcher.Open();
    const auto count = [&](const char* condition) {
        QSqlQuery q(watcher.Connection());
        q.prepare(
            QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS t JOIN MON$DATABASE d ON 1 = 1 "
                           "WHERE t.MON$ATTACHMENT_ID = ? AND %1")
                .arg(QLatin1String(condition)));
        q.bindValue(0, attachment);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    // Isolation modes 2 and 3: read committed, with or without record versions.
    EXPECT_EQ(count("1 = 1"), 1);
    EXPECT_EQ(count("(t.MON$READ_ONLY <> 1 OR t.MON$ISOLATION_MODE NOT IN (2, 3))"), 0);
    EXPECT_EQ(count("t.MON$TRANSACTION_ID >= d.MON$OLDEST_ACTIVE"), 0);

    db.Disconnect();
    EXPECT_EQ(count("1 = 1"), 0);
    // A new connection prepares the statements again.
    ASSERT_TRUE(db.Connect());
    m.P->SetValue(0);
    db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 1);
    EXPECT_EQ(m.P->GetValue(), 55);
}

TEST_F(ReferenceDataTest, ClosedOrMissingDatabaseLeavesZerosAndDoesNotThrow)
{
    TfmDB db;
    TMotorProps m;
    EXPECT_NO_THROW(db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 1)); // never connected
    EXPECT_EQ(m.P->GetValue(), 0);

    AppOptions.BasePath = ProgramDir.filePath("nowhere/ELEMENTS.FDB");
    EXPECT_FALSE(db.Connect());
    EXPECT_TRUE(db.ConnectError().contains("nowhere/ELEMENTS.FDB")) << db.ConnectError().toStdString();
    EXPECT_NO_THROW(db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 1));
    EXPECT_EQ(m.P->GetValue(), 0);

    AppOptions.BasePath = Copy.Path;
    ASSERT_TRUE(db.Connect());
    EXPECT_TRUE(db.ConnectError().isEmpty());
    db.Disconnect();
    EXPECT_NO_THROW(db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 1));
    EXPECT_EQ(m.P->GetValue(), 0);
    EXPECT_EQ(m.Type->GetValue(), "");
}

TEST_F(ReferenceDataTest, DamagedDatabaseGivesOneClearMessage)
{
    const QByteArray good = [&] {
        QFile f(Copy.Path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator random(38);
    for (char& c : noise)
        c = static_cast<char>(random.bounded(256));
    QByteArray headerGone = good;
    for (int i = 0; i < 1024; ++i)
        headerGone[i] = noise[i];
    const struct {
        const char* What;
        QByteArray Bytes;
    } files[] = {
        {"truncated", good.left(good.size() / 3)},
        {"first page only", good.left(8192)},
        {"random bytes", noise},
        {"damaged header", headerGone},
        {"empty", QByteArray()},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.What);
        const QString path = ProgramDir.filePath(QStringLiteral("damaged-%1.fdb").arg(&file - files));
        WriteFile(path, file.Bytes);
        AppOptions.BasePath = path;
        TfmDB db;
        bool connected = true;
        EXPECT_NO_THROW(connected = db.Connect());
        EXPECT_FALSE(connected);
        EXPECT_TRUE(db.ConnectError().startsWith("Справочная база данных не подключена: " + path))
            << db.ConnectError().toStdString();
        TMotorProps m;
        EXPECT_NO_THROW(db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 1));
        EXPECT_EQ(m.P->GetValue(), 0);
    }
}

// The catalogue file taken away while the program runs: the lookup that finds
// it gone tells the user once and loads nothing, the lookups after it try to
// connect again (silently while that fails), and once the file is back the
// next lookup loads from it.
TEST_F(ReferenceDataTest, ALostCatalogueIsToldOnceAndConnectedAgainOnTheNextLookup)
{
    QList<TUserMessage> shown;
    SetUserMessageHandler([&](const TUserMessage& m) { shown << m; });
    TScopeGuard handlerBack([] { SetUserMessageHandler({}); });
    const QByteArray good = [&] {
        QFile f(Copy.Path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const QString path = Copy.Path;
    const QString aside = path + ".aside";
    const auto writeGood = [&](const QString& to) { WriteFile(to, good); };
    const struct {
        const char* What;
        std::function<void(TfmDB&)> TakeAway; // what happens to the catalogue
        std::function<void()> Bring;          // how it comes back; none: at once
        const char* Reason;                   // in the message
        bool Skip;
    } cases[] = {
        {"deleted", [&](TfmDB&) { ASSERT_TRUE(QFile::remove(path)); }, [&] { writeGood(path); },
            "Файл базы данных удалён или переименован.", false},
        {"renamed and back", [&](TfmDB&) { ASSERT_TRUE(QFile::rename(path, aside)); },
            [&] { ASSERT_TRUE(QFile::rename(aside, path)); }, "Файл базы данных удалён или переименован.", false},
        {"cut short",
            [&](TfmDB&) {
                QFile f(path);
                ASSERT_TRUE(f.resize(good.size() / 3));
            },
            [&] { writeGood(path); }, "Файл базы данных укорочен: база данных повреждена.", false},
        {"replaced by a copy",
            [&](TfmDB&) {
                writeGood(aside);
                ASSERT_TRUE(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0);
            },
            nullptr, "Файл базы данных заменён другим файлом.", false},
        {"made unreadable", [&](TfmDB&) { ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions())); },
            [&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); },
            "Нет доступа к файлу базы данных.", ::geteuid() == 0},
        {"its attachment ended by the engine",
            [&](TfmDB& db) {
                QSqlQuery id(db.Database().Connection());
                ASSERT_TRUE(id.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") && id.next());
                const qlonglong attachment = id.value(0).toLongLong();
                id = QSqlQuery();
                Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {attachment});
            },
            nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Skip) {
            std::cout << "skipped: " << c.What << " (the file stays readable: running as root)\n";
            continue;
        }
        shown.clear();
        int changes = 0;
        TfmDB db;
        db.OnConnectionChanged = [&] { ++changes; };
        ASSERT_TRUE(db.Connect()) << db.ConnectError().toStdString();
        TMotorProps m;
        const auto lookup = [&] {
            m.P->SetValue(0);
            db.LoadElementParams(m.List, "TBLMOTOR", "Двигатель", 1);
            QCoreApplication::processEvents();
            return m.P->GetValue();
        };
        ASSERT_EQ(lookup(), 55);

        c.TakeAway(db);
        EXPECT_EQ(lookup(), 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].Text.startsWith("Связь со справочной базой данных потеряна: " + path + "\n"))
            << shown[0].Text.toStdString();
        if (c.Reason)
            EXPECT_TRUE(shown[0].Text.contains(QString::fromUtf8(c.Reason))) << shown[0].Text.toStdString();
        else
            EXPECT_FALSE(shown[0].Details.isEmpty()); // the engine's own words
        EXPECT_TRUE(
            shown[0].Text.endsWith("программа подключится к базе данных снова при следующем обращении к "
                                   "справочнику."));
        EXPECT_TRUE(db.ConnectionLost());
        EXPECT_FALSE(db.Connected());
        EXPECT_EQ(changes, 1);
        if (c.Bring) {
            // Still gone: the next lookups try again and say nothing more.
            EXPECT_EQ(lookup(), 0);
            EXPECT_EQ(lookup(), 0);
            EXPECT_EQ(shown.size(), 1);
            EXPECT_TRUE(db.ConnectionLost());
            c.Bring();
        }
        EXPECT_EQ(lookup(), 55);
        EXPECT_TRUE(db.Connected());
        EXPECT_FALSE(db.ConnectionLost());
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(lookup(), 55);
        EXPECT_EQ(shown.size(), 1);
        // A connection closed on purpose is not lost: nothing connects again.
        db.Disconnect();
        EXPECT_EQ(lookup(), 0);
        EXPECT_FALSE(db.Connected());
        EXPECT_EQ(shown.size(), 1);
    }
}
