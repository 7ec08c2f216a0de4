#include "database/fb_database.h"
#include "database/fb_engine.h"
#include "reference_db_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::TReferenceDbCopy;

namespace {

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Attachments to the database other than the asking connection's own.
int OtherAttachments(TFbDatabase& db)
{
    QSqlQuery q(db.Connection());
    EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                       "AND MON$SYSTEM_FLAG = 0") &&
                q.next());
    return q.value(0).toInt();
}

// The attachment and the program's connection share the process's one engine
// (the embedded engine opens a file for one engine only), and detaching ends
// the attachment.
TEST(FbEngineAttachment, AttachesBesideTheProgramsConnectionAndDetaches)
{
    TReferenceDbCopy copy;
    TFbEngineAttachment engine;
    ASSERT_TRUE(engine.Attach(FileName(copy.Path), "SYSDBA", "any"));
    EXPECT_TRUE(engine.Attached());
    TFbDatabase db;
    db.SetDatabaseName(copy.Path);
    db.Open();
    EXPECT_EQ(OtherAttachments(db), 1);
    engine.Detach();
    EXPECT_FALSE(engine.Attached());
    EXPECT_EQ(OtherAttachments(db), 0);
    engine.Detach(); // twice is harmless
}

TEST(FbEngineAttachment, WhatCannotBeAttachedGivesFalse)
{
    TReferenceDbCopy copy;
    const QString truncated = copy.Dir.filePath(QStringLiteral("truncated.fdb"));
    ASSERT_TRUE(QFile::copy(copy.Path, truncated));
    QFile::resize(truncated, 4096);
    const QString text = copy.Dir.filePath(QStringLiteral("text.fdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database\n");
    }
    const struct {
        const char* What;
        std::string Path;
        std::string User;
    } cases[] = {
        {"missing", FileName(copy.Dir.filePath(QStringLiteral("missing.fdb"))), "SYSDBA"},
        {"truncated", FileName(truncated), "SYSDBA"},
        {"no database", FileName(text), "SYSDBA"},
        {"no path", std::string(), "SYSDBA"},
        {"user name too long for the request", FileName(copy.Path), std::string(300, 'U')},
    };
    for (const auto& c : cases) {
        TFbEngineAttachment engine;
        EXPECT_FALSE(engine.Attach(c.Path, c.User, "any")) << c.What;
        EXPECT_FALSE(engine.Attached()) << c.What;
    }
    EXPECT_FALSE(QFile::exists(copy.Dir.filePath(QStringLiteral("missing.fdb")))); // nothing created
}

// The engine's lock folder: one named by the environment is kept; without one
// it is "firebird" in the user's runtime folder, private to the user (an
// engine of another user's /tmp/firebird refuses this one).
TEST(EngineLockFolder, NamedOneIsKeptElseThePrivateOneOfTheRuntimeFolder)
{
    const QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString own = runtime.filePath(QStringLiteral("firebird"));
    const struct {
        const char* Named;
        QString Folder;
    } cases[] = {
        {"/srv/firebird-lock", QStringLiteral("/srv/firebird-lock")}, {nullptr, own},
        {nullptr, own}, // a second time: the folder is there already
        {"", own},      // empty counts as none
    };
    for (const auto& c : cases) {
        if (c.Named)
            qputenv("FIREBIRD_LOCK", c.Named);
        else
            qunsetenv("FIREBIRD_LOCK");
        EXPECT_EQ(UseOwnEngineLockFolder(), c.Folder) << (c.Named ? c.Named : "(none)");
        EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), c.Folder);
    }
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(own).permissions() & (owner | others), owner);
    if (savedLock.isNull())
        qunsetenv("FIREBIRD_LOCK");
    else
        qputenv("FIREBIRD_LOCK", savedLock);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace
