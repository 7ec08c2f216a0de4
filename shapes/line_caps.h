#pragma once

// Line caps: arrowheads and end marks at the first and last node of a path's
// open figures. A cap style is a code from -18 to -1 (0: no cap; any other code
// draws nothing). The cap's outline is a small path (see path_geometry.h) built
// in a frame along the end segment, and its extent in that frame grows the
// refresh rectangle of the line that carries it.

#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/geometry.h"
#include "vector/path_geometry.h"

#include <cstdint>

namespace varnex {

constexpr int32_t kLowestLineCapStyle = -18;

// A cap's geometry. CapBounds is in the cap's own frame: x runs along the line,
// 0 at its end point and negative back toward the line; y runs across it. The
// outline (Points, Types) is in the coordinates of the line it was built for.
struct TLineCapData {
    int32_t CapSize = 0;
    TRect CapBounds;
    TPointArray Points;
    TPointTypeArray Types;
};

// What a line's cap property hands to the drawing routine for one end: the
// style, the outline and fill colours (clNone: none) and the size in the
// units of the points drawn (the property's actual size for the pen width and
// scale).
struct TLineCapInfo {
    int32_t CapStyle = 0;
    TColor OutlineColor = clBlack;
    TColor FillColor = clBlack;
    int32_t Size = 0;
};

// Fills CapSize and CapBounds for the style and size; false, with empty bounds,
// for an unknown style. The bounds hold the whole outline DrawLineCap builds.
bool GetLineCapData(int32_t style, TLineCapData& data, int32_t size);

// GetLineCapData, then the outline of the cap for a line that arrives at
// endPoint from the direction of fromPoint. False (no outline) for an unknown
// style. A zero-length end segment puts every point of the outline on endPoint.
bool DrawLineCap(int32_t style, TPoint fromPoint, TPoint endPoint, int32_t size, TLineCapData& data);

// Draws one cap with the canvas's pen and brush: styles -15 and -16 as an
// ellipse, the others as their outline's path, stroked and filled.
void PaintLineCap(TCanvas& dc, int32_t style, TPoint fromPoint, int32_t size, TPoint endPoint);

// Draws both caps of every open figure of at least two nodes: the begin cap at
// its first point, directed from the second, and the end cap at its end node,
// directed from the point before. Each cap gets a solid brush of its fill
// colour and an inside-frame pen of penWidth in its outline colour (clear ones
// for clNone); the canvas's pen and brush are restored afterwards. Arrays of
// unequal length, or a path info that does not fit them, draw nothing.
void DrawCurveCaps(TCanvas& dc, int32_t penWidth, const TLineCapInfo& beginCap, const TPathInfo* pathInfo,
    const TPointTypeArray& types, const TPointArray& points, const TLineCapInfo& endCap);

} // namespace varnex
