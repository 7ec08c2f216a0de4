#pragma once

// The panel's grid: it snaps moved and resized rectangles to its steps and
// paints the pixel grid and the document grid.

#include "platform/colors.h"
#include "platform/geometry.h"
#include "vector/flex_control.h"

#include <cstdint>

namespace varnex {

class TCanvas;

enum TFlexSnap : uint8_t { snLeft = 0, snTop = 1, snRight = 2, snBottom = 3, snCenter = 4, snAll = 5 };
// A set of TFlexSnap: bit (1 << snap) per member.
using TFlexSnaps = uint8_t;
constexpr TFlexSnaps SnapBit(TFlexSnap snap) { return static_cast<TFlexSnaps>(1u << snap); }

enum TFlexGridStyle : uint8_t { gsLines = 0, gsDots = 1 };

class TFlexGrid : public TFlexServiceControl {
    VARNEX_FLEX_CONTROL(TFlexGrid, TFlexServiceControl)
public:
    bool GetSnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool value);
    TFlexSnaps GetSnapStyle() const { return FSnapStyle; }
    void SetSnapStyle(TFlexSnaps value);
    bool GetShowPixGrid() const { return FShowPixGrid; }
    void SetShowPixGrid(bool value);
    TFlexGridStyle GetGridStyle() const { return FGridStyle; }
    void SetGridStyle(TFlexGridStyle value);
    TColor GetGridColor() const { return FGridColor; }
    void SetGridColor(TColor value);
    TColor GetGridPixColor() const { return FGridPixColor; }
    void SetGridPixColor(TColor value);
    int32_t GetHSize() const { return FHSize; }
    void SetHSize(int32_t value);
    int32_t GetVSize() const { return FVSize; }
    void SetVSize(int32_t value);
    int32_t GetHOffset() const { return FHOffset; }
    void SetHOffset(int32_t value);
    int32_t GetVOffset() const { return FVOffset; }
    void SetVOffset(int32_t value);

    // Whether the panel paints the document frame (the last pixel column of
    // the page then carries no grid line). Kept up to date by the panel.
    bool DocFrameVisible = false;

    // Corrects delta so that rect, moved (resizeKind 0) or resized by one of
    // its markers (1 top-left, 2 top, 3 top-right, 4 left, 5 right,
    // 6 bottom-left, 7 bottom, 8 bottom-right) by delta, lands on the grid.
    virtual void DoSnap(const TRect& rect, TPoint& delta, int32_t hSize, int32_t vSize, int32_t hOffset,
        int32_t vOffset, int resizeKind, TFlexSnaps snapStyle);
    // DoSnap with the grid's own steps, offsets and snap style.
    void SnapRect(const TRect& rect, TPoint& delta, int resizeKind);

    // paintRect: the document in client pixels. Only the part inside the
    // panel's paint clip rect (and the canvas's clip) is painted.
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    // The grid of a page at paintRect and scale, painted where it meets clip.
    // A smaller clip paints exactly the pixels of a larger one inside it.
    void PaintGrid(TCanvas& canvas, const TRect& paintRect, const TRect& clip, int32_t scale);

protected:
    using TFlexServiceControl::TFlexServiceControl;
    void CreateProperties() override;
    void InitControl() override;

private:
    template <class T>
    void Change(T& field, T value, bool repaint = true);

    bool FSnapToGrid = false;
    TFlexSnaps FSnapStyle = SnapBit(snLeft) | SnapBit(snTop);
    bool FShowPixGrid = false;
    TFlexGridStyle FGridStyle = gsDots;
    TColor FGridColor = 0x808080;
    TColor FGridPixColor = 0xC0C0C0;
    int32_t FHSize = 0;
    int32_t FVSize = 0;
    int32_t FHOffset = 0;
    int32_t FVOffset = 0;
};

} // namespace varnex
