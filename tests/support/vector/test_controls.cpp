/*
 * Both test classes become visible once initialised. The path keeps its points and types in its
 * own arrays and gives a default point or ptNode for any index out of range.
 */
#include "tests/support/vector/test_controls.h"

#include "vector/vector_classes.h"

namespace varnex::test {

void TTestBox::InitControl()
{
    // The guard shows afterwards whether the object still exists, so SetVisible is skipped on a
    // freed object.
    TLiveGuard alive(LiveTracker()); // a handler told of a first value may free the object
    TFlexControl::InitControl();
    if (alive)
        SetVisible(true);
}

TPoint TTestPath::GetPoint(int index)
{
    return index >= 0 && index < GetPointCount() ? Points[static_cast<size_t>(index)] : TPoint{};
}

void TTestPath::SetPoint(int index, const TPoint& point)
{
    if (index >= 0 && index < GetPointCount())
        Points[static_cast<size_t>(index)] = point;
}

TPointType TTestPath::GetPointType(int index)
{
    return index >= 0 && index < GetPointCount() ? Types[static_cast<size_t>(index)] : ptNode;
}

void TTestPath::SetPointsEx(const TPointArray& points, const TPointTypeArray& types)
{
    Points = points;
    Types = types;
}

void TTestPath::GetPointsEx(TPointArray& points, TPointTypeArray& types)
{
    points = Points;
    types = Types;
}

void TTestPath::InitControl()
{
    TLiveGuard alive(LiveTracker()); // a handler told of a first value may free the object
    TFlexControl::InitControl();
    if (alive)
        SetVisible(true);
}

void RegisterTestControlClasses()
{
    // The vector classes are registered first, then the two test classes.
    RegisterVectorClasses();
    RegisterControlClass(ControlClassOf<TTestBox>());
    RegisterControlClass(ControlClassOf<TTestPath>());
}

} // namespace varnex::test
