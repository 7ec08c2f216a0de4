#pragma once

// What the panel benchmarks share: the screen side of a panel (the recording
// host of the test support, a window of a fixed client size that keeps the
// rects it is asked to repaint) and a visible box that fills its rect with one
// colour.

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "tests/support/vector/recording_host.h"
#include "vector/flex_control.h"
#include "vector/flex_panel.h"

namespace varnex::bench {

using TWindowHost = test::TRecordingHost;

class TBenchBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TBenchBox, TFlexControl)
public:
    TColor FillColor = clRed;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&) override
    {
        canvas.SetBrush(FillColor, bsSolid);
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

} // namespace varnex::bench
