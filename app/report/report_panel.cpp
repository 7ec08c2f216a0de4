/*
 * Builds the report panel: a tab bar over a read-only grid that stores no cells and asks the
 * current list for each cell's text when the cell is drawn. Refresh sets the grid's row count to
 * the list's and repaints; each paint builds a TReportResolver, so every visible cell finds its
 * control through one document walk. Tab changes, cursor moves, element display and document paths
 * leave the panel only through its std::function callbacks. The save, export and print commands
 * build a TReportTable through CurrentTable and hand it to the writers of report_export.h.
 * RunCalculation fills the errors, protections and losses lists from one calculation run.
 */
#include "app/report/report_panel.h"

#include "app/common/dialogs.h"
#include "app/common/printer_setup.h"
#include "app/common/shell_dialogs.h"
#include "app/report/report_export.h"
#include "controls/grid_view.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "scheme/calc/virt_mash.h"
#include "scheme/vx_calc_scheme.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_option.h"
#include "vector/flex_control.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTabBar>
#include <QVBoxLayout>

namespace varnex {

namespace {

// The path with the extension forced (the last one replaced, or added).
QString WithExtension(const QString& path, const QString& extension)
{
    // A matching suffix, in any case, keeps the path: "a.TXT" stays. Otherwise "rep.csv" becomes
    // "rep.xlsx" and "rep" becomes "rep.xlsx"; ".cfg" has its dot at position 0 and becomes
    // ".cfg.xlsx".
    const QFileInfo info(path);
    if (info.suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QLatin1Char('.') + extension);
}

// The wait cursor for a scope.
class TWaitCursor {
public:
    // Set and restore are paired, so nested waits stack on Qt's override-cursor stack; copying is
    // deleted, so one cursor can never be restored twice.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

// ---------------------------------------------------------------------------
// The run

int RunCalculation(QObject* owner, TFlexPanel* panel, TReportLists& lists)
{
    // Only a TVxFlexPanel has a calculation; any other panel returns -1 and leaves the lists
    // untouched.
    auto* scheme = dynamic_cast<TVxFlexPanel*>(panel);
    if (!scheme)
        return -1;
    TVirtMashParams params;
    params.Owner = owner;
    params.UseMotor = AppOptions.UseMotor;
    params.KCh = ThousandthsToFloat(AppOptions.KCh);
    params.UUp = AppOptions.UUp;
    params.UDown = AppOptions.UDown;
    const TWaitCursor wait;
    bool calculated = false;
    {
        // The lists show what the run left, also when it raised.
        TScopeGuard take([&] {
            lists[TReportLists::rlErrors].Assign(owner, panel, params.Errors);
            lists[TReportLists::rlProtections].Assign(owner, panel, params.Protections);
            lists[TReportLists::rlLosses].Assign(owner, panel, params.Losses);
        });
        // The calculation writes its results without undo steps and keeps
        // Modified, also when it raises.
        calculated = scheme->Calculation().Run(params);
    }
    // A failed run shows the errors tab even when protections or losses have rows; protections
    // take precedence over losses.
    if (!calculated)
        return TReportLists::rlErrors;
    if (lists[TReportLists::rlProtections].Count() > 0)
        return TReportLists::rlProtections;
    if (lists[TReportLists::rlLosses].Count() > 0)
        return TReportLists::rlLosses;
    return -1;
}

void ShowControlOnPanel(TFlexPanel* panel, TFlexControl* control)
{
    if (!panel || !control)
        return;
    panel->UnselectAll();
    panel->Select(control);
    const TRect rect = control->GetDocRect();
    const TRect visible = panel->VisibleDocRect();
    // A control counts as visible only when its whole rectangle lies in the view; a partly visible
    // one is scrolled to as well.
    const bool inView = rect.Left >= visible.Left && rect.Top >= visible.Top && rect.Right <= visible.Right &&
                        rect.Bottom <= visible.Bottom;
    if (!inView)
        panel->ZoomToPoint(panel->Scale(), &rect);
}

// ---------------------------------------------------------------------------
// The grid

namespace {

// The report grid: the rows of the current list; a double click on a row
// shows its element. While it paints, the document's elements are found
// through one walk.
class TReportGrid : public TGridView {
public:
    TReportGrid(TReportPanel* panel, QWidget* parent) : TGridView(parent), FPanel(panel) {}

    const TReportResolver* Resolver() const { return FResolver.get(); }
    std::function<void()> OnRowDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The resolver is rebuilt on every paint, so edits to the document between paints are
        // seen. The guard drops it even if painting throws. Outside painting, Resolver() is null
        // and each cell lookup walks the document.
        FResolver = std::make_unique<TReportResolver>(FPanel->CurrentList().Panel());
        TScopeGuard drop([this] { FResolver.reset(); });
        TGridView::paintEvent(event);
    }
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y, bool doubleClick) override
    {
        // The base handler runs first, so CellFocused already reflects the clicked row. Only a
        // left double click inside the rows' area, not on the header, with a focused row fires the
        // callback.
        TGridView::MouseDown(button, shift, x, y, doubleClick);
        if (!doubleClick || button != Qt::LeftButton || !OnRowDoubleClick)
            return;
        const TRect rows = GetGridRect();
        if (x >= rows.Left && x < rows.Right && y >= rows.Top && y < rows.Bottom && CellFocused().Row >= 0)
            OnRowDoubleClick();
    }

private:
    TReportPanel* FPanel;
    std::unique_ptr<TReportResolver> FResolver;
};

} // namespace

TReportPanel::TReportPanel(TReportLists& lists, QWidget* parent) : QWidget(parent), FLists(lists)
{
    setObjectName(QStringLiteral("frReport"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabReport = new QTabBar(this);
    tabReport->setObjectName(QStringLiteral("tabReport"));
    // Tabs are added in Captions order, so a tab's index is its list's index in TReportLists.
    for (const QString& caption : TReportLists::Captions())
        tabReport->addTab(caption);
    tabReport->setExpanding(false);
    tabReport->setShape(QTabBar::RoundedNorth);

    auto* grid = new TReportGrid(this, this);
    grdResult = grid;
    grdResult->setObjectName(QStringLiteral("grdResult"));
    grdResult->CreateParts();
    grdResult->SetReadOnly(true);
    grdResult->SetRowSelect(true);
    grdResult->SetAllowEdit(false);
    for (int c = 0; c < ReportColumnCount; ++c) {
        TCustomGridColumn& column = grdResult->Columns().Add();
        column.SetCaption(ReportColumnCaptions()[static_cast<size_t>(c)]);
        column.SetWidth(ReportColumnWidths()[static_cast<size_t>(c)]);
        column.SetWordWrap(false);
    }
    // The header shows the columns' captions.
    grdResult->Header().SetFullSynchronizing(true);
    grdResult->Header().SetSynchronized(true);
    // Parameters are not fetched for the grid. A row past the list's end leaves the value
    // untouched; this happens while the grid's count lags behind the list until Refresh.
    grdResult->OnGetCellText = [this, grid](TCustomGridView*, TGridCell cell, QString& value) {
        TReportList& list = CurrentList();
        if (cell.Row < 0 || cell.Row >= list.Count())
            return;
        const TReportLine line = ReportLineOf(
            cell.Row + 1, list.Row(cell.Row).Text, ReportRowControl(list, cell.Row, grid->Resolver()), false);
        if (cell.Col >= 0 && cell.Col < ReportColumnCount)
            value = line.Cells[static_cast<size_t>(cell.Col)];
    };
    grdResult->OnChange = [this](TCustomGridView*, TGridCell, bool) {
        if (OnCursorChange)
            OnCursorChange();
    };
    grid->OnRowDoubleClick = [this] { RunGuarded([this] { ViewControl(); }); };
    layout->addWidget(tabReport);
    layout->addWidget(grdResult, 1);

    // On a user switch, the grid is refreshed before OnTabChange runs. SelectTab blocks this
    // signal, so only user switches reach OnTabChange.
    connect(tabReport, &QTabBar::currentChanged, this, [this] {
        RunGuarded([this] {
            Refresh();
            if (OnTabChange)
                OnTabChange();
        });
    });
}

TReportPanel::~TReportPanel() = default;

int TReportPanel::CurrentTab() const
{
    const int tab = tabReport->currentIndex();
    // With no current tab the index is -1; it is mapped to 0, so CurrentList always indexes a real
    // list.
    return tab >= 0 && tab < TReportLists::Count ? tab : 0;
}

void TReportPanel::SelectTab(int tab)
{
    if (tab < 0 || tab >= TReportLists::Count)
        return;
    {
        // The blocker is scoped so that signals resume before Refresh runs.
        const QSignalBlocker quiet(tabReport);
        tabReport->setCurrentIndex(tab);
    }
    Refresh();
}

TReportList& TReportPanel::CurrentList() const { return FLists[CurrentTab()]; }

void TReportPanel::Refresh()
{
    const int count = CurrentList().Count();
    // The count is reset only on change, but the viewport is always repainted, since texts change
    // without a count change (Forget, Follow, a destroyed owner).
    if (grdResult->Rows().Count() != count)
        grdResult->Rows().SetCount(count);
    grdResult->viewport()->update();
}

TFlexControl* TReportPanel::CurrentControl() const
{
    // No focused row gives -1, which ReportRowControl's range check turns into null.
    const int row = grdResult->CellFocused().Row;
    return ReportRowControl(CurrentList(), row);
}

QString TReportPanel::CellText(int column, int row) const { return grdResult->GetCellText(TGridCell{column, row}); }

void TReportPanel::ViewControl()
{
    TFlexControl* control = CurrentControl();
    if (control && OnShowControl)
        OnShowControl(CurrentList().Owner(), control);
}

void TReportPanel::ClearCurrent()
{
    CurrentList().Clear();
    Refresh();
}

TReportTable TReportPanel::CurrentTable(bool withParams)
{
    TReportList& list = CurrentList();
    // The path is empty with no callback, or once the owner window is gone.
    const QString path = OnDocumentPath && list.Owner() ? OnDocumentPath(list.Owner()) : QString();
    return BuildReportTable(list, TReportLists::Captions()[static_cast<size_t>(CurrentTab())], path, withParams);
}

QString TReportPanel::SuggestedPath(const QString& extension) const
{
    // The file name is the tab's caption, e.g. "Ошибки.txt", in the folder DialogPath picks.
    const QString name = TReportLists::Captions()[static_cast<size_t>(CurrentTab())] + QLatin1Char('.') + extension;
    TReportList& list = CurrentList();
    const QString document = OnDocumentPath && list.Owner() ? OnDocumentPath(list.Owner()) : QString();
    // The folder of the last report written, else the document's.
    return DialogPath(TFileKind::Reports, name, document.isEmpty() ? QString() : QFileInfo(document).absolutePath());
}

void TReportPanel::SaveText()
{
    if (CurrentList().Count() == 0)
        return;
    const QString filter = QStringLiteral("Текст (*.txt);;Все Файлы (*)");
    int filterIndex = 0;
    QString path = Dialogs().GetReportFileName(window(), filter, SuggestedPath(QStringLiteral("txt")), filterIndex);
    if (path.isEmpty())
        return;
    RememberDialogFolder(TFileKind::Reports, path);
    // Only when the dialog reports the first filter ("Текст") is .txt forced; with the second
    // filter the name is kept as typed.
    if (filterIndex <= 0)
        path = WithExtension(path, QStringLiteral("txt"));
    const TReportTable table = CurrentTable(false);
    WriteReportTextFile(table, path);
}

void TReportPanel::Export(bool spreadsheet)
{
    if (CurrentList().Count() == 0)
        return;
    const QString extension = spreadsheet ? QStringLiteral("xlsx") : QStringLiteral("docx");
    const QString filter =
        spreadsheet ? QStringLiteral("Книга Excel (*.xlsx)") : QStringLiteral("Документ Word (*.docx)");
    int filterIndex = 0;
    QString path = Dialogs().GetReportFileName(window(), filter, SuggestedPath(extension), filterIndex);
    if (path.isEmpty())
        return;
    RememberDialogFolder(TFileKind::Reports, path);
    // The extension is always forced, since each dialog offers a single filter.
    path = WithExtension(path, extension);
    {
        const TWaitCursor wait;
        // Parameter columns go only to the spreadsheet; the .docx table is built without them.
        const TReportTable table = CurrentTable(spreadsheet);
        if (spreadsheet)
            WriteReportXlsx(table, path);
        else
            WriteReportDocx(table, path);
    }
    // The report is written all the same: the message says where, in full.
    if (!Dialogs().OpenFile(path))
        Dialogs().ShowReportMessage(window(),
            (spreadsheet ? QStringLiteral("MS Excel не найден") : QStringLiteral("MS Word не найден")) +
                QStringLiteral("\nОтчёт сохранён в файле:\n%1")
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
            QStringLiteral("Сообщение"), QString());
    // CurrentTable may have set rows' element IDs to 0, so the grid is repainted with the new
    // texts.
    Refresh();
}

void TReportPanel::ExportExcel() { Export(true); }

void TReportPanel::ExportWord() { Export(false); }

void TReportPanel::Print()
{
    if (CurrentList().Count() == 0)
        return;
    QPrinter* printer = varnex::Printer();
    if (!printer || !Dialogs().PrintDialog(*printer, window()))
        return;
    QFont font(AppOptions.ReportFontName);
    // A size of zero or less falls back to 8 points.
    font.setPointSize(AppOptions.ReportFontSize > 0 ? AppOptions.ReportFontSize : 8);
    font.setBold(AppOptions.ReportFontBold);
    const TWaitCursor wait;
    const TReportTable table = CurrentTable(false);
    PrintReportText(table, *printer, font);
}

} // namespace varnex
