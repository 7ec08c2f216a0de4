/*
 * Holds the report's rows, each naming its element only by document ID, and turns them into the
 * texts the grid and the exports show. TReportList keeps the rows together with the owner window,
 * tracked by a QPointer, and the panel; once the window is destroyed, Panel() returns null, so no
 * row can find an element any more. TReportLists applies purge, forget and ID-follow requests to
 * its four lists, touching only the lists whose panel is the control's own document.
 * TReportResolver walks a document once into an ID map, so that ReportRowControl can look up many
 * rows cheaply. BuildReportTable resolves each row and passes the control to ReportLineOf, which
 * fills the cells.
 */
#include "app/report/report_lists.h"

#include "scheme/calc/virt_mash.h"
#include "scheme/calc/vx_element_intf.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_prop.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"

#include <algorithm>

namespace varnex {

// Built once on first use; the kind column (index 1) has an empty caption.
const std::array<QString, ReportColumnCount>& ReportColumnCaptions()
{
    static const std::array<QString, ReportColumnCount> captions = {
        QStringLiteral("№"),
        QString(),
        QStringLiteral("Сообщение"),
        QStringLiteral("Имя"),
        QStringLiteral("Тип"),
        QStringLiteral("Обозначение"),
        QStringLiteral("Элемент"),
    };
    return captions;
}

const std::array<int, ReportColumnCount>& ReportColumnWidths()
{
    static const std::array<int, ReportColumnCount> widths = {35, 100, 500, 60, 100, 100, 230};
    return widths;
}

// Only the first character of the code counts, and case matters: "e00Обрыв" gives "Ошибка", while
// "E00…" or any other letter gives an empty word.
QString ReportKindText(const QString& rowText)
{
    if (rowText.isEmpty())
        return {};
    switch (rowText.at(0).unicode()) {
    case 'e': return QStringLiteral("Ошибка");
    case 'w': return QStringLiteral("Предупреждение");
    case 'f': return QStringLiteral("Поиск");
    default: return {};
    }
}

// Drops the three-character code, so "w00Нет связи" gives "Нет связи"; a text shorter than four
// characters gives an empty string.
QString ReportMessageText(const QString& rowText) { return rowText.mid(3); }

// ---------------------------------------------------------------------------

void TReportList::Reset(QObject* owner, TFlexPanel* panel)
{
    FRows.clear();
    FOwner = owner;
    FPanel = panel;
}

// A null control stores ID 0, the mark of a row about no element.
void TReportList::Add(const QString& text, const TFlexControl* control) { Add(text, control ? control->GetID() : 0u); }

void TReportList::Add(const QString& text, uint32_t elementId) { FRows.push_back(TReportRow{text, elementId}); }

// A zero or negative element ID from the run is stored as 0, so the row names no element.
void TReportList::Assign(QObject* owner, TFlexPanel* panel, const TVirtMessageList& messages)
{
    Reset(owner, panel);
    FRows.reserve(static_cast<size_t>(messages.Count()));
    for (int i = 0; i < messages.Count(); ++i) {
        const int32_t id = messages.ElementIDs(i);
        Add(messages.Strings(i), id > 0 ? static_cast<uint32_t>(id) : 0u);
    }
}

void TReportList::Clear() { FRows.clear(); }

// An index outside the rows is ignored.
void TReportList::Delete(int index)
{
    if (index >= 0 && index < Count())
        FRows.erase(FRows.begin() + index);
}

// ID 0 is refused because it marks the rows that name nothing; purging it would drop every such
// row. remove_if followed by erase keeps the surviving rows in their order.
bool TReportList::Purge(uint32_t elementId)
{
    if (elementId == 0)
        return false;
    const auto from = std::remove_if(
        FRows.begin(), FRows.end(), [elementId](const TReportRow& row) { return row.ElementID == elementId; });
    const bool any = from != FRows.end();
    FRows.erase(from, FRows.end());
    return any;
}

// Unlike Purge, the rows stay in the list; only their link to the element is cut.
bool TReportList::Forget(uint32_t elementId)
{
    if (elementId == 0)
        return false;
    bool any = false;
    for (TReportRow& row : FRows)
        if (row.ElementID == elementId) {
            row.ElementID = 0;
            any = true;
        }
    return any;
}

// A zero on either side, or equal IDs, changes nothing and returns false.
bool TReportList::Follow(uint32_t oldId, uint32_t newId)
{
    if (oldId == 0 || newId == 0 || oldId == newId)
        return false;
    bool any = false;
    for (TReportRow& row : FRows)
        if (row.ElementID == oldId) {
            row.ElementID = newId;
            any = true;
        }
    return any;
}

// An index outside the rows is ignored.
void TReportList::ForgetElement(int index)
{
    if (index >= 0 && index < Count())
        FRows[static_cast<size_t>(index)].ElementID = 0;
}

// ---------------------------------------------------------------------------

const std::array<QString, TReportLists::Count>& TReportLists::Captions()
{
    static const std::array<QString, Count> captions = {
        QStringLiteral("Поиск"),
        QStringLiteral("Ошибки"),
        QStringLiteral("Защиты"),
        QStringLiteral("Потери"),
    };
    return captions;
}

// The IDs are gathered first in one walk (Begin/End must pair), and only from objects that have an
// ID property; then every list of the same document purges each of them.
bool TReportLists::PurgeReportRows(const TFlexControl* control)
{
    if (!control)
        return false;
    bool any = false;
    // The control and whatever it holds (a group's members) go.
    std::vector<uint32_t> ids;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(const_cast<TFlexControl*>(control), rec); c; c = NextControlInWalk(rec))
        if (c->IDProp)
            ids.push_back(c->GetID());
    EndControlWalk(rec);
    for (TReportList& list : FLists) {
        // IDs are a document's own: another document's rows stay.
        if (!list.Panel() || control->Owner() != list.Panel())
            continue;
        for (uint32_t id : ids)
            any = list.Purge(id) || any;
    }
    return any;
}

// A control with no ID property, or with ID 0, has nothing for a row to name.
bool TReportLists::ForgetControl(const TFlexPanel* panel, const TFlexControl* control)
{
    if (!panel || !control || !control->IDProp || control->GetID() == 0)
        return false;
    // Only a control of the document: objects outside it (being pasted,
    // dragged) may carry any ID.
    const TFlexControl* top = control;
    while (top->Parent())
        top = top->Parent();
    if (top != panel->Schemes())
        return false;
    bool any = false;
    for (TReportList& list : FLists)
        if (list.Panel() == panel)
            any = list.Forget(control->GetID()) || any;
    return any;
}

bool TReportLists::ControlIdChanged(const TFlexPanel* panel, const TFlexControl* control, uint32_t oldId)
{
    // An unchanged ID means there is nothing to follow.
    if (!panel || !control || !control->IDProp || oldId == 0 || control->GetID() == oldId)
        return false;
    const TFlexControl* top = control;
    while (top->Parent())
        top = top->Parent();
    // Only a control of the document, and only while no other object holds
    // the old ID: the rows are about the object that had it.
    if (top != panel->Schemes() || panel->FindControlByID(oldId))
        return false;
    bool any = false;
    for (TReportList& list : FLists)
        if (list.Panel() == panel)
            any = list.Follow(oldId, control->GetID()) || any;
    return any;
}

// Lists with no owner are reset as well: those never filled, and those whose window is already
// destroyed, where the QPointer has become null.
bool TReportLists::ClearDocumentReport(const QObject* owner)
{
    bool any = false;
    for (TReportList& list : FLists)
        if (list.Owner() == owner || !list.Owner()) {
            any = any || list.Count() > 0;
            list.Reset(nullptr, nullptr);
        }
    return any;
}

bool TReportLists::ClearAll()
{
    bool any = false;
    for (TReportList& list : FLists) {
        any = any || list.Count() > 0;
        list.Reset(nullptr, nullptr);
    }
    return any;
}

// ---------------------------------------------------------------------------

TReportResolver::TReportResolver(TFlexPanel* panel)
{
    // A null panel, or one without Schemes, leaves the map empty, so Find returns null for every
    // ID.
    TFlexControl* root = panel ? panel->Schemes() : nullptr;
    if (!root)
        return;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
        if (c->IDProp)
            FControls.emplace(c->GetID(), c);
    EndControlWalk(rec);
}

TFlexControl* TReportResolver::Find(uint32_t id) const
{
    const auto it = FControls.find(id);
    return it == FControls.end() ? nullptr : it->second;
}

// Null comes back for an index out of range, for ID 0, or once the owner window is gone. Without a
// resolver, FindByID searches from Schemes on every call.
TFlexControl* ReportRowControl(const TReportList& list, int index, const TReportResolver* resolver)
{
    if (index < 0 || index >= list.Count())
        return nullptr;
    const uint32_t id = list.Row(index).ElementID;
    TFlexPanel* panel = list.Panel();
    if (id == 0 || !panel)
        return nullptr;
    if (resolver)
        return resolver->Find(id);
    return panel->Schemes() ? panel->Schemes()->FindByID(id) : nullptr;
}

TReportLine ReportLineOf(int rowNumber, const QString& rowText, TFlexControl* control, bool withParams)
{
    TReportLine line;
    line.Cells[0] = QString::number(rowNumber);
    line.Cells[1] = ReportKindText(rowText);
    line.Cells[2] = ReportMessageText(rowText);
    // The short-circuit point is tested before the element. A null control leaves only the number,
    // kind and message, e.g. row 5 "w00Нет связи" gives "5", "Предупреждение", "Нет связи".
    if (auto* point = dynamic_cast<TVxPointKZ*>(control)) {
        line.Cells[3] = point->GetName();
        line.Cells[6] = point->PlaceProp ? point->PlaceProp->GetDisplayValue() : QString();
        if (withParams) {
            // A missing property adds an empty string, so the two currents keep their positions
            // (I3 first, then I2).
            line.Params << (point->I3Prop ? point->I3Prop->GetDisplayValue() : QString());
            line.Params << (point->I2Prop ? point->I2Prop->GetDisplayValue() : QString());
        }
    } else if (auto* element = dynamic_cast<IVxElement*>(control)) {
        line.Cells[3] = element->GetName();
        line.Cells[4] = element->GetTypeText();
        line.Cells[5] = element->GetDesignation();
        line.Cells[6] = element->GetCaption();
        if (withParams) {
            const int count = element->GetParamCount();
            for (int i = 0; i < count; ++i)
                line.Params << element->GetParamText(i);
        }
    }
    return line;
}

// One resolver serves the whole list. Rows whose control is gone, or of another kind, get ID 0, so
// later lookups also find nothing; such a row still appears, numbered from 1.
TReportTable BuildReportTable(TReportList& list, const QString& caption, const QString& documentPath, bool withParams)
{
    TReportTable table;
    table.Caption = caption;
    table.DocumentPath = documentPath;
    table.Lines.reserve(static_cast<size_t>(list.Count()));
    const TReportResolver resolver(list.Panel());
    for (int i = 0; i < list.Count(); ++i) {
        TFlexControl* control = ReportRowControl(list, i, &resolver);
        if (!control || (!dynamic_cast<TVxPointKZ*>(control) && !dynamic_cast<IVxElement*>(control)))
            list.ForgetElement(i);
        table.Lines.push_back(ReportLineOf(i + 1, list.Row(i).Text, control, withParams));
    }
    return table;
}

} // namespace varnex
