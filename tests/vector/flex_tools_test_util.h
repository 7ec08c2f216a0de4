/*
 * Defines path test objects whose points can be edited, and registers them with the test classes.
 * TTestEditPath keeps Points and Types in step, one type per point, and hands nearest-point
 * search, segment search and batch edits to the shared path helpers. TTestConnector builds on it:
 * it adds two link-point properties and starts as a two-point path. TTestLinkBox is a box that
 * offers one link point. RegisterToolTestClasses has to run before these classes can be found in
 * the registry.
 */
#pragma once

// A path object for tests of point editing: its points can be inserted,
// deleted, retyped and moved together.

#include "flex_test_util.h"

#include "vector/link_props.h"
#include "vector/path_edit.h"

namespace varnex::test {

// A path whose points can be inserted, deleted, retyped and moved together.
class TTestEditPath : public TTestPath {
    VARNEX_FLEX_CONTROL(TTestEditPath, TTestPath)
public:
    void SetPointType(int index, TPointType type) override
    {
        // An index out of range is ignored and the path stays as it was.
        if (index >= 0 && index < GetPointCount())
            Types[size_t(index)] = type;
    }
    int InsertPoint(int index, const TPoint& point) override
    {
        // The index may equal the point count, which appends the point. The new point is always a
        // plain node. Any index outside 0..count returns -1 and changes nothing.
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
        // The type is read before the erase. If the removed point is neither a plain node nor a
        // control point, its type passes to the point before it. For example, deleting index 1 of
        // {ptNode, ptEndNode} leaves one point of type ptEndNode.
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
        // The helper takes int32_t references, so these locals stand between it and the int
        // out-parameters. Both start at -1.
        int32_t a = -1;
        int32_t b = -1;
        const bool found = varnex::FindNearestPathSegment(Points, Types, point, true, nullptr, nullptr, a, b);
        first = a;
        second = b;
        return found;
    }
    bool EditPoints(int func, const std::vector<bool>& selected, const void* params) override
    {
        // func is taken as a TPathEditCode and params as a TPointsOffset pointer, with no check,
        // so callers must pass values of those kinds.
        return EditPath(
            Points, Types, selected, static_cast<TPathEditCode>(func), static_cast<const TPointsOffset*>(params));
    }

protected:
    using TTestPath::TTestPath;
};

// A two-point path whose ends link to link points of other objects.
class TTestConnector : public TTestEditPath {
    VARNEX_FLEX_CONTROL(TTestConnector, TTestEditPath)
public:
    // Stays null until CreateProperties adds the property.
    TLinkPointProp* LinkA = nullptr;
    TLinkPointProp* LinkB = nullptr;
    bool IsConnector() override { return true; }
    void GetLinkProps(TCustomProp*& linkA, TCustomProp*& linkB) override
    {
        linkA = LinkA;
        linkB = LinkB;
    }
    void GetEndPointInfo(TFlexEndPointInfo& info) override
    {
        // Clears every field of info, then allows only continuing the path from its end.
        info = {};
        info.CanContinue = true;
    }

protected:
    using TTestEditPath::TTestEditPath;
    void CreateProperties() override
    {
        TTestEditPath::CreateProperties();
        // Added after the base properties, so the base class's properties come first in the list.
        LinkA = AddProp<TLinkPointProp>(QStringLiteral("LinkA"), this);
        LinkB = AddProp<TLinkPointProp>(QStringLiteral("LinkB"), this);
    }
    void InitControl() override
    {
        TTestEditPath::InitControl();
        // Both points start at the origin: a start node and an end node.
        Points = {{0, 0}, {0, 0}};
        Types = {ptNode, ptEndNode};
    }
};

// A box with one link point in its middle.
class TTestLinkBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TTestLinkBox, TTestBox)
public:
    int GetLinkPointCount() override { return 1; }
    // The centre in the box's own coordinates. Integer division rounds odd sizes down, so a width
    // of 5 gives 2.
    TPoint GetLinkPoint(int) override { return {GetWidth() / 2, GetHeight() / 2}; }

protected:
    using TTestBox::TTestBox;
};

inline void RegisterToolTestClasses()
{
    // The base test classes are registered before the three added here.
    RegisterTestControlClasses();
    RegisterControlClass(ControlClassOf<TTestEditPath>());
    RegisterControlClass(ControlClassOf<TTestConnector>());
    RegisterControlClass(ControlClassOf<TTestLinkBox>());
}

} // namespace varnex::test
