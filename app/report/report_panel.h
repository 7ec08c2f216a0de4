#pragma once

// The report panel under the documents: the tabs of the four report lists
// over the report grid, and the panel's commands: show a row's element on
// the drawing, clear, save as text, export to a spreadsheet or a word
// processor, print. Also the calculation run that fills the lists.

#include "app/report/report_lists.h"

#include <QString>
#include <QWidget>
#include <functional>

class QTabBar;

namespace varnex {

class TFlexControl;
class TFlexPanel;
class TGridView;

// Runs the calculation over the document's scheme panel with the run record
// filled from the options; the three lists of the run take its messages (with
// the document, owner, they are about). The results land in the elements
// without undo steps and without changing Modified, also when the run raises.
// Returns the tab to show: errors on failure, protections or losses when they
// have rows, else -1 (leave the panel as it is).
int RunCalculation(QObject* owner, TFlexPanel* panel, TReportLists& lists);

class TReportPanel : public QWidget {
    Q_OBJECT
public:
    explicit TReportPanel(TReportLists& lists, QWidget* parent = nullptr);
    ~TReportPanel() override;

    QTabBar* Tabs() const { return tabReport; }
    TGridView* Grid() const { return grdResult; }
    TReportLists& Lists() const { return FLists; }

    // The list of the selected tab.
    int CurrentTab() const;
    // Selects a tab without the change handler.
    void SelectTab(int tab);
    TReportList& CurrentList() const;
    // Shows the rows of the current list again (after its rows changed).
    void Refresh();
    // The current row's element, when the row names one that is still there.
    TFlexControl* CurrentControl() const;
    bool CanViewControl() const { return CurrentControl() != nullptr; }

    // The grid's text of a cell of the current list.
    QString CellText(int column, int row) const;

    // The tab was changed by the user.
    std::function<void()> OnTabChange;
    // The grid cursor moved (whether the current row names an element may have changed).
    std::function<void()> OnCursorChange;
    // A row's element is to be shown on its drawing (double click, or the command).
    std::function<void(QObject* owner, TFlexControl* control)> OnShowControl;
    // The document's path for the exports (empty for a new document).
    std::function<QString(QObject* owner)> OnDocumentPath;

    // ---- the commands
    void ViewControl();
    void ClearCurrent();
    void SaveText();
    void ExportExcel();
    void ExportWord();
    void Print();
    // The table of the current list (the caption is the tab's).
    TReportTable CurrentTable(bool withParams);

private:
    QString SuggestedPath(const QString& extension) const;
    void Export(bool spreadsheet);

    TReportLists& FLists;
    QTabBar* tabReport = nullptr;
    TGridView* grdResult = nullptr;
};

// Brings a control into view on its panel at the panel's scale: everything
// else unselected, the control selected, the panel scrolled so that the
// control's rectangle shows (when it did not already).
void ShowControlOnPanel(TFlexPanel* panel, TFlexControl* control);

} // namespace varnex
