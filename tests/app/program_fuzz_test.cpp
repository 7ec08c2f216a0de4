// Seeded random sessions over the whole program window, driven as a user
// drives it: documents made, opened (hostile files too), switched and closed;
// every action that is enabled at that moment, with the dialogs it opens
// closed by OK or Cancel at random; palette clicks and drags on the canvas,
// selection, keys and the middle button; the zoom box; the calculation and
// its report; saving and loading. After every step:
// - an enabled action did something (or told why not);
// - the undo and redo hints follow the active history;
// - nothing refers to a closed document (active panel, inspector, report);
// - a saved document loads back to the same text;
// - a modified document that closed was asked about first.
//
// VARNEX_PROGRAM_FUZZ_SEEDS=N runs N seeds from VARNEX_PROGRAM_FUZZ_FIRST_SEED
// (1), VARNEX_PROGRAM_FUZZ_STEPS the
// steps of each; VARNEX_PROGRAM_FUZZ_TRACE prints every step.

#include "main_window_fixture.h"

#include "app/common/document_panel.h"
#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/picture_export.h"
#include "app/common/printer_setup.h"
#include "app/report/report_panel.h"
#include "app/common/dialogs.h"
#include "platform/streams.h"
#include "platform/user_feedback.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"
#include "vector/flex_tool_types.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

using namespace varnex;
using varnex::test::Settle;
using varnex::test::WithoutViewSettings;

namespace {

// Returns the variable as a positive integer, or the fallback when it is unset, not a number, zero
// or negative; VARNEX_PROGRAM_FUZZ_STEPS=0 thus still runs 90 steps.
int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// What differs first between two document texts.
std::string FirstDifference(const QByteArray& a, const QByteArray& b)
{
    // Both texts are split on newlines; a trailing newline gives each an empty last line, so it
    // never shows as a difference by itself.
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QByteArray x = la.value(i), y = lb.value(i);
        if (x != y)
            return "line " + std::to_string(i + 1) + ":\n  " + x.toStdString() + "\n  " + y.toStdString();
    }
    // Reached only when every line matches, which with the split above means the texts are equal.
    return "none";
}

// Everything a user could see change after an action.
struct TSnapshot {
    // Each field is something a user could notice; a step that changes any of them counts as
    // having done something.
    size_t Documents = 0;
    // Compared by address only, never dereferenced, so it stays valid to compare after the
    // document is gone.
    const void* Active = nullptr;
    // The active document's saved text, read through DocumentText so that taking the snapshot
    // leaves the modified mark as it was.
    QByteArray Text;
    bool Modified = false;
    int Selected = 0;
    int32_t Scale = 0;
    int ToolMode = 0;
    int HistoryIndex = 0, HistoryCount = 0;
    QString FileName, Title;
    int EditLayer = 0;
    const void* Creating = nullptr;
    bool Report = false;
    int ReportTab = 0;
    std::vector<int> ReportRows;
    bool GridShow = false, GridSnap = false;
    // Each MDI sub-window's geometry and window state, in creation order, so cascading, tiling or
    // minimising shows as a change.
    std::vector<std::pair<QRect, int>> Subs;
    // Each clipboard format's name followed by the MD5 of its data, so a new copy differs even
    // when the format list is the same.
    QByteArray Clipboard;
    QStringList Recent;
    // The listing of the session folder from FilesState, so a save that changes nothing else still
    // counts.
    QByteArray Files;
    // The defaulted comparison checks every field member by member.
    bool operator==(const TSnapshot&) const = default;
};

// Each seed is one test; the fixture builds a fresh main window, its own temporary folders and all
// dialog and feedback hooks, and every random choice comes from the one generator seeded with the
// seed.
class ProgramFuzz : public ::testing::TestWithParam<int> {
protected:
    // Rnd is seeded from the parameter in the member initialisers, so Pick is usable for the
    // options and hooks set up below.
    ProgramFuzz() : Rnd(static_cast<quint32>(GetParam()))
    {
        Trace = qEnvironmentVariableIsSet("VARNEX_PROGRAM_FUZZ_TRACE");
        // Settings looked up under XDG_CONFIG_HOME go to this fixture's own temporary folder; the
        // destructor unsets the variable again.
        qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
        // This is the first pick the fixture makes, so the seed alone decides this option.
        AppOptions.CreateNewDoc = Pick(2) == 0;
        // A fixed, unmaximised window gives the sub-window geometries in the snapshots a known
        // frame.
        AppOptions.FormMaximized = false;
        AppOptions.FormLeft = 0;
        AppOptions.FormTop = 0;
        AppOptions.FormWidth = 1100;
        AppOptions.FormHeight = 760;
        AppOptions.PrinterName.clear();
        // Errors and questions are counted in Messages, which lets an action that did nothing
        // visible pass when it told the user why.
        TUserFeedback::SetErrorHandler([this](const QString& m) { Said("error", m); });
        TUserFeedback::SetQuestionHandler([this](const QString& m, const QString&) {
            Said("question", m);
            // Each question is answered yes or no at random.
            return Pick(2) == 0;
        });
        // Beeps are counted apart from Messages, so a beep alone does not excuse an action that
        // changed nothing.
        TUserFeedback::SetBeepHandler([this] { ++Beeps; });
        // Records the document asked about in Asked, which Check uses to prove that a modified
        // document that closed was asked first; the answer is Yes, No or Cancel at random.
        Answers->AskSaveChanges = [this](QWidget* parent, const QString& text) {
            Said("asked", text);
            if (auto* child = qobject_cast<TfmChild*>(parent))
                Asked.insert(child);
            static const TSaveAnswer answers[] = {TSaveAnswer::Yes, TSaveAnswer::No, TSaveAnswer::Cancel};
            return answers[Pick(3)];
        };
        // Every replaced file dialog adds to Dialogs, so an action whose only effect was to open a
        // dialog is not flagged as idle.
        Answers->GetSaveFileName = [this](QWidget*, const QString&, const QString&) {
            ++Dialogs;
            return SavePath();
        };
        Answers->GetOpenFileName = [this](QWidget*, const QString&, const QString&) {
            ++Dialogs;
            return OpenPath();
        };
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Said("message", text); };
        // The comma operator counts the dialog and then answers accept or cancel at random.
        Answers->PrinterSetup = [this](QPrinter&, QWidget*) { return ++Dialogs, Pick(2) == 0; };
        Answers->PageSetup = [this](QPrinter&, QWidget*) { return ++Dialogs, Pick(2) == 0; };
        Answers->GetPdfFileName = [this](QWidget*, const QString&) {
            ++Dialogs;
            // One in three is cancelled with an empty name; the rest reuse three names, so files
            // get written over.
            return Pick(3) == 0 ? QString() : Dir.filePath(QStringLiteral("print%1.pdf").arg(Pick(3)));
        };
        Answers->GetExportFileName = [this](QWidget*, const QStringList&, QString& fileName, QString&) {
            ++Dialogs;
            if (Pick(3) == 0)
                return false;
            fileName = Dir.filePath(QStringLiteral("picture%1.png").arg(Pick(3)));
            return true;
        };
        Answers->GetReportFileName = [this](QWidget*, const QString& filter, const QString&, int& index) {
            ++Dialogs;
            // The chosen filter index stays within the filters: "A (*.a);;B (*.b)" splits into
            // two, so the index is 0 or 1.
            index = Pick(static_cast<int>(filter.split(QStringLiteral(";;")).size()));
            return Pick(3) == 0 ? QString() : Dir.filePath(QStringLiteral("report%1").arg(Pick(3)));
        };
        // Counts as a dialog and reports success without opening anything.
        Answers->OpenFile = [this](const QString&) { return ++Dialogs, true; };
        Answers->ShowReportMessage = [this](QWidget*, const QString& text, const QString&, const QString&) {
            Said("report message", text);
        };
        Answers->PrintDialog = [this](QPrinter&, QWidget*) { return ++Dialogs, Pick(2) == 0; };

        // Modal dialogs the answers above do not cover are answered by OK or
        // Cancel at random, from the dialog's own event loop.
        Closer.setInterval(2);
        QObject::connect(&Closer, &QTimer::timeout, [this] { CloseModal(); });
        Closer.start();

        // QFile::link makes a symbolic link; writing to /dev/full fails with no space left, so a
        // save picked onto full.vxm meets a failing write.
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/full"), Dir.filePath("full.vxm")));
        MakeHostileFiles();
        Window = std::make_unique<TfmMain20091225>();
        Window->show();
        Settle();
    }
    // The timer stops first so no dialog is closed during teardown, and the window goes before the
    // handlers are cleared, so anything it says while closing still reaches this fixture.
    ~ProgramFuzz() override
    {
        Closer.stop();
        Window.reset();
        TUserFeedback::SetErrorHandler(nullptr);
        TUserFeedback::SetQuestionHandler(nullptr);
        TUserFeedback::SetBeepHandler(nullptr);
        ResetPrinter();
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Gives 0 to n-1, and 0 for n of zero or less, so a count of zero never reaches bounded().
    int Pick(int n) { return n <= 0 ? 0 : static_cast<int>(Rnd.bounded(n)); }
    template <class T>
    const T& PickOf(const std::vector<T>& v)
    {
        // The index comes from Pick, so it is within the vector for any non-empty vector.
        return v[static_cast<size_t>(Pick(static_cast<int>(v.size())))];
    }

    // Every message goes to Log, whose last ten lines RandomSession prints on a failure.
    void Said(const char* kind, const QString& text)
    {
        ++Messages;
        Log << QStringLiteral("%1: %2").arg(QString::fromLatin1(kind), text);
        if (Trace)
            std::fprintf(stderr, "    %s: %s\n", kind, qPrintable(text));
    }

    // Only a visible QDialog that is the active modal widget is touched; otherwise this tick does
    // nothing.
    void CloseModal()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Closing a dialog counts in Dialogs like the hooked ones.
        ++Dialogs;
        const bool ok = Pick(2) == 0;
        Said(ok ? "dialog OK" : "dialog Cancel", QString::fromLatin1(dialog->metaObject()->className()));
        if (ok) {
            // With OK chosen, a button box's accept or yes button is clicked first, so the
            // dialog's own handlers for that button run.
            for (auto* box : dialog->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole ||
                        box->buttonRole(button) == QDialogButtonBox::YesRole) {
                        button->click();
                        return;
                    }
            for (auto* button : dialog->findChildren<QPushButton*>()) {
                // The '&' mnemonic marker is removed, so "&OK" matches "OK".
                const QString text = button->text().remove(QLatin1Char('&'));
                // Besides OK, the Russian forms of OK, Yes and Close and any default button count
                // as accepting; the button must also be visible and enabled.
                if (button->isVisible() && button->isEnabled() &&
                    (text == QLatin1String("OK") || text == QStringLiteral("ОК") || text == QStringLiteral("Ок") ||
                        text == QStringLiteral("Да") || text == QStringLiteral("Закрыть") || button->isDefault())) {
                    button->click();
                    return;
                }
            }
            // No accepting button was found, so the dialog is accepted directly.
            dialog->accept();
            return;
        }
        // With Cancel chosen, the dialog is rejected without looking for a button.
        dialog->reject();
    }

    // Builds files an open must cope with: empty, random bytes, text with an unclosed quote, NUL
    // bytes, a folder with the document extension, a path that does not exist, and an odd name
    // with quotes, shell characters and Cyrillic. Every path goes into Hostile.
    void MakeHostileFiles()
    {
        const auto write = [this](const QString& name, const QByteArray& bytes) {
            QFile file(Dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            Hostile << file.fileName();
        };
        write(QStringLiteral("empty.vxm"), {});
        QByteArray noise;
        // The noise uses its own generator derived from the seed, so making it takes no picks from
        // Rnd.
        QRandomGenerator noiseRnd(static_cast<quint32>(GetParam()) * 7919u);
        for (int i = 0; i < 4000; ++i)
            noise += static_cast<char>(noiseRnd.bounded(256));
        write(QStringLiteral("noise.vxm"), noise);
        // The quote in the name is never closed.
        write(QStringLiteral("text.vxm"), "document\n  object\n    Name = \"x\n  end\nend\n");
        write(QStringLiteral("nul.vxm"), QByteArray(64, '\0'));
        QDir(Dir.path()).mkdir(QStringLiteral("folder.vxm"));
        Hostile << Dir.filePath(QStringLiteral("folder.vxm"));
        Hostile << Dir.filePath(QStringLiteral("missing.vxm"));
        write(QStringLiteral("странное имя; $HOME 'x' \"y\" *?.vxm"), {});
    }

    // A file: one of the documents saved so far, now and then truncated, or a hostile one.
    QString OpenPath()
    {
        // With saved documents at hand, two picks in three reuse one of them.
        if (!Saved.isEmpty() && Pick(3) > 0) {
            const QString path = Saved[Pick(static_cast<int>(Saved.size()))];
            // One reuse in six is turned into a cut copy instead.
            if (Pick(6) == 0) {
                // A copy cut short.
                const QByteArray bytes = ReadFileBytes(path);
                // Only four cut names exist, so cut copies overwrite each other.
                const QString cut = Dir.filePath(QStringLiteral("cut%1.vxm").arg(Pick(4)));
                QFile file(cut);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(bytes.left(Pick(static_cast<int>(bytes.size()) + 1)));
                return cut;
            }
            return path;
        }
        // Otherwise one time in four the open is cancelled with an empty name, else a hostile file
        // is picked.
        return Pick(4) == 0 ? QString() : Hostile[Pick(static_cast<int>(Hostile.size()))];
    }

    QString SavePath()
    {
        // One in eight each gives cancel, a folder that does not exist, the /dev/full link, a
        // folder and a name without extension; the other three in eight give doc0 to doc5.
        switch (Pick(8)) {
        case 0: return {};
        case 1: return Dir.filePath(QStringLiteral("no-folder/x.vxm"));
        case 2: return Dir.filePath(QStringLiteral("full.vxm"));
        case 3: return Dir.filePath(QStringLiteral("folder.vxm"));
        // Check treats names with this Russian prefix for "without extension", like doc names, as
        // files of the program's own writing.
        case 4: return Dir.filePath(QStringLiteral("без расширения %1").arg(Pick(3)));
        default: return Dir.filePath(QStringLiteral("doc%1.vxm").arg(Pick(6)));
        }
    }

    // The document as its file would hold it, the modified mark left alone.
    QByteArray DocumentText(TFlexPanel* panel)
    {
        // The modified flag is kept and put back after the scratch save, so taking a snapshot does
        // not change what the snapshot records.
        const bool modified = panel->Modified;
        // The scratch file lies in Scratch, not Dir, so these saves never show in FilesState.
        const QString scratch = Scratch.filePath(QStringLiteral("scratch.vxm"));
        panel->SaveToFile(scratch);
        panel->Modified = modified;
        // Both this text and the file text in Check pass through WithoutViewSettings, so the two
        // compare alike.
        return WithoutViewSettings(ReadFileBytes(scratch));
    }

    // One line per file of the session folder with its name, size and modification time; a rewrite
    // of the same size still changes the time.
    QByteArray FilesState() const
    {
        QByteArray state;
        // The listing is not recursive and holds files only; System also lists entries that are
        // not regular files, such as the link to /dev/full.
        QDirIterator it(Dir.path(), QDir::Files | QDir::NoDotAndDotDot | QDir::System);
        QStringList lines;
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            lines << QStringLiteral("%1 %2 %3")
                         .arg(info.fileName())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch());
        }
        // Sorted so the iteration order does not change the result.
        lines.sort();
        return lines.join('\n').toUtf8();
    }

    // Without an active panel the document fields keep their defaults, so two snapshots with no
    // document compare only on the window-wide fields.
    TSnapshot Snapshot()
    {
        TSnapshot s;
        s.Documents = Window->Documents().size();
        s.Active = Window->ActiveDocument();
        if (TFlexPanel* panel = Window->ActivePanel()) {
            s.Text = DocumentText(panel);
            s.Modified = panel->Modified;
            s.Selected = panel->GetSelectedCount();
            s.Scale = panel->Scale();
            s.ToolMode = panel->ToolMode();
            s.HistoryIndex = panel->History()->ActionIndex();
            s.HistoryCount = panel->History()->GetActionCount();
        }
        if (TfmChild* child = Window->ActiveDocument()) {
            s.FileName = child->FileName();
            s.Title = child->windowTitle();
        }
        s.EditLayer = Window->EditLayer();
        s.Creating = Window->CreatingClass();
        s.Report = Window->ReportVisible();
        s.ReportTab = Window->ReportView()->CurrentTab();
        for (int i = 0; i < TReportLists::Count; ++i)
            s.ReportRows.push_back(Window->ReportLists()[i].Count());
        s.GridShow = AppOptions.GridShow;
        s.GridSnap = AppOptions.GridSnap;
        // Creation order keeps the list stable when only activation changes.
        for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            s.Subs.emplace_back(sub->geometry(), static_cast<int>(sub->windowState()));
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            for (const QString& format : data->formats())
                s.Clipboard += format.toUtf8() + QCryptographicHash::hash(data->data(format), QCryptographicHash::Md5);
        for (int i = 0; i < Window->RecentFiles().Count(); ++i)
            s.Recent << Window->RecentFiles().Get(i);
        s.Files = FilesState();
        return s;
    }

    // ---- the user's moves

    TfmChild* Active() { return Window->ActiveDocument(); }

    // A point on the active canvas: on a control now and then, else anywhere.
    QPoint CanvasPoint()
    {
        // Two times in three, when the active scheme has children, aims at a random point inside a
        // random child's rectangle.
        TfmChild* child = Active();
        QWidget* viewport = child->Canvas()->viewport();
        TFlexPanel* panel = child->Panel();
        TFlexCustomScheme* scheme = panel->ActiveScheme();
        if (scheme && scheme->GetChildCount() > 0 && Pick(3) > 0) {
            const TRect r = scheme->GetChild(Pick(scheme->GetChildCount()))->GetDocRect();
            // A child of zero width or height gives its left or top edge exactly.
            int32_t x = r.Left + (r.Width() > 0 ? Pick(r.Width()) : 0),
                    y = r.Top + (r.Height() > 0 ? Pick(r.Height()) : 0);
            // Converts the document point to viewport coordinates in place.
            panel->DocToClientXY(x, y);
            // A control scrolled out of view falls through to a point anywhere in the viewport.
            if (viewport->rect().contains(x, y))
                return {x, y};
        }
        // std::max keeps the count at least one for a viewport of no size.
        return {Pick(std::max(1, viewport->width())), Pick(std::max(1, viewport->height()))};
    }

    // A press, for a drag three moves, and a release at the target; the offset is -80 to 80 on
    // each axis.
    void MouseGesture(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool drag)
    {
        TfmChild* child = Active();
        if (!child)
            return;
        // The press can close the document, for example through a dialog, so the viewport is held
        // by a QPointer and checked before each later event.
        QPointer<QWidget> viewport = child->Canvas()->viewport();
        const QPoint from = CanvasPoint();
        QPoint to = from;
        if (drag)
            to += QPoint(Pick(161) - 80, Pick(161) - 80);
        QTest::mousePress(viewport, button, modifiers, from);
        if (drag && viewport) {
            for (int i = 1; i <= 3 && viewport; ++i) {
                // Moves at a third, two thirds and the whole way: from (100,100) to (160,40) they
                // land at (120,80), (140,60) and (160,40).
                const QPoint at = from + (to - from) * i / 3;
                // As a move sends it: no button changed, the dragging button held in the buttons.
                QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, button, modifiers);
                QApplication::sendEvent(viewport, &move);
            }
        }
        if (viewport)
            QTest::mouseRelease(viewport, button, modifiers, to);
    }

    // Pick(20) picks a move: 0 to 5 trigger an enabled action, so actions are three steps in ten;
    // 6 to 18 are the single moves below, and 19 closes the program.
    QString Step()
    {
        TfmChild* child = Active();
        const int what = Pick(20);
        switch (what) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: return TriggerSomeAction();
        case 6: {
            // A palette group, a class of it, and a click or a drag on the canvas.
            const int tag = Pick(12);
            // Tag 0 is the group whose checked state Check ties to no class being created.
            QToolButton* button = Window->PaletteButton(tag);
            if (!button->isEnabled())
                return QStringLiteral("palette %1 (disabled)").arg(tag);
            QTest::mouseClick(button, Qt::LeftButton);
            QComboBox* box = Window->ClassBox();
            // Only groups other than 0 pick a class, and then only half the time.
            if (tag > 0 && box->count() > 0 && Pick(2) == 0) {
                const int index = Pick(box->count());
                box->setCurrentIndex(index);
                // setCurrentIndex does not emit activated, so it is emitted as a user's pick
                // would.
                emit box->activated(index);
            }
            QString name = QStringLiteral("palette %1 class %2").arg(tag).arg(box->currentText());
            if (child && Pick(4) > 0) {
                MouseGesture(Qt::LeftButton, {}, Pick(2) == 0);
                name += QStringLiteral(" placed");
            }
            return name;
        }
        case 7:
        case 8:
            if (!child)
                return QStringLiteral("click (no document)");
            MouseGesture(Qt::LeftButton, Pick(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier, Pick(2) == 0);
            return QStringLiteral("left click/drag");
        case 9: {
            if (!child)
                return QStringLiteral("key (no document)");
            static const Qt::Key keys[] = {Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Alt, Qt::Key_Left, Qt::Key_Return};
            const Qt::Key key = keys[Pick(5)];
            QPointer<QWidget> canvas = child->Canvas();
            // Alt is held down over an Alt drag half the time, then released if the canvas still
            // exists.
            if (key == Qt::Key_Alt) {
                QTest::keyPress(canvas, key, Qt::AltModifier);
                if (Pick(2) == 0 && canvas)
                    MouseGesture(Qt::LeftButton, Qt::AltModifier, true);
                if (canvas)
                    QTest::keyRelease(canvas, key);
            } else {
                QTest::keyClick(canvas, key);
            }
            return QStringLiteral("key %1").arg(QKeySequence(key).toString());
        }
        case 10:
            if (!child)
                return QStringLiteral("middle (no document)");
            MouseGesture(Qt::MiddleButton, {}, true);
            return QStringLiteral("middle drag");
        case 11: {
            // Out-of-range, non-numeric, negative and empty entries; 12345678901 is beyond a
            // 32-bit int.
            static const char* texts[] = {"150", "75 %", "abc", "0", "99999", "-5", "", "1000", "5", "12345678901"};
            const QString text = QString::fromLatin1(texts[Pick(10)]);
            QComboBox* zoom = Window->ZoomBox();
            if (!zoom->isEnabled())
                return QStringLiteral("zoom box (disabled)");
            if (Pick(3) == 0) {
                const int index = Pick(zoom->count());
                zoom->setCurrentIndex(index);
                emit zoom->activated(index);
                return QStringLiteral("zoom box item %1").arg(zoom->itemText(index));
            }
            // Typing replaces the whole text; Return commits it and Escape abandons it, and while
            // the line edit keeps focus Check does not compare the zoom text.
            zoom->lineEdit()->setFocus();
            zoom->lineEdit()->selectAll();
            QTest::keyClicks(zoom->lineEdit(), text);
            QTest::keyClick(zoom->lineEdit(), Pick(4) == 0 ? Qt::Key_Escape : Qt::Key_Return);
            return QStringLiteral("zoom box typed '%1'").arg(text);
        }
        case 12: {
            const auto docs = Window->Documents();
            if (docs.empty())
                return QStringLiteral("switch (no document)");
            TfmChild* target = PickOf(docs);
            if (Pick(2) == 0)
                Window->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(target->parentWidget()));
            else
                Window->MdiArea()->activateNextSubWindow();
            return QStringLiteral("switch to %1").arg(target->windowTitle());
        }
        case 13: {
            const auto docs = Window->Documents();
            if (docs.empty())
                return QStringLiteral("close window (no document)");
            TfmChild* target = PickOf(docs);
            const QString title = target->windowTitle();
            // Closing through the sub-window takes the normal close path, so a modified document
            // may be asked about.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(target->parentWidget()))
                sub->close();
            return QStringLiteral("close window %1").arg(title);
        }
        case 14: {
            // A file handed over by a second start, or dropped on the window.
            const QString path = OpenPath();
            if (Pick(2) == 0) {
                Window->ReceiveHandOver(path);
                return QStringLiteral("hand over '%1'").arg(path);
            }
            // The drop event does not take the MIME data; sendEvent is handled before it returns,
            // so the data is deleted afterwards.
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(path)});
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(Window.get(), &drop);
            delete data;
            return QStringLiteral("drop '%1'").arg(path);
        }
        case 15: {
            // The canvas's pop-up menu and one of its shown items.
            if (!child)
                return QStringLiteral("popup (no document)");
            // A right click on the canvas; then one of the pop-up menu's visible, enabled items,
            // not separators, is picked.
            MouseGesture(Qt::RightButton, {}, false);
            QMenu* popup = Window->PopupMenu();
            std::vector<QAction*> items;
            for (QAction* a : popup->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                    items.push_back(a);
            QString name = QStringLiteral("popup");
            if (!items.empty() && Pick(3) > 0) {
                QAction* item = PickOf(items);
                name += QStringLiteral(" ") + item->objectName() + item->text();
                // The menu is hidden before the item runs so the action does not run with the menu
                // shown.
                popup->hide();
                item->trigger();
            }
            popup->hide();
            return name;
        }
        case 16:
            if (!child)
                return QStringLiteral("double click (no document)");
            {
                // As the window system sends it: press, release, double click, release.
                const QPoint at = CanvasPoint();
                QPointer<QWidget> viewport = child->Canvas()->viewport();
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
                if (viewport) {
                    QMouseEvent dbl(
                        QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
                    QApplication::sendEvent(viewport, &dbl);
                }
                if (viewport)
                    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
            }
            return QStringLiteral("double click");
        case 17: {
            if (!child)
                return QStringLiteral("select (no document)");
            TFlexPanel* panel = child->Panel();
            // Half the time, with an active scheme, selects each child whose layer exists and is
            // selectable.
            if (Pick(2) == 0 && panel->ActiveScheme()) {
                // Everything of the editable layer, as a rubber band over the sheet would.
                panel->BeginSelectionUpdate();
                for (TFlexControl* c : panel->ActiveScheme()->Children())
                    if (c->Layer() && c->Layer()->IsSelectable())
                        panel->Select(c);
                panel->EndSelectionUpdate();
                return QStringLiteral("select all");
            }
            panel->UnselectAll();
            return QStringLiteral("unselect all");
        }
        case 18: Window->acFileNew->trigger(); return QStringLiteral("new document");
        // Step 19: closing the program; a refusal must be explained by a message or by a gesture
        // in progress.
        default: {
            // The program closed: it stays when a question is answered Cancel.
            const int asked = Messages;
            bool drawing = false;
            for (TfmChild* c : Window->Documents())
                drawing = drawing || c->Panel()->InGesture();
            const bool closed = Window->close();
            EXPECT_TRUE(closed || Messages > asked || drawing) << "the program stayed and did not say why";
            if (closed) {
                Settle();
                EXPECT_TRUE(Window->Documents().empty()) << "the program closed with documents open";
                // A fresh window replaces the closed one, and the session goes on with the same
                // generator.
                Window = std::make_unique<TfmMain20091225>();
                Window->show();
            }
            return closed ? QStringLiteral("program closed and started again") : QStringLiteral("program stays");
        }
        }
    }

    // Picks one enabled action at random and, when nothing else explains it, requires the snapshot
    // after it to differ from the snapshot before.
    QString TriggerSomeAction()
    {
        // Enabled states are refreshed first so the list matches the window now.
        Window->UpdateInterface();
        std::vector<QAction*> enabled;
        for (QAction* a : Window->Actions())
            if (a->isEnabled() && a != Window->acFileExit)
                enabled.push_back(a);
        // The five recent-file items join the list when visible and enabled.
        for (int i = 0; i < 5; ++i)
            if (Window->RecentItem(i)->isVisible() && Window->RecentItem(i)->isEnabled())
                enabled.push_back(Window->RecentItem(i));
        QAction* action = PickOf(enabled);
        const QString name = action->objectName();
        const TSnapshot before = Snapshot();
        const int messages = Messages, dialogs = Dialogs;
        action->trigger();
        Settle();
        // Copy is exempt from the change check below, so it has to prove itself by enabling Paste.
        if (action == Window->acEditCopy) {
            Window->UpdateInterface();
            EXPECT_TRUE(Window->acEditPaste->isEnabled()) << "a copy does not enable the paste";
        }
        // (A run again over the same scheme shows the same report.)
        const bool rerun = action == Window->acToolsRun && before.Report;
        // Excused: a change in the document count, a message, a dialog, an action allowed to be
        // idle, or a run repeated over a shown report.
        if (Window->Documents().size() == before.Documents && Messages == messages && Dialogs == dialogs &&
            !IdleAllowed.contains(name) && !rerun) {
            const TSnapshot after = Snapshot();
            EXPECT_FALSE(after == before)
                << name.toStdString() << " was enabled and did nothing; history " << before.HistoryIndex << " of "
                << before.HistoryCount << ", hint " << action->toolTip().toStdString() << ", selected "
                << before.Selected << ", tool mode " << before.ToolMode;
        }
        return QStringLiteral("action ") + name;
    }

    // ---- the checks after each step

    struct TBefore {
        // The raw address is kept to look up in Asked after the window is deleted; Child goes null
        // then, and Modified is the mark at the step's start.
        const void* Address;
        QPointer<TfmChild> Child;
        bool Modified;
    };

    // Runs after every step; before lists the documents open when the step began.
    void Check(const QString& step, const std::vector<TBefore>& before)
    {
        Window->UpdateInterface();
        const std::vector<TfmChild*> docs = Window->Documents();
        std::set<TFlexPanel*> panels;
        for (TfmChild* c : docs)
            panels.insert(c->Panel());
        const std::string where = step.toStdString();

        // A document that went was asked about if it was modified.
        for (const TBefore& b : before) {
            // A document counts as gone when it was deleted or is closing; Asked is cleared at
            // each step start, so only a question of this step counts.
            if (b.Modified && (!b.Child || b.Child->IsClosing())) {
                EXPECT_TRUE(Asked.count(b.Address) > 0) << where << ": a modified document closed unasked";
            }
        }

        // Nothing refers to a closed document.
        if (TFlexPanel* panel = Window->ActivePanel()) {
            EXPECT_TRUE(panels.count(panel)) << where << ": the active panel is not of an open document";
        }
        if (TFlexPanel* panel = Window->Inspector()->Panel()) {
            EXPECT_TRUE(panels.count(panel)) << where << ": the inspector shows a closed document";
        }
        for (int i = 0; i < TReportLists::Count; ++i) {
            const TReportList& list = Window->ReportLists()[i];
            if (list.Count() > 0) {
                // A report list with rows must name a panel of an open document.
                EXPECT_TRUE(list.Panel() && panels.count(list.Panel()))
                    << where << ": report list " << i << " has rows of a closed document";
            }
        }
        if (docs.empty()) {
            EXPECT_EQ(Window->ActivePanel(), nullptr) << where;
        }

        // The undo and redo hints follow the history.
        TFlexPanel* panel = Window->ActivePanel();
        THistory* history = panel ? panel->History() : nullptr;
        const bool gesture = panel && panel->InGesture();
        // Undo is enabled exactly when the history has a step at or before its index and no
        // gesture runs; with three steps at index 2 Undo is on and Redo off, and after one undo
        // Redo turns on.
        EXPECT_EQ(Window->acEditUndo->isEnabled(), history && history->ActionIndex() >= 0 && !gesture) << where;
        EXPECT_EQ(Window->acEditRedo->isEnabled(),
            history && history->ActionIndex() + 1 < history->GetActionCount() && !gesture)
            << where;
        for (QAction* a : {Window->acEditUndo, Window->acEditRedo}) {
            // An empty pair of quotes in the hint would mean a step with no name.
            EXPECT_FALSE(a->toolTip().contains(QStringLiteral("\"\""))) << where << ": " << a->toolTip().toStdString();
            if (a->isEnabled()) {
                EXPECT_NE(a->toolTip(), a->text()) << where << ": the hint does not name the step";
            }
        }
        // The zoom box and the palette follow the active document.
        if (panel && !Window->ZoomBox()->lineEdit()->hasFocus()) {
            // The zoom box reads the scale and " %": a scale of 150 shows "150 %".
            EXPECT_EQ(Window->ZoomBox()->currentText(), QStringLiteral("%1 %").arg(panel->Scale())) << where;
        }
        EXPECT_EQ(Window->PaletteButton(0)->isChecked(), Window->CreatingClass() == nullptr) << where;

        // A document not marked modified is what its file holds, and that
        // file loads back to the same text.
        for (TfmChild* c : docs) {
            // (Files of the program's own writing: the hostile ones need not be in its form.)
            const QString fileName = QFileInfo(c->FileName()).fileName();
            // Skips modified documents and any file not named by SavePath's doc or no-extension
            // names, such as cut copies and hostile files.
            if (c->Panel()->Modified ||
                !(fileName.startsWith(QLatin1String("doc")) || fileName.startsWith(QStringLiteral("без расширения"))))
                continue;
            const QFileInfo info(c->FileName());
            // The key is path, size and time, so each version of a file is loaded back once, and a
            // rewrite is loaded again.
            const QString key = QStringLiteral("%1 %2 %3")
                                    .arg(c->FileName())
                                    .arg(info.size())
                                    .arg(info.lastModified().toMSecsSinceEpoch());
            const QByteArray text = DocumentText(c->Panel());
            const QByteArray file = WithoutViewSettings(ReadFileBytes(c->FileName()));
            EXPECT_TRUE(text == file) << where << ": " << c->windowTitle().toStdString()
                                      << " is not marked modified but differs from its file: "
                                      << FirstDifference(text, file);
            if (Loaded.contains(key))
                continue;
            Loaded.insert(key);
            // The file is loaded into a new panel outside the window, and its text must match the
            // file's.
            std::unique_ptr<TFlexPanel> fresh = CreateDocumentPanel();
            try {
                fresh->LoadFromFile(c->FileName());
                TfmMain20091225::CreateDocumentLayers(fresh.get(), false);
                const QByteArray again = DocumentText(fresh.get());
                EXPECT_TRUE(again == file) << where << ": " << c->FileName().toStdString()
                                           << " does not load back to its text: " << FirstDifference(again, file);
            } catch (const Exception& e) {
                // A load that throws counts as a failure.
                ADD_FAILURE() << where << ": a saved file does not load: " << e.Message().toStdString();
            }
            // Files that passed join Saved, which OpenPath reuses.
            if (!Saved.contains(c->FileName()))
                Saved << c->FileName();
        }
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    const varnex::test::TOptionsReset Reset;
    TDialogAnswers Answers;
    // Three folders: settings, the session's files, and the scratch saves kept out of the session
    // folder's listing.
    QTemporaryDir Config, Dir, Scratch;
    QRandomGenerator Rnd;
    QTimer Closer;
    bool Trace = false;
    int Messages = 0, Dialogs = 0, Beeps = 0;
    QStringList Log, Hostile, Saved;
    QSet<QString> Loaded;
    std::set<const void*> Asked;
    // Actions that may rightly change nothing: arranging windows already so
    // arranged, a line already routed, a layer already the one edited.
    const QStringList IdleAllowed = {
        QStringLiteral("acWindowCascade"),
        QStringLiteral("acWindowTileHorizontal"),
        QStringLiteral("acWindowTileVertical"),
        QStringLiteral("acWindowArrange"),
        QStringLiteral("acWindowMinimizeAll"),
        QStringLiteral("acToolsLines"),
        QStringLiteral("acViewEditData"),
        QStringLiteral("acViewEditRamki"),
        QStringLiteral("acViewEditBackground"),
        QStringLiteral("acReportViewControl"),
        // (Copying what the clipboard holds already: checked by the paste it enables.)
        QStringLiteral("acEditCopy"),
    };
    // Declared last; the destructor resets it itself before the handlers are cleared.
    std::unique_ptr<TfmMain20091225> Window;
};

// Runs the steps, checks after each, and stops at the first failure with the last messages
// printed.
TEST_P(ProgramFuzz, RandomSession)
{
    // 90 steps unless VARNEX_PROGRAM_FUZZ_STEPS gives a positive number.
    const int steps = EnvInt("VARNEX_PROGRAM_FUZZ_STEPS", 90);
    for (int step = 0; step < steps; ++step) {
        std::vector<TBefore> before;
        for (TfmChild* c : Window->Documents())
            before.push_back({c, c, c->Panel()->Modified});
        Asked.clear();
        const QString name = Step();
        Settle();
        if (Trace)
            std::fprintf(stderr, "seed %d step %d: %s (tool mode %d)\n", GetParam(), step, qPrintable(name),
                Window->ActivePanel() ? Window->ActivePanel()->ToolMode() : -1);
        Check(QStringLiteral("seed %1 step %2 %3").arg(GetParam()).arg(step).arg(name), before);
        if (HasFailure()) {
            std::fprintf(stderr, "last messages:\n");
            // The last ten lines, or all of them when there are fewer.
            for (const QString& line : Log.mid(std::max<qsizetype>(0, Log.size() - 10)))
                std::fprintf(stderr, "  %s\n", qPrintable(line));
            return;
        }
    }
    // The program closed with No to every question it asks, a line being
    // drawn ended first.
    Answers->AskSaveChanges = [](QWidget*, const QString&) { return TSaveAnswer::No; };
    // Escape ends a gesture in progress, which could otherwise hold the close.
    for (TfmChild* c : Window->Documents())
        if (c->Panel()->InGesture())
            QTest::keyClick(c->Canvas(), Qt::Key_Escape);
    Window->close();
    Settle();
    EXPECT_TRUE(Window->Documents().empty());
}

// Runs the seeds from the first seed up to one less than first plus count; by default seeds 1, 2
// and 3.
INSTANTIATE_TEST_SUITE_P(Seeds, ProgramFuzz,
    ::testing::Range(EnvInt("VARNEX_PROGRAM_FUZZ_FIRST_SEED", 1),
        EnvInt("VARNEX_PROGRAM_FUZZ_FIRST_SEED", 1) + EnvInt("VARNEX_PROGRAM_FUZZ_SEEDS", 3)));

} // namespace
