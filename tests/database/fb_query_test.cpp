/*
 * Tests a query over a copy of the reference database through two connections to one file: Db
 * carries the query under test, and Watcher reads only what Db has committed and counts Db's open
 * transactions in the monitoring tables. Most fixture tests open the cable rows with OpenCables,
 * then edit, insert, delete or refresh them. They check the stored values through Watcher and
 * check that no transaction of Db stays open. The free tests cover name and path checks, files
 * that are no database, and a driver loaded ahead of opening.
 */
#include "database/fb_query.h"
#include "reference_db_copy.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::TReferenceDbCopy;

namespace {

class FbQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.SetDatabaseName(Copy.Path);
        Db.Open();
        // A second attachment to the same file: it sees what the first one
        // committed, and watches the first one's transactions.
        Watcher.SetDatabaseName(Copy.Path);
        Watcher.Open();
        QSqlQuery q(Db.Connection());
        // Attachment is Db's own connection id, read on Db itself, so that OpenTransactions can
        // filter the monitoring table by it.
        ASSERT_TRUE(q.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") && q.next());
        Attachment = q.value(0).toLongLong();
    }

    // Transactions the first attachment has open now.
    int OpenTransactions()
    {
        // The count runs on Watcher, not on the connection it counts.
        QSqlQuery q(Watcher.Connection());
        q.prepare("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?");
        q.bindValue(0, Attachment);
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toInt();
    }

    // Gives the first column of the first row, or an invalid QVariant when no row matches; the
    // key-move test relies on that to see the old key gone.
    QVariant WatcherValue(const QString& sql, const QVariantList& params)
    {
        QSqlQuery q(Watcher.Connection());
        q.prepare(sql);
        BindValues(q, params);
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0) : QVariant();
    }

    // SetUpdateTable names the table, its key column and the generator, and Post takes the keys of
    // new records from that generator; without an update table, Edit raises.
    void OpenCables(TFbQuery& query)
    {
        query.SetSQL("SELECT * FROM TBLCable WHERE CLASS1 = ? ORDER BY TYPE1");
        query.SetParams({QStringLiteral("Кабель")});
        query.SetUpdateTable("TBLCable", "KEY1", "GEN_TBLCable_ID");
        query.Open();
    }

    // Copy is declared first, so it is built before both connections and destroyed after them.
    TReferenceDbCopy Copy;
    TFbDatabase Db;
    TFbDatabase Watcher;
    qlonglong Attachment = 0;
};

} // namespace

TEST(FbDatabase, NamesAndPaths)
{
    struct TCase {
        const char* Name;
        bool Identifier;
        bool ServerPath;
    };
    // A semicolon, a leading digit or 33 characters make a name no identifier, while the
    // 23-character generator name passes. A host before the colon, with or without "/port", makes
    // a server path, but a drive letter such as "C:" alone does not.
    const TCase cases[] = {
        {"TBLCable", true, false},
        {"GEN_TBLTRANSFORMATOR_ID", true, false},
        {"TBL; DROP TABLE X", false, false},
        {"1TBL", false, false},
        {"A23456789012345678901234567890123", false, false},
        {"/srv/base/ELEMENTS.FDB", false, false},
        {"server:/srv/base/ELEMENTS.FDB", false, true},
        {"server/3051:/srv/base/ELEMENTS.FDB", false, true},
        {"localhost/3050:C:/base/ELEMENTS.FDB", false, true},
        {"C:/base/ELEMENTS.FDB", false, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TFbDatabase::IsIdentifier(c.Name), c.Identifier) << c.Name;
        EXPECT_EQ(TFbDatabase::IsServerPath(c.Name), c.ServerPath) << c.Name;
    }
}

TEST(FbDatabase, FilesThatAreNoDatabaseRaiseWithTheReason)
{
    TReferenceDbCopy copy;
    QFile f(copy.Path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cut to 4096 bytes, the file is still there but is no longer a database, so Open must raise
    // with a non-empty reason and leave the connection closed.
    f.resize(4096); // cut off
    f.close();
    TFbDatabase db;
    db.SetDatabaseName(copy.Path);
    try {
        db.Open();
        FAIL() << "a truncated file opened";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(db.Connected());
    db.SetDatabaseName(copy.Dir.filePath("missing.fdb"));
    EXPECT_THROW(db.Open(), EDatabaseError);
    EXPECT_FALSE(QFile::exists(copy.Dir.filePath("missing.fdb"))); // nothing created
}

// The driver loaded ahead opens nothing; the connection then opens, closes
// and opens again as one never loaded ahead, and a second load changes nothing.
TEST(FbDatabase, ADriverLoadedAheadOpensNothing)
{
    TReferenceDbCopy copy;
    TFbDatabase db;
    db.SetDatabaseName(copy.Path);
    // LoadDriver makes the connection handle valid without connecting, and repeating it, before or
    // after Open, leaves the state as it was.
    db.LoadDriver();
    EXPECT_TRUE(db.Connection().isValid());
    EXPECT_FALSE(db.Connected());
    db.LoadDriver();
    db.Open();
    EXPECT_TRUE(db.Connected());
    QSqlQuery q(db.Connection());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM TBLCable") && q.next());
    EXPECT_GT(q.value(0).toInt(), 0);
    // The query is released before Close, so that no result set is still open on the connection
    // when it closes.
    q = QSqlQuery();
    db.LoadDriver();
    EXPECT_TRUE(db.Connected());
    db.Close();
    EXPECT_FALSE(db.Connected());
    db.Open();
    EXPECT_TRUE(db.Connected());
}

TEST_F(FbQueryTest, OpensTypedFieldsAndEndsItsTransaction)
{
    TFbQuery query(&Db);
    OpenCables(query);
    // A count of zero right after Open shows that the rows were fetched and the read transaction
    // ended.
    EXPECT_EQ(OpenTransactions(), 0);
    EXPECT_EQ(query.RecordCount(), 17);
    EXPECT_EQ(query.FieldByName("KEY1")->DataType(), ftInteger);
    EXPECT_EQ(query.FieldByName("TYPE1")->DataType(), ftString);
    EXPECT_EQ(query.FieldByName("R0")->DataType(), ftFloat);
    EXPECT_EQ(query.FieldByName("R0")->Alignment(), taRightJustify);
    query.Last();
    EXPECT_EQ(query.FieldByName("TYPE1")->AsString(), "ЭВТ 3x95");
    // Locate makes the found record current, so the field reads that follow come from it.
    EXPECT_TRUE(query.Locate("TYPE1", QStringLiteral("КГЭШ 3x16+1x10")));
    EXPECT_DOUBLE_EQ(query.FieldByName("R0")->AsFloat(), 1.37);
    EXPECT_EQ(query.FieldByName("F")->AsString(), "16");
    EXPECT_FALSE(query.Locate("TYPE1", QStringLiteral("нет такого")));

    // A bad statement raises with the server's reason and leaves the query closed.
    TFbQuery bad(&Db);
    bad.SetSQL("SELECT * FROM NO_SUCH_TABLE");
    EXPECT_THROW(bad.Open(), EDatabaseError);
    EXPECT_FALSE(bad.Active());
    // Without an update table the records cannot be changed.
    TFbQuery readOnly(&Db);
    readOnly.SetSQL("SELECT * FROM TBLCable");
    readOnly.Open();
    EXPECT_THROW(readOnly.Edit(), EDatabaseError);
    // A table name that fails the identifier check raises.
    EXPECT_THROW(readOnly.SetUpdateTable("TBLCable; DELETE FROM TBLCable", "KEY1"), EDatabaseError);
}

TEST_F(FbQueryTest, EditInsertDeleteStoreTextAndNumbersExactly)
{
    TFbQuery query(&Db);
    OpenCables(query);
    // The text holds a quote, a semicolon, double quotes and a comment marker; Watcher reading it
    // back unchanged shows that it was stored as bound.
    const QString odd = QStringLiteral("Ш'1; \"x\" -- КГЭШ");
    ASSERT_TRUE(query.Locate("TYPE1", QStringLiteral("КГЭШ 3x25+1x10")));
    const int key = query.FieldByName("KEY1")->AsInteger();
    query.Edit();
    query.FieldByName("TYPE1")->SetAsString(odd);
    query.FieldByName("X0")->SetAsFloat(1.2e-7);
    query.Post();
    EXPECT_EQ(OpenTransactions(), 0);
    EXPECT_EQ(WatcherValue("SELECT TYPE1 FROM TBLCable WHERE KEY1 = ?", {key}).toString(), odd);
    // This is an exact double comparison, so any rounding of 1.2e-7 on the way would fail it.
    EXPECT_EQ(WatcherValue("SELECT X0 FROM TBLCable WHERE KEY1 = ?", {key}).toDouble(), 1.2e-7);

    // A new record takes its key from the generator.
    query.Append();
    query.FieldByName("CLASS1")->SetAsString(QStringLiteral("Кабель"));
    query.FieldByName("TYPE1")->SetAsString(QStringLiteral("Новый"));
    query.FieldByName("MATERIAL")->SetAsString(QStringLiteral("Медь"));
    query.Post();
    const int newKey = query.FieldByName("KEY1")->AsInteger();
    // The table had 17 rows before, and the generator gives this record key 18.
    EXPECT_EQ(newKey, 18);
    EXPECT_EQ(WatcherValue("SELECT TYPE1 FROM TBLCable WHERE KEY1 = ?", {newKey}).toString(), "Новый");

    // A failing statement is rolled back, and the record stays in edit.
    query.Append();
    // Reusing newKey makes the insert fail on a duplicate key. Post raises and the record stays in
    // dsInsert for correction, and Cancel then discards it. The count of 18 shows that nothing of
    // the failed insert remained.
    query.FieldByName("KEY1")->SetAsInteger(newKey); // taken
    query.FieldByName("CLASS1")->SetAsString(QStringLiteral("Кабель"));
    query.FieldByName("TYPE1")->SetAsString(QStringLiteral("Дубль"));
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), dsInsert);
    query.Cancel();
    EXPECT_EQ(OpenTransactions(), 0);
    EXPECT_EQ(WatcherValue("SELECT COUNT(*) FROM TBLCable", {}).toInt(), 18);

    // After Cancel the current record is a saved one; Delete removes it from both the table and
    // the query, so both counts return to 17.
    query.Delete();
    EXPECT_EQ(WatcherValue("SELECT COUNT(*) FROM TBLCable", {}).toInt(), 17);
    EXPECT_EQ(query.RecordCount(), 17);
}

TEST_F(FbQueryTest, RefreshSeesOtherCommitsAndKeepsTheCurrentKey)
{
    TFbQuery query(&Db);
    OpenCables(query);
    ASSERT_TRUE(query.Locate("TYPE1", QStringLiteral("КГЭШ 3x50+1x10")));
    const int key = query.FieldByName("KEY1")->AsInteger();
    // Another attachment adds a row that sorts first and renames the current one.
    Watcher.ExecWrite("INSERT INTO TBLCable (KEY1, CLASS1, TYPE1) VALUES (?, ?, ?)",
        {100, QStringLiteral("Кабель"), QStringLiteral("0 первый")});
    Watcher.ExecWrite("UPDATE TBLCable SET TYPE1 = ? WHERE KEY1 = ?", {QStringLiteral("КГЭШ 3x50 (изм.)"), key});
    query.Refresh();
    EXPECT_EQ(query.RecordCount(), 18);
    EXPECT_EQ(query.FieldByName("KEY1")->AsInteger(), key);
    EXPECT_EQ(query.FieldByName("TYPE1")->AsString(), "КГЭШ 3x50 (изм.)");
    EXPECT_EQ(OpenTransactions(), 0);
}

// The key of a record is edited like any field: the row in the table follows,
// and a later edit of the record changes that row, not another one.
TEST_F(FbQueryTest, EditedKeyMovesTheRowAndLaterEditsStayOnIt)
{
    TFbQuery query(&Db);
    OpenCables(query);
    ASSERT_TRUE(query.Locate("TYPE1", QStringLiteral("КГЭШ 3x25+1x10")));
    const int oldKey = query.FieldByName("KEY1")->AsInteger();
    query.Edit();
    // Post updates the row found under the old key, so the row moves to 900 and nothing is left
    // under oldKey.
    query.FieldByName("KEY1")->SetAsInteger(900);
    query.Post();
    EXPECT_EQ(WatcherValue("SELECT TYPE1 FROM TBLCable WHERE KEY1 = ?", {900}).toString(), "КГЭШ 3x25+1x10");
    EXPECT_FALSE(WatcherValue("SELECT TYPE1 FROM TBLCable WHERE KEY1 = ?", {oldKey}).isValid());

    // This edit must find the row under 900; an update still aimed at oldKey would match no row.
    query.Edit();
    query.FieldByName("TYPE1")->SetAsString(QStringLiteral("Переименован"));
    query.Post();
    EXPECT_EQ(WatcherValue("SELECT TYPE1 FROM TBLCable WHERE KEY1 = ?", {900}).toString(), "Переименован");
    EXPECT_EQ(OpenTransactions(), 0);
}

// A record another user deleted meanwhile is not reported as saved.
TEST_F(FbQueryTest, EditOfARowDeletedMeanwhileRaises)
{
    TFbQuery query(&Db);
    OpenCables(query);
    ASSERT_TRUE(query.Locate("TYPE1", QStringLiteral("КГЭШ 3x25+1x10")));
    const int key = query.FieldByName("KEY1")->AsInteger();
    // Watcher deletes the row first, so Post's update matches nothing; it must raise and keep
    // dsEdit rather than report the record as saved.
    Watcher.ExecWrite("DELETE FROM TBLCable WHERE KEY1 = ?", {key});
    query.Edit();
    query.FieldByName("TYPE1")->SetAsString(QStringLiteral("Потерян"));
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), dsEdit);
    query.Cancel();
    EXPECT_EQ(OpenTransactions(), 0);
}
