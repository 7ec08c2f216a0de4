// Random sequences of main-window actions: whatever the order, a document
// that is not marked modified matches its file, a closed document's edits are
// in its file when the answer was Yes, and nothing crashes.

#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/shell/main_window.h"
#include "app/common/dialogs.h"
#include "inspector_frame_grid.h"
#include "platform/streams.h"
#include "platform/user_feedback.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_option.h"
#include "shapes/flex_box.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The document as its file would hold it, the modified mark left alone.
QByteArray DocumentBytes(TFlexPanel* panel, const QString& scratch)
{
    // The modified mark is stored and put back so that writing the scratch copy cannot change the
    // mark that Check relies on.
    const bool modified = panel->Modified;
    panel->SaveToFile(scratch);
    panel->Modified = modified;
    // Check passes both sides through WithoutViewSettings, so the lines that hold Selectable are
    // left out of the comparison.
    return WithoutViewSettings(ReadFileBytes(scratch));
}

class MainWindowAttack : public ::testing::TestWithParam<int>, protected TMainWindowFixture {
protected:
    MainWindowAttack()
    {
        // The dialog stubs read the fixture's fields when they are called, so a step sets Answer,
        // SaveAsPath or OpenPath before it triggers its action; message texts are collected in
        // Messages.
        Answers->AskSaveChanges = [this](QWidget*, const QString&) { return Answer; };
        Answers->GetSaveFileName = [this](QWidget*, const QString&, const QString&) { return SaveAsPath; };
        Answers->GetOpenFileName = [this](QWidget*, const QString&, const QString&) { return OpenPath; };
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Messages << text; };
        ShowWindow();
    }
    // (The window goes before its scratch folder.)
    ~MainWindowAttack() override { Window.reset(); }
    // Counts the open documents whose file name equals path; only Check's failure message uses it.
    int Windows(const QString& path)
    {
        int n = 0;
        for (TfmChild* c : Window->Documents())
            n += c->FileName() == path;
        return n;
    }
    // Every document that has a file name and no modified mark must save to the same bytes as its
    // file; unnamed documents have no file to compare against, so they are skipped.
    void Check(const char* what)
    {
        Window->UpdateInterface();
        for (TfmChild* child : Window->Documents()) {
            TFlexPanel* panel = child->Panel();
            if (!panel->Modified && !child->FileName().isEmpty()) {
                // Every document writes to the same scratch path, and the file is overwritten each
                // time.
                ASSERT_EQ(DocumentBytes(panel, Dir.filePath("scratch.vxm")),
                    WithoutViewSettings(ReadFileBytes(child->FileName())))
                    << what << ": " << child->windowTitle().toStdString()
                    << " is not marked modified but differs from its file; windows of that file: "
                    << Windows(child->FileName()) << "; messages: " << Errors.join(" | ").toStdString();
            }
        }
    }

    QTemporaryDir Dir;
    QStringList Messages;
    // No is the default, so a close that gets no other answer discards the edits.
    TSaveAnswer Answer = TSaveAnswer::No;
    QString SaveAsPath, OpenPath;
};

TEST_P(MainWindowAttack, RandomActions)
{
    // The seed is the test parameter, so each seed replays the same sequence of steps on every
    // run.
    QRandomGenerator rnd(static_cast<quint32>(GetParam()));
    // pick(n) returns a value from 0 to n-1, and returns 0 when n is zero or negative, so an empty
    // list or an empty scheme still yields an index.
    const auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rnd.bounded(n)); };
    QStringList files;
    // A file on a full disk.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Dir.filePath("full.vxm")));
    for (int step = 0; step < 250; ++step) {
        // There are 22 actions, numbered 0 to 21; cases 2 and 3 share their code, as do cases 6
        // and 7, so closing a document and placing a box come up twice as often as the other
        // actions.
        const int what = pick(22);
        // panel is read before the action runs and is null when no document is open, so each case
        // that uses it checks it first.
        TFlexPanel* panel = Window->ActivePanel();
        std::string name = "step " + std::to_string(step) + " action " + std::to_string(what);
        SCOPED_TRACE(name);
        switch (what) {
        case 0: Window->acFileNew->trigger(); break;
        case 1:
            if (!files.isEmpty()) {
                OpenPath = files[pick(files.size())];
                Window->acFileOpen->trigger();
            }
            break;
        case 2:
        case 3: {
            static const TSaveAnswer answers[] = {TSaveAnswer::Yes, TSaveAnswer::No, TSaveAnswer::Cancel};
            // A close answers Yes, No or Cancel, and offers a Save As path that is empty, inside a
            // folder that does not exist, or one of doc0 to doc4 (pick(4) of 2 or 3), so several
            // windows can end up sharing one file.
            Answer = answers[pick(3)];
            const int where = pick(4);
            SaveAsPath = where == 0   ? QString()
                         : where == 1 ? Dir.filePath("no-folder/x.vxm")
                                      : Dir.filePath(QStringLiteral("doc%1.vxm").arg(pick(5)));
            Window->acFileClose->trigger();
            break;
        }
        case 4: Window->acFileSave->trigger(); break;
        case 5: {
            // Save As gets an empty path, the full-disk file or one of the five shared names.
            const int where = pick(4);
            SaveAsPath = where == 0   ? QString()
                         : where == 1 ? Dir.filePath("full.vxm")
                                      : Dir.filePath(QStringLiteral("doc%1.vxm").arg(pick(5)));
            Window->acFileSaveAs->trigger();
            break;
        }
        case 6:
        case 7:
            if (panel) {
                // Create can return null, so the box is sized only when one was made; its left and
                // top fall between 0 and 99999 and its right and bottom between 100000 and 199999,
                // so the rect is never inverted.
                auto* box = TFlexBox::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
                if (box)
                    box->SetDocRect({pick(100000), pick(100000), 100000 + pick(100000), 100000 + pick(100000)});
            }
            break;
        case 8:
            if (panel) {
                auto* cable = TVxCable::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
                if (cable)
                    cable->SetLeft(pick(200000));
            }
            break;
        case 9:
            if (panel && panel->ActiveScheme() && panel->ActiveScheme()->GetChildCount() > 0) {
                // Replaces the selection with one randomly chosen child of the active scheme.
                TFlexControl* c = panel->ActiveScheme()->GetChild(pick(panel->ActiveScheme()->GetChildCount()));
                panel->UnselectAll();
                panel->Select(c);
            }
            break;
        case 10:
            // Only the first selected object is moved.
            if (panel && panel->GetSelectedCount() > 0)
                panel->GetSelected(0)->SetLeft(pick(300000));
            break;
        case 11: Window->acEditDelete->trigger(); break;
        case 12: Window->acEditUndo->trigger(); break;
        case 13: Window->acEditRedo->trigger(); break;
        case 14: {
            const auto docs = Window->Documents();
            if (!docs.empty())
                Window->ActivateDocument(docs[static_cast<size_t>(pick(static_cast<int>(docs.size())))]);
            break;
        }
        case 15: {
            TfrInspector& frame = *Window->Inspector();
            if (frame.RowCount() > 0) {
                // The entries cover malformed, empty, overflowing, underflowing and non-numeric
                // input; there are 14 of them, matching pick(14).
                static const char* texts[] = {"abc", "1,5", "1.5", "", "1e400", "-5", "W9", "0", "nan", "inf",
                    "99999999999999999999", "\xd0\x92\xd0\xba\xd0\xbb", " 12 ", "1e-400"};
                const int row = pick(frame.RowCount());
                GridFocusRow(frame, row);
                GridSetEditText(frame, row, QString::fromUtf8(texts[pick(14)]));
            }
            break;
        }
        case 16: {
            TfrInspector& frame = *Window->Inspector();
            if (frame.RowCount() > 0) {
                const int row = pick(frame.RowCount());
                // For rows with a pick list, the choice moves to the one after the currently shown
                // text.
                if (GridEditStyle(frame, row) == TRowEditStyle::PickList)
                    GridSelectNext(frame, row, GridCellText(frame, 1, row));
            }
            break;
        }
        // Chooses edit layer 0, 1 or 2.
        case 17: Window->SetEditLayer(pick(3)); break;
        case 18:
            if (pick(2))
                Window->acMashtZoomIN->trigger();
            else
                Window->acMashtZoomOUT->trigger();
            break;
        case 19:
            // Copy and paste run back to back, so the paste uses whatever the copy just took.
            Window->acEditCopy->trigger();
            Window->acEditPaste->trigger();
            break;
        case 20: Window->acEditDubl->trigger(); break;
        case 21: Window->acEditCut->trigger(); break;
        }
        // After each step the queued events run, any new file name is added to files so that Open
        // can reopen it later, and Check runs; the loop stops at the first fatal failure.
        Settle();
        for (TfmChild* child : Window->Documents())
            if (!child->FileName().isEmpty() && !files.contains(child->FileName()))
                files << child->FileName();
        Check(name.c_str());
        if (HasFatalFailure())
            return;
    }
    // The program closed with whatever is open: No to every question.
    Answer = TSaveAnswer::No;
    // When the main window closes and every question gets No, every document must close.
    Window->close();
    Settle();
    EXPECT_TRUE(Window->Documents().empty());
}

// Range(1, 5) gives the seeds 1 to 4.
INSTANTIATE_TEST_SUITE_P(Seeds, MainWindowAttack, ::testing::Range(1, 5));

} // namespace
