/*
 * Runs one data-changing SQL statement on the attachment behind a Qt Firebird connection, calling
 * the client library directly in a write transaction of its own that does not wait for locks.
 * ExecuteWriteNoWait starts the transaction, prepares the statement, describes and binds each
 * parameter, executes, counts the changed rows, frees the statement and commits. On a failure it
 * frees what was made, rolls back and throws, with a separate message when another transaction
 * holds or changed the row.
 */
#include "database/fb_write.h"

#include "database/fb_client.h"
#include "platform/data_set.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnex {

namespace {

// Read committed, the latest committed version of a row, no waiting.
const char WriteTransaction[] = {
    isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};

// Set as the subtype of text parameters, so the server reads their bytes in this character set.
const short Utf8CharacterSet = 4;

struct TStatus {
    ISC_STATUS_ARRAY Vector{};
    bool Failed() const { return FbFailed(Vector); }
    // Another transaction holds the row (or changed it since ours began).
    bool Conflict() const
    {
        // Each cluster begins with its kind; in an isc_arg_gds cluster the next word is the error
        // code, so a vector starting {isc_arg_gds, isc_lock_conflict} matches at i = 0.
        for (int i = 0; i + 1 < ISC_STATUS_LENGTH && Vector[i] != isc_arg_end;) {
            const ISC_STATUS code = Vector[i + 1];
            if (Vector[i] == isc_arg_gds &&
                (code == isc_lock_conflict || code == isc_update_conflict || code == isc_deadlock))
                return true;
            // A counted string takes three words, every other argument two.
            i += Vector[i] == isc_arg_cstring ? 3 : 2;
        }
        return false;
    }
    QString Text(const TFbClient& client) const
    {
        QStringList parts;
        char buffer[1024];
        const ISC_STATUS* p = Vector;
        // Each message is trimmed, and the messages are joined into one line.
        while (client.Interpret(buffer, sizeof buffer, &p) > 0)
            parts << QString::fromUtf8(buffer).trimmed();
        return parts.join(QStringLiteral(". "));
    }
};

// The attachment of a connection of Qt's Firebird driver.
isc_db_handle Attachment(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver's handle is used only when its size equals a database handle's; otherwise 0 is
    // returned and the caller reports no connection.
    if (!handle.isValid() || handle.metaType().sizeOf() != static_cast<qsizetype>(sizeof(isc_db_handle)))
        return 0;
    isc_db_handle value = 0;
    // The bytes are copied out of the variant's storage, so its exact registered type does not
    // matter.
    std::memcpy(&value, handle.constData(), sizeof value);
    return value;
}

// Binds one value to a parameter the statement described: the value's own
// kind, which the server converts to the parameter's.
void Bind(XSQLVAR& var, const QVariant& value, QByteArray& data, short& indicator)
{
    var.sqlind = &indicator;
    var.sqlscale = 0;
    if (!value.isValid() || value.isNull()) {
        indicator = -1;
        var.sqltype = static_cast<short>(var.sqltype | 1);
        // A null still gets an 8-byte zeroed buffer, so sqldata points at real memory.
        data = QByteArray(8, '\0');
        var.sqldata = data.data();
        return;
    }
    indicator = 0;
    // A BOOLEAN parameter takes a bool as itself: the server converts no
    // number to a BOOLEAN. Any other parameter takes it as a number.
    if (value.metaType().id() == QMetaType::Bool && (var.sqltype & ~1) == SQL_BOOLEAN) {
        data = QByteArray(1, value.toBool() ? '\1' : '\0');
        var.sqltype = SQL_BOOLEAN + 1;
        var.sqlsubtype = 0;
        var.sqllen = 1;
        var.sqldata = data.data();
        return;
    }
    // A bool bound to a parameter that is not BOOLEAN goes on as the integer 0 or 1.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const ISC_INT64 v = value.toLongLong();
        data = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
        var.sqltype = SQL_INT64 + 1;
        var.sqlsubtype = 0;
        var.sqllen = sizeof v;
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        data = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
        var.sqltype = SQL_DOUBLE + 1;
        var.sqlsubtype = 0;
        var.sqllen = sizeof v;
        break;
    }
    default:
        data = value.toString().toUtf8();
        // sqllen is a short, so longer text cannot be described.
        if (data.size() > 32765)
            throw EDatabaseError(QStringLiteral("Слишком длинный текст для записи в базу данных"));
        var.sqltype = SQL_TEXT + 1;
        var.sqlsubtype = Utf8CharacterSet;
        var.sqllen = static_cast<short>(data.size());
        break;
    }
    // The bytes stay owned by data, so the caller keeps it alive and unchanged until Execute.
    var.sqldata = data.data();
}

// Rows inserted, updated or deleted by the statement.
int ChangedRows(const TFbClient& client, isc_stmt_handle& statement)
{
    TStatus status;
    const char items[] = {isc_info_sql_records};
    char buffer[128] = {};
    client.SqlInfo(status.Vector, &statement, sizeof items, items, sizeof buffer, buffer);
    if (status.Failed() || buffer[0] != isc_info_sql_records)
        return 0;
    int rows = 0;
    // The reply starts with the item and a two-byte length, so sub-items begin at byte 3, each as
    // a code, a two-byte length and its value.
    const char* p = buffer + 3;
    const char* const end = buffer + sizeof buffer;
    // Three bytes must remain for a code and its length before they are read.
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p++;
        const int length = client.VaxInteger(p, 2);
        p += 2;
        if (length < 0 || p + length > end)
            break;
        const int value = client.VaxInteger(p, static_cast<short>(length));
        p += length;
        // Select counts are not added, so a SELECT gives 0.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            rows += value;
    }
    return rows;
}

} // namespace

int ExecuteWriteNoWait(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    const TFbClient* client = FbClient();
    isc_db_handle attachment = db.isOpen() ? Attachment(db) : 0;
    if (!db.isOpen() || attachment == 0)
        throw EDatabaseError(QStringLiteral("База данных не подключена"));
    if (!client)
        throw EDatabaseError(QStringLiteral("Клиентская библиотека Firebird (libfbclient.so.2) не загружена"));

    TStatus status;
    isc_tr_handle transaction = 0;
    isc_stmt_handle statement = 0;
    // The message and the conflict check are taken before the cleanup calls, which use a status of
    // their own; the lambda always throws.
    const auto fail = [&](const QString& what) {
        const QString reason = status.Text(*client);
        const bool conflict = status.Conflict();
        TStatus quiet;
        if (statement)
            client->FreeStatement(quiet.Vector, &statement, DSQL_drop);
        if (transaction)
            client->RollbackTransaction(quiet.Vector, &transaction);
        if (conflict)
            throw EDatabaseError(QStringLiteral("Запись изменяет другой пользователь: изменение не сохранено, "
                                                "повторите его позже.\n") +
                                 reason);
        throw EDatabaseError(what + QStringLiteral(": ") + reason);
    };

    client->StartTransaction(
        status.Vector, &transaction, 1, &attachment, static_cast<short>(sizeof WriteTransaction), WriteTransaction);
    if (status.Failed())
        fail(QStringLiteral("Не удалось начать транзакцию"));
    client->AllocateStatement(status.Vector, &attachment, &statement);
    if (status.Failed())
        fail(QStringLiteral("Не удалось подготовить оператор"));
    const QByteArray text = sql.toUtf8();
    // No output area is given because a write statement gives no rows.
    client->Prepare(status.Vector, &transaction, &statement, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    if (status.Failed())
        fail(QStringLiteral("Не удалось подготовить оператор"));

    const int count = static_cast<int>(params.size());
    // A vector holds the area so it is freed on every exit; it has room for at least one variable
    // even with no parameters.
    std::vector<char> area(XSQLDA_LENGTH(std::max(count, 1)));
    auto* in = reinterpret_cast<XSQLDA*>(area.data());
    in->version = SQLDA_VERSION1;
    in->sqln = static_cast<short>(std::max(count, 1));
    client->DescribeBind(status.Vector, &statement, SQLDA_VERSION1, in);
    if (status.Failed())
        fail(QStringLiteral("Не удалось подготовить оператор"));
    // The status shows no error here, so cleanup is done by hand before throwing.
    if (in->sqld != count) {
        TStatus quiet;
        client->FreeStatement(quiet.Vector, &statement, DSQL_drop);
        client->RollbackTransaction(quiet.Vector, &transaction);
        throw EDatabaseError(QStringLiteral("Оператору нужно значений: %1, передано: %2").arg(in->sqld).arg(count));
    }
    std::vector<QByteArray> data(static_cast<size_t>(count));
    std::vector<short> indicators(static_cast<size_t>(count));
    // Bind throws on over-long text; the statement and transaction are released before the
    // exception goes on.
    try {
        for (int i = 0; i < count; ++i)
            Bind(in->sqlvar[i], params[i], data[static_cast<size_t>(i)], indicators[static_cast<size_t>(i)]);
    } catch (...) {
        TStatus quiet;
        client->FreeStatement(quiet.Vector, &statement, DSQL_drop);
        client->RollbackTransaction(quiet.Vector, &transaction);
        throw;
    }
    // With no parameters, no input area is passed.
    client->Execute(status.Vector, &transaction, &statement, SQLDA_VERSION1, count > 0 ? in : nullptr);
    if (status.Failed())
        fail(QStringLiteral("Оператор не выполнен"));
    // Rows are counted while the statement still exists, since the info call needs its handle.
    const int rows = ChangedRows(*client, statement);
    client->FreeStatement(status.Vector, &statement, DSQL_drop);
    // Cleared so a later fail does not free the statement a second time.
    statement = 0;
    if (status.Failed())
        fail(QStringLiteral("Оператор не выполнен"));
    // A failed commit goes through fail, which rolls the transaction back.
    client->CommitTransaction(status.Vector, &transaction);
    if (status.Failed())
        fail(QStringLiteral("Не удалось подтвердить изменение"));
    return rows;
}

} // namespace varnex
