/*
 * Manages a named Qt SQL connection through the QIBASE driver. Beside it, a read-only transaction
 * is started through the client library on that connection's native handle and shared by the
 * registered TFbReadStatement objects. Close first releases those statements and commits that
 * transaction, then closes the Qt connection, so reading never outlives the handle it runs on.
 * Writes go to ExecuteWriteNoWait, and generator values come from a GEN_ID query.
 */
#include "database/fb_database.h"

#include "database/fb_client.h"
#include "database/fb_read_statement.h"
#include "database/fb_write.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>

namespace varnex {

namespace {

const char* const DriverName = "QIBASE";
// The engine's text for a file that the engine of another process holds open
// (isc_already_opened; the status's first code is the general I/O error).
const char* const HeldByAnotherEngine = "already opened with engine instance";

// Falls back from the database text to the driver text to the combined text, and is empty only
// when all three are blank; Open relies on that empty result to pick its generic message.
QString SqlErrorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// The atomic counter gives each TFbDatabase its own name, for example "varnex-firebird-0" and then
// "varnex-firebird-1". Qt keys connections by name, so two objects with the same name would share
// one connection.
QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("varnex-firebird-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

void RaiseSqlError(const QString& what, const QSqlQuery& query)
{
    throw EDatabaseError(what + QStringLiteral(": ") + SqlErrorText(query.lastError()));
}

void BindValues(QSqlQuery& query, const QVariantList& params)
{
    // Positional binding: element i goes to the i-th "?" mark.
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(static_cast<int>(i), params[i]);
}

TFbDatabase::TFbDatabase() : FConnectionName(NewConnectionName()) {}

TFbDatabase::~TFbDatabase()
{
    // Closing before removing ends the reading transaction and statements while the connection
    // they use still exists.
    Close();
    if (QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::removeDatabase(FConnectionName);
}

QSqlDatabase TFbDatabase::Connection() const
{
    // Passing false to database() means asking for the connection never reopens a closed one.
    return QSqlDatabase::contains(FConnectionName) ? QSqlDatabase::database(FConnectionName, false) : QSqlDatabase();
}

bool TFbDatabase::Connected() const { return Connection().isOpen(); }

void TFbDatabase::LoadDriver()
{
    // Registers the connection without opening it; Open then finds the name and reuses it.
    if (!QSqlDatabase::contains(FConnectionName) && QSqlDatabase::isDriverAvailable(QLatin1String(DriverName)))
        QSqlDatabase::addDatabase(QLatin1String(DriverName), FConnectionName);
}

void TFbDatabase::Open()
{
    // Closing first drops any reading transaction that belongs to a previous open.
    Close();
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(DriverName)))
        throw EDatabaseError(QStringLiteral("The Firebird driver of Qt SQL (QIBASE) is not installed"));
    QSqlDatabase db = QSqlDatabase::contains(FConnectionName)
                          ? QSqlDatabase::database(FConnectionName, false)
                          : QSqlDatabase::addDatabase(QLatin1String(DriverName), FConnectionName);
    // The whole name goes to the client library, which tells a server path
    // ("host:path", "host/port:path") from a file for the embedded engine.
    db.setHostName(QString());
    db.setDatabaseName(FDatabaseName);
    db.setUserName(FUserName);
    db.setPassword(FPassword);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // On failure the reason is taken first, and the connection stays registered but closed, so the
    // next Open reuses it.
    if (!db.open()) {
        const QString reason = SqlErrorText(db.lastError());
        db.close();
        // The embedded engine holds a file it has open locked against every
        // other process, whoever runs it and whatever its lock folder.
        if (reason.contains(QLatin1String(HeldByAnotherEngine), Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("база данных занята другой программой: встроенный сервер базы данных "
                                                "даёт файл только одной программе за раз; закройте её или поставьте "
                                                "общий справочник на сервер базы данных\n") +
                                 reason);
        // An empty reason gets a generic message.
        throw EDatabaseError(reason.isEmpty() ? QStringLiteral("Cannot open the database") : reason);
    }
}

void TFbDatabase::Close()
{
    // The reading transaction was started on this connection's native handle, so it is committed
    // before the handle goes away.
    EndReading();
    if (QSqlDatabase::contains(FConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        if (db.isOpen())
            db.close();
    }
}

unsigned int TFbDatabase::NativeHandle() const
{
    const QSqlDatabase db = Connection();
    if (!db.isOpen() || !db.driver())
        return 0;
    const QVariant handle = db.driver()->handle();
    // A driver handle of any other type gives 0, which ReadTransaction treats as not connected.
    return handle.metaType() == QMetaType::fromType<unsigned int>() ? handle.toUInt() : 0;
}

unsigned int TFbDatabase::ReadTransaction()
{
    // Cached: every call until EndReading returns the same handle.
    if (FReadTransaction != 0)
        return FReadTransaction;
    const TFbClient* client = FbClient();
    isc_db_handle database = NativeHandle();
    if (!client || database == 0)
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    // Read-only and read-committed: each statement sees what is committed
    // when it runs, and the engine counts such a transaction as committed
    // from its start, so it holds back no garbage collection however long it
    // stays.
    static char parameters[] = {
        isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    // Zero-filled, so FbFailed sees no error unless the call writes one.
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = 0;
    client->StartTransaction(
        status, &transaction, 1, &database, static_cast<unsigned short>(sizeof parameters), parameters);
    // A zero handle counts as failure even with a clean status.
    if (FbFailed(status) || transaction == 0)
        throw EDatabaseError(QStringLiteral("Cannot start a transaction for reading"));
    FReadTransaction = transaction;
    return FReadTransaction;
}

void TFbDatabase::KeepStatement(TFbReadStatement* statement)
{
    // A statement registered twice keeps a single entry, so EndReading releases it once.
    if (std::find(FStatements.begin(), FStatements.end(), statement) == FStatements.end())
        FStatements.push_back(statement);
}

void TFbDatabase::ForgetStatement(TFbReadStatement* statement)
{
    // The erase-remove idiom drops every copy of the pointer; an unknown pointer changes nothing.
    FStatements.erase(std::remove(FStatements.begin(), FStatements.end(), statement), FStatements.end());
}

void TFbDatabase::EndReading()
{
    std::vector<TFbReadStatement*> statements;
    // Swapping first leaves the member empty while the statements are released, so a call back
    // into ForgetStatement edits the empty vector, not the list being walked.
    statements.swap(FStatements);
    for (TFbReadStatement* statement : statements)
        statement->Release();
    if (FReadTransaction != 0) {
        ISC_STATUS_ARRAY status{};
        isc_tr_handle transaction = FReadTransaction;
        if (const TFbClient* client = FbClient())
            client->CommitTransaction(status, &transaction);
        // The handle is cleared whatever the commit returns, and also when the library is missing,
        // so the next ReadTransaction starts a new transaction.
        FReadTransaction = 0;
    }
}

int TFbDatabase::ExecWrite(const QString& sql, const QVariantList& params)
{
    return ExecuteWriteNoWait(Connection(), sql, params);
}

int64_t TFbDatabase::GenId(const QString& generator, int step)
{
    // The name is pasted into the SQL text, so it must pass the identifier check first. For
    // example, GenId("G_ID", 1) runs "SELECT GEN_ID(G_ID, 1) FROM RDB$DATABASE".
    if (!IsIdentifier(generator))
        throw EDatabaseError(QStringLiteral("Invalid generator name \"%1\"").arg(generator));
    QSqlDatabase db = Connection();
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    // A generator step is outside every transaction; the statement's own one ends here.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(step)))
        RaiseSqlError(QStringLiteral("Cannot prepare the statement"), query);
    if (!query.exec() || !query.next())
        RaiseSqlError(QStringLiteral("Cannot take a value of generator %1").arg(generator), query);
    const int64_t value = query.value(0).toLongLong();
    // The value is copied out before finish frees the result.
    query.finish();
    return value;
}

bool TFbDatabase::IsIdentifier(const QString& name)
{
    // One letter, then up to 30 more characters, gives at most 31. "A1$" matches, while "1A" and
    // "_A" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return pattern.match(name).hasMatch();
}

bool TFbDatabase::IsServerPath(const QString& name)
{
    // "host:path" or "host/port:path"; a lone drive letter ("C:") is not a host.
    static const QRegularExpression pattern(QStringLiteral("^[^:/\\\\]{2,}(/[0-9A-Za-z_]+)?:"));
    // "srv:/db/x.fdb" and "srv/3050:/x" match. "C:\x.fdb" has only one character before the colon,
    // and "/var/x.fdb" starts with a slash, so neither matches.
    return pattern.match(name).hasMatch();
}

} // namespace varnex
