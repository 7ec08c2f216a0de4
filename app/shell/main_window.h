#pragma once

// The program's frame window: documents in a multiple-document area, the
// actions with their menus and tool bars, the element palette, the zoom box,
// the status bar, the inspector and report panels, and the recent files.

#include "app/shell/recent_files.h"
#include "app/report/report_lists.h"
#include "platform/string_list.h"
#include "vector/flex_control.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QToolButton;

namespace varnex {

class TFlexPanel;
class TfmChild;
class THistory;
class TProgressPanel;
class TReportPanel;
class TfrInspector;

class TfmMain20091225 : public QMainWindow {
    Q_OBJECT

public:
    // The editable layer.
    enum { elDrawing = 0, elTitleBlock = 1, elBackground = 2 };
    // The zoom box's steps, in per cent.
    static const std::vector<int32_t>& ZoomSteps();
    // The palette: group tag (1 to 11) -> stored class names, in order (read
    // from the scheme's palette, PaletteClasses).
    static const std::vector<QStringList>& PaletteGroups();
    // The hint of a palette group button.
    static QString PaletteGroupHint(int tag);

    // The window as created: placement from the options, recent files, empty
    // state. arguments are the command-line arguments after the program's.
    explicit TfmMain20091225(const QStringList& arguments = {}, QWidget* parent = nullptr);
    // Stores the placement, the inspector width and the recent files into the options.
    ~TfmMain20091225() override;

    // ---- documents
    // Opens the file as a document window, or (empty path) a new document.
    // None when the file is missing, cannot be loaded, or is open already
    // (its window is brought forward).
    TfmChild* OpenDocument(const QString& path);
    // The document windows, in creation order.
    std::vector<TfmChild*> Documents() const;
    TfmChild* ActiveDocument() const;
    TFlexPanel* ActivePanel() const { return FActivePanel; }
    void ActivateDocument(TfmChild* child);
    // The layers of a new or a loaded document.
    static void CreateDocumentLayers(TFlexPanel* panel, bool isNew);
    void ApplyViewSettings(TFlexPanel* panel);
    void ApplyViewSettingsToAll();
    // Saves the document (Save As without a path); false when it was not saved.
    bool SaveDocument(TfmChild* child, bool saveAs);

    // ---- state the actions follow
    // Refreshes every action, the palette, the zoom box and the report panel.
    void UpdateInterface();
    // Asks for one UpdateInterface from the event loop (many requests, one refresh).
    void RequestUpdate();
    int UpdateCount() const { return FUpdateCount; }
    int EditLayer() const { return FEditLayer; }
    void SetEditLayer(int layer);
    TFlexControlClass CreatingClass() const { return FCreatingClass; }
    void SetCreatingClass(TFlexControlClass cls);
    int ToolMode() const { return FToolMode; }
    void SetToolMode(int mode);
    bool ReportVisible() const { return FReportVisible; }
    void SetReportVisible(bool value);
    // A palette group button was clicked (0 clears the class to create).
    void PaletteGroupClick(int tag);
    int PaletteGroup() const { return FPaletteGroup; }
    // Sets the typed scale of the zoom box when it differs from the panel's.
    void ZoomBoxAccept();
    void ZoomIn();
    void ZoomOut();
    // The scale a zoom text stands for: its leading digits, else the current scale.
    static int32_t ZoomTextScale(const QString& text, int32_t current);
    // The hint texts of undo and redo.
    static QString UndoHint(THistory* history, bool redo);
    QString SelectionText() const;
    // A handed-over message of a second start (an absolute path or empty).
    void ReceiveHandOver(const QString& message);
    // The first showing: new document, recent files, the file of the
    // command line, the database. Runs once.
    void FormShow();
    // Whether the document named at the start is still to be read (it is,
    // once the window is on the screen).
    bool StartDocumentPending() const { return FStartDocumentPending; }
    // Whether the first showing tells of the copies of unsaved documents kept
    // at the last end (a start that only checks that the program comes up
    // leaves them to the next).
    bool TellRescuedAtStart = true;
    // Stores what the options keep of the window; runs once.
    void FormDestroy();
    // Connects the reference database (after the first showing, once); a
    // failure is told once and the program runs on without catalogue values.
    void ConnectDatabase();
    // Around the reference database's connection.
    std::function<void()> BeforeConnect;
    std::function<void()> AfterConnect;
    // Set when the database engine is being started beside the window: it is
    // given the call that queues the connection, to run (from any thread)
    // once the engine has started. Unset, the connection is queued at the
    // first showing.
    std::function<void(std::function<void()>)> WhenEngineStarted;
    TOpenedLastFiles& RecentFiles() { return *FRecent; }
    // The report lists: search, errors, protections, losses.
    TReportLists& ReportLists() { return FReportLists; }
    // Runs the calculation of the active document and shows the report's tab.
    void RunCalculation();
    // Brings the control's document window forward and shows the control there.
    void ShowControlOnDrawing(QObject* document, TFlexControl* control);

    // ---- the window's parts (tests and other windows reach them)
    QMdiArea* MdiArea() const { return FMdiArea; }
    QComboBox* ZoomBox() const { return cboZoom; }
    QComboBox* ClassBox() const { return cboClass; }
    QToolButton* PaletteButton(int tag) const;
    QAction* RecentItem(int i) const { return FFileItems[static_cast<size_t>(i)]; }
    QLabel* StatusText() const { return FStatusText; }
    // The reference database's state in the status bar (hidden once connected).
    QLabel* DatabaseText() const { return FDatabaseText; }
    QDockWidget* InspectorPanel() const { return pnlInspector; }
    TfrInspector* Inspector() const { return frInspector; }
    QDockWidget* ReportPanel() const { return pnlReport; }
    TReportPanel* ReportView() const { return FReportView; }
    QMenu* PopupMenu() const { return FPopup; }
    // The actions, named as the program names them.
    QAction* Action(const QString& name) const;
    const std::vector<QAction*>& Actions() const { return FActions; }
    // An action whose window or work comes with another part of the program
    // stays disabled until it is given its handler.
    void SetActionHandler(QAction* action, std::function<void()> handler);
    bool HasHandler(QAction* action) const;

    QAction *acFileNew, *acFileOpen, *acFileSave, *acFileSaveAs, *acFileClose, *acFileImport, *acFileExport,
        *acFileProperty, *acFilePrintProp, *acFilePreview, *acFilePrint, *acFileExit;
    QAction *acEditUndo, *acEditRedo, *acEditCut, *acEditCopy, *acEditPaste, *acEditDubl, *acEditDelete, *acEditFind;
    QAction *acViewEditData, *acViewEditRamki, *acViewEditBackground, *acViewGrid, *acViewSnap, *acViewReport,
        *acViewOption;
    QAction *acMashtZoomIN, *acMashtZoomOUT, *acMashtZoom;
    QAction *acToolsRun, *acToolsPointKZ, *acToolsLines, *acToolsConnectorON, *acToolsConnectorOFF, *acToolsSborka;
    QAction *acReportClear, *acReportViewControl, *acReportPrint, *acReportSave, *acReportExportExcel,
        *acReportExportWord;
    QAction *acWindowCascade, *acWindowTileHorizontal, *acWindowTileVertical, *acWindowMinimizeAll, *acWindowArrange;
    QAction *acHelpContens, *acHelpAbout;

    // Called by a document window.
    void ChildActivated(TfmChild* child);
    void ChildClosing(TfmChild* child);
    void ChildDestroyed(TfmChild* child);
    void PanelSelectionChanged(TFlexPanel* panel);
    void LoadProgress(int percent);
    // A double click on a document's canvas: the one selected element's type
    // opens its form.
    void CanvasDoubleClick(TfmChild* child);
    void ShowPopup(const QPoint& globalPos);
    bool Closing() const { return FClosing; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRule;
    struct TUiState;
    struct TCommand;
    // The commands, one row each in the order of their menus: the action,
    // its menu and tool bar, when it can act, its work.
    static const std::vector<TCommand>& Commands();
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreatePanels();
    void BuildRules();
    TUiState State() const;
    void RebuildRecentMenu();
    void RecentClick(int index);
    void ClassBoxChosen(int index);
    void HookPanel(TfmChild* child);
    void PostSelectionChanged(TFlexPanel* panel);
    void ArrangeTiled(bool horizontal);
    void ArrangeMinimized();
    void Undo(bool redo);
    void CutOrDelete(bool cut);
    void SelectionToolMode();
    void FileOpen();
    void WhenOnScreen(std::function<void()> work, int attempt = 0);
    // Tells the copies of unsaved documents kept when the program was last
    // ended from outside, and forgets them.
    void TellRescuedCopies();
    void DoAction(QAction* action, const std::function<void()>& work);

    QMdiArea* FMdiArea = nullptr;
    QComboBox* cboZoom = nullptr;
    QComboBox* cboClass = nullptr;
    QAction* FClassBoxAction = nullptr;
    std::array<QToolButton*, 12> FPaletteButtons{};
    std::array<QAction*, 5> FFileItems{};
    QLabel* FStatusText = nullptr;
    TProgressPanel* FProgressPanel = nullptr;
    QLabel* FDatabaseText = nullptr;
    QDockWidget* pnlInspector = nullptr;
    TfrInspector* frInspector = nullptr;
    QDockWidget* pnlReport = nullptr;
    TReportPanel* FReportView = nullptr;
    QMenu* FPopup = nullptr;
    std::vector<QAction*> FActions;
    std::vector<TRule> FRules;
    std::vector<std::pair<QAction*, std::function<void()>>> FHandlers;
    std::unique_ptr<TOpenedLastFiles> FRecent;
    TReportLists FReportLists;
    QStringList FArguments;

    TFlexPanel* FActivePanel = nullptr;
    QPointer<TfmChild> FActiveChild;
    TFlexControlClass FCreatingClass = nullptr;
    int FToolMode = 0;
    int FEditLayer = elDrawing;
    bool FReportVisible = false;
    bool FClosing = false;
    bool FOpening = false;
    bool FShown = false;
    bool FStartDocumentPending = false;
    bool FDatabaseTried = false;
    // tellAtOnce: a failure is told before this returns, else from the event loop.
    void ConnectDatabase(bool tellAtOnce);
    bool FStored = false;
    bool FUpdatePending = false;
    bool FSelectionPending = false;
    int FUpdateCount = 0;
    int FNewDocCounter = 0;
    int FPaletteGroup = 0;
    std::array<int, 12> FPaletteIndex{};
};

} // namespace varnex
