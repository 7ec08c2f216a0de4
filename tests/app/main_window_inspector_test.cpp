// The inspector beside the documents of the main window: it follows the
// active document, its selection, property changes, undo and redo, and lets
// go of a document before it goes.

#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/shell/main_window.h"
#include "inspector_frame_grid.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_option.h"
#include "scheme/vx_transformator.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace inspector_test {

// A transformer of the transformer family, for a program without the
// palette's own classes.
class TTestTransformator : public TVxTransformator0 {
    VARNEX_VX_ELEMENT(TTestTransformator, TVxTransformator0)
public:
    static QString ClassCaption() { return QStringLiteral("Трансформатор"); }

protected:
    using TVxTransformator0::TVxTransformator0;
};

} // namespace inspector_test

namespace {

// The inspector's font options are set before ShowWindow creates the window;
// TheOptionsFontAndNameColumnWidth checks that the inspector uses them.
class MainWindowInspectorTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    MainWindowInspectorTest()
    {
        AppOptions.InspectorFontName = QStringLiteral("DejaVu Sans");
        AppOptions.InspectorFontSize = 10;
        AppOptions.InspectorFontBold = true;
        AppOptions.InspectorCol0Width = 110;
        ShowWindow();
    }
    TfrInspector& Frame() { return *Window->Inspector(); }
    // A new document with one cable on it.
    TVxCable* NewDocumentWithCable(const QString& name)
    {
        TfmChild* child = Window->OpenDocument(QString());
        TFlexPanel* panel = child->Panel();
        TVxCable* cable = TVxCable::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
        cable->SetName(name);
        // The history is cleared after setup, so the creation and the naming cannot be undone, and
        // each test's undo reverts only its own steps.
        panel->History()->DeleteActions();
        Settle();
        return cable;
    }
    // Returns the index of the first row with this caption, or -1 when no row has it.
    int RowOf(const QString& caption)
    {
        for (int i = 0; i < Frame().RowCount(); ++i)
            if (Frame().RowCaption(i) == caption)
                return i;
        return -1;
    }
    QString Shown(const QString& caption) { return GridCellText(Frame(), 1, RowOf(caption)); }
    void Trigger(QAction* action)
    {
        // UpdateInterface runs first so that the enabled check sees the current state; a disabled
        // action fails the test instead of being triggered.
        Window->UpdateInterface();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }
};

TEST_F(MainWindowInspectorTest, FollowsTheActiveDocumentAndItsSelection)
{
    // The frame sits inside the inspector dock; with no document open it is bound to no panel and
    // its grid is hidden.
    EXPECT_EQ(Window->InspectorPanel()->widget()->findChild<TfrInspector*>(), &Frame());
    EXPECT_EQ(Frame().Panel(), nullptr);
    EXPECT_TRUE(GridHidden(Frame()));

    TVxCable* first = NewDocumentWithCable(QStringLiteral("W1"));
    TFlexPanel* firstPanel = Window->ActivePanel();
    // Opening a document makes it the active one, and the inspector binds to its panel straight
    // away.
    EXPECT_EQ(Frame().Panel(), firstPanel);
    TVxCable* second = NewDocumentWithCable(QStringLiteral("W2"));
    TFlexPanel* secondPanel = Window->ActivePanel();
    EXPECT_EQ(Frame().Panel(), secondPanel);

    secondPanel->Select(second);
    Settle();
    EXPECT_EQ(Frame().Control(), second);
    EXPECT_FALSE(GridHidden(Frame()));
    EXPECT_EQ(Shown(QStringLiteral("Имя")), QStringLiteral("W2"));

    // The other document comes forward: its (empty) selection is shown.
    Window->ActivateDocument(Window->Documents().front());
    Settle();
    EXPECT_EQ(Frame().Panel(), firstPanel);
    EXPECT_TRUE(GridHidden(Frame()));
    firstPanel->Select(first);
    Settle();
    EXPECT_EQ(Frame().Control(), first);

    firstPanel->UnselectAll();
    Settle();
    EXPECT_EQ(Frame().Control(), nullptr);
    EXPECT_TRUE(GridHidden(Frame()));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowInspectorTest, PropertyChangesUndoAndRedoRefillIt)
{
    TVxCable* cable = NewDocumentWithCable(QStringLiteral("W1"));
    TFlexPanel* panel = Window->ActivePanel();
    panel->Select(cable);
    Settle();

    // A change made elsewhere (the canvas, a form) shows after one refill.
    const int fills = Frame().FillCount();
    cable->SetName(QStringLiteral("W7"));
    cable->LProp->SetValue(120);
    Settle();
    EXPECT_EQ(Frame().FillCount(), fills + 1);
    EXPECT_EQ(Shown(QStringLiteral("Имя")), QStringLiteral("W7"));
    // The history is cleared again so the undo below reverts only the typed value, which takes L
    // back from 250 to 120.
    panel->History()->DeleteActions();

    // Typed into the inspector, undone and redone from the main window.
    GridFocusRow(Frame(), RowOf(QStringLiteral("L")));
    GridSetEditText(Frame(), RowOf(QStringLiteral("L")), QStringLiteral("250"));
    Settle();
    EXPECT_EQ(cable->LProp->GetValue(), 250.0);
    // The shown text is compared instead of the literal 250 because the grid displays the
    // property's formatted value.
    const QString typed = Shown(QStringLiteral("L"));
    Trigger(Window->acEditUndo);
    EXPECT_EQ(cable->LProp->GetValue(), 120.0);
    EXPECT_EQ(Shown(QStringLiteral("L")), cable->LProp->GetDisplayValue());
    EXPECT_NE(Shown(QStringLiteral("L")), typed);
    // The refill after undo must leave the cursor on row L.
    EXPECT_EQ(Frame().RowCaption(GridFocusedRow(Frame())), QStringLiteral("L")) << "the cursor stays";
    Trigger(Window->acEditRedo);
    EXPECT_EQ(cable->LProp->GetValue(), 250.0);
    EXPECT_EQ(Shown(QStringLiteral("L")), typed);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowInspectorTest, LetsGoOfDeletedObjectsAndClosedDocuments)
{
    TVxCable* cable = NewDocumentWithCable(QStringLiteral("W1"));
    TFlexPanel* panel = Window->ActivePanel();
    panel->Select(cable);
    Settle();
    ASSERT_EQ(Frame().Control(), cable);

    // After the delete, the frame is bound to the same panel again but shows no control and hides
    // its grid.
    Trigger(Window->acEditDelete);
    EXPECT_EQ(Frame().Panel(), panel) << "bound again once the objects went";
    EXPECT_EQ(Frame().Control(), nullptr);
    EXPECT_TRUE(GridHidden(Frame()));
    // A late refill finds nothing of the deleted cable.
    Frame().PostRefresh();
    Settle();
    EXPECT_EQ(Frame().RowCount(), 0);

    // Closing the document with a selected object shown.
    cable = NewDocumentWithCable(QStringLiteral("W2"));
    Window->ActivePanel()->Select(cable);
    Settle();
    ASSERT_EQ(Frame().Control(), cable);
    // Closing the active window leaves the first document active, and the inspector moves to it
    // with nothing selected.
    Window->MdiArea()->activeSubWindow()->close();
    Settle();
    ASSERT_EQ(Window->Documents().size(), 1u);
    EXPECT_EQ(Frame().Panel(), panel) << "the document left active is shown";
    EXPECT_EQ(Frame().Control(), nullptr);
    // With every window closed, the inspector is bound to no panel at all.
    Window->MdiArea()->closeAllSubWindows();
    Settle();
    EXPECT_EQ(Frame().Panel(), nullptr);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowInspectorTest, TheOptionsFontAndNameColumnWidth)
{
    // A font size of 10 in the options gives a row height of 20.
    EXPECT_EQ(GridRowHeight(Frame()), 20) << "twice the options' font size";
    EXPECT_TRUE(GridValueFontBold(Frame()));
    EXPECT_EQ(Frame().NameColumnWidth(), 110) << "from the options";
    Frame().SetNameColumnWidth(130);
    // FormDestroy writes the column width that was set afterwards, 130, back into the options.
    Window->FormDestroy();
    EXPECT_EQ(AppOptions.InspectorCol0Width, 130);
}

TEST_F(MainWindowInspectorTest, ScreenshotOfTheInspectorBesideASelectedTransformer)
{
    // The window is enlarged before the grab so that the image shows the scheme and the inspector
    // side by side.
    Window->resize(1280, 800);
    TfmChild* child = Window->OpenDocument(QString());
    TFlexPanel* panel = child->Panel();
    auto* transformer = inspector_test::TTestTransformator::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
    ASSERT_NE(transformer, nullptr);
    transformer->SetName(QStringLiteral("T1"));
    // The transformer gets a fixed rect, so each run draws it in the same place.
    transformer->SetDocRect({60000, 40000, 160000, 140000});
    panel->Select(transformer);
    Settle();
    ASSERT_EQ(Frame().Control(), transformer);
    // The first row gets the cursor before the window is grabbed.
    GridFocusRow(Frame(), 0);
    Settle();
    // mkpath creates the output folder named by VARNEX_TEST_OUTPUT when it does not exist, so the
    // save can succeed.
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(Window->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/inspector_transformer.png")));
}

} // namespace
