#pragma once

// Layout of a connector's polyline between its two link points: the plain
// two-point line, or an orthogonal route of two to six points whose segments are
// horizontal or vertical, leave and enter each control from a side and keep a
// minimal gap from both controls' rectangles. Routes come from a fixed
// catalogue tried in order of increasing bends; the first that fits is taken.
//
// Coordinates are document units relative to the connector's origin. The
// working rectangles (a control's rectangle grown by the minimal gap) are kept
// in 64 bits, so a huge gap cannot overflow; route points beyond the 32-bit
// range are clamped to it.

#include "platform/geometry.h"
#include "vector/path_geometry.h"

#include <cstdint>

namespace varnex {

enum TConnectorRerouteMode : uint8_t {
    rmAlways = 0,
    rmAsNeeded = 1,
    rmNever = 2,
};

// Sides of a rectangle a link point leaves from; a set of sides is a 4-bit set
// (bit k for side k). Sides 1 and 3 are horizontal exits, 0 and 2 vertical.
enum TLinkSide : uint8_t {
    lsTop = 0,
    lsRight = 1,
    lsBottom = 2,
    lsLeft = 3,
};
using TLinkSides = uint8_t;

struct TConnectorRouteParams {
    // The rectangle of the control linked at end A; for a free end the empty
    // rectangle at the link point itself.
    TRect RectA;
    TRect RectB;
    uint8_t RerouteMode = rmAlways; // TConnectorRerouteMode
    bool Ortogonal = false;
    int32_t MinimalGap = 0;
    bool SameControl = false;
    TPoint LinkPointA;
    TPoint LinkPointB;
};

// Rewrites the connector's single open polyline from the params. False, with
// the arrays untouched, for arrays that are not one open polyline (unequal
// lengths, a type other than node before the end node, a missing end node),
// for link points that leave no side, and when nothing is to be written (an
// empty path kept as it is). True when the arrays were written.
bool BuildConnectorRoute(TPointArray& points, TPointTypeArray& types, const TConnectorRouteParams& params);

// The sides a link point leaves its rectangle from: inside or on the border,
// the sides at the smallest distance (all four for a point rectangle); outside,
// the side or the two sides of the region it lies in.
TLinkSides GetLinkSides(TPoint point, const TRect& rect);

// True when the segment from p1 to p2 enters the open rectangle (exact for
// horizontal and vertical segments; a segment along an edge does not cross).
bool SegmentCrossesRect(TPoint p1, TPoint p2, const TRect& rect);

} // namespace varnex
