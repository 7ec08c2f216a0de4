#pragma once

// Node editing on paths (see path_geometry.h for the model): insert a node on
// the segment nearest to a point, and apply one of six edit codes to selected
// points. The routines change the arrays only; undo and notification are the
// caller's. They take well-made paths only (IsPathWellMade): any other path,
// or a path info that does not describe it, is refused (-1, false or no codes)
// and left as it was. Nothing here raises.

#include "vector/path_geometry.h"

#include <cstdint>
#include <vector>

namespace varnex {

enum TPathEditCode : uint8_t {
    ecMovePoints = 0,
    ecMergeEnds = 1,
    ecBreakAtNodes = 2,
    ecConnectEnds = 3,
    ecCurveToLine = 4,
    ecLineToCurve = 5,
};

// A set of edit codes: bit k stands for code k.
using TPathEditCodes = uint8_t;

constexpr TPathEditCodes PathEditCodeBit(TPathEditCode code) { return static_cast<TPathEditCodes>(1u << code); }
constexpr bool HasPathEditCode(TPathEditCodes codes, TPathEditCode code)
{
    return code <= ecLineToCurve && (codes & PathEditCodeBit(code)) != 0;
}

struct TPointsOffset {
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    bool MoveControls = false;
};

// true = selected; parallel to the points.
using TPointSelection = std::vector<bool>;

// Inserts a node on the segment between nodes index1 and index2 (or before the
// first / after the last node of an open figure) at or near point. Returns the
// new node's index, or -1 with the arrays unchanged when refused.
int32_t InsertPathPoint(TPointArray& points, TPointTypeArray& types, int32_t index1, const TPathInfo* pathInfo,
    int32_t tolerance, TPoint point, int32_t index2);

// The segment of the outline nearest to point, as the node pair InsertPathPoint takes.
bool FindNearestPathSegment(const TPointArray& points, const TPointTypeArray& types, TPoint point, bool allowExtend,
    const TPathInfo* pathInfo, TNearestPointInfo* nearest, int32_t& index1, int32_t& index2);

int32_t InsertNearestPoint(
    TPointArray& points, TPointTypeArray& types, TPoint point, const TPathInfo* pathInfo, int32_t tolerance);

// The codes the selection allows. A selection of another length gives the empty set.
TPathEditCodes GetEditPathCaps(
    const TPointArray& points, const TPointTypeArray& types, const TPointSelection& selected);

// Applies code to the selected points (indexes as before the call). True when a
// point or type changed. params is used by ecMovePoints only.
bool EditPath(TPointArray& points, TPointTypeArray& types, const TPointSelection& selected, TPathEditCode code,
    const TPointsOffset* params);

} // namespace varnex
