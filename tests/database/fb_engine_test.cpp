#include "database/fb_database.h"
#include "database/fb_engine.h"
#include "reference_db_copy.h"

#include <QFile>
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

} // namespace
