#pragma once

// Every dialog the program asks the user through, in one table: the questions
// and messages, the file dialogs, the printer dialogs, the font dialog, the
// desktop's opening of a file, and the program's own forms opened from another
// form. The desktop's dialogs are in use unless answers are installed
// (TDialogAnswers), which is how tests drive the windows without a person.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QFont;
class QPrinter;
class QWidget;

namespace varnex {

enum class TSaveAnswer { Yes, No, Cancel };

struct TDialogs {
    // --- Questions and messages
    // A warning with Yes, No and Cancel, Yes by default: save the changes?
    std::function<TSaveAnswer(QWidget* parent, const QString& text)> AskSaveChanges;
    // Whether the existing file may be written over (No by default).
    std::function<bool(QWidget* parent, const QString& path)> AskOverwrite;
    // A question with Yes and No under the title; true for Yes.
    std::function<bool(QWidget* parent, const QString& text, const QString& title)> AskYesNo;
    // A message box with a title.
    std::function<void(QWidget* parent, const QString& text, const QString& title)> ShowMessage;
    // The report's message: its text (a path) can be copied and is not broken
    // at its blanks; the details sit under the box's details button.
    std::function<void(QWidget* parent, const QString& text, const QString& title, const QString& details)>
        ShowReportMessage;

    // --- Files (an empty name: cancelled)
    // A file to open through the filter, the dialog opening in the folder.
    std::function<QString(QWidget* parent, const QString& filter, const QString& folder)> GetOpenFileName;
    // A file to save as: suggested is a file or a folder to open in. The
    // dialog adds the filter's suffix to a name typed without one and asks
    // before it overwrites the file so named.
    std::function<QString(QWidget* parent, const QString& filter, const QString& suggested)> GetSaveFileName;
    // The report's file to save: the filters in Qt's form ("a;;b"), the
    // suggested path; also gives the index of the chosen filter.
    std::function<QString(QWidget* parent, const QString& filters, const QString& suggested, int& filterIndex)>
        GetReportFileName;
    // The picture's file through a choice of filters: fileName and filter
    // hold the suggested name and the filter to preselect on entry (whose
    // suffix a name typed without one gets), the chosen ones on return; false
    // when cancelled.
    std::function<bool(QWidget* parent, const QStringList& filters, QString& fileName, QString& filter)>
        GetExportFileName;
    // The PDF file to print into.
    std::function<QString(QWidget* parent, const QString& suggested)> GetPdfFileName;
    // Opens the file with the desktop's program for it; false when none did.
    std::function<bool(const QString& path)> OpenFile;

    // --- Printer (each true on OK)
    // The printer set-up: which printer (or a PDF file), paper and orientation.
    std::function<bool(QPrinter& printer, QWidget* parent)> PrinterSetup;
    // The page set-up: paper, orientation and margins.
    std::function<bool(QPrinter& printer, QWidget* parent)> PageSetup;
    // The print dialog over the printer.
    std::function<bool(QPrinter& printer, QWidget* parent)> PrintDialog;

    // --- Fonts and forms
    // The font dialog from a font; nothing when cancelled.
    std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> GetFont;
    // One of the program's own forms opened from another form (the prefix
    // list's add form), modal; true on OK.
    std::function<bool(QDialog& form)> RunForm;
};

// The dialogs in use: those of the innermost TDialogAnswers alive, else the
// desktop's. A copy, so that an answer may install others while it runs.
TDialogs Dialogs();
// The desktop's own dialogs.
const TDialogs& DesktopDialogs();

// Answers in place of the dialogs while the guard lives. It starts with the
// dialogs in use (the desktop's, or an outer guard's answers); each member a
// test sets answers that dialog. Guards nest; when one ends, the dialogs in
// use before it are back. Every member stays callable: to meet a real dialog
// again, set it back from DesktopDialogs().
class TDialogAnswers {
public:
    TDialogAnswers();
    ~TDialogAnswers();
    TDialogAnswers(const TDialogAnswers&) = delete;
    TDialogAnswers& operator=(const TDialogAnswers&) = delete;

    TDialogs* operator->() { return &FAnswers; }
    TDialogs& operator*() { return FAnswers; }

private:
    friend TDialogs Dialogs();
    TDialogs FAnswers;
};

} // namespace varnex
