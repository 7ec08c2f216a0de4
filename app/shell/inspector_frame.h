#pragma once

// The inspector frame beside the drawing: the properties of the selected
// object in a name/value grid, with the description of the current row under
// it. The main window hands it the active panel and tells it when the
// selection or a property changed; the frame refills itself once for any
// number of such changes told in one step.

#include "platform/string_list.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace varnex {

class TCustomProp;
class TExInspector;
class TFlexControl;
class TFlexPanel;
struct TVxOption;

class TfrInspector : public QWidget {
    Q_OBJECT
public:
    explicit TfrInspector(QWidget* parent = nullptr);
    ~TfrInspector() override;

    // Takes another panel (none: nothing is shown) and refills at once. The
    // panel shown must be taken away (nullptr) before it is freed.
    void RefreshInspector(TFlexPanel* panel);
    TFlexPanel* Panel() const { return FPanel; }
    // Rebuilds the rows from the panel's selection: the properties of the one
    // selected object; none (and the grid hidden) otherwise.
    void FillInspector();
    // The selection or a property changed: refill once the current event is
    // done, however many changes are told before that.
    void PostRefresh();
    bool RefreshPending() const { return FRefreshPending; }

    // The property of a row; none outside the rows or when the object shown
    // has left the selection since the last fill.
    TCustomProp* RowProperty(int row) const;
    QString RowCaption(int row) const;
    int RowCount() const { return FRows.Count(); }
    TFlexControl* Control() const { return FControl; }

    // The options' inspector font; the rows are twice its size high.
    void ApplyFont(const TVxOption& options);
    // The width of the name column (the options keep it between runs).
    int NameColumnWidth() const;
    void SetNameColumnWidth(int width);

    TExInspector* Grid() const { return FGrid; }
    QLabel* lblComment = nullptr;
    // The dictionary's description of the current row goes into lblComment.
    bool ShowDescriptions = true;
    // Number of fills so far (how often the rows were rebuilt).
    int FillCount() const { return FFillCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CanEditRow(int row) const;
    // Applies the text as the row property's display value in one undo step;
    // a text the property refuses is told to the user and changes nothing.
    // Gives the property's display text afterwards.
    QString ApplyText(int row, const QString& text);
    void CurrentRowChanged(int row);
    void FitNameColumn();

    TExInspector* FGrid = nullptr;
    TStringList FRows;
    TFlexPanel* FPanel = nullptr;
    TFlexControl* FControl = nullptr;
    QString FLastCaption;
    // The name column's width as last set or dragged.
    int FNameWidth = 0;
    bool FDestroying = false;
    bool FRefreshPending = false;
    bool FFilling = false;
    bool FApplying = false;
    int FFillCount = 0;
};

} // namespace varnex
