// The inspector frame over a scheme document holding a real cable.

#include "app/shell/inspector_frame.h"
#include "inspector_frame_grid.h"
#include "scheme/prop_dictionary.h"
#include "platform/user_feedback.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_option.h"
#include "scheme/vx_palette_consumers.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class InspectorFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TUserFeedback::SetErrorHandler([this](const QString& message) { Errors << message; });
        Cable = TVxCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        ASSERT_NE(Cable, nullptr);
        Cable->SetName("W1");
        Cable->LProp->SetValue(100);
        Panel.History()->Clear();
        Frame.resize(320, 600);
        Frame.RefreshInspector(&Panel);
    }
    void TearDown() override
    {
        Frame.RefreshInspector(nullptr);
        TUserFeedback::SetErrorHandler(nullptr);
    }

    void SelectCable()
    {
        Panel.Select(Cable);
        Frame.FillInspector();
    }
    int RowOf(const QString& caption) const
    {
        for (int i = 0; i < Frame.RowCount(); ++i)
            if (Frame.RowCaption(i) == caption)
                return i;
        return -1;
    }
    // Types a text into the value cell of a row as the grid hands it over.
    QString Type(const QString& caption, const QString& text)
    {
        const int row = RowOf(caption);
        EXPECT_GE(row, 0) << caption.toStdString();
        return GridSetEditText(Frame, row, text);
    }
    int Steps() const { return Panel.History()->GetActionCount(); }

    QTemporaryDir ProgramDir;
    TOptionsReset Reset{ProgramDir.filePath(QStringLiteral("varnex"))};
    TVxFlexPanel Panel;
    TVxCable* Cable = nullptr;
    TfrInspector Frame;
    QStringList Errors;
};

} // namespace

TEST_F(InspectorFrameTest, ShowsTheVisiblePropertiesOfTheOneSelectedObjectOnly)
{
    EXPECT_EQ(Frame.RowCount(), 0);
    EXPECT_TRUE(GridHidden(Frame));

    SelectCable();
    EXPECT_FALSE(GridHidden(Frame));
    EXPECT_EQ(Frame.Control(), Cable);
    // Translated names, results marked, hidden ones left out.
    EXPECT_GE(RowOf("Имя"), 0);
    EXPECT_EQ(RowOf("Name"), -1);
    EXPECT_GE(RowOf("*I р"), 0);
    EXPECT_EQ(RowOf("I р"), -1);
    EXPECT_EQ(RowOf("Ветвь"), -1);
    for (int i = 0; i < Frame.RowCount(); ++i)
        EXPECT_TRUE(Frame.RowProperty(i)->HasStyle(psVisible)) << Frame.RowCaption(i).toStdString();
    // Dictionary order: every known caption after the one before.
    int last = -1;
    for (int i = 0; i < Frame.RowCount(); ++i) {
        const int order = PropOrder(Frame.RowProperty(i)->Name());
        EXPECT_GE(order, last) << Frame.RowCaption(i).toStdString();
        last = order;
    }
    EXPECT_EQ(GridCellText(Frame, 1, RowOf("Имя")), "W1");
    EXPECT_EQ(GridCellText(Frame, 0, RowOf("Имя")), "Имя");

    // Unselected: the rows go and the grid hides.
    Panel.UnselectAll();
    Frame.FillInspector();
    EXPECT_EQ(Frame.RowCount(), 0);
    EXPECT_TRUE(GridHidden(Frame));
    EXPECT_TRUE(Frame.lblComment->text().isEmpty());
}

TEST_F(InspectorFrameTest, EditStylesAndEditability)
{
    SelectCable();
    EXPECT_EQ(GridEditStyle(Frame, RowOf("Тип")), TRowEditStyle::Ellipsis);
    EXPECT_EQ(GridEditStyle(Frame, RowOf("Материал")), TRowEditStyle::PickList);
    EXPECT_EQ(GridEditStyle(Frame, RowOf("L")), TRowEditStyle::Simple);
    const QStringList items = GridEditList(Frame, RowOf("Материал"));
    QStringList expected;
    Cable->MaterialProp->GetEnumList(expected);
    EXPECT_EQ(items, expected);
    EXPECT_GE(items.size(), 2);

    EXPECT_FALSE(GridCellReadOnly(Frame, 1, RowOf("Тип")));
    EXPECT_FALSE(GridCellReadOnly(Frame, 1, RowOf("L")));
    EXPECT_TRUE(GridCellReadOnly(Frame, 1, RowOf("*I р")));
    EXPECT_TRUE(GridCellReadOnly(Frame, 0, RowOf("L")));
    // A result refuses a typed value.
    Type("*I р", "5");
    EXPECT_EQ(Cable->IProp->GetValue(), 0.0);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(InspectorFrameTest, AnEditIsOneUndoStepAndTheCursorStaysOnItsRow)
{
    SelectCable();
    GridFocusRow(Frame, RowOf("L"));
    ASSERT_EQ(Frame.RowCaption(GridFocusedRow(Frame)), "L");

    const QString shown = Type("L", "250");
    EXPECT_EQ(Cable->LProp->GetValue(), 250.0);
    EXPECT_EQ(shown, Cable->LProp->GetDisplayValue());
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Frame.RefreshPending());

    // The same text again records nothing.
    Type("L", Cable->LProp->GetDisplayValue());
    EXPECT_EQ(Steps(), 1);

    // Several changes in one step refill once, and the cursor is on "L" again.
    const int fills = Frame.FillCount();
    Frame.PostRefresh();
    Frame.PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame.FillCount(), fills + 1);
    EXPECT_FALSE(Frame.RefreshPending());
    EXPECT_EQ(Frame.RowCaption(GridFocusedRow(Frame)), "L");

    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Cable->LProp->GetValue(), 100.0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Texts a length refuses: the property's own message, nothing changed, no step.
TEST_F(InspectorFrameTest, BadTextIsToldAndChangesNothing)
{
    SelectCable();
    const QString before = Cable->LProp->GetDisplayValue();
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("1e400"), QStringLiteral("5 кВ")}) {
        Errors.clear();
        const QString shown = Type("L", text);
        EXPECT_EQ(shown, before) << text.toStdString();
        EXPECT_EQ(Cable->LProp->GetDisplayValue(), before) << text.toStdString();
        EXPECT_EQ(Steps(), 0) << text.toStdString();
        EXPECT_EQ(Errors.size(), 1) << text.toStdString();
    }
    EXPECT_EQ(Panel.History()->GroupLevel(), 0);
}

// What a current takes from the keyboard: a decimal point or comma and its
// own unit. Anything else is told with the kind's message, changes nothing
// and leaves no step.
TEST_F(InspectorFrameTest, TypedCurrents)
{
    SelectCable();
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"abc", false, 0},
        {"1,5", true, 1.5},
        {"1.5", true, 1.5},
        {"2 А", true, 2},
        {"5 кВ", false, 0},
        {"5 В", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"1e400", false, 0},
        {"1,5.0", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        Cable->IdProp->SetValue(10);
        Panel.History()->Clear();
        Errors.clear();
        Type("I д", text);
        if (c.taken) {
            EXPECT_EQ(Cable->IdProp->GetValue(), c.value) << c.text;
            EXPECT_EQ(Steps(), 1) << c.text;
            EXPECT_TRUE(Errors.isEmpty()) << c.text;
        } else {
            EXPECT_EQ(Cable->IdProp->GetValue(), 10.0) << c.text;
            EXPECT_EQ(Steps(), 0) << c.text;
            ASSERT_EQ(Errors.size(), 1) << c.text;
            // In Russian, naming the property.
            EXPECT_TRUE(Errors[0].contains(QStringLiteral("«I д»"))) << Errors[0].toStdString();
            EXPECT_FALSE(Errors[0].contains(QStringLiteral("valid"))) << Errors[0].toStdString();
        }
        EXPECT_EQ(Panel.History()->GroupLevel(), 0) << c.text;
    }
}

TEST_F(InspectorFrameTest, DoubleClickAdvancesAnEnumerationAndWraps)
{
    SelectCable();
    QStringList items;
    Cable->MaterialProp->GetEnumList(items);
    ASSERT_GE(items.size(), 2);
    const int row = RowOf("Материал");
    Cable->MaterialProp->SetDisplayValue(items.last());
    Panel.History()->Clear();
    EXPECT_EQ(GridSelectNext(Frame, row, items.last()), items.first());
    EXPECT_EQ(Cable->MaterialProp->GetDisplayValue(), items.first());
    GridSelectNext(Frame, row, items.first());
    EXPECT_EQ(Cable->MaterialProp->GetDisplayValue(), items[1]);
    EXPECT_EQ(Steps(), 2);
}

// A value shown with its unit ("1,5 мм2") is found among its items ("1,5")
// and advances too.
TEST_F(InspectorFrameTest, DoubleClickAdvancesAValueShownWithItsUnit)
{
    SelectCable();
    QStringList items;
    Cable->FProp->GetEnumList(items);
    ASSERT_GE(items.size(), 2);
    ASSERT_NE(Cable->FProp->GetDisplayValue(), items.first()) << "the value is shown with its unit";
    const int row = RowOf("F");
    ASSERT_GE(row, 0);
    const struct {
        int From, To;
    } steps[] = {{0, 1}, {1, 2 % int(items.size())}, {int(items.size()) - 1, 0}};
    for (const auto& step : steps) {
        Cable->FProp->SetEnumIndex(step.From);
        const QString shown = Cable->FProp->GetDisplayValue();
        GridSelectNext(Frame, row, shown);
        EXPECT_EQ(Cable->FProp->EnumIndex(), step.To) << shown.toStdString();
        EXPECT_TRUE(Cable->FProp->GetDisplayValue().endsWith(QStringLiteral(" мм2")));
    }
}

TEST_F(InspectorFrameTest, DescriptionFontAndRowsOfAnObjectThatLeftTheSelection)
{
    SelectCable();
    GridFocusRow(Frame, RowOf("L"));
    EXPECT_EQ(Frame.lblComment->text(), PropDescription("L"));
    EXPECT_FALSE(Frame.lblComment->text().isEmpty());

    TVxOption options = DefaultOptions();
    options.InspectorFontSize = 10;
    options.InspectorFontBold = true;
    Frame.ApplyFont(options);
    EXPECT_EQ(GridRowHeight(Frame), 20);
    EXPECT_TRUE(GridValueFontBold(Frame));

    // Unselected without a refill yet: the old rows answer nothing.
    Panel.UnselectAll();
    EXPECT_EQ(Frame.RowProperty(0), nullptr);
    EXPECT_EQ(GridCellText(Frame, 1, 0), "");
}

TEST_F(InspectorFrameTest, Screenshot)
{
    SelectCable();
    TVxOption options = DefaultOptions();
    options.InspectorFontName = QStringLiteral("DejaVu Sans");
    Frame.ApplyFont(options);
    Frame.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(Frame.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/inspector_frame_cable.png")));
}

// Only objects of a scheme are selected, so the inspector never shows a
// member of a group; the group's layer changed in the inspector takes every
// member along, in one undo step, and the undo brings them all back.
TEST_F(InspectorFrameTest, AGroupsLayerChangeTakesItsMembersAlong)
{
    TFlexLayer* first = Panel.ActiveLayer();
    TFlexLayer* other = Panel.Layers()->NewLayer();
    other->SetName(QStringLiteral("Другой"));
    auto* group = TFlexGroup::Create(&Panel, Panel.ActiveScheme(), first);
    auto* member = TVxCable::Create(&Panel, group, first);
    auto* madeElsewhere = TVxCable::Create(&Panel, group, other);
    EXPECT_EQ(madeElsewhere->Layer(), first);
    Panel.History()->Clear();
    EXPECT_FALSE(Panel.Select(member));
    ASSERT_TRUE(Panel.Select(group));
    Frame.FillInspector();
    int row = -1;
    for (int i = 0; i < Frame.RowCount(); ++i)
        if (Frame.RowProperty(i) == group->LayerProp)
            row = i;
    ASSERT_GE(row, 0);

    GridSetEditText(Frame, row, QStringLiteral("Другой"));
    EXPECT_EQ(group->Layer(), other);
    EXPECT_EQ(member->Layer(), other);
    EXPECT_EQ(madeElsewhere->Layer(), other);
    EXPECT_EQ(Steps(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(group->Layer(), first);
    EXPECT_EQ(member->Layer(), first);
    EXPECT_EQ(madeElsewhere->Layer(), first);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Another object selected while the editor stands on a row the new object
// does not have: the refill moves the cursor, and nothing is written into the
// new object's row that has the old row's place (a motor's "P ном" and a
// cable's "Тип" are both the seventh row).
TEST_F(InspectorFrameTest, ASelectionChangeWritesNothingIntoTheNewObject)
{
    TVxMotor* motor = TVxMotor::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    ASSERT_NE(motor, nullptr);
    motor->SetName("M1");
    Cable->TypeProp->SetValue(QStringLiteral("КГЭШ 3х4+1х2,5"));
    Panel.History()->Clear();
    Frame.show();

    const struct {
        const char* edited; // the motor's row the editor stands on
        const char* other;  // the cable's row in the same place
    } cases[] = {{"P ном", "Тип"}, {"I ном", "L"}};
    for (const auto& c : cases) {
        Panel.UnselectAll();
        Panel.Select(motor);
        Frame.FillInspector();
        const int row = RowOf(c.edited);
        GridFocusRow(Frame, row);
        ASSERT_EQ(Frame.RowCaption(GridFocusedRow(Frame)), c.edited);
        Panel.UnselectAll();
        Panel.Select(Cable);
        Frame.FillInspector();
        ASSERT_EQ(Frame.Control(), Cable);
        EXPECT_EQ(RowOf(c.edited), -1) << c.edited;
        ASSERT_EQ(Frame.RowCaption(row), QString::fromUtf8(c.other));
        EXPECT_EQ(Cable->TypeProp->GetDisplayValue(), QStringLiteral("КГЭШ 3х4+1х2,5")) << c.edited;
        EXPECT_EQ(Cable->LProp->GetValue(), 100.0) << c.edited;
        EXPECT_EQ(Steps(), 0) << c.edited;
        EXPECT_TRUE(Errors.isEmpty()) << c.edited << ": " << Errors.join('\n').toStdString();
        Errors.clear();
    }
}
