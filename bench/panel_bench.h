#pragma once

// What the panel benchmarks share: the screen side of a panel (a window of a
// fixed client size that keeps the rects it is asked to repaint and ignores
// the rest) and a visible box that fills its rect with one colour.

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "vector/flex_control.h"
#include "vector/flex_panel.h"

#include <vector>

namespace varnex::bench {

class TWindowHost : public IFlexPanelHost {
public:
    explicit TWindowHost(TRect client) : Client(client) {}
    TRect Client;
    std::vector<TRect> Invalidated;
    TRect ClientRect() override { return Client; }
    bool HasWindow() override { return true; }
    void InvalidateRect(const TRect& rect) override { Invalidated.push_back(rect); }
    void InvalidateAll() override {}
    void SetScrollBar(int, int32_t, int32_t, int32_t, int32_t) override {}
    void SetFocus() override {}
    bool Focused() override { return true; }
    void SetCursor(int) override {}
    TPoint CursorPos() override { return {}; }
    void StartDrag() override {}
    void SetClipboardData(const QByteArray&, const QImage&, const QByteArray&) override {}
    QByteArray ClipboardOwnFormat() override { return {}; }
    void ShowHint(const QString&, const TRect&) override {}
};

class TBenchBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TBenchBox, TFlexControl)
public:
    TColor FillColor = clRed;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&) override
    {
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

} // namespace varnex::bench
