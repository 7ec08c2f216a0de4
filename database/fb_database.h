#pragma once

// The connection to a Firebird database through Qt SQL's Firebird driver.
//
// A plain path opens the file with the embedded engine of the client library:
// no server is involved, and the file is opened exclusively. A path that names
// a host, "host:/path" or "host/port:/path", reaches a Firebird server through
// the same code. Text travels as UTF-8.

#include "platform/data_set.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

class QSqlQuery;

namespace varnex {

class TFbReadStatement;

class TFbDatabase {
public:
    TFbDatabase();
    TFbDatabase(const TFbDatabase&) = delete;
    TFbDatabase& operator=(const TFbDatabase&) = delete;
    ~TFbDatabase();

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name) { FDatabaseName = name; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& name) { FUserName = name; }
    void SetPassword(const QString& password) { FPassword = password; }

    // Loads Qt SQL's Firebird driver (and the client library with it) for
    // this connection without opening it: Open then finds it loaded. Does
    // nothing when the driver is missing (Open tells so).
    void LoadDriver();
    // Opens the connection; raises EDatabaseError with the server's reason.
    void Open();
    void Close();
    bool Connected() const;

    // The Qt SQL connection, for queries on it.
    QSqlDatabase Connection() const;

    // Runs a statement that changes data, with its values bound to the "?"
    // marks in order, in a transaction of its own (read committed, no wait on
    // a row another user holds: that fails at once): committed when it
    // succeeds, rolled back when it fails (EDatabaseError). Gives the number
    // of rows it changed.
    int ExecWrite(const QString& sql, const QVariantList& params);
    // The next value of a generator (an identifier, checked).
    int64_t GenId(const QString& generator, int step = 1);

    // The client library's handle of the open connection (for reads through
    // the library's own interface); 0 while closed.
    unsigned int NativeHandle() const;

    // A name that may stand in SQL text as an identifier: a letter, then
    // letters, digits, "_" or "$", at most 31 characters.
    static bool IsIdentifier(const QString& name);
    // A database name that names a server ("host:/path", "host/port:/path").
    static bool IsServerPath(const QString& name);

private:
    friend class TFbReadStatement;
    // The reading transaction of the connection's TFbReadStatements, started
    // on first use and ended when the connection closes (read-only and
    // read-committed). Raises EDatabaseError when it cannot be started.
    unsigned int ReadTransaction();
    void KeepStatement(TFbReadStatement* statement);
    void ForgetStatement(TFbReadStatement* statement);
    // Frees the kept statements and ends the reading transaction.
    void EndReading();

    QString FConnectionName;
    QString FDatabaseName;
    QString FUserName = QStringLiteral("SYSDBA");
    QString FPassword;
    unsigned int FReadTransaction = 0;
    std::vector<TFbReadStatement*> FStatements;
};

// The error of a Qt SQL operation as EDatabaseError: what was done, then the
// server's reason.
[[noreturn]] void RaiseSqlError(const QString& what, const QSqlQuery& query);

// Binds values to the "?" marks in order; a null QVariant binds NULL.
void BindValues(QSqlQuery& query, const QVariantList& params);

} // namespace varnex
