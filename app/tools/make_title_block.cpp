// Build tool: writes the title-block templates into the program's template folder.
#include "app/shell/program_classes.h"
#include "app/printing/title_block_template.h"
#include "platform/exceptions.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 when writing raises an Exception, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <template folder>\n", argv[0]);
        return 2;
    }
    // Set before the application object is made, so the tool needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    varnex::RegisterProgramClasses();
    try {
        varnex::WriteTitleBlockTemplates(QString::fromLocal8Bit(argv[1]));
    } catch (const varnex::Exception& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    }
    return 0;
}
