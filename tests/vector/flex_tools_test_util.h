#pragma once

// A path object for tests of point editing: its points can be inserted,
// deleted, retyped and moved together.

#include "flex_test_util.h"

#include "vector/path_edit.h"

namespace varnex::test {

// A path whose points can be inserted, deleted, retyped and moved together.
class TTestEditPath : public TTestPath {
    VARNEX_FLEX_CONTROL(TTestEditPath, TTestPath)
public:
    void SetPointType(int index, TPointType type) override
    {
        if (index >= 0 && index < GetPointCount())
            Types[size_t(index)] = type;
    }
    int InsertPoint(int index, const TPoint& point) override
    {
        if (index < 0 || index > GetPointCount())
            return -1;
        Points.insert(Points.begin() + index, point);
        Types.insert(Types.begin() + index, ptNode);
        return index;
    }
    void DeletePoint(int index) override
    {
        if (index < 0 || index >= GetPointCount())
            return;
        const TPointType type = Types[size_t(index)];
        Points.erase(Points.begin() + index);
        Types.erase(Types.begin() + index);
        if (type != ptNode && type != ptControl && index > 0)
            Types[size_t(index) - 1] = type;
    }
    int InsertNearestPoint(const TPoint& point) override
    {
        return varnex::InsertNearestPoint(Points, Types, point, nullptr, 0);
    }
    bool FindNearestPathSegment(const TPoint& point, int& first, int& second) override
    {
        int32_t a = -1;
        int32_t b = -1;
        const bool found = varnex::FindNearestPathSegment(Points, Types, point, true, nullptr, nullptr, a, b);
        first = a;
        second = b;
        return found;
    }
    bool EditPoints(int func, const std::vector<bool>& selected, const void* params) override
    {
        return EditPath(Points, Types, selected, static_cast<TPathEditCode>(func),
                        static_cast<const TPointsOffset*>(params));
    }

protected:
    using TTestPath::TTestPath;
};

} // namespace varnex::test
