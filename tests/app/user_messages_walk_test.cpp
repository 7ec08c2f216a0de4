// Every refusal and error the program shows on its usual paths, recorded as
// the user would read it: Russian (no word of Latin letters except in the
// quoted file names and values), naming the file, value or database it is
// about, the original words kept in the details.

#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "inspector_frame_grid.h"
#include "locked_folder.h"
#include "platform/streams.h"
#include "platform/user_messages.h"
#include "tests/support/platform/latin_words.h"
#include "reference_db_copy.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_flex_panel.h"
#include "shapes/flex_box.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Lets gtest print a QString as quoted UTF-8 text in failure output instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

bool HasCyrillic(const QString& text)
{
    // A single Cyrillic letter anywhere is enough to return true.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Every message shown, with its details.
class TRecordedMessages {
public:
    TRecordedMessages()
    {
        // Every message sent through the handler is appended to Shown. The destructor installs
        // nullptr, so the handler never calls into a recorder that is gone.
        SetUserMessageHandler([this](const TUserMessage& m) { Shown << m; });
    }
    ~TRecordedMessages() { SetUserMessageHandler(nullptr); }
    // Copying is deleted because the handler captures this; a copy would leave the handler writing
    // into the original.
    TRecordedMessages(const TRecordedMessages&) = delete;
    TRecordedMessages& operator=(const TRecordedMessages&) = delete;

    // The one message shown since the last call: Russian, naming what it
    // must name.
    void ExpectOne(const QString& names, const char* what)
    {
        SCOPED_TRACE(what);
        // Exactly one message must be waiting. takeFirst then removes it, so one extra message in
        // a case makes the next ExpectOne fail.
        ASSERT_EQ(Shown.size(), 1);
        const TUserMessage m = Shown.takeFirst();
        EXPECT_TRUE(HasCyrillic(m.Text)) << m.Text.toStdString();
        EXPECT_TRUE(m.Text.contains(names)) << m.Text.toStdString() << "\nshould name: " << names.toStdString();
        // File names may hold Latin letters, wherever they stand.
        const QString words = QString(m.Text).remove(names);
        // Every occurrence of names is removed first, so Latin letters inside a quoted file name
        // or value are allowed, but any other Latin word fails.
        EXPECT_EQ(LatinWords(words), QStringList()) << m.Text.toStdString();
        // A message containing the phrase 'Ошибка программы' (program error) is rejected here.
        EXPECT_FALSE(m.Text.contains(QStringLiteral("Ошибка программы"))) << m.Text.toStdString();
        // Texts keeps each accepted text in order, so a test can check further wording through
        // Texts.back().
        Texts << m.Text;
    }

    QList<TUserMessage> Shown;
    QStringList Texts;
};

// A document file written by the editor.
QByteArray DocumentBytes(const QString& scratch)
{
    TFlexPanel panel;
    for (int i = 0; i < 3; ++i) {
        auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
        // The three boxes are 5000 units square and 10000 apart: box 0 spans 0..5000 and box 2
        // spans 20000..25000. Box 0's left edge is therefore 0, which is the value the bad-value
        // case replaces.
        box->SetDocRect({10000 * i, 0, 10000 * i + 5000, 5000});
        box->SetName(QStringLiteral("Box%1").arg(i));
    }
    panel.SaveToFile(scratch);
    return ReadFileBytes(scratch);
}

class UserMessagesWalkTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    UserMessagesWalkTest()
    {
        // The Save As dialog answers with SaveAsPath, so each case picks its target by setting
        // that field before calling SaveDocument.
        Answers->GetSaveFileName = [this](QWidget*, const QString&, const QString&) { return SaveAsPath; };
        // Messages shown through the dialog also go into Shown, with empty details, so ExpectOne
        // counts both routes alike.
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) {
            Recorded.Shown << TUserMessage{text, QString()};
        };
        ShowWindow();
    }
    // The window goes in the destructor body, before Recorded, SaveAsPath and Dir are destroyed.
    // Anything it shows or asks while closing therefore still finds those members alive.
    ~UserMessagesWalkTest() override { Window.reset(); }

    QTemporaryDir Dir;
    QString SaveAsPath;
    TRecordedMessages Recorded;
};

} // namespace

// Damaged documents, some under hostile names: the message names the file
// and says it is damaged.
TEST_F(UserMessagesWalkTest, DamagedDocuments)
{
    const QByteArray good = DocumentBytes(Dir.filePath(QStringLiteral("good.vxm")));
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(59);
    for (char& c : noise)
        c = static_cast<char>(random.bounded(256));
    const struct {
        const char* What;
        const char* Name;
        QByteArray Bytes;
        // Only the bad-value case opens. The rest return nullptr but still show one message each.
        bool Opens; // partly read: opened, with what was passed over told
    } cases[] = {
        {"cut in half", "схема.vxm", good.left(good.size() / 2), false},
        {"random bytes", "шум.vxm", noise, false},
        {"binary form cut", "binary.vxm", "flexbinary\r\n" + noise.left(40), false},
        {"text with a bad value", "значение.vxm", QByteArray(good).replace("Left = 0", "Left = abc"), true},
        {"name with placeholders", "%1 %2 \"кавычки\".vxm", good.left(good.size() / 3), false},
        {"name with a line break", "две\nстроки.vxm", noise.left(100), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = Dir.filePath(QString::fromUtf8(c.Name));
        WriteFileBytes(path, c.Bytes);
        EXPECT_EQ(Window->OpenDocument(path) != nullptr, c.Opens);
        // The message must quote the canonical path between « and ». For the placeholder case this
        // means '%1 %2' must appear literally rather than being replaced.
        Recorded.ExpectOne(QStringLiteral("«") + QFileInfo(path).canonicalFilePath() + QStringLiteral("»"), c.What);
    }
}

// A document saved where nothing can be written: the message names the
// file and says why.
TEST_F(UserMessagesWalkTest, SavingWhereNothingCanBeWritten)
{
    QDir(Dir.path()).mkdir(QStringLiteral("закрыта"));
    const QString folder = Dir.filePath(QStringLiteral("закрыта"));
    // An empty path opens a new, unsaved document.
    TfmChild* child = Window->OpenDocument(QString());
    ASSERT_NE(child, nullptr);
    const struct {
        const char* What;
        QString Path;
    } cases[] = {
        {"missing folder", Dir.filePath(QStringLiteral("нет такой/схема.vxm"))},
        {"a folder in the way", Dir.filePath(QStringLiteral("папка.vxm"))},
    };
    // This folder is created after the cases, and it makes the second case's save target a
    // directory.
    QDir(Dir.path()).mkdir(QStringLiteral("папка.vxm"));
    for (const auto& c : cases) {
        SaveAsPath = c.Path;
        EXPECT_FALSE(Window->SaveDocument(child, true));
        // Only the opening « and the path are required for these two cases.
        Recorded.ExpectOne(QStringLiteral("«") + SaveAsPath, c.What);
    }
    test::TLockedFolder locked(folder);
    // If the folder cannot be locked, only this last case is skipped; the two cases above have
    // already run.
    if (!locked.Locked())
        GTEST_SKIP() << "the folder cannot be locked here";
    SaveAsPath = folder + QStringLiteral("/схема.vxm");
    EXPECT_FALSE(Window->SaveDocument(child, true));
    Recorded.ExpectOne(QStringLiteral("«") + SaveAsPath + QStringLiteral("»"), "locked folder");
    // Either of the two Russian reasons is accepted.
    EXPECT_TRUE(Recorded.Texts.back().contains(QStringLiteral("только для чтения")) ||
                Recorded.Texts.back().contains(QStringLiteral("нет прав на запись")))
        << Recorded.Texts.back().toStdString();
}

// Values the inspector refuses: the message names the value and the property.
TEST_F(UserMessagesWalkTest, RefusedValuesInTheInspector)
{
    TVxFlexPanel panel;
    auto* cable = TVxCable::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    ASSERT_NE(cable, nullptr);
    cable->LProp->SetValue(100);
    TfrInspector frame;
    frame.resize(320, 600);
    // The frame must be attached to the panel, the cable selected, and then FillInspector called,
    // in that order, so that rows exist for rowOf to search.
    frame.RefreshInspector(&panel);
    panel.Select(cable);
    frame.FillInspector();
    // rowOf returns -1 when no caption matches, and the ASSERT_GE below then stops the test.
    const auto rowOf = [&](const QString& caption) {
        for (int i = 0; i < frame.RowCount(); ++i)
            if (frame.RowCaption(i) == caption)
                return i;
        return -1;
    };
    const struct {
        const char* Caption;
        const char* Text;
    } cases[] = {
        {"L", "abc"},
        {"L", "1e400"},
        {"L", "5 кВ"},
        {"I д", "garbage"},
        {"I д", "nan"},
        {"I д", "1,5.0"},
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.Caption);
        const int row = rowOf(caption);
        ASSERT_GE(row, 0) << c.Caption;
        GridSetEditText(frame, row, QString::fromUtf8(c.Text));
        // For {"L", "abc"} this builds 'Значение «abc» свойства «L»'. ExpectOne removes the whole
        // phrase before counting Latin words, so 'abc' and 'L' are allowed.
        const QString named = QStringLiteral("Значение «%1» свойства «%2»").arg(QString::fromUtf8(c.Text), caption);
        Recorded.ExpectOne(named, c.Text);
        // What to type instead is typed with the point.
        EXPECT_FALSE(Recorded.Texts.back().contains(QStringLiteral("12,5"))) << Recorded.Texts.back().toStdString();
    }
    frame.RefreshInspector(nullptr);
}

// A reference database that is missing, damaged, no database, or out of
// reach: the message names it and says what happened; the engine's words
// are in the details.
TEST_F(UserMessagesWalkTest, ReferenceDatabaseThatCannotBeOpened)
{
    QTemporaryDir config;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Points the configuration folder at a temporary one for this test. The guard puts the old
    // value back on any exit, and unsets the variable if it was empty.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    QByteArray noise(64 * 1024, '\0');
    // A fixed seed makes the damaged file identical on every run.
    QRandomGenerator random(5);
    for (char& c : noise)
        c = static_cast<char>(random.bounded(256));
    WriteFileBytes(Dir.filePath("шум.fdb"), noise);
    WriteFileBytes(Dir.filePath("текст.fdb"), "Это не база данных\n");
    const struct {
        const char* What;
        QString Path;
        const char* Says;
    } cases[] = {
        {"missing", Dir.filePath("нет/ELEMENTS.FDB"), "не найдена"},
        {"random bytes", Dir.filePath("шум.fdb"), "База данных повреждена или не является базой данных"},
        {"a text file", Dir.filePath("текст.fdb"), "База данных повреждена или не является базой данных"},
        {"no server", QStringLiteral("127.0.0.1/1:/nowhere/ELEMENTS.FDB"), "сервер базы данных не отвечает"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case sets its own path and builds a new TfmDB, so no connection state carries over
        // between cases.
        AppOptions.BasePath = c.Path;
        TfmDB db;
        EXPECT_FALSE(db.Connect());
        // The connection error is put into Shown by hand, so ExpectOne checks it like a shown
        // message.
        Recorded.Shown << TUserMessage{db.ConnectError(), db.ConnectErrorDetails()};
        // m is copied before ExpectOne takes the message out of Shown.
        const TUserMessage m = Recorded.Shown.front();
        Recorded.ExpectOne(c.Path, c.What);
        EXPECT_TRUE(m.Text.contains(QString::fromUtf8(c.Says))) << m.Text.toStdString() << "\n"
                                                                << m.Details.toStdString();
        // Engine details are required only when a file exists or the path contains a colon, as the
        // server form does; the missing-file case is exempt.
        if (QFileInfo::exists(c.Path) || c.Path.contains(u':')) {
            EXPECT_FALSE(m.Details.isEmpty()) << "the engine's words are kept";
        }
    }
}

// A reference database another program holds: said so, not in the engine's words.
TEST_F(UserMessagesWalkTest, ReferenceDatabaseHeldByAnotherProgram)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    // Without isql-fb on the PATH, nothing can hold the database, so the test is skipped.
    if (isql.isEmpty())
        GTEST_SKIP() << "no isql-fb to hold the database";
    QTemporaryDir config;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    TReferenceDbCopy copy;
    // Another program opens the file with its own embedded engine and keeps it.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(isql, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), copy.Path});
    ASSERT_TRUE(holder.waitForStarted(10000));
    holder.write("SELECT 'held' FROM RDB$DATABASE;\n");
    QByteArray said;
    // Reads until the query's answer 'held' comes back, which shows the holder has the database
    // open. The loop ends early if no output arrives within 20 s.
    while (!said.contains("held") && holder.waitForReadyRead(20000))
        said += holder.readAll();
    // The guard is declared after the read loop but before the skip check, so it sends QUIT,
    // closes input and kills the holder after 10 s on every later exit.
    const auto stop = qScopeGuard([&] {
        holder.write("QUIT;\n");
        holder.closeWriteChannel();
        if (!holder.waitForFinished(10000))
            holder.kill();
    });
    if (!said.contains("held"))
        GTEST_SKIP() << "isql-fb did not open the database: " << said.toStdString();
    AppOptions.BasePath = copy.Path;
    TfmDB db;
    EXPECT_FALSE(db.Connect());
    Recorded.Shown << TUserMessage{db.ConnectError(), db.ConnectErrorDetails()};
    const TUserMessage m = Recorded.Shown.front();
    Recorded.ExpectOne(copy.Path, "held");
    // Only the Russian wording that the database is held is required in the text; the engine's
    // words must be in the details.
    EXPECT_TRUE(m.Text.contains(QStringLiteral("занята другой программой"))) << m.Text.toStdString();
    EXPECT_FALSE(m.Details.isEmpty());
}
