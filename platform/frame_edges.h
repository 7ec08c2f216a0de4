#pragma once

#include "platform/colors.h"
#include "platform/geometry.h"

#include <cstdint>

class QPainter;

namespace varnex {

// Three-dimensional edges of controls, in the colours of the system palette
// (light, highlight, shadow, dark shadow, face).
enum : uint32_t {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};

enum : uint32_t {
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_MIDDLE = 0x800,
    BF_FLAT = 0x4000,
};

// Draws the edge kinds of edge (outer then inner, each one pixel) on the sides
// of flags; BF_MIDDLE fills the inside with the button face colour, BF_FLAT
// draws the edges in one shadow colour instead of light and dark. Answers the
// rectangle inside the drawn edges.
TRect DrawEdge(QPainter& painter, const TRect& rect, uint32_t edge, uint32_t flags);

// Lines of one pixel: a horizontal run [x1, x2) at y, a vertical run [y1, y2) at x.
void HorzLine(QPainter& painter, int32_t x1, int32_t x2, int32_t y, TColor color);
void VertLine(QPainter& painter, int32_t x, int32_t y1, int32_t y2, TColor color);
void FillRect(QPainter& painter, const TRect& rect, TColor color);

} // namespace varnex
