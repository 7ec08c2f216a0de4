/*
 * Drives the options dialog TfmOption and its sheet-size frame through their widgets and checks
 * what reaches the TVxOption the dialog was given: on OK every control's value, on Cancel only
 * fonts already chosen. It also checks that paired number edits track their up-downs and that the
 * database password goes to the secret store rather than the options file. The fixture swaps the
 * secret store's Read and Write for an in-memory map, collects reported errors instead of showing
 * them, and resets the printer and the program paths on both ends. Each test therefore starts from
 * DefaultOptions with no secret stored.
 */
#include "app/common/base_password.h"
#include "app/common/dialogs.h"
#include "app/forms/option_form.h"
#include "app/common/options_file.h"
#include "app/common/printer_setup.h"
#include "app/forms/sheet_width_frame.h"
#include "controls/num_edit.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "tests/support/scheme/options_reset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "test_files.h"

using namespace varnex;

namespace {

// Each test builds its forms after this constructor has installed the store and error handler, so
// a form sees only this fixture's map and list.
class OptionForm : public ::testing::Test {
protected:
    OptionForm()
    {
        Options = DefaultOptions();
        // Write records the pair and then answers with StoreAnswers; a test sets that to false to
        // make the store report failure and reach the memory-only password path.
        SecretStore().Write = [this](const QString& key, const QString& value) {
            Secrets[key] = value;
            return StoreAnswers;
        };
        // Unlike QMap::value, this answers nullopt for a key never written, so a caller can tell
        // an absent secret from a stored empty one.
        SecretStore().Read = [this](const QString& key) -> std::optional<QString> {
            if (!Secrets.contains(key))
                return std::nullopt;
            return Secrets[key];
        };
        // Errors the dialog reports land here instead of on screen, so a test can count them: OK
        // with a working store must leave this empty.
        TUserFeedback::SetErrorHandler([this](const QString& message) { Errors << message; });
        // Called here and again in the destructor so every test starts and ends with the same
        // printer state.
        ResetPrinter();
    }
    ~OptionForm() override
    {
        // Assigning an empty store drops both lambdas, which capture this, before the fixture they
        // point into is gone.
        SecretStore() = {};
        TUserFeedback::SetErrorHandler(nullptr);
        ResetPrinter();
    }

    // As a member it is constructed before the constructor body runs, so the program paths are
    // already set when DefaultOptions is called and any form is built.
    const test::TOptionsReset Reset{QStringLiteral("/opt/varnex/varnex")};
    // Tests set its callbacks (GetFont, GetOpenFileName) so the form's dialogs answer at once
    // without being shown.
    TDialogAnswers Answers;
    // The form is given this record and writes into it, so the tests check this field after accept
    // or reject.
    TVxOption Options;
    QMap<QString, QString> Secrets;
    bool StoreAnswers = true;
    QStringList Errors;
};

// The number edit beside an up-down of thousandths: typing 2 sets 2000, the
// up arrow then shows 2.1; three decimals are taken exactly.
TEST_F(OptionForm, PairedEditsFollowTheirUpDowns)
{
    TfmOption form(Options);
    form.show();
    // KCh holds thousandths: the stored 1200 shows as 1.2 in the edit, and its edit range 0.5 to
    // 10.0 is the up-down range divided by 1000.
    TThousandthsPair& k = *form.KCh;
    EXPECT_EQ(k.Value(), 1200);
    EXPECT_DOUBLE_EQ(k.Edit->Value(), 1.2);
    EXPECT_DOUBLE_EQ(k.Edit->MinValue(), 0.5);
    EXPECT_DOUBLE_EQ(k.Edit->MaxValue(), 10.0);
    k.Edit->setFocus();
    k.Edit->selectAll();
    // With the old text selected, typing "2" replaces it and the up-down follows on the keystroke
    // itself: 2 becomes 2000 without the edit losing focus.
    QTest::keyClicks(k.Edit, QStringLiteral("2"));
    EXPECT_EQ(k.UpDown->value(), 2000);
    // One step is 100 thousandths, so 2000 becomes 2100 and the edit follows the other way,
    // showing 2.1.
    k.UpDown->stepUp();
    EXPECT_EQ(k.UpDown->value(), 2100);
    EXPECT_DOUBLE_EQ(k.Edit->Value(), 2.1);
    for (const char* text : {"2.007", "4.001", "0.51"}) {
        k.Edit->selectAll();
        QTest::keyClicks(k.Edit, QString::fromLatin1(text));
        // lround avoids a product such as 2.007 * 1000 landing just below 2007 and truncating; the
        // three texts must give 2007, 4001 and 510.
        EXPECT_EQ(k.UpDown->value(), int(std::lround(QString::fromLatin1(text).toDouble() * 1000))) << text;
    }
    EXPECT_EQ(form.LinePen->UpDown->singleStep(), 100);
    EXPECT_DOUBLE_EQ(form.KSpr->Edit->MaxValue(), 1.2);
}

TEST_F(OptionForm, CheckBoxesEnableTheirDependants)
{
    // With the grid hidden, snapping and the grid width have nothing to act on, so the form opens
    // with both disabled.
    Options.GridShow = false;
    TfmOption form(Options);
    EXPECT_FALSE(form.chkGridSnap->isEnabled());
    EXPECT_FALSE(form.txtGridWidth->isEnabled());
    form.chkGridShow->click();
    EXPECT_TRUE(form.chkGridSnap->isEnabled());
    EXPECT_TRUE(form.chkElemAutoIndexName->isEnabled());
    // An empty name leaves nothing to index, so checking chkElemEmptyName disables automatic index
    // names.
    form.chkElemEmptyName->click();
    EXPECT_FALSE(form.chkElemAutoIndexName->isEnabled());
}

TEST_F(OptionForm, ThePageListMirrorsThePagesAndAStrayPageIndexShowsTheFirst)
{
    // 42 is past the seven pages, so the form must fall back to the first page, not an empty or
    // out-of-range one.
    Options.PageIndex = 42;
    TfmOption form(Options);
    ASSERT_EQ(form.lstOption->count(), 7);
    EXPECT_EQ(form.lstOption->item(6)->text(), QStringLiteral("База данных"));
    EXPECT_EQ(form.pgcOption->currentIndex(), 0);
    EXPECT_EQ(form.lstOption->currentRow(), 0);
    // The list and the page control are bound both ways: choosing row 3 turns the page, and
    // turning to page 5 moves the row.
    form.lstOption->setCurrentRow(3);
    EXPECT_EQ(form.pgcOption->currentIndex(), 3);
    form.pgcOption->setCurrentIndex(5);
    EXPECT_EQ(form.lstOption->currentRow(), 5);
    // OK stores the page shown at that moment, here 5, as the next PageIndex.
    form.accept();
    EXPECT_EQ(Options.PageIndex, 5);
}

// Fonts are stored when their dialog closes with OK: Cancel of the options
// keeps them, and the inspector gets its font at once.
TEST_F(OptionForm, AChosenFontStaysAfterCancel)
{
    QFont given(QStringLiteral("DejaVu Serif"));
    given.setPointSize(12);
    given.setBold(true);
    QFont initial;
    // Records the font the dialog was opened with and answers with given for both font buttons.
    Answers->GetFont = [&](QWidget*, const QFont& font) -> std::optional<QFont> {
        initial = font;
        return given;
    };
    QFont told;
    // The fourth argument is called with the inspector font as soon as its dialog closes with OK,
    // not when the options close.
    TfmOption form(Options, nullptr, {}, [&](const QFont& font) { told = font; });
    EXPECT_EQ(form.lblInspFontName->text(), QStringLiteral("Шрифт: MS Sans Serif"));
    form.cmdInspFont->click();
    // The dialog opens on the stored inspector font, which is the default MS Sans Serif at 8
    // points.
    EXPECT_EQ(initial.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(initial.pointSize(), 8);
    // The report font gets the same answer, which is why ReportFontSize is checked for 12 after
    // Cancel.
    form.cmdReportFont->click();
    // Cancel still keeps both fonts, because each was stored when its own dialog closed.
    form.reject();
    EXPECT_EQ(Options.InspectorFontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Options.InspectorFontSize, 12);
    EXPECT_TRUE(Options.InspectorFontBold);
    EXPECT_EQ(Options.ReportFontSize, 12);
    EXPECT_EQ(told.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(form.lblInspFontSize->text(), QStringLiteral("Размер: 12"));
    EXPECT_EQ(Options.GridShow, DefaultOptions().GridShow); // nothing else stored
}

TEST_F(OptionForm, TheDatabaseFileDialogStartsBesideTheCurrentFile)
{
    QTemporaryDir dir;
    // The file must exist: the dialog starts beside an existing base file and elsewhere when the
    // path names no file.
    const QString file = dir.filePath(QStringLiteral("cat.fdb"));
    test::WriteAll(file, "x");
    QString folder, filter;
    // Records the folder and filter the form asks for and returns a path that does not exist on
    // disk.
    Answers->GetOpenFileName = [&](QWidget*, const QString& flt, const QString& f) {
        folder = f;
        filter = flt;
        return QStringLiteral("/data/other.fdb");
    };
    Options.BasePath = file;
    TfmOption form(Options);
    // The first click starts in the folder of cat.fdb, and the returned path replaces the edit's
    // text.
    form.cmdBasePath->click();
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(filter, QStringLiteral("База данных (*.gdb *.fdb);;Все Файлы (*)"));
    EXPECT_EQ(form.txtBasePath->text(), QStringLiteral("/data/other.fdb"));
    // Now the edit holds /data/other.fdb, which is absent, so the dialog falls back to the base
    // folder under ExeDir.
    form.cmdBasePath->click(); // that file does not exist
    EXPECT_EQ(folder, ExeDir + QStringLiteral("base/"));
}

// OK stores what every control shows; the options file then holds them and
// no password, which went to the secret store.
TEST_F(OptionForm, OkStoresEveryFieldAndThePasswordOnlyInTheSecretStore)
{
    QTemporaryDir dir;
    TfmOption form(Options);
    form.chkGridShow->setChecked(true);
    form.chkGridSnap->setChecked(true);
    form.txtGridWidth->setValue(7);
    // A3 at index 3 with the orientation at index 0 gives the 420 by 297 expected below.
    form.frSheetWidth1->cboSize->setCurrentIndex(3); // A3
    form.frSheetWidth1->cboPortition->setCurrentIndex(0);
    form.chkSheetCreateNewDoc->setChecked(false);
    form.LinePen->SetValue(700);
    form.ControlPen->SetValue(900);
    form.chkElemEmptyName->setChecked(true);
    form.chkPrintColor->setChecked(true);
    form.chkPrintBackground->setChecked(false);
    form.KCh->SetValue(1500);
    form.txtResolveUup->setValue(120);
    form.txtResolveUdown->setValue(80);
    form.chkResolveUseMotor->setChecked(true);
    form.chkResolveShowError->setChecked(false);
    form.chkResolveShowMessage->setChecked(false);
    form.chkResolveShowResult->setChecked(true);
    form.KSpr->SetValue(800);
    form.txtBaseHost->setText(QStringLiteral("server"));
    form.spnBasePort->setValue(3051);
    form.txtBaseUser->setText(QStringLiteral("ENGINEER"));
    form.txtBasePass->setText(QStringLiteral("Kl7#pass"));
    // The password field hides what is typed.
    EXPECT_EQ(form.txtBasePass->echoMode(), QLineEdit::Password);
    // Nothing reaches Options before OK; every field below is compared only after accept.
    form.accept();

    TVxOption expected = DefaultOptions();
    expected.GridShow = expected.GridSnap = true;
    expected.GridWidth = 7;
    expected.SheetWidth = 420;
    expected.SheetHeight = 297;
    expected.SheetRamka = QString();
    expected.CreateNewDoc = false;
    expected.LinePenWidth = 700;
    expected.ControlPenWidth = 900;
    expected.EmptyName = true;
    expected.PrintColor = true;
    expected.PrintBackground = false;
    expected.KCh = 1500;
    expected.UUp = 120;
    expected.UDown = 80;
    expected.UseMotor = true;
    expected.ShowError = expected.ShowMessage = false;
    expected.ShowResult = true;
    expected.KSpr = 800;
    expected.BaseHost = QStringLiteral("server");
    expected.BasePort = 3051;
    expected.BaseUser = QStringLiteral("ENGINEER");
    expected.BasePass = QStringLiteral("Kl7#pass");
    // The printer's choices come from the printer.
    StorePrinterOptions(expected, Printer());
    // The whole record must match, including the password, which OK keeps in memory as well as
    // writing it under the key BASE/pass.
    EXPECT_EQ(Options, expected);
    EXPECT_EQ(Secrets.value(QStringLiteral("BASE/pass")), QStringLiteral("Kl7#pass"));
    EXPECT_TRUE(Errors.isEmpty());

    const QString ini = dir.filePath(QStringLiteral("varnex.ini"));
    // The saved file must not hold the password text, yet loading it back and taking the password
    // from the store gives the same record.
    SaveOptions(Options, ini);
    EXPECT_FALSE(test::ReadAll(ini).contains("Kl7#pass"));
    TVxOption again = DefaultOptions();
    LoadOptions(again, ini);
    // Dereferenced without a check because the accept above wrote the password into the fixture's
    // map.
    again.BasePass = *LoadBasePassword();
    EXPECT_EQ(again, Options);
}

TEST_F(OptionForm, WithoutASecretStoreThePasswordLastsUntilExitAndTheDialogSaysSo)
{
    // From here the store's Write reports failure, so the password can only be kept in memory.
    StoreAnswers = false;
    {
        TfmOption form(Options);
        form.txtBasePass->setText(QStringLiteral("new one"));
        form.accept();
    }
    EXPECT_EQ(Options.BasePass, QStringLiteral("new one"));
    EXPECT_TRUE(BasePasswordInMemoryOnly());
    // Exactly one error tells the user the password lasts only until the program exits.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("до выхода из программы")));
    // A dialog opened later shows the same warning beside the password field.
    TfmOption again(Options);
    EXPECT_TRUE(again.lblBasePass->text().contains(QStringLiteral("только до выхода")));
    StoreAnswers = true;
    // As soon as a store succeeds, the memory-only state is cleared, so the warning stops.
    StoreBasePassword(QStringLiteral("x"));
    EXPECT_FALSE(BasePasswordInMemoryOnly());
}

TEST_F(OptionForm, TheSheetFrameMatchesStandardSizesInEitherOrientation)
{
    TfrSheetWidth frame;
    // Setup takes the template names, the current template, then width and height: 297 by 420
    // matches A3 upright, so A3 and portrait are chosen and the width field is locked.
    frame.Setup({QStringLiteral("Форма 1")}, QStringLiteral("нет"), 297, 420);
    EXPECT_EQ(frame.cboSize->currentText(), QStringLiteral("A3"));
    EXPECT_EQ(frame.cboPortition->currentIndex(), 1); // portrait
    EXPECT_TRUE(frame.txtWidth->isReadOnly());
    // The current name "нет" gives an empty RamkaName.
    EXPECT_EQ(frame.RamkaName(), QString());
    // Turning to landscape swaps the sides: 297 by 420 becomes width 420 and height 297.
    frame.cboPortition->setCurrentIndex(0);
    EXPECT_EQ(frame.SheetWidth(), 420);
    EXPECT_EQ(frame.SheetHeight(), 297);
    // 300 by 200 matches no standard size, so the size shows as custom and the width can be typed;
    // the current template, absent from the list, gets an entry of its own.
    frame.Setup({QStringLiteral("Форма 1")}, QStringLiteral("Форма 2"), 300, 200);
    EXPECT_EQ(frame.cboSize->currentText(), QStringLiteral("пользовательский"));
    EXPECT_FALSE(frame.txtWidth->isReadOnly());
    EXPECT_EQ(frame.cboRamka->count(), 3); // "Нет", the list, the missing current one
    EXPECT_EQ(frame.RamkaName(), QStringLiteral("Форма 2"));
    EXPECT_EQ(frame.SheetWidth(), 300);
}

// At the size the dialog opens with, every page caption shows in full: in
// the list, and in the tabs when they are shown at all.
TEST_F(OptionForm, NoPageCaptionIsClipped)
{
    TfmOption form(Options);
    form.show();
    QTabBar* tabs = form.pgcOption->tabBar();
    // The tab bar is checked only when shown, since the page list can take its place.
    if (tabs->isVisible()) {
        EXPECT_LE(tabs->sizeHint().width(), tabs->width());
    }
    const QFontMetrics metrics(form.lstOption->font());
    for (int i = 0; i < form.lstOption->count(); ++i) {
        const QRect row = form.lstOption->visualItemRect(form.lstOption->item(i));
        // Each caption must fit its row's width, and each row must lie inside the viewport, so no
        // caption is clipped or scrolled out of view.
        EXPECT_LE(metrics.horizontalAdvance(form.lstOption->item(i)->text()), row.width()) << i;
        EXPECT_TRUE(form.lstOption->viewport()->rect().contains(row)) << i;
    }
}

// A default template that is no longer among the template files shows, and
// is stored, as none.
TEST_F(OptionForm, ADefaultTemplateNotInTheListIsNone)
{
    // RamkaList is program-wide, so the test fills it with one name and the guard clears it even
    // when an assertion fails.
    RamkaList.Clear();
    RamkaList.Add(QStringLiteral("Form1"));
    const auto clear = qScopeGuard([] { RamkaList.Clear(); });
    Options.SheetRamka = QStringLiteral("Gone");
    TfmOption form(Options);
    // The form's combo lists only none and Form1; the absent "Gone" gets no entry and none is
    // selected.
    EXPECT_EQ(form.frSheetWidth1->cboRamka->currentIndex(), 0);
    EXPECT_EQ(form.frSheetWidth1->cboRamka->count(), 2);
    form.accept();
    // OK then stores the template as an empty name rather than "Gone".
    EXPECT_EQ(Options.SheetRamka, QString());
}

TEST_F(OptionForm, ScreenshotsOfEveryPage)
{
    TfmOption form(Options);
    form.show();
    for (int page = 0; page < form.pgcOption->count(); ++page) {
        // Each page is turned to in turn, grabbed and saved under VARNEX_TEST_OUTPUT as
        // options_page_N.png.
        form.SetPage(page);
        const QImage shot = form.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QStringLiteral(VARNEX_TEST_OUTPUT "/options_page_%1.png").arg(page));
    }
}

} // namespace
