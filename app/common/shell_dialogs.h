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
    // The save dialog adds the filter's suffix to a name typed without one
    // and asks before it overwrites the file so named.
    std::function<QString(QWidget* parent, const QString& filter, const QString& suggested)> GetSaveFileName;
    // Whether the existing file may be written over (a question, No by default).
    std::function<bool(QWidget* parent, const QString& path)> AskOverwrite;
    // A message box with a title.
    std::function<void(QWidget* parent, const QString& text, const QString& title)> ShowMessage;
};

// The dialogs in use: the desktop's unless a test set its own. Setting an
// empty member puts the desktop's back.
TShellDialogs& ShellDialogs();
void ResetShellDialogs();

// The suffix of a filter that names one pattern "*.ext" ("ext"); empty otherwise.
QString FilterSuffix(const QString& filter);
// The path with the suffix when it has another one or none ("plan" and
// "plan.v2" get ".vxm"; "plan.VXM" stays).
QString WithSuffix(const QString& path, const QString& suffix);

} // namespace varnex
