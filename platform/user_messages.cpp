/*
 * Turns error texts from exceptions, files, values and the database into Russian messages for the
 * user, keeping the original text as details where it adds something. ErrorMessage,
 * FileErrorMessage, ValueErrorMessage and DatabaseErrorMessage each sort a text first. A text that
 * is already Russian goes through RussianWithEnding, a "Cannot ... file" text is split by
 * ParseFileFailure, and any other goes through RussianReason. RussianReason tries the translation
 * tables, then constraint refusals, then engine prefixes, then file failures. RussianReason and
 * Translate call each other for texts nested inside others, such as "Import error: ...".
 */
#include "platform/user_messages.h"

#include "platform/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <initializer_list>

namespace varnex {

namespace {

// A text in which a Cyrillic letter stands outside quotes (where file names and
// values stand) is already the program's own Russian.
bool IsRussian(const QString& text)
{
    // Quoted spans are removed first, so an English message that names a file with Cyrillic
    // letters inside quotes still counts as English.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|«[^»]*»|'[^']*'"));
    // A copy is made because remove changes the string in place, and text is const.
    const QString words = QString(text).remove(quoted);
    // One Cyrillic letter outside quotes is enough; an empty text, or one of only Latin letters,
    // digits and punctuation, answers false.
    for (const QChar c : words)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// Guillemets, which IsRussian also strips, so a quoted name never makes a text count as Russian.
QString Quoted(const QString& name) { return QStringLiteral("«%1»").arg(name); }

// Backslashes on Windows and unchanged elsewhere, so the user sees the path as the system writes
// it.
QString ShownPath(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

// A sentence of its own that goes on after a colon starts in lower case.
QString AfterColon(QString reason)
{
    // Only a capital followed by a lower-case letter is lowered: "Permission denied" becomes
    // "permission denied", while "JPEG ..." or a one-letter text keeps its case.
    if (reason.size() > 1 && reason[0].isUpper() && reason[1].isLower())
        reason[0] = reason[0].toLower();
    return reason;
}

// One translated text: the pattern matches the whole English text; the
// Russian one takes the pattern's captures as %1, %2...
struct TTranslation {
    // Translate anchors it, so it must match the whole text; a trailing ".*" lets an entry accept
    // any ending.
    const char* Pattern;
    // UTF-8. Here %1 to %9 take the captures of Pattern, and %R1 takes the first capture
    // translated again through RussianReason.
    const char* Russian;
};

// The system's own words for a file that could not be opened, created,
// written or read (as the C library and Qt's file classes give them).
const TTranslation SystemReasons[] = {
    {"Read-only file system", "только для чтения (файловая система доступна только для чтения)"},
    {"Permission denied", "нет доступа"},
    {"Operation not permitted", "нет доступа"},
    {"No such file or directory", "файл или папка не найдены"},
    {"No space left on device", "на диске нет места"},
    {"Disk quota exceeded", "превышена квота на диске"},
    {"File too large", "файл больше, чем допускает система"},
    {"Is a directory", "это папка, а не файл"},
    {"Not a directory", "часть пути не является папкой"},
    {"File name too long", "слишком длинное имя файла"},
    {"Too many open files", "открыто слишком много файлов"},
    {"Input/output error", "ошибка ввода-вывода"},
    {"Device or resource busy", "файл занят другой программой"},
    {"Text file busy", "файл занят другой программой"},
    {"Resource temporarily unavailable", "файл занят другой программой"},
    {"Too many levels of symbolic links", "слишком много ссылок в пути"},
    {"Invalid argument", "недопустимое имя файла"},
    {"Unknown error", "неизвестная ошибка"},
    {"It is not a regular file", "это не обычный файл"},
};

// The fixed texts of the program's lower layers.
const TTranslation OwnReasons[] = {
    // Streams and documents.
    {"Stream read error", "данные обрываются раньше времени"},
    {"Stream write error", "данные записаны не полностью"},
    {"Data format error", "неверный формат данных"},
    {"Objects are nested deeper than (\\d+) levels", "объекты вложены глубже %1 уровней"},
    {"A class named (.+) already exists", "класс %1 уже зарегистрирован"},
    {"Unsupported format (.*)", "формат %1 не поддерживается"},
    {"Import error: (.*)", "ошибка импорта: %R1"},
    {"Export error: (.*)", "ошибка экспорта: %R1"},
    {"Not implemented", "не поддерживается"},
    {"the page is empty", "страница пуста"},
    {"the picture is empty", "рисунок пуст"},
    {"the icon cannot be made", "значок не может быть построен"},
    {"the document has no active page or layer", "в документе нет активной страницы или слоя"},
    {"the picture's size \\((.*) pixels\\) is not one of a page", "размер рисунка (%1 точек) не подходит для страницы"},
    {"the page is too large for a picture \\((.*) pixels\\)", "страница слишком велика для рисунка (%1 точек)"},
    {"the page is too large for a Windows metafile \\((.*) pixels\\)",
        "страница слишком велика для метафайла (%1 точек)"},
    {"not enough memory for a picture of (.*) pixels", "не хватает памяти для рисунка %1 точек"},
    {"no format writes \"(.*)\" files", "файлы «%1» не записываются ни в одном формате"},
    // Pictures.
    {"Invalid metafile: .*", "повреждён метафайл"},
    {"Invalid icon: .*", "повреждён значок"},
    {"Invalid bitmap: .*", "повреждён точечный рисунок"},
    {"Invalid JPEG data: .*", "повреждён рисунок JPEG"},
    {"Unknown picture class .*", "неизвестный вид рисунка"},
    {"Picture data too large .*", "данные рисунка слишком велики"},
    {"Picture data holds no picture class name", "повреждены данные рисунка"},
    {"Picture data ends inside its class name", "повреждены данные рисунка"},
    {".+ data: size \\d+ is less than its own 4 bytes", "повреждены данные рисунка"},
    {".+ data: \\d+ bytes announced, \\d+ left in the stream", "повреждены данные рисунка"},
    {".+: no pixels \\(.*\\)", "рисунок без точек"},
    {"JPEG image cannot be written: it is empty", "рисунок пуст"},
    {"JPEG image cannot be written: .*", "рисунок JPEG не может быть записан"},
    {"Bitmap cannot be written: it is empty", "рисунок пуст"},
    {"Bitmap cannot be written: .*", "точечный рисунок не может быть записан"},
    {"Icon cannot be written: it is empty", "значок пуст"},
    {"Picture class name .* cannot be stored", "вид рисунка не может быть записан"},
    {".+ data too large to store", "данные рисунка слишком велики для записи"},
    // Values.
    {"'(.*)' is not a valid floating point value", "«%1» не является числом"},
    {"'(.*)' is not a valid integer value", "«%1» не является целым числом"},
    {"'(.*)' is too large for this property: at most (.*)", "«%1» слишком велико для этого свойства (не более %2)"},
    {"'(.*)' is too small for this property: at least (.*)", "«%1» слишком мало для этого свойства (не менее %2)"},
    {"'(.*)' is not a valid boolean value", "«%1» не является логическим значением (Да или Нет)"},
    {"'(.*)' is not a valid ID: an ID is a whole number from 1 to (\\d+)",
        "«%1» не является номером объекта: нужно целое число от 1 до %2"},
    {"'(.*)' is not a valid hex pair", "«%1» не является шестнадцатеричным числом"},
    {"Could not convert variant of type \\((.*)\\) into type \\((.*)\\)", "значение не того типа"},
    {"Invalid property element: (.*)", "недопустимый элемент значения: %1"},
    {"Value must be between (.*) and (.*)", "значение должно быть от %1 до %2"},
    // Lists, objects and documents.
    {"Property (.*) already exist", "свойство %1 уже есть"},
    {"Point list is too large", "слишком много точек"},
    {"No free id left", "не осталось свободных номеров объектов"},
    {"ID (\\d+) is already held by another object of the document", "номер %1 уже занят другим объектом документа"},
    {"Can't create control on invisible or disabled layer",
        "на скрытом или закрытом для правки слое нельзя создать объект"},
    {"Can't change buffered picture", "рисунок нельзя изменить"},
    {"Invalid ini section name \"(.*)\"", "недопустимое имя раздела «%1»"},
    {"Invalid ini key name \"(.*)\"", "недопустимое имя ключа «%1»"},
    // Data sets and the database.
    {"The database is not connected", "база данных не подключена"},
    {"The Firebird driver of Qt SQL \\(QIBASE\\) is not installed", "не установлен драйвер базы данных"},
    {"The record is no longer in table (.*); refresh the data", "записи уже нет в таблице %1: обновите данные"},
    {"The query's fields changed; close and open it again", "поля запроса изменились: закройте и откройте его снова"},
    {"Field '(.*)' not found", "поле %1 не найдено"},
    {"Field '(.*)' cannot be modified", "поле %1 нельзя изменить"},
    {"Dataset not in edit or insert mode", "запись не редактируется"},
    {"Cannot perform this operation on an empty dataset", "нет записей"},
    {"Cannot perform this operation on a closed dataset", "данные не открыты"},
    {"Cannot modify a read-only dataset", "данные только для чтения"},
    {"Unknown reference table \"(.*)\"", "неизвестная таблица справочника «%1»"},
};

// A text matched against a table: the Russian text with the captures in it,
// or an empty string.
QString Translate(const QString& text, std::initializer_list<const TTranslation*> tables, size_t sizes[])
{
    // t walks sizes in step with tables, so the caller must pass one size per table, in the same
    // order.
    size_t t = 0;
    for (const TTranslation* table : tables) {
        for (size_t i = 0; i < sizes[t]; ++i) {
            // The expression is built anew for each entry on each call. Entries are tried in table
            // order and the first whole-text match wins, so "Bitmap cannot be written: it is
            // empty" must stand before the general "Bitmap cannot be written: .*".
            const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromUtf8(table[i].Pattern)));
            const QRegularExpressionMatch m = re.match(text);
            if (!m.hasMatch())
                continue;
            QString russian = QString::fromUtf8(table[i].Russian);
            // "%R1": the capture is itself a text of the lower layers.
            if (russian.contains(QLatin1String("%R1"))) {
                // Example: "Import error: Data format error" translates the inner "Data format
                // error" through the tables, and the result is the import phrase followed by the
                // data-format phrase. An inner text that nothing translates gives a fixed
                // unknown-reason phrase rather than an empty tail.
                const QString inner = RussianReason(m.captured(1));
                return russian.replace(
                    QLatin1String("%R1"), inner.isEmpty() ? QStringLiteral("неизвестная причина") : inner);
            }
            // One pass: a capture (a file name, a typed value) may hold "%1" itself.
            QString out;
            // Example: "'12,5' is not a valid integer value" captures 12,5, and the entry's "«%1»
            // ..." becomes "«12,5» ...". A capture that itself holds "%1" is copied as it stands
            // and is not substituted again. Only one digit after % is read, so "%10" would give
            // capture 1 followed by 0.
            for (qsizetype k = 0; k < russian.size(); ++k) {
                if (russian[k] == u'%' && k + 1 < russian.size() && russian[k + 1].isDigit()) {
                    // A digit with no such capture group adds an empty string.
                    out += m.captured(russian[k + 1].digitValue());
                    ++k;
                } else {
                    out += russian[k];
                }
            }
            return out;
        }
        ++t;
    }
    // No entry of any table matched; callers take the empty string as "not translated".
    return QString();
}

// The system's words as Qt's file classes give them: in English, or in the
// toolkit's translation when one is loaded.
bool IsSystemText(const QString& text, const char* english)
{
    // The prefix test accepts the English words followed by more text. The translated form must
    // equal the whole text, and it is looked at only while an application object exists.
    return text.startsWith(QLatin1String(english)) ||
           (QCoreApplication::instance() && text == QCoreApplication::translate("QIODevice", english));
}

QString SystemReason(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A reason that the loaded toolkit translation turned into another language is recognised by
    // translating each English pattern the same way. The inequality skips patterns that the
    // translation left unchanged; those are left to Translate below.
    for (const TTranslation& t : SystemReasons)
        if (QCoreApplication::instance() && trimmed == QCoreApplication::translate("QIODevice", t.Pattern) &&
            trimmed != QLatin1String(t.Pattern))
            return QString::fromUtf8(t.Russian);
    // One table, so one size.
    size_t sizes[] = {std::size(SystemReasons)};
    return Translate(trimmed, {SystemReasons}, sizes);
}

// "Cannot open file "x". reason" and its kin, as the stream and file classes
// raise them: which of the three, the file and the system's reason.
struct TFileFailure {
    // Every "Cannot read file" text becomes ReadBeforeSave, whether or not "before saving it"
    // follows the name; None means the text is no such message.
    enum { None, Open, Create, Write, ReadBeforeSave } Kind = None;
    QString File;
    QString Reason;
};

TFileFailure ParseFileFailure(const QString& text)
{
    // Example: "Cannot write file "C:/a.txt". No space left on device" gives Write, the file
    // C:/a.txt and the reason "No space left on device". The greedy name capture runs to the last
    // quote that a period follows, and DotMatchesEverything lets a reason span lines.
    static const QRegularExpression re(
        QStringLiteral("^(Cannot open file|Cannot create file|Cannot write file|Cannot read file) \"(.*)\"(?: before "
                       "saving it)?\\. ?(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    TFileFailure f;
    if (!m.hasMatch())
        return f;
    const QString verb = m.captured(1);
    f.Kind = verb == QLatin1String("Cannot open file")     ? TFileFailure::Open
             : verb == QLatin1String("Cannot create file") ? TFileFailure::Create
             : verb == QLatin1String("Cannot write file")  ? TFileFailure::Write
                                                           : TFileFailure::ReadBeforeSave;
    f.File = m.captured(2);
    // The reason is empty when nothing follows the period.
    f.Reason = m.captured(3).trimmed();
    return f;
}

QString FileFailureReason(const TFileFailure& f, TFileAction action, const QString& fileName)
{
    const QString reason = f.Reason;
    // A write refused for lack of rights is explained from the disk as it is now, through
    // RefusedWriteReason. A given fileName is the user's file; otherwise the file named in the
    // text is used.
    if (action == TFileAction::Write &&
        (IsSystemText(reason, "Permission denied") || IsSystemText(reason, "Operation not permitted")))
        return RefusedWriteReason(fileName.isEmpty() ? f.File : fileName);
    // This is checked before SystemReason, whose table gives a longer phrase for the same words.
    if (IsSystemText(reason, "Read-only file system"))
        return QStringLiteral("только для чтения");
    const QString system = SystemReason(reason);
    if (!system.isEmpty())
        return system;
    // The system's words already in Russian (the toolkit translates some).
    if (IsRussian(reason))
        return AfterColon(reason);
    // The program's own tables come last. An empty reason (nothing after the period) also ends
    // here, and gets the generic file-system-error phrase.
    const QString own = RussianReason(reason);
    return own.isEmpty() ? QStringLiteral("ошибка файловой системы") : own;
}

// The file of a message is named once: a reason that names it again (the
// program's Russian messages often do) is given as it stands.
bool NamesFile(const QString& text, const QString& fileName)
{
    // The name is looked for as given, with native separators, and as the bare file name, so
    // "C:/x/a.txt" is found in a text that says "C:\x\a.txt" or only "a.txt". An empty fileName
    // never counts.
    return !fileName.isEmpty() && (text.contains(fileName) || text.contains(ShownPath(fileName)) ||
                                      text.contains(QFileInfo(fileName).fileName()));
}

// A Russian message of the program's own that ends with the words of a lower
// layer ("Не удалось записать файл "x": No space left on device"): the ending
// in Russian, the whole original kept in the details. A text without such an
// ending comes back as it is, with no details.
TUserMessage RussianWithEnding(const QString& text)
{
    // Candidate splits are tried from left to right, at each ": ", ". " or line break.
    static const QRegularExpression ending(QStringLiteral("(: |\\. |\\n)"));
    for (auto it = ending.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString head = text.left(m.capturedEnd(0));
        const QString tail = text.mid(m.capturedEnd(0));
        // A split is taken only where the text before it has Russian words and the text after it
        // has none; otherwise the next candidate is tried.
        if (!IsRussian(head) || IsRussian(tail))
            continue;
        QString russian = RussianReason(tail);
        // An English ending that no table knows is dropped. The message keeps the Russian part up
        // to the separator, and the whole text goes to the details.
        if (russian.isEmpty())
            return {text.left(m.capturedStart(0)), text};
        // After ": " the ending stays in lower case, as the tables give it; after a period or a
        // line break it starts a sentence and so gets a capital.
        if (m.captured(1) != QLatin1String(": "))
            russian[0] = russian[0].toUpper();
        return {head + russian, text};
    }
    // Also reached when no split has a Russian head and an English tail, for instance a text with
    // no separator at all.
    return {text, QString()};
}

// What the engine says when it refuses a change of the data (a key, a check,
// a reference, a text too long for its field), in plain words with the
// constraint named; an empty string for any other text.
QString ConstraintReason(const QString& text)
{
    // Takes the constraint or index name, quoted or bare; the look-ahead keeps "index on ..." from
    // taking "on" as the name. Without a name, the phrase comes with no bracketed constraint.
    static const QRegularExpression named(
        QStringLiteral("(?:constraint|index) (?:\"([^\"]+)\"|(?!on\\b)([A-Za-z0-9_$]+))"));
    const QRegularExpressionMatch n = named.match(text);
    const QString name = n.captured(1).isEmpty() ? n.captured(2) : n.captured(1);
    const QString which = name.isEmpty() ? QString() : QStringLiteral(" (ограничение %1)").arg(Quoted(name));
    // Each phrase returned here starts with a verb meaning "refused", so that it reads after a
    // subject; RussianReason puts the word for database before it.
    if (text.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("attempt to store duplicate value"), Qt::CaseInsensitive))
        return QStringLiteral("отказала: такая запись уже есть") + which;
    if (text.contains(QLatin1String("violation of FOREIGN KEY constraint"), Qt::CaseInsensitive))
        return QStringLiteral("отказала: запись связана с другими данными") + which;
    if (text.contains(QLatin1String("CHECK constraint"), Qt::CaseInsensitive))
        return QStringLiteral("отказала: значение не прошло проверку") + which;
    if (text.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive)) {
        // Example: a text holding "expected length 20" gives the too-long phrase with 20 as the
        // limit; without that number a general phrase is used.
        static const QRegularExpression length(QStringLiteral("expected length (\\d+)"));
        const QRegularExpressionMatch m = length.match(text);
        return m.hasMatch() ? QStringLiteral("отказала: текст длиннее %1 знаков").arg(m.captured(1))
                            : QStringLiteral("отказала: текст длиннее, чем допускает поле");
    }
    if (text.contains(QLatin1String("validation error for column"), Qt::CaseInsensitive))
        return QStringLiteral("отказала: недопустимое значение поля");
    return QString();
}

} // namespace

QString ErrorText(const std::exception& e)
{
    // dynamic_cast picks out the program's own Exception, whose Message is a QString; any other
    // exception gives what() read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

QString RefusedWriteReason(const QString& fileName)
{
    // Looks at the disk as it is at the moment of the call: an existing read-only file first, then
    // an existing read-only folder, otherwise a general no-write-rights phrase.
    const QFileInfo file(fileName);
    if (file.exists() && !file.isWritable())
        return QStringLiteral("только для чтения");
    const QFileInfo folder(file.absolutePath());
    if (folder.exists() && !folder.isWritable())
        return QStringLiteral("папка %1 только для чтения").arg(Quoted(ShownPath(folder.absoluteFilePath())));
    return QStringLiteral("нет прав на запись");
}

QString RussianReason(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A blank text has no reason; each caller supplies its own fallback.
    if (trimmed.isEmpty())
        return QString();
    // The matrix texts carry an English prefix before their Russian words.
    static const QRegularExpression matrix(QStringLiteral("^Size matrix - (.*)$"));
    if (const auto m = matrix.match(trimmed); m.hasMatch())
        return m.captured(1);
    // A "Cannot ... file" text whose reason came already translated counts as Russian too, so it
    // is excluded here and parsed below. Any other Russian text only has an English ending
    // translated.
    if (IsRussian(trimmed) && ParseFileFailure(trimmed).Kind == TFileFailure::None)
        return RussianWithEnding(trimmed).Text;
    // The program's own texts are tried before the system's.
    size_t sizes[] = {std::size(OwnReasons), std::size(SystemReasons)};
    QString russian = Translate(trimmed, {OwnReasons, SystemReasons}, sizes);
    if (!russian.isEmpty())
        return russian;
    // Data set and database texts that end with the engine's words after a colon.
    static const QRegularExpression engine(
        QStringLiteral("^(Cannot start a transaction|Cannot commit|Cannot prepare the statement|The statement "
                       "failed|Cannot open the database)(?::\\s*(.*))?$"),
        QRegularExpression::DotMatchesEverythingOption);
    // Constraint refusals are looked for anywhere in the text, before the engine prefixes. So "The
    // statement failed: violation of FOREIGN KEY constraint ..." gives the constraint phrase and
    // not the engine branch.
    if (const QString refused = ConstraintReason(trimmed); !refused.isEmpty())
        return QStringLiteral("база данных ") + refused;
    if (const auto m = engine.match(trimmed); m.hasMatch()) {
        // The engine's words after the colon are sorted by DatabaseReason; missing or unknown
        // words give the general database-error phrase.
        const QString plain = DatabaseReason(m.captured(2));
        return plain.isEmpty() ? QStringLiteral("ошибка базы данных") : QStringLiteral("база данных ") + plain;
    }
    const TFileFailure f = ParseFileFailure(trimmed);
    if (f.Kind != TFileFailure::None) {
        // Open failures are judged as reads and the rest as writes, which decides whether a
        // refused permission is explained through RefusedWriteReason.
        const QString reason =
            FileFailureReason(f, f.Kind == TFileFailure::Open ? TFileAction::Read : TFileAction::Write, f.File);
        switch (f.Kind) {
        case TFileFailure::Open:
            return QStringLiteral("не удалось открыть файл %1: %2").arg(Quoted(ShownPath(f.File)), reason);
        case TFileFailure::Create:
            return QStringLiteral("не удалось создать файл %1: %2").arg(Quoted(ShownPath(f.File)), reason);
        // Both Write and ReadBeforeSave read as a failed write here.
        default: return QStringLiteral("не удалось записать файл %1: %2").arg(Quoted(ShownPath(f.File)), reason);
        }
    }
    return QString();
}

TUserMessage ErrorMessage(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Matching uses the trimmed text, but a blank text comes back untouched and without details.
    if (trimmed.isEmpty())
        return {text, QString()};
    const TFileFailure f = ParseFileFailure(trimmed);
    // Here the caller has no file of its own, so the message names the file found in the text.
    if (f.Kind != TFileFailure::None)
        return FileErrorMessage(f.File, f.Kind == TFileFailure::Open ? TFileAction::Read : TFileAction::Write, trimmed);
    // "Size matrix" texts have Russian words but carry an English prefix, so they go on to
    // RussianReason, which strips it.
    if (IsRussian(trimmed) && !trimmed.startsWith(QLatin1String("Size matrix")))
        return RussianWithEnding(trimmed);
    const QString russian = RussianReason(trimmed);
    // Nothing was recognised: a general "action not done" message, with the original kept for the
    // details.
    if (russian.isEmpty())
        return {QStringLiteral("Ошибка программы: действие не выполнено."), trimmed};
    TUserMessage message{russian, trimmed};
    // Table texts start in lower case so that they can follow a colon; as a message of their own
    // they get a capital. russian is not empty here, so index 0 exists.
    message.Text[0] = message.Text[0].toUpper();
    return message;
}

TUserMessage ErrorMessage(const std::exception& e) { return ErrorMessage(ErrorText(e)); }

TUserMessage FileErrorMessage(const QString& fileName, TFileAction action, const QString& text)
{
    const QString trimmed = text.trimmed();
    // The file is named as the caller gives it, with native separators and in guillemets.
    const QString shown = Quoted(ShownPath(fileName));
    const TFileFailure f = ParseFileFailure(trimmed);
    // The program's own Russian message that names the file already says it all.
    if (f.Kind == TFileFailure::None && IsRussian(trimmed) && NamesFile(trimmed, fileName))
        return RussianWithEnding(trimmed);
    // The original goes to the details unless it is already the program's own Russian text.
    const QString details = f.Kind == TFileFailure::None && IsRussian(trimmed) ? QString() : trimmed;
    if (f.Kind != TFileFailure::None) {
        // It is the caller's fileName, not the file in the text, that is looked at when a refused
        // write is explained.
        const QString reason = FileFailureReason(f, action, fileName);
        // The failure may concern another file than the one the user chose
        // (a temporary copy beside it): the user's is named.
        if (f.Kind == TFileFailure::Open && action == TFileAction::Read)
            return {QStringLiteral("Не удалось открыть файл %1: %2").arg(shown, reason), details};
        // A "Cannot read file" failure reads as a failed save whatever the action, and its system
        // reason is not shown.
        if (f.Kind == TFileFailure::ReadBeforeSave)
            return {QStringLiteral("Не удалось записать файл %1: его не удалось прочитать").arg(shown), details};
        if (f.Kind == TFileFailure::Create && action == TFileAction::Write)
            return {QStringLiteral("Не удалось создать файл %1: %2").arg(shown, reason), details};
        // The remaining pairs, such as a Write failure met while reading or an Open failure met
        // while writing, take the verb from the caller's action.
        return {QStringLiteral("Не удалось %1 файл %2: %3")
                    .arg(action == TFileAction::Read ? QStringLiteral("открыть") : QStringLiteral("записать"), shown,
                        reason),
            details};
    }
    // Not a "Cannot ... file" text: a bare system reason is tried first, then the program's
    // tables, lowered so that the reason follows the colon.
    QString reason = SystemReason(trimmed);
    if (reason.isEmpty())
        reason = AfterColon(RussianReason(trimmed));
    // For a read, any failure is reported as a damaged file, with a data-format phrase when no
    // reason is known.
    if (action == TFileAction::Read) {
        if (reason.isEmpty())
            reason = QStringLiteral("неверный формат данных");
        return {QStringLiteral("Файл %1 повреждён: %2").arg(shown, reason), details};
    }
    if (reason.isEmpty())
        reason = QStringLiteral("ошибка записи");
    return {QStringLiteral("Не удалось записать файл %1: %2").arg(shown, reason), details};
}

TUserMessage FileErrorMessage(const QString& fileName, TFileAction action, const std::exception& e)
{
    return FileErrorMessage(fileName, action, ErrorText(e));
}

namespace {

// A conversion error of the lower layers: "'<value>' is not a valid <kind>
// value" (or "...: <more>").
const QRegularExpression& ConversionError()
{
    // Example: "'abc' is not a valid integer value" captures abc and the kind "integer", and "'x'
    // is not a valid ID: ..." gives the kind "ID". The lazy kind capture stops before " value" or
    // a colon. The too-large and too-small forms match with no kind.
    static const QRegularExpression pattern(
        QStringLiteral(
            "^'(.*)' is (?:not a valid (\\w[\\w ]*?)(?: value|:.*)?|too (?:large|small) for this property: .*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

} // namespace

QString ValueRefusalReason(const QString& errorText)
{
    const QString text = errorText.trimmed();
    const QRegularExpressionMatch m = ConversionError().match(text);
    if (!m.hasMatch()) {
        // The program's own refusal, which names the value itself:
        // "Недопустимое значение ID "0": ID - целое число от 1 до 9".
        static const QRegularExpression own(QStringLiteral("^Недопустимое значение [^\"]*\"[^\"]*\"(?:: (.*))?$"),
            QRegularExpression::DotMatchesEverythingOption);
        // Only the explanation after the colon is kept, since the caller names the value; with no
        // colon the capture, and so the reason, is empty.
        if (const QRegularExpressionMatch refusal = own.match(text); refusal.hasMatch())
            return refusal.captured(1);
        return AfterColon(RussianReason(text));
    }
    const QString kind = m.captured(2);
    // The three common kinds get fixed phrases without the value, which ValueErrorMessage names
    // apart.
    if (kind == QLatin1String("floating point"))
        return QStringLiteral("не является числом");
    if (kind == QLatin1String("integer"))
        return QStringLiteral("не является целым числом");
    if (kind == QLatin1String("boolean"))
        return QStringLiteral("не является логическим значением (Да или Нет)");
    // The table's text starts with the quoted value; the value is named apart.
    QString reason = RussianReason(text);
    // Example: for "'300' is too large for this property: at most 255" the table text begins with
    // «300» and a space, which are cut off. An untranslated text leaves the reason empty.
    const QString lead = Quoted(m.captured(1)) + QLatin1Char(' ');
    if (reason.startsWith(lead))
        reason = reason.mid(lead.size());
    return reason;
}

TUserMessage ValueErrorMessage(const QString& property, const QString& value, const std::exception& e, bool typed)
{
    const QString text = ErrorText(e).trimmed();
    const QRegularExpressionMatch m = ConversionError().match(text);
    // A null value means the caller has none to show, so the value quoted in the error text is
    // used; if there is none either, only the property is named. An empty but non-null value shows
    // as empty quotes.
    const QString shownValue = value.isNull() && m.hasMatch() ? m.captured(1) : value;
    const QString reason = ValueRefusalReason(text);
    QString what = reason;
    // A conversion reason reads straight after the value. Any other reason, or none, is introduced
    // by the word for "inadmissible", with a colon only when there is a reason.
    if (!m.hasMatch() || reason.isEmpty())
        what = reason.isEmpty() ? QStringLiteral("недопустимо") : QStringLiteral("недопустимо: ") + reason;
    QString shown = shownValue.isNull()
                        ? QStringLiteral("Значение свойства %1 %2").arg(Quoted(property), what)
                        : QStringLiteral("Значение %1 свойства %2 %3").arg(Quoted(shownValue), Quoted(property), what);
    // What to type instead (a Russian habit writes a decimal comma).
    const QString kind = m.hasMatch() ? m.captured(2) : QString();
    // The hint is added only for typed input, and only for the floating point and integer kinds of
    // a conversion error.
    if (typed && kind == QLatin1String("floating point"))
        shown += QStringLiteral(".\nВведите число, например 12.5");
    else if (typed && kind == QLatin1String("integer"))
        shown += QStringLiteral(".\nВведите целое число, например 12");
    // The error's own words only where the reason did not say it all.
    const QString details = !IsRussian(text) && reason.isEmpty() ? text : QString();
    return {shown, details};
}

QString DatabaseReason(const QString& engineText)
{
    const QString t = engineText;
    // True when t holds any of the words, compared case-insensitively.
    const auto has = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (t.contains(QLatin1String(w), Qt::CaseInsensitive))
                return true;
        return false;
    };
    if (t.trimmed().isEmpty())
        return QString();
    // Constraint refusals are tried before the word groups below.
    if (const QString refused = ConstraintReason(t); !refused.isEmpty())
        return refused;
    // The order of the checks settles texts that hold words of several groups. "password" or
    // "login" anywhere wins over the network words, and the broad "not found" and "corrupt" come
    // after the narrower groups. A bare "shutdown" is reached only if "connection shutdown" was
    // not taken as a network failure above.
    if (has({"user name and password are not defined", "password", "login"}))
        return QStringLiteral("не подключена: неверное имя пользователя или пароль");
    if (has({"Unable to complete network request", "Failed to establish a connection", "Connection refused",
            "Connection timed out", "Network is unreachable", "No route to host", "Connection lost",
            "connection shutdown", "Error reading data from the connection", "Error writing data to the connection"}))
        return QStringLiteral("недоступна: сервер базы данных не отвечает");
    if (has({"lock time-out", "deadlock", "update conflicts", "Device or resource busy", "already opened",
            "during \"lock\" operation", "Resource temporarily unavailable", "is in use", "database is locked",
            "lock manager"}))
        return QStringLiteral("занята другой программой");
    if (has({"No such file or directory", "not found", "does not exist"}))
        return QStringLiteral("не найдена");
    if (has({"Permission denied", "Operation not permitted", "no permission", "Read-only file system", "read-only"}))
        return QStringLiteral("недоступна: нет доступа к файлу базы данных");
    if (has({"is not a valid database", "unsupported on-disk structure", "file is not a database",
            "database file appears corrupt", "wrong page type", "database corrupted", "bad checksum",
            "page is of wrong type", "corrupt", "File size is less than expected", "during \"read\" operation"}))
        return QStringLiteral("повреждена или не является базой данных");
    if (has({"shutdown"}))
        return QStringLiteral("закрыта администратором");
    if (has({"No space left on device"}))
        return QStringLiteral("не может записать данные: на диске нет места");
    // Unknown engine words give an empty string; callers fall back to a general phrase.
    return QString();
}

TUserMessage DatabaseErrorMessage(const QString& database, const QString& engineText)
{
    const QString text = engineText.trimmed();
    QString reason = DatabaseReason(text);
    // The program's own Russian message (a refused value, an unknown table) says it all.
    if (reason.isEmpty() && IsRussian(text))
        return RussianWithEnding(text);
    if (reason.isEmpty()) {
        const QString own = RussianReason(text);
        // The general database-error phrase that RussianReason gives for an engine prefix with
        // unknown words adds nothing, so it is treated like an empty reason.
        reason = own.isEmpty() || own == QLatin1String("ошибка базы данных")
                     ? QStringLiteral("ответила ошибкой")
                     : QStringLiteral("ответила ошибкой: ") + own;
    }
    // The raw engine text always goes to the details, and the database is named with native
    // separators.
    return {QStringLiteral("База данных %1 %2").arg(Quoted(ShownPath(database)), reason), text};
}

} // namespace varnex
