// Fuzz target of the path routines: arbitrary points and types (raw bytes, or
// token streams that mostly form well-made paths) go through every geometry
// and edit routine. Nothing may raise (an exception ends the run as a crash)
// or read outside the arrays (the sanitizers watch). A path the walker must
// refuse makes every geometry routine return false and leaves the arrays as
// they were; any other path is walked; the edits take only well-made paths and
// leave well-made paths.
#include "vector/path_edit.h"
#include "vector/path_geometry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace varnex;

namespace {

// The path of the current input, written out when a check fails.
const TPointArray* GPoints = nullptr;
const TPointTypeArray* GTypes = nullptr;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "path fuzz: %s\n", what);
        if (GPoints && GTypes) {
            std::fprintf(stderr, "%zu points, types:", GPoints->size());
            for (TPointType t : *GTypes)
                std::fprintf(stderr, " %d", int(t));
            std::fprintf(stderr, "\n");
        }
        std::abort();
    }
}

class TReader {
public:
    TReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    bool AtEnd() const { return FPos >= FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    int32_t Int()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return static_cast<int32_t>(v);
    }
    // Mostly small coordinates (shapes of a drawing), sometimes any 32-bit value.
    int32_t Coord()
    {
        const uint8_t kind = Byte();
        if (kind < 200)
            return static_cast<int8_t>(Byte()) * int32_t(kind % 8 + 1) * 10;
        if (kind < 240)
            return (static_cast<int16_t>((Byte() << 8) | Byte())) * 1000;
        return Int();
    }
    TPoint Point()
    {
        const int32_t x = Coord();
        return {x, Coord()};
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

class TCountingSink : public TPathSink {
public:
    int Open = 0;
    int Calls = 0;
    bool BeginPath() override
    {
        Check(Open == 0, "path begun twice");
        ++Open;
        return true;
    }
    void MoveTo(TPoint) override { Require(); }
    void LineTo(TPoint) override { Require(); }
    void PolyBezierTo(TPoint, TPoint, TPoint) override { Require(); }
    void CloseFigure() override { Require(); }
    void EndPath() override
    {
        Require();
        --Open;
    }
    void AbortPath() override
    {
        Require();
        --Open;
    }

private:
    void Require()
    {
        Check(Open == 1, "path call outside BeginPath .. EndPath");
        ++Calls;
    }
};

void ReadPath(TReader& in, TPointArray& points, TPointTypeArray& types)
{
    const uint8_t mode = in.Byte();
    const size_t count = in.Byte() % 48;
    if (mode < 40) {
        // Raw types: any byte value, any order.
        for (size_t i = 0; i < count && !in.AtEnd(); ++i) {
            const uint8_t b = in.Byte();
            types.push_back(static_cast<TPointType>(b < 240 ? b % 4 : b));
            points.push_back(in.Point());
        }
    } else {
        // Tokens: node, curve (node and two control points), open end, closed end,
        // closing curve, end with control points behind it.
        for (size_t i = 0; i < count && !in.AtEnd(); ++i) {
            switch (in.Byte() % 7) {
            case 0:
            case 1: types.push_back(ptNode); break;
            case 2: types.insert(types.end(), {ptNode, ptControl, ptControl}); break;
            case 3: types.push_back(ptEndNode); break;
            case 4: types.push_back(ptEndNodeClose); break;
            case 5: types.insert(types.end(), {ptEndNodeClose, ptControl, ptControl}); break;
            case 6: types.insert(types.end(), {ptEndNode, ptControl, ptControl}); break;
            }
        }
        for (size_t i = 0; i < types.size(); ++i)
            points.push_back(in.Point());
    }
    if (mode == 255 && !points.empty())
        points.pop_back(); // lengths that differ
}

bool WellMade(const TPointArray& p, const TPointTypeArray& t) { return IsPathWellMade(p, t); }

// Whether the walker may go through the whole path, from the figure index and
// the grammar of the types: equal lengths, known types, and in every figure
// that has an end node no segment starting at a control point and no Bezier
// segment without two control points and an end node. A figure without end
// node has no segments.
bool Walkable(const TPointArray& p, const TPointTypeArray& t)
{
    if (p.size() != t.size())
        return false;
    for (TPointType type : t)
        if (type > ptControl)
            return false;
    const size_t n = t.size();
    TPathInfo info;
    GetPathInfo(p, t, info);
    for (const TPathFigureInfo& fig : info.Figures) {
        if (fig.LastNode < 0)
            continue;
        const size_t first = size_t(fig.FirstNode), last = size_t(fig.LastNode);
        size_t i = first;
        while (fig.IsClosed ? i <= last : i < last) {
            if (t[i] == ptControl)
                return false;
            if (i + 2 < n && t[i + 1] == ptControl) {
                const size_t to = t[i] == ptEndNodeClose ? first : i + 3;
                if (t[i + 2] != ptControl || to >= n || t[to] == ptControl)
                    return false;
                i += 3;
            } else {
                i += 1;
            }
        }
    }
    return true;
}

float ReadFlatness(TReader& in)
{
    const uint8_t f = in.Byte();
    if (f == 255)
        return std::numeric_limits<float>::quiet_NaN();
    if (f == 254)
        return std::numeric_limits<float>::infinity();
    if (f == 253)
        return 1e30f;
    if (f == 252)
        return -1;
    return 0.05f + f / 16.0f;
}

void Exercise(TReader& in, const TPointArray& points, const TPointTypeArray& types)
{
    const int32_t n = static_cast<int32_t>(points.size());
    TPathInfo info;
    GetPathInfo(points, types, info);
    if (n > 0) {
        Check(info.PointCount == n, "info point count");
        for (const TPathFigureInfo& f : info.Figures)
            Check(f.FirstNode >= 0 && f.FirstNode < n && f.LastPoint < n, "figure inside the path");
    }
    const TPathInfo* useInfo = (in.Byte() & 1) ? &info : nullptr;

    TRect bounds;
    const bool hasBounds = GetPathBounds(points, types, bounds, useInfo);
    Check(hasBounds == (n > 0), "bounds result");

    TCountingSink sink;
    bool complete = false;
    const uint8_t flags = in.Byte();
    CreatePath(sink, points, types, useInfo, flags & 1, complete, flags & 2, flags & 4);
    Check(sink.Open == 0, "path left open");

    const TPoint hit = in.Point();
    const int32_t delta = in.Byte() % 50;
    TNearestPointInfo nearest;
    const bool onPath = PointOnPath(points, types, hit, useInfo, &nearest, delta, flags & 8, flags & 16);
    Check(nearest.Index < n, "nearest index");

    // Flattening at 1 gives the points the bounds and hit tests walk.
    TPointArray flatP = points;
    TPointTypeArray flatT = types;
    Check(FlattenPath(flatP, flatT, nullptr, 1), "flatten");
    Check(WellMade(flatP, flatT), "flattened path well made");
    for (TPointType t : flatT)
        Check(t != ptControl, "flattened path holds no control point");
    if (n > 0) {
        TRect flatBounds;
        Check(GetPathBounds(flatP, flatT, flatBounds), "flattened bounds");
        Check(flatBounds == bounds, "flattened bounds equal");
        Check(PointOnPath(flatP, flatT, hit, nullptr, nullptr, delta, flags & 8, flags & 16) == onPath,
            "flattened hit test equal");
    }
    TPointArray fp = points;
    TPointTypeArray ft = types;
    FlattenPath(fp, ft, useInfo, ReadFlatness(in));
    Check(WellMade(fp, ft), "flattened path well made (any flatness)");

    // Edits.
    TPointArray p = points;
    TPointTypeArray t = types;
    const int32_t tolerance = in.Byte() % 40;
    const int32_t inserted = InsertNearestPoint(p, t, in.Point(), nullptr, tolerance);
    Check(inserted < 0 ? (p == points && t == types) : WellMade(p, t), "nearest insertion");
    if (inserted >= 0)
        Check(p.size() == points.size() + 1 || p.size() == points.size() + 3, "insertion count");

    p = points;
    t = types;
    const int32_t a = static_cast<int8_t>(in.Byte()), b = static_cast<int8_t>(in.Byte());
    const int32_t r = InsertPathPoint(p, t, a, useInfo, tolerance, in.Point(), b);
    Check(r < 0 ? (p == points && t == types) : WellMade(p, t), "insertion");

    int32_t i1 = 0, i2 = 0;
    FindNearestPathSegment(points, types, in.Point(), in.Byte() & 1, useInfo, nullptr, i1, i2);

    TPointSelection selected(points.size());
    for (size_t i = 0; i < selected.size(); ++i)
        selected[i] = (in.Byte() & 3) == 0;
    const TPathEditCodes caps = GetEditPathCaps(points, types, selected);
    for (int code = 0; code <= 6; ++code) {
        p = points;
        t = types;
        const TPointsOffset offset{in.Coord(), in.Coord(), bool(in.Byte() & 1)};
        const bool changed = EditPath(p, t, selected, static_cast<TPathEditCode>(code), &offset);
        Check(!changed || HasPathEditCode(caps, static_cast<TPathEditCode>(code)), "edit outside the caps");
        Check(changed ? WellMade(p, t) : (p == points && t == types), "edit result");
    }
}

// A path info made up from the input: any counts and indexes. The routines may
// refuse it but never read outside the arrays.
void ExerciseForeignInfo(TReader& in, const TPointArray& points, const TPointTypeArray& types)
{
    const int32_t n = static_cast<int32_t>(points.size());
    TPathInfo info;
    info.PointCount = (in.Byte() & 7) ? n : static_cast<int8_t>(in.Byte());
    info.IsCurve = in.Byte() & 1;
    const int figures = in.Byte() % 5;
    for (int k = 0; k < figures; ++k) {
        TPathFigureInfo f;
        f.FirstNode = static_cast<int8_t>(in.Byte()) % (n + 3);
        f.LastNode = static_cast<int8_t>(in.Byte()) % (n + 3);
        f.LastPoint = static_cast<int8_t>(in.Byte()) % (n + 3);
        const uint8_t flags = in.Byte();
        f.IsClosed = flags & 1;
        f.IsCurve = flags & 2;
        info.Figures.push_back(f);
    }
    TRect r;
    GetPathBounds(points, types, r, &info);
    TNearestPointInfo nearest;
    PointOnPath(points, types, in.Point(), &info, &nearest, 10, true, true);
    Check(nearest.Index < n, "nearest index with a foreign info");
    TCountingSink sink;
    bool complete;
    CreatePath(sink, points, types, &info, in.Byte() & 1, complete);
    Check(sink.Open == 0, "path left open with a foreign info");
    TPointArray p = points;
    TPointTypeArray t = types;
    FlattenPath(p, t, &info, 1);
    p = points;
    t = types;
    const int32_t r1 = InsertPathPoint(p, t, in.Byte() % (n + 1), &info, 5, in.Point(), in.Byte() % (n + 2) - 1);
    Check(r1 < 0 ? (p == points && t == types) : WellMade(p, t), "insertion with a foreign info");
    int32_t i1, i2;
    FindNearestPathSegment(points, types, in.Point(), true, &info, nullptr, i1, i2);
}

// Every path, well made or not: the walker's result follows the grammar, a
// refused walk changes nothing, and the edits refuse what is not well made.
void ExerciseAnyPath(const TPointArray& points, const TPointTypeArray& types)
{
    const bool walkable = Walkable(points, types);
    const size_t n = points.size();
    TPathInfo info;
    GetPathInfo(points, types, info);
    if (n != types.size())
        Check(info.Figures.empty(), "figures of arrays of unequal length");

    TRect r;
    Check(GetPathBounds(points, types, r) == (walkable && n > 0), "bounds follow the grammar");
    TCountingSink sink;
    bool complete = true;
    const bool created = CreatePath(sink, points, types, nullptr, true, complete);
    Check(created == (walkable && !info.Figures.empty()), "path follows the grammar");
    Check(sink.Open == 0, "path left open");
    Check(complete == created, "complete path");
    TNearestPointInfo nearest;
    const bool hit = PointOnPath(points, types, {0, 0}, nullptr, &nearest, 5, true, true);
    Check(walkable || !hit, "hit on a refused path");
    Check(nearest.Index < int32_t(n), "nearest index");

    TPointArray p = points;
    TPointTypeArray t = types;
    const bool flattened = FlattenPath(p, t, nullptr, 1);
    Check(flattened == walkable, "flattening follows the grammar");
    if (flattened) {
        for (TPointType type : t)
            Check(type == ptNode || type == ptEndNode || type == ptEndNodeClose, "flattened types");
    } else {
        Check(p == points && t == types, "refused flattening changed the path");
    }

    if (WellMade(points, types))
        return;
    p = points;
    t = types;
    int32_t i1 = 0, i2 = 0;
    Check(!FindNearestPathSegment(points, types, {0, 0}, true, nullptr, nullptr, i1, i2), "nearest segment");
    Check(InsertNearestPoint(p, t, {0, 0}, nullptr, 5) < 0, "nearest insertion");
    Check(InsertPathPoint(p, t, 0, nullptr, 5, {0, 0}, 1) < 0, "insertion");
    const TPointSelection all(n, true);
    Check(GetEditPathCaps(p, t, all) == 0, "caps of a path that is not well made");
    const TPointsOffset offset{1, 1, true};
    for (int code = 0; code <= 5; ++code)
        Check(!EditPath(p, t, all, static_cast<TPathEditCode>(code), &offset), "edit of a path that is not well made");
    Check(p == points && t == types, "a path that is not well made changed");
    if (n != types.size())
        Check(!ChangePathCount(p, t, 0, 1), "array surgery on unequal lengths");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TReader in(data, size);
    TPointArray points;
    TPointTypeArray types;
    ReadPath(in, points, types);
    GPoints = &points;
    GTypes = &types;
    ExerciseAnyPath(points, types);
    if (WellMade(points, types))
        Exercise(in, points, types);
    ExerciseForeignInfo(in, points, types);
    return 0;
}
