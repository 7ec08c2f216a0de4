#pragma once

// The questions and file dialogs of the main window and its document windows,
// each replaceable so that the windows can be driven without a person.

#include <QString>
#include <functional>

class QWidget;

namespace varnex {

enum class TSaveAnswer { Yes, No, Cancel };

struct TShellDialogs {
    // A warning with Yes, No and Cancel.
    std::function<TSaveAnswer(QWidget* parent, const QString& text)> AskSaveChanges;
    // A file to open or to save as, through the filter; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> GetOpenFileName;
    std::function<QString(QWidget* parent, const QString& filter, const QString& suggested)> GetSaveFileName;
    // A message box with a title.
    std::function<void(QWidget* parent, const QString& text, const QString& title)> ShowMessage;
};

// The dialogs in use: the desktop's unless a test set its own. Setting an
// empty member puts the desktop's back.
TShellDialogs& ShellDialogs();
void ResetShellDialogs();

} // namespace varnex
