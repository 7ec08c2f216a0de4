/*
 * Fills the dialog table with the desktop's dialogs, built on Qt's message boxes and its file,
 * print, page set-up and font dialogs. It also keeps a stack of the TDialogAnswers guards that are
 * alive, and Dialogs() reads that stack. A new guard copies the table in use when it is made, then
 * pushes itself onto the stack. Dialogs() returns a copy of the top guard's table, or the
 * desktop's table when no guard is alive. A guard that ends takes itself off the stack wherever it
 * stands.
 */
#include "app/common/dialogs.h"

#include "app/common/shell_dialogs.h"
#include "platform/file_dialog_language.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace varnex {

namespace {

TSaveAnswer AskSaveChanges(QWidget* parent, const QString& text)
{
    const auto answer = QMessageBox::warning(parent, QStringLiteral("Varnex"), text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return TSaveAnswer::Yes;
    if (answer == QMessageBox::No)
        return TSaveAnswer::No;
    // Any other result, such as closing the box or pressing Escape, counts as Cancel.
    return TSaveAnswer::Cancel;
}

bool AskOverwrite(QWidget* parent, const QString& path)
{
    return QMessageBox::question(parent, QStringLiteral("Varnex"),
               QStringLiteral("Файл [%1] уже существует.\nЗаменить его?").arg(QDir::toNativeSeparators(path)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox::information(parent, title, text);
}

void ShowReportMessage(QWidget* parent, const QString& text, const QString& title, const QString& details)
{
    // The box is built by hand rather than through a static helper, because it needs an object
    // name, selectable text and details.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ReportMessage"));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label is looked up under the object name that Qt's message box gives it. When no such
    // child exists, this step is skipped and the text wraps as usual.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setWordWrap(false);
    box.setDetailedText(details);
    box.exec();
}

QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder)
{
    // The caption is left empty, and note the argument order: ChooseFileToOpen takes the folder
    // before the filter.
    return ChooseFileToOpen(parent, QString(), folder, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& suggested)
{
    // The dialog asks before it overwrites a file; knowing the suffix, it
    // asks about the file that is going to be written, not the bare name typed.
    QFileDialog dialog(parent, QString(), suggested, filter);
    MakeFileDialogRussian(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(FilterSuffix(filter));
    // (A folder is where the dialog opens; selected, it would become the name.)
    if (!suggested.isEmpty() && !QFileInfo(suggested).isDir())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string when nothing was selected, which callers read as a cancel.
    return dialog.selectedFiles().value(0);
}

QString GetReportFileName(QWidget* parent, const QString& filters, const QString& suggested, int& filterIndex)
{
    QString selected;
    const QString path = ChooseFileToSave(parent, QString(), suggested, filters, &selected);
    // The index is the chosen filter's place in the ";;" list. For example, "A (*.a);;B (*.b)"
    // with "B (*.b)" chosen gives 1. A selected text that is not in the list, such as an empty
    // one, gives -1.
    filterIndex = static_cast<int>(filters.split(QStringLiteral(";;")).indexOf(selected));
    return path;
}

bool GetExportFileName(QWidget* parent, const QStringList& filters, QString& fileName, QString& filter)
{
    // Captures the word after the first "*." in the filter. "PNG (*.png *.PNG)" gives "png". A
    // filter without "*." gives an empty suffix, and then no suffix is added to a typed name.
    static const QRegularExpression firstPattern(QStringLiteral(R"(\*\.(\w+))"));
    QFileDialog dialog(parent);
    MakeFileDialogRussian(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(firstPattern.match(filter).captured(1));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // The emptiness check guards the front() call below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().front();
    filter = dialog.selectedNameFilter();
    return true;
}

QString GetPdfFileName(QWidget* parent, const QString& suggested)
{
    return ChooseFileToSave(parent, QStringLiteral("Печать в файл PDF"), suggested, QStringLiteral("PDF (*.pdf)"));
}

bool OpenFile(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool PrinterSetup(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // This option lets the user choose a file as the output instead of a printer.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    return dialog.exec() == QDialog::Accepted;
}

bool PageSetup(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QFont> GetFont(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

bool RunForm(QDialog& form) { return form.exec() == QDialog::Accepted; }

// The guards alive, innermost last.
std::vector<TDialogAnswers*>& Installed()
{
    // The stored pointers do not own the guards. The innermost guard is at the back.
    static std::vector<TDialogAnswers*> guards;
    return guards;
}

} // namespace

const TDialogs& DesktopDialogs()
{
    static const TDialogs desktop{AskSaveChanges, AskOverwrite, AskYesNo, ShowMessage, ShowReportMessage,
        GetOpenFileName, GetSaveFileName, GetReportFileName, GetExportFileName, GetPdfFileName, OpenFile, PrinterSetup,
        PageSetup, PrintDialog, GetFont, RunForm};
    return desktop;
}

// A copy is returned, not a reference into the vector, so the table stays valid while the stack
// changes.
TDialogs Dialogs() { return Installed().empty() ? DesktopDialogs() : Installed().back()->FAnswers; }

// FAnswers is filled from Dialogs() before this guard is pushed. A new guard therefore starts from
// the outer guard's answers, or the desktop's, and never from itself.
TDialogAnswers::TDialogAnswers() : FAnswers(Dialogs()) { Installed().push_back(this); }

TDialogAnswers::~TDialogAnswers()
{
    // (Usually the innermost; one that ends out of turn leaves the others in use.)
    auto& guards = Installed();
    // Erase-remove by pointer takes out only this guard, so the guards outside it stay in the
    // order they had.
    guards.erase(std::remove(guards.begin(), guards.end(), this), guards.end());
}

} // namespace varnex
