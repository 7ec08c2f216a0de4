// The main window's search, assembly, export and about commands, and the
// options dialog's prefix button, driven as a user drives them.

#include "main_window_fixture.h"

#include "app/forms/about_form.h"
#include "app/shell/document_window.h"
#include "app/common/element_search.h"
#include "app/shell/find_commands.h"
#include "app/forms/find_form.h"
#include "app/shell/main_window.h"
#include "app/forms/option_form.h"
#include "app/shell/picture_export.h"
#include "app/forms/prefix_form.h"
#include "app/report/report_lists.h"
#include "app/forms/sborka_form.h"
#include "app/common/dialogs.h"
#include "platform/user_feedback.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_option.h"
#include "scheme/vx_units.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// An element that can be assembled, joined by cables.
class TCommandTestElement : public TVxElementBase {
    VARNEX_VX_ELEMENT(TCommandTestElement, TVxElementBase)
public:
    // The assembly dialog shows this caption before the name, as in "Разъединитель / QS1".
    static QString ClassCaption() { return QStringLiteral("Разъединитель"); }
    // Assembly joins the copies with cables of this class: three elements give two TVxCable links.
    TFlexControlClass GetSborkaLineClass() override { return ControlClassOf<TVxCable>(); }
    // With the "f00" prefix, hits read like "f00 КЛ-1".
    QString GetParamsText() const override { return QStringLiteral(" ") + GetName(); }

protected:
    using TVxElementBase::TVxElementBase;
    void InitControl() override
    {
        // The assembly test expects copies to stand this width plus the 5 mm gap apart.
        WidthProp->SetValue(20000);
        HeightProp->SetValue(30000);
        TVxElementBase::InitControl();
        Ports = 0x10001;
    }
};

class FindCommands : public ::testing::Test, protected TMainWindowFixture {
protected:
    static void SetUpTestSuite() { RegisterControlClass(ControlClassOf<TCommandTestElement>()); }

    FindCommands()
    {
        AppOptions.EmptyName = true;
        // Messages are collected instead of shown, so no box blocks the test.
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Messages << text; };
        // FindCriteria is shared, so it is reset here and again in the destructor; otherwise the
        // name history checked below would carry masks from other tests.
        FindCriteria() = TFindCriteria{};
        ShowWindow();
        // An empty path opens a new document; Settle lets pending events run before the active
        // panel is read.
        Window->OpenDocument(QString());
        Settle();
        Panel = Window->ActivePanel();
    }
    ~FindCommands() override
    {
        Window.reset();
        FindCriteria() = TFindCriteria{};
    }
    TCommandTestElement* Element(const char* name, int32_t left)
    {
        auto* e = dynamic_cast<TCommandTestElement*>(
            Panel->CreateControl(ControlClassOf<TCommandTestElement>(), left, 100000, false));
        // EXPECT rather than ASSERT, because ASSERT_* can only be used in a function returning
        // void; a failed creation returns null here.
        EXPECT_NE(e, nullptr);
        if (e)
            e->SetName(QString::fromUtf8(name));
        return e;
    }
    int Count(TFlexControlClass cls) const
    {
        int n = 0;
        for (TFlexControl* c : Panel->Schemes()->GetScheme(0)->Children())
            n += c->ControlClass() == cls;
        return n;
    }
    void Trigger(QAction* action)
    {
        // Settling first lets the window update the action's enabled state; the ASSERT stops only
        // this helper and names the disabled action.
        Settle();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }

    TFlexPanel* Panel = nullptr;
    QStringList Messages;
};

TEST_F(FindCommands, SearchShowsItsHitsInTheSearchTab)
{
    ASSERT_NE(Panel, nullptr);
    TCommandTestElement* a = Element("КЛ-1", 100000);
    Element("ВЛ-2", 200000);
    TCommandTestElement* c = Element("кл-3", 300000);
    // On the title block: never found.
    Element("КЛ-9", 400000)->SetLayer(Panel->Layers()->GetLayer(1));
    QTabBar* tabs = Window->findChild<QTabBar*>(QStringLiteral("tabReport"));
    ASSERT_NE(tabs, nullptr);
    // The search is expected to switch to tab 0; starting on tab 2 makes that switch visible.
    tabs->setCurrentIndex(2);
    SearchHits().Add(QStringLiteral("f00 stale"), 1);

    // The handler is set up before Trigger opens the modal dialog, and it runs inside that dialog.
    WhenModal<TfmFind>([](TfmFind& dialog) {
        dialog.chkElement->setChecked(false);
        dialog.chkName->setChecked(true);
        dialog.cboName->setEditText(QStringLiteral("КЛ*"));
        dialog.cmdOK->click();
    });
    Trigger(Window->acEditFind);
    // КЛ* takes КЛ-1 and кл-3 regardless of case, but not ВЛ-2 or the layer-1 КЛ-9; the stale hit
    // has been cleared.
    ASSERT_EQ(SearchHits().Count(), 2);
    EXPECT_EQ(SearchHits().Strings(0), QStringLiteral("f00 КЛ-1"));
    EXPECT_EQ(SearchHits().ElementIDs(0), static_cast<int32_t>(a->GetID()));
    EXPECT_EQ(SearchHits().ElementIDs(1), static_cast<int32_t>(c->GetID()));
    const TReportList& list = Window->ReportLists()[TReportLists::rlSearch];
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Row(0).Text, QStringLiteral("f00 КЛ-1"));
    EXPECT_EQ(list.Row(1).ElementID, c->GetID());
    EXPECT_EQ(ReportRowControl(list, 0), a);
    EXPECT_TRUE(Window->ReportVisible());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(FindCriteria().NameHistory, QStringList({"КЛ*"}));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();

    // Cancel: no search, the hits stay.
    WhenModal<TfmFind>([](TfmFind& dialog) { dialog.cmdCancel->click(); });
    Trigger(Window->acEditFind);
    EXPECT_EQ(SearchHits().Count(), 2);
}

TEST_F(FindCommands, AssemblyIsOneUndoStep)
{
    ASSERT_NE(Panel, nullptr);
    TCommandTestElement* a = Element("QS1", 100000);
    Panel->UnselectAll();
    Panel->Select(a);
    Settle();
    // The step count is recorded so the assembly can be shown to add exactly one undo step.
    const int steps = Panel->History()->GetActionCount();
    QString caption;
    WhenModal<TfmSborka>([&](TfmSborka& dialog) {
        caption = dialog.lblElement->text();
        dialog.spnCount->setValue(3);
        dialog.spnWidth->setValue(5);
        dialog.cboPosition->setCurrentIndex(0);
        dialog.cmdOK->click();
    });
    Trigger(Window->acToolsSborka);
    EXPECT_EQ(caption, QStringLiteral("Разъединитель / QS1"));
    // The dialog's count and width are kept in AppOptions for the next assembly.
    EXPECT_EQ(AppOptions.SborkaCount, 3);
    EXPECT_EQ(AppOptions.SborkaWidth, 5);
    EXPECT_EQ(Count(ControlClassOf<TCommandTestElement>()), 3);
    EXPECT_EQ(Count(ControlClassOf<TVxCable>()), 2);
    EXPECT_EQ(Panel->History()->GetActionCount(), steps + 1);
    // The copies stand a width and 5 mm apart.
    std::vector<int32_t> lefts;
    for (TFlexControl* c : Panel->Schemes()->GetScheme(0)->Children())
        if (c->ControlClass() == ControlClassOf<TCommandTestElement>())
            lefts.push_back(c->GetLeft());
    ASSERT_EQ(lefts.size(), 3u);
    // The copies are 20000 wide with a 5 mm gap, so neighbouring lefts differ by 20000 +
    // MmToFlex(5).
    EXPECT_EQ(lefts[1] - lefts[0], 20000 + MmToFlex(5));
    // One undo removes both added copies and both cables.
    Trigger(Window->acEditUndo);
    EXPECT_EQ(Count(ControlClassOf<TCommandTestElement>()), 1);
    EXPECT_EQ(Count(ControlClassOf<TVxCable>()), 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// The picture goes where the user says; the next export's dialog proposes
// the document's name in that folder.
TEST_F(FindCommands, ExportWritesTheActiveDocument)
{
    QTemporaryDir dir;
    QStringList proposed;
    // The stub records the proposed name and answers with "sheet" without a suffix; the export
    // adds ".bmp".
    Answers->GetExportFileName = [&](QWidget*, const QStringList&, QString& name, QString&) {
        proposed << name;
        name = dir.filePath(QStringLiteral("sheet"));
        return true;
    };
    Trigger(Window->acFileExport);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sheet.bmp"))));
    Trigger(Window->acFileExport);
    const QString title = Window->ActiveDocument()->windowTitle();
    // The first proposal is the title in the home folder; the second uses the folder of the
    // previous export.
    EXPECT_EQ(proposed, (QStringList{QDir(QDir::homePath()).filePath(title), QDir(dir.path()).filePath(title)}));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FindCommands, AboutAndThePrefixButtonOpenTheirDialogs)
{
    bool about = false;
    WhenModal<TfmAbout>([&](TfmAbout& dialog) {
        about = true;
        dialog.accept();
    });
    Trigger(Window->acHelpAbout);
    EXPECT_TRUE(about);

    bool prefix = false;
    WhenModal<TfmOption>([&](TfmOption& options) {
        EXPECT_TRUE(options.cmdElemPrefix->isEnabled());
        WhenModal<TfmPrefix>([&](TfmPrefix& dialog) {
            prefix = true;
            dialog.reject();
            // Queued, so the options dialog closes only after the prefix dialog and the click that
            // opened it have returned.
            QTimer::singleShot(0, &options, [&options] { options.reject(); });
        });
        // Clicking the prefix button inside the options dialog opens the nested TfmPrefix dialog
        // handled above.
        options.cmdElemPrefix->click();
    });
    Trigger(Window->acViewOption);
    EXPECT_TRUE(prefix);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
