// The reference database browser and its item editor, on a private copy of the
// catalogue the build makes, with a cable stand-in on a panel.

#include "app/dbforms/base_item_edit_form.h"
#include "app/dbforms/base_item_form.h"
#include "base_item_test_db.h"
#include "controls/control_test_util.h"
#include "comma_locale.h"
#include "controls/db_grid.h"
#include "database/fb_query.h"
#include "reference_db_copy.h"
#include "scheme/prop_dictionary.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace varnex;
using namespace varnex::test;

// Prints QString values as quoted UTF-8 text in gtest messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// These printers sit in Qt's namespace, the namespace of the printed types, so argument-dependent
// lookup finds them even when Qt is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }
// A QVariant is shown through toString; a value with no text form prints as empty.
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.toString().toStdString(); }
QT_END_NAMESPACE

namespace {

// An object carrying a cable's properties, as the cable element has them.
class TTestCable : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestCable, TFlexControl)
public:
    // Each pointer is set by CreateProperties and stays null until it runs.
    TTypeProp* Type = nullptr;
    TMaterialProp* Material = nullptr;
    TAreaSectionProp* F = nullptr;
    T_OmKm_Prop* R0 = nullptr;
    T_OmKm_Prop* X0 = nullptr;
    T_A_Prop* Id = nullptr;
    T_mt_Prop* L = nullptr;

protected:
    using TFlexControl::TFlexControl;
    // The base properties come first. The names are the cable's property names, which the
    // dictionary ties to catalogue fields, for example "Ro" to R0.
    void CreateProperties() override
    {
        TFlexControl::CreateProperties();
        Type = AddProp<TTypeProp>(QStringLiteral("Тип"));
        Material = AddProp<TMaterialProp>(QStringLiteral("Материал"));
        F = AddProp<TAreaSectionProp>(QStringLiteral("F"));
        R0 = AddProp<T_OmKm_Prop>(QStringLiteral("Ro"));
        X0 = AddProp<T_OmKm_Prop>(QStringLiteral("Xo"));
        Id = AddProp<T_A_Prop>(QStringLiteral("I д"));
        // No catalogue field belongs to L, so the editor has no line for it; the test of OK
        // enabling counts five lines.
        L = AddProp<T_mt_Prop>(QStringLiteral("L"));
    }
};

// Six values, without L, compared before a pick and after its undo.
QString CableState(TTestCable* c)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(c->Type->GetValue())
        .arg(c->Material->EnumIndex())
        .arg(c->F->EnumIndex())
        .arg(c->R0->GetValue())
        .arg(c->X0->GetValue())
        .arg(c->Id->GetValue());
}

class BaseItemFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinLook(); }

    // BasePath must point at the copy before Connect. The ASSERT stops the test on a failed
    // connection and shows ConnectError.
    void SetUp() override
    {
        AppOptions.BasePath = Copy.Path;
        ASSERT_TRUE(Db.Connect()) << Db.ConnectError().toStdString();
        RegisterFlexDocumentClasses();
        Cable = TTestCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        Cable->SetName(QStringLiteral("W1"));
        // Each question is recorded as "caption: text" and answered with Answer, so delete
        // confirmations need no dialog. The delete tests compare these strings.
        TUserFeedback::SetQuestionHandler([this](const QString& text, const QString& caption) {
            Questions << caption + QStringLiteral(": ") + text;
            return Answer;
        });
    }
    // The handler captures this fixture, so it is removed before the fixture goes.
    void TearDown() override { TUserFeedback::SetQuestionHandler({}); }

    // The caption is the CLASS1 value the browser filters on. A caption without rows gives an
    // empty browser.
    TBaseItemSubject CableSubject(const QString& caption = QStringLiteral("Кабель"))
    {
        return {&Cable->Props(), QStringLiteral("TBLCable"), caption, QStringLiteral("Кабели"), Cable->GetName()};
    }

    // Prepare must succeed; when it fails, the recorded errors are printed. The form is returned
    // either way.
    std::unique_ptr<TfmBaseItem> OpenBrowser(const QString& caption = QStringLiteral("Кабель"))
    {
        auto form = std::make_unique<TfmBaseItem>(*Cable->Type, CableSubject(caption), &Db);
        EXPECT_TRUE(form->Prepare()) << Feedback.Errors.join("\n").toStdString();
        return form;
    }

    // Runs a SELECT on the catalogue copy through the module's connection.
    QVariantList Row(const QString& sql, const QVariantList& params)
    {
        // Uses the same connection as the form under test.
        QSqlQuery q(Db.Database().Connection());
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        QVariantList row;
        // Only the first row. The list is empty when the statement fails or returns no row.
        if (q.exec() && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
        return row;
    }
    int Count(const QString& sql, const QVariantList& params = {})
    {
        const QVariantList row = Row(sql, params);
        // -1 tells a failed query apart from a count of 0.
        return row.isEmpty() ? -1 : row[0].toInt();
    }

    // What a press of "Добавить" or "Изменить" opens: fill runs inside the
    // editor, then OK is pressed; an editor that stays open (refused) is
    // cancelled and noted.
    void DriveEditor(std::function<void(TfmBaseItemEdit&)> fill)
    {
        // Reset on each call, so each press is judged on its own.
        EditorStayedOpen = false;
        EditorSeen = false;
        // Zero-delay and queued: the callback runs once the editor opened by the following click
        // spins its modal loop. A click that opens no editor leaves EditorSeen false.
        QTimer::singleShot(0, [this, fill] {
            auto* editor = qobject_cast<TfmBaseItemEdit*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            EditorSeen = true;
            fill(*editor);
            // OK is pressed only when it is enabled. An editor still visible afterwards refused
            // the save. It is rejected so that its loop ends, and that is noted.
            if (editor->btnOK()->isEnabled())
                editor->btnOK()->click();
            if (editor->isVisible()) {
                EditorStayedOpen = true;
                editor->reject();
            }
        });
    }

    static void SetType(TfmBaseItemEdit& e, const QString& type) { e.txtType()->setText(type); }
    // An ASSERT in a void helper returns early when the field has no line, so the value is never
    // set.
    static void SetValue(TfmBaseItemEdit& e, const char* field, const QVariant& v)
    {
        const auto* line = e.LineOf(QString::fromLatin1(field));
        ASSERT_NE(line, nullptr) << field;
        e.SetEditorValue(*line, v);
    }

    QTemporaryDir ProgramDir;
    TOptionsReset Reset{ProgramDir.filePath(QStringLiteral("varnex"))};
    TReferenceDbCopy Copy;
    TfmDB Db;
    TFlexPanel Panel;
    TTestCable* Cable = nullptr;
    FeedbackRecorder Feedback;
    QStringList Questions;
    // True by default, so delete confirmations are accepted unless a test says otherwise.
    bool Answer = true;
    bool EditorStayedOpen = false;
    bool EditorSeen = false;
};

// ---------------------------------------------------------------------------
// Statements, sort list and column set-up

TEST(BaseItemQueryText, SortFieldsAndIdentifiers)
{
    // Without sort fields there is no ORDER BY. Fields are joined with ", " in list order.
    EXPECT_EQ(TfmBaseItem::BuildQueryText("TBLCable", {}), "SELECT * FROM TBLCable WHERE CLASS1 = ?");
    EXPECT_EQ(TfmBaseItem::BuildQueryText("TBLCable", {"R0", "TYPE1"}),
        "SELECT * FROM TBLCable WHERE CLASS1 = ? ORDER BY R0, TYPE1");
    // A table name or sort entry that carries more than a name throws instead of building a
    // statement.
    EXPECT_THROW(TfmBaseItem::BuildQueryText("TBL; DROP", {}), EDatabaseError);
    EXPECT_THROW(TfmBaseItem::BuildQueryText("TBLCable", {"TYPE1 DESC; --"}), EDatabaseError);

    // The field is moved to the front. The match ignores case, keeps the spelling just given, and
    // never makes a duplicate. Trace: {TYPE1}, then TYPE1 gives {TYPE1}, type1 gives {type1}, R0
    // gives {R0, type1}, ID gives {ID, R0, type1}, and R0 gives {R0, ID, type1}.
    QStringList sort{"TYPE1"};
    TfmBaseItem::PromoteSortField(sort, "TYPE1");
    TfmBaseItem::PromoteSortField(sort, "type1");
    EXPECT_EQ(sort, QStringList{"type1"});
    TfmBaseItem::PromoteSortField(sort, "R0");
    TfmBaseItem::PromoteSortField(sort, "ID");
    TfmBaseItem::PromoteSortField(sort, "R0");
    EXPECT_EQ(sort, (QStringList{"R0", "ID", "type1"}));
}

TEST(BaseItemColumns, CaptionWidthAndVisibilityFromTheDictionary)
{
    // Only four properties; X0 has a dictionary caption but no property here, and its case below
    // expects it hidden.
    TPropList props;
    props.Add<TTypeProp>("Тип");
    props.Add<T_OmKm_Prop>("Ro");
    props.Add<TMaterialProp>("Материал");
    props.Add<TAreaSectionProp>("F");
    struct TCase {
        const char* Field;
        bool Change, Visible;
        QString Caption;
        int Width;
    };
    // Built from the dictionary's unit text, so the expected widths do not depend on how a unit is
    // spelled.
    const QString ro = "Ro, [" + PropUnitText("Ro") + "]";
    // Widths traced: a caption with a unit gets 7 per character, a caption without one 9 per
    // character (8 letters give 72), and the type column a fixed 200. Key and class columns are
    // hidden. An unknown field has Change false and keeps the defaults.
    const TCase cases[] = {
        {"KEY1", true, false, "", 0},
        {"CLASS1", true, false, "", 0},
        {"TYPE1", true, true, "Тип", 200},
        {"R0", true, true, ro, 7 * int(ro.size())},
        {"MATERIAL", true, true, "Материал", 9 * 8},
        {"F", true, true, "F, [" + PropUnitText("F") + "]", 7 * int(("F, [" + PropUnitText("F") + "]").size())},
        {"X0", true, false, "Xo, [" + PropUnitText("Xo") + "]", 7 * int(("Xo, [" + PropUnitText("Xo") + "]").size())},
        {"NOSUCH", false, true, "", 0},
    };
    for (const TCase& c : cases) {
        const auto s = TfmBaseItem::ColumnSetup(c.Field, props);
        EXPECT_EQ(s.Change, c.Change) << c.Field;
        EXPECT_EQ(s.Visible, c.Visible) << c.Field;
        EXPECT_EQ(s.Caption, c.Caption) << c.Field;
        EXPECT_EQ(s.Width, c.Width) << c.Field;
    }
    // A caption without a unit whose 9 x length is below 28 gets 45.
    if (PropCaptionByField("KP2TEST").isEmpty())
        RegisterPropField("Кп2", "Коэффициент", "KP2TEST");
    props.Add<T_Trigonom_Prop>("Кп2");
    const auto shortOne = TfmBaseItem::ColumnSetup("KP2TEST", props);
    EXPECT_EQ(shortOne.Caption, "Кп2");
    // Three characters at 9 each make 27, which is below 28, so the width is 45.
    EXPECT_EQ(shortOne.Width, 45);
}

} // namespace

// ---------------------------------------------------------------------------
// Browsing

TEST_F(BaseItemFormTest, OpensOnTheRowOfTheCurrentTypeWithTheDictionaryColumns)
{
    // Leading and trailing spaces are ignored both when locating the row and in the element
    // caption.
    Cable->Type->SetValue("  КГЭШ 3x16+1x10 ");
    auto form = OpenBrowser();
    EXPECT_EQ(form->windowTitle(), "База данных");
    EXPECT_EQ(form->txtElement()->text(), "Кабель / КГЭШ 3x16+1x10 / W1");
    // The default sort is by type alone.
    EXPECT_EQ(form->QueryText(), "SELECT * FROM TBLCable WHERE CLASS1 = ? ORDER BY TYPE1");
    EXPECT_EQ(form->Query()->FieldByName("TYPE1")->AsString().trimmed(), "КГЭШ 3x16+1x10");
    EXPECT_EQ(form->CurrentKey(), 3);
    TDBGridView* grid = form->Grid();
    QStringList shown;
    // Visible columns collected as field=caption@width, in grid order.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Column(i).Visible())
            shown << grid->Column(i).FieldName() + "=" + grid->Column(i).Caption() + "@" +
                         QString::number(grid->Column(i).Width());
    const QString ro = "Ro, [" + PropUnitText("Ro") + "]";
    const QString id = "I д, [" + PropUnitText("I д") + "]";
    EXPECT_EQ(shown.join("; "), QStringList({"TYPE1=Тип@200", "MATERIAL=Материал@72",
                                                "F=F, [" + PropUnitText("F") + "]@" +
                                                    QString::number(7 * ("F, [" + PropUnitText("F") + "]").size()),
                                                "R0=" + ro + "@" + QString::number(7 * ro.size()),
                                                "X0=Xo, [" + PropUnitText("Xo") + "]@" + QString::number(7 * ro.size()),
                                                "ID=" + id + "@" + QString::number(7 * id.size())})
                                    .join("; "));
    EXPECT_TRUE(form->btnOK()->isEnabled());

    // A type that is no row: the first row.
    Cable->Type->SetValue("нет такого");
    auto other = OpenBrowser();
    EXPECT_EQ(other->Query()->RecNo(), 1);
}

TEST_F(BaseItemFormTest, ClassWithoutRowsShowsAnEmptyGridAndDisablesRowButtons)
{
    // A class caption that has no rows in the copy.
    auto form = OpenBrowser("Перемычка");
    EXPECT_TRUE(form->Query()->IsEmpty());
    EXPECT_EQ(form->Grid()->Rows().Count(), 0);
    EXPECT_FALSE(form->btnOK()->isEnabled());
    EXPECT_FALSE(form->btnChange()->isEnabled());
    EXPECT_FALSE(form->btnDelete()->isEnabled());
    EXPECT_TRUE(form->btnAdd()->isEnabled());
    const QString before = Cable->Type->GetValue();
    // With no current row, OK copies nothing and the dialog is not accepted.
    form->OkClick(); // nothing to copy
    EXPECT_EQ(Cable->Type->GetValue(), before);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(BaseItemFormTest, HeaderClicksSortAndKeepTheRow)
{
    Cable->Type->SetValue("КГЭШ 3x25+1x10");
    auto form = OpenBrowser();
    const int key = form->CurrentKey();
    int typeColumn = -1, r0Column = -1;
    for (int i = 0; i < form->Grid()->Columns().Count(); ++i) {
        if (form->Grid()->Column(i).FieldName() == "TYPE1")
            typeColumn = i;
        if (form->Grid()->Column(i).FieldName() == "R0")
            r0Column = i;
    }
    // Clicking the current sort field again keeps one entry. A new field goes in front.
    form->ColumnHeaderClick(typeColumn);
    form->ColumnHeaderClick(typeColumn);
    EXPECT_EQ(form->SortFields(), QStringList{"TYPE1"});
    form->ColumnHeaderClick(r0Column);
    EXPECT_EQ(form->SortFields(), (QStringList{"R0", "TYPE1"}));
    EXPECT_EQ(form->QueryText(), "SELECT * FROM TBLCable WHERE CLASS1 = ? ORDER BY R0, TYPE1");
    // The cursor returns to the same key after the query is run again in the new order.
    EXPECT_EQ(form->CurrentKey(), key);
    // Rows come in R0 order.
    double last = -1;
    const int r0 = form->Query()->FieldByName("R0")->Index();
    for (int r = 0; r < form->Query()->StoredRecordCount(); ++r) {
        const double v = form->Query()->StoredValue(r, r0).toDouble();
        EXPECT_LE(last, v);
        last = v;
    }
    // The sorted column is shaded, the current row is not.
    EXPECT_EQ(form->SortedField(), "R0");
    TGridCanvas canvas;
    const int row = form->Grid()->CellFocused().Row;
    // Needs at least two rows: another row than the focused one, in the same sorted column.
    const int otherRow = row == 0 ? 1 : 0;
    form->Grid()->OnGetCellColors(form->Grid(), TGridCell{r0Column, otherRow}, canvas);
    EXPECT_EQ(canvas.BrushColor, TColor(0xF8F8F8));
    TGridCanvas current;
    form->Grid()->OnGetCellColors(form->Grid(), TGridCell{r0Column, row}, current);
    EXPECT_NE(current.BrushColor, TColor(0xF8F8F8));
}

// ---------------------------------------------------------------------------
// Choosing a row

TEST_F(BaseItemFormTest, OkCopiesTheRowInOneUndoStep)
{
    Cable->Type->SetValue("КГЭШ 3x4+1x2,5");
    // A value no catalogue row has, so the undo check shows that 5.5 comes back.
    Cable->R0->SetValue(5.5);
    const QString before = CableState(Cable);
    Panel.History()->Clear();
    auto form = OpenBrowser();
    // The cursor is moved straight to key 4, and OK copies that row.
    form->Query()->Locate("KEY1", 4);
    form->OkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Cable->Type->GetValue(), "КГЭШ 3x25+1x10");
    EXPECT_EQ(Cable->Material->Items()[Cable->Material->EnumIndex()], "Медь");
    EXPECT_EQ(Cable->F->Items()[Cable->F->EnumIndex()], "25");
    EXPECT_DOUBLE_EQ(Cable->R0->GetValue(), 0.88);
    EXPECT_DOUBLE_EQ(Cable->X0->GetValue(), 0.088);
    EXPECT_DOUBLE_EQ(Cable->Id->GetValue(), 136);
    // The copy of six properties is a single history action.
    EXPECT_EQ(Panel.History()->GetActionCount(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(CableState(Cable), before);
}

TEST_F(BaseItemFormTest, AnEnumerationTextThatIsNoItemGivesTheFirstItem)
{
    // Texts that are no items of the material and section lists. The indices are set away from 0
    // first, so 0 afterwards comes from the pick.
    Db.Database().ExecWrite(
        "UPDATE TBLCable SET MATERIAL = ?, F = ? WHERE KEY1 = 2", {QStringLiteral("Латунь"), QStringLiteral("4,5")});
    Cable->Material->SetEnumIndex(2);
    Cable->F->SetEnumIndex(5);
    auto form = OpenBrowser();
    form->Query()->Locate("KEY1", 2);
    form->OkClick();
    EXPECT_EQ(Cable->Material->EnumIndex(), 0);
    EXPECT_EQ(Cable->F->EnumIndex(), 0);
}

TEST_F(BaseItemFormTest, SetAsDefaultStoresTheKeyOfTheClass)
{
    auto form = OpenBrowser();
    form->Query()->Locate("KEY1", 5);
    // Stores the current row's key as the default for the class caption.
    form->SetDefaultClick();
    EXPECT_EQ(Db.DefaultKey("Кабель"), 5);
}

TEST_F(BaseItemFormTest, NotConnectedShowsTheMessageAndCancels)
{
    // Disconnected before the form is built: Prepare fails with exactly one message, and the
    // dialog counts as rejected.
    Db.Disconnect();
    TfmBaseItem form(*Cable->Type, CableSubject(), &Db);
    EXPECT_FALSE(form.Prepare());
    EXPECT_EQ(Feedback.Errors, QStringList{"База данных не подключена"});
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(BaseItemFormTest, ATableNameOutsideTheKnownListIsRefused)
{
    TBaseItemSubject subject = CableSubject();
    // A table name with a statement appended. Prepare refuses it, and the single error quotes the
    // name.
    subject.TableName = "TBLCable WHERE 1=1; DROP TABLE TBLCable";
    TfmBaseItem form(*Cable->Type, subject, &Db);
    EXPECT_FALSE(form.Prepare());
    ASSERT_EQ(Feedback.Errors.size(), 1);
    EXPECT_TRUE(Feedback.Errors[0].contains("DROP TABLE")) << Feedback.Errors[0].toStdString();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The table still answers and still has rows after the refusal.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable"), Count("SELECT COUNT(*) FROM TBLCable WHERE KEY1 > 0"));
    EXPECT_GT(Count("SELECT COUNT(*) FROM TBLCable"), 0);
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(BaseItemFormTest, DeleteAsksThenLandsOnTheNextRow)
{
    auto form = OpenBrowser("Кабель");
    form->Query()->Locate("KEY1", 2);
    const int count = form->Query()->RecordCount();
    // RecNo counts from 1, so stored index RecNo() is the next row, and column 0 is its key.
    const QVariant next = form->Query()->StoredValue(form->Query()->RecNo(), 0);
    // A refused confirmation leaves the row count unchanged.
    Answer = false;
    form->DeleteClick();
    // The question is built as caption ": " text, with the type in brackets.
    EXPECT_EQ(Questions, QStringList{"Удаление: Удалить элемент:  [КГЭШ 3x10+1x6]  ?"});
    EXPECT_EQ(form->Query()->RecordCount(), count);
    Answer = true;
    form->DeleteClick();
    EXPECT_EQ(form->Query()->RecordCount(), count - 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable WHERE KEY1 = 2"), 0);
    // After the delete, the cursor is on the row that followed.
    EXPECT_EQ(form->CurrentKey(), next.toInt());
}

// A deleted row that was its class's default is no longer the default: new
// elements would otherwise look up a key that is gone.
TEST_F(BaseItemFormTest, DeletingTheDefaultRowDropsTheClassDefault)
{
    // Defaults for two classes. Deleting key 2, which is only the other class's default, changes
    // neither default.
    Db.SetDefaultKey("Кабель", 5);
    Db.SetDefaultKey("Другой класс", 2);
    auto form = OpenBrowser("Кабель");
    Answer = true;
    ASSERT_TRUE(form->Query()->Locate("KEY1", 2));
    form->DeleteClick(); // not this class's default
    EXPECT_EQ(Db.DefaultKey("Кабель"), 5);
    EXPECT_EQ(Db.DefaultKey("Другой класс"), 2);
    ASSERT_TRUE(form->Query()->Locate("KEY1", 5));
    // A refused delete of the default row keeps the default.
    Answer = false;
    form->DeleteClick();
    EXPECT_EQ(Db.DefaultKey("Кабель"), 5);
    Answer = true;
    form->DeleteClick();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable WHERE KEY1 = 5"), 0);
    // Only this class's default drops to 0; the other class keeps its key 2.
    EXPECT_EQ(Db.DefaultKey("Кабель"), 0);
    EXPECT_EQ(Db.DefaultKey("Другой класс"), 2);
}

TEST_F(BaseItemFormTest, DeletingTheLastRemainingRowLeavesNoRowSelected)
{
    // A class with exactly one row, inserted straight into the copy.
    Db.Database().ExecWrite("INSERT INTO TBLCable (KEY1, CLASS1, TYPE1) VALUES (900, ?, ?)",
        {QStringLiteral("Кабель особый"), QStringLiteral("Один")});
    auto form = OpenBrowser("Кабель особый");
    ASSERT_EQ(form->Query()->RecordCount(), 1);
    form->DeleteClick();
    EXPECT_TRUE(form->Query()->IsEmpty());
    // With no rows left, CurrentKey gives -1 and all the row buttons are disabled.
    EXPECT_EQ(form->CurrentKey(), -1);
    EXPECT_FALSE(form->btnOK()->isEnabled());
    EXPECT_FALSE(form->btnChange()->isEnabled());
    EXPECT_FALSE(form->btnDelete()->isEnabled());
}

TEST_F(BaseItemFormTest, LostConnectionIsShownAndTheCatalogueStays)
{
    auto form = OpenBrowser();
    form->Query()->Locate("KEY1", 3);
    const int count = form->Query()->RecordCount();
    // The database is closed under the open browser.
    Db.Database().Close();
    form->btnDelete()->click(); // through the button: the error is shown, not raised
    ASSERT_EQ(Feedback.Errors.size(), 1);
    EXPECT_FALSE(Feedback.Errors[0].isEmpty());
    EXPECT_TRUE(form->Query()->Active());
    // The failed delete leaves the query active, with the same rows and the same current key.
    EXPECT_EQ(form->Query()->RecordCount(), count);
    EXPECT_EQ(form->CurrentKey(), 3);
    // Called directly, the sort fails with an exception, and the sort list keeps its old order.
    EXPECT_THROW(form->ColumnHeaderClick(3), EDatabaseError);
    EXPECT_EQ(form->SortFields(), QStringList{"TYPE1"});
    EXPECT_EQ(form->Query()->RecordCount(), count);
}

// ---------------------------------------------------------------------------
// Adding and changing

TEST_F(BaseItemFormTest, AddThenPickShowsTheNewValuesAndUndoBringsTheOldOnes)
{
    Cable->Type->SetValue("КГЭШ 3x4+1x2,5");
    Panel.History()->Clear();
    auto form = OpenBrowser();
    const QString before = CableState(Cable);
    DriveEditor([](TfmBaseItemEdit& e) {
        EXPECT_EQ(e.windowTitle(), "Добавить новый тип");
        EXPECT_EQ(e.txtGroup()->text(), "Кабели");
        EXPECT_EQ(e.txtClass()->text(), "Кабель");
        // In add mode the type starts empty.
        EXPECT_EQ(e.txtType()->text(), "");
        SetType(e, "КГЭШ 3x50+1x16 'новый'");
        SetValue(e, "MATERIAL", "Алюминий");
        SetValue(e, "F", "50");
        // A very small value and a value with many digits, read back below with exact equality.
        SetValue(e, "R0", 1.2e-7);
        SetValue(e, "X0", 0.0823456789);
        SetValue(e, "ID", 215);
    });
    form->btnAdd()->click();
    EXPECT_TRUE(EditorSeen);
    EXPECT_FALSE(EditorStayedOpen) << Feedback.Errors.join("\n").toStdString();
    EXPECT_EQ(form->Query()->FieldByName("TYPE1")->AsString(), "КГЭШ 3x50+1x16 'новый'");
    const int key = form->CurrentKey();
    EXPECT_GT(key, 0);
    // Read straight from the copy by the new key, not through the browser.
    const QVariantList row = Row("SELECT CLASS1, TYPE1, MATERIAL, F, R0, X0, ID FROM TBLCable WHERE KEY1 = ?", {key});
    ASSERT_EQ(row.size(), 7);
    EXPECT_EQ(row[0].toString(), "Кабель");
    EXPECT_EQ(row[2].toString(), "Алюминий");
    EXPECT_EQ(row[3].toString(), "50");
    EXPECT_EQ(row[4].toDouble(), 1.2e-7);
    EXPECT_EQ(row[5].toDouble(), 0.0823456789);
    EXPECT_EQ(row[6].toDouble(), 215);

    // OK after the add copies the new row into the cable.
    form->btnOK()->click();
    EXPECT_EQ(Cable->Type->GetValue(), "КГЭШ 3x50+1x16 'новый'");
    EXPECT_EQ(Cable->Material->Items()[Cable->Material->EnumIndex()], "Алюминий");
    EXPECT_EQ(Cable->R0->GetValue(), 1.2e-7);
    EXPECT_EQ(Cable->Id->GetValue(), 215);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(CableState(Cable), before);
}

TEST_F(BaseItemFormTest, HostileTypeNamesAreStoredAsTypedOrRefused)
{
    // The table list is taken first, so the check after the loop can show that every table is
    // still there.
    const QStringList tables = TfmDB::TableNames();
    const QString longName = QString(300, QChar(u'Ж'));
    struct TCase {
        QString Type;
        bool Stored;
    };
    // Type texts with quotes, apostrophes, statement text, non-Latin signs and a 300-letter run.
    // All but the last must be stored unchanged.
    const TCase cases[] = {
        {"x'); DROP TABLE TBLCable; --", true},
        {"Тип \"в кавычках\" и 'апострофах'", true},
        {"КГЭШ №5 3×95 «шахтный»", true},
        {longName, false},
    };
    auto form = OpenBrowser();
    for (const TCase& c : cases) {
        // Each failure is marked with the first 40 characters of its case.
        SCOPED_TRACE(c.Type.left(40).toStdString());
        Feedback.Errors.clear();
        DriveEditor([&c](TfmBaseItemEdit& e) {
            SetType(e, c.Type);
            SetValue(e, "MATERIAL", "Медь");
            SetValue(e, "F", "4");
        });
        form->btnAdd()->click();
        EXPECT_EQ(EditorStayedOpen, !c.Stored);
        if (c.Stored) {
            EXPECT_TRUE(Feedback.Errors.isEmpty()) << Feedback.Errors.join("\n").toStdString();
            EXPECT_EQ(form->Query()->FieldByName("TYPE1")->AsString(), c.Type);
            // Found by a bound parameter, exactly once: the text was stored as typed.
            EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable WHERE TYPE1 = ?", {c.Type}), 1);
        } else {
            ASSERT_EQ(Feedback.Errors.size(), 1);
            // The refusal message names the limit of 100, and no part of the long name was
            // written.
            EXPECT_TRUE(Feedback.Errors[0].contains("100")) << Feedback.Errors[0].toStdString();
            EXPECT_EQ(
                Count("SELECT COUNT(*) FROM TBLCable WHERE TYPE1 STARTING WITH ?", {QString(50, QChar(u'Ж'))}), 0);
        }
    }
    for (const QString& t : tables)
        EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {t.toUpper()}), 1)
            << t.toStdString();
    // More than 4 rows remain, so the table's rows are still there.
    EXPECT_GT(Count("SELECT COUNT(*) FROM TBLCable"), 4);
}

// A NUL inside the type text and a generator past the 32-bit keys: stored as
// typed or refused with a message, never a cut text or a wrapped key.
TEST_F(BaseItemFormTest, NulInTheTypeAndAGeneratorPastTheIntegerKeys)
{
    auto form = OpenBrowser();
    const int count = form->Query()->RecordCount();
    // A NUL in the middle of the type. Either outcome is allowed: stored whole, or refused with
    // one message and no new row.
    const QString nul = QStringLiteral("КГЭШ") + QChar(0) + QStringLiteral("хвост");
    DriveEditor([&nul](TfmBaseItemEdit& e) {
        SetType(e, nul);
        SetValue(e, "MATERIAL", "Медь");
        SetValue(e, "F", "4");
    });
    form->btnAdd()->click();
    if (EditorStayedOpen) {
        EXPECT_EQ(Feedback.Errors.size(), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable"), count);
    } else {
        EXPECT_TRUE(Feedback.Errors.isEmpty()) << Feedback.Errors.join("\n").toStdString();
        EXPECT_EQ(form->Query()->FieldByName("TYPE1")->AsString(), nul);
    }

    Feedback.Errors.clear();
    const int rows = Count("SELECT COUNT(*) FROM TBLCable");
    // The generator is set to the largest 32-bit value, so the next key would be 2147483648.
    Db.Database().ExecWrite("SET GENERATOR GEN_TBLCable_ID TO 2147483647", {});
    DriveEditor([](TfmBaseItemEdit& e) {
        SetType(e, "КГЭШ за пределом ключей");
        SetValue(e, "MATERIAL", "Медь");
        SetValue(e, "F", "4");
    });
    form->btnAdd()->click();
    EXPECT_TRUE(EditorStayedOpen);
    ASSERT_EQ(Feedback.Errors.size(), 1);
    // The refusal names the key that would not fit, and the row count is unchanged.
    EXPECT_TRUE(Feedback.Errors[0].contains("2147483648")) << Feedback.Errors[0].toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable"), rows);
}

TEST_F(BaseItemFormTest, ChangeUpdatesTheRowAndReopensOnIt)
{
    auto form = OpenBrowser();
    form->Query()->Locate("KEY1", 3);
    DriveEditor([](TfmBaseItemEdit& e) {
        EXPECT_EQ(e.windowTitle(), "Изменить тип");
        EXPECT_EQ(e.txtType()->text(), "КГЭШ 3x16+1x10");
        // In change mode the editor opens with row 3's values.
        EXPECT_EQ(e.EditorValue(*e.LineOf("R0")).toDouble(), 1.37);
        EXPECT_EQ(e.EditorValue(*e.LineOf("MATERIAL")).toString(), "Медь");
        SetType(e, "ЯЯЯ последний");
        SetValue(e, "R0", 1.4);
    });
    form->btnChange()->click();
    EXPECT_FALSE(EditorStayedOpen) << Feedback.Errors.join("\n").toStdString();
    EXPECT_EQ(form->CurrentKey(), 3);
    EXPECT_EQ(form->Query()->RecNo(), form->Query()->RecordCount()); // sorted last by its new name
    const QVariantList row = Row("SELECT TYPE1, R0, X0 FROM TBLCable WHERE KEY1 = 3", {});
    // X0 keeps 0.09: fields the editor did not touch are written back unchanged.
    EXPECT_EQ(row, (QVariantList{"ЯЯЯ последний", 1.4, 0.09}));
}

TEST_F(BaseItemFormTest, ConstraintViolationIsShownAndNothingChanges)
{
    // A unique index on class and type added to the copy, so adding an existing name breaks it.
    Db.Database().ExecWrite("CREATE UNIQUE INDEX TEST_CABLE_TYPE ON TBLCable (CLASS1, TYPE1)", {});
    auto form = OpenBrowser();
    form->Query()->Locate("KEY1", 3);
    const int count = form->Query()->RecordCount();
    DriveEditor([](TfmBaseItemEdit& e) {
        SetType(e, "КГЭШ 3x4+1x2,5"); // the name of row 1
        SetValue(e, "MATERIAL", "Медь");
        SetValue(e, "F", "4");
    });
    form->btnAdd()->click();
    EXPECT_TRUE(EditorStayedOpen);
    ASSERT_EQ(Feedback.Errors.size(), 1);
    // The message names the violated index, and the browser keeps its rows and current key.
    EXPECT_TRUE(Feedback.Errors[0].contains("TEST_CABLE_TYPE")) << Feedback.Errors[0].toStdString();
    EXPECT_EQ(form->Query()->RecordCount(), count);
    EXPECT_EQ(form->CurrentKey(), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable WHERE TYPE1 = ?", {QStringLiteral("КГЭШ 3x4+1x2,5")}), 1);

    // The same on a change: the row keeps its name.
    Feedback.Errors.clear();
    // The same clash on a change: the editor stays open and row 3 keeps its old type.
    DriveEditor([](TfmBaseItemEdit& e) { SetType(e, "КГЭШ 3x4+1x2,5"); });
    form->btnChange()->click();
    EXPECT_TRUE(EditorStayedOpen);
    EXPECT_EQ(Feedback.Errors.size(), 1);
    EXPECT_EQ(Row("SELECT TYPE1 FROM TBLCable WHERE KEY1 = 3", {}), QVariantList{"КГЭШ 3x16+1x10"});
}

TEST_F(BaseItemFormTest, OkIsEnabledOnlyWithATypeAndEveryTextAndListFilled)
{
    auto form = OpenBrowser();
    // Built directly in add mode, without being shown, to check the enabling of OK.
    TfmBaseItemEdit editor(*form, TfmBaseItemEdit::emAdd);
    ASSERT_EQ(editor.Lines().size(), 5u); // MATERIAL, F, R0, X0, ID: L has no field
    EXPECT_EQ(editor.LineOf("MATERIAL")->Kind, TfmBaseItemEdit::ekList);
    EXPECT_EQ(editor.LineOf("R0")->Kind, TfmBaseItemEdit::ekCalc);
    EXPECT_EQ(editor.LineOf("R0")->UnitLabel->text(), PropUnitText("Ro").trimmed());
    EXPECT_FALSE(editor.btnOK()->isEnabled());
    // A type of only spaces counts as empty.
    editor.txtType()->setText("  ");
    EXPECT_FALSE(editor.btnOK()->isEnabled());
    editor.txtType()->setText("Т");
    EXPECT_FALSE(editor.btnOK()->isEnabled()); // lists still blank
    editor.SetEditorValue(*editor.LineOf("MATERIAL"), "Медь");
    EXPECT_FALSE(editor.btnOK()->isEnabled());
    editor.SetEditorValue(*editor.LineOf("F"), "10");
    // Both lists are filled and the numbers may stay zero, so OK is enabled.
    EXPECT_TRUE(editor.btnOK()->isEnabled()); // numbers may stay zero
    // A list text that is no item turns OK off again.
    editor.SetEditorValue(*editor.LineOf("F"), "нет такого");
    EXPECT_FALSE(editor.btnOK()->isEnabled());
}

TEST_F(BaseItemFormTest, Screenshots)
{
    Cable->Type->SetValue("КГЭШ 3x16+1x10");
    auto form = OpenBrowser();
    form->resize(820, 360);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Activate(*form);
    form->Grid()->setFocus();
    // A header click sorts by R0, so the saved image shows its column shaded.
    form->ColumnHeaderClick(5); // sorted by R0: its column shaded
    EXPECT_TRUE(form->grab().save(ScreenshotPath("base_item_browser")));
    form->Query()->Locate("KEY1", 3);
    // The editor in change mode on row 3, shown as a child of the browser.
    TfmBaseItemEdit editor(*form, TfmBaseItemEdit::emChange, form.get());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(editor.grab().save(ScreenshotPath("base_item_editor")));
}

TEST_F(BaseItemFormTest, DoubleClickOnARowChoosesIt)
{
    auto form = OpenBrowser();
    form->resize(820, 360);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TDBGridView* grid = form->Grid();
    // The third record row, in the type column.
    int typeColumn = 0;
    while (grid->Column(typeColumn).FieldName() != "TYPE1")
        ++typeColumn;
    // Grid row 2 is the third record, which is RecNo 3 below. The clicks go to the middle of its
    // type cell.
    const TRect cell = grid->GetCellRect(TGridCell{typeColumn, 2});
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // The type is read after the single click moved the cursor and before the double click accepts
    // the row.
    const QString type = form->Query()->FieldByName("TYPE1")->AsString().trimmed();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Cable->Type->GetValue(), type);
    EXPECT_EQ(form->Query()->RecNo(), 3);
}

// The form as the type property's edit form: what the element finder says
// decides whether it opens.
TEST_F(BaseItemFormTest, RegisteredAsTheEditFormOfTheTypeProperty)
{
    // The edit path opens the browser on fmDB, so it is pointed at this fixture's connection.
    fmDB = &Db;
    bool elementsOnly = true;
    // A finder that gives a subject only for the fixture cable's own properties, so another
    // cable's type property opens nothing.
    RegisterBaseItemForms([this, &elementsOnly](TCustomProp& prop, TBaseItemSubject& subject) {
        if (!elementsOnly || prop.Owner() != &Cable->Props())
            return false;
        subject = CableSubject();
        return true;
    });
    TTestCable* other = TTestCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    EXPECT_TRUE(Cable->Type->HasStyle(psHasEditForm));
    EXPECT_FALSE(other->Type->Edit()); // not an element: nothing opens

    Cable->Type->SetValue("КГЭШ 3x35+1x10");
    QTimer poll;
    poll.setInterval(5);
    // Polls until the browser's query is active, then picks key 6 and presses OK inside the modal
    // loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TfmBaseItem*>(QApplication::activeModalWidget());
        if (!form || !form->Query() || !form->Query()->Active())
            return;
        poll.stop();
        form->Query()->Locate("KEY1", 6);
        form->btnOK()->click();
    });
    poll.start();
    const bool accepted = Cable->Type->Edit();
    poll.stop();
    EXPECT_TRUE(accepted);
    // The cable receives the trimmed type text of row 6.
    EXPECT_EQ(Cable->Type->GetValue(), Row("SELECT TRIM(TYPE1) FROM TBLCable WHERE KEY1 = 6", {}).value(0).toString());

    // Not connected: the message, and Cancel.
    Db.Disconnect();
    EXPECT_FALSE(Cable->Type->Edit());
    EXPECT_EQ(Feedback.Errors, QStringList{"База данных не подключена"});
    // Registered again without a custom finder, and the global cleared, so later tests do not use
    // this lambda.
    RegisterBaseItemForms();
    fmDB = nullptr;
}

TEST_F(BaseItemFormTest, NumbersTypedUnderADecimalCommaLocaleAreStoredExactly)
{
    TCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma";
    // A default-constructed QLocale is the current default, kept so it can be restored.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto form = OpenBrowser();
    DriveEditor([](TfmBaseItemEdit& e) {
        SetType(e, "Запятая");
        SetValue(e, "MATERIAL", "Медь");
        SetValue(e, "F", "10");
        auto* r0 = e.LineOf("R0")->Editor;
        r0->setFocus();
        // Typed key by key: R0 with a comma and X0 with a point. Focus moves on after each so the
        // value is taken.
        QTest::keyClicks(r0, "0,0754");
        auto* x0 = e.LineOf("X0")->Editor;
        x0->setFocus();
        QTest::keyClicks(x0, "12.5");
        e.txtType()->setFocus();
    });
    form->btnAdd()->click();
    // Restored right after the add, so later tests do not run under the German locale.
    QLocale::setDefault(savedLocale);
    EXPECT_FALSE(EditorStayedOpen) << Feedback.Errors.join("\n").toStdString();
    EXPECT_EQ(
        Row("SELECT R0, X0 FROM TBLCable WHERE TYPE1 = ?", {QStringLiteral("Запятая")}), (QVariantList{0.0754, 12.5}));
}

// Header clicks as the user makes them: the grid's column clicks are on.
TEST_F(BaseItemFormTest, ClickingTheTypeHeaderTwiceKeepsOneSortEntry)
{
    auto form = OpenBrowser();
    form->resize(820, 360);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TDBGridView* grid = form->Grid();
    // Finds the field's column and returns the middle of its header section, in viewport
    // coordinates.
    auto headerOf = [grid](const char* field) {
        int column = 0;
        while (grid->Column(column).FieldName() != field)
            ++column;
        const TRect r = grid->GetHeaderSectionRect(*grid->Header().FindSection(column));
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    const int key = form->CurrentKey();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerOf("TYPE1"));
    // The clicks are 600 ms apart, so no two of them make a double click. Trace: TYPE1 twice gives
    // {TYPE1}, then ID, X0 and ID give {ID, X0, TYPE1}.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerOf("TYPE1"), 600);
    EXPECT_EQ(form->SortFields(), QStringList{"TYPE1"});
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerOf("ID"), 600);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerOf("X0"), 600);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerOf("ID"), 600);
    EXPECT_EQ(form->SortFields(), (QStringList{"ID", "X0", "TYPE1"}));
    EXPECT_EQ(form->SortedField(), "ID");
    EXPECT_EQ(form->CurrentKey(), key);
    // A raised header clicks on the release.
    grid->Header().SetFlat(!grid->Header().Flat());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerOf("TYPE1"), 600);
    EXPECT_EQ(form->SortFields(), (QStringList{"TYPE1", "ID", "X0"}));
    EXPECT_EQ(form->CurrentKey(), key);
    EXPECT_TRUE(Feedback.Errors.isEmpty()) << Feedback.Errors.join("\n").toStdString();
}

// A change of a row that went meanwhile (another user deleted it) writes
// nothing: that is said, not reported as done.
TEST_F(BaseItemFormTest, ChangingARowDeletedMeanwhileIsRefused)
{
    auto form = OpenBrowser();
    form->Query()->Locate("KEY1", 3);
    // The row is deleted straight in the copy after the browser moved onto it.
    Db.Database().ExecWrite("DELETE FROM TBLCable WHERE KEY1 = 3", {});
    DriveEditor([](TfmBaseItemEdit& e) { SetType(e, "Новое имя"); });
    form->btnChange()->click();
    EXPECT_TRUE(EditorStayedOpen);
    ASSERT_EQ(Feedback.Errors.size(), 1);
    EXPECT_EQ(Feedback.Errors[0], "Тип удалён из справочника, пока его изменяли");
    // Nothing was written: no row carries the new name.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TBLCable WHERE TYPE1 = ?", {QStringLiteral("Новое имя")}), 0);
}

// For the tests of the forms on real elements, which cannot see the data-set
// headers (see base_item_test_db.h).
namespace varnex::test {

// Sets the base path and connects. A failure is reported but the object is still returned. The
// caller owns it and frees it with DeleteCatalogue.
TfmDB* NewConnectedCatalogue(const QString& path)
{
    AppOptions.BasePath = path;
    auto db = std::make_unique<TfmDB>();
    EXPECT_TRUE(db->Connect()) << db->ConnectError().toStdString();
    return db.release();
}

void DeleteCatalogue(TfmDB* db) { delete db; }

void LoadCatalogueRow(TfmDB* db, TFlexControl* control, const QString& table, const QString& caption, int key)
{
    // Fills the control's properties from the row with that key, for the given table and class
    // caption.
    db->LoadElementParams(control, table, caption, key);
}

} // namespace varnex::test
