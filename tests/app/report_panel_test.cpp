// The run of the calculation from the main window, the report panel and its
// outputs (text, .xlsx, .docx, printing).

#include "main_window_fixture.h"

#include "app/report/docx_writer.h"
#include "app/shell/document_window.h"
#include "app/shell/main_window.h"
#include "app/common/printer_setup.h"
#include "app/report/report_export.h"
#include "app/report/report_panel.h"
#include "app/common/dialogs.h"
#include "controls/grid_view.h"
#include "platform/streams.h"
#include "platform/user_feedback.h"
#include "scheme/calc/complex_matrix.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_dest.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_node.h"
#include "scheme/vx_option.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_source.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"
#include "vector/value_props.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <memory>

using namespace varnex;
using namespace varnex::test;

namespace report_test {

// A source whose writing of results fails half way: the run raises after
// results have landed in the document.
class TRaisingSource : public TVxSource {
    // The source's base run writes its results and then throws an EMatrix, so the results stay in
    // the document.
    VARNEX_VX_ELEMENT(TRaisingSource, TVxSource)
public:
    // The base write runs first, so "U вых" is set before the throw. The run test expects only the
    // text after " - " in the error list.
    void WriteResults() override
    {
        TVxSource::WriteResults();
        throw EMatrix(QStringLiteral("Size matrix - Матрица вырожденная"));
    }

protected:
    using TVxSource::TVxSource;
};

// A motor on the consumer family.
class TReportMotor : public TVxDest0 {
    VARNEX_VX_ELEMENT(TReportMotor, TVxDest0)
public:
    // The loss row's element column is expected to show this caption for the motor.
    static QString ClassCaption() { return QStringLiteral("Двигатель"); }

protected:
    using TVxDest0::TVxDest0;
    // Width and height are set before the base initialisation runs, each to 6 * 4000 = 24000
    // document units.
    void InitControl() override
    {
        WidthProp->SetValue(6 * 4000);
        HeightProp->SetValue(6 * 4000);
        TVxDest0::InitControl();
    }
};

// Registration runs during static initialisation, so CreateControl can build both classes through
// ControlClassOf before any test runs. The lambda returns true only so its result can initialise a
// const.
const bool Registered = [] {
    RegisterControlClass(ControlClassOf<TRaisingSource>());
    RegisterControlClass(ControlClassOf<TReportMotor>());
    return true;
}();

} // namespace report_test

namespace {

// Looks the property up by its display name and sets it from text. A failed ASSERT here only
// returns from this helper, so the caller carries on.
void SetProp(TFlexControl* control, const char* prop, const QString& text)
{
    TCustomProp* p = control->Props().GetPropByName(QString::fromUtf8(prop));
    ASSERT_NE(p, nullptr) << prop;
    p->SetDisplayValue(text);
}

// Uses EXPECT rather than ASSERT because the helper returns a value. It yields -1 when the
// property is missing or is not a TDoubleProp.
double Value(TFlexControl* control, const char* prop)
{
    auto* p = dynamic_cast<TDoubleProp*>(control->Props().GetPropByName(QString::fromUtf8(prop)));
    EXPECT_NE(p, nullptr) << prop;
    return p ? p->GetValue() : -1;
}

// A scheme drawn on a document's panel, as the user draws it.
struct TSection {
    explicit TSection(TFlexPanel* panel) : Panel(panel) {}

    // Creates the element at (left, top) on layer 2 of the panel. On a type mismatch it records a
    // failure and returns nullptr without naming anything.
    template <class T>
    T* Place(const QString& name, int32_t left, int32_t top)
    {
        auto* control =
            dynamic_cast<T*>(Panel->CreateControl(ControlClassOf<T>(), left, top, false, Panel->Layers()->GetLayer(2)));
        EXPECT_NE(control, nullptr);
        if (control)
            control->SetName(name);
        return control;
    }
    // GetLinkPoint is relative to the element's rectangle, so the rectangle's corner is added. For
    // example, Left 200000 and Top 0 with point (0, 12000) give (200000, 12000).
    TPoint LinkPointOf(TFlexControl* element, int point)
    {
        const TRect doc = element->GetDocRect();
        const TPoint p = element->GetLinkPoint(point);
        return {doc.Left + p.X, doc.Top + p.Y};
    }
    // The cable is placed at (0, 0) and both ends are linked before Reroute, so the route is drawn
    // between the linked points. Its length, resistances and N are then set to fixed values.
    TVxCable* Cable(const QString& name, TFlexControl* a, int pa, TFlexControl* b, int pb)
    {
        auto* line = Place<TVxCable>(name, 0, 0);
        line->LinkAProp->SetLinkedControl(a);
        line->LinkAProp->SetLinkPoint(LinkPointOf(a, pa));
        line->LinkBProp->SetLinkedControl(b);
        line->LinkBProp->SetLinkPoint(LinkPointOf(b, pb));
        line->Reroute();
        SetProp(line, "L", QStringLiteral("1000"));
        SetProp(line, "Ro", QStringLiteral("0.2"));
        SetProp(line, "Xo", QStringLiteral("0.08"));
        SetProp(line, "N", QStringLiteral("1"));
        return line;
    }
    // Source G - cable W1 - coupling M; G without its voltage when broken.
    template <class Source = TVxSource>
    void Draw(bool broken, int32_t left = 0, int32_t top = 0)
    {
        G = Place<Source>(QStringLiteral("G"), left, top);
        if (!broken)
            SetProp(G, "U ист", QStringLiteral("6"));
        SetProp(G, "S ист", QStringLiteral("100"));
        SetProp(G, "I кз", QStringLiteral("10"));
        M = Place<TVxCabelMufta>(QStringLiteral("M"), left + 200000, top);
        W1 = Cable(QStringLiteral("W1"), G, 1, M, 0);
    }

    TFlexPanel* Panel;
    TVxSource* G = nullptr;
    TVxCabelMufta* M = nullptr;
    TVxCable* W1 = nullptr;
    // Set only by DrawSectionWithMotor; Draw leaves it null.
    TVxDest0* Motor = nullptr;
};

class ReportTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    // Fixes the window geometry and replaces each dialog with a recorder before ShowWindow, so no
    // test blocks on a dialog. Plain messages land in Errors. The file dialog records its filter
    // and suggestion, sets SaveFilterIndex and returns SavePath. Opening returns CanOpen. Report
    // messages append text, title and details as a triple.
    ReportTest()
    {
        AppOptions.FormLeft = 0;
        AppOptions.FormTop = 0;
        AppOptions.FormWidth = 1100;
        AppOptions.FormHeight = 760;
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Errors << text; };
        Answers->GetReportFileName = [this](
                                         QWidget*, const QString& filter, const QString& suggested, int& filterIndex) {
            Filters << filter;
            Suggested << suggested;
            filterIndex = SaveFilterIndex;
            return SavePath;
        };
        Answers->OpenFile = [this](const QString& path) {
            Opened << path;
            return CanOpen;
        };
        Answers->ShowReportMessage = [this](QWidget*, const QString& text, const QString& title,
                                         const QString& details) { Messages << text << title << details; };
        ShowWindow();
    }
    // (The window goes before its scratch folder and the report's dialogs.)
    ~ReportTest() override { Window.reset(); }
    // An empty path asks the window for a new untitled document, and Settle lets the opening
    // finish before the test uses it.
    TfmChild* NewDocument()
    {
        TfmChild* child = Window->OpenDocument(QString());
        Settle();
        return child;
    }
    // Refreshes the actions' enabled states first, so a disabled action fails the test instead of
    // being silently ignored.
    void Trigger(QAction* action)
    {
        Window->UpdateInterface();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }
    TReportPanel* View() const { return Window->ReportView(); }
    TReportLists& Lists() const { return Window->ReportLists(); }
    // Raw row texts of a list, with their three-character prefix such as "e00".
    QStringList RowTexts(int list) const
    {
        QStringList texts;
        for (const TReportRow& row : Lists()[list].Rows())
            texts << row.Text;
        return texts;
    }
    // The grid's row texts of the current tab.
    QStringList GridRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < ReportColumnCount; ++c)
            cells << View()->CellText(c, row);
        return cells;
    }

    QTemporaryDir Dir;
    QStringList Filters, Suggested, Opened, Messages;
    // An empty SavePath acts as a cancelled dialog.
    QString SavePath;
    int SaveFilterIndex = 0;
    // When false, the report exports fall back to a message naming the written file.
    bool CanOpen = true;
};

} // namespace

TEST_F(ReportTest, RunWithErrorsOpensTheErrorTabWithoutUndoStepOrModification)
{
    TfmChild* child = NewDocument();
    ASSERT_NE(child, nullptr);
    TFlexPanel* panel = child->Panel();
    TSection s(panel);
    s.Draw(true);
    // History and Modified are cleared so the checks below can tell whether the run itself leaves
    // an undo step or a modification.
    panel->History()->Clear();
    panel->Modified = false;
    EXPECT_FALSE(Window->ReportPanel()->isVisible());

    Trigger(Window->acToolsRun);
    EXPECT_TRUE(Window->ReportPanel()->isVisible());
    EXPECT_TRUE(Window->ReportVisible());
    // With errors present the panel opens on the error tab. The stored text keeps its "e00"
    // prefix; the grid shows the number, the kind, the text without the prefix, then name, type,
    // designation and caption.
    EXPECT_EQ(View()->Tabs()->currentIndex(), TReportLists::rlErrors);
    EXPECT_EQ(RowTexts(TReportLists::rlErrors), QStringList{QStringLiteral("e00Не указано U ист")});
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, s.G->GetID());
    EXPECT_EQ(
        GridRow(0), (QStringList{QStringLiteral("1"), QStringLiteral("Ошибка"), QStringLiteral("Не указано U ист"),
                        QStringLiteral("G"), s.G->GetTypeText(), s.G->GetDesignation(), s.G->GetCaption()}));
    EXPECT_FALSE(panel->Modified);
    EXPECT_EQ(panel->History()->GetActionCount(), 0);
    // Recording is on again: the next edit is a step.
    s.M->SetLeft(s.M->GetLeft() + 10000);
    EXPECT_GT(panel->History()->GetActionCount(), 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
}

TEST_F(ReportTest, ACleanRunLeavesTheTabAndThePanelAsTheyWere)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    s.Draw(false);
    // Modified is set beforehand to check that a clean run leaves it as it was.
    child->Panel()->Modified = true;
    Trigger(Window->acToolsRun);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Count(), 0);
    EXPECT_FALSE(Window->ReportPanel()->isVisible());
    // With no errors the panel stays hidden and the tab stays on the search list.
    EXPECT_EQ(View()->Tabs()->currentIndex(), TReportLists::rlSearch);
    EXPECT_TRUE(child->Panel()->Modified);
    // A positive three-phase fault current on W1 shows that the calculation ran.
    EXPECT_GT(Value(s.W1, "I кз 3ф"), 0.0);
}

// Source G (0.69 kV) - cable W1 (2 km of 1 ohm/km, I д as given) - motor D
// (55 kW, 660 V): the voltage at the motor is far below 90 per cent of its
// nominal, and with a small I д the cable carries more than it may.
void DrawSectionWithMotor(TSection& s, const QString& allowedCurrent)
{
    // A 0.69 source feeding a 660 V motor through 2 km at 1 ohm per km gives the undervoltage that
    // produces the loss rows.
    s.G = s.Place<TVxSource>(QStringLiteral("G"), 0, 0);
    SetProp(s.G, "U ист", QStringLiteral("0.69"));
    SetProp(s.G, "S ист", QStringLiteral("20"));
    SetProp(s.G, "I кз", QStringLiteral("10"));
    auto* d = s.Place<report_test::TReportMotor>(QStringLiteral("D"), 300000, 0);
    for (const auto& [prop, value] : {std::pair{"P ном", "55"}, {"U ном", "660"}, {"cos ф", "0.85"}, {"кпд", "90"},
             {"K спр", "1"}, {"I ном", "60"}, {"I пуск", "360"}})
        SetProp(d, prop, QString::fromUtf8(value));
    // Joins G's point 1 to the motor's point 1. The length and Ro that Cable set are then
    // overridden.
    s.W1 = s.Cable(QStringLiteral("W1"), s.G, 1, d, 1);
    SetProp(s.W1, "L", QStringLiteral("2000"));
    SetProp(s.W1, "Ro", QStringLiteral("1"));
    // This is the allowed current that the protection check compares against the computed one.
    SetProp(s.W1, "I д", allowedCurrent);
    s.Motor = d;
}

TEST_F(ReportTest, ARunWithAProtectionProblemAndALossOpensProtections)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    DrawSectionWithMotor(s, QStringLiteral("10"));
    Trigger(Window->acToolsRun);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
    EXPECT_EQ(RowTexts(TReportLists::rlErrors), QStringList());
    // Both lists are filled here, and the check below expects the protections tab to win over the
    // losses tab.
    ASSERT_GT(Lists()[TReportLists::rlProtections].Count(), 0);
    ASSERT_GT(Lists()[TReportLists::rlLosses].Count(), 0) << "U вх " << Value(s.Motor, "U вх");
    EXPECT_TRUE(Window->ReportPanel()->isVisible());
    EXPECT_EQ(View()->Tabs()->currentIndex(), TReportLists::rlProtections);
    // The expected text is built from W1's own display of its current, so it matches however the
    // value is formatted.
    EXPECT_TRUE(RowTexts(TReportLists::rlProtections)
                    .contains(QStringLiteral("w00Расчетный ток больше допустимого %1 > 10 А")
                                  .arg(dynamic_cast<TCustomProp*>(s.W1->IProp)->GetDisplayValue())))
        << RowTexts(TReportLists::rlProtections).join('|').toStdString();
    EXPECT_EQ(Lists()[TReportLists::rlLosses].Row(0).ElementID, s.Motor->GetID());
    // The loss row shows the motor.
    View()->SelectTab(TReportLists::rlLosses);
    // From column 3 on: name, type text, designation and the motor's class caption.
    EXPECT_EQ(GridRow(0).mid(3), (QStringList{QStringLiteral("D"), s.Motor->GetTypeText(), s.Motor->GetDesignation(),
                                     QStringLiteral("Двигатель")}));

    // Deleting the cable takes its rows from all four lists.
    Lists()[TReportLists::rlSearch].Reset(child, child->Panel());
    Lists()[TReportLists::rlSearch].Add(QStringLiteral("f00W1"), s.W1);
    const uint32_t cable = s.W1->GetID();
    child->Panel()->UnselectAll();
    child->Panel()->Select(s.W1);
    Trigger(Window->acEditDelete);
    for (int list = 0; list < TReportLists::Count; ++list)
        for (const TReportRow& row : Lists()[list].Rows())
            EXPECT_NE(row.ElementID, cable) << list << " " << row.Text.toStdString();
    EXPECT_EQ(Lists()[TReportLists::rlSearch].Count(), 0);
    // The motor's loss rows are unaffected by deleting the cable.
    EXPECT_GT(Lists()[TReportLists::rlLosses].Count(), 0);
}

TEST_F(ReportTest, ARunWithLossesOnlyOpensLosses)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    // An allowed current of 1000 A leaves no protection rows, so the losses tab is chosen.
    DrawSectionWithMotor(s, QStringLiteral("1000"));
    Trigger(Window->acToolsRun);
    EXPECT_EQ(Lists()[TReportLists::rlProtections].Count(), 0)
        << RowTexts(TReportLists::rlProtections).join('|').toStdString();
    ASSERT_GT(Lists()[TReportLists::rlLosses].Count(), 0);
    EXPECT_EQ(View()->Tabs()->currentIndex(), TReportLists::rlLosses);
    EXPECT_TRUE(Window->ReportPanel()->isVisible());
}

TEST_F(ReportTest, ARunThatRaisesStillRestoresRecordingAndModified)
{
    TfmChild* child = NewDocument();
    TFlexPanel* panel = child->Panel();
    TSection s(panel);
    s.Draw<report_test::TRaisingSource>(false);
    panel->History()->Clear();
    panel->Modified = false;
    Trigger(Window->acToolsRun);
    // The solver's own prefix is not shown.
    EXPECT_EQ(Errors, QStringList{QStringLiteral("Матрица вырожденная")});
    EXPECT_GT(Value(s.G, "U вых"), 0.0) << "results landed before the failure";
    EXPECT_FALSE(panel->Modified);
    EXPECT_EQ(panel->History()->GetActionCount(), 0);
    s.M->SetLeft(s.M->GetLeft() + 10000);
    EXPECT_GT(panel->History()->GetActionCount(), 0) << "recording is on again";
    // Modified comes back through the later edit, not through the failed run.
    EXPECT_TRUE(panel->Modified);
    // The wait cursor is gone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportTest, DeletingAnElementTakesItsRowsFromAllFourLists)
{
    TfmChild* child = NewDocument();
    TFlexPanel* panel = child->Panel();
    TSection s(panel);
    s.Draw(true);
    Trigger(Window->acToolsRun);
    // Rows about G and M in every list (the search and the checks).
    for (int list : {TReportLists::rlSearch, TReportLists::rlProtections, TReportLists::rlLosses})
        Lists()[list].Reset(child, panel);
    for (int list = 0; list < TReportLists::Count; ++list) {
        Lists()[list].Add(QStringLiteral("w00about G"), s.G);
        Lists()[list].Add(QStringLiteral("w00about M"), s.M);
        Lists()[list].Add(QStringLiteral("e00about the scheme"), nullptr);
    }
    // One error from the run plus three added rows gives 4.
    ASSERT_EQ(Lists()[TReportLists::rlErrors].Count(), 4);
    panel->UnselectAll();
    panel->Select(s.G);
    Trigger(Window->acEditDelete);
    for (int list = 0; list < TReportLists::Count; ++list) {
        SCOPED_TRACE(list);
        // Only the added "about G" rows contain a Latin G; the run's error about G is removed as
        // well. On the error tab that leaves the M row and the scheme row, so the grid shows 2
        // rows.
        EXPECT_EQ(RowTexts(list).filter(QStringLiteral("G")).size(), 0);
        EXPECT_EQ(RowTexts(list).filter(QStringLiteral("about M")).size(), 1);
        // Rows with no element are never removed by a deletion.
        EXPECT_EQ(RowTexts(list).filter(QStringLiteral("scheme")).size(), 1);
    }
    // The grid follows.
    EXPECT_EQ(View()->Grid()->Rows().Count(), 2);
}

TEST_F(ReportTest, ARowWhoseElementWentShowsNoElementAndCannotShowIt)
{
    TfmChild* child = NewDocument();
    TFlexPanel* panel = child->Panel();
    TSection s(panel);
    s.Draw(true);
    Trigger(Window->acToolsRun);
    ASSERT_EQ(Lists()[TReportLists::rlErrors].Count(), 1);
    View()->Grid()->SetCellFocused(TGridCell{0, 0});
    Window->UpdateInterface();
    // Show on drawing is enabled only while the focused row points at an element that still
    // exists.
    EXPECT_TRUE(Window->acReportViewControl->isEnabled());
    // The element goes by a road that does not tell the report (undo of its
    // creation, here the plain panel deletion).
    panel->UnselectAll();
    panel->Select(s.G);
    // DeleteSelected removes G without purging the report, so the row keeps a dangling element ID.
    panel->DeleteSelected();
    Settle();
    Window->UpdateInterface();
    EXPECT_FALSE(Window->acReportViewControl->isEnabled());
    EXPECT_EQ(GridRow(0), (QStringList{QStringLiteral("1"), QStringLiteral("Ошибка"),
                              QStringLiteral("Не указано U ист"), QString(), QString(), QString(), QString()}));
    // Must do nothing, because the row's element is gone.
    View()->ViewControl(); // nothing to show, nothing touched
    // An export forgets the element of such a row.
    const TReportTable table = View()->CurrentTable(true);
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, 0u);
    EXPECT_TRUE(table.Lines.at(0).Params.isEmpty());
}

// An element that goes by a road that does not purge the report gives its ID
// back to the document; the next element made takes it. The row about the
// gone element must not come to name the newcomer.
TEST_F(ReportTest, ARowOfAGoneElementNeverNamesTheElementThatTakesItsID)
{
    struct TCase {
        const char* Road;
        std::function<void(TFlexPanel*, TSection&)> Remove;
    };
    const TCase cases[] = {
        {"the panel's own deletion",
            [](TFlexPanel* panel, TSection& s) {
                panel->UnselectAll();
                panel->Select(s.G);
                panel->DeleteSelected();
            }},
        {"undo of its making",
            [](TFlexPanel* panel, TSection&) {
                // Undoes until the history is empty or an undo fails, which removes G along with
                // everything else drawn.
                while (panel->History()->GetActionCount() > 0 && panel->History()->Undo()) {}
            }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Road);
        TfmChild* child = NewDocument();
        TFlexPanel* panel = child->Panel();
        TSection s(panel);
        s.Draw(true);
        Trigger(Window->acToolsRun);
        ASSERT_EQ(Lists()[TReportLists::rlErrors].Count(), 1);
        const uint32_t id = s.G->GetID();
        ASSERT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, id);
        c.Remove(panel, s);
        Settle();
        ASSERT_EQ(panel->Schemes()->FindByID(id), nullptr);
        // A new element, made as the user makes one, takes the free ID.
        auto* newcomer = s.Place<TVxCabelMufta>(QStringLiteral("NEW"), 400000, 0);
        ASSERT_NE(newcomer, nullptr);
        // Without reuse of the freed ID the test would prove nothing, so it stops here.
        ASSERT_EQ(newcomer->GetID(), id) << "the test needs the ID taken again";
        Settle();
        View()->SelectTab(TReportLists::rlErrors);
        View()->Grid()->SetCellFocused(TGridCell{0, 0});
        Window->UpdateInterface();
        // The row must show empty element columns rather than the newcomer's.
        EXPECT_EQ(GridRow(0).mid(3), (QStringList{QString(), QString(), QString(), QString()}));
        EXPECT_FALSE(Window->acReportViewControl->isEnabled());
        EXPECT_TRUE(View()->CurrentTable(true).Lines.at(0).Params.isEmpty());
        // Closing the document lets the next case start from a fresh one.
        Trigger(Window->acFileClose);
    }
}

// Edits that keep the element (it moves, joins a group, and back by undo and
// redo) keep its rows on it.
TEST_F(ReportTest, RowsStayWithAnElementThatIsEditedAndUndone)
{
    TfmChild* child = NewDocument();
    TFlexPanel* panel = child->Panel();
    TSection s(panel);
    s.Draw(true);
    Trigger(Window->acToolsRun);
    ASSERT_EQ(Lists()[TReportLists::rlErrors].Count(), 1);
    const uint32_t id = s.G->GetID();
    THistory* history = panel->History();
    // The steps are a move and the grouping of G with M. Two undos, two redos and one more undo
    // leave G moved and ungrouped, with the row still on its ID.
    s.G->SetLeft(s.G->GetLeft() + 8000);
    panel->UnselectAll();
    panel->Select(s.G);
    panel->Select(s.M);
    ASSERT_NE(panel->Group(), nullptr);
    Settle();
    for (int step = 0; step < 2; ++step)
        ASSERT_TRUE(history->Undo()) << step;
    for (int step = 0; step < 2; ++step)
        ASSERT_TRUE(history->Redo()) << step;
    ASSERT_TRUE(history->Undo());
    Settle();
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, id);
    View()->Grid()->SetCellFocused(TGridCell{0, 0});
    Window->UpdateInterface();
    EXPECT_EQ(GridRow(0).value(3), QStringLiteral("G"));
    EXPECT_TRUE(Window->acReportViewControl->isEnabled());
}

// An element whose ID is typed in the inspector keeps its rows, and so it
// does when undo and redo give it its IDs back; an element that takes the
// old ID afterwards gets none of them.
TEST_F(ReportTest, RowsFollowAnElementWhoseIdChanged)
{
    TfmChild* child = NewDocument();
    TFlexPanel* panel = child->Panel();
    TSection s(panel);
    s.Draw(true);
    Trigger(Window->acToolsRun);
    ASSERT_EQ(Lists()[TReportLists::rlErrors].Count(), 1);
    const uint32_t id = s.G->GetID();
    ASSERT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, id);
    // Shows the error tab, focuses its first row and returns the name column.
    const auto shownName = [&] {
        View()->SelectTab(TReportLists::rlErrors);
        View()->Grid()->SetCellFocused(TGridCell{0, 0});
        Window->UpdateInterface();
        return GridRow(0).value(3);
    };
    // Typing a new ID is itself an undoable step, and the row follows G to 900.
    s.G->IDProp->SetDisplayValue(QStringLiteral("900"));
    Settle();
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, 900u);
    EXPECT_EQ(shownName(), QStringLiteral("G"));
    ASSERT_TRUE(panel->History()->Undo());
    Settle();
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, id);
    ASSERT_TRUE(panel->History()->Redo());
    Settle();
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, 900u);
    // The old ID, free again, taken by a new element: the row stays on G.
    auto* newcomer = s.Place<TVxCabelMufta>(QStringLiteral("NEW"), 400000, 0);
    ASSERT_NE(newcomer, nullptr);
    // The newcomer is given G's old ID, and the row must stay on 900.
    newcomer->IDProp->SetDisplayValue(QString::number(id));
    Settle();
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Row(0).ElementID, 900u);
    EXPECT_EQ(shownName(), QStringLiteral("G"));
}

TEST_F(ReportTest, ShowOnDrawingBringsTheDocumentForwardSelectsAndScrolls)
{
    // A large sheet, so the section can lie well outside the first visible area.
    AppOptions.SheetWidth = 1189;
    AppOptions.SheetHeight = 841;
    TfmChild* a = NewDocument();
    TSection s(a->Panel());
    // Far from the top left corner of a large sheet.
    s.Draw(true, 4000000, 3000000);
    // Scale 100 is fixed here so the test can check that showing only scrolls and never zooms.
    a->Panel()->SetScale(100);
    Trigger(Window->acToolsRun);
    // A second document becomes active, so showing must bring document a forward again.
    TfmChild* b = NewDocument();
    ASSERT_EQ(Window->ActiveDocument(), b);
    const TRect rect = s.G->GetDocRect();
    const TRect before = a->Panel()->VisibleDocRect();
    // Guards the premise that G starts outside the visible area; otherwise the scroll check would
    // pass trivially.
    ASSERT_FALSE(rect.Left >= before.Left && rect.Right <= before.Right && rect.Top >= before.Top &&
                 rect.Bottom <= before.Bottom);
    View()->Grid()->SetCellFocused(TGridCell{0, 0});
    Trigger(Window->acReportViewControl);
    EXPECT_EQ(Window->ActiveDocument(), a);
    // G must be the only element selected.
    EXPECT_EQ(a->Panel()->GetSelectedCount(), 1);
    EXPECT_EQ(a->Panel()->GetSelected(0), s.G);
    EXPECT_EQ(a->Panel()->Scale(), 100);
    const TRect after = a->Panel()->VisibleDocRect();
    EXPECT_TRUE(
        rect.Left >= after.Left && rect.Right <= after.Right && rect.Top >= after.Top && rect.Bottom <= after.Bottom);
}

TEST_F(ReportTest, ClosingADocumentClearsItsListsEvenWhenTheFirstRowIsAboutTheScheme)
{
    TfmChild* a = NewDocument();
    TSection sa(a->Panel());
    sa.Draw(true);
    TfmChild* b = NewDocument();
    TSection sb(b->Panel());
    sb.Draw(false);
    TReportLists& lists = Lists();
    // The error list is tied to a, with a first row that names no element, followed by a row about
    // G.
    lists[TReportLists::rlErrors].Reset(a, a->Panel());
    lists[TReportLists::rlErrors].Add(QStringLiteral("e00Схема не содержит источников "), nullptr);
    lists[TReportLists::rlErrors].Add(QStringLiteral("e00about G"), sa.G);
    lists[TReportLists::rlSearch].Reset(b, b->Panel());
    lists[TReportLists::rlSearch].Add(QStringLiteral("f00G"), sb.G);
    Window->ActivateDocument(a);
    // Closing a must clear a's list whatever its first row holds, and leave b's search list alone.
    Trigger(Window->acFileClose);
    EXPECT_EQ(lists[TReportLists::rlErrors].Count(), 0);
    EXPECT_EQ(lists[TReportLists::rlSearch].Count(), 1);
}

TEST_F(ReportTest, ClearEmptiesTheShownList)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    s.Draw(true);
    Trigger(Window->acToolsRun);
    // Clears the list on the shown tab, which is the error tab after this run.
    Trigger(Window->acReportClear);
    EXPECT_EQ(Lists()[TReportLists::rlErrors].Count(), 0);
    EXPECT_EQ(View()->Grid()->Rows().Count(), 0);
    Window->UpdateInterface();
    // With an empty list, clear, save, both exports and print are all disabled.
    for (QAction* action : {Window->acReportClear, Window->acReportSave, Window->acReportExportExcel,
             Window->acReportExportWord, Window->acReportPrint})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

// ---------------------------------------------------------------------------
// The outputs

namespace {

TReportTable SampleTable()
{
    // Line a carries XML and quote characters in its name and has two parameters. Line b has a tab
    // and a newline in its message and no element. Line c is a search line with two parameters.
    TReportTable table;
    table.Caption = QStringLiteral("Защиты");
    table.DocumentPath = QStringLiteral("/home/user/Участок 1.vxm");
    TReportLine a;
    a.Cells = {QStringLiteral("1"), QStringLiteral("Предупреждение"),
        QStringLiteral("Расчетный ток больше допустимого 50 А > 40 А"), QStringLiteral("W1 \"<&>'"),
        QStringLiteral("КГЭШ 3x50"), QStringLiteral("W1"), QStringLiteral("Кабель")};
    a.Params = QStringList{QStringLiteral("L = 1000 м"), QStringLiteral("I р = 50 А")};
    TReportLine b;
    b.Cells = {QStringLiteral("2"), QStringLiteral("Ошибка"), QStringLiteral("tab\there\nand line"), QString(),
        QString(), QString(), QString()};
    TReportLine c;
    c.Cells = {QStringLiteral("3"), QStringLiteral("Поиск"), QStringLiteral("K1(Вход)"), QStringLiteral("K1"),
        QString(), QString(), QStringLiteral("Вход")};
    c.Params = QStringList{QStringLiteral("1200 А"), QStringLiteral("1040 А")};
    table.Lines = {a, b, c};
    return table;
}

// Runs a Python reader over the file; its JSON answer.
QJsonObject ReadBack(const char* script, const QString& path)
{
    // Runs the script with -c and the file as argv[1], waiting up to 60 s. A failing exit reports
    // stderr, and output that is not JSON yields an empty object.
    QProcess python;
    // The Debian interpreter, which the Debian reader packages belong to.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

// Reports the sheet names, the custom column widths, and for each non-empty cell its value, bold
// flag, size and RGB colour.
const char* const XlsxReader = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = {"sheets": wb.sheetnames,
       "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
       "cells": {}}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        f = c.font
        out["cells"][c.coordinate] = {"value": c.value, "bold": bool(f.b), "size": f.sz,
                                      "color": f.color.rgb if f.color is not None and f.color.type == "rgb" else None}
print(json.dumps(out, ensure_ascii=False))
)";

// Reports each paragraph's text, alignment and its runs' bold flag and point size, then each
// table's column count and cell texts.
const char* const DocxReader = R"(
import json, sys, docx
d = docx.Document(sys.argv[1])
paras = []
for p in d.paragraphs:
    runs = [{"bold": r.bold, "size": r.font.size.pt if r.font.size else None} for r in p.runs]
    paras.append({"text": p.text, "align": int(p.alignment) if p.alignment is not None else None, "runs": runs})
tables = [{"columns": len(t.columns), "rows": [[c.text for c in row.cells] for row in t.rows]} for t in d.tables]
print(json.dumps({"paragraphs": paras, "tables": tables}, ensure_ascii=False))
)";

} // namespace

TEST(ReportText, LinesStartAndEndWithATabAfterTwoEmptyLines)
{
    const TReportTable table = SampleTable();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteReportText(table, buffer);
    // The text holds the first six cells of each line: the element caption and the parameters are
    // not written. A tab or newline inside a cell becomes a space.
    const QByteArray expected = QStringLiteral(
        "\n\n"
        "\t1\tПредупреждение\tРасчетный ток больше допустимого 50 А > 40 А\tW1 \"<&>'\tКГЭШ 3x50\tW1\t\n"
        "\t2\tОшибка\ttab here and line\t\t\t\t\n"
        "\t3\tПоиск\tK1(Вход)\tK1\t\t\t\n")
                                    .toUtf8();
    EXPECT_EQ(buffer.data(), expected);
    const QStringList lines = ReportTextLines(table);
    // Two empty lines followed by one line per table line.
    ASSERT_EQ(lines.size(), 5);
    for (int i = 2; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(QLatin1Char('\t'))) << i;
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char('\t'))) << i;
    }
}

TEST(ReportXlsx, ReadBackByOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Отчёт.xlsx"));
    WriteReportXlsx(SampleTable(), path);
    const QJsonObject book = ReadBack(XlsxReader, path);
    // The sheet takes the file's base name.
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray{QStringLiteral("Отчёт")});
    // libxlsxwriter stores a width of n characters with the cell padding added.
    const QJsonObject widths = book["widths"].toObject();
    const double expected[] = {7, 17, 50, 15, 15, 20, 30};
    for (int c = 0; c < 7; ++c) {
        const QString letter(QChar('A' + c));
        ASSERT_TRUE(widths.contains(letter)) << c;
        // Each of the seven columns has its own width, stored with the padding added.
        EXPECT_NEAR(widths[letter].toDouble(), expected[c] + 0.71, 0.01) << c;
    }
    const QJsonObject cells = book["cells"].toObject();
    const auto cell = [&](const char* name) { return cells[QString::fromLatin1(name)].toObject(); };
    // The caption sits in B1, bold, size 14 and blue.
    EXPECT_EQ(cell("B1")["value"].toString(), QStringLiteral("Защиты"));
    EXPECT_TRUE(cell("B1")["bold"].toBool());
    EXPECT_EQ(cell("B1")["size"].toDouble(), 14);
    EXPECT_EQ(cell("B1")["color"].toString(), QStringLiteral("FF0000FF")) << "blue";
    // Header texts fill A2 and C2 to G2; B2 stays empty.
    const char* header[] = {"A2", "C2", "D2", "E2", "F2", "G2"};
    const char* captions[] = {"№", "Сообщение", "Имя", "Тип", "Обозначение", "Элемент"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cell(header[i])["value"].toString(), QString::fromUtf8(captions[i]));
        EXPECT_TRUE(cell(header[i])["bold"].toBool()) << header[i];
    }
    // The number is stored as a number, and data starts at row 3.
    EXPECT_EQ(cell("A3")["value"].toDouble(), 1);
    EXPECT_FALSE(cell("A3")["bold"].toBool());
    EXPECT_EQ(cell("B3")["value"].toString(), QStringLiteral("Предупреждение"));
    EXPECT_EQ(cell("C3")["value"].toString(), QStringLiteral("Расчетный ток больше допустимого 50 А > 40 А"));
    EXPECT_EQ(cell("D3")["value"].toString(), QStringLiteral("W1 \"<&>'"));
    EXPECT_EQ(cell("E3")["value"].toString(), QStringLiteral("КГЭШ 3x50"));
    EXPECT_EQ(cell("F3")["value"].toString(), QStringLiteral("W1"));
    EXPECT_EQ(cell("G3")["value"].toString(), QStringLiteral("Кабель"));
    // Parameters continue after the seven cells in columns H and I.
    EXPECT_EQ(cell("H3")["value"].toString(), QStringLiteral("L = 1000 м"));
    EXPECT_EQ(cell("I3")["value"].toString(), QStringLiteral("I р = 50 А"));
    EXPECT_EQ(cell("C4")["value"].toString(), QStringLiteral("tab\there\nand line"));
    EXPECT_EQ(cell("H5")["value"].toString(), QStringLiteral("1200 А"));
    EXPECT_EQ(cell("I5")["value"].toString(), QStringLiteral("1040 А"));
    // Nothing else: 1 caption, 6 header texts, 9 + 3 + 7 row cells.
    EXPECT_EQ(cells.size(), 1 + 6 + 9 + 3 + 7);
}

TEST(ReportDocx, ReadBackByPythonDocx)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Отчёт.docx"));
    WriteReportDocx(SampleTable(), path);
    const QJsonObject doc = ReadBack(DocxReader, path);
    const QJsonArray paras = doc["paragraphs"].toArray();
    ASSERT_GE(paras.size(), 2);
    const QJsonObject caption = paras[0].toObject();
    EXPECT_EQ(caption["text"].toString(), QStringLiteral("Защиты"));
    // python-docx reports centred as 1 and left as 0.
    EXPECT_EQ(caption["align"].toInt(), 1) << "centred";
    EXPECT_TRUE(caption["runs"].toArray()[0].toObject()["bold"].toBool());
    EXPECT_EQ(caption["runs"].toArray()[0].toObject()["size"].toDouble(), 16);
    const QJsonObject file = paras[1].toObject();
    EXPECT_EQ(file["text"].toString(), QStringLiteral("Файл: /home/user/Участок 1.vxm"));
    EXPECT_EQ(file["align"].toInt(), 0) << "left";
    // The default true makes a missing bold flag fail the check.
    EXPECT_FALSE(file["runs"].toArray()[0].toObject()["bold"].toBool(true));
    EXPECT_EQ(file["runs"].toArray()[0].toObject()["size"].toDouble(), 12);

    const QJsonArray tables = doc["tables"].toArray();
    ASSERT_EQ(tables.size(), 1);
    const QJsonObject table = tables[0].toObject();
    EXPECT_EQ(table["columns"].toInt(), 7);
    const QJsonArray rows = table["rows"].toArray();
    // The header row plus one row per line; parameters get no columns in the Word table.
    ASSERT_EQ(rows.size(), 4);
    const auto row = [&](int i) {
        QStringList cells;
        for (const QJsonValue& v : rows[i].toArray())
            cells << v.toString();
        return cells;
    };
    // As in the spreadsheet, the second header cell is empty.
    EXPECT_EQ(row(0), (QStringList{"№", "", "Сообщение", "Имя", "Тип", "Обозначение", "Элемент"}));
    const TReportTable sample = SampleTable();
    for (int i = 0; i < 3; ++i) {
        QStringList expected;
        for (const QString& c : sample.Lines[static_cast<size_t>(i)].Cells)
            expected << c;
        EXPECT_EQ(row(i + 1), expected) << i;
    }
}

TEST(ReportDocx, XmlEscapingKeepsTextAndDropsWhatXmlForbids)
{
    // All five XML specials become entities.
    EXPECT_EQ(XmlEscaped(QStringLiteral("a&b<c>d\"e'f")), QByteArray("a&amp;b&lt;c&gt;d&quot;e&apos;f"));
    // A forbidden control character is dropped while the tab is kept.
    EXPECT_EQ(XmlEscaped(QStringLiteral("Кабель\x01\tx")), QStringLiteral("Кабель\tx").toUtf8());
    // A lone high surrogate is dropped, and the text after it stays.
    EXPECT_EQ(XmlEscaped(QString(QChar(0xD800)) + QStringLiteral("z")), QByteArray("z"));
}

// Texts of a user's documents as they may come: every export keeps what can
// be kept of each cell, in its own cell, and the files stay readable.
TEST(ReportFiles, HostileCellTextsStayInTheirCells)
{
    const QString nul(QChar(0));
    const QString lone(QChar(0xD800));
    struct TCase {
        const char* What;
        QString Text;
        QString Xlsx; // as the spreadsheet reader gives it back
        QString Docx; // as the document reader gives it back
    };
    const QString longText = QString(40000, QChar(u'Ж'));
    // Formula-like texts must come back as the same text, read as plain strings and not evaluated.
    const TCase cases[] = {
        {"xml specials", QStringLiteral("<a & \"b\" 'c'>"), QStringLiteral("<a & \"b\" 'c'>"),
            QStringLiteral("<a & \"b\" 'c'>")},
        {"a formula", QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("=cmd|' /C calc'!A0"),
            QStringLiteral("=cmd|' /C calc'!A0")},
        {"a sum", QStringLiteral("@SUM(1+1)"), QStringLiteral("@SUM(1+1)"), QStringLiteral("@SUM(1+1)")},
        {"a number", QStringLiteral("-12.5"), QStringLiteral("-12.5"), QStringLiteral("-12.5")},
        {"NUL inside", QStringLiteral("до") + nul + QStringLiteral("после"), QStringLiteral("допосле"),
            QStringLiteral("допосле")},
        {"control characters",
            QStringLiteral("a\x01\x1f"
                           "b"),
            QStringLiteral("ab"), QStringLiteral("ab")},
        {"a lone surrogate at the end", QStringLiteral("x") + lone, QStringLiteral("x"), QStringLiteral("x")},
        {"after a lone surrogate", QStringLiteral("中文"), QStringLiteral("中文"), QStringLiteral("中文")},
        // A spreadsheet cell holds at most 32 767 characters: the rest is cut, not the whole cell lost.
        {"very long", longText, longText.left(32767), longText},
    };
    TReportTable table;
    table.Caption = QStringLiteral("Поиск");
    for (const TCase& c : cases) {
        TReportLine line;
        // The text goes into the message and name columns and into the first parameter, which are
        // spreadsheet columns C, D and H.
        line.Cells = {QString::number(table.Lines.size() + 1), QStringLiteral("Поиск"), c.Text, c.Text, QString(),
            QString(), QString()};
        line.Params = QStringList{c.Text};
        table.Lines.push_back(line);
    }
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("h.xlsx"));
    WriteReportXlsx(table, xlsx);
    const QJsonObject cells = ReadBack(XlsxReader, xlsx)["cells"].toObject();
    const QString docx = dir.filePath(QStringLiteral("h.docx"));
    WriteReportDocx(table, docx);
    const QJsonArray rows = ReadBack(DocxReader, docx)["tables"].toArray()[0].toObject()["rows"].toArray();
    // The text file: one line per row, the cell in its column.
    const QString txt = dir.filePath(QStringLiteral("h.txt"));
    WriteReportTextFile(table, txt);
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Two leading empty lines, one line per case, and the empty piece after the final newline.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases)) + 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.What);
        const int row = static_cast<int>(i) + 3;
        for (const char* column : {"C", "D", "H"})
            EXPECT_EQ(cells[QStringLiteral("%1%2").arg(QLatin1String(column)).arg(row)].toObject()["value"].toString(),
                c.Xlsx)
                << column;
        const QJsonArray docxRow = rows[static_cast<int>(i) + 1].toArray();
        EXPECT_EQ(docxRow[2].toString(), c.Docx);
        EXPECT_EQ(docxRow[3].toString(), c.Docx);
        const QList<QByteArray> fields = lines[static_cast<qsizetype>(i) + 2].split('\t');
        // Six cells with a tab before, between and after them give 7 tabs, and so 8 fields; field
        // 3 is the message.
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(fields[1], QByteArray::number(static_cast<int>(i) + 1));
        EXPECT_FALSE(fields[3].contains('\0'));
    }
    // The document part is well-formed XML by an outside checker too.
    QProcess unzip;
    // Extracts word/document.xml with Python's zipfile, and xmllint --noout then checks that it
    // parses.
    unzip.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("
                           "'word/document.xml'))"),
            docx});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString xml = dir.filePath(QStringLiteral("document.xml"));
    QFile out(xml);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(unzip.readAllStandardOutput());
    out.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(ReportFiles, AFailedWriteKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/r.xlsx"));
    // A missing folder makes every format throw EWriteError.
    EXPECT_THROW(WriteReportXlsx(SampleTable(), missing), EWriteError);
    EXPECT_THROW(WriteReportDocx(SampleTable(), dir.filePath(QStringLiteral("no/r.docx"))), EWriteError);
    EXPECT_THROW(WriteReportTextFile(SampleTable(), dir.filePath(QStringLiteral("no/r.txt"))), EWriteError);
    // Replacing a file writes beside it and leaves nothing else behind.
    const QString path = dir.filePath(QStringLiteral("r.docx"));
    WriteReportDocx(SampleTable(), path);
    WriteReportDocx(SampleTable(), path);
    // Hidden entries are counted too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.docx")});
}

// A report that does not fit (the same road as a full disk: the write comes
// back short) names the system's cause in every format, and nothing of it is
// left behind.
TEST(ReportFiles, AFailedWriteNamesItsCauseInEveryFormat)
{
    QTemporaryDir dir;
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"txt", [](const QString& path) { WriteReportTextFile(SampleTable(), path); }},
        {"xlsx", [](const QString& path) { WriteReportXlsx(SampleTable(), path); }},
        {"docx", [](const QString& path) { WriteReportDocx(SampleTable(), path); }},
    };
    for (const auto& [suffix, write] : writers) {
        SCOPED_TRACE(suffix);
        const QString path = dir.filePath(QStringLiteral("r.") + QLatin1String(suffix));
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Past the size limit the kernel sends SIGXFSZ, which kills the process by default. While
        // it is ignored the write fails with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // 16 bytes is smaller than any of the three reports, so each write comes back short.
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            write(path);
        } catch (const EWriteError& e) {
            message = e.Message();
        }
        // The limit and the handler are restored before any check, so the test's own output is not
        // cut short.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        // If nothing was thrown the message stays empty and this comparison fails.
        EXPECT_EQ(
            message.toStdString(), QStringLiteral("Не удалось записать файл «%1»: файл больше, чем допускает система")
                                       .arg(path)
                                       .toStdString());
    }
    // No partial or temporary file may remain for any format.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// Every format writes as every file of the program does: through a link to
// its target (the link stays), and into a file with another hard link in
// place (the other name sees the report).
TEST(ReportFiles, WritesGoThroughLinksAndKeepHardLinks)
{
    QTemporaryDir dir;
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"txt", [](const QString& path) { WriteReportTextFile(SampleTable(), path); }},
        {"xlsx", [](const QString& path) { WriteReportXlsx(SampleTable(), path); }},
        {"docx", [](const QString& path) { WriteReportDocx(SampleTable(), path); }},
    };
    for (const auto& [suffix, write] : writers) {
        SCOPED_TRACE(suffix);
        const QString target = dir.filePath(QStringLiteral("target.") + QLatin1String(suffix));
        const QString link = dir.filePath(QStringLiteral("link.") + QLatin1String(suffix));
        const QString other = dir.filePath(QStringLiteral("other.") + QLatin1String(suffix));
        WriteFileBytes(target, "old");
        // Writing through the symlink must keep it a link and change the target's content.
        ASSERT_TRUE(QFile::link(target, link));
        write(link);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        const QByteArray written = ReadFileBytes(target);
        EXPECT_NE(written, "old");
        // A hard link shares the target's file. If the write replaced the target with a new file,
        // other would keep the old bytes.
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
        write(target);
        EXPECT_EQ(ReadFileBytes(other), ReadFileBytes(target));
    }
    // Nothing was left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 9);
}

// A report written onto something that is not a regular file (a pipe, a
// folder, a link to a pipe, a device node) is refused with a message, and the
// thing stays what it was: each format writes a new file in the target's place.
TEST(ReportFiles, AWriteOntoAnythingButARegularFileIsRefused)
{
    QTemporaryDir dir;
    struct Target {
        const char* What;
        QString Path;
        bool Made;
    };
    std::vector<Target> targets;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Each target records whether it could be made; targets that were not made are skipped below.
    targets.push_back({"pipe", fifo, mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0});
    const QString folder = dir.filePath(QStringLiteral("folder"));
    targets.push_back({"folder", folder, QDir(dir.path()).mkdir(QStringLiteral("folder"))});
    const QString link = dir.filePath(QStringLiteral("link"));
    targets.push_back({"link to a pipe", link, QFile::link(fifo, link)});
    // A device node like /dev/full, made where nothing else uses it (needs root).
    const QString device = dir.filePath(QStringLiteral("full"));
    targets.push_back(
        {"device", device, mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0});
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"text", [](const QString& path) { WriteReportTextFile(SampleTable(), path); }},
        {"xlsx", [](const QString& path) { WriteReportXlsx(SampleTable(), path); }},
        {"docx", [](const QString& path) { WriteReportDocx(SampleTable(), path); }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.What);
        if (!target.Made) {
            // Only the device may fail to be made, since it needs root.
            EXPECT_STREQ(target.What, "device") << "could not make it";
            continue;
        }
        for (const auto& [name, write] : writers) {
            SCOPED_TRACE(name);
            try {
                write(target.Path);
                ADD_FAILURE() << "written";
            } catch (const EWriteError& e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Не удалось записать файл")))
                    << e.Message().toStdString();
                // The message must name the cause as well as the file.
                EXPECT_TRUE(e.Message().contains(QStringLiteral("not a regular file"))) << e.Message().toStdString();
            }
            const QFileInfo info(target.Path);
            EXPECT_TRUE(info.exists());
            // For the link, QFileInfo follows it to the pipe, so it must still exist and not be a
            // regular file.
            EXPECT_FALSE(info.isFile());
        }
    }
    // Nothing was left beside them (the folder aside).
    const auto made = std::count_if(targets.begin(), targets.end(), [](const Target& t) { return t.Made; });
    // The Files filter leaves the folder out, so the count is the targets made minus one.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), made - 1);
}

// The desktop's message after an export that no program opened: the
// written file's full path stands in the box's text, and can be selected.
TEST_F(ReportTest, TheExportMessageShowsTheWrittenFilesFullPath)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    s.Draw(true);
    Trigger(Window->acToolsRun);
    // Puts back the real desktop dialog, so the QMessageBox itself can be inspected.
    Answers->ShowReportMessage = DesktopDialogs().ShowReportMessage;
    CanOpen = false;
    const QString written = QFileInfo(Dir.filePath(QStringLiteral("Отчёт по участку.xlsx"))).absoluteFilePath();
    // The path has no extension; the export adds ".xlsx".
    SavePath = Dir.filePath(QStringLiteral("Отчёт по участку"));
    QString shown;
    Qt::TextInteractionFlags flags;
    // Reads the box as it appears, saves a picture of it and accepts it so the action can return.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        flags = box.textInteractionFlags();
        EXPECT_TRUE(box.detailedText().isEmpty());
        QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
        EXPECT_TRUE(box.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/report_export_message.png")));
        box.accept();
    });
    Trigger(Window->acReportExportExcel);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("MS Excel не найден\n"))) << shown.toStdString();
    // The full absolute path closes the text, and the text is selectable with the mouse.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\n") + written)) << shown.toStdString();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    EXPECT_TRUE(QFile::exists(written));
}

TEST_F(ReportTest, SaveAndExportGoWhereTheUserSaysAndOpen)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    s.Draw(true);
    Trigger(Window->acToolsRun);

    // Text: with the first filter the extension becomes ".txt".
    SavePath = Dir.filePath(QStringLiteral("errors.log"));
    Trigger(Window->acReportSave);
    EXPECT_EQ(Filters.value(0), QStringLiteral("Текст (*.txt);;Все Файлы (*)"));
    // The suggested name comes from the shown tab's caption.
    EXPECT_TRUE(Suggested.value(0).endsWith(QStringLiteral("/Ошибки.txt"))) << Suggested.value(0).toStdString();
    QFile text(Dir.filePath(QStringLiteral("errors.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith(QStringLiteral("\n\n\t1\tОшибка\tНе указано U ист\tG\t").toUtf8()));
    // With "every file" the name stays; the dialog now opens in the folder
    // of the report written before (the document has none of its own).
    SaveFilterIndex = 1;
    Trigger(Window->acReportSave);
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("errors.log"))));
    EXPECT_EQ(Suggested.value(1), QDir(Dir.path()).filePath(QStringLiteral("Ошибки.txt")));
    EXPECT_EQ(AppOptions.FolderReports, QDir::cleanPath(Dir.path()));

    SavePath = Dir.filePath(QStringLiteral("r"));
    Trigger(Window->acReportExportExcel);
    // Each export adds its extension and passes the written path to OpenFile.
    EXPECT_EQ(Opened, QStringList{Dir.filePath(QStringLiteral("r.xlsx"))});
    Trigger(Window->acReportExportWord);
    EXPECT_EQ(Opened.value(1), Dir.filePath(QStringLiteral("r.docx")));
    EXPECT_TRUE(Messages.isEmpty());

    // No program opens them: the two messages, each naming the written
    // file by its full path in the text itself (nothing under details).
    CanOpen = false;
    Trigger(Window->acReportExportExcel);
    Trigger(Window->acReportExportWord);
    // Each message adds text, title and empty details, so two messages give 6 entries.
    ASSERT_EQ(Messages.size(), 6);
    EXPECT_EQ(Messages[0], QStringLiteral("MS Excel не найден\nОтчёт сохранён в файле:\n") +
                               QFileInfo(Dir.filePath(QStringLiteral("r.xlsx"))).absoluteFilePath());
    EXPECT_EQ(Messages[1], QStringLiteral("Сообщение"));
    EXPECT_EQ(Messages[2], QString());
    EXPECT_EQ(Messages[3], QStringLiteral("MS Word не найден\nОтчёт сохранён в файле:\n") +
                               QFileInfo(Dir.filePath(QStringLiteral("r.docx"))).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("r.docx"))));

    // Cancelled: nothing.
    SavePath.clear();
    Opened.clear();
    Trigger(Window->acReportExportExcel);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
}

TEST_F(ReportTest, PrintWritesTheTextLinesOverPagesInTheReportFont)
{
    QPrinter* printer = Printer();
    ASSERT_NE(printer, nullptr);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // Kept for a person to look at.
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    printer->setOutputFileName(QStringLiteral(VARNEX_TEST_OUTPUT "/report_print.pdf"));
    TReportTable table = SampleTable();
    const TReportLine line = table.Lines[0];
    // 1 + 300 copies of line a, plus lines b and c, make 303 lines, which must take more than two
    // pages at 10 points.
    for (int i = 0; i < 300; ++i)
        table.Lines.push_back(line);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    const int pages = PrintReportText(table, *printer, font);
    EXPECT_GT(pages, 2);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printer->outputFileName()});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The page count that pdfinfo reads must equal the count PrintReportText returns.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))));
    QProcess text;
    // Only page 1 is extracted; it must hold the message, kind, name and type texts in the chosen
    // font.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), printer->outputFileName(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString first = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* text : {"Расчетный ток больше допустимого 50 А > 40 А", "Ошибка", "K1(Вход)", "КГЭШ"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.left(400).toStdString();
    ResetPrinter();
}

TEST_F(ReportTest, ScreenshotOfTheReportPanelAfterARun)
{
    TfmChild* child = NewDocument();
    TSection s(child->Panel());
    s.Draw(true);
    TSection s2(child->Panel());
    // A second section 300000 units lower gives the run a second error row, and row 1 is focused
    // for the picture.
    s2.Draw(true, 0, 300000);
    Trigger(Window->acToolsRun);
    View()->Grid()->SetCellFocused(TGridCell{0, 1});
    Settle();
    const QImage shot = Window->grab().toImage();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    ASSERT_TRUE(shot.save(QStringLiteral(VARNEX_TEST_OUTPUT "/report_panel_after_run.png")));
    const QImage panel = Window->ReportPanel()->grab().toImage();
    ASSERT_TRUE(panel.save(QStringLiteral(VARNEX_TEST_OUTPUT "/report_panel.png")));
    // The panel must be taller than just its tab bar.
    EXPECT_GT(panel.height(), 60);
}
