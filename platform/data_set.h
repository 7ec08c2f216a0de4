#pragma once

// Data sets: a cursor over records of named, typed fields, with the browse,
// edit and insert states; data sources that bind data-aware controls to a data
// set; data links through which those controls hear of every change and keep
// their own window of records around the current one.
//
// A data set keeps the current record as an index, so moving costs the same
// whatever the number of records. Field values are read from the data set's
// active record: the current one, unless a data link points it at another
// record of its window for a moment (TDataLink::SetActiveRecord). Field objects
// belong to the data set; they exist while it is open.

#include "platform/control_types.h"
#include "platform/exceptions.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace varnex {

// A data-set operation that cannot be done (closed data set, wrong state,
// unknown field, read-only data).
VARNEX_DECLARE_EXCEPTION(EDatabaseError, Exception);
// A silent abort: whoever catches it stops what it does and shows nothing.
VARNEX_DECLARE_EXCEPTION(EAbort, Exception);

class TDataLink;
class TDataSet;
class TDataSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The kind of value a field holds. The binary, BLOB and object kinds exist so
// that controls can tell the fields they cannot edit in place.
enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
};

// Where a field's value comes from: stored data, a calculation, a look-up.
enum TFieldKind { fkData, fkCalculated, fkLookup };

// What a data set tells its data sources and links.
enum TDataEvent {
    deFieldChange,     // a field of the current record got a value (info: the field)
    deRecordChange,    // the current record changed as a whole
    deDataSetChange,   // records or the current record changed beyond a scroll
    deDataSetScroll,   // the current record moved by a number of records
    deLayoutChange,    // the field list changed
    deUpdateRecord,    // controls are to write their pending edits into the fields
    deUpdateState,     // opened, closed, or the state changed
    deCheckBrowseMode, // the data set is about to leave edit or insert
    deFocusControl,    // a control is to take the focus for a field (info: the field)
};

// The description of a field before the data set is opened.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftString;
    int Size = 0; // characters for string fields, else 0
    bool ReadOnly = false;
};

// One column of a data set. Reading and writing goes to the data set's active
// record; writing needs the edit or insert state.
class TField {
public:
    TField(TDataSet* dataSet, const TFieldDef& def, int index);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }
    const QString& FieldName() const { return FFieldName; }
    // The name with the names of enclosing object fields; fields here are flat.
    const QString& FullName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind) { FFieldKind = kind; }
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int Size() const { return FSize; }

    // The column caption: the field name unless set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label) { FDisplayLabel = label; }
    // The width a control gives the field, in characters.
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment) { FAlignment = alignment; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& mask) { FEditMask = mask; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }

    // The value of the active record: an invalid (null) QVariant for no value.
    QVariant Value() const;
    // Stores a value converted to the field's kind; null clears it. Raises
    // EDatabaseError outside edit and insert or when the field cannot be
    // modified, EConvertError when the value does not convert.
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const;

    // Null gives "" and 0; numbers as text use "." whatever the locale.
    QString AsString() const;
    double AsFloat() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    bool AsBoolean() const;
    void SetAsString(const QString& text);
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsInteger(int32_t value) { SetValue(value); }

    // The text a control shows, and the text an editor starts with and stores.
    // An edit text of a number field may use "." or ","; an empty edit text
    // clears the field. OnSetText, when set, takes the stored text instead.
    QString DisplayText() const;
    QString EditText() const;
    void SetEditText(const QString& text);
    std::function<void(TField* Sender, const QString& Text)> OnSetText;

    // A character that may be typed into the field's editor.
    bool IsValidChar(QChar ch) const;
    // The field can get a value: stored data, not read-only, the data set modifiable.
    bool CanModify() const;
    // Asks the data-aware controls to put the focus on the field.
    void FocusControl();

private:
    friend class TDataSet;
    QVariant Convert(const QVariant& value) const;

    TDataSet* FDataSet;
    int FIndex;
    QString FFieldName;
    TFieldType FDataType;
    TFieldKind FFieldKind = fkData;
    int FSize;
    QString FDisplayLabel;
    int FDisplayWidth = -1;
    TAlignment FAlignment;
    QString FEditMask;
    bool FReadOnly;
    bool FVisible = true;
};

// A cursor over records. Descendants hold the records (InternalRecordCount,
// InternalGetValue) and keep changes (InternalPost, InternalInsert,
// InternalDelete); the data set does the states, the current record, the
// record being edited and the notifications.
class TDataSet {
public:
    TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;
    // Descendants close the data set in their own destructor.
    virtual ~TDataSet();

    // Opening fills the fields from the field definitions and stands on the
    // first record; a failed open leaves the data set closed.
    void Open();
    // Closing abandons a pending edit.
    void Close();
    bool Active() const { return FActive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return FState; }

    // Field definitions: set before opening (descendants may fill them in InternalOpen).
    std::vector<TFieldDef>& FieldDefs() { return FFieldDefs; }
    const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int index) const;
    TField* FindField(const QString& name) const;   // case-insensitive; null when absent
    TField* FieldByName(const QString& name) const; // raises EDatabaseError when absent

    // Records: the count includes a record being inserted. RecNo counts from 1
    // (0 when there is none); setting it moves there.
    int RecordCount() const;
    int RecNo() const { return FCurrent + 1; }
    void SetRecNo(int recNo);
    bool IsEmpty() const { return RecordCount() == 0; }
    // A sequenced data set knows its record count and numbers; controls then
    // show the position exactly.
    virtual bool IsSequenced() const { return true; }

    // BOF: a move tried to go before the first record (or First was called);
    // EOF: a move tried to go past the last one (or Last or Append). Both hold
    // on an empty data set.
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by up to distance records and gives how many it moved.
    int MoveBy(int distance);

    // Edit on an empty data set appends. Insert puts the new record before the
    // current one, Append after the last. Post keeps the edited record (the
    // controls write their pending edits first), Cancel drops it. Moving or
    // inserting while editing posts a modified record and cancels an unmodified
    // one. A failed post leaves the data set editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Reads the records again (descendants that hold data elsewhere).
    void Refresh();
    void CheckBrowseMode();
    void UpdateRecord();

    bool Modified() const { return FModified; }
    virtual bool CanModify() const { return !FReadOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    // Nested: while disabled, controls hear nothing; the last enable tells them
    // the data set changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Record index (from 0) the fields read: the current one unless a link
    // points it elsewhere for a moment.
    int ActiveRecordIndex() const { return FActiveRecord; }

protected:
    // Fill FieldDefs and prepare the records. May raise; the data set stays closed then.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    virtual void InternalRefresh() {}
    virtual int InternalRecordCount() const = 0;
    virtual QVariant InternalGetValue(int record, int field) const = 0;
    // Keep an edited record (its index among the kept records) or a new one at
    // an index; remove one. May raise: the data set keeps editing then.
    virtual void InternalPost(int record, const std::vector<QVariant>& values) = 0;
    virtual void InternalInsert(int record, const std::vector<QVariant>& values) = 0;
    virtual void InternalDelete(int record) = 0;

    // The current record index (from 0; -1 when there is none), for descendants
    // that put the cursor back after a refresh. SetCurrentIndex clamps.
    int CurrentIndex() const { return FCurrent; }
    void SetCurrentIndex(int index);

    void DataEvent(TDataEvent event, TField* field = nullptr);

private:
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;

    void CheckActive() const;
    void CheckEditing() const;
    void CheckCanModify() const;
    void SetState(TDataSetState state);
    void CreateFields();
    void StartInsert(bool append);
    void ClampCurrent();
    // Value of a record as the fields see it (the record being edited or
    // inserted comes from the edit buffer).
    QVariant RecordValue(int record, int field) const;
    void SetFieldValue(TField* field, const QVariant& value);
    void SetActiveRecordIndex(int index) { FActiveRecord = index; }
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

    std::vector<TFieldDef> FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TDataSource*> FDataSources;
    std::vector<QVariant> FEditBuffer;
    TDataSetState FState = dsInactive;
    bool FActive = false;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FReadOnly = false;
    int FCurrent = -1;
    int FActiveRecord = -1;
    int FInsertIndex = -1;
    int FDisableCount = 0;
    bool FStateChangedWhileDisabled = false;
};

// Binds data links (the data-aware controls) to one data set.
class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;
    ~TDataSource();

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled source shows its links no data set.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    TDataSetState State() const;

private:
    friend class TDataSet;
    friend class TDataLink;
    void NotifyLinks(TDataEvent event, TField* field);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    std::vector<TDataLink*> FLinks;
};

// A control's view of a data set: the notifications below, and a window of up
// to BufferCount records that holds the current one. The window moves only as
// far as needed to keep the current record in it, and stays filled while the
// data set has records enough.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // A source, enabled, with an open data set.
    bool Active() const { return FActive; }
    // Active and the data set editing or inserting.
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int count); // at least 1
    // Records in the window, and the first record's index in the data set.
    int RecordCount() const;
    int FirstRecord() const { return FFirstRecord; }
    // The active record's place in the window. Setting it makes the fields
    // read that record until it is set back (or the data set moves).
    int ActiveRecord() const;
    void SetActiveRecord(int value);

    bool Bof() const;
    bool Eof() const;
    // Moves the data set; 0 and no data set do nothing. Gives the distance moved.
    int MoveBy(int distance);
    // Puts the data set into edit state unless it is editing; true when editing.
    bool Edit();
    // Runs UpdateData once (not again from inside it).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // Distance: how many records the window moved (negative: towards the first).
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    // Set field to null to keep the other links from taking the focus too.
    virtual void FocusControl(TField*& field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField* field);
    void UpdateState();
    void UpdateWindow();

    TDataSource* FDataSource = nullptr;
    int FBufferCount = 1;
    int FFirstRecord = 0;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};

} // namespace varnex
