#pragma once

// The toolkit's file dialog in Russian where its translations do not reach.
// Its captions and buttons come from the toolkit's translations; what it shows
// of the files does not: the type names come from the MIME database in the
// language of the default locale (which the program keeps C, so that numbers
// are shown and typed with "."), the dates and sizes in the machine's
// language. The dialogs made here show Russian type names, dates and sizes
// whatever the machine's language, and no locale is changed for it.

#include <QDateTime>
#include <QString>

class QFileDialog;
class QFileInfo;
class QWidget;

namespace varnex {

// The type of a file as the dialog names it: "Папка" for a folder, the
// description of its MIME type in Russian ("Текстовый документ") as the MIME
// database's own files give it, a type registered by AddFileTypes first. A
// type the database describes in no Russian is "Файл «xyz»" after the file's
// suffix, or "Файл". Safe to call from any thread.
QString RussianFileType(const QFileInfo& info);

// Registers the types of a MIME package file (a <mime-info> document with
// <mime-type> elements, their <glob pattern="..."/> and <comment
// xml:lang="ru">): a file whose name matches one of the globs gets that
// description, whatever the installed database says. For the program's own
// documents, known before its MIME type is installed. Returns how many types
// were taken (0 for a file that cannot be read).
int AddFileTypes(const QString& packageFile);

// A file size as the dialog shows it: "1 байт", "640 байт", "1.46 КБ",
// "12.5 МБ" (powers of 1024, "." before the decimals as in all the
// program's numbers).
QString RussianFileSize(qint64 bytes);

// A date and time as the dialog shows it: "14.12.2026 15:53".
QString RussianFileDate(const QDateTime& when);

// Makes a toolkit file dialog show Russian type names, sizes and dates. Call
// it right after the dialog is made: its views are given another model.
void MakeFileDialogRussian(QFileDialog& dialog);

// The file dialogs of the program, as QFileDialog's static functions but
// made Russian as above. An empty name when the user cancels.
QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
    QString* selectedFilter = nullptr);

} // namespace varnex
