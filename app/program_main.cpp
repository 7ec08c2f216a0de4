#include "app/program_main.h"

#include "app/main_window.h"
#include "app/options_file.h"
#include "app/printer_setup.h"
#include "app/program_classes.h"
#include "app/single_instance.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"

#include <QApplication>
#include <QTimer>

namespace varnex {

int ProgramMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Varnex"));
    InitProgramPaths(QCoreApplication::applicationFilePath());
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // A running program takes the document and comes to the front.
    TSingleInstance instance(TSingleInstance::DefaultServerName(ProgramFilePath()));
    if (!instance.HandOverOrListen(TSingleInstance::MessageForArgument(arguments.value(0))))
        return 0;

    RegisterProgramClasses();
    LoadProgramOptions();
    int result = 0;
    {
        TfmDB db;
        fmDB = &db;
        TfmMain20091225 window(arguments);
        instance.OnMessage = [&window](const QString& message) {
            RunGuarded([&] { window.ReceiveHandOver(message); });
        };
        window.show();
        // A start that only checks that the program comes up (a test, an
        // installation check) ends as soon as the window is shown.
        if (qEnvironmentVariableIsSet("VARNEX_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        result = QApplication::exec();
        instance.OnMessage = nullptr;
        fmDB = nullptr;
    }
    // The printer's last choices go into the options with the rest.
    StorePrinterOptions();
    SaveProgramOptions();
    return result;
}

} // namespace varnex
