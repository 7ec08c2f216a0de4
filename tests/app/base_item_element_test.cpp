// The database forms on the scheme's own elements, as the program registers them.

#include "app/dbforms/base_item_edit_form.h"
#include "app/dbforms/base_item_form.h"
#include "base_item_test_db.h"
#include "reference_db_copy.h"
#include "scheme/vx_cable.h"
#include "support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace varnex {
// The forms reach the catalogue through this global; the fixture points it at its own connection
// in SetUp and sets it back to null in TearDown, before Db is destroyed, so it never refers to a
// freed connection.
extern TfmDB* fmDB;
} // namespace varnex

using namespace varnex;
using namespace varnex::test;

namespace {

// Lets gtest print QString values in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Frees the connection through DeleteCatalogue rather than a delete written in this file; the
// unique_ptr below uses it as its deleter.
struct TCatalogueDeleter {
    void operator()(TfmDB* db) const { DeleteCatalogue(db); }
};

// Members are built in declaration order and destroyed in reverse. The options reset needs
// ProgramDir to exist first. The catalogue copy is made before the connection opens on it. The
// panel, declared last, goes first, taking the cable with it before the connection closes.
class BaseItemElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the program at the private copy and connects. A failed connection is reported as
        // a test failure, but the object is still returned.
        Db.reset(NewConnectedCatalogue(Copy.Path));
        fmDB = Db.get();
        RegisterFlexDocumentClasses();
        RegisterBaseItemForms();
    }
    // Runs before the members are destroyed, so fmDB is cleared while Db still exists.
    void TearDown() override { fmDB = nullptr; }

    QTemporaryDir ProgramDir;
    // A path inside the temporary directory, which is declared first so that it exists here and
    // outlives the reset.
    TOptionsReset Reset{ProgramDir.filePath(QStringLiteral("varnex"))};
    TReferenceDbCopy Copy;
    std::unique_ptr<TfmDB, TCatalogueDeleter> Db;
    TFlexPanel Panel;
};

} // namespace

// A new type is added through the editor and picked: the cable shows its
// values, and one undo brings the old ones back.
TEST_F(BaseItemElementTest, ACableAddsAndPicksATypeUndoneInOneStep)
{
    // The real cable element, on the panel's active scheme and layer.
    auto* cable = TVxCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    ASSERT_NE(cable, nullptr);
    cable->SetName("W7");
    // Fills the cable from row key 1 of TBLCable for that class. The assertion below checks the
    // type text of that row.
    LoadCatalogueRow(Db.get(), cable, "TBLCable", "Кабель", 1);
    // The length has no catalogue column, so the pick must leave this 120 as it is (checked near
    // the end).
    cable->LProp->SetValue(120);
    ASSERT_EQ(cable->TypeProp->GetValue(), "КГЭШ 3x4+1x2,5");
    // Joins all eight values into one string, so that the state after undo can be compared with a
    // single expectation.
    auto state = [cable] {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(cable->TypeProp->GetValue())
            .arg(cable->MaterialProp->EnumIndex())
            .arg(cable->FProp->EnumIndex())
            .arg(cable->RoProp->GetValue())
            .arg(cable->XoProp->GetValue())
            .arg(cable->IdProp->GetValue())
            .arg(cable->LProp->GetValue())
            .arg(cable->NProp->GetValue());
    };
    const QString before = state();
    // Cleared so that the action count afterwards counts only what the pick does.
    Panel.History()->Clear();
    EXPECT_TRUE(cable->TypeProp->HasStyle(psHasEditForm));

    QString element, group, added;
    bool editorSeen = false;
    // Edit() blocks in the browser's modal loop. A 5 ms timer therefore polls for the active modal
    // widget and drives the dialogs from inside that loop.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TfmBaseItem*>(QApplication::activeModalWidget());
        // Waits until the browser is prepared and has a current row, which is what an enabled OK
        // shows.
        if (!form || !form->btnOK()->isEnabled())
            return;
        poll.stop();
        element = form->txtElement()->text();
        // Queued before the Add click. The click opens the editor modally, so this callback runs
        // inside the editor's loop and finds the editor as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* e = qobject_cast<TfmBaseItemEdit*>(QApplication::activeModalWidget());
            if (!e)
                return;
            editorSeen = true;
            group = e->txtGroup()->text();
            EXPECT_EQ(e->LineOf("L"), nullptr); // no catalogue column
            e->txtType()->setText("КГЭШ 3x120+1x35");
            const std::pair<const char*, QVariant> values[] = {
                {"MATERIAL", "Медь"}, {"F", "120"}, {"R0", 0.153}, {"X0", 0.076}, {"ID", 385}};
            for (const auto& [field, value] : values) {
                const auto* line = e->LineOf(field);
                ASSERT_NE(line, nullptr) << field;
                e->SetEditorValue(*line, value);
            }
            e->btnOK()->click();
            // An editor that refused the values is still visible. Rejecting it ends its modal
            // loop, so the test cannot hang.
            if (e->isVisible())
                e->reject();
        });
        form->btnAdd()->click();
        // A positive current key after the add shows that the browser moved onto the new row.
        added = form->CurrentKey() > 0 ? QStringLiteral("yes") : QString();
        form->btnOK()->click();
    });
    poll.start();
    EXPECT_TRUE(cable->TypeProp->Edit());
    poll.stop();
    EXPECT_TRUE(editorSeen);
    EXPECT_EQ(added, "yes");
    // Caption layout is class, type before the pick, and element name.
    EXPECT_EQ(element, "Кабель / КГЭШ 3x4+1x2,5 / W7");
    EXPECT_EQ(group, "Соединители");
    EXPECT_EQ(cable->TypeProp->GetValue(), "КГЭШ 3x120+1x35");
    EXPECT_EQ(cable->FProp->Items()[cable->FProp->EnumIndex()], "120");
    EXPECT_EQ(cable->RoProp->GetValue(), 0.153);
    EXPECT_EQ(cable->XoProp->GetValue(), 0.076);
    EXPECT_EQ(cable->IdProp->GetValue(), 385);
    EXPECT_EQ(cable->LProp->GetValue(), 120); // not in the catalogue
    // The whole pick, several properties at once, is a single history action.
    EXPECT_EQ(Panel.History()->GetActionCount(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(cable->TypeProp->GetValue(), "КГЭШ 3x120+1x35");
}

// The finder names elements and lines, and nothing else.
TEST_F(BaseItemElementTest, TheFinderNamesElementsAndLinesOnly)
{
    auto* cable = TVxCable::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    cable->SetName("W1");
    TBaseItemSubject subject;
    // The finder fills the subject from the element that owns the property: its property list,
    // table, class and group captions, and name.
    ASSERT_TRUE(ElementBaseItemSubject(*cable->TypeProp, subject));
    EXPECT_EQ(subject.Props, &cable->Props());
    EXPECT_EQ(subject.TableName, "TBLCable");
    EXPECT_EQ(subject.ClassCaption, "Кабель");
    EXPECT_EQ(subject.GroupCaption, "Соединители");
    EXPECT_EQ(subject.Name, "W1");

    // A property list owned by no element: the finder gives false and Edit opens no form.
    TPropList loose;
    auto* type = loose.Add<TTypeProp>("Тип");
    TBaseItemSubject none;
    EXPECT_FALSE(ElementBaseItemSubject(*type, none));
    EXPECT_FALSE(type->Edit()); // no element: nothing opens
}
