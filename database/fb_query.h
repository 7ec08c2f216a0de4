#pragma once

#include "database/fb_database.h"
#include "platform/memory_data_set.h"

#include <QVariantList>

namespace varnex {

// A data set over a SELECT on a Firebird database. Opening runs the statement
// with its parameters, reads every row into memory and ends the statement's
// transaction, so the data set holds no lock while it is browsed. With an
// update table and its key field the records can be edited, inserted and
// deleted: each change is one statement with bound values in a transaction of
// its own. Refresh runs the statement again and stays on the record with the
// same key.
class TFbQuery : public TMemoryDataSet {
public:
    explicit TFbQuery(TFbDatabase* database = nullptr) : FDatabase(database) {}
    ~TFbQuery() override;

    TFbDatabase* Database() const { return FDatabase; }
    void SetDatabase(TFbDatabase* database);
    const QString& SQL() const { return FSQL; }
    // Raises EDatabaseError while open.
    void SetSQL(const QString& sql);
    // Values for the "?" marks of the statement, in order.
    QVariantList& Params() { return FParams; }
    void SetParams(const QVariantList& params) { FParams = params; }

    // The table the records are changed in, its key field, and the generator
    // that gives a new record its key when none is set. Names are checked as
    // identifiers (EDatabaseError). An empty table makes the data set read-only.
    void SetUpdateTable(const QString& table, const QString& keyField, const QString& generator = QString());
    const QString& UpdateTable() const { return FUpdateTable; }
    bool CanModify() const override;

    // Moves to the first record whose field has the value; false (and no move) when none has.
    bool Locate(const QString& fieldName, const QVariant& value);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void InternalPost(int record, const std::vector<QVariant>& values) override;
    void InternalInsert(int record, const std::vector<QVariant>& values) override;
    void InternalDelete(int record) override;

private:
    // Runs the statement: the fields and rows it gives.
    void Fetch(std::vector<TFieldDef>& defs, std::vector<QVariant>& values) const;
    int KeyIndex() const;
    void CheckConnected() const;

    TFbDatabase* FDatabase;
    QString FSQL;
    QVariantList FParams;
    QString FUpdateTable;
    QString FKeyField;
    QString FGenerator;
};

} // namespace varnex
