#include "app/common/shell_dialogs.h"

#include "platform/file_dialog_language.h"
#include "scheme/vx_option.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace varnex {

namespace {

TShellDialogs DesktopDialogs()
{
    TShellDialogs d;
    d.AskSaveChanges = [](QWidget* parent, const QString& text) {
        const auto answer = QMessageBox::warning(parent, QStringLiteral("Varnex"), text,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            return TSaveAnswer::Yes;
        if (answer == QMessageBox::No)
            return TSaveAnswer::No;
        return TSaveAnswer::Cancel;
    };
    d.GetOpenFileName = [](QWidget* parent, const QString& filter, const QString& folder) {
        return ChooseFileToOpen(parent, QString(), folder, filter);
    };
    d.GetSaveFileName = [](QWidget* parent, const QString& filter, const QString& suggested) {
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
        return dialog.selectedFiles().value(0);
    };
    d.AskOverwrite = [](QWidget* parent, const QString& path) {
        return QMessageBox::question(parent, QStringLiteral("Varnex"),
                   QStringLiteral("Файл [%1] уже существует.\nЗаменить его?").arg(QDir::toNativeSeparators(path)),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    d.ShowMessage = [](QWidget* parent, const QString& text, const QString& title) {
        QMessageBox::information(parent, title, text);
    };
    return d;
}

} // namespace

TShellDialogs& ShellDialogs()
{
    static TShellDialogs dialogs = DesktopDialogs();
    const TShellDialogs desktop = DesktopDialogs();
    if (!dialogs.AskSaveChanges)
        dialogs.AskSaveChanges = desktop.AskSaveChanges;
    if (!dialogs.GetOpenFileName)
        dialogs.GetOpenFileName = desktop.GetOpenFileName;
    if (!dialogs.GetSaveFileName)
        dialogs.GetSaveFileName = desktop.GetSaveFileName;
    if (!dialogs.AskOverwrite)
        dialogs.AskOverwrite = desktop.AskOverwrite;
    if (!dialogs.ShowMessage)
        dialogs.ShowMessage = desktop.ShowMessage;
    return dialogs;
}

void ResetShellDialogs() { ShellDialogs() = DesktopDialogs(); }

namespace {

QString& FolderOption(TFileKind kind)
{
    switch (kind) {
    case TFileKind::Documents: return AppOptions.FolderDocuments;
    case TFileKind::Reports: return AppOptions.FolderReports;
    case TFileKind::Pictures: return AppOptions.FolderPictures;
    case TFileKind::Print: break;
    }
    return AppOptions.FolderPrint;
}

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

QString DialogFolder(TFileKind kind, const QString& fallback)
{
    const QString& last = FolderOption(kind);
    if (IsFolder(last) && QDir::isAbsolutePath(last))
        return QDir::cleanPath(last);
    if (IsFolder(fallback))
        return QDir::cleanPath(QFileInfo(fallback).absoluteFilePath());
    return QDir::homePath();
}

QString DialogPath(TFileKind kind, const QString& fileName, const QString& fallbackFolder)
{
    return QDir(DialogFolder(kind, fallbackFolder)).filePath(fileName);
}

void RememberDialogFolder(TFileKind kind, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (IsFolder(folder))
        FolderOption(kind) = QDir::cleanPath(folder);
}

QString FilterSuffix(const QString& filter)
{
    static const QRegularExpression onePattern(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch match = onePattern.match(filter.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WithSuffix(const QString& path, const QString& suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

} // namespace varnex
