// The symbols of the source and the coupling, painted on the panel.

#include "drawn_scheme.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

TEST(Symbols, SourceCableAndCouplingArePainted)
{
    TDrawnScheme s;
    s.Host.Client = {0, 0, 400, 200};
    s.Panel.ClientResized();
    auto* g = s.Source("G", "6", "100", 40000, 40000);
    auto* m = s.Place<TVxCabelMufta>("M", 240000, 80000);
    s.Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    s.Panel.UnselectAll();
    const QImage image = s.Panel.PaintWindow(s.Host.Client).copy(0, 0, 400, 200);
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme"));
    image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/source_cable_coupling.png"));
    // Document units are thousandths of a pixel at 100 %.
    auto pixels = [&](TFlexControl* c) {
        TRect r = c->GetDocRect();
        int32_t x1 = r.Left, y1 = r.Top, x2 = r.Right, y2 = r.Bottom;
        s.Panel.DocToClientXY(x1, y1);
        s.Panel.DocToClientXY(x2, y2);
        return QRect(QPoint(x1, y1), QPoint(x2, y2));
    };
    const QRect source = pixels(g);
    EXPECT_GT(InkIn(image, source), 40);
    // The arrow runs down the middle of the circle.
    EXPECT_GT(InkIn(image, QRect(source.center().x() - 1, source.top() + source.height() / 3, 3, 3)), 0);
    EXPECT_GT(InkIn(image, pixels(m)), 20);
}

} // namespace
