#pragma once

// Where the program's file dialogs open, and the suffix of the names they
// give (the dialogs themselves are in app/common/dialogs.h).

#include <QString>

namespace varnex {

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
