/*
 * Stores records in one flat vector of QVariant, with FStride values per record; record r, field f
 * sits at r * FStride + f. When there are no field definitions, only FRecords counts records. The
 * Internal methods are the hooks through which opening, reading, posting, inserting and deleting
 * reach this storage.
 */
#include "platform/memory_data_set.h"

#include <algorithm>

namespace varnex {

TMemoryDataSet::~TMemoryDataSet() { Close(); }

// Fields can only be added while the dataset is closed and empty, because a new field would change
// the stride of rows already stored.
void TMemoryDataSet::AddFieldDef(const QString& name, TFieldType type, int size, bool readOnly)
{
    if (Active() || StoredRecordCount() > 0)
        throw EDatabaseError(QStringLiteral("Cannot add field '%1' to a dataset that holds records").arg(name));
    FieldDefs().push_back(TFieldDef{name, type, size, readOnly});
}

// Missing values become null QVariants and extra ones are dropped. With three fields, {1, "a"}
// stores 1, "a" and a null value.
void TMemoryDataSet::AppendValues(const QVariant* values, size_t count)
{
    const size_t stride = FieldDefs().size();
    if (stride == 0) {
        ++FRecords;
    } else {
        FStride = stride;
        const size_t start = FValues.size();
        FValues.resize(start + stride);
        std::copy_n(values, std::min(count, stride), FValues.begin() + static_cast<std::ptrdiff_t>(start));
    }
    if (Active())
        DataEvent(deDataSetChange);
}

void TMemoryDataSet::AppendRecord(std::initializer_list<QVariant> values)
{
    AppendValues(values.begin(), values.size());
}

void TMemoryDataSet::AppendRecord(const std::vector<QVariant>& values) { AppendValues(values.data(), values.size()); }

// A negative count is treated as 0; capacity is count times the number of fields.
void TMemoryDataSet::ReserveRecords(int count)
{
    FValues.reserve(static_cast<size_t>(std::max(count, 0)) * FieldDefs().size());
}

void TMemoryDataSet::ClearRecords()
{
    FValues.clear();
    FStride = 0;
    FRecords = 0;
    // The pending edit is cancelled before the current index is set to -1, and only then are views
    // notified.
    if (Active()) {
        Cancel();
        SetCurrentIndex(-1);
        DataEvent(deDataSetChange);
    }
}

QVariant TMemoryDataSet::StoredValue(int record, int field) const
{
    // An index out of range in either direction gives a null QVariant.
    if (record < 0 || record >= StoredRecordCount() || field < 0 || static_cast<size_t>(field) >= FStride)
        return QVariant();
    return FValues[static_cast<size_t>(record) * FStride + static_cast<size_t>(field)];
}

// Takes over the caller's vector, laid out record after record with FieldDefs().size() values
// each. It sends no notification.
void TMemoryDataSet::SetStoredValues(std::vector<QVariant>&& values)
{
    FValues = std::move(values);
    FStride = FieldDefs().size();
    FRecords = 0;
}

void TMemoryDataSet::InternalOpen() { FStride = FieldDefs().size(); }

QVariant TMemoryDataSet::InternalGetValue(int record, int field) const { return StoredValue(record, field); }

// Overwrites the record's slots in place. Values beyond FStride are ignored, and missing ones
// leave the old values in place.
void TMemoryDataSet::InternalPost(int record, const std::vector<QVariant>& values)
{
    std::copy_n(values.begin(), std::min(values.size(), FStride),
        FValues.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(record) * FStride));
}

void TMemoryDataSet::InternalInsert(int record, const std::vector<QVariant>& values)
{
    if (FStride == 0) {
        ++FRecords;
        return;
    }
    // Builds a full row of nulls so that short input still occupies FStride slots; the insert
    // shifts all later records.
    std::vector<QVariant> row(FStride);
    std::copy_n(values.begin(), std::min(values.size(), FStride), row.begin());
    FValues.insert(
        FValues.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(record) * FStride), row.begin(), row.end());
}

void TMemoryDataSet::InternalDelete(int record)
{
    if (FStride == 0) {
        --FRecords;
        return;
    }
    // Removes exactly FStride values, which keeps every later record aligned on the stride.
    const auto first = FValues.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(record) * FStride);
    FValues.erase(first, first + static_cast<std::ptrdiff_t>(FStride));
}

} // namespace varnex
