#include "app/common/shell_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace varnex {

namespace {

TShellDialogs DesktopDialogs()
{
    TShellDialogs d;
    d.AskSaveChanges = [](QWidget* parent, const QString& text) {
        const auto answer =
            QMessageBox::warning(parent, QStringLiteral("Varnex"), text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            return TSaveAnswer::Yes;
        if (answer == QMessageBox::No)
            return TSaveAnswer::No;
        return TSaveAnswer::Cancel;
    };
    d.GetOpenFileName = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    d.GetSaveFileName = [](QWidget* parent, const QString& filter, const QString& suggested) {
        // The dialog asks before it overwrites a file.
        return QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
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
    if (!dialogs.ShowMessage)
        dialogs.ShowMessage = desktop.ShowMessage;
    return dialogs;
}

void ResetShellDialogs() { ShellDialogs() = DesktopDialogs(); }

} // namespace varnex
