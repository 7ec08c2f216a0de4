#include "app/shell/inspector_frame.h"

#include "controls/grid_edit.h"
#include "controls/inspector.h"
#include "platform/exceptions.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"
#include "scheme/prop_dictionary.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "scheme/vx_units.h"
#include "vector/custom_prop.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/link_props.h"
#include "vector/value_props.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace varnex {

namespace {

bool IsResultProp(const TCustomProp* prop)
{
    auto* phys = dynamic_cast<const TPhysProp*>(prop);
    return phys && phys->IsResult();
}

bool IsLinkProp(const TCustomProp* prop)
{
    return dynamic_cast<const TLinkProp*>(prop) || dynamic_cast<const TAutoLinkControlProp*>(prop);
}

const QString TypeCaption = QStringLiteral("Тип");

} // namespace

TfrInspector::TfrInspector(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FGrid = new TExInspector(this);
    layout->addWidget(FGrid, 1);
    lblComment = new QLabel(this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setWordWrap(true);
    lblComment->setMinimumHeight(lblComment->fontMetrics().height() * 3);
    lblComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblComment);
    FGrid->setVisible(false);
    FGrid->installEventFilter(this);

    FGrid->OnGetCellText = [this](TCustomGridView*, TGridCell cell, QString& value) {
        if (cell.Col == 0) {
            value = RowCaption(cell.Row);
        } else if (TCustomProp* prop = RowProperty(cell.Row)) {
            value = prop->GetDisplayValue();
        }
    };
    FGrid->OnGetEditText = [this](TCustomGridView*, TGridCell cell, QString& value) {
        if (TCustomProp* prop = RowProperty(cell.Row))
            value = prop->GetDisplayValue();
    };
    FGrid->OnGetEditStyle = [this](TCustomGridView*, TGridCell cell, TGridEditStyle& style) {
        TCustomProp* prop = RowProperty(cell.Row);
        if (!prop)
            return;
        if (prop->HasStyle(psHasEditForm))
            style = geEllipsis;
        else if (prop->Enumeration)
            style = gePickList;
        else
            style = geSimple;
    };
    FGrid->OnGetEditList = [this](TCustomGridView*, TGridCell cell, QStringList& items) {
        if (TCustomProp* prop = RowProperty(cell.Row); prop && prop->Enumeration) {
            items.clear();
            prop->GetEnumList(items);
        }
    };
    FGrid->OnGetCellReadOnly = [this](TCustomGridView*, TGridCell cell, bool& readOnly) {
        readOnly = cell.Col != 1 || !CanEditRow(cell.Row);
    };
    FGrid->OnSetEditText = [this](TCustomGridView* grid, TGridCell cell, QString& value) {
        if (FFilling || grid->IsCellReadOnly(cell))
            return;
        value = ApplyText(cell.Row, value);
    };
    FGrid->OnEditCloseUp = [this](TCustomGridView*, TGridCell cell, int32_t index, bool& accept) {
        TCustomProp* prop = RowProperty(cell.Row);
        if (!accept || !prop || !CanEditRow(cell.Row) || index < 0)
            return;
        QStringList items;
        prop->GetEnumList(items);
        if (index < items.size())
            ApplyText(cell.Row, items[index]);
    };
    FGrid->OnEditSelectNext = [this](TCustomGridView*, TGridCell cell, QString& value) {
        TCustomProp* prop = RowProperty(cell.Row);
        if (!prop || !prop->Enumeration || !CanEditRow(cell.Row))
            return;
        QStringList items;
        prop->GetEnumList(items);
        if (items.isEmpty())
            return;
        // The item the value is (a value shown with its unit, "1,5 мм2", is
        // the item "1,5").
        int index = items.indexOf(prop->GetDisplayValue());
        if (auto* list = dynamic_cast<TEnumProp*>(prop); list && index < 0)
            index = list->EnumIndex() < items.size() ? list->EnumIndex() : -1;
        value = ApplyText(cell.Row, items[(index + 1) % items.size()]);
    };
    FGrid->OnEditButtonPress = [this](TCustomGridView*, TGridCell cell) {
        TCustomProp* prop = RowProperty(cell.Row);
        // A property changed through its form opens it also when its text
        // cannot be typed ("Метки").
        if (!prop || !(CanEditRow(cell.Row) || prop->HasStyle(psHasEditForm)))
            return;
        if (prop->Edit())
            PostRefresh();
    };
    FGrid->OnChange = [this](TCustomGridView*, TGridCell cell, bool) {
        if (!FFilling)
            CurrentRowChanged(cell.Row);
    };
}

TfrInspector::~TfrInspector()
{
    FDestroying = true;
    FPanel = nullptr;
    FControl = nullptr;
    FRows.Clear();
}

void TfrInspector::RefreshInspector(TFlexPanel* panel)
{
    if (FDestroying || panel == FPanel)
        return;
    FRows.Clear();
    FControl = nullptr;
    FPanel = panel;
    FillInspector();
    FGrid->viewport()->update();
}

void TfrInspector::PostRefresh()
{
    if (FDestroying || FRefreshPending)
        return;
    FRefreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FRefreshPending)
                return;
            FRefreshPending = false;
            if (!FDestroying)
                FillInspector();
        },
        Qt::QueuedConnection);
}

void TfrInspector::FillInspector()
{
    if (FDestroying)
        return;
    FRefreshPending = false;
    ++FFillCount;
    // Switching editing off writes the editor's text back. An editor nobody
    // typed into holds the value of the last fill: written back, it would
    // undo a change made since (on the drawing, in a form, by undo).
    if (TCustomGridEdit* edit = FGrid->Edit(); edit && FGrid->Editing() && !edit->isModified())
        FGrid->CancelEdit();
    FGrid->SetEditing(false);
    // From here the rows are another object's: the grid, whose editor stays
    // on its cell, hands the old text over once more when its cursor moves,
    // and that text must not land in the new object's row of that place.
    FFilling = true;
    FRows.Clear();
    FControl = nullptr;
    if (FPanel && FPanel->GetSelectedCount() == 1)
        FControl = FPanel->GetSelected(0);
    if (FControl) {
        TPropList& props = FControl->Props();
        for (int i = 0; i < props.Count(); ++i) {
            TCustomProp* prop = props.GetProp(i);
            if (!prop->HasStyle(psVisible))
                continue;
            QString caption = TranslatePropName(props.GetPropName(i));
            if (IsResultProp(prop))
                caption.prepend(QLatin1Char('*'));
            FRows.AddObject(caption, prop);
        }
        SortPropsByOrder(FRows);
    }
    FGrid->Rows().SetCount(FRows.Count());
    int row = FRows.IndexOf(FLastCaption);
    if (row < 0 && FRows.Count() > 0)
        row = 0;
    if (FRows.Count() > 0) {
        FGrid->setVisible(true);
        FitNameColumn();
        FGrid->SetCellFocused(GridCell(1, row));
        FFilling = false;
        CurrentRowChanged(row);
        FGrid->SetEditing(true);
        // The grid keeps its editor on a cell it already edits: on the same
        // row of another object it would still show what it read while the
        // selection was changing (the old object's rows, nothing), and an
        // Enter there would write that over the new object's value.
        if (TCustomGridEdit* edit = FGrid->Edit(); edit && FGrid->Editing()) {
            FGrid->UpdateEditContents(false);
            edit->UpdateStyle();
            edit->selectAll();
        }
    } else {
        FFilling = false;
        FNameWidth = NameColumnWidth();
        FGrid->setVisible(false);
        lblComment->clear();
    }
    FGrid->viewport()->update();
}

bool TfrInspector::eventFilter(QObject* watched, QEvent* event)
{
    // After the grid has taken its new size.
    if (watched == FGrid && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this, [this] { FitNameColumn(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TfrInspector::FitNameColumn()
{
    // Widen the name column to the longest caption, up to half the grid; a
    // width the user dragged wider stays.
    if (FRows.Count() == 0 || FGrid->Columns().Count() < 2)
        return;
    const QFontMetrics metrics(FGrid->NameFont());
    int widest = 0;
    for (int i = 0; i < FRows.Count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(FRows.Strings(i)));
    const int wanted = std::max(std::min(widest + 12, std::max(FGrid->ClientRect().Width() / 2, 0)), FNameWidth);
    if (wanted > FGrid->Columns()[0].Width()) {
        FGrid->Columns()[0].SetWidth(wanted);
        FGrid->FitColumns();
    }
}

TCustomProp* TfrInspector::RowProperty(int row) const
{
    if (row < 0 || row >= FRows.Count() || !FControl || !FPanel)
        return nullptr;
    // The rows belong to the object shown at the last fill; one that has left
    // the selection may be gone.
    if (FPanel->GetSelectedCount() != 1 || FPanel->GetSelected(0) != FControl)
        return nullptr;
    return static_cast<TCustomProp*>(FRows.Objects(row));
}

QString TfrInspector::RowCaption(int row) const
{
    return row >= 0 && row < FRows.Count() ? FRows.Strings(row) : QString();
}

bool TfrInspector::CanEditRow(int row) const
{
    TCustomProp* prop = RowProperty(row);
    if (!prop)
        return false;
    if (prop->Name().compare(TypeCaption, Qt::CaseInsensitive) == 0)
        return true;
    return !prop->HasStyle(psReadOnly) && !IsResultProp(prop) && !IsLinkProp(prop);
}

QString TfrInspector::ApplyText(int row, const QString& text)
{
    TCustomProp* prop = RowProperty(row);
    if (!prop)
        return text;
    const QString old = prop->GetDisplayValue();
    // A text being applied is not applied again from inside: the message
    // about a refused text takes the focus from the editor, which then hands
    // its text over once more.
    if (FApplying || !CanEditRow(row) || prop->HasStyle(psReadOnly) || IsResultProp(prop) || text == old)
        return old;
    FApplying = true;
    const auto applying = qScopeGuard([this] { FApplying = false; });
    TFlexPanelHistory* history = FPanel->History();
    const THistoryActionClass group = ActionClassOf<TPanelPropsHistoryGroup>();
    const bool opened = history && history->BeginPanelGroup(group) != nullptr;
    // A text the property refuses changes nothing and is told once, naming
    // the property.
    bool applied = false;
    TUserMessage refused;
    try {
        prop->SetDisplayValue(text);
        applied = true;
    } catch (const std::exception& e) {
        refused = ValueErrorMessage(RowCaption(row), text.trimmed(), e);
    }
    if (opened)
        history->EndPanelGroup(group);
    PostRefresh();
    if (!applied) {
        ShowUserMessage(refused);
        return old;
    }
    // The change may have freed the object (a handler); read only what is left.
    TCustomProp* after = RowProperty(row);
    return after ? after->GetDisplayValue() : text;
}

void TfrInspector::CurrentRowChanged(int row)
{
    if (row < 0 || row >= FRows.Count())
        return;
    FLastCaption = FRows.Strings(row);
    if (!ShowDescriptions)
        return;
    TCustomProp* prop = RowProperty(row);
    lblComment->setText(prop ? PropDescription(prop->Name()) : QString());
}

void TfrInspector::ApplyFont(const TVxOption& options)
{
    QFont font(options.InspectorFontName);
    font.setPointSize(options.InspectorFontSize > 0 ? options.InspectorFontSize : 8);
    font.setBold(options.InspectorFontBold);
    FGrid->SetGridFont(font);
    FGrid->SetNameFont(font);
    FGrid->SetValueFont(font);
    FGrid->Rows().SetHeight(2 * font.pointSize());
    FGrid->viewport()->update();
}

int TfrInspector::NameColumnWidth() const
{
    // A hidden grid has no width of its own: its columns say nothing then.
    if (FGrid->isHidden() || FGrid->Columns().Count() == 0)
        return FNameWidth;
    return FGrid->Columns()[0].Width();
}

void TfrInspector::SetNameColumnWidth(int width)
{
    if (width <= 0)
        return;
    FNameWidth = width;
    if (!FGrid->isHidden() && FGrid->Columns().Count() >= 2) {
        FGrid->Columns()[0].SetWidth(width);
        FGrid->FitColumns();
    }
}

} // namespace varnex
