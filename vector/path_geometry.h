#pragma once

// The path model shared by every outline of the vector library: integer points
// in document units with a parallel array of point types, the figure index, and
// the one walker that flattens, hit-tests, measures and builds platform paths.
//
// Paths come from files, so no routine here trusts its arrays and none raises.
// Arrays of unequal length, a type value outside 0..3, a control point where a
// segment must start, an incomplete Bezier segment or a path info that does not
// fit the points make a routine return false (or leave its result alone) without
// reading outside the arrays. A figure without an end node (for instance a
// control point left after the last figure's end) is still a figure; it has no
// segments.

#include "platform/canvas.h"
#include "platform/geometry.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace varnex {

// One byte per point. Values outside 0..3 may arrive from files; a path holding
// one is refused.
enum TPointType : uint8_t {
    ptNode = 0,
    ptEndNode = 1,
    ptEndNodeClose = 2,
    ptControl = 3,
};

using TPointArray = std::vector<TPoint>;
using TPointTypeArray = std::vector<TPointType>;

struct TPathFigureInfo {
    int32_t FirstNode = 0;
    int32_t LastNode = -1;  // index of the end node; -1 while none was found
    int32_t LastPoint = -1; // end node, or the second control point of a closing Bezier; -1 while none
    bool IsClosed = false;
    bool IsCurve = false;
    friend bool operator==(const TPathFigureInfo&, const TPathFigureInfo&) = default;
};
using TPathFigureInfos = std::vector<TPathFigureInfo>;

struct TPathInfo {
    int32_t PointCount = 0;
    bool IsCurve = false;
    TPathFigureInfos Figures;
};

// Packed entry of a flattened point list.
struct TPointListEntry {
    int32_t X = 0;
    int32_t Y = 0;
    TPointType Type = ptNode;
    friend bool operator==(const TPointListEntry&, const TPointListEntry&) = default;
};

// A growable list of flattened points. Capacity grows by Delta, then Delta doubles;
// a list created with capacity 0 still grows (Delta is at least 1).
class TPointList {
public:
    explicit TPointList(int32_t initialCapacity = 0);
    void Add(int32_t x, int32_t y, TPointType type);
    void Clear();
    void DeleteLast();
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    int32_t Capacity() const { return FCapacity; }
    TPointListEntry& operator[](int32_t index) { return FItems[static_cast<size_t>(index)]; }
    const TPointListEntry& operator[](int32_t index) const { return FItems[static_cast<size_t>(index)]; }

private:
    std::vector<TPointListEntry> FItems;
    int32_t FCapacity = 0;
    int32_t FDelta = 1;
};

// The caller zeroes the record and sets Index to -1 before a search.
struct TNearestPointInfo {
    TPoint Point;
    int32_t Index0 = 0;
    int32_t Index1 = 0;
    int32_t Index = -1;
    float SqrDist = 0;
    float CurveT = 0;
    bool IsNewFound = false;
};

// Receives a path as a device builds it: one figure after another, each opened
// by MoveTo and, when closed, ended by CloseFigure. Implemented by the canvas
// (its current path) and by anything else that wants the outline.
class TPathSink {
public:
    virtual ~TPathSink() = default;
    virtual bool BeginPath() = 0;
    virtual void MoveTo(TPoint p) = 0;
    virtual void LineTo(TPoint p) = 0;
    virtual void PolyBezierTo(TPoint c1, TPoint c2, TPoint p) = 0;
    virtual void CloseFigure() = 0;
    virtual void EndPath() = 0;
    virtual void AbortPath() = 0;
};

enum class TPathProcessMode : uint8_t {
    pmFlatten = 0,
    pmHitTest = 1,
    pmBounds = 2,
    pmGdiPath = 3,
};

// The walker's whole state, filled by the caller. Target holds the flattening
// list, the rectangle to extend (inclusive bounds) or the path sink, by mode.
struct TPathProcessParams {
    bool ProcessClosed = true;
    bool ProcessOpen = true;
    bool Complete = true;
    bool NativeCurves = false;
    bool FigureClosed = false;
    TPoint CurPoint;
    TPoint NextPoint;
    float Flatness = 1;
    const TPathInfo* PathInfo = nullptr;
    int32_t FigureCount = 0;
    TPathProcessMode Mode = TPathProcessMode::pmFlatten;
    std::variant<std::monostate, TPointList*, TRect*, TPathSink*> Target;
    TPoint HitPoint;
    int32_t Delta = 0;
    std::vector<int32_t>* Crossings = nullptr;
    TNearestPointInfo* Nearest = nullptr;
    bool Found = false;
};

// True when the points and types form a well-made path, the kind every edit
// takes and leaves: equal lengths (at most INT32_MAX points), types 0..3, figures
// that start at a node, control points only in pairs after a node, and a Bezier
// after an ordinary node that ends at a node of the same figure. The walker and
// its wrappers accept more (figures without an end node, whatever their points).
bool IsPathWellMade(const TPointArray& points, const TPointTypeArray& types);

// Fills info from the types. No points, types of another length or a type
// outside 0..3: only the figures are emptied and IsCurve cleared (PointCount
// keeps its value).
void GetPathInfo(const TPointArray& points, const TPointTypeArray& types, TPathInfo& info);

// The first figure with FirstNode <= pointIndex <= LastPoint, or -1.
int32_t GetFigureIndex(const TPathInfo& info, int32_t pointIndex);

// Walks every segment of every selected figure in the params' mode. False, at
// once, for arrays of unequal length, an unknown type, a path info that does not
// fit the points or a target that does not suit the mode; false, with what was
// emitted so far left in place, at a segment that starts at a control point or a
// Bezier segment without two control points and an end node.
bool ProcessPath(const TPointArray& points, const TPointTypeArray& types, TPathProcessParams& params);

// Inclusive bounds of the outline (Right/Bottom are the largest coordinates).
// No points: an empty rectangle and false. A refused walk gives false.
bool GetPathBounds(
    const TPointArray& points, const TPointTypeArray& types, TRect& rect, const TPathInfo* pathInfo = nullptr);

bool CreatePath(TPathSink& dc, const TPointArray& points, const TPointTypeArray& types, const TPathInfo* pathInfo,
    bool useBezier, bool& complete, bool processOpen = true, bool processClosed = true);

// Builds the path in the canvas's current path (BeginPath .. EndPath, or
// AbortPath when the walk was refused or no figure was walked). The points go to
// the canvas as they are.
bool CreatePath(TCanvas& dc, const TPointArray& points, const TPointTypeArray& types, const TPathInfo* pathInfo,
    bool useBezier, bool& complete, bool processOpen = true, bool processClosed = true);

bool PointOnPath(const TPointArray& points, const TPointTypeArray& types, TPoint point, const TPathInfo* pathInfo,
    TNearestPointInfo* nearest, int32_t delta, bool fill, bool stroke);

// Replaces every Bezier segment by line points; a refused walk leaves both
// arrays as they were and gives false.
bool FlattenPath(TPointArray& points, TPointTypeArray& types, const TPathInfo* pathInfo, float flatness);

bool PointOnLine(
    TPoint point, TPoint a, TPoint b, TNearestPointInfo* nearest, std::vector<int32_t>* crossings, int32_t delta);

// Inserts (delta > 0) or deletes (delta < 0) a run of points in both arrays.
// False, with nothing changed, when the arrays differ in length, index is outside
// 0..n, a deletion reaches past the end or the grown path would not fit in
// 32-bit indexes. The types are moved, not read.
bool ChangePathCount(TPointArray& points, TPointTypeArray& types, int32_t index, int32_t delta);

float QuadBezierValue(float t, float a, float b, float c);

} // namespace varnex
