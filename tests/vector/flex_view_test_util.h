#pragma once

// A fixture with the panel's window shown (offscreen) and focused, in design
// mode, for tests driven by QTest mouse and key events.

#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace varnex::test {

class FlexViewTest : public ::testing::Test {
protected:
    explicit FlexViewTest(int width = 420, int height = 320)
    {
        View.resize(width, height);
        View.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&View));
        QApplication::processEvents();
        Panel.DesignMode = true;
        View.setFocus();
    }

    TFlexPanelView View;
    TFlexPanel& Panel = *View.Panel();

    QWidget* Port() { return View.viewport(); }
    // A document point in the window's client coordinates.
    QPoint At(int32_t docX, int32_t docY)
    {
        const TPoint p = Panel.DocToClient({docX, docY});
        return {p.X, p.Y};
    }
    QPoint At(TPoint doc) { return At(doc.X, doc.Y); }
};

} // namespace varnex::test
