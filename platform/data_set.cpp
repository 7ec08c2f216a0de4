/*
 * Implements fields, data sets, data sources and data links. A data set keeps a current index over
 * records that descendants supply, plus an edit buffer holding one value per field for the record
 * being edited or inserted. Fields read through RecordValue, which serves the edit buffer for that
 * record and otherwise asks the descendant. Every change goes out through DataEvent to each data
 * source, then to each of its links. Each link turns the events into virtual calls and moves its
 * window of records so the current one stays inside it.
 */
#include "platform/data_set.h"

#include "platform/float_text.h"
#include "platform/format_float.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnex {

namespace {

// The kinds that keep their Size and take any value as text.
bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftFmtMemo;
}

bool IsIntegerType(TFieldType type) { return type == ftSmallint || type == ftInteger || type == ftLargeint; }

bool IsNumberType(TFieldType type) { return IsIntegerType(type) || type == ftFloat; }

[[noreturn]] void InvalidInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Trims, then reads base 10. Empty text, a fraction or a value beyond 64 bits raises
// EConvertError; for example " 42 " gives 42 and "4.2" raises.
int64_t ParseInteger(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        InvalidInteger(text);
    return v;
}

// std::nearbyint follows the current rounding mode, to nearest even by default: 2.5 gives 2 and
// 3.5 gives 4.
int64_t FloatToInteger(double v)
{
    // Round half to even, as the integer value of a float field.
    const double r = std::nearbyint(v);
    // NaN, infinities and values past about ±9.2e18 are rejected, so the cast below stays within
    // the 64-bit range.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18)
        InvalidInteger(FormatInvariantFloat(v));
    return static_cast<int64_t>(r);
}

} // namespace

// ---------------------------------------------------------------------------
// TField

TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : FDataSet(dataSet), FIndex(index), FFieldName(def.Name), FDataType(def.DataType),
      FSize(IsStringType(def.DataType) ? def.Size : 0),
      FAlignment(IsNumberType(def.DataType) ? taRightJustify : taLeftJustify), FReadOnly(def.ReadOnly)
{}

// A width of 0 or more set by SetDisplayWidth wins over the kind's default; the initial -1 means
// use the default. A string field of size 0 gives 20.
int TField::DisplayWidth() const
{
    if (FDisplayWidth >= 0)
        return FDisplayWidth;
    switch (FDataType) {
    case ftString:
    case ftWideString: return FSize > 0 ? FSize : 20;
    case ftSmallint: return 6;
    case ftInteger: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDateTime: return 18;
    default: return 10;
    }
}

QVariant TField::Value() const { return FDataSet->RecordValue(FDataSet->FActiveRecord, FIndex); }

void TField::SetValue(const QVariant& value) { FDataSet->SetFieldValue(this, value); }

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

// Turns a stored value into the field's kind, raising EConvertError when it cannot. Null stays
// null. String kinds store text, with a double formatted so it uses "." whatever the locale.
QVariant TField::Convert(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    if (IsStringType(FDataType)) {
        if (value.typeId() == QMetaType::Double)
            return FormatInvariantFloat(value.toDouble());
        return value.toString();
    }
    switch (FDataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        int64_t v;
        // Text is parsed, a float is rounded half to even, and any other value goes through
        // toLongLong.
        if (isText)
            v = ParseInteger(value.toString());
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            v = FloatToInteger(value.toDouble());
        else
            v = value.toLongLong();
        if (FDataType == ftLargeint)
            return QVariant(static_cast<qlonglong>(v));
        // A smallint or integer field must fit its width: 40000 into an ftSmallint field raises,
        // while ftLargeint takes any 64-bit value.
        const int64_t lo =
            FDataType == ftSmallint ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
        const int64_t hi =
            FDataType == ftSmallint ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
        if (v < lo || v > hi)
            InvalidInteger(QString::number(v));
        return QVariant(static_cast<int>(v));
    }
    case ftFloat:
        if (isText)
            return ParseInvariantFloatOrThrow(value.toString());
        return value.toDouble();
    case ftBoolean:
        // Accepts true, false, 1 or 0 after trimming, with the words in any case; other text
        // raises.
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
                return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
                return false;
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(t));
        }
        return value.toBool();
    // Date, time and binary kinds are stored as given, without conversion.
    default: return value;
    }
}

// Formats by the stored value's own type: floats as invariant text, booleans as "True" or "False",
// null as an empty string.
QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FormatInvariantFloat(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Null gives 0; text is parsed as invariant text and raises EConvertError when it is not a number.
double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return ParseInvariantFloatOrThrow(v.toString());
    return v.toDouble();
}

int64_t TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: return ParseInteger(v.toString());
    case QMetaType::Double:
    case QMetaType::Float: return FloatToInteger(v.toDouble());
    default: return v.toLongLong();
    }
}

int32_t TField::AsInteger() const
{
    const int64_t v = AsLargeInt();
    // A value outside the 32-bit range raises rather than wrapping.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        InvalidInteger(QString::number(v));
    return static_cast<int32_t>(v);
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return false;
    // Convert first turns the value into the field's own kind, so the result follows that kind: an
    // integer field gives true for any non-zero value. Conversion errors raise.
    return Convert(v).toBool();
}

void TField::SetAsString(const QString& text) { SetValue(text); }

QString TField::DisplayText() const { return AsString(); }

QString TField::EditText() const { return AsString(); }

// OnSetText, when set, takes the text and nothing else happens. Blank text clears every kind
// except the string kinds. Float text goes through ParseUserFloat. Other text is stored as text
// and converted by Convert inside SetFieldValue.
void TField::SetEditText(const QString& text)
{
    if (OnSetText) {
        OnSetText(this, text);
        return;
    }
    if (!IsStringType(FDataType) && text.trimmed().isEmpty()) {
        Clear();
        return;
    }
    if (FDataType == ftFloat) {
        const std::optional<double> v = ParseUserFloat(text);
        if (!v)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        SetValue(*v);
        return;
    }
    SetValue(text);
}

// Checks one character without regard to its place, so "1-2" passes key by key; only the parse on
// storing rejects it.
bool TField::IsValidChar(QChar ch) const
{
    if (IsIntegerType(FDataType))
        return ch.isDigit() || ch == u'+' || ch == u'-';
    if (FDataType == ftFloat)
        return ch.isDigit() || ch == u'+' || ch == u'-' || ch == u'.' || ch == u',' || ch == u'e' || ch == u'E';
    return true;
}

// Calculated and look-up fields never count as modifiable.
bool TField::CanModify() const { return !FReadOnly && FFieldKind == fkData && FDataSet->CanModify(); }

void TField::FocusControl() { FDataSet->DataEvent(deFocusControl, this); }

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // The links of every source forget this data set.
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources)
        source->SetDataSet(nullptr);
}

void TDataSet::CheckActive() const
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckEditing() const
{
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// Sends deUpdateState only when the state actually changes.
void TDataSet::SetState(TDataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    DataEvent(deUpdateState);
}

// Each field's index is its definition's position. That index addresses both the edit buffer and
// InternalGetValue.
void TDataSet::CreateFields()
{
    FFields.clear();
    FFields.reserve(FFieldDefs.size());
    for (size_t i = 0; i < FFieldDefs.size(); ++i)
        FFields.push_back(std::make_unique<TField>(this, FFieldDefs[i], static_cast<int>(i)));
}

void TDataSet::Open()
{
    if (FActive)
        return;
    FFields.clear();
    // InternalOpen may fill FieldDefs itself, so the fields are made only after it returns.
    try {
        InternalOpen();
        CreateFields();
    } catch (...) {
        FFields.clear();
        // Close errors are swallowed here so that the error from opening is the one rethrown;
        // FActive is still false.
        try {
            InternalClose();
        } catch (...) {}
        throw;
    }
    FActive = true;
    FState = dsBrowse;
    FModified = false;
    FEditBuffer.clear();
    // An empty data set opens with no current record (-1) and both BOF and EOF set.
    FCurrent = InternalRecordCount() > 0 ? 0 : -1;
    FActiveRecord = FCurrent;
    FBof = true;
    FEof = FCurrent < 0;
    DataEvent(deUpdateState);
}

void TDataSet::Close()
{
    if (!FActive)
        return;
    // The state turns inactive before the event so links deactivate; the fields are freed only
    // after the links have heard.
    FEditBuffer.clear();
    FModified = false;
    FActive = false;
    FState = dsInactive;
    DataEvent(deUpdateState);
    InternalClose();
    FFields.clear();
    FCurrent = -1;
    FActiveRecord = -1;
    FBof = FEof = true;
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FFields[static_cast<size_t>(index)].get();
}

// A linear search; with duplicate names, the first match wins.
TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

int TDataSet::RecordCount() const
{
    if (!FActive)
        return 0;
    // A pending insert counts as one record more than the descendant holds.
    return InternalRecordCount() + (FState == dsInsert ? 1 : 0);
}

QVariant TDataSet::RecordValue(int record, int field) const
{
    if (!FActive || record < 0 || record >= RecordCount())
        return QVariant();
    // Maps the fields' record numbers onto kept records. With 3 kept records and an insert at 1,
    // record 1 is the buffer, record 2 is kept record 1 and record 0 is kept record 0.
    if (FState == dsInsert) {
        if (record == FInsertIndex)
            return FEditBuffer[static_cast<size_t>(field)];
        if (record > FInsertIndex)
            --record;
    } else if (FState == dsEdit && record == FCurrent) {
        return FEditBuffer[static_cast<size_t>(field)];
    }
    return InternalGetValue(record, field);
}

void TDataSet::SetFieldValue(TField* field, const QVariant& value)
{
    CheckEditing();
    if (!field->CanModify())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    // Convert runs before the buffer changes, so a value that does not convert leaves the record
    // as it was.
    FEditBuffer[static_cast<size_t>(field->Index())] = field->Convert(value);
    FModified = true;
    DataEvent(deFieldChange, field);
}

// Resetting FActiveRecord also drops any record a link was pointing the fields at.
void TDataSet::ClampCurrent()
{
    const int n = RecordCount();
    if (n == 0)
        FCurrent = -1;
    else
        FCurrent = std::clamp(FCurrent, 0, n - 1);
    FActiveRecord = FCurrent;
}

// Sends no event. BOF and EOF are set only when the data set is empty and are otherwise left as
// they were.
void TDataSet::SetCurrentIndex(int index)
{
    FCurrent = index;
    ClampCurrent();
    if (FCurrent < 0)
        FBof = FEof = true;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    // A pending edit is posted or cancelled before the move.
    CheckBrowseMode();
    const int n = RecordCount();
    if (n == 0)
        return;
    // Record numbers are clamped: with 10 records, 0 gives index 0 and 99 gives index 9. An
    // unchanged index sends nothing.
    const int index = std::clamp(recNo - 1, 0, n - 1);
    if (index == FCurrent)
        return;
    FCurrent = FActiveRecord = index;
    FBof = FEof = false;
    DataEvent(deDataSetChange);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    // BOF is set even when records exist, since First counts as reaching the start.
    FCurrent = RecordCount() > 0 ? 0 : -1;
    FActiveRecord = FCurrent;
    FBof = true;
    FEof = FCurrent < 0;
    DataEvent(deDataSetChange);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    FCurrent = RecordCount() - 1;
    FActiveRecord = FCurrent;
    FEof = true;
    FBof = FCurrent < 0;
    DataEvent(deDataSetChange);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    if (distance == 0)
        return 0;
    // Distance 0 returns before this, so it never posts a pending edit.
    CheckBrowseMode();
    const int n = RecordCount();
    if (n == 0) {
        FBof = FEof = true;
        return 0;
    }
    // A move towards a side already reached does nothing and gives 0.
    if ((distance > 0 && FEof) || (distance < 0 && FBof))
        return 0;
    FBof = FEof = false;
    // Computed in 64 bits so a huge distance cannot overflow. With 10 records and the current
    // record at 7, MoveBy(5) wants 12 and clamps to 9. It returns 2 and sets EOF, so a following
    // MoveBy(1) gives 0.
    const int64_t wanted = static_cast<int64_t>(FCurrent) + distance;
    const int target = static_cast<int>(std::clamp<int64_t>(wanted, 0, n - 1));
    const int moved = target - FCurrent;
    if (distance > 0 && moved < distance)
        FEof = true;
    if (distance < 0 && moved > distance)
        FBof = true;
    if (moved != 0) {
        FCurrent = FActiveRecord = target;
        DataEvent(deDataSetScroll);
    }
    return moved;
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    // With no record to edit, editing starts an append instead.
    if (RecordCount() == 0) {
        Append();
        return;
    }
    CheckCanModify();
    // The buffer starts as a copy of the current record, read from the descendant.
    FEditBuffer.resize(FFields.size());
    for (size_t i = 0; i < FFields.size(); ++i)
        FEditBuffer[i] = InternalGetValue(FCurrent, static_cast<int>(i));
    FActiveRecord = FCurrent;
    FModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

void TDataSet::StartInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    // CheckBrowseMode may already have posted a pending edit. Insert goes at the current record,
    // or at 0 when there is none (-1 clamps to 0); Append goes after the last kept record.
    const int n = InternalRecordCount();
    FInsertIndex = append ? n : std::max(FCurrent, 0);
    FEditBuffer.assign(FFields.size(), QVariant());
    FModified = false;
    // With 3 records, the current one at index 1, Insert makes the count 4, and the old record 1
    // is then seen as record 2.
    FState = dsInsert; // the new record counts from here on
    FCurrent = FActiveRecord = FInsertIndex;
    FBof = false;
    FEof = append;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Insert() { StartInsert(false); }

void TDataSet::Append() { StartInsert(true); }

void TDataSet::Post()
{
    CheckActive();
    CheckEditing();
    // Links write their pending edits first. If InternalPost or InternalInsert raises, nothing
    // below runs and the data set stays editing.
    UpdateRecord();
    if (FState == dsEdit) {
        InternalPost(FCurrent, FEditBuffer);
    } else {
        InternalInsert(FInsertIndex, FEditBuffer);
        FCurrent = FInsertIndex;
    }
    FEditBuffer.clear();
    FModified = false;
    FState = dsBrowse;
    ClampCurrent();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    const bool inserting = FState == dsInsert;
    FEditBuffer.clear();
    FModified = false;
    FState = dsBrowse;
    // The current record goes back to the insert place. An append on 3 records leaves index 3,
    // which ClampCurrent brings to 2.
    if (inserting) {
        FCurrent = FInsertIndex;
        FBof = FEof = false;
    }
    ClampCurrent();
    if (FCurrent < 0)
        FBof = FEof = true;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Delete()
{
    CheckActive();
    // A record being inserted is not kept yet, so deleting it just drops it.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    // Pending changes of an edited record are lost with it.
    InternalDelete(FCurrent);
    const bool wasEditing = FState == dsEdit;
    FEditBuffer.clear();
    FModified = false;
    FState = dsBrowse;
    ClampCurrent();
    FBof = FEof = FCurrent < 0;
    if (wasEditing)
        DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    // Descendants may change the number of records here, so the current index is clamped
    // afterwards.
    InternalRefresh();
    ClampCurrent();
    FBof = FEof = FCurrent < 0;
    DataEvent(deDataSetChange);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Sent even in browse state, so links can react before any move.
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        UpdateRecord();
        // Post may raise, which stops the caller before its own change.
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    CheckEditing();
    DataEvent(deUpdateRecord);
}

void TDataSet::DisableControls() { ++FDisableCount; }

void TDataSet::EnableControls()
{
    // An extra enable at count 0 is ignored, and only the enable that brings the count to 0
    // notifies.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    // Replays one deUpdateState for all the state changes that were swallowed, then one
    // deDataSetChange.
    if (FStateChangedWhileDisabled) {
        FStateChangedWhileDisabled = false;
        DataEvent(deUpdateState);
    }
    DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    if (FDisableCount > 0) {
        if (event == deUpdateState)
            FStateChangedWhileDisabled = true;
        return;
    }
    // A copy, since handlers may add or remove sources during the loop.
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources) {
        // A handler may have taken a source away meanwhile.
        if (std::find(FDataSources.begin(), FDataSources.end(), source) == FDataSources.end())
            continue;
        source->NotifyLinks(event, field);
        if (event == deFocusControl && !field)
            break;
    }
    // Fields read the current record again once every control has had its look.
    FActiveRecord = FCurrent;
}

void TDataSet::AddDataSource(TDataSource* source) { FDataSources.push_back(source); }

void TDataSet::RemoveDataSource(TDataSource* source)
{
    // Removes every copy of the source.
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source), FDataSources.end());
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

TDataSource::~TDataSource()
{
    // Detaching first tells the links the data set went away. The back pointers are then cleared
    // so the links' destructors do not reach a freed source.
    SetDataSet(nullptr);
    const std::vector<TDataLink*> links = FLinks;
    for (TDataLink* link : links)
        link->FDataSource = nullptr;
}

// The links are told after each step, so they see the old data set go before the new one comes.
void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet = nullptr;
        NotifyLinks(deUpdateState, nullptr);
    }
    FDataSet = dataSet;
    if (FDataSet) {
        FDataSet->AddDataSource(this);
        NotifyLinks(deUpdateState, nullptr);
    }
}

void TDataSource::SetEnabled(bool enabled)
{
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    NotifyLinks(deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const { return FEnabled && FDataSet ? FDataSet->State() : dsInactive; }

// A copy of the links, with a check that each is still present before it is called.
void TDataSource::NotifyLinks(TDataEvent event, TField* field)
{
    const std::vector<TDataLink*> links = FLinks;
    for (TDataLink* link : links) {
        if (std::find(FLinks.begin(), FLinks.end(), link) == FLinks.end())
            continue;
        // Only active links are offered the focus. A link that sets field to null, or a field null
        // from the start, ends the round after that link.
        if (event == deFocusControl) {
            if (link->FActive)
                link->FocusControl(field);
            if (!field)
                return;
            continue;
        }
        link->DataEvent(event, field);
    }
}

void TDataSource::AddLink(TDataLink* link) { FLinks.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link)
{
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink()
{
    // The pointer is null when the source was destroyed first.
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

// The link's active and editing flags are recomputed against the new source.
void TDataLink::SetDataSource(TDataSource* source)
{
    if (FDataSource == source)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    UpdateState();
}

void TDataLink::UpdateState()
{
    TDataSet* ds = DataSet();
    const bool active = FDataSource && FDataSource->Enabled() && ds && ds->Active();
    if (active != FActive) {
        // The window restarts at 0 and is fitted to the current record before ActiveChanged runs.
        FActive = active;
        FFirstRecord = 0;
        if (active)
            UpdateWindow();
        ActiveChanged();
    }
    const bool editing = FActive && (ds->State() == dsEdit || ds->State() == dsInsert);
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

// Moves the window only as far as needed to keep the current record inside it. With BufferCount 5,
// first 0 and current 7, first becomes 3; current 2 then makes first 2.
void TDataLink::UpdateWindow()
{
    TDataSet* ds = DataSet();
    if (!FActive || !ds) {
        FFirstRecord = 0;
        return;
    }
    const int n = ds->RecordCount();
    const int current = ds->FCurrent;
    if (n <= 0 || current < 0) {
        FFirstRecord = 0;
        return;
    }
    if (current < FFirstRecord)
        FFirstRecord = current;
    else if (current >= FFirstRecord + FBufferCount)
        FFirstRecord = current - FBufferCount + 1;
    // With 6 records and BufferCount 5, first is capped at 1, so the window stays full.
    FFirstRecord = std::clamp(FFirstRecord, 0, std::max(0, n - FBufferCount));
}

void TDataLink::SetBufferCount(int count)
{
    FBufferCount = std::max(1, count);
    UpdateWindow();
}

int TDataLink::RecordCount() const
{
    TDataSet* ds = DataSet();
    if (!FActive || !ds)
        return 0;
    // With 6 records, first 3 and BufferCount 5, the window holds 3 records.
    return std::clamp(ds->RecordCount() - FFirstRecord, 0, FBufferCount);
}

int TDataLink::ActiveRecord() const
{
    TDataSet* ds = DataSet();
    if (!FActive || !ds || ds->FActiveRecord < 0)
        return 0;
    return ds->FActiveRecord - FFirstRecord;
}

// Not range-checked. The next DataEvent round puts the fields back on the current record.
void TDataLink::SetActiveRecord(int value)
{
    TDataSet* ds = DataSet();
    if (FActive && ds)
        ds->SetActiveRecordIndex(FFirstRecord + value);
}

bool TDataLink::Bof() const
{
    TDataSet* ds = DataSet();
    return FActive && ds ? ds->Bof() : true;
}

bool TDataLink::Eof() const
{
    TDataSet* ds = DataSet();
    return FActive && ds ? ds->Eof() : true;
}

int TDataLink::MoveBy(int distance)
{
    TDataSet* ds = DataSet();
    if (!FActive || !ds || distance == 0)
        return 0;
    return ds->MoveBy(distance);
}

// FEditing changes during ds->Edit() through the deUpdateState it sends, so the return value
// reflects the new state.
bool TDataLink::Edit()
{
    TDataSet* ds = DataSet();
    if (!FReadOnly && FActive && ds && !FEditing)
        ds->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    if (FUpdating)
        return;
    FUpdating = true;
    // Clears the flag on every exit, including when UpdateData raises.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FUpdating};
    UpdateData();
}

void TDataLink::DataEvent(TDataEvent event, TField* field)
{
    // Handled even while inactive, since this is how a link becomes active.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (event) {
    case deFieldChange: RecordChanged(field); break;
    case deRecordChange: RecordChanged(nullptr); break;
    case deDataSetChange:
        UpdateWindow();
        DataSetChanged();
        break;
    case deDataSetScroll: {
        const int old = FFirstRecord;
        UpdateWindow();
        // Passes how far the window moved, which is 0 when the current record stayed inside it.
        DataSetScrolled(FFirstRecord - old);
        break;
    }
    case deLayoutChange:
        UpdateWindow();
        LayoutChanged();
        break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
    }
}

} // namespace varnex
