#pragma once

// Document objects for tests, benchmarks and fuzz targets of the document
// core: a visible box without points and a visible path with points of its
// own, registered by RegisterTestControlClasses.
#include "vector/flex_control.h"

namespace varnex::test {

// A visible object without points.
class TTestBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestBox, TFlexControl)
public:
    static int GetCreateCursor() { return 8; }

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override;
};

// A visible object with a path of its own (relative to its top-left corner).
class TTestPath : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestPath, TFlexControl)
public:
    TPointArray Points;
    TPointTypeArray Types;
    TPoint GetPoint(int index) override;
    void SetPoint(int index, const TPoint& point) override;
    TPointType GetPointType(int index) override;
    int GetPointCount() override { return static_cast<int>(Points.size()); }
    void SetPointsEx(const TPointArray& points, const TPointTypeArray& types) override;
    void GetPointsEx(TPointArray& points, TPointTypeArray& types) override;

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override;
};

// The classes of vector/ and the test objects above.
void RegisterTestControlClasses();

} // namespace varnex::test
