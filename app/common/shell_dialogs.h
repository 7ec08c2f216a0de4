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
    // A file to open through the filter, the dialog opening in the folder;
    // empty when cancelled.
    std::function<QString(QWidget* parent, const QString& filter, const QString& folder)> GetOpenFileName;
    // A file to save as: suggested is a file or a folder to open in. The save
    // dialog adds the filter's suffix to a name typed without one and asks
    // before it overwrites the file so named.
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

// The kinds of file the program's dialogs ask for: each dialog opens in the
// folder last used for its kind (kept in the options).
enum class TFileKind { Documents, Reports, Pictures, Print };
// The folder a dialog of the kind opens in: the one last used for it while
// it exists, else the fallback while it exists, else the home folder.
QString DialogFolder(TFileKind kind, const QString& fallback = QString());
// The file name in that folder, for a dialog to propose.
QString DialogPath(TFileKind kind, const QString& fileName, const QString& fallbackFolder = QString());
// A file was chosen in a dialog of the kind: its folder is the kind's next.
void RememberDialogFolder(TFileKind kind, const QString& chosenFile);

// The suffix of a filter that names one pattern "*.ext" ("ext"); empty otherwise.
QString FilterSuffix(const QString& filter);
// The path with the suffix when it has another one or none ("plan" and
// "plan.v2" get ".vxm"; "plan.VXM" stays).
QString WithSuffix(const QString& path, const QString& suffix);

} // namespace varnex
