#pragma once

// The toolkit's own texts (the file, print and page set-up dialogs, the
// buttons of message boxes, the context menus of edit fields) in Russian,
// whatever the language of the machine: the program's users read Russian, and
// every text of the program's own is Russian too.

#include <QString>
#include <QStringList>

namespace varnex {

// The folders searched for the toolkit's translation files: the toolkit's
// own translations folder, then "translations" beside the program.
QStringList ToolkitTranslationFolders();

// Loads the toolkit's Russian translations into the application (once; a
// second call changes nothing) and makes its dialogs the toolkit's own, which
// speak those translations, rather than the desktop's, which speak the
// desktop's language. Returns the file loaded, or an empty string when no
// folder holds one (the dialogs then stay in English).
QString InstallToolkitTranslations();

} // namespace varnex
