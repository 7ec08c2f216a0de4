// The main window driven by keys and mouse as a user drives it: the
// shortcuts with documents open, and what the actions and the inspector show
// after each gesture of the palette and selection tools.

#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/shell/main_window.h"
#include "inspector_frame_grid.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"
#include "app/forms/option_form.h"
#include "controls/grid_edit.h"
#include "controls/inspector.h"
#include "platform/user_feedback.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_option.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QDir>
#include <QMdiArea>
#include <QTest>
#include <vector>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class MainWindowKeysMouseTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    MainWindowKeysMouseTest()
    {
        AppOptions.EmptyName = false;
        AppOptions.AutoIndexName = true;
        DesignationPrefixes.Add(QStringLiteral("Двигатель=M"));
        ShowWindow();
        Window->activateWindow();
        QApplication::setActiveWindow(Window.get());
        Settle();
    }
    TFlexPanel* Panel() { return Window->ActivePanel(); }
    QWidget* Viewport() { return Window->ActiveDocument()->Canvas()->viewport(); }
    // The enabled state of the undo action and of its tool bar button.
    std::pair<bool, bool> UndoShown()
    {
        QToolBar* bar = Window->findChild<QToolBar*>(QStringLiteral("tbStandard"));
        QWidget* button = bar ? bar->widgetForAction(Window->acEditUndo) : nullptr;
        return {Window->acEditUndo->isEnabled(), button && button->isEnabled()};
    }
    bool HistoryCanUndo() { return Panel()->History()->ActionIndex() >= 0; }
    // As a hand does it: the program runs its queued work between the
    // press, the moves and the release.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
        Settle();
        if (from != to) {
            QTest::mouseMove(Viewport(), (from + to) / 2);
            Settle();
            QTest::mouseMove(Viewport(), to);
            Settle();
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, to);
        Settle();
    }
    void Click(QPoint at) { Drag(at, at); }
    void ChoosePaletteClass(int group, const QString& className)
    {
        QTest::mouseClick(static_cast<QWidget*>(Window->PaletteButton(group)), Qt::LeftButton);
        Settle();
        QComboBox* box = Window->ClassBox();
        const int index = box->findData(QVariant::fromValue(static_cast<const void*>(FindControlClass(className))));
        ASSERT_GE(index, 0) << className.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        Settle();
    }
    QString InspectorValue(const QString& caption)
    {
        TfrInspector& frame = *Window->Inspector();
        for (int i = 0; i < frame.RowCount(); ++i)
            if (frame.RowCaption(i) == caption)
                return GridCellText(frame, 1, i);
        return QStringLiteral("(no row)");
    }
};

// Every shortcut of the actions fires while documents are open (the document
// windows' own window commands take none of them).
TEST_F(MainWindowKeysMouseTest, EveryShortcutFiresWithTwoDocumentsOpen)
{
    Window->OpenDocument(QString());
    Window->OpenDocument(QString());
    Settle();
    ASSERT_EQ(Window->Documents().size(), 2u);
    std::map<QAction*, int> fired;
    std::vector<QAction*> withKeys;
    for (QAction* action : Window->Actions())
        if (!action->shortcut().isEmpty()) {
            withKeys.push_back(action);
            // The action's own work may open a window: counted instead.
            Window->SetActionHandler(action, [&fired, action] { ++fired[action]; });
        }
    ASSERT_GE(withKeys.size(), 8u);
    Window->UpdateInterface();
    for (QAction* action : withKeys) {
        SCOPED_TRACE(action->objectName().toStdString());
        ASSERT_TRUE(action->isEnabled());
        Window->ActiveDocument()->Canvas()->setFocus();
        const QKeySequence keys = action->shortcut();
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), keys);
        Settle();
        EXPECT_EQ(fired[action], 1) << keys.toString().toStdString();
        EXPECT_EQ(Window->Documents().size(), 2u);
    }
}

// The undo action and its tool button follow the history after every gesture:
// placing with the palette (it stays armed), sizing while placing, moving and
// band-selecting with the selection tool, and undo itself. The inspector shows
// the name of each element as soon as it is placed.
TEST_F(MainWindowKeysMouseTest, UndoFollowsEveryGestureAndTheInspectorNamesWhatWasPlaced)
{
    Window->OpenDocument(QString());
    Settle();
    ChoosePaletteClass(7, QStringLiteral("TVxMotor"));
    const struct {
        const char* Gesture;
        QPoint From, To;
    } placing[] = {
        {"first click", {100, 100}, {100, 100}},
        {"second click", {250, 100}, {250, 100}},
        {"third, sized by a drag", {100, 260}, {180, 330}},
    };
    TFlexCustomScheme* scheme = Panel()->ActiveScheme();
    // Each placing adds the element and its default labels.
    std::vector<int> childCounts;
    std::vector<uint32_t> elementIds;
    for (const auto& g : placing) {
        SCOPED_TRACE(g.Gesture);
        const int before = scheme->GetChildCount();
        if (g.From == g.To)
            Click(g.From);
        else
            Drag(g.From, g.To);
        ASSERT_GT(scheme->GetChildCount(), before);
        childCounts.push_back(scheme->GetChildCount());
        EXPECT_TRUE(HistoryCanUndo());
        EXPECT_EQ(UndoShown(), std::make_pair(true, true));
        ASSERT_EQ(Panel()->GetSelectedCount(), 1);
        TFlexControl* made = Panel()->GetSelected(0);
        ASSERT_EQ(made->Parent(), scheme);
        elementIds.push_back(made->GetID());
        EXPECT_FALSE(made->GetName().isEmpty());
        EXPECT_EQ(InspectorValue(QStringLiteral("Имя")), made->GetName());
        EXPECT_TRUE(Window->StatusText()->text().endsWith(made->GetName()))
            << Window->StatusText()->text().toStdString();
    }
    // Esc twice: the selection goes, then the palette's class.
    QTest::keyClick(Window->ActiveDocument()->Canvas(), Qt::Key_Escape);
    QTest::keyClick(Window->ActiveDocument()->Canvas(), Qt::Key_Escape);
    Settle();
    ASSERT_EQ(Window->CreatingClass(), nullptr);

    // Undo all three placings: the action follows, ending disabled; redo
    // them again.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Window->acEditUndo->isEnabled()) << i;
        Window->acEditUndo->trigger();
        Settle();
    }
    EXPECT_EQ(scheme->GetChildCount(), 0);
    EXPECT_EQ(UndoShown(), std::make_pair(false, false));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Window->acEditRedo->isEnabled()) << i;
        Window->acEditRedo->trigger();
        Settle();
    }
    ASSERT_EQ(scheme->GetChildCount(), childCounts.back());
    EXPECT_EQ(UndoShown(), std::make_pair(true, true));

    // The selection tool: a drag of an element moves it (a step), a band
    // drawn over empty paper selects (no step).
    TFlexControl* first = Panel()->FindControlByID(elementIds.front());
    ASSERT_NE(first, nullptr);
    const TRect before = first->GetDocRect();
    TPoint centre{(before.Left + before.Right) / 2, (before.Top + before.Bottom) / 2};
    Panel()->DocToClientPoint(centre);
    const QPoint on(centre.X, centre.Y);
    Drag(on, on + QPoint(40, 30));
    EXPECT_NE(first->GetDocRect().Left, before.Left);
    EXPECT_TRUE(HistoryCanUndo());
    EXPECT_EQ(UndoShown(), std::make_pair(true, true)) << "after moving";

    Window->acEditUndo->trigger();
    Settle();
    EXPECT_EQ(first->GetDocRect().Left, before.Left);
    EXPECT_EQ(UndoShown(), std::make_pair(HistoryCanUndo(), HistoryCanUndo())) << "after undo";

    Drag({600, 500}, {620, 520});
    EXPECT_EQ(UndoShown(), std::make_pair(HistoryCanUndo(), HistoryCanUndo())) << "after a band";
}

// Runs the work while a timer looks at the modal windows that come up: each
// is handed to look (which closes it, or leaves it for the next turn).
void WithModalWindows(const std::function<void()>& work, const std::function<bool(QWidget*)>& look)
{
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            look(modal);
    });
    driver.start();
    work();
}

// The inspector's row, its editor shown on it.
TCustomGridEdit* EditRow(TfrInspector& frame, const QString& caption)
{
    int row = -1;
    for (int i = 0; i < frame.RowCount(); ++i)
        if (frame.RowCaption(i) == caption)
            row = i;
    if (row < 0)
        return nullptr;
    frame.Grid()->setFocus();
    GridFocusRow(frame, row);
    frame.Grid()->SetEditing(true);
    Settle();
    TCustomGridEdit* edit = frame.Grid()->Edit();
    return edit && edit->isVisible() ? edit : nullptr;
}

// A document with a cable, selected and shown in the inspector.
TVxCable* SelectedCable(TfmMain20091225& window)
{
    TfmChild* child = window.OpenDocument(QString());
    TFlexPanel* panel = child->Panel();
    TVxCable* cable = TVxCable::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
    cable->SetName(QStringLiteral("W1"));
    panel->Select(cable);
    Settle();
    return window.Inspector()->Control() == cable ? cable : nullptr;
}

// The ellipsis of "Метки" (a property whose text cannot be typed) opens the
// labels form.
TEST_F(MainWindowKeysMouseTest, TheLabelsEllipsisOpensTheLabelsForm)
{
    ASSERT_NE(SelectedCable(*Window), nullptr);
    TfrInspector& frame = *Window->Inspector();
    TCustomGridEdit* edit = EditRow(frame, QStringLiteral("Метки"));
    ASSERT_NE(edit, nullptr);
    QStringList opened;
    WithModalWindows(
        [&] { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2)); },
        [&](QWidget* modal) {
            opened << modal->windowTitle();
            static_cast<QDialog*>(modal)->reject();
            return true;
        });
    Settle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("Метки"))) << opened[0].toStdString();
}

// A number typed with letters is told once, in Russian, naming the property,
// though the message's box takes the focus from the editor.
TEST_F(MainWindowKeysMouseTest, ANumberTypedWithLettersIsToldOnce)
{
    TVxCable* cable = SelectedCable(*Window);
    ASSERT_NE(cable, nullptr);
    TfrInspector& frame = *Window->Inspector();
    // The message takes the focus, as its box would.
    QLineEdit elsewhere(Window.get());
    elsewhere.show();
    TUserFeedback::SetErrorHandler([&](const QString& message) {
        Errors << message;
        elsewhere.setFocus();
        QApplication::processEvents();
    });
    cable->IdProp->SetValue(10);
    TCustomGridEdit* edit = EditRow(frame, QStringLiteral("I д"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    ASSERT_EQ(Errors.size(), 1) << Errors.join('|').toStdString();
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("«I д»"))) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("abc")));
    EXPECT_EQ(cable->IdProp->GetValue(), 10.0);
}

// The inspector font chosen in the options dialog reaches the inspector while
// the dialog is still open.
TEST_F(MainWindowKeysMouseTest, TheInspectorFontChosenInTheOptionsShowsAtOnce)
{
    AppOptions.InspectorFontBold = false;
    Window->Inspector()->ApplyFont(AppOptions);
    Answers->GetFont = [](QWidget*, const QFont& initial) {
        QFont font = initial;
        font.setBold(true);
        font.setPointSize(14);
        return std::optional<QFont>(font);
    };
    bool boldWhileOpen = false;
    WithModalWindows([&] { Window->acViewOption->trigger(); },
        [&](QWidget* modal) {
            auto* options = dynamic_cast<TfmOption*>(modal);
            if (!options)
                return false;
            options->cmdInspFont->click();
            boldWhileOpen = GridValueFontBold(*Window->Inspector());
            options->reject();
            return true;
        });
    EXPECT_TRUE(boldWhileOpen);
    EXPECT_TRUE(GridValueFontBold(*Window->Inspector())) << "kept after Cancel";
    EXPECT_EQ(GridRowHeight(*Window->Inspector()), 28);
}

} // namespace

namespace {

// The inspector's editor shows the name of each element as it becomes the
// selection straight from another one, by a click as quick as a hand makes
// (the press and the release in one turn of the event loop): placing a
// second and third element, and clicking one after another. An Enter in the
// editor then keeps the name.
TEST_F(MainWindowKeysMouseTest, TheInspectorsEditorNamesEachElementSelectedStraightFromAnother)
{
    Window->OpenDocument(QString());
    Settle();
    ChoosePaletteClass(7, QStringLiteral("TVxMotor"));
    const QPoint places[] = {{100, 100}, {250, 100}, {400, 100}};
    TfrInspector& frame = *Window->Inspector();
    const auto expectNamed = [&](const char* what, int n) {
        SCOPED_TRACE(testing::Message() << what << " " << n);
        ASSERT_EQ(Panel()->GetSelectedCount(), 1);
        const QString name = Panel()->GetSelected(0)->GetName();
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(Window->StatusText()->text().endsWith(name));
        EXPECT_EQ(frame.RowCaption(GridFocusedRow(frame)), QStringLiteral("Имя"));
        TCustomGridEdit* edit = frame.Grid()->Edit();
        ASSERT_TRUE(edit && edit->isVisible());
        EXPECT_EQ(edit->text(), name);
    };
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, places[i]);
        Settle();
        expectNamed("placed", i);
    }
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(Window->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/inspector_names_third_placed.png")));
    QTest::keyClick(Window->ActiveDocument()->Canvas(), Qt::Key_Escape);
    QTest::keyClick(Window->ActiveDocument()->Canvas(), Qt::Key_Escape);
    Settle();
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, places[i] + QPoint(5, 5));
        Settle();
        expectNamed("clicked", i);
    }
    // Enter in the editor as it stands changes nothing.
    const QString name = Panel()->GetSelected(0)->GetName();
    frame.Grid()->setFocus();
    Settle();
    QTest::keyClick(frame.Grid()->Edit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Panel()->GetSelected(0)->GetName(), name);
}

} // namespace
