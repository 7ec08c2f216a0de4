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

class QSqlQuery;

namespace varnex {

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

    // A name that may stand in SQL text as an identifier: a letter, then
    // letters, digits, "_" or "$", at most 31 characters.
    static bool IsIdentifier(const QString& name);
    // A database name that names a server ("host:/path", "host/port:/path").
    static bool IsServerPath(const QString& name);

private:
    QString FConnectionName;
    QString FDatabaseName;
    QString FUserName = QStringLiteral("SYSDBA");
    QString FPassword;
};

// The error of a Qt SQL operation as EDatabaseError: what was done, then the
// server's reason.
[[noreturn]] void RaiseSqlError(const QString& what, const QSqlQuery& query);

// Binds values to the "?" marks in order; a null QVariant binds NULL.
void BindValues(QSqlQuery& query, const QVariantList& params);

} // namespace varnex
