#include "app/shell/document_window.h"
#include "app/shell/main_window.h"
#include "app/common/printer_setup.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// Making the printer loads the print system's plugin and asks it for its
// printers: a start that waited for it would show its window later. The
// printer is made on first use and takes the options of the last run then.
TEST(ProgramStart, TheMainWindowComesUpWithoutMakingThePrinter)
{
    const test::TOptionsReset reset;
    const auto done = qScopeGuard([] { ResetPrinter(); });
    ResetPrinter();
    AppOptions.CreateNewDoc = true;
    AppOptions.FormMaximized = false;
    AppOptions.PrintOrientation = 1;
    {
        TfmMain20091225 window;
        window.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(window.Documents().size(), 1u);
        EXPECT_FALSE(PrinterMade());
    }
    EXPECT_FALSE(PrinterMade());
    QPrinter* printer = Printer();
    if (!printer)
        GTEST_SKIP() << "no printer can be made here";
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
