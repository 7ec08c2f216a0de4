#pragma once

// A document object that paints: a filled rectangle of its own colour over its
// whole area, counting its paints. For tests of the panel's painting.

#include "flex_test_util.h"

#include "platform/canvas.h"
#include "platform/colors.h"

namespace varnex::test {

class TTestPaintBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestPaintBox, TFlexControl)
public:
    TColor FillColor = clRed;
    int PaintCount = 0;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&) override
    {
        ++PaintCount;
        TPen pen;
        pen.Style = psClear;
        canvas.SetPen(pen);
        canvas.SetBrush({FillColor, bsSolid, {}});
        canvas.FillRect(paintRect);
    }

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

inline void RegisterPaintTestClasses()
{
    RegisterTestControlClasses();
    RegisterControlClass(ControlClassOf<TTestPaintBox>());
}

inline TColor PanelPixel(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

} // namespace varnex::test
