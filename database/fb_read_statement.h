#pragma once

// A SELECT prepared once on a database's connection and run again and again
// with new values, through the Firebird client library's own interface (Qt
// SQL prepares a statement anew for every run, which costs far more than the
// run itself for a one-row read).
//
// Every run reads in the connection's reading transaction (TFbDatabase),
// which is read-only and read-committed: each run sees what is committed at
// that moment, and such a transaction holds back no garbage collection, so it
// is kept for the life of the connection. The statement is freed when the
// connection closes (or the object goes); it is prepared again on the next
// connection.

#include "platform/exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace varnex {

class TFbDatabase;

class TFbReadStatement {
public:
    explicit TFbReadStatement(TFbDatabase& database);
    ~TFbReadStatement();
    TFbReadStatement(const TFbReadStatement&) = delete;
    TFbReadStatement& operator=(const TFbReadStatement&) = delete;

    // Prepares the statement on the open connection. False when its result
    // has a column of a type this reader does not turn into values (dates,
    // times, blobs, arrays): the caller reads such a statement otherwise.
    // Raises EDatabaseError when the statement cannot be prepared (or the
    // connection is closed).
    bool Prepare(const QString& sql);
    bool Prepared() const;
    // The result's column names, in order, as the engine gives them.
    const QStringList& Columns() const { return FColumns; }

    // Runs the prepared statement with the values for its "?" marks (null,
    // integers, doubles, text) and reads its first row into row (a null
    // QVariant for NULL; integers as int or qlonglong, scaled numbers and
    // floats as double, text as QString with a CHAR's padding kept, booleans
    // as bool). False, with row empty, when there is no row. Raises
    // EDatabaseError when it is not prepared or the run fails.
    bool ReadFirst(const QVariantList& params, std::vector<QVariant>& row);

    // Frees the statement (the connection calls it before it closes).
    void Release();

private:
    struct TData;
    TFbDatabase& FDatabase;
    std::unique_ptr<TData> D;
    QStringList FColumns;
};

} // namespace varnex
