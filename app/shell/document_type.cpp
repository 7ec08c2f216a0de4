#include "app/shell/document_type.h"

#include "platform/file_dialog_language.h"

#include <QString>

// The MIME package the program installs (resources/desktop/varnex.xml) lives
// in a resource file of this library; a static library registers its
// resources by hand.
static void InitDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace varnex {

void RegisterDocumentType()
{
    static const bool done = [] {
        InitDesktopResources();
        AddFileTypes(QStringLiteral(":/desktop/varnex.xml"));
        return true;
    }();
    (void)done;
}

} // namespace varnex
