/*
 * Implements the reference-database browser for an element's type property, plus the helpers it
 * shares with the item editor. RegisterBaseItemForms stores a finder and registers a callback that
 * runs the browser modally for any type property whose owner the finder recognises. On the first
 * show the dialog queues Prepare, which reads the class's catalogue rows through Reopen and stands
 * on the row whose TYPE1 matches the element's current type. Reopen builds a fresh read-only query
 * and attaches it to the grid's data source before dropping the old one; SetupColumns and
 * UpdateButtons then adapt the grid and the buttons. OK copies the visible columns into the
 * element's properties inside one history group, while Add, Change, Delete and header clicks
 * change the database or the sort order and read the catalogue again.
 */
#include "app/dbforms/base_item_form.h"

#include "app/dbforms/base_item_edit_form.h"
#include "controls/db_grid.h"
#include "database/fb_query.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"
#include "scheme/prop_dictionary.h"
#include "scheme/reference_data.h"
#include "scheme/vx_prop.h"
#include "vector/custom_prop.h"
#include "vector/flex_history.h"
#include "vector/value_props.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// Caption of the type property; it is also the TYPE1 column caption, because TYPE1 is matched
// before the dictionary is consulted.
const QString TypeCaption = QStringLiteral("Тип");
const QString KeyField = QStringLiteral("KEY1");
const QString ClassField = QStringLiteral("CLASS1");
const QString TypeField = QStringLiteral("TYPE1");

// Field names are compared case-insensitively throughout, so "type1" and "TYPE1" name the same
// column.
bool IsField(const QString& name, const QString& field) { return name.compare(field, Qt::CaseInsensitive) == 0; }

// The grid of the browser: a double click on a record row chooses it.
class TBaseItemGrid : public TDBGridView {
public:
    using TDBGridView::TDBGridView;
    // Set by the browser; when it is empty, a double click only does what the base grid does.
    std::function<void()> OnRowDoubleClick;

protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick) override
    {
        // The base grid handles the press first; only a left double click on a cell with a
        // non-negative row and column then fires the callback.
        TDBGridView::MouseDown(button, shift, x, y, doubleClick);
        if (doubleClick && button == Qt::LeftButton && OnRowDoubleClick) {
            const TGridCell cell = GetCellAt(x, y);
            if (cell.Row >= 0 && cell.Col >= 0)
                OnRowDoubleClick();
        }
    }
};

// Function-local static, built on first use and replaced by RegisterBaseItemForms. The registered
// callback reads it at each call, so a later registration applies to forms opened afterwards.
TBaseItemSubjectFinder& SubjectFinder()
{
    static TBaseItemSubjectFinder finder;
    return finder;
}

} // namespace

// ---------------------------------------------------------------------------

void RegisterBaseItemForms(TBaseItemSubjectFinder finder)
{
    SubjectFinder() = std::move(finder);
    RegisterPropEditForm(TTypeProp::StaticClass(), [](TCustomProp& prop) {
        TBaseItemSubject subject;
        const TBaseItemSubjectFinder& find = SubjectFinder();
        // Not an element or a line: the form does nothing.
        if (!find || !find(prop, subject) || !subject.Props)
            return false;
        // The browser runs modally on the stack; the result is true only when it was accepted,
        // which happens after OkClick has copied a row into the element.
        TfmBaseItem form(prop, subject, nullptr, QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    });
}

void RegisterBaseItemForms() { RegisterBaseItemForms(ElementBaseItemSubject); }

TCustomProp* CatalogueFieldProp(const TPropList& props, const QString& field)
{
    // TYPE1 maps straight to the "Тип" property instead of going through the dictionary.
    if (IsField(field, TypeField))
        return props.GetPropByName(TypeCaption);
    // The dictionary is looked up with the upper-cased field name; an empty caption means the
    // field is not in the dictionary, which gives null.
    const QString caption = PropCaptionByField(field.toUpper());
    return caption.isEmpty() ? nullptr : props.GetPropByName(caption);
}

void SetCatalogueValue(TCustomProp& prop, const QVariant& value)
{
    // An invalid or null variant counts as null and gives 0 for numeric properties; type and
    // enumeration properties take its string form.
    const bool isNull = !value.isValid() || value.isNull();
    // A property of any other kind falls through every branch and is left as it is.
    if (prop.InheritsFrom(TTypeProp::StaticClass())) {
        static_cast<TTypeProp&>(prop).SetValue(value.toString().trimmed());
    } else if (prop.InheritsFrom(TEnumProp::StaticClass())) {
        auto& e = static_cast<TEnumProp&>(prop);
        // A text that is not an item gives the first item.
        const QString text = value.toString().trimmed();
        const QStringList& items = e.Items();
        int index = 0;
        // The first case-insensitive match wins; for example, items {"A","b"} with the value " B "
        // select index 1.
        for (int k = 0; k < items.size(); ++k)
            if (items[k].compare(text, Qt::CaseInsensitive) == 0) {
                index = k;
                break;
            }
        e.SetEnumIndex(index);
    } else if (prop.InheritsFrom(TDoubleProp::StaticClass())) {
        static_cast<TDoubleProp&>(prop).SetValue(isNull ? 0.0 : value.toDouble());
    } else if (prop.InheritsFrom(TIntProp::StaticClass())) {
        // Rounds in the current floating-point mode (to nearest, ties to even by default), then
        // clamps to the int32 range: 2.5 gives 2, and 3e9 gives 2147483647.
        const double v = isNull ? 0.0 : value.toDouble();
        static_cast<TIntProp&>(prop).SetValue(
            static_cast<int32_t>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0)));
    }
}

// ---------------------------------------------------------------------------

QString TfmBaseItem::BuildQueryText(const QString& table, const QStringList& sortFields)
{
    // Names are checked before any text is built, so an invalid table or sort field raises before
    // a statement exists; values never enter the text, only the ? placeholder that is later bound
    // to the class caption.
    if (!TFbDatabase::IsIdentifier(table))
        throw EDatabaseError(QStringLiteral("Invalid table name \"%1\"").arg(table));
    for (const QString& field : sortFields)
        if (!TFbDatabase::IsIdentifier(field))
            throw EDatabaseError(QStringLiteral("Invalid field name \"%1\"").arg(field));
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE CLASS1 = ?").arg(table);
    if (!sortFields.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sortFields.join(QStringLiteral(", "));
    return sql;
}

void TfmBaseItem::PromoteSortField(QStringList& sortFields, const QString& field)
{
    // Walks backwards so that removeAt does not skip the element sliding into a removed slot; for
    // example, {"TYPE1","U"} with "u" becomes {"u","TYPE1"}, the field kept as the caller spelt
    // it.
    for (qsizetype i = sortFields.size() - 1; i >= 0; --i)
        if (IsField(sortFields[i], field))
            sortFields.removeAt(i);
    sortFields.prepend(field);
}

TfmBaseItem::TColumnSetup TfmBaseItem::ColumnSetup(const QString& field, const TPropList& props)
{
    TColumnSetup setup;
    // Key and class columns are hidden; Change set to true makes SetupColumns apply the hidden
    // state.
    if (IsField(field, KeyField) || IsField(field, ClassField)) {
        setup.Change = true;
        setup.Visible = false;
        return setup;
    }
    // TYPE1 is always shown, with a fixed width of 200.
    if (IsField(field, TypeField)) {
        setup.Change = true;
        setup.Caption = TypeCaption;
        setup.Width = 200;
        return setup;
    }
    const QString caption = PropCaptionByField(field.toUpper());
    // A field without a dictionary caption keeps Change false, and with it its default caption,
    // width and visibility.
    if (caption.isEmpty())
        return setup;
    setup.Change = true;
    const QString unit = PropUnitText(caption);
    if (!unit.isEmpty()) {
        // With a unit the caption reads "caption, [unit]" at 7 per character; a 4-character
        // caption and a 2-character unit make 10 characters, so a width of 70.
        setup.Caption = caption + QStringLiteral(", [") + unit + QStringLiteral("]");
        setup.Width = 7 * static_cast<int>(setup.Caption.size());
    } else {
        setup.Caption = caption;
        // Without a unit the width is 9 per character; a 3-character caption gives 27, which is
        // below 28 and is raised to 45, while 4 characters give 36.
        setup.Width = 9 * static_cast<int>(caption.size());
        if (setup.Width < 28)
            setup.Width = 45;
    }
    // The column shows only when the subject has a property with that caption, so OK never meets a
    // visible catalogue column with no property to receive it.
    setup.Visible = props.GetPropByName(caption) != nullptr;
    return setup;
}

// ---------------------------------------------------------------------------

TfmBaseItem::TfmBaseItem(TCustomProp& typeProp, const TBaseItemSubject& subject, TfmDB* db, QWidget* parent)
    : QDialog(parent), FTypeProp(&typeProp), FSubject(subject), FDb(db ? db : fmDB),
      FSource(std::make_unique<TDataSource>())
{
    setWindowTitle(QStringLiteral("База данных"));
    // An unknown table name leaves FTable empty, and Prepare reports that instead of reading.
    FTable = TfmDB::KnownTableName(FSubject.TableName);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel(QStringLiteral("Элемент"), this));
    FtxtElement = new QLineEdit(this);
    FtxtElement->setReadOnly(true);
    top->addWidget(FtxtElement, 1);
    layout->addLayout(top);

    auto* grid = new TBaseItemGrid(this);
    FGrid = grid;
    grid->CreateParts();
    grid->SetReadOnly(true);
    grid->SetRowSelect(true);
    grid->SetAlwaysSelected(true);
    grid->SetColumnClick(true);
    grid->SetAllowInsertRecord(false);
    grid->SetAllowDeleteRecord(false);
    grid->SetDataSource(FSource.get());
    // A double click on a row does the same as OK.
    grid->OnRowDoubleClick = [this] { RunGuarded([this] { OkClick(); }); };
    grid->OnHeaderClick = [this](TCustomGridView*, TGridHeaderSection* section) {
        if (section)
            RunGuarded([this, section] { ColumnHeaderClick(section->ColumnIndex()); });
    };
    // Cells of the last sorted column get their own background, except on the focused row, whose
    // selection colouring is left alone.
    grid->OnGetCellColors = [this](TCustomGridView* sender, TGridCell cell, TGridCanvas& canvas) {
        if (FSortedField.isEmpty() || cell.Row == sender->CellFocused().Row)
            return;
        if (cell.Col >= 0 && cell.Col < FGrid->Columns().Count() &&
            IsField(FGrid->Column(cell.Col).FieldName(), FSortedField))
            canvas.BrushColor = 0xF8F8F8;
    };
    // Any grid change re-evaluates the buttons that need a current row.
    grid->OnChange = [this](TCustomGridView*, TGridCell, bool) { UpdateButtons(); };
    layout->addWidget(grid, 1);

    auto* buttons = new QHBoxLayout();
    FbtnDefault = new QPushButton(QStringLiteral("Установить по-умолчанию"), this);
    FbtnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    FbtnChange = new QPushButton(QStringLiteral("Изменить"), this);
    FbtnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FbtnHelp = new QPushButton(QStringLiteral("Помощь"), this);
    FbtnHelp->setEnabled(false); // there is no help to show
    for (QPushButton* b : {FbtnDefault, FbtnAdd, FbtnChange, FbtnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {FbtnOK, FbtnCancel, FbtnHelp})
        buttons->addWidget(b);
    // No button is auto-default, so Enter triggers OK, the only default button, whichever button
    // has focus.
    for (QPushButton* b : {FbtnDefault, FbtnAdd, FbtnChange, FbtnDelete, FbtnOK, FbtnCancel, FbtnHelp})
        b->setAutoDefault(false);
    FbtnOK->setDefault(true);
    layout->addLayout(buttons);

    connect(FbtnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkClick(); }); });
    connect(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FbtnDefault, &QPushButton::clicked, this, [this] { RunGuarded([this] { SetDefaultClick(); }); });
    connect(FbtnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { AddClick(); }); });
    connect(FbtnChange, &QPushButton::clicked, this, [this] { RunGuarded([this] { ChangeClick(); }); });
    connect(FbtnDelete, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteClick(); }); });

    resize(760, 420);
    UpdateButtons();
}

TfmBaseItem::~TfmBaseItem()
{
    // The grid lets go of the source before the query and the source go.
    FGrid->SetDataSource(nullptr);
    // FQuery is declared after FSource and is destroyed first, so the source is detached from it
    // here before either goes.
    FSource->SetDataSet(nullptr);
}

void TfmBaseItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first non-spontaneous show prepares; a direct Prepare call has already set
    // FPrepared, so it is not run twice.
    if (!FPrepared && !event->spontaneous()) {
        FPrepared = true;
        // Closing from inside the show would leave the dialog's loop running.
        QMetaObject::invokeMethod(
            this, [this] { Prepare(); }, Qt::QueuedConnection);
    }
}

bool TfmBaseItem::Prepare()
{
    // Set here as well, so a direct call stops a later show from queueing another Prepare.
    FPrepared = true;
    if (!FDb || !FDb->WaitConnected()) {
        TUserFeedback::ShowError(QStringLiteral("База данных не подключена"));
        reject();
        return false;
    }
    if (!FSubject.Props)
        return false;
    // The display value is the fallback; a TTypeProp supplies its raw value instead, and both are
    // trimmed before they are matched against TYPE1.
    FTypeText = FTypeProp->GetDisplayValue().trimmed();
    if (FTypeProp->InheritsFrom(TTypeProp::StaticClass()))
        FTypeText = static_cast<TTypeProp*>(FTypeProp)->GetValue().trimmed();
    FtxtElement->setText(
        FSubject.ClassCaption + QStringLiteral(" / ") + FTypeText + QStringLiteral(" / ") + FSubject.Name);
    try {
        if (FTable.isEmpty())
            throw EDatabaseError(QStringLiteral("Неизвестная таблица справочника \"%1\"").arg(FSubject.TableName));
        // Reading with -1 stands on the first row; the element's current type then becomes current
        // when it is found. RecNo counts from 1, hence row + 1.
        Reopen(-1);
        const int row = RowOfType(FTypeText);
        if (row >= 0)
            FQuery->SetRecNo(row + 1);
    } catch (const Exception& e) {
        // Any failure while reading rejects the form, so a catalogue that failed to load is never
        // offered.
        ShowUserMessage(DatabaseErrorMessage(FDb->Database().DatabaseName(), e.Message()));
        reject();
        return false;
    }
    UpdateButtons();
    FGrid->setFocus();
    return true;
}

int TfmBaseItem::RowOfType(const QString& type) const
{
    if (!FQuery || !FQuery->Active())
        return -1;
    const TField* field = FQuery->FindField(TypeField);
    if (!field)
        return -1;
    // Compares trimmed TYPE1 values case-sensitively over the stored records and returns the first
    // matching index, counted from 0.
    for (int r = 0; r < FQuery->StoredRecordCount(); ++r)
        if (FQuery->StoredValue(r, field->Index()).toString().trimmed() == type)
            return r;
    return -1;
}

void TfmBaseItem::Reopen(int key)
{
    if (!FDb || !FDb->Connected())
        throw EDatabaseError(QStringLiteral("База данных не подключена"));
    // A new query is built for every read; if Open or Locate raises, the old query and the shown
    // rows stay untouched.
    auto query = std::make_unique<TFbQuery>(&FDb->Database());
    query->SetSQL(BuildQueryText(FTable, FSortFields));
    query->SetParams({FSubject.ClassCaption});
    query->SetReadOnly(true);
    query->Open();
    // The first row is chosen for a negative key, for a table without KEY1, or for a key that is
    // not found.
    if (key < 0 || !query->FindField(KeyField) || !query->Locate(KeyField, key))
        query->First();
    // Only now the shown catalogue is replaced.
    FSource->SetDataSet(query.get());
    // After the swap, query holds the old data set, which is destroyed only now that the source no
    // longer refers to it.
    std::swap(FQuery, query);
    query.reset();
    // Columns are set up again for each new data set, and the buttons follow whether it has rows.
    SetupColumns();
    UpdateButtons();
}

void TfmBaseItem::SetupColumns()
{
    if (!FQuery || !FQuery->Active())
        return;
    for (int32_t i = 0; i < FGrid->Columns().Count(); ++i) {
        TDBGridColumn& column = FGrid->Column(i);
        const TColumnSetup setup = ColumnSetup(column.FieldName(), *FSubject.Props);
        // Columns whose setup has Change false keep their defaults; hidden columns keep their
        // caption and width unchanged.
        if (!setup.Change)
            continue;
        column.SetVisible(setup.Visible);
        if (setup.Visible) {
            column.SetCaption(setup.Caption);
            column.SetWidth(setup.Width);
        }
    }
}

void TfmBaseItem::UpdateButtons()
{
    // OK, Change and Delete need a current row; Add and Default stay enabled.
    const bool rows = FQuery && FQuery->Active() && !FQuery->IsEmpty();
    FbtnOK->setEnabled(rows);
    FbtnChange->setEnabled(rows);
    FbtnDelete->setEnabled(rows);
}

int TfmBaseItem::CurrentKey() const
{
    if (!FQuery || !FQuery->Active() || FQuery->IsEmpty())
        return -1;
    const TField* field = FQuery->FindField(KeyField);
    // A null KEY1 or a table without that field gives -1, just as an empty catalogue does.
    return field && !field->IsNull() ? field->AsInteger() : -1;
}

void TfmBaseItem::OkClick()
{
    if (!FQuery || !FQuery->Active() || FQuery->IsEmpty() || !FSubject.Props)
        return;
    TPropList& props = *FSubject.Props;
    // The values first: the changes below may tell others, who may read.
    std::vector<std::pair<TCustomProp*, QVariant>> values;
    for (int32_t i = 0; i < FGrid->Columns().Count(); ++i) {
        const TDBGridColumn& column = FGrid->Column(i);
        // Hidden columns are skipped: KEY1, CLASS1 and any field without a property on the
        // subject.
        if (!column.Visible())
            continue;
        const TField* field = FQuery->FindField(column.FieldName());
        TCustomProp* prop = field ? CatalogueFieldProp(props, field->FieldName()) : nullptr;
        if (prop)
            values.emplace_back(prop, field->Value());
    }
    // One undo step for the whole row.
    THistory* history = props.History();
    auto* panelHistory = dynamic_cast<TFlexPanelHistory*>(history);
    const THistoryActionClass groupClass =
        panelHistory ? ActionClassOf<TPanelPropsHistoryGroup>() : ActionClassOf<TPropHistoryGroup>();
    bool opened = false;
    // A panel history opens a panel group; any other history opens a group only when OpenGroup()
    // gives none, otherwise the values join the group already open.
    if (panelHistory)
        opened = panelHistory->BeginPanelGroup(groupClass) != nullptr;
    else if (history && !history->OpenGroup())
        opened = history->BeginAction(groupClass, nullptr) != nullptr;
    {
        // The guard closes the group even if a SetCatalogueValue call throws, and only when this
        // method opened it.
        TScopeGuard end([&] {
            if (!opened)
                return;
            if (panelHistory)
                panelHistory->EndPanelGroup(groupClass);
            else
                history->EndAction();
        });
        for (auto& [prop, value] : values)
            SetCatalogueValue(*prop, value);
    }
    // accept runs after the group has closed, so the whole row is one undo step by the time the
    // caller sees Accepted.
    accept();
}

void TfmBaseItem::SetDefaultClick()
{
    const int key = CurrentKey();
    // Only positive keys become the default; 0 is the value DeleteClick writes to clear it.
    if (key > 0 && FDb)
        FDb->SetDefaultKey(FSubject.ClassCaption, key);
}

int TfmBaseItem::RunEditor(bool add)
{
    TfmBaseItemEdit editor(*this, add ? TfmBaseItemEdit::emAdd : TfmBaseItemEdit::emChange, this);
    // Gives the key of the added or changed row on Accept, and 0 on Cancel, which callers treat as
    // nothing to read again.
    return editor.exec() == QDialog::Accepted ? editor.Key() : 0;
}

void TfmBaseItem::AddClick()
{
    if (!FQuery || !FQuery->Active())
        return;
    const int key = RunEditor(true);
    // The catalogue is read again, standing on the new row.
    if (key > 0)
        Reopen(key);
}

void TfmBaseItem::ChangeClick()
{
    const int key = CurrentKey();
    if (key < 0)
        return;
    // The changed row is found again by its key as it was before editing.
    if (RunEditor(false) > 0)
        Reopen(key);
}

void TfmBaseItem::DeleteClick()
{
    const int key = CurrentKey();
    if (key < 0)
        return;
    const QString type = FQuery->FieldByName(TypeField)->AsString().trimmed();
    if (!TUserFeedback::AskYesNo(
            QStringLiteral("Удалить элемент:  [") + type + QStringLiteral("]  ?"), QStringLiteral("Удаление")))
        return;
    // Where to land: the next row, else the previous one, else none.
    const int index = FQuery->RecNo() - 1;
    const TField* keyField = FQuery->FieldByName(KeyField);
    int landOn = -1;
    // With three rows and the third current, index 2 has no next row, so the key at index 1 is
    // used; a single row leaves -1, the first row of whatever remains.
    if (index + 1 < FQuery->StoredRecordCount())
        landOn = FQuery->StoredValue(index + 1, keyField->Index()).toInt();
    else if (index > 0)
        landOn = FQuery->StoredValue(index - 1, keyField->Index()).toInt();
    // Only the key is bound; the table name is the checked FTable.
    FDb->Database().ExecWrite(QStringLiteral("DELETE FROM %1 WHERE KEY1 = ?").arg(FTable), {key});
    // The class's default must not point at a row that is gone.
    if (FDb->DefaultKey(FSubject.ClassCaption) == key)
        FDb->SetDefaultKey(FSubject.ClassCaption, 0);
    Reopen(landOn);
}

void TfmBaseItem::ColumnHeaderClick(int column)
{
    if (!FQuery || !FQuery->Active() || column < 0 || column >= FGrid->Columns().Count())
        return;
    const QString field = FGrid->Column(column).FieldName();
    if (!FQuery->FindField(field))
        return;
    QStringList sortFields = FSortFields;
    PromoteSortField(sortFields, field);
    // The current row is kept only when there are at least two rows; otherwise the re-read stands
    // on the first row.
    const int key = FQuery->RecordCount() > 1 ? CurrentKey() : -1;
    const QStringList saved = FSortFields;
    FSortFields = sortFields;
    // FSortFields is set before Reopen because Reopen builds its statement from it; on failure the
    // old list is put back so that it matches the catalogue still shown.
    try {
        Reopen(key);
    } catch (...) {
        FSortFields = saved;
        throw;
    }
    // The shading moves only after a successful re-read, and the viewport repaint applies it at
    // once.
    FSortedField = field;
    FGrid->viewport()->update();
}

} // namespace varnex
