#pragma once

// The report's four lists (search, errors, protections, losses) and what
// their rows show. A row keeps the element it is about by the element's
// document ID, with the document it belongs to, never by address: the row
// finds its element when it is shown, and finds nothing once the element or
// its document is gone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace varnex {

class TFlexControl;
class TFlexPanel;
class TVirtMessageList;

// One row: the message with its three-character kind code in front ("e00",
// "w00", "f00"), and the ID of the element (0: none).
struct TReportRow {
    QString Text;
    uint32_t ElementID = 0;
};

// The columns of the report.
inline constexpr int ReportColumnCount = 7;
// Header captions and widths (pixels) of the seven columns.
const std::array<QString, ReportColumnCount>& ReportColumnCaptions();
const std::array<int, ReportColumnCount>& ReportColumnWidths();

// The kind word of a row text: "Ошибка", "Предупреждение", "Поиск", or empty.
QString ReportKindText(const QString& rowText);
// The message of a row text: from its fourth character on.
QString ReportMessageText(const QString& rowText);

class TReportList {
public:
    int Count() const { return static_cast<int>(FRows.size()); }
    const TReportRow& Row(int index) const { return FRows.at(static_cast<size_t>(index)); }
    const std::vector<TReportRow>& Rows() const { return FRows; }

    // The document the rows are about: its window (the rows are worth nothing
    // once it goes) and its panel.
    QObject* Owner() const { return FOwner.data(); }
    TFlexPanel* Panel() const { return FOwner ? FPanel : nullptr; }
    // Empties the list and gives it the document of the rows to come.
    void Reset(QObject* owner, TFlexPanel* panel);
    // Adds a row about the control (none: a row about the whole scheme).
    void Add(const QString& text, const TFlexControl* control);
    void Add(const QString& text, uint32_t elementId);
    // Replaces the rows by the messages of a run.
    void Assign(QObject* owner, TFlexPanel* panel, const TVirtMessageList& messages);
    void Clear();
    void Delete(int index);
    // Removes every row about the element; true when any went.
    bool Purge(uint32_t elementId);
    // No row names the element any more; true when any did.
    bool Forget(uint32_t elementId);
    // The rows about the element oldId are about newId; true when any was.
    bool Follow(uint32_t oldId, uint32_t newId);
    // The row no longer names an element.
    void ForgetElement(int index);

private:
    std::vector<TReportRow> FRows;
    QPointer<QObject> FOwner;
    TFlexPanel* FPanel = nullptr;
};

// The four lists, in tab order.
class TReportLists {
public:
    enum { rlSearch = 0, rlErrors = 1, rlProtections = 2, rlLosses = 3, Count = 4 };
    static const std::array<QString, Count>& Captions();

    TReportList& operator[](int index) { return FLists.at(static_cast<size_t>(index)); }
    const TReportList& operator[](int index) const { return FLists.at(static_cast<size_t>(index)); }
    auto begin() { return FLists.begin(); }
    auto end() { return FLists.end(); }

    // Removes from all four lists every row about the control or an object
    // inside it; true when any went.
    bool PurgeReportRows(const TFlexControl* control);
    // The control is going (by whatever road): the rows of its document that
    // name it name nothing from now on, so that they never come to name
    // another control that takes its ID later; true when any did.
    bool ForgetControl(const TFlexPanel* panel, const TFlexControl* control);
    // The control of the document took another ID (typed, or by undo and
    // redo): the rows that named it by oldId name it by its new ID; true
    // when any did.
    bool ControlIdChanged(const TFlexPanel* panel, const TFlexControl* control, uint32_t oldId);
    // Empties every list about the document (its window); true when any was.
    bool ClearDocumentReport(const QObject* owner);
    // Empties every list; true when any had rows.
    bool ClearAll();

private:
    std::array<TReportList, Count> FLists;
};

// The controls of a document by ID, gathered in one walk, for showing many
// rows at once. Valid while the document is not changed.
class TReportResolver {
public:
    explicit TReportResolver(TFlexPanel* panel);
    TFlexControl* Find(uint32_t id) const;

private:
    std::unordered_map<uint32_t, TFlexControl*> FControls;
};

// The control a row is about, when it is still there; null otherwise.
// With a resolver the document is not walked again.
TFlexControl* ReportRowControl(const TReportList& list, int index, const TReportResolver* resolver = nullptr);

// The texts of one row as the report shows them: the row number from 1, the
// kind word, the message, and from the control: for a short-circuit point its
// name, nothing, nothing, where it sits; for an element its name, type,
// designation and caption; for anything else nothing. Params are the
// element's main parameters (a short-circuit point: its two currents).
struct TReportLine {
    std::array<QString, ReportColumnCount> Cells;
    QStringList Params;
};

// The cells of a row whose control is known (null: none).
TReportLine ReportLineOf(int rowNumber, const QString& rowText, TFlexControl* control, bool withParams);

// What an export writes: the caption (the tab's), the document's path, the rows.
struct TReportTable {
    QString Caption;
    QString DocumentPath;
    std::vector<TReportLine> Lines;
};

// The table of a list. A row whose control is neither an element nor a
// short-circuit point forgets it (its ID becomes 0), as the grid does.
TReportTable BuildReportTable(TReportList& list, const QString& caption, const QString& documentPath, bool withParams);

} // namespace varnex
