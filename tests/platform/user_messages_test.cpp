// The messages a user reads for the errors of the lower layers: Russian, the
// file, value or database named, the original words kept in the details.

#include "locked_folder.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/toolkit_language.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"
#include "tests/support/platform/latin_words.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::LatinWords;

namespace {

// The error a piece of code raises, as it raises it.
template <typename F>
QString Raised(F&& f)
{
    // Runs f and returns what ErrorText makes of any std::exception it throws, or an empty string
    // when nothing was thrown. The callers use that empty result to assert that the action really
    // failed. An exception not derived from std::exception is not caught here and ends the test.
    try {
        f();
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
    return QString();
}

} // namespace

TEST(UserMessages, KnownTextsOfTheLowerLayersAreRussian)
{
    // Quoted values move from apostrophes into guillemets unchanged. The '%2 and %1' case
    // therefore checks that placeholder-like text inside a value comes out literally and is not
    // substituted. The 'Size matrix - ' case keeps only the Russian part after the prefix. A
    // commit failure that carries a lock time-out maps to the database-busy message.
    const struct {
        QString Text;
        QString Russian;
    } cases[] = {
        {"Stream read error", "Данные обрываются раньше времени"},
        {"Data format error", "Неверный формат данных"},
        {"'abc' is not a valid floating point value", "«abc» не является числом"},
        {"'garbage' is not a valid integer value", "«garbage» не является целым числом"},
        {"'99999999999' is too large for this property: at most 2147483647",
            "«99999999999» слишком велико для этого свойства (не более 2147483647)"},
        {"'-5' is too small for this property: at least 0", "«-5» слишком мало для этого свойства (не менее 0)"},
        {"'x' is not a valid boolean value", "«x» не является логическим значением (Да или Нет)"},
        {"'0' is not a valid ID: an ID is a whole number from 1 to 2147483647",
            "«0» не является номером объекта: нужно целое число от 1 до 2147483647"},
        {"Property Left already exist", "Свойство Left уже есть"},
        {"Value must be between 0.00 and 10.00", "Значение должно быть от 0.00 до 10.00"},
        {"'%2 and %1' is not a valid integer value", "«%2 and %1» не является целым числом"},
        {"Export error: the page is empty", "Ошибка экспорта: страница пуста"},
        {"Objects are nested deeper than 200 levels", "Объекты вложены глубже 200 уровней"},
        {"Invalid JPEG data: Premature end of JPEG file", "Повреждён рисунок JPEG"},
        {"Size matrix - Матрица вырожденная", "Матрица вырожденная"},
        {"Can't create control on invisible or disabled layer",
            "На скрытом или закрытом для правки слое нельзя создать объект"},
        {"The database is not connected", "База данных не подключена"},
        {"Cannot commit: lock time-out on wait transaction", "База данных занята другой программой"},
        // The program's own Russian texts stay as they are.
        {"Не выбрано ни одной страницы для печати", "Не выбрано ни одной страницы для печати"},
        {"Файл \"Bad name.vxm\" не найден", "Файл \"Bad name.vxm\" не найден"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // An input already in Russian, such as the page-selection text, gives that same Text and
        // an empty Details. 'Stream read error' gives the Russian text, with the English words in
        // Details.
        const TUserMessage m = ErrorMessage(c.Text);
        EXPECT_EQ(m.Text, c.Russian);
        // The original words go to the details, unless they were the user's already.
        EXPECT_EQ(m.Details, c.Text == c.Russian ? QString() : c.Text);
    }
    // The words of a lower layer at the end of a Russian message are Russian too.
    const struct {
        QString Text;
        QString Russian;
    } endings[] = {
        {"Не удалось записать файл \"/d/a.txt\": No space left on device",
            "Не удалось записать файл \"/d/a.txt\": на диске нет места"},
        {"Основная надпись \"A4\" не загружена. Cannot open file \"/r/A4.fxl\". Permission denied",
            "Основная надпись \"A4\" не загружена. Не удалось открыть файл «/r/A4.fxl»: нет доступа"},
        {"Не удалось записать файл \"/d/a.txt\": Frobnication failed", "Не удалось записать файл \"/d/a.txt\""},
    };
    // Details here is always the whole raised text, because only its tail was replaced. In the
    // third case the unknown English tail is dropped from Text after the colon, and the Russian
    // head is kept.
    for (const auto& c : endings) {
        SCOPED_TRACE(c.Text.toStdString());
        const TUserMessage m = ErrorMessage(c.Text);
        EXPECT_EQ(m.Text, c.Russian);
        EXPECT_EQ(m.Details, c.Text);
    }
    // A text nobody knows is not shown as it stands, but kept for whoever reads the details.
    const TUserMessage unknown = ErrorMessage(QStringLiteral("Something odd happened"));
    // An unknown text must leave no Latin words in the shown Text, whatever fallback is used, yet
    // Details keeps it word for word.
    EXPECT_TRUE(LatinWords(unknown.Text).isEmpty()) << unknown.Text.toStdString();
    EXPECT_EQ(unknown.Details, "Something odd happened");
}

// The raised texts for a missing file come from real TFileStream calls in a temporary folder and
// are not written out, so these cases hold for whatever wording the file layer gives.
TEST(UserMessages, FileErrorsNameTheFileAndSayWhatIsWrong)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path lies in a subfolder that does not exist, so opening for read and creating both fail
    // with a file-or-folder-not-found reason.
    const QString missing = dir.filePath("нет такого/схема.vxm");
    const QString damaged = dir.filePath("схема.vxm");
    // Creates the damaged file empty and closes it at once, so a real file stands behind the path
    // used by the Read cases.
    QFile(damaged).open(QIODevice::WriteOnly);
    const QString missingOpen = Raised([&] { TFileStream(missing, TFileMode::fmOpenRead); });
    const QString missingCreate = Raised([&] { TFileStream(missing, TFileMode::fmCreate); });
    ASSERT_FALSE(missingOpen.isEmpty());
    ASSERT_FALSE(missingCreate.isEmpty());

    // Action picks the form of the message. Read gives the damaged-file form, and Write gives the
    // create or write form that matches the raised text. An unknown Read error such as 'Weird'
    // falls back to the format-error reason. In the read-only case the raised text names
    // '/ro/a.vxm.tmp', but the message names File, '/ro/a.vxm'.
    const struct {
        const char* What;
        QString File;
        TFileAction Action;
        QString Raised;
        QString Shown;
    } cases[] = {
        {"short file", damaged, TFileAction::Read, "Stream read error",
            "Файл «" + damaged + "» повреждён: данные обрываются раньше времени"},
        {"bad content", damaged, TFileAction::Read, "Data format error",
            "Файл «" + damaged + "» повреждён: неверный формат данных"},
        {"unknown content error", damaged, TFileAction::Read, "Weird",
            "Файл «" + damaged + "» повреждён: неверный формат данных"},
        {"missing file", missing, TFileAction::Read, missingOpen,
            "Не удалось открыть файл «" + missing + "»: файл или папка не найдены"},
        {"missing folder", missing, TFileAction::Write, missingCreate,
            "Не удалось создать файл «" + missing + "»: файл или папка не найдены"},
        {"read-only file system", "/ro/a.vxm", TFileAction::Write,
            "Cannot create file \"/ro/a.vxm.tmp\". Read-only file system",
            "Не удалось создать файл «/ro/a.vxm»: только для чтения"},
        {"disk full", "/d/a.vxm", TFileAction::Write, "Cannot write file \"/d/a.vxm\". No space left on device",
            "Не удалось записать файл «/d/a.vxm»: на диске нет места"},
        {"short write", "/d/a.vxm", TFileAction::Write, "Stream write error",
            "Не удалось записать файл «/d/a.vxm»: данные записаны не полностью"},
        // A Russian message of the program's own that names the file stays.
        {"own message", "/d/a.ini", TFileAction::Write, "Не удалось записать файл \"/d/a.ini\"",
            "Не удалось записать файл \"/d/a.ini\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Every case wraps its text in the same EStreamError, including the create and write
        // failures. The different results therefore come from File, Action and the words of the
        // raised text.
        const TUserMessage m = FileErrorMessage(c.File, c.Action, EStreamError(c.Raised));
        EXPECT_EQ(m.Text, c.Shown);
        // The quoted paths contain Latin letters, so both checks can hold together only if
        // LatinWords passes over them.
        EXPECT_TRUE(LatinWords(m.Text).isEmpty()) << m.Text.toStdString();
    }
}

// The raised text comes from a real SaveToFile that fails in a locked folder. Its exact wording is
// not fixed, so only the parts of the message are checked.
TEST(UserMessages, WriteRefusedInALockedFolderSaysReadOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("схема.vxm");
    // Where the folder could not be locked, no refusal can be provoked, so the test is skipped
    // rather than failed.
    test::TLockedFolder locked(dir.path());
    if (!locked.Locked())
        GTEST_SKIP() << "the folder cannot be locked here";
    TMemoryStream data;
    data.WriteBuffer("x", 1);
    const QString raised = Raised([&] { data.SaveToFile(target); });
    ASSERT_FALSE(raised.isEmpty());
    const TUserMessage m = FileErrorMessage(target, TFileAction::Write, EWriteError(raised));
    EXPECT_TRUE(m.Text.startsWith("Не удалось ")) << m.Text.toStdString();
    EXPECT_TRUE(m.Text.contains("«" + target + "»")) << m.Text.toStdString();
    // Either reason is accepted, because this test does not fix how the refusal is worded.
    EXPECT_TRUE(m.Text.contains("только для чтения") || m.Text.contains("нет прав на запись")) << m.Text.toStdString();
    EXPECT_TRUE(LatinWords(m.Text).isEmpty()) << m.Text.toStdString();
    // A raised text that is already the user's message needs no details.
    EXPECT_TRUE(m.Details.isEmpty() || m.Details == raised) << m.Details.toStdString();
}

// A refused value is told in one text wherever it is refused (a number the
// user typed with what to type instead); a document's load report gives the
// same reason for the values it passed over.
TEST(UserMessages, ValueErrorsNameTheValueAndTheProperty)
{
    // This hint follows the shown text for a typed floating-point value, and its leading '.\n'
    // ends the sentence and starts a new line. Integer values get their own hint, and the other
    // kinds get none.
    const QString number = QStringLiteral(".\nВведите число, например 12.5");
    // An empty Value means the message quotes the value taken from the raised text. A given Value
    // is quoted instead, so raised '12a' with Value '12 a' shows «12 a». The program's own Russian
    // refusals produce 'недопустимо' plus the reason after a colon, with a lower-case first letter
    // and without naming the value again.
    const struct {
        QString Raised;
        QString Value;
        QString Shown;
        QString Typed; // added for a typed value
        QString Reason;
    } cases[] = {
        {"'abc' is not a valid floating point value", QString(), "Значение «abc» свойства «Длина» не является числом",
            number, "не является числом"},
        {"'1.5' is not a valid integer value", QString(), "Значение «1.5» свойства «Длина» не является целым числом",
            ".\nВведите целое число, например 12", "не является целым числом"},
        {"'да' is not a valid boolean value", QString(),
            "Значение «да» свойства «Длина» не является логическим значением (Да или Нет)", "",
            "не является логическим значением (Да или Нет)"},
        // A whole number past the ends of the property's range.
        {"'99999999999' is too large for this property: at most 2147483647", QString(),
            "Значение «99999999999» свойства «Длина» слишком велико для этого свойства (не более 2147483647)", "",
            "слишком велико для этого свойства (не более 2147483647)"},
        {"'-1e9' is too small for this property: at least -2147483.648", "-1e9",
            "Значение «-1e9» свойства «Длина» слишком мало для этого свойства (не менее -2147483.648)", "",
            "слишком мало для этого свойства (не менее -2147483.648)"},
        {"'0' is not a valid ID: an ID is a whole number from 1 to 9", QString(),
            "Значение «0» свойства «Длина» не является номером объекта: нужно целое число от 1 до 9", "",
            "не является номером объекта: нужно целое число от 1 до 9"},
        // The value the user typed, when the error quotes a converted form of it.
        {"'12a' is not a valid floating point value", "12 a", "Значение «12 a» свойства «Длина» не является числом",
            number, "не является числом"},
        // The program's own Russian refusals: the value is not named twice.
        {"Значение вне диапазона", "5", "Значение «5» свойства «Длина» недопустимо: значение вне диапазона", "",
            "значение вне диапазона"},
        {"Недопустимое значение ID \"0\": ID - целое число от 1 до 9", "0",
            "Значение «0» свойства «Длина» недопустимо: ID - целое число от 1 до 9", "", "ID - целое число от 1 до 9"},
        {"Недопустимое значение ID \"-3\"", "-3", "Значение «-3» свойства «Длина» недопустимо", "", ""},
        // A conversion of a kind without words of its own.
        {"'x' is not a valid colour", "x", "Значение «x» свойства «Длина» недопустимо", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raised.toStdString());
        // The same error becomes a message twice: once as read from a document and once as typed
        // by the user. Only the typed form may add a hint.
        const TUserMessage read = ValueErrorMessage(QStringLiteral("Длина"), c.Value, EConvertError(c.Raised));
        EXPECT_EQ(read.Text, c.Shown);
        const TUserMessage typed =
            ValueErrorMessage(QStringLiteral("Длина"), c.Value, EConvertError(c.Raised), /*typed=*/true);
        EXPECT_EQ(typed.Text, c.Shown + c.Typed);
        // ValueRefusalReason works from the raised text alone, without the property name or the
        // value.
        EXPECT_EQ(ValueRefusalReason(c.Raised), c.Reason);
        // The error's own words only where the reason is not known.
        const bool russian = c.Raised.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")));
        // Details holds the raised text only when no reason was found and the text has no Cyrillic
        // letter. So "'x' is not a valid colour" gets it, while the Russian ID refusal for -3,
        // which also has no reason, leaves Details empty.
        EXPECT_EQ(read.Details, c.Reason.isEmpty() && !russian ? c.Raised : QString());
    }
}

TEST(UserMessages, DatabaseErrorsSayInPlainWordsWhatHappened)
{
    const QString base = QStringLiteral("/opt/varnex/base/ELEMENTS.FDB");
    // Engine texts may span several lines joined by '\n'. Numbers and names are carried over:
    // 'expected length 100' yields a too-long reason with 100, and the constraint name is put in
    // guillemets. The truncation text without the length detail only gets the generic answer.
    const struct {
        const char* What;
        QString Engine;
        QString Shown;
    } cases[] = {
        {"in use", "lock time-out on wait transaction\nobject /opt/varnex/base/ELEMENTS.FDB is in use",
            "занята другой программой"},
        {"held by another engine",
            "I/O error during \"lock\" operation for file \"/opt/varnex/base/ELEMENTS.FDB\"\nDatabase already opened "
            "with engine instance, incompatible with current",
            "занята другой программой"},
        {"missing",
            "I/O error during \"open\" operation for file \"/opt/varnex/base/ELEMENTS.FDB\"\nError while trying to "
            "open file\nNo such file or directory",
            "не найдена"},
        {"not a database", "file /opt/varnex/base/ELEMENTS.FDB is not a valid database",
            "повреждена или не является базой данных"},
        {"no access",
            "I/O error during \"open\" operation for file \"x\"\nError while trying to open file\nPermission denied",
            "недоступна: нет доступа к файлу базы данных"},
        {"server", "Unable to complete network request to host \"db\".\nFailed to establish a connection.",
            "недоступна: сервер базы данных не отвечает"},
        {"password",
            "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
            "не подключена: неверное имя пользователя или пароль"},
        {"anything else", "arithmetic exception, numeric overflow, or string truncation", "ответила ошибкой"},
        {"text too long",
            "arithmetic exception, numeric overflow, or string truncation\nstring right truncation\nexpected length "
            "100, "
            "actual 300",
            "отказала: текст длиннее 100 знаков"},
        {"duplicate in a unique index",
            "attempt to store duplicate value (visible to active transactions) in unique index \"TEST_CABLE_TYPE\"\n"
            "Problematic key value is (\"TYPE1\" = 'x')",
            "отказала: такая запись уже есть (ограничение «TEST_CABLE_TYPE»)"},
        {"key", "violation of PRIMARY or UNIQUE KEY constraint \"PK_CABLE\" on table \"TBLCABLE\"",
            "отказала: такая запись уже есть (ограничение «PK_CABLE»)"},
        {"reference", "violation of FOREIGN KEY constraint \"FK_X\" on table \"TBLCABLE\"",
            "отказала: запись связана с другими данными (ограничение «FK_X»)"},
        {"check", "Operation violates CHECK constraint CHK_L on view or table TBLCABLE",
            "отказала: значение не прошло проверку (ограничение «CHK_L»)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TUserMessage m = DatabaseErrorMessage(base, c.Engine);
        // The message always names the base path handed in, whatever path the engine text holds.
        // In the 'no access' case the engine names "x", yet the message still names base.
        EXPECT_EQ(m.Text, "База данных «" + base + "» " + c.Shown);
        EXPECT_EQ(m.Details, c.Engine);
    }
}

TEST(UserMessages, GuardedActionsShowTheRussianMessageWithDetails)
{
    QList<TUserMessage> shown;
    // The handler collects each message instead of showing it, so the test can read what
    // RunGuarded would present.
    SetUserMessageHandler([&](const TUserMessage& m) { shown << m; });
    // The three actions throw a known conversion text, a std::runtime_error and an int that is not
    // an exception class at all. Each one still yields one message.
    RunGuarded([] { throw EConvertError(QStringLiteral("'abc' is not a valid floating point value")); });
    RunGuarded([] { throw std::runtime_error("bad_alloc somewhere"); });
    RunGuarded([] { throw 5; });
    // The handler is reset before the list goes out of scope, since the handler captures it by
    // reference.
    SetUserMessageHandler(nullptr);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].Text, "«abc» не является числом");
    EXPECT_EQ(shown[0].Details, "'abc' is not a valid floating point value");
    for (const TUserMessage& m : shown)
        EXPECT_TRUE(LatinWords(m.Text).isEmpty()) << m.Text.toStdString();
    // The what() text of the runtime_error ends up in Details. The Text of the last two messages
    // is checked only for having no Latin words.
    EXPECT_EQ(shown[1].Details, "bad_alloc somewhere");
}

TEST(UserMessages, ToolkitButtonsSpeakRussian)
{
    // The translations change texts, never how numbers are written.
    const QString numberBefore = QLocale().toString(1234.5);
    const QString loaded = InstallToolkitTranslations();
    EXPECT_EQ(QLocale().toString(1234.5), numberBefore);
    ASSERT_FALSE(loaded.isEmpty()) << "qtbase_ru.qm not found in "
                                   << ToolkitTranslationFolders().join(", ").toStdString();
    EXPECT_EQ(InstallToolkitTranslations(), loaded); // once
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // remove('&') drops the keyboard mnemonic marker that a translated label may contain.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove('&'), "Нет");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Отмена");
}

// Enter answers a question as its default button says: No where Yes would
// lose something (the question before writing over a partly read document).
TEST(UserFeedback, EnterAnswersWithTheDefaultButton)
{
    // Both defaults are tried, to show that Return follows the default button and does not always
    // give the same answer.
    for (const bool yesByDefault : {true, false}) {
        SCOPED_TRACE(yesByDefault ? "yes by default" : "no by default");
        // AskYesNo blocks in a modal loop, so the key press has to come from this timer. Every 10
        // ms it looks for the active modal widget. Once the box is up, it stops itself and presses
        // Return, so each question gets exactly one press.
        QTimer press;
        press.setInterval(10);
        QObject::connect(&press, &QTimer::timeout, [&press] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                press.stop();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        press.start();
        EXPECT_EQ(TUserFeedback::AskYesNo(QStringLiteral("Сохранить поверх исходного файла?"), QString(), yesByDefault),
            yesByDefault);
    }
}
