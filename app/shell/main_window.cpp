/*
 * The main window of the drawing program: a multi-document area of document windows, an inspector
 * dock at the right and a report dock below, with menus, tool bars and a palette. Commands() is
 * one table of every action with its menu, tool bar, enabling and checking rules and its work.
 * CreateActions, CreateMenus, CreateToolBars and BuildRules each walk that table in the same
 * order, so actions, menu items, tool buttons and rules line up. Each change a document panel
 * reports (selection, property, history, tool mode) calls RequestUpdate, which coalesces into one
 * UpdateInterface per event-loop turn; that gathers a TUiState and applies every rule.
 * FActiveChild and FActivePanel name the document the commands act on, and ChildActivated,
 * ChildClosing and ChildDestroyed keep them and the inspector's panel in step.
 */
#include "app/shell/main_window.h"

#include "app/common/document_panel.h"
#include "app/forms/document_property_form.h"
#include "app/shell/document_window.h"
#include "app/shell/find_commands.h"
#include "app/printing/frame_layer.h"
#include "app/shell/inspector_frame.h"
#include "controls/inspector.h"
#include "app/forms/option_form.h"
#include "app/forms/prefix_form.h"
#include "app/printing/preview_form.h"
#include "app/printing/print_form.h"
#include "app/common/printer_setup.h"
#include "app/report/report_panel.h"
#include "app/common/dialogs.h"
#include "app/common/shell_dialogs.h"
#include "platform/end_request.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"
#include "scheme/reference_data.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_option.h"
#include "scheme/vx_symbols.h"
#include "shapes/flex_connector.h"
#include "vector/custom_prop.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"
#include "vector/flex_tool_types.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnex {

// ---------------------------------------------------------------------------
// The loading progress: a bar in the status bar filled to the percentage.

class TProgressPanel : public QWidget {
public:
    // The width is fixed at 200 pixels; the status bar lays the panel out beside the selection
    // text, which OpenDocument hides while the panel shows.
    explicit TProgressPanel(QWidget* parent) : QWidget(parent) { setFixedWidth(200); }
    void SetPercent(int percent)
    {
        // Clamping to 0..100 keeps paintEvent's bar inside the inner rect: 150 becomes 100 and -5
        // becomes 0. An unchanged value returns before update(), so repeated progress callbacks
        // with the same percentage request no repaint.
        percent = std::clamp(percent, 0, 100);
        if (percent == FPercent)
            return;
        FPercent = percent;
        update();
    }
    int Percent() const { return FPercent; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The inner rect leaves a one-pixel margin on every side. The bar's width is that inner
        // width times the percentage over 100, rounded down by integer division: a 200-pixel panel
        // has 198 inner pixels, so at 50 % the bar is 99 pixels wide.
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        QRect bar = inner;
        bar.setWidth(inner.width() * FPercent / 100);
        painter.fillRect(bar, QColor(0, 0, 128));
    }

private:
    // Starts at 0; OpenDocument also sets 0 before each load, so a bar never starts where the
    // previous load left it.
    int FPercent = 0;
};

// ---------------------------------------------------------------------------
// What the interface's rules look at, gathered once per refresh.

struct TfmMain20091225::TUiState {
    // True while an active document panel exists. Without one, State returns early, and every
    // field it fills after that check keeps the default shown here.
    bool Document = false;
    // True only with a document whose edit layer is the drawing (FEditLayer == elDrawing); the
    // cut, copy, paste, find and tool commands test it.
    bool Drawing = false;
    // Number of selected objects in the active panel; 0 without a document.
    int Selected = 0;
    // The one selected object when exactly one is selected, otherwise null. Then SingleElement,
    // SingleConnector, SingleAssembly and SwitchState keep their defaults.
    TFlexControl* Single = nullptr;
    bool SingleElement = false;
    bool SingleConnector = false;
    bool SingleAssembly = false;
    // The single selection's switch state as SwitchState() gives it. The default -1 (nothing or
    // several selected) matches neither 0, which the switch-on rule needs, nor 1, which the
    // switch-off rule needs, so both commands stay disabled.
    int SwitchState = -1;
    bool Modified = false;
    // The active document has a file name. The save rule enables saving a document without one
    // even when it is unmodified, so a new document can always be saved.
    bool HasPath = false;
    bool CanPaste = false;
    bool CanUndo = false;
    bool CanRedo = false;
    // A gesture of the panel is under way (a line drawn point by point):
    // the history takes no step back and the window does not close meanwhile.
    bool Gesture = false;
    // The active panel's scale in percent; 100 without a document. The zoom rules compare it with
    // 1000 and with the smallest zoom step.
    int32_t Scale = 100;
    // Without a document this is the window's FToolMode; with one, State overwrites it with the
    // active panel's own mode, and the two may differ (see acMashtZoom).
    int ToolMode = 0;
    int EditLayer = 0;
    bool Report = false;
    // Rows of the report's current list. State reads it, with ReportControl, only while the report
    // is visible; otherwise it stays 0.
    int ReportRows = 0;
    bool ReportControl = false;
    bool GridShow = false;
    bool GridSnap = false;
};

// One action with its predicates. An empty Enabled counts as enabled, though UpdateInterface still
// needs a handler, and an empty Checked leaves the check state alone. The pop-up's tool items
// carry neither; UpdateInterface sets their visibility instead.
struct TfmMain20091225::TRule {
    QAction* Action;
    std::function<bool(const TUiState&)> Enabled;
    std::function<bool(const TUiState&)> Checked;
};

namespace {

// Tooltips of the palette's group buttons, indexed by the button's tag 1..11; entry 0 belongs to
// the arrow button, which gets no tooltip. PaletteGroupHint checks the tag before indexing.
const char* const PaletteGroupHints[] = {
    "",
    "Источники",
    "Реакторы",
    "Трансформаторы",
    "Коммутаторы",
    "Полупроводниковые преобразователи",
    "Соединители",
    "Потребители",
    "Компенсаторы мощности",
    "Узловые элементы",
    "Арматура",
    "Примитивы",
};

// Short marks on the palette's group buttons.
const char* const PaletteGroupMarks[] = {
    "",
    "G",
    "L",
    "T",
    "Q",
    "U",
    "W",
    "M",
    "C",
    "X",
    "Z",
    "A",
};

// Draws a 20×20 icon: a white rounded square outlined in the colour, with the mark centred in bold
// 11-pixel type. Marked actions, the palette group buttons and any palette class without a symbol
// of its own use it.
QIcon MarkIcon(const QString& mark, const QColor& colour)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, mark);
    return QIcon(pixmap);
}

// A panel's empty title bar: the panel shows no title.
QWidget* NoTitleBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    // A zero-size widget set as the dock's title bar widget takes the place of the default bar, so
    // the dock shows no title and no grip.
    bar->setFixedSize(0, 0);
    return bar;
}

// Draws the pointer arrow for the palette's tag-0 button, which stands for "no class chosen". It
// is a white polygon of seven points outlined in black on a transparent 20×20 pixmap.
QIcon ArrowIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const QPointF arrow[] = {{6, 3}, {6, 16}, {9, 13}, {11.5, 18}, {13.5, 17}, {11, 12}, {15, 12}};
    painter.drawPolygon(arrow, 7);
    return QIcon(pixmap);
}

// The first action of a history step that is not a group of one action.
THistoryAction* StepCaptionAction(THistoryAction* action)
{
    // Descends through groups that hold exactly one action, so a step wrapped in one-member groups
    // shows its inner action's caption. A group with zero or several actions is returned itself,
    // and so is a plain action: group{group{move}} gives move, group{a, b} gives the group.
    while (auto* group = dynamic_cast<THistoryGroup*>(action)) {
        if (group->GetActionCount() != 1)
            break;
        action = group->GetAction(0);
    }
    return action;
}

// Every object below the control, the control too.
void ForEachControl(TFlexControl* control, const std::function<void(TFlexControl*)>& f)
{
    // Depth-first and pre-order: f sees a control before its children. A null control returns
    // before f is called.
    if (!control)
        return;
    f(control);
    for (int i = 0; i < control->GetChildCount(); ++i)
        ForEachControl(control->GetChild(i), f);
}

// A change of the document that is a view setting: neither a step of the
// history nor a modification.
template <class F>
void AsViewSetting(TFlexPanel* panel, F&& change)
{
    // Modified is taken before the change. The scope guard turns recording back on and restores
    // Modified even if change throws. So what runs inside (layer selectability, pen widths) enters
    // no undo step and does not mark the document modified.
    const bool modified = panel->Modified;
    panel->History()->DisableRecording();
    const auto restore = qScopeGuard([&] {
        panel->History()->EnableRecording();
        panel->Modified = modified;
    });
    change();
}

// The window's place from the options: sizes a window can take, and a window
// that would lie off every screen (a damaged or foreign options file) comes
// back to the screens' top-left corner.
QRect WindowPlacement(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Positions are clamped to ±32768, and sizes to at least 200×150 and at most 32768, so a huge
    // or negative stored value cannot give an unusable window: width 50 and height -3 become 200
    // and 150.
    constexpr int32_t Far = 1 << 15;
    QRect placement(std::clamp(left, -Far, Far), std::clamp(top, -Far, Far), std::clamp(width, 200, Far),
        std::clamp(height, 150, Far));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect screens = screen->availableVirtualGeometry();
        // The available virtual geometry spans all screens. Only a placement that does not touch
        // it at all moves, keeping its size, to its top-left, so a partly visible window stays
        // put. Without a primary screen, or with an empty geometry, the clamped placement stands.
        if (!screens.isEmpty() && !screens.intersects(placement))
            placement.moveTopLeft(screens.topLeft());
    }
    return placement;
}

} // namespace

// Zoom scales in percent, ascending. ZoomIn, ZoomOut, the zoom-out rule (front() is the smallest)
// and the zoom box's list all rely on this order.
const std::vector<int32_t>& TfmMain20091225::ZoomSteps()
{
    static const std::vector<int32_t> steps = {10, 20, 50, 75, 100, 150, 200, 500, 750, 1000};
    return steps;
}

const std::vector<QStringList>& TfmMain20091225::PaletteGroups()
{
    // Read afresh: a class registered later has its place too.
    static std::vector<QStringList> groups;
    // Index 0 stays empty, so a tag indexes its group directly. The vector is refilled on every
    // call and the returned reference is to one shared static, so each call also changes what any
    // earlier caller holds.
    groups.assign(static_cast<size_t>(PaletteGroupCount) + 1, {});
    for (int tag = 1; tag <= PaletteGroupCount; ++tag)
        for (TFlexControlClass cls : PaletteClasses(tag))
            groups[static_cast<size_t>(tag)].append(QString::fromLatin1(cls->ClassName()));
    return groups;
}

QString TfmMain20091225::PaletteGroupHint(int tag)
{
    // Tags outside 1..11 give an empty string; tag 0 would index the empty first entry, so it is
    // left out as well.
    return tag >= 1 && tag <= 11 ? QString::fromUtf8(PaletteGroupHints[tag]) : QString();
}

// ---------------------------------------------------------------------------
// Creation

TfmMain20091225::TfmMain20091225(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), FArguments(arguments)
{
    setObjectName(QStringLiteral("TfmMain20091225"));
    setAcceptDrops(true);
    FRecent = std::make_unique<TOpenedLastFiles>(5);
    // Every change of the recent-file list rebuilds the recent items of the File menu.
    FRecent->OnChange = [this](TOpenedLastFiles*) { RebuildRecentMenu(); };

    FMdiArea = new QMdiArea(this);
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setAcceptDrops(true);
    setCentralWidget(FMdiArea);
    // Activation of a sub-window, or of none when the last one goes, goes through ChildActivated
    // inside RunGuarded. A sub-window whose widget is not a TfmChild counts as none.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        RunGuarded([&] { ChildActivated(sub ? qobject_cast<TfmChild*>(sub->widget()) : nullptr); });
    });

    // CreateActions fills the action members that CreateMenus and CreateToolBars add. BuildRules
    // must follow CreateMenus: it keeps the pop-up items CreateMenus put into FRules and appends
    // them after the command rules, an order UpdateInterface relies on. The find commands are
    // installed once the actions exist.
    CreateActions();
    CreatePanels();
    CreateMenus();
    CreateToolBars();
    BuildRules();
    InstallFindCommands(*this);

    // The printer is made when first used (it takes the options then): making
    // it loads the print system's plugin, which a start need not wait for.
    // Placement from the options.
    const TVxOption& o = AppOptions;
    // The stored placement passes through WindowPlacement's clamps before use; maximising comes
    // afterwards, so the normal geometry is still the stored one.
    setGeometry(WindowPlacement(o.FormLeft, o.FormTop, o.FormWidth, o.FormHeight));
    if (o.FormMaximized)
        setWindowState(Qt::WindowMaximized);
    // The inspector dock's width from the options, at least 50 pixels, matching the inspector
    // area's minimum size set in CreatePanels.
    resizeDocks({pnlInspector}, {std::max(o.InspectorWidth, 50)}, Qt::Horizontal);
    frInspector->SetNameColumnWidth(o.InspectorCol0Width);
    // The inspector starts without a panel and shows nothing until ChildActivated hands it the
    // first active document's panel.
    frInspector->RefreshInspector(nullptr);
    setWindowTitle(QStringLiteral("Varnex"));
    RebuildRecentMenu();
    // First refresh: with no document, every rule that tests Document disables its action.
    UpdateInterface();
}

TfmMain20091225::~TfmMain20091225()
{
    // FClosing goes first, so RequestUpdate, UpdateInterface and ChildActivated do nothing during
    // the tear-down. FormDestroy returns at once when closeEvent has already stored the options
    // (FStored).
    FClosing = true;
    FormDestroy();
    // The document windows go while the window they report to still stands.
    FActivePanel = nullptr;
    // The inspector lets go of any panel before the document windows, and their panels, are
    // deleted below.
    frInspector->RefreshInspector(nullptr);
    // Nothing of what goes with the window (a losing focus, a last
    // activation) reaches its handlers any more.
    for (QObject* part : findChildren<QObject*>()) {
        // Every child object is disconnected from this window's slots and loses this window as
        // event filter (the zoom box's line edit has it). Nothing sent during the remaining
        // tear-down reaches this window's handlers.
        part->disconnect(this);
        part->removeEventFilter(this);
    }
    // Each document window is detached from this window before the sub-windows holding them are
    // deleted.
    for (TfmChild* child : findChildren<TfmChild*>())
        child->DetachMain();
    // The sub-windows are deleted here, while the members their documents report to still exist,
    // instead of later with QMainWindow's other children.
    for (QMdiSubWindow* sub : FMdiArea->findChildren<QMdiSubWindow*>())
        delete sub;
}

void TfmMain20091225::SetActionHandler(QAction* action, std::function<void()> handler)
{
    // A second handler for an action already registered replaces the first and adds no second
    // connection. The refresh is requested because UpdateInterface's enabled state depends on
    // HasHandler.
    for (auto& [a, h] : FHandlers)
        if (a == action) {
            h = std::move(handler);
            RequestUpdate();
            return;
        }
    FHandlers.emplace_back(action, std::move(handler));
    // Connected once per action, at its first registration. The slot looks the handler up when
    // triggered, so a later replacement takes effect, and an action whose handler is empty does
    // nothing.
    connect(action, &QAction::triggered, this, [this, action] {
        for (auto& [a, h] : FHandlers)
            if (a == action && h) {
                DoAction(action, h);
                return;
            }
    });
    RequestUpdate();
}

bool TfmMain20091225::HasHandler(QAction* action) const
{
    // True only for an action registered with a non-empty handler. UpdateInterface disables every
    // action without one, whatever its rule says.
    for (const auto& [a, h] : FHandlers)
        if (a == action)
            return static_cast<bool>(h);
    return false;
}

void TfmMain20091225::DoAction(QAction* action, const std::function<void()>& work)
{
    // An action that needs a document does nothing without one; every
    // action ends in one refresh of the interface.
    RunGuarded(work);
    RunGuarded([this] { UpdateInterface(); });
}

QAction* TfmMain20091225::Action(const QString& name) const
{
    // A linear search by object name over the command actions only. Pop-up items and recent-file
    // items are not in FActions, so their names give null, as does any unknown name.
    for (QAction* action : FActions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The commands: one row each, in the order of their menus

struct TfmMain20091225::TCommand {
    // The menus in the menu bar's order; an action's menu is its category.
    enum TMenu { mnFile, mnEdit, mnView, mnZoom, mnTools, mnReport, mnWindow, mnHelp };
    // The tool bars that show actions.
    enum TToolBar { tbNone, tbStandard, tbZoom, tbView };

    // Pointer to the window's member that receives the action. CreateActions stores through it,
    // and the menus, tool bars and rules read through it.
    QAction* TfmMain20091225::*Field;
    // The object name. Action() searches by it, and the pop-up's copy of a tool command takes it
    // with "pm" put in front.
    const char* Name;
    const char* Caption;
    // Indexes both MenuCaptions and CreateMenus's menu array, so TMenu's order must match the
    // captions array.
    TMenu Menu;
    // A separator before it in its menu, and on its tool bar (where one also
    // comes between the actions of two menus).
    bool GroupStart = false;
    // A default combination's key is Qt::Key_unknown, which CreateActions reads as no shortcut.
    QKeyCombination Key = {};                            // none
    QStyle::StandardPixmap Icon = QStyle::SP_CustomBase; // none
    // CreateActions sets the mark's icon after the standard icon, so a mark wins when a command
    // has both.
    const char* Mark = nullptr;                          // a mark drawn as its icon
    bool Checkable = false;
    // Indexes CreateToolBars's bars array, whose tbNone entry is null, so such a command gets no
    // tool button.
    TToolBar ToolBar = tbNone;
    // When it can act (always when null; never without its work) and when it
    // shows checked.
    bool (*Enabled)(const TUiState&) = nullptr;
    bool (*Checked)(const TUiState&) = nullptr;
    // Its work; null for a command whose work comes with another part of the
    // program (SetActionHandler).
    void (*Run)(TfmMain20091225&) = nullptr;
};

namespace {

// Menu titles in TMenu order. MenuCaption indexes without checking, so only TMenu values may be
// passed.
const char* const MenuCaptions[] = {"Файл", "Правка", "Вид", "Масштаб", "Инструменты", "Отчет", "Окно", "Help"};

QString MenuCaption(int menu) { return QString::fromUtf8(MenuCaptions[menu]); }

} // namespace

// Built once, on the first call, as a function-local static. The row order fixes the order of
// FActions, of the items in each menu, of the buttons on each tool bar and of the rules.
const std::vector<TfmMain20091225::TCommand>& TfmMain20091225::Commands()
{
    using W = TfmMain20091225;
    using C = TCommand;
    using S = const TUiState&;
    // Shared predicates for the rows below. drawingSelection needs the drawing layer and at least
    // one selected object; reportRows needs the report visible with rows in its current list;
    // never keeps a command disabled.
    constexpr auto doc = [](S s) { return s.Document; };
    constexpr auto drawing = [](S s) { return s.Drawing; };
    constexpr auto drawingSelection = [](S s) { return s.Drawing && s.Selected > 0; };
    constexpr auto reportRows = [](S s) { return s.Report && s.ReportRows > 0; };
    constexpr auto never = [](S) { return false; };
    static const std::vector<TCommand> commands = {
        {.Field = &W::acFileNew,
            .Name = "acFileNew",
            .Caption = "Создать",
            .Menu = C::mnFile,
            .Key = Qt::CTRL | Qt::Key_N,
            .Icon = QStyle::SP_FileIcon,
            .ToolBar = C::tbStandard,
            .Run = [](W& w) { w.OpenDocument(QString()); }},
        {.Field = &W::acFileOpen,
            .Name = "acFileOpen",
            .Caption = "Открыть...",
            .Menu = C::mnFile,
            .Key = Qt::CTRL | Qt::Key_O,
            .Icon = QStyle::SP_DialogOpenButton,
            .ToolBar = C::tbStandard,
            .Run = [](W& w) { w.FileOpen(); }},
        {.Field = &W::acFileSave,
            .Name = "acFileSave",
            .Caption = "Сохранить",
            .Menu = C::mnFile,
            .Key = Qt::CTRL | Qt::Key_S,
            .Icon = QStyle::SP_DialogSaveButton,
            .ToolBar = C::tbStandard,
            .Enabled = [](S s) { return s.Document && (s.Modified || !s.HasPath); },
            .Run =
                [](W& w) {
                    // ActiveDocument skips a window that is closing, so nothing is saved then. A
                    // document without a path goes to the save dialog in SaveDocument even though
                    // saveAs is false.
                    if (TfmChild* child = w.ActiveDocument())
                        w.SaveDocument(child, false);
                }},
        {.Field = &W::acFileSaveAs,
            .Name = "acFileSaveAs",
            .Caption = "Сохранить как...",
            .Menu = C::mnFile,
            .Enabled = doc,
            .Run =
                [](W& w) {
                    if (TfmChild* child = w.ActiveDocument())
                        w.SaveDocument(child, true);
                }},
        {.Field = &W::acFileClose,
            .Name = "acFileClose",
            .Caption = "Закрыть",
            .Menu = C::mnFile,
            .Enabled = [](S s) { return s.Document && !s.Gesture; },
            .Run =
                [](W& w) {
                    // Closing goes through the sub-window, so the document window's own close
                    // handling runs and may refuse. The rule disables it during a panel gesture.
                    if (QMdiSubWindow* sub = w.FMdiArea->activeSubWindow())
                        sub->close();
                }},
        // Import does nothing: it stays disabled.
        {.Field = &W::acFileImport,
            .Name = "acFileImport",
            .Caption = "Импорт",
            .Menu = C::mnFile,
            .GroupStart = true,
            .Enabled = never},
        {.Field = &W::acFileExport, .Name = "acFileExport", .Caption = "Экспорт", .Menu = C::mnFile, .Enabled = doc},
        {.Field = &W::acFileProperty,
            .Name = "acFileProperty",
            .Caption = "Свойства",
            .Menu = C::mnFile,
            .GroupStart = true,
            .Key = Qt::CTRL | Qt::Key_Q,
            .Enabled = doc,
            .Run =
                [](W& w) {
                    // Only a dialog that reports acceptance repaints the whole drawing and
                    // requests a refresh.
                    if (w.FActivePanel && ExecuteDocumentProperties(w.FActivePanel, &w)) {
                        w.FActivePanel->InvalidateAll();
                        w.RequestUpdate();
                    }
                }},
        {.Field = &W::acFilePrintProp,
            .Name = "acFilePrintProp",
            .Caption = "Настройка печати",
            .Menu = C::mnFile,
            .Run =
                [](W& w) {
                    // Printer() makes the printer on first use, as the constructor's comment says.
                    // A null printer skips the setup dialog.
                    if (QPrinter* printer = Printer())
                        RunPrinterSetup(*printer, &w);
                }},
        {.Field = &W::acFilePreview,
            .Name = "acFilePreview",
            .Caption = "Просмотр",
            .Menu = C::mnFile,
            .Key = Qt::CTRL | Qt::Key_W,
            .Enabled = doc,
            .Run =
                [](W& w) {
                    // Preview and print take the document window's title and its own print scale.
                    // Print below does the same through the print dialog.
                    if (TfmChild* child = w.ActiveDocument())
                        ExecutePreview(&w, *child->Panel(), child->windowTitle(), child->PrintScale);
                }},
        {.Field = &W::acFilePrint,
            .Name = "acFilePrint",
            .Caption = "Печать",
            .Menu = C::mnFile,
            .Key = Qt::CTRL | Qt::Key_P,
            .Enabled = doc,
            .Run =
                [](W& w) {
                    if (TfmChild* child = w.ActiveDocument())
                        ExecutePrintDialog(&w, *child->Panel(), child->windowTitle(), child->PrintScale);
                }},
        // (The recent files come before it.)
        {.Field = &W::acFileExit,
            .Name = "acFileExit",
            .Caption = "Выход",
            .Menu = C::mnFile,
            .GroupStart = true,
            .Run = [](W& w) { w.close(); }},

        {.Field = &W::acEditUndo,
            .Name = "acEditUndo",
            .Caption = "Отменить",
            .Menu = C::mnEdit,
            .Icon = QStyle::SP_ArrowBack,
            .ToolBar = C::tbStandard,
            .Enabled = [](S s) { return s.Document && s.CanUndo && !s.Gesture; },
            .Run = [](W& w) { w.Undo(false); }},
        {.Field = &W::acEditRedo,
            .Name = "acEditRedo",
            .Caption = "Повторить",
            .Menu = C::mnEdit,
            .Icon = QStyle::SP_ArrowForward,
            .ToolBar = C::tbStandard,
            .Enabled = [](S s) { return s.Document && s.CanRedo && !s.Gesture; },
            .Run = [](W& w) { w.Undo(true); }},
        {.Field = &W::acEditCut,
            .Name = "acEditCut",
            .Caption = "Вырезать",
            .Menu = C::mnEdit,
            .GroupStart = true,
            .Enabled = drawingSelection,
            .Run = [](W& w) { w.CutOrDelete(true); }},
        {.Field = &W::acEditCopy,
            .Name = "acEditCopy",
            .Caption = "Копировать",
            .Menu = C::mnEdit,
            .Enabled = drawingSelection,
            .Run =
                [](W& w) {
                    // The selection is checked again at run time; the rule's state dates from the
                    // last refresh. The duplicate, cut and delete commands check the same way.
                    if (w.FActivePanel && w.FActivePanel->GetSelectedCount() > 0)
                        CopyDocumentSelection(w.FActivePanel);
                }},
        {.Field = &W::acEditPaste,
            .Name = "acEditPaste",
            .Caption = "Вставить",
            .Menu = C::mnEdit,
            .Enabled = [](S s) { return s.Drawing && s.CanPaste; },
            .Run =
                [](W& w) {
                    if (w.FActivePanel)
                        PasteDocumentSelection(w.FActivePanel);
                }},
        {.Field = &W::acEditDubl,
            .Name = "acEditDubl",
            .Caption = "Дублировать",
            .Menu = C::mnEdit,
            .Enabled = drawingSelection,
            .Run =
                [](W& w) {
                    // The first selected object's width plus 30000, and 0, go to
                    // DuplicateDocumentSelection: a selection led by an object 20000 wide gives
                    // 50000.
                    if (w.FActivePanel && w.FActivePanel->GetSelectedCount() > 0)
                        DuplicateDocumentSelection(
                            w.FActivePanel, w.FActivePanel->GetSelected(0)->GetWidth() + 30000, 0);
                }},
        {.Field = &W::acEditDelete,
            .Name = "acEditDelete",
            .Caption = "Удалить",
            .Menu = C::mnEdit,
            .Icon = QStyle::SP_TrashIcon,
            .ToolBar = C::tbStandard,
            .Enabled = drawingSelection,
            .Run = [](W& w) { w.CutOrDelete(false); }},
        {.Field = &W::acEditFind,
            .Name = "acEditFind",
            .Caption = "Найти",
            .Menu = C::mnEdit,
            .GroupStart = true,
            .Key = Qt::CTRL | Qt::Key_F,
            .Enabled = drawing},

        {.Field = &W::acViewEditData,
            .Name = "acViewEditData",
            .Caption = "Чертеж",
            .Menu = C::mnView,
            .Checkable = true,
            .ToolBar = C::tbView,
            .Enabled = doc,
            .Checked = [](S s) { return s.Document && s.EditLayer == elDrawing; },
            .Run = [](W& w) { w.SetEditLayer(elDrawing); }},
        {.Field = &W::acViewEditRamki,
            .Name = "acViewEditRamki",
            .Caption = "Рамка",
            .Menu = C::mnView,
            .Checkable = true,
            .ToolBar = C::tbView,
            .Enabled = doc,
            .Checked = [](S s) { return s.Document && s.EditLayer == elTitleBlock; },
            .Run = [](W& w) { w.SetEditLayer(elTitleBlock); }},
        {.Field = &W::acViewEditBackground,
            .Name = "acViewEditBackground",
            .Caption = "Фон",
            .Menu = C::mnView,
            .Checkable = true,
            .ToolBar = C::tbView,
            .Enabled = doc,
            .Checked = [](S s) { return s.Document && s.EditLayer == elBackground; },
            .Run = [](W& w) { w.SetEditLayer(elBackground); }},
        {.Field = &W::acViewGrid,
            .Name = "acViewGrid",
            .Caption = "Сетка",
            .Menu = C::mnView,
            .GroupStart = true,
            .Checkable = true,
            .ToolBar = C::tbView,
            .Enabled = doc,
            .Checked = [](S s) { return s.Document && s.GridShow; },
            .Run =
                [](W& w) {
                    // Grid display is one option for all documents: toggling it from one document
                    // changes AppOptions and reapplies the view settings to every open document.
                    // Snap below works the same way.
                    if (!w.FActivePanel)
                        return;
                    AppOptions.GridShow = !AppOptions.GridShow;
                    w.ApplyViewSettingsToAll();
                }},
        {.Field = &W::acViewSnap,
            .Name = "acViewSnap",
            .Caption = "Привязка",
            .Menu = C::mnView,
            .Checkable = true,
            .ToolBar = C::tbView,
            .Enabled = doc,
            .Checked = [](S s) { return s.Document && s.GridSnap; },
            .Run =
                [](W& w) {
                    if (!w.FActivePanel)
                        return;
                    AppOptions.GridSnap = !AppOptions.GridSnap;
                    w.ApplyViewSettingsToAll();
                }},
        {.Field = &W::acViewReport,
            .Name = "acViewReport",
            .Caption = "Отчет",
            .Menu = C::mnView,
            .Checkable = true,
            .ToolBar = C::tbView,
            .Enabled = doc,
            .Checked = [](S s) { return s.Report; },
            .Run =
                [](W& w) {
                    // The report's visibility belongs to the window, not to a document, though the
                    // command needs an active document.
                    if (w.FActivePanel)
                        w.SetReportVisible(!w.FReportVisible);
                }},
        {.Field = &W::acViewOption,
            .Name = "acViewOption",
            .Caption = "Настройки",
            .Menu = C::mnView,
            .GroupStart = true,
            .Key = Qt::Key_F3,
            .Run =
                [](W& w) {
                    // The inspector takes a font chosen in the dialog at once
                    // (kept also when the dialog is cancelled).
                    const bool accepted = ExecuteOptionsDialog(
                        &w, [&w] { ExecutePrefixDialog(&w); },
                        [&w](const QFont&) { w.frInspector->ApplyFont(AppOptions); });
                    // Only an accepted dialog reapplies the view settings to all documents and the
                    // font again. The callback has already applied a chosen font to the inspector
                    // during the dialog.
                    if (accepted) {
                        w.ApplyViewSettingsToAll();
                        w.frInspector->ApplyFont(AppOptions);
                    }
                }},

        {.Field = &W::acMashtZoomIN,
            .Name = "acMashtZoomIN",
            .Caption = "Увеличить",
            .Menu = C::mnZoom,
            .Mark = "+",
            .ToolBar = C::tbZoom,
            .Enabled = [](S s) { return s.Document && s.Scale < 1000; },
            .Run = [](W& w) { w.ZoomIn(); }},
        // Zoom out while a smaller step is there: below the smallest one the
        // step taken would be a larger scale, at it no change.
        {.Field = &W::acMashtZoomOUT,
            .Name = "acMashtZoomOUT",
            .Caption = "Уменьшить",
            .Menu = C::mnZoom,
            .Mark = "−",
            .ToolBar = C::tbZoom,
            .Enabled = [](S s) { return s.Document && s.Scale > ZoomSteps().front(); },
            .Run = [](W& w) { w.ZoomOut(); }},
        // The zoom tool as the active canvas has it: another document's window
        // may have left it while this one kept it.
        {.Field = &W::acMashtZoom,
            .Name = "acMashtZoom",
            .Caption = "Масштаб",
            .Menu = C::mnZoom,
            .Mark = "%",
            .Checkable = true,
            .ToolBar = C::tbZoom,
            .Enabled = doc,
            .Checked = [](S s) { return s.ToolMode == ftmZoom; },
            .Run =
                [](W& w) {
                    // Toggles between zoom and select, judged by the active panel's own mode.
                    // SetToolMode then gives that mode to every document and drops any class
                    // chosen on the palette when the mode is zoom.
                    if (w.FActivePanel)
                        w.SetToolMode(w.FActivePanel->ToolMode() == ftmZoom ? ftmSelect : ftmZoom);
                }},

        {.Field = &W::acToolsRun,
            .Name = "acToolsRun",
            .Caption = "Расчет",
            .Menu = C::mnTools,
            .Icon = QStyle::SP_MediaPlay,
            .ToolBar = C::tbStandard,
            .Enabled = drawing,
            .Run = [](W& w) { w.RunCalculation(); }},
        {.Field = &W::acToolsPointKZ,
            .Name = "acToolsPointKZ",
            .Caption = "Вставить точку КЗ",
            .Menu = C::mnTools,
            .GroupStart = true,
            .Enabled = [](S s) { return s.Drawing && s.SingleElement; },
            .Run =
                [](W& w) {
                    // Re-checks a single scheme element at run time. A false result from
                    // AddShortCircuitPoint is taken as the element already holding the point, and
                    // the message says so.
                    TFlexPanel* panel = w.FActivePanel;
                    if (!panel || panel->GetSelectedCount() != 1 || !IsSchemeElement(panel->GetSelected(0)))
                        return;
                    if (!AddShortCircuitPoint(panel->GetSelected(0)))
                        Dialogs().ShowMessage(
                            &w, QStringLiteral("Элемент уже содержит точку КЗ"), QStringLiteral("Ошибка"));
                }},
        {.Field = &W::acToolsLines,
            .Name = "acToolsLines",
            .Caption = "Пересчитать линию",
            .Menu = C::mnTools,
            .Enabled = [](S s) { return s.Drawing && s.SingleConnector; },
            .Run =
                [](W& w) {
                    if (!w.FActivePanel || w.FActivePanel->GetSelectedCount() != 1)
                        return;
                    // Only a connector is rerouted; any other single object leaves the command
                    // without effect.
                    if (auto* connector = dynamic_cast<TFlexConnector*>(w.FActivePanel->GetSelected(0)))
                        connector->SetRerouteMode(0);
                }},
        {.Field = &W::acToolsConnectorON,
            .Name = "acToolsConnectorON",
            .Caption = "Включить",
            .Menu = C::mnTools,
            .Enabled = [](S s) { return s.Drawing && s.SwitchState == 0; },
            .Run =
                [](W& w) {
                    // Switching on sets state 1 and switching off below sets 0. Each rule enables
                    // its command only from the opposite state, so -1 (no switch or no single
                    // object) enables neither.
                    if (w.FActivePanel && w.FActivePanel->GetSelectedCount() == 1)
                        SetSwitchState(w.FActivePanel->GetSelected(0), 1);
                }},
        {.Field = &W::acToolsConnectorOFF,
            .Name = "acToolsConnectorOFF",
            .Caption = "Отключить",
            .Menu = C::mnTools,
            .Enabled = [](S s) { return s.Drawing && s.SwitchState == 1; },
            .Run =
                [](W& w) {
                    if (w.FActivePanel && w.FActivePanel->GetSelectedCount() == 1)
                        SetSwitchState(w.FActivePanel->GetSelected(0), 0);
                }},
        {.Field = &W::acToolsSborka,
            .Name = "acToolsSborka",
            .Caption = "Сборка",
            .Menu = C::mnTools,
            .Enabled = [](S s) { return s.Drawing && s.SingleElement && s.SingleAssembly; }},

        {.Field = &W::acReportClear,
            .Name = "acReportClear",
            .Caption = "Очистить",
            .Menu = C::mnReport,
            .Enabled = reportRows,
            .Run = [](W& w) { w.FReportView->ClearCurrent(); }},
        {.Field = &W::acReportViewControl,
            .Name = "acReportViewControl",
            .Caption = "Показать на чертеже",
            .Menu = C::mnReport,
            .Enabled = [](S s) { return s.Report && s.ReportControl; },
            .Run = [](W& w) { w.FReportView->ViewControl(); }},
        {.Field = &W::acReportPrint,
            .Name = "acReportPrint",
            .Caption = "Печать",
            .Menu = C::mnReport,
            .GroupStart = true,
            .Enabled = reportRows,
            .Run = [](W& w) { w.FReportView->Print(); }},
        {.Field = &W::acReportSave,
            .Name = "acReportSave",
            .Caption = "Сохранить",
            .Menu = C::mnReport,
            .Enabled = reportRows,
            .Run = [](W& w) { w.FReportView->SaveText(); }},
        {.Field = &W::acReportExportExcel,
            .Name = "acReportExportExcel",
            .Caption = "Экспорт Excel",
            .Menu = C::mnReport,
            .Enabled = reportRows,
            .Run = [](W& w) { w.FReportView->ExportExcel(); }},
        {.Field = &W::acReportExportWord,
            .Name = "acReportExportWord",
            .Caption = "Экспорт Word",
            .Menu = C::mnReport,
            .Enabled = reportRows,
            .Run = [](W& w) { w.FReportView->ExportWord(); }},

        {.Field = &W::acWindowCascade,
            .Name = "acWindowCascade",
            .Caption = "Каскад",
            .Menu = C::mnWindow,
            .Enabled = doc,
            .Run = [](W& w) { w.FMdiArea->cascadeSubWindows(); }},
        {.Field = &W::acWindowTileHorizontal,
            .Name = "acWindowTileHorizontal",
            .Caption = "Горизонтально",
            .Menu = C::mnWindow,
            .Enabled = doc,
            .Run = [](W& w) { w.ArrangeTiled(true); }},
        {.Field = &W::acWindowTileVertical,
            .Name = "acWindowTileVertical",
            .Caption = "Вертикально",
            .Menu = C::mnWindow,
            .Enabled = doc,
            .Run = [](W& w) { w.ArrangeTiled(false); }},
        {.Field = &W::acWindowMinimizeAll,
            .Name = "acWindowMinimizeAll",
            .Caption = "Свернуть все",
            .Menu = C::mnWindow,
            .Enabled = doc,
            .Run =
                [](W& w) {
                    // A maximised window hands its state to the window activated
                    // after it: the windows are brought to their normal state first.
                    const QList<QMdiSubWindow*> subs = w.FMdiArea->subWindowList();
                    // Two passes: first every maximised window comes back to its normal state,
                    // then every window is minimised.
                    for (QMdiSubWindow* sub : subs)
                        if (sub->isMaximized())
                            sub->showNormal();
                    for (QMdiSubWindow* sub : subs)
                        sub->showMinimized();
                }},
        {.Field = &W::acWindowArrange,
            .Name = "acWindowArrange",
            .Caption = "&Arrange",
            .Menu = C::mnWindow,
            .Enabled = doc,
            .Run = [](W& w) { w.ArrangeMinimized(); }},

        // Help contents does nothing: it stays disabled.
        {.Field = &W::acHelpContens,
            .Name = "acHelpContens",
            .Caption = "Вызов справки",
            .Menu = C::mnHelp,
            .Enabled = never},
        {.Field = &W::acHelpAbout, .Name = "acHelpAbout", .Caption = "О программе", .Menu = C::mnHelp},
    };
    return commands;
}

void TfmMain20091225::CreateActions()
{
    // Each command row becomes one QAction owned by the window. The caption is also its tooltip,
    // and the "category" property holds its menu's title.
    for (const TCommand& command : Commands()) {
        const QString caption = QString::fromUtf8(command.Caption);
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(command.Name));
        action->setProperty("category", MenuCaption(command.Menu));
        action->setToolTip(caption);
        if (command.Key.key() != Qt::Key_unknown)
            action->setShortcut(QKeySequence(command.Key));
        // A standard icon is set first; a mark's drawn icon, when present, replaces it.
        if (command.Icon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(command.Icon));
        if (command.Mark)
            action->setIcon(MarkIcon(QString::fromUtf8(command.Mark), Qt::darkBlue));
        action->setCheckable(command.Checkable);
        // Stores the action into the row's member, which menus, tool bars and rules read later.
        this->*command.Field = action;
        FActions.push_back(action);
        // A row without Run gets no handler here. Its action stays disabled until another part
        // supplies one with SetActionHandler.
        if (command.Run)
            SetActionHandler(action, [this, run = command.Run] { run(*this); });
    }
}

void TfmMain20091225::CreatePanels()
{
    // The inspector's place at the right; the inspector frame goes into it.
    pnlInspector = new QDockWidget(this);
    pnlInspector->setObjectName(QStringLiteral("pnlInspector"));
    pnlInspector->setTitleBarWidget(NoTitleBar(pnlInspector));
    // With no dock features the user cannot move, float or close either dock; the report dock's
    // visibility follows FReportVisible only.
    pnlInspector->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* inspectorArea = new QWidget(pnlInspector);
    inspectorArea->setObjectName(QStringLiteral("frInspectorArea"));
    inspectorArea->setAutoFillBackground(true);
    // The inspector area is never smaller than 50×50, the same minimum the constructor applies to
    // the stored dock width.
    inspectorArea->setMinimumSize(50, 50);
    inspectorArea->setLayout(new QVBoxLayout);
    inspectorArea->layout()->setContentsMargins(0, 0, 0, 0);
    frInspector = new TfrInspector(inspectorArea);
    frInspector->setObjectName(QStringLiteral("frInspector"));
    inspectorArea->layout()->addWidget(frInspector);
    pnlInspector->setWidget(inspectorArea);
    addDockWidget(Qt::RightDockWidgetArea, pnlInspector);

    // The report panel under the documents: the tabs of the four lists; the
    // report grid goes under them.
    pnlReport = new QDockWidget(this);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    pnlReport->setTitleBarWidget(NoTitleBar(pnlReport));
    pnlReport->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The report panel works on FReportLists, the lists the calculation fills and the close,
    // delete and notification paths prune.
    FReportView = new TReportPanel(FReportLists, pnlReport);
    // A change of tab or cursor changes what the report commands may do, so each requests a
    // refresh.
    FReportView->OnTabChange = [this] { RequestUpdate(); };
    FReportView->OnCursorChange = [this] { RequestUpdate(); };
    // "Show on drawing" from a report row activates the row's document and shows the control
    // there.
    FReportView->OnShowControl = [this](QObject* document, TFlexControl* control) {
        ShowControlOnDrawing(document, control);
    };
    // The report asks for a document's path; an object that is not a document window gives an
    // empty path.
    FReportView->OnDocumentPath = [](QObject* document) {
        auto* child = qobject_cast<TfmChild*>(document);
        return child ? child->FileName() : QString();
    };
    pnlReport->setWidget(FReportView);
    addDockWidget(Qt::BottomDockWidgetArea, pnlReport);
    // Hidden until SetReportVisible(true); every UpdateInterface also sets its visibility from
    // FReportVisible.
    pnlReport->hide();

    // The status bar: the selection text, and the loading progress in its place while a file loads.
    FStatusText = new QLabel(this);
    FStatusText->setObjectName(QStringLiteral("StatusText"));
    // Stretch 1: the selection text takes the status bar's free width.
    statusBar()->addWidget(FStatusText, 1);
    FProgressPanel = new TProgressPanel(this);
    FProgressPanel->setObjectName(QStringLiteral("LoadProgress"));
    statusBar()->addWidget(FProgressPanel);
    // Hidden except while OpenDocument reads a file.
    FProgressPanel->hide();
    // The reference database's state while it is not connected.
    FDatabaseText = new QLabel(this);
    FDatabaseText->setObjectName(QStringLiteral("DatabaseText"));
    // A permanent widget at the right end of the status bar, shown only while the reference
    // database is not connected.
    statusBar()->addPermanentWidget(FDatabaseText);
    FDatabaseText->hide();
}

void TfmMain20091225::CreateMenus()
{
    // One menu per caption, in TMenu order, so command.Menu indexes this array directly.
    std::array<QMenu*, std::size(MenuCaptions)> menus{};
    for (size_t i = 0; i < menus.size(); ++i)
        menus[i] = menuBar()->addMenu(MenuCaption(static_cast<int>(i)));
    for (const TCommand& command : Commands()) {
        QMenu* menu = menus[command.Menu];
        // A group start puts a separator before its action in the menu.
        if (command.GroupStart)
            menu->addSeparator();
        menu->addAction(this->*command.Field);
    }
    // The recent files, in their group before "Выход".
    QMenu* file = menus[TCommand::mnFile];
    // The item before acFileExit is the separator its GroupStart added. The recent items go before
    // that separator, after acFilePrint, and a further separator goes before the first of them,
    // giving: print, separator, recent files, separator, exit.
    QAction* exitGroup = file->actions().value(file->actions().indexOf(acFileExit) - 1);
    for (size_t i = 0; i < FFileItems.size(); ++i) {
        auto* item = new QAction(file);
        item->setObjectName(QStringLiteral("File%1").arg(i));
        // Each item holds its index as data. It stays hidden and disabled until RebuildRecentMenu
        // gives it a file.
        item->setData(static_cast<int>(i));
        item->setVisible(false);
        item->setEnabled(false);
        // The index is captured by value; RecentClick reads the recent list afresh when the item
        // is clicked.
        connect(item, &QAction::triggered, this, [this, i] { RunGuarded([&] { RecentClick(static_cast<int>(i)); }); });
        file->insertAction(exitGroup, item);
        FFileItems[i] = item;
    }
    file->insertSeparator(FFileItems[0]);

    // The canvas's pop-up menu; its tool items show while their action can act.
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("PopupMenu"));
    // The edit actions themselves go into the pop-up, so their pop-up items follow their own
    // enabled state.
    FPopup->addActions({acEditCut, acEditCopy, acEditPaste, acEditDubl, acEditDelete});
    FPopup->addSeparator();
    // Each tool command gets a separate pop-up item named "pm" plus the command's name, whose
    // click triggers the command. UpdateInterface shows each item only while its command is
    // enabled.
    for (QAction* tool : {acToolsPointKZ, acToolsLines, acToolsConnectorON, acToolsConnectorOFF, acToolsSborka}) {
        QAction* item = FPopup->addAction(tool->text());
        item->setObjectName(QStringLiteral("pm") + tool->objectName());
        item->setVisible(false);
        connect(item, &QAction::triggered, tool, &QAction::trigger);
        // Their rules carry no predicates; BuildRules moves them after the commands' rules.
        FRules.push_back({item, nullptr, nullptr});
    }
}

void TfmMain20091225::CreateToolBars()
{
    QToolBar* standard = addToolBar(QStringLiteral("Файл"));
    standard->setObjectName(QStringLiteral("tbStandard"));
    QToolBar* zoom = addToolBar(QStringLiteral("Масштаб"));
    zoom->setObjectName(QStringLiteral("tbZoom"));
    QToolBar* view = addToolBar(QStringLiteral("Вид"));
    view->setObjectName(QStringLiteral("tbView"));
    // The view bar shows captions only, since its actions have no icons.
    view->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Entry 0 is null for tbNone; lastMenu keeps, per bar, the menu of the last action added, -1
    // before the first.
    const std::array<QToolBar*, 4> bars = {nullptr, standard, zoom, view};
    std::array<int, 4> lastMenu = {-1, -1, -1, -1};
    for (const TCommand& command : Commands()) {
        QToolBar* bar = bars[command.ToolBar];
        if (!bar)
            continue;
        int& last = lastMenu[command.ToolBar];
        // A separator goes between two actions when the menu changes or a group starts, never
        // before a bar's first action. On the standard bar: new, open, save; separator; undo,
        // redo, delete; separator; run.
        if (last >= 0 && (last != command.Menu || command.GroupStart))
            bar->addSeparator();
        last = command.Menu;
        bar->addAction(this->*command.Field);
    }

    cboZoom = new QComboBox(zoom);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->setEditable(true);
    // NoInsert keeps typed values out of the list; the list holds the zoom steps only.
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    cboZoom->setMinimumContentsLength(7);
    for (int32_t step : ZoomSteps())
        cboZoom->addItem(QStringLiteral("%1 %").arg(step));
    // Three routes lead to ZoomBoxAccept: picking from the list, Enter, and leaving the field.
    // Each applies the scale only when it differs from the panel's, then refreshes.
    connect(cboZoom, &QComboBox::activated, this, [this] { RunGuarded([this] { ZoomBoxAccept(); }); });
    connect(cboZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { ZoomBoxAccept(); }); });
    connect(
        cboZoom->lineEdit(), &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { ZoomBoxAccept(); }); });
    // The window filters the line edit's keys, so Escape there restores the current scale
    // (eventFilter).
    cboZoom->lineEdit()->installEventFilter(this);
    zoom->addWidget(cboZoom);

    addToolBarBreak();
    QToolBar* palette = addToolBar(QStringLiteral("Палитра"));
    palette->setObjectName(QStringLiteral("tbPalette"));
    // Tag 0 is the checkable arrow that drops the chosen class; tags 1..11 open the palette
    // groups. Each button's "tag" property holds its tag.
    for (int tag = 0; tag <= 11; ++tag) {
        auto* button = new QToolButton(palette);
        button->setObjectName(tag == 0 ? QStringLiteral("cmdClassNone") : QStringLiteral("cmdClass%1").arg(tag));
        button->setProperty("tag", tag);
        button->setAutoRaise(true);
        if (tag == 0) {
            button->setCheckable(true);
            button->setIcon(ArrowIcon());
        } else {
            button->setToolTip(PaletteGroupHint(tag));
            button->setIcon(MarkIcon(QString::fromLatin1(PaletteGroupMarks[tag]), QColor(0, 0, 128)));
        }
        connect(button, &QToolButton::clicked, this, [this, tag] { RunGuarded([&] { PaletteGroupClick(tag); }); });
        palette->addWidget(button);
        FPaletteButtons[static_cast<size_t>(tag)] = button;
        if (tag == 0)
            palette->addSeparator();
    }
    palette->addSeparator();
    cboClass = new QComboBox(palette);
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboClass->setMinimumContentsLength(28);
    connect(cboClass, &QComboBox::activated, this, [this](int index) { RunGuarded([&] { ClassBoxChosen(index); }); });
    // The class box's tool bar action stays hidden until UpdateInterface shows it, while a class
    // is chosen and the drawing layer is edited.
    FClassBoxAction = palette->addWidget(cboClass);
    FClassBoxAction->setVisible(false);
}

QToolButton* TfmMain20091225::PaletteButton(int tag) const
{
    // Null outside 0..11.
    return tag >= 0 && tag <= 11 ? FPaletteButtons[static_cast<size_t>(tag)] : nullptr;
}

// ---------------------------------------------------------------------------
// The interface's rules

void TfmMain20091225::BuildRules()
{
    // One rule per command, in table order, then the pop-up items. UpdateInterface needs the
    // commands first, because a pop-up item reads its command's enabled state set earlier in the
    // same pass.
    std::vector<TRule> rules;
    for (const TCommand& command : Commands())
        rules.push_back({this->*command.Field, command.Enabled, command.Checked});
    // The pop-up's tool items (made with the menus) come after the actions they follow.
    for (TRule& popup : FRules)
        rules.push_back(popup);
    FRules = std::move(rules);
}

TfmMain20091225::TUiState TfmMain20091225::State() const
{
    TUiState s;
    // These come from the window before the panel check, so the checked states of the layer, grid,
    // snap, zoom and report commands are set even without a document.
    s.ToolMode = FToolMode;
    s.EditLayer = FEditLayer;
    s.Report = FReportVisible;
    s.GridShow = AppOptions.GridShow;
    s.GridSnap = AppOptions.GridSnap;
    // Report rows and the "show on drawing" state are read only while the report is visible.
    if (FReportVisible && FReportView) {
        s.ReportRows = FReportView->CurrentList().Count();
        s.ReportControl = FReportView->CanViewControl();
    }
    TFlexPanel* panel = FActivePanel;
    if (!panel)
        return s;
    s.Document = true;
    // With a document the panel's own tool mode replaces the window's.
    s.ToolMode = panel->ToolMode();
    s.Drawing = FEditLayer == elDrawing;
    s.Selected = panel->GetSelectedCount();
    if (s.Selected == 1) {
        s.Single = panel->GetSelected(0);
        s.SingleElement = IsSchemeElement(s.Single);
        s.SingleConnector = IsSchemeConnector(s.Single);
        s.SingleAssembly = AllowsAssembly(s.Single);
        s.SwitchState = SwitchState(s.Single);
    }
    s.Modified = panel->Modified;
    const TfmChild* child = FActiveChild;
    s.HasPath = child && !child->FileName().isEmpty();
    THistory* history = panel->History();
    // ActionIndex is taken as the index of the last done step, -1 when none. Redo is possible
    // while a step follows it: with three steps and index 1, both undo (1 >= 0) and redo (2 < 3)
    // are enabled.
    s.CanUndo = history->ActionIndex() >= 0;
    s.CanRedo = history->ActionIndex() + 1 < history->GetActionCount();
    s.Gesture = panel->InGesture();
    s.Scale = panel->Scale();
    // Pasting is offered only on the drawing layer.
    s.CanPaste = s.Drawing && panel->CanPaste();
    return s;
}

QString TfmMain20091225::UndoHint(THistory* history, bool redo)
{
    const QString word = redo ? QStringLiteral("Повторить") : QStringLiteral("Отменить");
    if (!history)
        return word;
    // Undo names the step at ActionIndex and redo the one after it.
    const int index = redo ? history->ActionIndex() + 1 : history->ActionIndex();
    // No history, or an index outside the steps, gives the bare verb.
    if (index < 0 || index >= history->GetActionCount())
        return word;
    THistoryAction* action = StepCaptionAction(history->GetAction(index));
    const QString caption = action ? action->Caption : QString();
    // Three known captions of the undo side get fixed texts; redo always shows the step's caption.
    if (!redo) {
        if (caption == QLatin1String("Create control(s)"))
            return QStringLiteral("Отменить создание элемента");
        if (caption == QLatin1String("Size/move control(s)"))
            return QStringLiteral("Отменить перемещение элемента");
        if (caption == QLatin1String("Delete control(s)"))
            return QStringLiteral("Отменить удаление элемента");
    }
    // The verb, a space and the caption in quotes; a step without an action gives empty quotes.
    return word + QStringLiteral(" \"") + caption + QStringLiteral("\"");
}

void TfmMain20091225::RequestUpdate()
{
    // At most one queued refresh at a time, and none once the window is closing.
    if (FUpdatePending || FClosing)
        return;
    FUpdatePending = true;
    // A zero timer fires after the current event is handled. UpdateInterface clears
    // FUpdatePending, so a direct call made meanwhile leaves the queued one doing nothing.
    QTimer::singleShot(0, this, [this] {
        if (FUpdatePending)
            RunGuarded([this] { UpdateInterface(); });
    });
}

void TfmMain20091225::UpdateInterface()
{
    // Cleared first: a direct call cancels any queued refresh, and a RequestUpdate made during
    // this pass queues a new one.
    FUpdatePending = false;
    if (FClosing)
        return;
    // Counts refreshes.
    ++FUpdateCount;
    const TUiState s = State();
    // Without a document the report lists are cleared, and the report is refreshed only when
    // ClearAll reports something removed.
    if (!s.Document)
        if (FReportLists.ClearAll())
            FReportView->Refresh();
    for (const TRule& rule : FRules) {
        bool enabled = !rule.Enabled || rule.Enabled(s);
        // The pop-up's tool items show while the action they follow can act.
        if (rule.Action->objectName().startsWith(QLatin1String("pm"))) {
            QAction* tool = Action(rule.Action->objectName().mid(2));
            rule.Action->setVisible(tool && tool->isEnabled());
            continue;
        }
        // Whatever the rule says, an action without a handler stays disabled.
        enabled = enabled && HasHandler(rule.Action);
        rule.Action->setEnabled(enabled);
        if (rule.Checked)
            rule.Action->setChecked(rule.Checked(s));
    }
    // Both tooltips name the step they would undo or redo; without a document they give the bare
    // verb.
    acEditUndo->setToolTip(UndoHint(s.Document ? FActivePanel->History() : nullptr, false));
    acEditRedo->setToolTip(UndoHint(s.Document ? FActivePanel->History() : nullptr, true));

    // The zoom box, unless it is being typed into.
    cboZoom->setEnabled(s.Document);
    // While the user types in the zoom box its text is kept; without a document the box is cleared
    // even then.
    if (!cboZoom->lineEdit()->hasFocus() || !s.Document)
        cboZoom->setCurrentText(s.Document ? QStringLiteral("%1 %").arg(s.Scale) : QString());

    // The palette.
    FPaletteButtons[0]->setChecked(!FCreatingClass);
    for (int tag = 1; tag <= 11; ++tag)
        FPaletteButtons[static_cast<size_t>(tag)]->setEnabled(s.Drawing);
    FClassBoxAction->setVisible(FCreatingClass && s.Drawing);

    // The report panel.
    pnlReport->setVisible(FReportVisible);
}

// ---------------------------------------------------------------------------
// Documents

std::vector<TfmChild*> TfmMain20091225::Documents() const
{
    // Windows in creation order. Windows that are closing, and sub-windows not holding a TfmChild,
    // are left out.
    std::vector<TfmChild*> result;
    for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<TfmChild*>(sub->widget()); child && !child->IsClosing())
            result.push_back(child);
    return result;
}

TfmChild* TfmMain20091225::ActiveDocument() const
{
    TfmChild* child = FActiveChild;
    // Null while the active window is closing, so the commands ignore a document on its way out.
    return child && !child->IsClosing() ? child : nullptr;
}

void TfmMain20091225::ActivateDocument(TfmChild* child)
{
    // A null child does nothing.
    if (!child)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
        // A minimised window is restored before it is activated.
        if (sub->isMinimized())
            sub->showNormal();
        FMdiArea->setActiveSubWindow(sub);
    }
    // Called directly as well, since the area may emit no activation for a window already active;
    // ChildActivated returns early when nothing changed.
    ChildActivated(child);
}

TfmChild* TfmMain20091225::OpenDocument(const QString& path)
{
    // An empty path makes a new document. The result is null when the file is missing or not a
    // regular file, already open (its window is activated instead), or fails to load.
    QString fullPath;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            return nullptr;
        // One file, one window, whatever path names it.
        fullPath = info.canonicalFilePath();
        for (TfmChild* child : Documents())
            if (child->FileName() == fullPath) {
                ActivateDocument(child);
                return nullptr;
            }
    }
    auto* child = new TfmChild(this);
    TFlexPanel* panel = child->Panel();
    // Load progress goes to the status bar; LoadProgress ignores calls outside a load (FOpening).
    panel->OnProgress = [this](TFlexPanel*, int percent, TFlexFilerProcess) { LoadProgress(percent); };
    if (!fullPath.isEmpty()) {
        // Busy cursor and progress bar in place of the status text. The scope guard undoes both on
        // every exit, the exceptions included.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FOpening = true;
        FStatusText->hide();
        FProgressPanel->SetPercent(0);
        FProgressPanel->show();
        // The bar takes its place in the status bar now: the load runs
        // without the event loop that would lay it out.
        statusBar()->layout()->activate();
        FProgressPanel->repaint();
        const auto restore = qScopeGuard([this] {
            FOpening = false;
            FProgressPanel->hide();
            FStatusText->show();
            QApplication::restoreOverrideCursor();
        });
        // The child is deleted on a failed load before it reaches the document area, so no
        // half-read window stays.
        try {
            panel->LoadFromFile(fullPath);
        } catch (const EEndRequested&) {
            // The program is told to end: it ends as it would have without
            // the load, and nothing is asked or shown on the way.
            delete child;
            return nullptr;
        } catch (const std::exception& e) {
            delete child;
            ShowUserMessage(FileErrorMessage(fullPath, TFileAction::Read, e));
            return nullptr;
        }
        child->SetFileName(fullPath);
        // A non-empty load report marks the document as read in part; SaveDocument asks before
        // writing over its file, and the report is shown once it is on screen.
        child->PartlyRead = !panel->LoadReport().IsEmpty();
        // A file without a scheme gets one: the drawing goes into it.
        if (!panel->ActiveScheme()) {
            // The first existing scheme, or a new one when the file holds none.
            TFlexCustomScheme* scheme = panel->Schemes()->GetChildCount() > 0
                                            ? panel->Schemes()->GetScheme(0)
                                            : TFlexScheme::Create(panel, panel->Schemes(), nullptr);
            panel->SetActiveScheme(scheme);
        }
        // A loaded file's layers are normalised to background, title block and drawing; see
        // CreateDocumentLayers.
        CreateDocumentLayers(panel, false);
        // Every control under the schemes, the scheme containers included, is told the document
        // has loaded.
        ForEachControl(panel->Schemes(), [](TFlexControl* control) { DocumentLoaded(control); });
    } else {
        ++FNewDocCounter;
        // The counter rises with each new document, so titles within one window are not repeated.
        child->setWindowTitle(QStringLiteral("Документ %1").arg(FNewDocCounter));
        // The sheet size comes from the options in millimetres, converted to document units.
        panel->SetDocWidth(MmToDocUnits(AppOptions.SheetWidth));
        panel->SetDocHeight(MmToDocUnits(AppOptions.SheetHeight));
        CreateDocumentLayers(panel, true);
        // A template that cannot be read leaves the border alone: the new
        // document comes all the same.
        if (!IsNoRamka(AppOptions.SheetRamka)) {
            try {
                ApplyRamka(panel, AppOptions.SheetRamka);
            } catch (const Exception& e) {
                TUserFeedback::ShowError(e.Message());
            }
        }
    }
    // Objects placed from now on get their labels; those of the file and of
    // the sheet's frame stand as they are.
    SetCreateDefaultLabels(panel, true);
    // The window's shared view settings: chosen class, tool mode, grid, snap, layer selectability
    // and pen widths.
    ApplyViewSettings(panel);
    THistory* history = panel->History();
    // The history is cleared after loading and setup, so those steps cannot be undone; its
    // capacity is set to 20.
    history->SetActive(true);
    history->DeleteActions();
    history->SetCapacity(20);
    HookPanel(child);

    QMdiSubWindow* sub = FMdiArea->addSubWindow(child);
    // The sub-window and the document window it holds are deleted when it closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window's own commands (close, restore, ...) keep their menu but no
    // keys: Ctrl+W and the like belong to the program's actions.
    if (QMenu* menu = sub->systemMenu())
        for (QAction* command : menu->actions())
            command->setShortcuts({});
    // A 1×1 pixmap icon takes the place of the default window icon.
    sub->setWindowIcon(QIcon(QPixmap(1, 1)));
    child->showMaximized();
    // Cleared once the window is shown, so the setup above does not count as a change.
    panel->Modified = false;
    FMdiArea->setActiveSubWindow(sub);
    ChildActivated(child);
    // The file goes to the recent list; a new document passes an empty path.
    FRecent->Open(fullPath);
    RequestUpdate();
    // What the file held that the load passed over or put right, in one message.
    if (child->PartlyRead)
        TUserFeedback::ShowError(panel->LoadReport().Message(fullPath));
    return child;
}

void TfmMain20091225::HookPanel(TfmChild* child)
{
    TFlexPanel* panel = child->Panel();
    // Each panel notification requests a refresh; selection notifications are also coalesced.
    panel->OnNotify = [this](TFlexPanel* sender, TFlexControl* control, TFlexNotify notify) {
        // Report rows let go of a control that goes by any road (undo included).
        if (notify == fnDestroyed && FReportLists.ForgetControl(sender, control))
            FReportView->Refresh();
        // They follow a control that took another ID.
        if (notify == fnID && FReportLists.ControlIdChanged(sender, control, control->OldID()))
            FReportView->Refresh();
        if (notify == fnSelect)
            PostSelectionChanged(sender);
        RequestUpdate();
    };
    // A property change refills the inspector only when it shows this panel, and then only once
    // per turn (PostRefresh).
    panel->OnPropChanged = [this](TFlexPanel* sender, TFlexControl*, TCustomProp*) {
        if (frInspector->Panel() == sender)
            frInspector->PostRefresh();
        RequestUpdate();
    };
    panel->OnEndSelectionUpdate = [this](TFlexPanel* sender) {
        PostSelectionChanged(sender);
        RequestUpdate();
    };
    // Undo, redo and new steps change the history's rules, so each history change requests a
    // refresh.
    panel->History()->OnChange = [this](THistory*) { RequestUpdate(); };
    // A gesture's end (the mouse released after placing, moving, sizing)
    // changes what undo and close may do, without a change of the history.
    panel->OnToolMode = [this](TFlexPanel*) { RequestUpdate(); };
    // The guarded pointer goes null if the document window is deleted, and then the pop-up
    // callback does nothing.
    QPointer<TfmChild> window(child);
    SetPopupHandler(panel, [this, window](int32_t x, int32_t y) {
        if (window)
            ShowPopup(window->Canvas()->viewport()->mapToGlobal(QPoint(x, y)));
    });
}

// One "selection changed" per turn of the event loop, however many
// selection notifications the panel sends meanwhile.
void TfmMain20091225::PostSelectionChanged(TFlexPanel* panel)
{
    if (FSelectionPending)
        return;
    FSelectionPending = true;
    // The panel is kept as a raw pointer. Before use it must still belong to one of the windows,
    // so a panel deleted meanwhile is never touched; PanelSelectionChanged further ignores any
    // panel that is not the active one.
    QTimer::singleShot(0, this, [this, panel] {
        FSelectionPending = false;
        // The panel may have gone meanwhile: only a panel of a window counts.
        for (TfmChild* c : Documents())
            if (c->Panel() == panel)
                RunGuarded([&] { PanelSelectionChanged(panel); });
    });
}

// Leaves a panel with at least three layers: 0 background, 1 title block, 2 drawing. Then it names
// them, makes the drawing layer editable and visible, and makes it the active layer.
void TfmMain20091225::CreateDocumentLayers(TFlexPanel* panel, bool isNew)
{
    TFlexLayers* layers = panel->Layers();
    const auto layer = [layers](int i) { return layers->GetLayer(i); };
    const auto fixed = [](TFlexLayer* l, bool visible) {
        l->SetSelectable(false);
        l->SetMoveable(false);
        l->SetResizable(false);
        l->SetVisible(visible);
    };
    if (isNew) {
        // A new panel gets layers until it has three. Each is tagged with its index minus 4: -4,
        // -3, -2.
        while (layers->GetChildCount() < 3)
            layers->NewLayer();
        for (int i = 0; i < layers->GetChildCount(); ++i)
            layer(i)->SetTag(i - 4);
        // The background starts hidden and unselectable; the title block is fixed in place but
        // visible.
        layer(0)->SetSelectable(false);
        layer(0)->SetVisible(false);
        layer(1)->SetSelectable(false);
        layer(1)->SetMoveable(false);
        layer(1)->SetResizable(false);
        layer(1)->SetVisible(true);
    } else if (layers->GetChildCount() < 3) {
        // One layer: it becomes the drawing, with the background and the
        // title block added before it. Two layers: the first one stays as
        // the background (with what it holds) and the title block goes
        // between; the second one is the drawing.
        const int had = layers->GetChildCount();
        if (had <= 1) {
            // (A file without any layer gets all three.)
            if (had == 0)
                layers->NewLayer();
            layers->NewLayer();
            layers->NewLayer();
            if (layers->GetChildCount() >= 3)
                layers->ChangeChildOrder(0, 2);
            fixed(layer(0), false);
            fixed(layer(1), false);
        } else {
            layers->NewLayer();
            layers->ChangeChildOrder(2, 1);
            fixed(layer(0), false);
            fixed(layer(1), false);
        }
    }
    // With fewer than three layers nothing is named; a file with three or more keeps its order and
    // gets the names and drawing settings again.
    if (layers->GetChildCount() < 3)
        return;
    layer(0)->SetName(QStringLiteral("LAYER_BACKGROUNG"));
    layer(1)->SetName(QStringLiteral("LAYER_RAMKA"));
    TFlexLayer* data = layer(2);
    data->SetName(QStringLiteral("LAYER_DATA"));
    data->SetSelectable(true);
    data->SetMoveable(true);
    data->SetResizable(true);
    data->SetVisible(true);
    panel->SetActiveLayer(data);
}

void TfmMain20091225::ApplyViewSettings(TFlexPanel* panel)
{
    if (!panel)
        return;
    // Class and tool mode are the window's, so every document follows the palette and tool
    // commands.
    panel->SetCreatingControlClass(FCreatingClass);
    panel->SetToolMode(FToolMode);
    panel->SetShowGrid(AppOptions.GridShow);
    panel->SetGridHorizSize(MmToDocUnits(AppOptions.GridWidth));
    panel->SetGridVertSize(MmToDocUnits(AppOptions.GridWidth));
    panel->SetSnapToGrid(AppOptions.GridSnap);
    TFlexLayers* layers = panel->Layers();
    // Exactly one of the three layers is selectable, the one FEditLayer names; as view settings
    // these changes record no undo step and leave Modified as it was.
    if (layers->GetChildCount() >= 3) {
        AsViewSetting(panel, [&] {
            layers->GetLayer(2)->SetSelectable(FEditLayer == elDrawing);
            layers->GetLayer(1)->SetSelectable(FEditLayer == elTitleBlock);
            layers->GetLayer(0)->SetSelectable(FEditLayer == elBackground);
        });
    }
    // Pen widths from the options, also applied as a view setting.
    AsViewSetting(panel, [&] { ApplyPenWidths(panel, AppOptions.ControlPenWidth, AppOptions.LinePenWidth); });
}

void TfmMain20091225::ApplyViewSettingsToAll()
{
    for (TfmChild* child : Documents()) {
        // Each document's canvas is repainted to show the new settings.
        ApplyViewSettings(child->Panel());
        child->Canvas()->viewport()->update();
    }
}

bool TfmMain20091225::SaveDocument(TfmChild* child, bool saveAs)
{
    // True only when the file was written.
    if (!child)
        return false;
    QString path = child->FileName();
    // The dialog opens for "save as" and for a document that has never had a file.
    if (saveAs || path.isEmpty()) {
        // A new document is proposed in the folder of the last document chosen.
        QString suggested =
            path.isEmpty() ? DialogPath(TFileKind::Documents, child->windowTitle() + QStringLiteral(".vxm")) : path;
        const QString chosen = Dialogs().GetSaveFileName(this, QStringLiteral("*.vxm"), suggested);
        if (chosen.isEmpty())
            return false;
        RememberDialogFolder(TFileKind::Documents, chosen);
        // The dialog asked about the name it gave; a file under the name
        // with the suffix added is another one, asked about here.
        path = WithSuffix(chosen, QStringLiteral("vxm"));
        if (path != chosen && QFileInfo::exists(path) && !Dialogs().AskOverwrite(this, path))
            return false;
        // A file shown in another window is not written over from this one:
        // that window would stand for a file that no longer holds it, and a
        // later save of either would throw away the other's drawing.
        const QString target = QFileInfo(path).canonicalFilePath();
        if (!target.isEmpty())
            for (TfmChild* other : Documents())
                if (other != child && other->FileName() == target) {
                    TUserFeedback::ShowError(
                        QStringLiteral("Файл [%1] открыт в другом окне.\n"
                                       "Закройте то окно или сохраните документ под другим именем.")
                            .arg(QFileInfo(target).fileName()));
                    return false;
                }
    }
    // A document read only in part is not written over its file without a word.
    if (child->PartlyRead && !child->FileName().isEmpty() && QFileInfo(path).canonicalFilePath() == child->FileName() &&
        !TUserFeedback::AskYesNo(
            QStringLiteral("Документ «%1» был прочитан не полностью: при сохранении поверх этого файла "
                           "пропущенное при чтении будет потеряно.\nСохранить поверх исходного файла?")
                .arg(child->FileName()),
            QString(), false))
        return false;
    try {
        // A failed write reports the error and leaves the file name, recent list and PartlyRead as
        // they were.
        child->Panel()->SaveToFile(path);
    } catch (const Exception& e) {
        ShowUserMessage(FileErrorMessage(path, TFileAction::Write, e));
        return false;
    }
    // After a successful write the file holds the whole document, so later saves ask no more.
    child->PartlyRead = false;
    const QString saved = QFileInfo(path).canonicalFilePath();
    // A new name closes the old one in the recent list and opens the new one; saving under the
    // same name changes neither.
    if (saved != child->FileName()) {
        if (!child->FileName().isEmpty())
            FRecent->Close(child->FileName());
        child->SetFileName(saved);
        FRecent->Open(saved);
    }
    RequestUpdate();
    return true;
}

void TfmMain20091225::FileOpen()
{
    // The dialog starts in the folder last used for documents, and that folder is remembered
    // before the file is opened.
    const QString path = Dialogs().GetOpenFileName(this, QStringLiteral("*.vxm"), DialogFolder(TFileKind::Documents));
    if (path.isEmpty())
        return;
    RememberDialogFolder(TFileKind::Documents, path);
    OpenDocument(path);
}

void TfmMain20091225::ChildActivated(TfmChild* child)
{
    if (FClosing)
        return;
    // A closing window counts as none.
    if (child && child->IsClosing())
        child = nullptr;
    if (!child) {
        // Another window of the area may still be active.
        if (QMdiSubWindow* sub = FMdiArea->activeSubWindow())
            if (auto* active = qobject_cast<TfmChild*>(sub->widget()); active && !active->IsClosing())
                child = active;
    }
    // Nothing changed: only the status text is cleared when no document is left.
    if (child == FActiveChild && (child ? child->Panel() : nullptr) == FActivePanel) {
        // The last document gone: its selection leaves the status bar too.
        if (!child)
            FStatusText->clear();
        return;
    }
    FActiveChild = child;
    FActivePanel = child ? child->Panel() : nullptr;
    // The inspector follows the active panel; PanelSelectionChanged then refreshes it, the status
    // text and the tool mode for the new selection.
    frInspector->RefreshInspector(FActivePanel);
    if (FActivePanel)
        PanelSelectionChanged(FActivePanel);
    else
        FStatusText->clear();
    RequestUpdate();
}

void TfmMain20091225::RunCalculation()
{
    TfmChild* child = ActiveDocument();
    if (!child || !FActivePanel)
        return;
    // Whatever the run left is shown, also when it raised.
    const auto refresh = qScopeGuard([this] {
        RunGuarded([this] {
            FReportView->Refresh();
            UpdateInterface();
            // The results show in the inspector.
            frInspector->update();
            frInspector->Grid()->viewport()->update();
        });
    });
    // A tab index of 0 or more makes the report show that tab and become visible; a negative one
    // leaves the report as it is.
    const int tab = varnex::RunCalculation(child, FActivePanel, FReportLists);
    if (tab >= 0) {
        FReportView->SelectTab(tab);
        SetReportVisible(true);
    }
}

void TfmMain20091225::ShowControlOnDrawing(QObject* document, TFlexControl* control)
{
    auto* child = qobject_cast<TfmChild*>(document);
    // A report row whose document is gone or closing, or whose control is null, shows nothing.
    if (!child || child->IsClosing() || !control)
        return;
    ActivateDocument(child);
    ShowControlOnPanel(child->Panel(), control);
}

void TfmMain20091225::ChildClosing(TfmChild* child)
{
    // The inspector lets go of the panel before its document is emptied.
    if (frInspector->Panel() == child->Panel())
        frInspector->RefreshInspector(nullptr);
    // Active document cleared at once, so the commands no longer act on the closing one.
    if (FActiveChild == child) {
        FActiveChild = nullptr;
        FActivePanel = nullptr;
    }
    // A closing file is closed in the recent list.
    if (!child->FileName().isEmpty())
        FRecent->Close(child->FileName());
    // Report rows about the closing document go with it.
    if (FReportLists.ClearDocumentReport(child))
        FReportView->Refresh();
    RequestUpdate();
}

void TfmMain20091225::ChildDestroyed(TfmChild* child)
{
    // The same release as ChildClosing, for a window destroyed without that step; the active
    // pointers are cleared if either matches.
    if (child && frInspector->Panel() == child->Panel())
        frInspector->RefreshInspector(nullptr);
    if (FActiveChild == child || (child && FActivePanel == child->Panel())) {
        FActiveChild = nullptr;
        FActivePanel = nullptr;
    }
    // The next active window is taken after the destruction ends, from whatever the area activates
    // then.
    if (!FClosing)
        QTimer::singleShot(0, this, [this] { ChildActivated(nullptr); });
}

// ---------------------------------------------------------------------------
// Editing state

void TfmMain20091225::SetEditLayer(int layer)
{
    // Ignored without a document or for a layer outside elDrawing..elBackground.
    if (!FActivePanel || layer < elDrawing || layer > elBackground)
        return;
    FEditLayer = layer;
    // New objects go onto the drawing's layer, which takes none while the
    // title block or the background is edited: a class chosen on the
    // palette gives way to the selection.
    if (layer != elDrawing && FCreatingClass)
        SetCreatingClass(nullptr);
    // The selectable layer changes in every document, so every selection is dropped.
    for (TfmChild* child : Documents())
        if (child->Panel()->GetSelectedCount() > 0)
            child->Panel()->UnselectAll();
    ApplyViewSettingsToAll();
}

void TfmMain20091225::SetCreatingClass(TFlexControlClass cls)
{
    // Choosing a class, or none, puts the window and every document into select mode with that
    // class.
    FCreatingClass = cls;
    FToolMode = ftmSelect;
    for (TfmChild* child : Documents()) {
        child->Panel()->SetToolMode(ftmSelect);
        child->Panel()->SetCreatingControlClass(cls);
    }
}

void TfmMain20091225::SetToolMode(int mode)
{
    FToolMode = mode;
    // Any mode but select drops the chosen class; the class is set on each panel before its mode.
    if (mode != ftmSelect)
        FCreatingClass = nullptr;
    for (TfmChild* child : Documents()) {
        child->Panel()->SetCreatingControlClass(FCreatingClass);
        child->Panel()->SetToolMode(mode);
    }
}

void TfmMain20091225::SetReportVisible(bool value)
{
    // FReportVisible is what State and UpdateInterface read; the dock follows it.
    FReportVisible = value;
    pnlReport->setVisible(value);
}

void TfmMain20091225::PaletteGroupClick(int tag)
{
    // Tag 0, or any tag outside 1..11, drops the class and leaves no group open.
    if (tag <= 0 || tag > 11) {
        SetCreatingClass(nullptr);
        FPaletteGroup = 0;
        UpdateInterface();
        return;
    }
    FPaletteGroup = tag;
    cboClass->clear();
    // The box lists the group's classes; each item's data holds the class pointer as const void*.
    for (TFlexControlClass cls : PaletteClasses(tag)) {
        const QString caption = PaletteCaption(cls);
        // The class's own symbol; a class without one (primitives, frame
        // pieces) shows its caption's first letter.
        QIcon icon = ElementClassIcon(QString::fromLatin1(cls->ClassName()));
        if (icon.isNull())
            icon = MarkIcon(caption.left(1).toUpper(), QColor(0, 0, 128));
        cboClass->addItem(icon, caption, QVariant::fromValue(static_cast<const void*>(cls)));
    }
    // Each group remembers its last chosen index; one out of range falls back to 0: a remembered 5
    // in a group now holding 3 classes gives 0.
    int index = FPaletteIndex[static_cast<size_t>(tag)];
    if (index < 0 || index >= cboClass->count())
        index = 0;
    cboClass->setCurrentIndex(cboClass->count() > 0 ? index : -1);
    // An empty group leaves no class chosen.
    SetCreatingClass(cboClass->count() > 0
                         ? static_cast<TFlexControlClass>(cboClass->itemData(index).value<const void*>())
                         : nullptr);
    UpdateInterface();
    // UpdateInterface has just shown the box when on the drawing layer; it takes the focus so
    // arrows and letters choose at once.
    if (cboClass->isVisible())
        cboClass->setFocus();
}

void TfmMain20091225::ClassBoxChosen(int index)
{
    // Ignored without an open group or for an index outside the box.
    if (index < 0 || index >= cboClass->count() || FPaletteGroup <= 0)
        return;
    // The index is remembered for this group, so reopening the group chooses the same class.
    FPaletteIndex[static_cast<size_t>(FPaletteGroup)] = index;
    SetCreatingClass(static_cast<TFlexControlClass>(cboClass->itemData(index).value<const void*>()));
    UpdateInterface();
}

// ---------------------------------------------------------------------------
// Zoom

int32_t TfmMain20091225::ZoomTextScale(const QString& text, int32_t current)
{
    const QString trimmed = text.trimmed();
    qsizetype n = 0;
    // Only leading ASCII digits count, at most nine, so the value always fits an int: "150 %"
    // gives 150, "75%x" gives 75, "1234567890" gives 123456789. Text starting with anything else
    // gives the current scale.
    while (n < trimmed.size() && n < 9 && trimmed[n].isDigit() && trimmed[n].unicode() < 128)
        ++n;
    if (n == 0)
        return current;
    return trimmed.left(n).toInt();
}

void TfmMain20091225::ZoomBoxAccept()
{
    if (!FActivePanel)
        return;
    const int32_t scale = ZoomTextScale(cboZoom->currentText(), FActivePanel->Scale());
    // Zero, which "0 %" would give, is refused, as is the unchanged scale; the refresh then puts
    // the panel's scale back into the box.
    if (scale > 0 && scale != FActivePanel->Scale())
        FActivePanel->SetScale(scale);
    UpdateInterface();
}

void TfmMain20091225::ZoomIn()
{
    if (!FActivePanel)
        return;
    const int32_t current = FActivePanel->Scale();
    // The first step above the current scale: 120 goes to 150. At 1000 or above there is no larger
    // step and nothing changes.
    for (int32_t step : ZoomSteps())
        if (step > current) {
            FActivePanel->SetScale(step);
            return;
        }
}

void TfmMain20091225::ZoomOut()
{
    if (!FActivePanel)
        return;
    const int32_t current = FActivePanel->Scale();
    const std::vector<int32_t>& steps = ZoomSteps();
    // The largest step below the current scale: 120 goes to 100. With none below, target stays the
    // smallest step: at 10 nothing changes, and at 5 the scale would rise to 10, which the rule
    // prevents by disabling the command at 10 or less.
    int32_t target = steps.front();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < current) {
            target = *it;
            break;
        }
    if (target != current)
        FActivePanel->SetScale(target);
}

// ---------------------------------------------------------------------------
// Edit commands

void TfmMain20091225::Undo(bool redo)
{
    if (!FActivePanel)
        return;
    THistory* history = FActivePanel->History();
    if (redo)
        history->Redo();
    else
        history->Undo();
    // Undo and redo can change the shown object's properties, so the inspector is refilled once
    // the turn ends.
    frInspector->PostRefresh();
}

void TfmMain20091225::CutOrDelete(bool cut)
{
    if (!FActivePanel || FActivePanel->GetSelectedCount() == 0)
        return;
    // Report rows about the objects that go, go with them.
    for (int i = 0; i < FActivePanel->GetSelectedCount(); ++i) {
        const TFlexControl* control = FActivePanel->GetSelected(i);
        if (FReportLists.PurgeReportRows(control))
            FReportView->Refresh();
    }
    // The inspector lets go of the objects that go; it shows what is left.
    TFlexPanel* panel = FActivePanel;
    // The inspector lets go before the objects are freed, so it holds none of them. On any exit
    // the guard gives it the panel again if that panel is still active.
    frInspector->RefreshInspector(nullptr);
    const auto rebind = qScopeGuard([this, panel] {
        if (FActivePanel == panel)
            frInspector->RefreshInspector(panel);
    });
    if (cut)
        CutDocumentSelection(panel);
    else
        DeleteDocumentSelection(panel);
}

// ---------------------------------------------------------------------------
// Selection, status and tool modes

QString TfmMain20091225::SelectionText() const
{
    if (!FActivePanel)
        return {};
    // One object gives its class caption and name; any other count, 0 included, gives the number.
    const int count = FActivePanel->GetSelectedCount();
    if (count == 1) {
        TFlexControl* control = FActivePanel->GetSelected(0);
        return QStringLiteral("Выделено:   ") + PaletteCaption(control->ControlClass()) + QStringLiteral("   ") +
               control->GetName();
    }
    return QStringLiteral("Выделено:   ") + QString::number(count);
}

void TfmMain20091225::PanelSelectionChanged(TFlexPanel* panel)
{
    if (panel != FActivePanel || FClosing)
        return;
    // The inspector is refilled when it already shows this panel, otherwise given the panel.
    if (frInspector->Panel() == panel)
        frInspector->FillInspector();
    else
        frInspector->RefreshInspector(panel);
    FStatusText->setText(SelectionText());
    const int count = panel->GetSelectedCount();
    TFlexControl* single = count == 1 ? panel->GetSelected(0) : nullptr;
    // The tool follows the selection: a single connector in select mode gives point editing; a
    // single non-connector in a point mode gives select; no single object in any mode but select
    // gives select. Selecting one line, say, switches to point editing.
    int next = -1;
    if (single && IsSchemeConnector(single) && FToolMode == ftmSelect)
        next = ftmPointEdit;
    else if (single && !IsSchemeConnector(single) && (FToolMode == ftmPointEdit || FToolMode == ftmPointSelecting))
        next = ftmSelect;
    else if (!single && FToolMode != ftmSelect)
        next = ftmSelect;
    if (next < 0)
        return;
    // The tool follows the selection once the selection's own work is done.
    QPointer<TfmMain20091225> self(this);
    QTimer::singleShot(0, this, [self, panel, next] {
        // The window must still exist, the panel still be active and the window not closing when
        // the timer fires.
        if (!self || self->FActivePanel != panel || self->FClosing)
            return;
        RunGuarded([&] {
            // Point editing is entered only while the panel is still in select mode, so a tool
            // chosen meanwhile stays.
            if (next == ftmPointEdit && panel->ToolMode() != ftmSelect)
                return;
            self->FToolMode = next;
            panel->SetToolMode(next);
            self->UpdateInterface();
        });
    });
}

void TfmMain20091225::CanvasDoubleClick(TfmChild* child)
{
    if (!child || child->IsClosing() || child->Panel() != FActivePanel)
        return;
    TFlexPanel* panel = child->Panel();
    // Double-clicking acts only on a single scheme element of the active document.
    if (panel->GetSelectedCount() != 1 || !IsSchemeElement(panel->GetSelected(0)))
        return;
    TCustomProp* type = panel->GetSelected(0)->Props().GetPropByName(QStringLiteral("Тип"));
    // Only a visible property of that name is edited; the inspector is refilled and the commands
    // refreshed only when Edit() reports a change.
    if (type && type->HasStyle(psVisible) && type->Edit()) {
        frInspector->PostRefresh();
        RequestUpdate();
    }
}

void TfmMain20091225::LoadProgress(int percent)
{
    // Progress outside a load is ignored.
    if (!FOpening)
        return;
    FProgressPanel->SetPercent(percent);
    // Repainted at once, since no event loop runs during the load.
    FProgressPanel->repaint();
}

void TfmMain20091225::ShowPopup(const QPoint& globalPos)
{
    // Refreshed first, so the pop-up's tool items show just for the commands the current selection
    // allows.
    UpdateInterface();
    FPopup->popup(globalPos);
}

// ---------------------------------------------------------------------------
// Recent files

void TfmMain20091225::RebuildRecentMenu()
{
    // All items are hidden and disabled first, then the first Count() are filled: the short name
    // as text, the full path as tooltip.
    for (QAction* item : FFileItems) {
        item->setVisible(false);
        item->setEnabled(false);
    }
    for (int i = 0; i < FRecent->Count() && i < static_cast<int>(FFileItems.size()); ++i) {
        QAction* item = FFileItems[static_cast<size_t>(i)];
        item->setEnabled(true);
        item->setVisible(true);
        item->setText(FRecent->ShortName(i));
        item->setToolTip(FRecent->Get(i));
    }
}

void TfmMain20091225::RecentClick(int index)
{
    // An index below the list's count with an existing file opens it; any other click makes the
    // list check itself instead.
    if (index < 5 && index < FRecent->Count() && QFileInfo::exists(FRecent->Get(index))) {
        OpenDocument(FRecent->Get(index));
        UpdateInterface();
    } else {
        FRecent->Validate();
    }
}

// ---------------------------------------------------------------------------
// Window arrangement

void TfmMain20091225::ArrangeTiled(bool horizontal)
{
    std::vector<QMdiSubWindow*> shown;
    // Only windows that are not minimised take part, in creation order.
    for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isMinimized())
            shown.push_back(sub);
    if (shown.empty())
        return;
    const QRect area = FMdiArea->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = shown[static_cast<size_t>(i)];
        sub->showNormal();
        if (horizontal) {
            // The viewport is split evenly with integer bounds, so the windows cover it without
            // gaps: height 500 with three windows gives tops 0, 166 and 333, heights 166, 167 and
            // 167.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            sub->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            sub->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void TfmMain20091225::ArrangeMinimized()
{
    const QRect area = FMdiArea->viewport()->rect();
    // Minimised windows fill rows from the bottom-left, left to right. A window that would pass
    // the right edge starts a new row above, except the first of a row: with 400 pixels and
    // windows 160 wide, the third starts a row.
    int x = 0, y = area.bottom();
    for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        // y minus the height plus 1 puts the window's bottom edge on the row's bottom line.
        sub->move(x, y - size.height() + 1);
        x += size.width();
    }
}

// ---------------------------------------------------------------------------
// Start, hand-over and end

void TfmMain20091225::FormShow()
{
    if (FShown)
        return;
    // Runs once, from the first showEvent.
    FShown = true;
    // A new document is made only when the options ask for one and no file was named at start.
    if (AppOptions.CreateNewDoc && FArguments.isEmpty())
        OpenDocument(QString());
    // Notification is off while the stored files are added, so the menu is rebuilt once
    // afterwards.
    FRecent->Notify = false;
    for (int i = static_cast<int>(AppOptions.Files.size()) - 1; i >= 0; --i)
        FRecent->Add(AppOptions.Files[static_cast<size_t>(i)]);
    FRecent->Notify = true;
    RebuildRecentMenu();
    // Once the window is on the screen: the document named at the start is
    // read, then the copies of unsaved documents kept at the last end are told.
    FStartDocumentPending = !FArguments.isEmpty() && QFileInfo(FArguments.first()).isFile();
    if (FStartDocumentPending || (TellRescuedAtStart && !AppOptions.RescuedCopies.isEmpty()))
        WhenOnScreen([this, path = FArguments.value(0)] {
            // std::exchange opens the start document at most once; FormDestroy clearing the flag
            // before the work runs stops it.
            if (std::exchange(FStartDocumentPending, false))
                RunGuarded([&] {
                    if (OpenDocument(path))
                        UpdateInterface();
                });
            if (TellRescuedAtStart && !FClosing)
                RunGuarded([this] { TellRescuedCopies(); });
        });
    UpdateInterface();
    frInspector->ApplyFont(AppOptions);
    // The database once the window is up: its engine takes a while to
    // start, and the window is there and works meanwhile. What needs the
    // catalogue before then makes the connection at once (and waits for it).
    if (!fmDB || fmDB->Connected())
        return;
    FDatabaseText->setText(QStringLiteral("Подключение справочной базы данных..."));
    FDatabaseText->show();
    // Until the engine is up, the pending connect stands ready for whatever needs the catalogue
    // first; it tells a failure through the event loop.
    fmDB->SetPendingConnect([this] { ConnectDatabase(false); });
    const auto connect = [this] {
        // From the engine's thread: the connection is made in the window's.
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { ConnectDatabase(); }); }, Qt::QueuedConnection);
    };
    // Without an engine hook the connection is still queued, so it waits until the window is up.
    if (WhenEngineStarted)
        WhenEngineStarted(connect);
    else
        connect();
}

// The work runs once the window is on the screen (its first picture made):
// the window comes at once, and a long load shows its progress in the status
// bar, instead of nothing until the load is over. Nothing runs once the
// window is closing.
void TfmMain20091225::WhenOnScreen(std::function<void()> work, int attempt)
{
    // Retries every 10 ms, at most 200 times, so the work is held up by no more than about two
    // seconds of retries. A window that is not visible runs the work at the first try.
    constexpr int RetryMs = 10;
    // A window system that never tells the window is shown holds the work up
    // no longer than this.
    constexpr int MaxAttempts = 200;
    QTimer::singleShot(attempt == 0 ? 0 : RetryMs, this, [this, work = std::move(work), attempt]() mutable {
        if (FClosing)
            return;
        const QWindow* handle = windowHandle();
        if (isVisible() && !(handle && handle->isExposed()) && attempt < MaxAttempts) {
            WhenOnScreen(std::move(work), attempt + 1);
            return;
        }
        work();
    });
}

void TfmMain20091225::TellRescuedCopies()
{
    QStringList lines;
    // Each copy pairs with the document at the same index; a missing document name gives an empty
    // one.
    for (qsizetype i = 0; i < AppOptions.RescuedCopies.size(); ++i) {
        const QString& copy = AppOptions.RescuedCopies[i];
        // A copy the user has moved or deleted since is not told of.
        if (!QFileInfo(copy).isFile())
            continue;
        lines << QStringLiteral("«%1»\n    %2")
                     .arg(QDir::toNativeSeparators(AppOptions.RescuedDocuments.value(i)),
                         QDir::toNativeSeparators(copy));
    }
    // Both lists are cleared even when nothing is told, so each copy is told at most once.
    AppOptions.RescuedDocuments.clear();
    AppOptions.RescuedCopies.clear();
    if (lines.isEmpty())
        return;
    Dialogs().ShowMessage(this,
        QStringLiteral("Прошлый сеанс работы программы был прерван извне (выход из системы, сигнал "
                       "завершения). Несохранённые изменения документов были записаны в отдельные файлы:\n\n"
                       "%1\n\nСами документы остались такими, какими были сохранены в последний раз. "
                       "Файлы с изменениями можно открыть командой «Открыть» или из списка последних "
                       "файлов меню «Файл».")
            .arg(lines.join(QStringLiteral("\n"))),
        QStringLiteral("Несохранённые изменения"));
}

// The overload without arguments tells a failed connection at once.
void TfmMain20091225::ConnectDatabase() { ConnectDatabase(true); }

void TfmMain20091225::ConnectDatabase(bool tellAtOnce)
{
    // One attempt per run: FDatabaseTried stops any further one.
    if (!fmDB || FDatabaseTried || fmDB->Connected() || FClosing)
        return;
    FDatabaseTried = true;
    // The pending connect is dropped, so a later catalogue read does not start a second attempt.
    fmDB->SetPendingConnect(nullptr);
    // A connection lost while the program runs, and made again on a later
    // lookup, shows in the status bar too.
    fmDB->OnConnectionChanged = [this] {
        const bool connected = fmDB && fmDB->Connected();
        FDatabaseText->setText(connected ? QString() : QStringLiteral("Справочная база данных не подключена"));
        FDatabaseText->setVisible(!connected);
    };
    if (BeforeConnect)
        BeforeConnect();
    const bool connected = fmDB->Connect();
    FDatabaseText->setText(connected ? QString() : QStringLiteral("Справочная база данных не подключена"));
    FDatabaseText->setVisible(!connected);
    if (AfterConnect)
        AfterConnect();
    if (connected)
        return;
    // Once, after the window has come up: the program runs on without
    // catalogue values. A connection made for a read of the catalogue tells
    // it from the event loop, after that read.
    // The engine's own words go under the details button.
    const TUserMessage message{fmDB->ConnectError(), fmDB->ConnectErrorDetails()};
    const auto tell = [message] { ShowUserMessage(message); };
    // Without tellAtOnce the message waits for the event loop, after the catalogue read that made
    // the connection.
    if (tellAtOnce)
        tell();
    else
        QTimer::singleShot(0, this, [tell] { RunGuarded(tell); });
}

void TfmMain20091225::ReceiveHandOver(const QString& message)
{
    // A blank message only brings the window forward; otherwise it is a path to open or, when
    // already open, to activate.
    if (!message.trimmed().isEmpty()) {
        if (OpenDocument(message))
            UpdateInterface();
    }
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TfmMain20091225::FormDestroy()
{
    // Runs once: closeEvent and the destructor both call it.
    if (FStored)
        return;
    FStored = true;
    FClosing = true;
    // Stops the start document's pending load.
    FStartDocumentPending = false;
    if (fmDB) {
        fmDB->SetPendingConnect(nullptr);
        fmDB->OnConnectionChanged = nullptr;
    }
    TVxOption& o = AppOptions;
    o.FormMaximized = isMaximized();
    // The size to come back to, also while the window is maximised.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (normal.isValid()) {
        // Left and top are stored no lower than 0.
        o.FormLeft = std::max(0, normal.left());
        o.FormTop = std::max(0, normal.top());
        o.FormWidth = normal.width();
        o.FormHeight = normal.height();
    }
    o.InspectorWidth = pnlInspector->width();
    o.InspectorCol0Width = frInspector->NameColumnWidth();
    // Only as many files are copied as both the recent list and the options hold.
    const int n = std::min(FRecent->Count(), static_cast<int>(o.Files.size()));
    for (int i = 0; i < n; ++i)
        o.Files[static_cast<size_t>(i)] = FRecent->Get(i);
}

void TfmMain20091225::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing runs FormShow.
    if (!FShown)
        RunGuarded([this] { FormShow(); });
}

void TfmMain20091225::closeEvent(QCloseEvent* event)
{
    bool closed = false;
    RunGuarded([&] {
        // Each document window may refuse to close; any left open cancels the main window's close.
        FMdiArea->closeAllSubWindows();
        closed = FMdiArea->subWindowList().isEmpty();
    });
    if (!closed) {
        event->ignore();
        return;
    }
    // The options are stored only when every document window has closed.
    RunGuarded([this] { FormDestroy(); });
    event->accept();
}

void TfmMain20091225::keyPressEvent(QKeyEvent* event)
{
    // Escape drops the palette's class and goes back to selecting.
    if (event->key() == Qt::Key_Escape) {
        RunGuarded([this] {
            SetCreatingClass(nullptr);
            UpdateInterface();
        });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TfmMain20091225::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the zoom box puts the current scale back, or clears the box without a document,
    // and is consumed.
    if (cboZoom && watched == cboZoom->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RunGuarded([this] {
            cboZoom->setCurrentText(FActivePanel ? QStringLiteral("%1 %").arg(FActivePanel->Scale()) : QString());
        });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain20091225::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfmMain20091225::dropEvent(QDropEvent* event)
{
    // The URLs are copied before the drop is accepted; each local file is opened through
    // OpenDocument, which skips missing files and activates ones already open.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    RunGuarded([&] {
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                OpenDocument(url.toLocalFile());
        UpdateInterface();
    });
}

} // namespace varnex
