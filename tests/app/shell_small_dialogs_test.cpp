// The prefix, assembly, find and about dialogs.

#include "app/forms/about_form.h"
#include "app/common/dialogs.h"
#include "app/common/element_search.h"
#include "app/forms/find_form.h"
#include "app/forms/prefix_form.h"
#include "app/forms/sborka_form.h"
#include "controls/inspector.h"
#include "tests/support/scheme/options_reset.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// ---------------------------------------------------------------------------
// Prefixes

class PrefixForm : public ::testing::Test {
protected:
    // Each line is a caption=prefix pair. Original keeps the text as Text() gives it back, which
    // ends each line with \r\n, so later comparisons use the list's own form and not the literal
    // above.
    PrefixForm()
    {
        Prefixes.SetText(QStringLiteral("Выключатель=QF\nКабель=W\nТрансформатор=T\n"));
        Original = Prefixes.Text();
    }

    // Tests set its AskYesNo and RunForm members to lambdas that answer in the user's place, so no
    // dialog waits for input.
    TDialogAnswers Answers;
    TStringList Prefixes;
    QString Original;
    // Each yes/no question asked, as "title|text".
    QStringList Asked;
};

TEST_F(PrefixForm, ShowsCaptionsAndPrefixesAndEditsACopy)
{
    TfmPrefix dialog(Prefixes);
    // GridCell takes the column first, then the row: (0,1) is the caption of row 1 and (1,1) its
    // prefix, so the grid rows follow the list's line order.
    ASSERT_EQ(dialog.RowCount(), 3);
    ASSERT_EQ(dialog.grdPrefix->Rows().Count(), 3);
    EXPECT_EQ(dialog.grdPrefix->GetCellText(GridCell(0, 1)), QStringLiteral("Кабель"));
    EXPECT_EQ(dialog.grdPrefix->GetCellText(GridCell(1, 1)), QStringLiteral("W"));
    // The Set, Delete and Add calls edit the dialog's copy, not the list passed in.
    dialog.SetRowPrefix(1, QStringLiteral("WL"));
    // An empty prefix is one blank (an empty value would drop the line); a
    // line break would split the file's line.
    dialog.SetRowPrefix(2, QString());
    dialog.SetRowPrefix(0, QStringLiteral("Q\nF"));
    // Traced: row 0's "Q\nF" becomes "Q F", row 1 becomes "WL" and row 2's empty prefix becomes a
    // single blank. Copy().Text() joins the lines with \r\n.
    EXPECT_EQ(dialog.Copy().Text(), QStringLiteral("Выключатель=Q F\r\nКабель=WL\r\nТрансформатор= \r\n"));
    EXPECT_EQ(Prefixes.Text(), Original); // the list itself waits for OK
    // accept() writes the copy back into the list.
    dialog.accept();
    EXPECT_EQ(Prefixes.Text(), dialog.Copy().Text());
}

TEST_F(PrefixForm, DeletingAndCancellingLeavesTheListAsItWas)
{
    TfmPrefix dialog(Prefixes);
    // Records the question and answers yes, so the row is removed.
    Answers->AskYesNo = [this](QWidget*, const QString& text, const QString& title) {
        Asked << title + QLatin1Char('|') + text;
        return true;
    };
    dialog.DeleteRow(1);
    // The two blanks before the question mark are part of the expected text.
    EXPECT_EQ(Asked, QStringList({QStringLiteral("Удаление|Удалить [Кабель]  ?")}));
    EXPECT_EQ(dialog.RowCount(), 2);
    EXPECT_EQ(dialog.grdPrefix->Rows().Count(), 2);
    // Even after a confirmed delete, reject() leaves the list alone, because only the copy lost
    // the row.
    dialog.reject();
    EXPECT_EQ(Prefixes.Text(), Original);
}

TEST_F(PrefixForm, DeletingAsksAndNoKeepsTheRow)
{
    TfmPrefix dialog(Prefixes);
    Answers->AskYesNo = [](QWidget*, const QString&, const QString&) { return false; };
    dialog.grdPrefix->SetCellFocused(GridCell(1, 2));
    dialog.cmdDelete->click();
    EXPECT_EQ(dialog.RowCount(), 3);
    Answers->AskYesNo = [](QWidget*, const QString&, const QString&) { return true; };
    dialog.cmdDelete->click();
    EXPECT_EQ(dialog.Copy().Text(), QStringLiteral("Выключатель=QF\r\nКабель=W\r\n"));
    dialog.accept();
    EXPECT_EQ(Prefixes.Text(), QStringLiteral("Выключатель=QF\r\nКабель=W\r\n"));
}

TEST_F(PrefixForm, AddingGivesANewCaptionItsLineAndAListedOneItsNewPrefix)
{
    TfmPrefix dialog(Prefixes);
    QString caption, prefix;
    // dynamic_cast to a reference throws if any other form is run, which fails the test. A caption
    // missing from cboElement returns false, which the dialog treats as a cancelled add.
    Answers->RunForm = [&](QDialog& form) {
        auto& add = dynamic_cast<TfmNewPrefix&>(form);
        const int index = add.cboElement->findText(caption);
        if (index < 0)
            return false;
        add.cboElement->setCurrentIndex(index);
        add.txtPrefix->setText(prefix);
        return true;
    };
    // "Кабель" is already listed, so this add replaces its prefix instead of adding a row.
    caption = QStringLiteral("Кабель");
    prefix = QStringLiteral("КЛ");
    dialog.cmdAdd->click();
    // A second line of the same caption would never be looked up: the first one changes.
    EXPECT_EQ(dialog.RowCount(), 3);
    // The key is given in lower case, so the test expects Values() to match keys whatever their
    // letter case.
    EXPECT_EQ(dialog.Copy().Values(QStringLiteral("кабель")), QStringLiteral("КЛ"));
    // A caption not yet listed is appended as row 3.
    caption = QStringLiteral("Источник");
    prefix = QStringLiteral("G");
    dialog.cmdAdd->click();
    ASSERT_EQ(dialog.RowCount(), 4);
    EXPECT_EQ(dialog.RowCaption(3), QStringLiteral("Источник"));
    EXPECT_EQ(dialog.RowPrefix(3), QStringLiteral("G"));
    EXPECT_EQ(dialog.grdPrefix->Rows().Count(), 4);
    // A cancelled add changes nothing.
    Answers->RunForm = [](QDialog&) { return false; };
    dialog.cmdAdd->click();
    EXPECT_EQ(dialog.RowCount(), 4);
}

TEST_F(PrefixForm, OkWithoutAChangeWritesNothing)
{
    // OnChange counts writes to the list. Setting row 0 to its current "QF" and pressing OK must
    // not fire it, so accept() writes only when the copy differs.
    int changes = 0;
    Prefixes.OnChange = [&] { ++changes; };
    TfmPrefix dialog(Prefixes);
    dialog.SetRowPrefix(0, QStringLiteral("QF"));
    dialog.accept();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Prefixes.Text(), Original);
}

// A prefix typed into the grid and confirmed by clicking OK (or by Enter, or
// by moving to another row first) is the one stored.
TEST_F(PrefixForm, APrefixTypedInTheGridIsKeptByOk)
{
    // Three ways the in-cell edit can end before OK. Each must leave "WL" stored.
    enum TEnd { ClickOk, EnterThenOk, RowDownThenOk };
    for (TEnd end : {ClickOk, EnterThenOk, RowDownThenOk}) {
        // Labels a failure with the enum value: 0, 1 or 2.
        SCOPED_TRACE(end);
        TfmPrefix dialog(Prefixes);
        // The in-cell editor can only be shown and typed into once the window is on screen.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.grdPrefix->setFocus();
        dialog.grdPrefix->SetCellFocused(GridCell(1, 1));
        // processEvents lets the editor appear before Edit() is fetched and checked for
        // visibility.
        dialog.grdPrefix->SetEditing(true);
        QApplication::processEvents();
        QLineEdit* edit = dialog.grdPrefix->Edit();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible());
        edit->setFocus();
        // Selecting all makes the typed "WL" replace the existing "W".
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("WL"));
        if (end == EnterThenOk)
            QTest::keyClick(edit, Qt::Key_Return);
        if (end == RowDownThenOk)
            QTest::keyClick(edit, Qt::Key_Down);
        // A real mouse click, so focus leaves the editor. In the ClickOk pass the text is still
        // uncommitted, and OK has to take it.
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Prefixes.Values(QStringLiteral("Кабель")), QStringLiteral("WL"));
        // Every pass builds a new dialog on the same list, so the list is put back first.
        Prefixes.SetText(Original);
    }
}

// ---------------------------------------------------------------------------
// Assembly

class SborkaForm : public ::testing::Test {
protected:
    // Declared before Options, so it is constructed first and destroyed last.
    const test::TOptionsReset Reset;
    TVxOption Options;
};

TEST_F(SborkaForm, CountsBelowTwoAndAboveAHundredAreRefused)
{
    // The second argument is the element's caption, shown in lblElement.
    TfmSborka dialog(Options, QStringLiteral("Выключатель / QF1"));
    EXPECT_EQ(dialog.lblElement->text(), QStringLiteral("Выключатель / QF1"));
    const struct {
        int Typed, Kept;
    } counts[] = {{1, 2}, {0, 2}, {-5, 2}, {2, 2}, {57, 57}, {100, 100}, {101, 100}, {1000, 100}};
    for (const auto& c : counts) {
        dialog.spnCount->setValue(c.Typed);
        EXPECT_EQ(dialog.spnCount->value(), c.Kept) << c.Typed;
    }
    // Typed as keys as well: "1" alone is no count the box takes.
    dialog.spnCount->setValue(5);
    dialog.spnCount->selectAll();
    // "1" alone is below the minimum, so Enter does not take it and the value stays 5.
    QTest::keyClicks(dialog.spnCount, QStringLiteral("1"));
    QTest::keyClick(dialog.spnCount, Qt::Key_Enter);
    EXPECT_EQ(dialog.spnCount->value(), 5);
    dialog.spnCount->selectAll();
    QTest::keyClicks(dialog.spnCount, QStringLiteral("101"));
    QTest::keyClick(dialog.spnCount, Qt::Key_Enter);
    // Only an upper bound is checked for how the box treats the third digit.
    EXPECT_LE(dialog.spnCount->value(), 100);
    const struct {
        int Typed, Kept;
    } widths[] = {{-1, 0}, {0, 0}, {200, 200}, {201, 200}};
    for (const auto& w : widths) {
        dialog.spnWidth->setValue(w.Typed);
        EXPECT_EQ(dialog.spnWidth->value(), w.Kept) << w.Typed;
    }
}

TEST_F(SborkaForm, TakesAndStoresTheAssemblyOptions)
{
    // Values other than the dialog's own starting ones, to show that it reads them from Options.
    Options.SborkaCount = 7;
    Options.SborkaWidth = 15;
    Options.SborkaRight = false;
    Options.SborkaKZ = false;
    {
        TfmSborka dialog(Options, QString());
        EXPECT_EQ(dialog.spnCount->value(), 7);
        EXPECT_EQ(dialog.spnWidth->value(), 15);
        EXPECT_EQ(dialog.cboPosition->currentText(), QStringLiteral("Слева"));
        EXPECT_FALSE(dialog.chkPointKZ->isChecked());
        dialog.spnCount->setValue(3);
        // After reject() the changed count stays in the dialog, and Options keeps 7.
        dialog.reject();
        EXPECT_EQ(Options.SborkaCount, 7);
    }
    // Values out of range in the options file land on the nearest end.
    Options.SborkaCount = 500;
    TfmSborka dialog(Options, QString());
    EXPECT_EQ(dialog.spnCount->value(), 100);
    dialog.spnCount->setValue(4);
    dialog.spnWidth->setValue(0);
    dialog.cboPosition->setCurrentIndex(0);
    dialog.chkPointKZ->setChecked(true);
    dialog.accept();
    EXPECT_EQ(Options.SborkaCount, 4);
    EXPECT_EQ(Options.SborkaWidth, 0);
    EXPECT_TRUE(Options.SborkaRight);
    EXPECT_TRUE(Options.SborkaKZ);
}

// The boxes along the preview's middle line: 'R' red, 'G' green, '-' the
// black jumper, '.' white, each run once, from left to right.
QString RowOf(const QImage& image)
{
    // Traced: white, white, black, red, red gives ".-R". Any colour not listed, such as a blended
    // edge pixel, becomes '?'.
    QString row;
    // For a height of 64 the middle line is y = 32.
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        QChar ch = QLatin1Char('?');
        if (c == QColor(255, 0, 0))
            ch = QLatin1Char('R');
        else if (c == QColor(0, 255, 0))
            ch = QLatin1Char('G');
        else if (c == QColor(0, 0, 0))
            ch = QLatin1Char('-');
        else if (c == QColor(255, 255, 255))
            ch = QLatin1Char('.');
        // Only a change of colour adds a character, so each run counts once.
        if (row.isEmpty() || row.back() != ch)
            row += ch;
    }
    return row;
}

TEST_F(SborkaForm, PreviewFollowsCountWidthAndSide)
{
    TfmSborka dialog(Options, QString());
    // Count 3 is the element plus two copies. Index 0 puts the copies on the right.
    dialog.spnCount->setValue(3);
    dialog.spnWidth->setValue(10);
    dialog.cboPosition->setCurrentIndex(0);
    // The images are saved to the test output folder so they can be looked at. The checks use a
    // fresh Preview().
    dialog.Preview().save(QStringLiteral(VARNEX_TEST_OUTPUT "/sborka_preview_right.png"));
    // Element first on the left, copies to its right, jumpers between (box
    // outlines are black too).
    EXPECT_EQ(RowOf(dialog.Preview()), QStringLiteral(".-R-G-G-."));
    // Index 1 mirrors the row: copies first, the red element last.
    dialog.cboPosition->setCurrentIndex(1);
    dialog.Preview().save(QStringLiteral(VARNEX_TEST_OUTPUT "/sborka_preview_left.png"));
    EXPECT_EQ(RowOf(dialog.Preview()), QStringLiteral(".-G-G-R-."));
    // Without a gap there is no jumper, only the outlines meeting.
    const QImage touching = TfmSborka::PaintPreview(2, 0, true, QSize(320, 64));
    const QImage apart = TfmSborka::PaintPreview(2, 20, true, QSize(320, 64));
    const auto blackAtMiddle = [](const QImage& image) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, image.height() / 2) == QColor(0, 0, 0);
        return n;
    };
    // A gap of 20 adds a jumper, so the middle line holds at least 19 more black pixels than with
    // touching boxes.
    EXPECT_GE(blackAtMiddle(apart) - blackAtMiddle(touching), 19);
    // The jumper is two pixels wide.
    const int y = apart.height() / 2;
    int x = 0;
    // Finds the left edge of the first copy. Five pixels to its left lies inside the 20-pixel gap,
    // on the jumper.
    while (x < apart.width() && apart.pixelColor(x, y) != QColor(0, 255, 0))
        ++x;
    ASSERT_LT(x, apart.width());
    const int jumperX = x - 5;
    int thickness = 0;
    // Counts black pixels in a nine-pixel column through the middle line. Only the jumper's two
    // rows should be black.
    for (int dy = -4; dy <= 4; ++dy)
        thickness += apart.pixelColor(jumperX, y + dy) == QColor(0, 0, 0);
    EXPECT_EQ(thickness, 2);
    // A hundred copies far apart still fit: the element at the one end, a
    // copy at the other.
    for (bool right : {true, false}) {
        // 100 copies 200 apart cannot fit 320 pixels at full size. The preview still shows one red
        // run and at least 50 green ones.
        const QImage hundred = TfmSborka::PaintPreview(100, 200, right, QSize(320, 64));
        const QString row = RowOf(hundred);
        EXPECT_EQ(row.count(QLatin1Char('R')), 1);
        EXPECT_GE(row.count(QLatin1Char('G')), 50);
        const int mid = hundred.height() / 2;
        // With right true the element sits at the left edge (x = 5) and the last copy at x = 314.
        // Otherwise they swap.
        const int elementX = right ? 5 : 314, lastX = right ? 314 : 5;
        EXPECT_EQ(hundred.pixelColor(elementX, mid), QColor(255, 0, 0)) << right;
        EXPECT_EQ(hundred.pixelColor(lastX, mid), QColor(0, 255, 0)) << right;
    }
}

// ---------------------------------------------------------------------------
// Find

TEST(FindForm, CombosFollowTheirCheckBoxesAndOkNeedsOne)
{
    TFindCriteria criteria;
    // A default TFindCriteria gives the starting state checked below.
    TfmFind dialog(criteria);
    // The defaults: the element criterion alone.
    EXPECT_FALSE(dialog.chkName->isChecked());
    EXPECT_TRUE(dialog.chkElement->isChecked());
    EXPECT_FALSE(dialog.cboName->isEnabled());
    EXPECT_TRUE(dialog.cboElement->isEnabled());
    EXPECT_TRUE(dialog.cmdOK->isEnabled());
    // Unchecking the only criterion disables both its combo and OK.
    dialog.chkElement->setChecked(false);
    EXPECT_FALSE(dialog.cboElement->isEnabled());
    EXPECT_FALSE(dialog.cmdOK->isEnabled());
    // Enter with no criterion does not close the dialog nor keep anything.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(criteria.UseElement);
    // Any one of the other three boxes on its own is enough to enable OK.
    for (QCheckBox* check : {dialog.chkName, dialog.chkType, dialog.chkCaption}) {
        check->setChecked(true);
        EXPECT_TRUE(dialog.cmdOK->isEnabled());
        check->setChecked(false);
        EXPECT_FALSE(dialog.cmdOK->isEnabled());
    }
    dialog.chkType->setChecked(true);
    EXPECT_TRUE(dialog.cboType->isEnabled());
}

TEST(FindForm, SameNameTwiceKeepsOneHistoryEntryAtTheTop)
{
    TFindCriteria criteria;
    // Each call opens a new dialog on the same criteria, so the histories carry from one search to
    // the next.
    const auto search = [&](const char* name, const char* type = "") {
        TfmFind dialog(criteria);
        dialog.chkName->setChecked(true);
        dialog.cboName->setEditText(QString::fromUtf8(name));
        dialog.cboType->setEditText(QString::fromUtf8(type));
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    search("QF1");
    search("КЛ*", "ВА-88");
    EXPECT_EQ(criteria.NameHistory, QStringList({QStringLiteral("QF1"), QStringLiteral("КЛ*")}));
    // After trimming, "кл*" matches "КЛ*" when letter case is ignored. The old entry is dropped
    // and the new spelling goes to the top.
    search("  кл*  "); // trimmed, letter case ignored
    EXPECT_EQ(criteria.NameHistory, QStringList({QStringLiteral("кл*"), QStringLiteral("QF1")}));
    // The same text again adds no second entry.
    search("кл*");
    EXPECT_EQ(criteria.NameHistory, QStringList({QStringLiteral("кл*"), QStringLiteral("QF1")}));
    // Only the one non-empty type was stored. The empty type text of the other searches is
    // skipped.
    EXPECT_EQ(criteria.TypeHistory, QStringList({QStringLiteral("ВА-88")}));
    EXPECT_TRUE(criteria.DesignationHistory.isEmpty()); // empty texts never go in

    // The next opening shows what was kept, with the histories in the combos.
    TfmFind again(criteria);
    EXPECT_TRUE(again.chkName->isChecked());
    EXPECT_EQ(again.cboName->currentText(), QStringLiteral("кл*"));
    ASSERT_EQ(again.cboName->count(), 2);
    EXPECT_EQ(again.cboName->itemText(0), QStringLiteral("кл*"));
    EXPECT_EQ(again.cboType->itemText(0), QStringLiteral("ВА-88"));
    // Cancel keeps nothing new.
    again.chkCaption->setChecked(true);
    again.cboName->setEditText(QStringLiteral("other"));
    again.cmdCancel->click();
    EXPECT_FALSE(criteria.UseDesignation);
    EXPECT_EQ(criteria.Name, QStringLiteral("  кл*  ").trimmed());
    EXPECT_EQ(criteria.NameHistory.size(), 2);
}

TEST(FindForm, ElementComboListsTheElementCaptions)
{
    TFindCriteria criteria;
    TfmFind dialog(criteria);
    QStringList captions;
    // Gathers every item so its contents and its last entry can be checked.
    for (int i = 0; i < dialog.cboElement->count(); ++i)
        captions << dialog.cboElement->itemText(i);
    EXPECT_TRUE(captions.contains(QStringLiteral("Кабель")));
    EXPECT_EQ(captions.back(), QStringLiteral("Точка КЗ"));
}

// ---------------------------------------------------------------------------
// OK and Cancel

// "OK" is the default button and accepts the dialog; "Отмена" rejects it.
template <class TDialog, class... TArgs>
void CheckOkAndCancel(const char* name, TArgs&... args)
{
    // Each of the two passes builds a new dialog from the same arguments.
    SCOPED_TRACE(name);
    for (bool ok : {true, false}) {
        TDialog dialog(args...);
        EXPECT_EQ(dialog.cmdOK->text(), QStringLiteral("OK"));
        EXPECT_TRUE(dialog.cmdOK->isDefault());
        EXPECT_EQ(dialog.cmdCancel->text(), QStringLiteral("Отмена"));
        EXPECT_FALSE(dialog.cmdCancel->isDefault());
        // Starts the result at -1, so a result left from construction cannot pass the check.
        dialog.setResult(-1);
        (ok ? dialog.cmdOK : dialog.cmdCancel)->click();
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected) << (ok ? "OK" : "Cancel");
    }
}

TEST(SmallDialogs, OkIsTheDefaultAndAcceptsAndCancelRejects)
{
    // Resets the options for the assembly dialog, which reads and writes TVxOption.
    const test::TOptionsReset reset;
    TStringList prefixes;
    prefixes.SetText(QStringLiteral("Кабель=W\n"));
    TVxOption options;
    const QString caption = QStringLiteral("Выключатель / QF1");
    TFindCriteria criteria;
    // The arguments are bound by reference, so each one is a named object.
    CheckOkAndCancel<TfmPrefix>("prefixes", prefixes);
    CheckOkAndCancel<TfmNewPrefix>("new prefix");
    CheckOkAndCancel<TfmSborka>("assembly", options, caption);
    CheckOkAndCancel<TfmFind>("find", criteria);
}

// ---------------------------------------------------------------------------
// About

TEST(AboutForm, NamesTheProductItsVersionAndTheLicences)
{
    TfmAbout dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("О программе"));
    QString text;
    // Joins the text of every label, so each check searches one string.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        text += label->text() + QLatin1Char('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Varnex")));
    EXPECT_TRUE(text.contains(ProgramVersion())) << text.toStdString();
    // An empty version would make the contains check above pass trivially.
    EXPECT_FALSE(ProgramVersion().isEmpty());
    // The name and the licence of every shipped library must appear in the dialog.
    for (const TShippedLibrary& library : ShippedLibraries()) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(library.Name))) << library.Name;
        EXPECT_TRUE(text.contains(QString::fromUtf8(library.Licence))) << library.Name;
    }
    // Every library the program links, the report's file writers too.
    QStringList names;
    for (const TShippedLibrary& library : ShippedLibraries())
        names << QString::fromUtf8(library.Name);
    // Each linked library's name must appear among the joined names of the shipped libraries.
    for (const char* linked : {"Qt", "Firebird", "libjpeg", "KLU", "QtKeychain", "libxlsxwriter", "minizip", "zlib"})
        EXPECT_TRUE(names.join(QLatin1Char('|')).contains(QString::fromUtf8(linked))) << linked;
}

} // namespace
