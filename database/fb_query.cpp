/*
 * Implements a query data set that runs its SELECT through a Qt SQL connection, copies all fields
 * and rows into the in-memory base class, and writes each edit back as one UPDATE, INSERT or
 * DELETE through the database's ExecWrite. Opening and refreshing share Fetch. The edit paths find
 * the key column through KeyIndex and call the base class only after the write returns, so an
 * exception from the write leaves the stored rows as they were. Writes need SetUpdateTable to have
 * named a table and key field.
 */
#include "database/fb_query.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace varnex {

namespace {

TFieldType FieldTypeOf(const QSqlField& field)
{
    // The driver's reported value type picks the field type; any type not listed becomes
    // ftUnknown.
    switch (field.metaType().id()) {
    case QMetaType::QString: return ftString;
    case QMetaType::Short:
    case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftUnknown;
    }
}

} // namespace

TFbQuery::~TFbQuery() { Close(); }

void TFbQuery::SetDatabase(TFbDatabase* database)
{
    // Setting the same database again keeps the query open; a different one closes it first, since
    // the rows came from the old connection.
    if (FDatabase == database)
        return;
    Close();
    FDatabase = database;
}

void TFbQuery::SetSQL(const QString& sql)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change the statement of an open query"));
    FSQL = sql;
}

void TFbQuery::SetUpdateTable(const QString& table, const QString& keyField, const QString& generator)
{
    // An empty table is taken unchecked and clears key and generator, so CanModify turns false.
    // Other names are checked because they are pasted into SQL text.
    if (!table.isEmpty() && (!TFbDatabase::IsIdentifier(table) || !TFbDatabase::IsIdentifier(keyField) ||
                                (!generator.isEmpty() && !TFbDatabase::IsIdentifier(generator))))
        throw EDatabaseError(QStringLiteral("Invalid table, key field or generator name"));
    FUpdateTable = table;
    FKeyField = table.isEmpty() ? QString() : keyField;
    FGenerator = table.isEmpty() ? QString() : generator;
}

bool TFbQuery::CanModify() const { return TMemoryDataSet::CanModify() && !FUpdateTable.isEmpty(); }

void TFbQuery::CheckConnected() const
{
    if (!FDatabase || !FDatabase->Connected())
        throw EDatabaseError(QStringLiteral("The database is not connected"));
}

void TFbQuery::Fetch(std::vector<TFieldDef>& defs, std::vector<QVariant>& values) const
{
    CheckConnected();
    QSqlQuery query(FDatabase->Connection());
    // Each row is read once into values, so the driver need not keep earlier rows.
    query.setForwardOnly(true);
    if (!query.prepare(FSQL))
        RaiseSqlError(QStringLiteral("Cannot prepare the query"), query);
    BindValues(query, FParams);
    if (!query.exec())
        RaiseSqlError(QStringLiteral("The query failed"), query);
    const QSqlRecord record = query.record();
    const int count = record.count();
    defs.clear();
    defs.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QSqlField f = record.field(i);
        const TFieldType type = FieldTypeOf(f);
        // Only text fields keep a size; a length the driver reports as unknown (-1) is clamped to
        // 0.
        defs.push_back(TFieldDef{f.name(), type, type == ftString ? std::max(0, f.length()) : 0, false});
    }
    values.clear();
    while (query.next()) {
        for (int i = 0; i < count; ++i) {
            QVariant v = query.value(i);
            // Values are stored row after row in one flat vector: with 3 fields, the second value
            // of row 2 sits at 2*3+1 = 7. A null becomes an invalid QVariant.
            values.push_back(v.isNull() ? QVariant() : std::move(v));
        }
    }
    // A failing next() ends the loop just as the last row does, so the error is checked
    // afterwards.
    if (query.lastError().isValid())
        RaiseSqlError(QStringLiteral("Cannot read the query's rows"), query);
    // Ends the statement and with it the transaction it ran in.
    query.finish();
}

void TFbQuery::InternalOpen()
{
    std::vector<TFieldDef> defs;
    std::vector<QVariant> values;
    Fetch(defs, values);
    FieldDefs() = std::move(defs);
    SetStoredValues(std::move(values));
    TMemoryDataSet::InternalOpen();
}

void TFbQuery::InternalClose() { SetStoredValues({}); }

int TFbQuery::KeyIndex() const
{
    for (int i = 0; i < static_cast<int>(FieldDefs().size()); ++i)
        if (FieldDefs()[static_cast<size_t>(i)].Name.compare(FKeyField, Qt::CaseInsensitive) == 0)
            return i;
    throw EDatabaseError(QStringLiteral("The query has no key field %1").arg(FKeyField));
}

void TFbQuery::InternalRefresh()
{
    const int current = CurrentIndex();
    QVariant key;
    int keyIndex = -1;
    // The current record's key is read before the rows are reloaded, so the cursor can return to
    // that record even if rows moved. Without an update key field, a column named KEY1 serves when
    // present.
    if (!FKeyField.isEmpty() && current >= 0) {
        keyIndex = KeyIndex();
        key = StoredValue(current, keyIndex);
    } else {
        for (size_t i = 0; i < FieldDefs().size() && keyIndex < 0; ++i)
            if (FieldDefs()[i].Name.compare(QLatin1String("KEY1"), Qt::CaseInsensitive) == 0)
                keyIndex = static_cast<int>(i);
        if (keyIndex >= 0 && current >= 0)
            key = StoredValue(current, keyIndex);
    }
    std::vector<TFieldDef> defs;
    std::vector<QVariant> values;
    Fetch(defs, values);
    // The existing field definitions are kept, so the new result must give the same names and
    // types in the same order.
    bool sameFields = defs.size() == FieldDefs().size();
    for (size_t i = 0; sameFields && i < defs.size(); ++i)
        sameFields = defs[i].Name == FieldDefs()[i].Name && defs[i].DataType == FieldDefs()[i].DataType;
    if (!sameFields)
        throw EDatabaseError(QStringLiteral("The query's fields changed; close and open it again"));
    SetStoredValues(std::move(values));
    // With no key, or no row holding it any more, the old index is kept.
    int index = current;
    if (key.isValid() && keyIndex >= 0) {
        for (int r = 0; r < StoredRecordCount(); ++r)
            if (StoredValue(r, keyIndex) == key) {
                index = r;
                break;
            }
    }
    SetCurrentIndex(index);
}

bool TFbQuery::Locate(const QString& fieldName, const QVariant& value)
{
    const TField* field = FieldByName(fieldName);
    CheckBrowseMode();
    for (int r = 0; r < StoredRecordCount(); ++r)
        if (StoredValue(r, field->Index()) == value) {
            // Record numbers are one-based, so stored row r is record r + 1.
            SetRecNo(r + 1);
            return true;
        }
    return false;
}

void TFbQuery::InternalPost(int record, const std::vector<QVariant>& values)
{
    CheckConnected();
    const int keyIndex = KeyIndex();
    QStringList sets;
    QVariantList params;
    // The key is set too: an edited key moves the row, which is found by the
    // key it had.
    for (size_t i = 0; i < FieldDefs().size(); ++i) {
        // Read-only fields are left out of the SET list.
        if (FieldDefs()[i].ReadOnly)
            continue;
        if (!TFbDatabase::IsIdentifier(FieldDefs()[i].Name))
            throw EDatabaseError(QStringLiteral("Invalid field name \"%1\"").arg(FieldDefs()[i].Name));
        sets << FieldDefs()[i].Name + QStringLiteral(" = ?");
        params << values[i];
    }
    // The last parameter is the key as stored before the edit, matching the final mark of the
    // WHERE clause.
    params << StoredValue(record, keyIndex);
    // Zero changed rows means no row had that key any more. When every field is read-only, no
    // statement runs and only the stored values change.
    if (!sets.isEmpty() && FDatabase->ExecWrite(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                                    .arg(FUpdateTable, sets.join(QStringLiteral(", ")), FKeyField),
                               params) == 0)
        throw EDatabaseError(QStringLiteral("The record is no longer in table %1; refresh the data").arg(FUpdateTable));
    TMemoryDataSet::InternalPost(record, values);
}

void TFbQuery::InternalInsert(int record, const std::vector<QVariant>& values)
{
    CheckConnected();
    const int keyIndex = KeyIndex();
    std::vector<QVariant> row = values;
    QVariant& key = row[static_cast<size_t>(keyIndex)];
    // Only a missing or null key is taken from the generator, narrowed to int, and it is written
    // into the row so the stored record holds it too.
    if ((!key.isValid() || key.isNull()) && !FGenerator.isEmpty())
        key = QVariant(static_cast<int>(FDatabase->GenId(FGenerator)));
    QStringList names;
    QStringList marks;
    QVariantList params;
    // Every field is inserted, read-only ones included.
    for (size_t i = 0; i < FieldDefs().size(); ++i) {
        if (!TFbDatabase::IsIdentifier(FieldDefs()[i].Name))
            throw EDatabaseError(QStringLiteral("Invalid field name \"%1\"").arg(FieldDefs()[i].Name));
        names << FieldDefs()[i].Name;
        marks << QStringLiteral("?");
        params << row[i];
    }
    FDatabase->ExecWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(FUpdateTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params);
    TMemoryDataSet::InternalInsert(record, row);
}

void TFbQuery::InternalDelete(int record)
{
    CheckConnected();
    const int keyIndex = KeyIndex();
    FDatabase->ExecWrite(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(FUpdateTable, FKeyField), {StoredValue(record, keyIndex)});
    // The in-memory record is removed once the statement returns, whatever number of rows it
    // changed.
    TMemoryDataSet::InternalDelete(record);
}

} // namespace varnex
