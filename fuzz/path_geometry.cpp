// Fuzz target of the path routines: arbitrary points and types (raw bytes, or
// token streams that mostly form well-made paths) go through every geometry
// and edit routine. A malformed path may only raise EDataError; a well-made one
// must pass every routine, and every edit must leave a well-made path.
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

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "path fuzz: %s\n", what);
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

bool WellMade(const TPointArray& p, const TPointTypeArray& t)
{
    try {
        CheckPathArrays(p, t);
        return true;
    } catch (const EDataError&) {
        return false;
    }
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
// refuse it (false or EDataError) but never read outside the arrays.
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
    auto guarded = [](auto&& call) {
        try {
            call();
        } catch (const EDataError&) {
        }
    };
    TRect r;
    guarded([&] { GetPathBounds(points, types, r, &info); });
    TNearestPointInfo nearest;
    guarded([&] { PointOnPath(points, types, in.Point(), &info, &nearest, 10, true, true); });
    Check(nearest.Index < n, "nearest index with a foreign info");
    TCountingSink sink;
    bool complete;
    guarded([&] { CreatePath(sink, points, types, &info, in.Byte() & 1, complete); });
    Check(sink.Open == 0, "path left open with a foreign info");
    TPointArray p = points;
    TPointTypeArray t = types;
    guarded([&] { FlattenPath(p, t, &info, 1); });
    p = points;
    t = types;
    int32_t r1 = -1;
    guarded([&] { r1 = InsertPathPoint(p, t, in.Byte() % (n + 1), &info, 5, in.Point(), in.Byte() % (n + 2) - 1); });
    Check(r1 < 0 ? (p == points && t == types) : WellMade(p, t), "insertion with a foreign info");
    int32_t i1, i2;
    guarded([&] { FindNearestPathSegment(points, types, in.Point(), true, &info, nullptr, i1, i2); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TReader in(data, size);
    TPointArray points;
    TPointTypeArray types;
    ReadPath(in, points, types);
    if (!WellMade(points, types)) {
        // Every routine refuses it the same way.
        TPathInfo info;
        TRect r;
        bool complete;
        TCountingSink sink;
        int raised = 0;
        try { GetPathInfo(points, types, info); } catch (const EDataError&) { ++raised; }
        try { GetPathBounds(points, types, r); } catch (const EDataError&) { ++raised; }
        try { CreatePath(sink, points, types, nullptr, true, complete); } catch (const EDataError&) { ++raised; }
        try { PointOnPath(points, types, {0, 0}, nullptr, nullptr, 5, true, true); } catch (const EDataError&) { ++raised; }
        TPointArray p = points;
        TPointTypeArray t = types;
        try { InsertNearestPoint(p, t, {0, 0}, nullptr, 5); } catch (const EDataError&) { ++raised; }
        try { EditPath(p, t, TPointSelection(p.size(), true), ecBreakAtNodes, nullptr); } catch (const EDataError&) { ++raised; }
        Check(raised == 6, "a malformed path was not refused everywhere");
        Check(sink.Open == 0, "path left open");
        Check(p == points && t == types, "malformed path changed");
        return 0;
    }
    Exercise(in, points, types);
    ExerciseForeignInfo(in, points, types);
    return 0;
}
