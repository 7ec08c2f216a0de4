// Two users of one reference database: while one holds a row (an edit not yet
// committed), the other reads the last committed value without waiting, and
// a write of that row is told at once instead of hanging the form; once the
// first one ends, the write goes through.

#include "database/fb_database.h"
#include "database/fb_query.h"
#include "reference_db_copy.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace varnex;
using varnex::test::TReferenceDbCopy;

namespace {

// What the second user saw.
struct TSecondUser {
    QString Read;
    bool ReadDone = false;
    QString WriteError;
    int Rows = -1;
};

// The second user's read and write of the row, on a connection of its own in
// a thread of its own (a connection that waited would hold this one).
TSecondUser ReadAndWrite(const QString& path)
{
    TSecondUser user;
    TFbDatabase db;
    db.SetDatabaseName(path);
    db.Open();
    {
        TFbQuery query(&db);
        query.SetSQL(QStringLiteral("SELECT TYPE1 FROM TBLMOTOR WHERE KEY1 = ?"));
        query.SetParams({1});
        query.Open();
        user.Read = query.FieldByName(QStringLiteral("TYPE1"))->AsString();
        user.ReadDone = true;
    }
    try {
        user.Rows =
            db.ExecWrite(QStringLiteral("UPDATE TBLMOTOR SET TYPE1 = ? WHERE KEY1 = ?"), {QStringLiteral("второй"), 1});
    } catch (const EDatabaseError& e) {
        user.WriteError = e.Message();
    }
    return user;
}

TEST(FbWrite, ARowHeldByAnotherUserIsReadWithoutWaitAndItsWriteIsToldAtOnce)
{
    TReferenceDbCopy copy;
    TFbDatabase first;
    first.SetDatabaseName(copy.Path);
    first.Open();
    QSqlDatabase held = first.Connection();
    QString committed;
    {
        QSqlQuery q(held);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT TYPE1 FROM TBLMOTOR WHERE KEY1 = 1")) && q.next());
        committed = q.value(0).toString();
    }
    // The first user's edit, not committed: the row is held.
    ASSERT_TRUE(held.transaction());
    {
        QSqlQuery q(held);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE TBLMOTOR SET TYPE1 = 'первый' WHERE KEY1 = 1")));
    }

    auto second = std::async(std::launch::async, ReadAndWrite, copy.Path);
    if (second.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // It waits for the first user: let it go, then fail.
        held.rollback();
        second.wait();
        FAIL() << "the second user waited for the row";
    }
    const TSecondUser user = second.get();
    EXPECT_TRUE(user.ReadDone);
    EXPECT_EQ(user.Read, committed);
    EXPECT_EQ(user.Rows, -1);
    EXPECT_TRUE(user.WriteError.startsWith(QStringLiteral("Запись изменяет другой пользователь")))
        << user.WriteError.toStdString();

    // The first user's edit stands; once it is committed the second user's
    // write goes through.
    ASSERT_TRUE(held.commit());
    const TSecondUser after = ReadAndWrite(copy.Path);
    EXPECT_EQ(after.Read, QStringLiteral("первый"));
    EXPECT_TRUE(after.WriteError.isEmpty()) << after.WriteError.toStdString();
    EXPECT_EQ(after.Rows, 1);
}

// Values of every kind reach their columns as bound, NULL included, and a
// statement that fails changes nothing and says why.
TEST(FbWrite, ValuesOfEveryKindAndFailures)
{
    TReferenceDbCopy copy;
    TFbDatabase db;
    db.SetDatabaseName(copy.Path);
    db.Open();
    EXPECT_EQ(
        db.ExecWrite(QStringLiteral("INSERT INTO TBLMOTOR (KEY1, CLASS1, TYPE1, PNOM, UNOM) VALUES (?, ?, ?, ?, ?)"),
            {500, QStringLiteral("Двигатель"), QStringLiteral("Тип 'Ё' -- \"x\""), 37.25, QVariant()}),
        1);
    QSqlQuery q(db.Connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TYPE1, PNOM, UNOM FROM TBLMOTOR WHERE KEY1 = 500")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Тип 'Ё' -- \"x\""));
    EXPECT_EQ(q.value(1).toDouble(), 37.25);
    EXPECT_TRUE(q.value(2).isNull());
    q.finish();
    EXPECT_EQ(db.ExecWrite(QStringLiteral("UPDATE TBLMOTOR SET PNOM = ? WHERE KEY1 >= ?"), {qlonglong(55), 500}), 1);
    EXPECT_EQ(db.ExecWrite(QStringLiteral("DELETE FROM TBLMOTOR WHERE KEY1 = ?"), {501}), 0);

    EXPECT_THROW(db.ExecWrite(QStringLiteral("UPDATE NO_SUCH_TABLE SET A = ?"), {1}), EDatabaseError);
    EXPECT_THROW(db.ExecWrite(QStringLiteral("UPDATE TBLMOTOR SET PNOM = ? WHERE KEY1 = ?"), {1}), EDatabaseError);
    // A duplicate key: nothing of the statement stays.
    EXPECT_THROW(db.ExecWrite(QStringLiteral("INSERT INTO TBLMOTOR (KEY1, CLASS1, TYPE1) VALUES (?, ?, ?)"),
                     {500, QStringLiteral("Двигатель"), QStringLiteral("дубль")}),
        EDatabaseError);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MAX(PNOM) FROM TBLMOTOR WHERE KEY1 = 500")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toDouble(), 55.0);
    q.finish();
    TFbDatabase closed;
    EXPECT_THROW(closed.ExecWrite(QStringLiteral("DELETE FROM TBLMOTOR"), {}), EDatabaseError);
}

} // namespace
