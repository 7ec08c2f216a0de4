#pragma once

// A statement that changes data, run on a connection of Qt SQL's Firebird
// driver through the client library's own interface, in a transaction of its
// own with the parameters the reference data asks for: read committed, the
// latest committed version of a row (rec_version), and no waiting on a row
// another transaction holds (nowait). Qt's driver starts every transaction
// with the library's defaults (a snapshot that waits on locks): an edit of a
// row another user holds would hang the form until that user ends.

#include <QString>
#include <QVariantList>

class QSqlDatabase;

namespace varnex {

// Runs sql with values bound to its "?" marks in order (a null QVariant binds
// NULL; integers, floating-point numbers and texts keep their kind) and
// commits; rolls back and raises EDatabaseError when anything fails. A row
// held by another transaction fails at once with a message that says so.
// Gives the number of rows inserted, updated or deleted.
int ExecuteWriteNoWait(const QSqlDatabase& db, const QString& sql, const QVariantList& params);

} // namespace varnex
