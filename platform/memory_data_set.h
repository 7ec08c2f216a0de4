#pragma once

#include "platform/data_set.h"

#include <initializer_list>

namespace varnex {

// A data set that holds its records in memory: all values in one flat array,
// a record is a run of FieldDefs().size() values. Fields are described with
// AddFieldDef before the first record; records may be added before or after
// opening. Used for tables built by the program, by tests, and as the base of
// data sets that fetch their records from elsewhere.
class TMemoryDataSet : public TDataSet {
public:
    TMemoryDataSet() = default;
    ~TMemoryDataSet() override;

    // Raises EDatabaseError while open or once records exist.
    void AddFieldDef(const QString& name, TFieldType type, int size = 0, bool readOnly = false);
    // Adds a record at the end: values in field order, missing ones null, extra
    // ones ignored. Values are kept as given (no conversion to the field kind).
    void AppendRecord(std::initializer_list<QVariant> values);
    void AppendRecord(const std::vector<QVariant>& values);
    void ReserveRecords(int count);
    // Removes every record; an open data set then stands on no record.
    void ClearRecords();
    int StoredRecordCount() const { return FStride > 0 ? static_cast<int>(FValues.size() / FStride) : FRecords; }
    // A stored value (record and field from 0), whatever the current record.
    QVariant StoredValue(int record, int field) const;

    bool IsSequenced() const override { return FSequenced; }
    void SetSequenced(bool sequenced) { FSequenced = sequenced; }

protected:
    // Puts in place every record at once (values of the records one after
    // another, FieldDefs().size() a record), without telling anybody.
    void SetStoredValues(std::vector<QVariant>&& values);

    void InternalOpen() override;
    int InternalRecordCount() const override { return StoredRecordCount(); }
    QVariant InternalGetValue(int record, int field) const override;
    void InternalPost(int record, const std::vector<QVariant>& values) override;
    void InternalInsert(int record, const std::vector<QVariant>& values) override;
    void InternalDelete(int record) override;

private:
    void AppendValues(const QVariant* values, size_t count);

    std::vector<QVariant> FValues;
    size_t FStride = 0; // fields per record, fixed by the first record
    int FRecords = 0;   // records of a data set without fields
    bool FSequenced = true;
};

} // namespace varnex
