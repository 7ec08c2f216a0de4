// Switching a device on and off from the main window: the tool actions and
// the double click on its state in the inspector, each one step of the history.

#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/dbforms/base_item_form.h"
#include "app/shell/main_window.h"
#include "app/common/shell_dialogs.h"
#include "inspector_frame_grid.h"
#include "platform/user_feedback.h"
#include "scheme/vx_commutator.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "scheme/vx_reaktor.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/custom_prop.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace switch_test {

// A device with a state, as the switching families have it.
class TTestSwitch : public TVxReaktor0, public IVxCommutator {
    VARNEX_VX_ELEMENT(TTestSwitch, TVxReaktor0)
public:
    static QString ClassCaption() { return QStringLiteral("Выключатель"); }
    static QString ClassGroupCaption() { return QStringLiteral("Коммутаторы"); }
    static QString ClassTableName() { return QStringLiteral("TBLCOMMUTATOR"); }
    TStateCommutatorProp* StateProp = nullptr;
    bool GetSwitchedOn() override { return SwitchedOnOf(StateProp); }
    void SetSwitchState(bool On) override { SetSwitchStateOf(StateProp, On); }

protected:
    using TVxReaktor0::TVxReaktor0;
    void CreateProperties() override
    {
        TVxReaktor0::CreateProperties();
        StateProp = AddProp<TStateCommutatorProp>(QStringLiteral("Состояние"));
    }
};

} // namespace switch_test

namespace {

using switch_test::TTestSwitch;

class MainWindowSwitchTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    MainWindowSwitchTest()
    {
        ShowWindow();
        Window->OpenDocument(QString());
        Panel = Window->ActivePanel();
        Device = TTestSwitch::Create(Panel, Panel->ActiveScheme(), Panel->ActiveLayer());
        Device->SetSwitchState(false);
        Panel->History()->DeleteActions();
        Panel->Select(Device);
        Settle();
    }
    TfrInspector& Frame() { return *Window->Inspector(); }
    int StateRow()
    {
        for (int i = 0; i < Frame().RowCount(); ++i)
            if (Frame().RowCaption(i) == QStringLiteral("Состояние"))
                return i;
        return -1;
    }
    QString Shown() { return GridCellText(Frame(), 1, StateRow()); }
    int Steps() { return Panel->History()->ActionIndex() + 1; }
    void Trigger(QAction* action)
    {
        Window->UpdateInterface();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }

    TFlexPanel* Panel = nullptr;
    TTestSwitch* Device = nullptr;
};

TEST_F(MainWindowSwitchTest, TheToolActionsSwitchInOneStepEach)
{
    Window->UpdateInterface();
    EXPECT_TRUE(Window->acToolsConnectorON->isEnabled());
    EXPECT_FALSE(Window->acToolsConnectorOFF->isEnabled());
    Trigger(Window->acToolsConnectorON);
    EXPECT_TRUE(Device->GetSwitchedOn());
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("Включено")) << "the inspector follows";
    EXPECT_FALSE(Window->acToolsConnectorON->isEnabled());
    EXPECT_TRUE(Window->acToolsConnectorOFF->isEnabled());
    Trigger(Window->acToolsConnectorOFF);
    EXPECT_FALSE(Device->GetSwitchedOn());
    EXPECT_EQ(Steps(), 2);
    Trigger(Window->acEditUndo);
    EXPECT_TRUE(Device->GetSwitchedOn());
    EXPECT_EQ(Shown(), QStringLiteral("Включено"));

    // Nothing to switch: both stay off.
    Panel->UnselectAll();
    Settle();
    Window->UpdateInterface();
    EXPECT_FALSE(Window->acToolsConnectorON->isEnabled());
    EXPECT_FALSE(Window->acToolsConnectorOFF->isEnabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowSwitchTest, ADoubleClickOnTheStateTogglesItInOneStep)
{
    ASSERT_GE(StateRow(), 0);
    GridFocusRow(Frame(), StateRow());
    EXPECT_EQ(Shown(), QStringLiteral("Отключено"));
    EXPECT_EQ(GridSelectNext(Frame(), StateRow(), Shown()), QStringLiteral("Включено"));
    Settle();
    EXPECT_TRUE(Device->GetSwitchedOn());
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("Включено"));
    EXPECT_EQ(Frame().RowCaption(GridFocusedRow(Frame())), QStringLiteral("Состояние")) << "the cursor stays";

    EXPECT_EQ(GridSelectNext(Frame(), StateRow(), Shown()), QStringLiteral("Отключено"));
    Settle();
    EXPECT_FALSE(Device->GetSwitchedOn());
    EXPECT_EQ(Steps(), 2);

    Trigger(Window->acEditUndo);
    EXPECT_TRUE(Device->GetSwitchedOn());
    EXPECT_EQ(Shown(), QStringLiteral("Включено"));
    Trigger(Window->acEditRedo);
    EXPECT_FALSE(Device->GetSwitchedOn());
    EXPECT_EQ(Shown(), QStringLiteral("Отключено"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainWindowSwitchTest, ADoubleClickOnTheCanvasOpensTheTypeOfTheOneSelectedElement)
{
    int opened = 0;
    RegisterPropEditForm(TTypeProp::StaticClass(), [&](TCustomProp& prop) {
        EXPECT_EQ(prop.Name(), QStringLiteral("Тип"));
        ++opened;
        return false;
    });
    const auto restore = qScopeGuard([] { RegisterBaseItemForms(); });
    TfmChild* child = Window->ActiveDocument();
    ASSERT_NE(child, nullptr);
    Window->CanvasDoubleClick(child);
    EXPECT_EQ(opened, 1);
    Panel->UnselectAll();
    Settle();
    Window->CanvasDoubleClick(child);
    EXPECT_EQ(opened, 1) << "nothing selected: no form";
}

} // namespace
