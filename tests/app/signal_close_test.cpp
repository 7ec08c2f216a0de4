// The end on SIGTERM, SIGINT and SIGHUP inside this process: the handlers,
// their pipe to the event loop and their taking back from the database
// client; the close that keeps unsaved documents in copies and asks nothing.
#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/end_signals.h"
#include "app/shell/signal_close.h"
#include "database/fb_engine.h"
#include "platform/streams.h"
#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "tests/locked_folder.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/flex_tool_types.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

using namespace varnex;
using namespace varnex::test;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The handlers for one test; the signals' default actions afterwards.
struct THandlers {
    THandlers() { Installed = TEndSignals::InstallHandlers(); }
    ~THandlers() { TEndSignals::RemoveHandlers(); }
    bool Installed;
};

TEST(EndSignals, SignalsThatComeTogetherAreOneRequestToTheEventLoop)
{
    for (const int first : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(first);
        const THandlers handlers;
        ASSERT_TRUE(handlers.Installed);
        ASSERT_TRUE(TEndSignals::HandlersInstalled());
        TEndSignals endSignals;
        std::vector<int> received;
        endSignals.OnSignal = [&](int signal) { received.push_back(signal); };
        // A logout: SIGTERM and SIGHUP at once; a closed terminal: SIGHUP twice.
        std::raise(first);
        std::raise(SIGHUP);
        std::raise(first);
        ASSERT_TRUE(WaitFor([&] { return !received.empty(); }));
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(received, std::vector<int>({first}));
    }
}

// A signal that comes after the first one's moment while the program still
// runs ends the process at once, with the signal's own status; the signals
// of one moment do not. (In a child process, which does nothing but this.)
TEST(EndSignals, ASecondSignalWhileEndingEndsTheProcessAtOnce)
{
    const struct {
        int Second;
        int DelayMs;
        int KilledBy; // 0: the child ends by itself
    } cases[] = {
        {SIGTERM, 0, 0},
        {SIGHUP, 0, 0},
        {SIGINT, TEndSignals::BurstMs + 300, SIGINT},
        {SIGTERM, TEndSignals::BurstMs + 300, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Second << " after " << c.DelayMs << " ms");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!TEndSignals::InstallHandlers())
                ::_exit(2);
            ::raise(SIGTERM);
            const timespec delay{c.DelayMs / 1000, (c.DelayMs % 1000) * 1000000L};
            ::nanosleep(&delay, nullptr);
            ::raise(c.Second);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.KilledBy) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.KilledBy) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }
}

// The database client puts handlers of its own on SIGTERM and SIGINT at its
// first attachment (which keep the program running); the program's are put
// back and a signal reaches the event loop again.
TEST(EndSignals, TheHandlersAreTakenBackFromTheDatabaseClient)
{
    const THandlers handlers;
    ASSERT_TRUE(handlers.Installed);
    QTemporaryDir dir;
    {
        // Even an attachment that fails puts the client's handlers in place.
        TFbEngineAttachment engine;
        EXPECT_FALSE(engine.Attach(
            QFile::encodeName(dir.filePath(QStringLiteral("none.fdb"))).toStdString(), "SYSDBA", "masterkey"));
    }
    TEndSignals::KeepHandlers();
    ASSERT_TRUE(TEndSignals::HandlersInstalled());
    EXPECT_FALSE(TEndSignals::KeepHandlers()) << "nothing more to put back";
    TEndSignals endSignals;
    int received = 0;
    endSignals.OnSignal = [&](int signal) { received = signal; };
    std::raise(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return received == SIGTERM; }));
}

TEST(SignalClose, TheCopysNameTellsTheDocumentAndTheMoment)
{
    const QDateTime moment(QDate(2026, 12, 14), QTime(5, 31, 7));
    EXPECT_EQ(TSignalClose::CopyName(QStringLiteral("Участок 3"), moment),
        QStringLiteral("Участок 3 (не сохранено 2026-12-14 05-31-07).vxm"));
    EXPECT_EQ(TSignalClose::CopyName(QStringLiteral("a.b"), moment, 2),
        QStringLiteral("a.b (не сохранено 2026-12-14 05-31-07) 2.vxm"));
    // A window's title is no path.
    EXPECT_EQ(TSignalClose::CopyName(QStringLiteral("../x/\ny"), moment),
        QStringLiteral("_x__y (не сохранено 2026-12-14 05-31-07).vxm"));
}

class SignalCloseTest : public ::testing::Test, public TMainWindowFixture {
protected:
    SignalCloseTest()
    {
        SavedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", Data.path().toLocal8Bit());
        Answers->AskSaveChanges = [this](QWidget*, const QString&) {
            ++Questions;
            return TSaveAnswer::Cancel;
        };
    }
    ~SignalCloseTest() override
    {
        Window.reset();
        TUserFeedback::SetQuestionHandler(nullptr);
        if (SavedDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", SavedDataHome);
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // A document of one box at the left edge.
    QString DocumentFile(const QString& path)
    {
        TFlexPanel panel;
        auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
        box->SetDocRect({0, 0, 5000, 5000});
        panel.SaveToFile(path);
        return path;
    }
    // The folder of the copies that have no place beside their file.
    static QString UnsavedFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/unsaved");
    }
    // The program's wiring: the signal pipe, its handlers, the close.
    struct TEnd {
        explicit TEnd(TfmMain20091225& window) : Close(window)
        {
            Close.TopLoopLevel = 0; // the tests run the loop without exec
            Close.OnFinished = [this] { Finished = true; };
            Signals.OnSignal = [this](int) { Close.Begin(); };
        }
        THandlers Handlers;
        TEndSignals Signals;
        TSignalClose Close;
        bool Finished = false;
    };

    // The one copy kept holds the document with its box moved to 70000, the
    // edit made before the end.
    static void ExpectOneCopyWithTheEdit(const TSignalClose& close)
    {
        ASSERT_EQ(close.KeptCopies().size(), 1);
        TFlexPanel kept;
        kept.LoadFromFile(close.KeptCopies()[0]);
        ASSERT_EQ(kept.ActiveScheme()->GetChildCount(), 1);
        EXPECT_EQ(kept.ActiveScheme()->GetChild(0)->GetLeft(), 70000);
    }

    QTemporaryDir Dir;
    QTemporaryDir Data;
    QByteArray SavedDataHome;
    int Questions = 0;
};

// A document with unsaved edits is written, as it is, to a copy of its own
// beside its file (in the program's data folder when that folder takes none,
// or when the document has no file yet); its own file stays as it was; the
// window closes without a question.
TEST_F(SignalCloseTest, UnsavedDocumentsAreKeptInCopiesAndNothingIsAsked)
{
    enum TWhere { Beside, LockedFolder, NewDocument };
    for (const TWhere where : {Beside, LockedFolder, NewDocument}) {
        SCOPED_TRACE(where);
        ShowWindow();
        const QString folder = Path(QStringLiteral("f%1").arg(where));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString clean = DocumentFile(folder + QStringLiteral("/clean.vxm"));
        const QString edited = DocumentFile(folder + QStringLiteral("/Участок 3.vxm"));
        const QByteArray editedBytes = ReadFileBytes(edited);
        ASSERT_NE(Window->OpenDocument(clean), nullptr);
        TfmChild* child = where == NewDocument ? Window->OpenDocument(QString()) : Window->OpenDocument(edited);
        ASSERT_NE(child, nullptr);
        TFlexPanel* panel = child->Panel();
        if (where == NewDocument)
            TFlexBox::Create(panel, panel->ActiveScheme(), panel->ActiveLayer())->SetDocRect({0, 0, 5000, 5000});
        panel->ActiveScheme()->GetChild(0)->SetLeft(70000);
        ASSERT_TRUE(panel->Modified);
        const QString title = child->windowTitle();
        std::unique_ptr<TLockedFolder> locked;
        if (where == LockedFolder) {
            locked = std::make_unique<TLockedFolder>(folder);
            if (!locked->Locked())
                GTEST_SKIP() << "no folder can be locked here";
        }

        TEnd end(*Window);
        std::raise(SIGTERM);
        ASSERT_TRUE(WaitFor([&] { return end.Finished; }));
        Settle();
        locked.reset();

        EXPECT_EQ(Questions, 0);
        EXPECT_FALSE(Window->isVisible());
        EXPECT_TRUE(Window->Documents().empty());
        EXPECT_EQ(ReadFileBytes(edited), editedBytes) << "the document's own file is not written";
        ASSERT_EQ(end.Close.KeptCopies().size(), 1) << "only the edited document";
        const QFileInfo copy(end.Close.KeptCopies()[0]);
        EXPECT_EQ(copy.absolutePath(), where == Beside ? QFileInfo(folder).absoluteFilePath() : UnsavedFolder());
        const QString stem = where == NewDocument ? title : QStringLiteral("Участок 3");
        EXPECT_TRUE(copy.fileName().startsWith(stem + QStringLiteral(" (не сохранено ")))
            << copy.fileName().toStdString();
        EXPECT_TRUE(copy.fileName().endsWith(QStringLiteral(").vxm"))) << copy.fileName().toStdString();
        TFlexPanel kept;
        kept.LoadFromFile(copy.filePath());
        ASSERT_EQ(kept.ActiveScheme()->GetChildCount(), 1);
        EXPECT_EQ(kept.ActiveScheme()->GetChild(0)->GetLeft(), 70000);
        // The user finds it at the top of the recent files, and is told of it
        // at the next start (the options keep it until then).
        EXPECT_TRUE(Window->RecentFiles().RecentList().contains(copy.filePath()));
        EXPECT_EQ(AppOptions.RescuedCopies, QStringList{copy.filePath()});
        EXPECT_EQ(AppOptions.RescuedDocuments,
            QStringList{where == NewDocument ? title : QFileInfo(edited).canonicalFilePath()});
        AppOptions.RescuedCopies.clear();
        AppOptions.RescuedDocuments.clear();
        Window.reset();
    }
}

// The close question is on the screen when the signal comes: it is closed
// (as Cancel), the work that asked it finishes, and then the program keeps
// the document and ends all the same.
TEST_F(SignalCloseTest, AQuestionOnTheScreenDoesNotHoldTheEnd)
{
    ShowWindow();
    const QString edited = DocumentFile(Path(QStringLiteral("edited.vxm")));
    TfmChild* child = Window->OpenDocument(edited);
    ASSERT_NE(child, nullptr);
    child->Panel()->ActiveScheme()->GetChild(0)->SetLeft(70000);
    bool asked = false;
    Answers->AskSaveChanges = [&](QWidget* parent, const QString& text) {
        asked = true;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Varnex"), text,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        QTimer::singleShot(50, [] { std::raise(SIGTERM); });
        const int answer = box.exec();
        return answer == QMessageBox::Yes  ? TSaveAnswer::Yes
               : answer == QMessageBox::No ? TSaveAnswer::No
                                           : TSaveAnswer::Cancel;
    };
    TEnd end(*Window);
    QTimer::singleShot(0, Window.get(), [this] { Window->close(); });
    ASSERT_TRUE(WaitFor([&] { return end.Finished; }));
    Settle();
    EXPECT_TRUE(asked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Window->Documents().empty());
    ExpectOneCopyWithTheEdit(end.Close);
}

// The signal comes while a long load keeps the event loop waiting: the load
// stops (its document is not opened, and no error is shown for it), and the
// program ends as at any other time, keeping the other document's edits.
TEST_F(SignalCloseTest, ALoadInProgressStopsAndTheEndKeepsTheOtherDocuments)
{
    ShowWindow();
    const QString edited = DocumentFile(Path(QStringLiteral("edited.vxm")));
    TfmChild* child = Window->OpenDocument(edited);
    ASSERT_NE(child, nullptr);
    child->Panel()->ActiveScheme()->GetChild(0)->SetLeft(70000);
    // A document of many read buffers.
    const QString large = Path(QStringLiteral("large.vxm"));
    {
        TFlexPanel panel;
        for (int i = 0; i < 3000; ++i)
            TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer())->SetDocRect({i, 0, i + 5000, 5000});
        panel.SaveToFile(large);
    }
    ASSERT_GT(QFileInfo(large).size(), 4 * 65536);
    Errors.clear();
    TEnd end(*Window);
    // The signal is taken while the program works: the load reads with the
    // request already made (the event loop sees it only after the load).
    std::raise(SIGTERM);
    EXPECT_EQ(Window->OpenDocument(large), nullptr);
    EXPECT_EQ(Window->Documents().size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return end.Finished; }));
    Settle();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Questions, 0);
    EXPECT_TRUE(Window->Documents().empty());
    ExpectOneCopyWithTheEdit(end.Close);
    // Taken by the event loop, the request stops no later load.
    TFlexPanel again;
    EXPECT_NO_THROW(again.LoadFromFile(large));
}

} // namespace

namespace {

// A point of a figure being dragged (the mouse button still down, as when a
// line is being drawn) keeps a document window from closing; the end takes
// the drag back and closes all the same, keeping the edits made before it.
TEST_F(SignalCloseTest, ADragInProgressDoesNotHoldTheEnd)
{
    ShowWindow();
    const QString edited = DocumentFile(Path(QStringLiteral("dragged.vxm")));
    TfmChild* child = Window->OpenDocument(edited);
    ASSERT_NE(child, nullptr);
    TFlexPanel* panel = child->Panel();
    panel->ActiveScheme()->GetChild(0)->SetLeft(70000);
    // A curve being drawn with the mouse: pressed, moved, not yet released.
    panel->SetCreatingControlClass(ControlClassOf<TFlexCurve>());
    panel->MouseDown(mbLeft, {}, 200, 200);
    panel->MouseMove({}, 260, 240);
    ASSERT_EQ(panel->ToolMode(), ftmPointEditing);
    ASSERT_TRUE(panel->InGesture());
    TEnd end(*Window);
    std::raise(SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return end.Finished; }));
    Settle();
    EXPECT_EQ(Questions, 0);
    EXPECT_TRUE(Window->Documents().empty());
    // The edit before the curve; the curve itself was taken back.
    ExpectOneCopyWithTheEdit(end.Close);
}

} // namespace
