/*
 * Checks a read statement prepared on a database connection against Qt SQL reading the same
 * statement. The fixture opens one database copy, and QtSqlRow gives Qt SQL's first row as the
 * reference. The tests cover each readable column type, parameters of several kinds, missing rows,
 * errors, and closing the connection under a prepared statement.
 */
#include "database/fb_read_statement.h"
#include "database/fb_database.h"
#include "reference_db_copy.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::TReferenceDbCopy;

namespace {

class FbReadStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.SetDatabaseName(Copy.Path);
        Db.Open();
    }
    // What Qt SQL reads from the same statement: the reference the values
    // must equal.
    std::vector<QVariant> QtSqlRow(const QString& sql, const QVariantList& params)
    {
        QSqlQuery q(Db.Connection());
        // Forward-only is enough, because only the first row is read.
        q.setForwardOnly(true);
        EXPECT_TRUE(q.prepare(sql));
        BindValues(q, params);
        EXPECT_TRUE(q.exec());
        std::vector<QVariant> row;
        // With no row the vector stays empty, like the row ReadFirst gives when nothing is found.
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row.push_back(q.value(i));
        return row;
    }

    TReferenceDbCopy Copy;
    TFbDatabase Db;
};

} // namespace

// Every column type the catalogue may hold comes out as Qt SQL reads it:
// the same value, NULL as a null QVariant, Cyrillic text unchanged (a CHAR
// with its padding).
TEST_F(FbReadStatementTest, ValuesOfEveryReadableTypeEqualQtSqls)
{
    // The table has one column of each readable type, and ID picks the case row.
    Db.ExecWrite(
        "CREATE TABLE TYPES1 (ID INTEGER, S SMALLINT, I INTEGER, B BIGINT, N1 NUMERIC(9, 2), "
        "N2 NUMERIC(18, 4), N3 DECIMAL(4, 1), F FLOAT, D DOUBLE PRECISION, C CHAR(6), V VARCHAR(40), "
        "L BOOLEAN)",
        {});
    const struct {
        const char* What;
        QVariantList Row;
    } cases[] = {
        {"values", {1, -7, 2147483647, Q_INT64_C(-9007199254740993), 1234567.89, -12345678901234.5678, -123.4, 0.5,
                       -1e-300, QStringLiteral("Щит"), QStringLiteral("Кабель 'КГ'; \"3x16\" -- Ё"), true}},
        {"nulls", {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant(), QVariant()}},
        {"empty and false", {3, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, QString(""), QString(""), false}},
    };
    for (const auto& c : cases)
        Db.ExecWrite("INSERT INTO TYPES1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", c.Row);
    const QString sql = QStringLiteral("SELECT * FROM TYPES1 WHERE ID = ?");
    TFbReadStatement statement(Db);
    ASSERT_TRUE(statement.Prepare(sql));
    EXPECT_EQ(statement.Columns(), (QStringList{"ID", "S", "I", "B", "N1", "N2", "N3", "F", "D", "C", "V", "L"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<QVariant> row;
        ASSERT_TRUE(statement.ReadFirst({c.Row[0]}, row));
        const std::vector<QVariant> expected = QtSqlRow(sql, {c.Row[0]});
        ASSERT_EQ(row.size(), expected.size());
        for (size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(statement.Columns()[static_cast<int>(i)].toStdString());
            EXPECT_EQ(row[i].isNull(), expected[i].isNull());
            if (expected[i].metaType().id() == QMetaType::QString)
                EXPECT_EQ(row[i].toString(), expected[i].toString());
            else
                EXPECT_DOUBLE_EQ(row[i].toDouble(), expected[i].toDouble());
        }
        // C is CHAR(6), so its value comes back padded with spaces; it is trimmed before being
        // compared with the inserted text.
        EXPECT_EQ(row[9].toString().trimmed(), c.Row[9].toString());
        EXPECT_EQ(row[10].toString(), c.Row[10].toString());
        EXPECT_EQ(row[3].toLongLong(), c.Row[3].toLongLong());
    }
}

// Marks take integers, doubles, text and NULL; a row that is not there, a
// statement that cannot be prepared and the closing of the connection each
// end as they should.
TEST_F(FbReadStatementTest, ValuesMissingRowsErrorsAndClosing)
{
    TFbReadStatement statement(Db);
    ASSERT_TRUE(statement.Prepare("SELECT TYPE1, PNOM FROM TBLMOTOR WHERE KEY1 = ? AND CLASS1 = ? AND PNOM > ?"));
    std::vector<QVariant> row;
    const struct {
        QVariantList Params;
        bool Found;
    } cases[] = {
        {{1, QStringLiteral("Двигатель"), 0.5}, true},
        {{Q_INT64_C(1), QStringLiteral("Двигатель"), 54}, true},
        {{QStringLiteral("1"), QStringLiteral("Двигатель"), QStringLiteral("54.5")}, true},
        {{1, QStringLiteral("Двигатель"), 55.0}, false},
        {{1, QStringLiteral("Насос"), 0}, false},
        {{1, QVariant(), 0}, false},
    };
    // The found rows have PNOM 55, so "PNOM > 0.5", "> 54" and the text "54.5" match, and "> 55.0"
    // does not. A NULL CLASS1 matches no row, because "= NULL" is never true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Params[0].toString().toStdString() + " " + c.Params[2].toString().toStdString());
        EXPECT_EQ(statement.ReadFirst(c.Params, row), c.Found);
        EXPECT_EQ(row.size(), c.Found ? 2u : 0u);
        if (c.Found) {
            EXPECT_EQ(row[1].toDouble(), 55);
        }
    }
    // Too few parameters raises, and so does text that is no number for KEY1; neither run
    // unprepares the statement.
    EXPECT_THROW(statement.ReadFirst({1, QStringLiteral("Двигатель")}, row), EDatabaseError);
    EXPECT_THROW(statement.ReadFirst({QStringLiteral("один"), QStringLiteral("Двигатель"), 0}, row), EDatabaseError);
    EXPECT_TRUE(statement.Prepared()); // a failed run leaves it prepared
    EXPECT_TRUE(statement.ReadFirst({1, QStringLiteral("Двигатель"), 0}, row));

    TFbReadStatement wrong(Db);
    EXPECT_THROW(wrong.Prepare("SELECT * FROM NO_SUCH_TABLE"), EDatabaseError);
    EXPECT_FALSE(wrong.Prepared());
    // A column of a type it does not read: the caller reads the statement otherwise.
    EXPECT_FALSE(wrong.Prepare("SELECT CURRENT_DATE, KEY1 FROM TBLMOTOR"));
    EXPECT_FALSE(wrong.Prepared());

    // Closing the connection unprepares the statement, and ReadFirst and Prepare both raise until
    // Db is opened again; the same object can then be prepared anew.
    Db.Close();
    EXPECT_FALSE(statement.Prepared());
    EXPECT_THROW(statement.ReadFirst({1, QStringLiteral("Двигатель"), 0}, row), EDatabaseError);
    EXPECT_THROW(statement.Prepare("SELECT 1 FROM RDB$DATABASE"), EDatabaseError);
    Db.Open();
    EXPECT_TRUE(statement.Prepare("SELECT 1 FROM RDB$DATABASE"));
}
