#pragma once

// The general path shape: polylines, polygons and Bezier figures, several
// figures in one object, with line caps on the ends of open figures. The points
// live in the object's own frame: after every change of the points the object's
// rectangle is set to their bounds and the points are shifted so that the
// bounds start at 0, 0.

#include "shapes/line_caps.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/graphic_props.h"
#include "vector/path_geometry.h"
#include "vector/value_props.h"

#include <QByteArray>

namespace varnex {

class TFlexCurve : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexCurve, TFlexControl)
public:
    static int GetCreateCursor() { return 12; }

    TBrushProp* BrushProp = nullptr;
    TPenProp* PenProp = nullptr;
    TLineCapProp* BeginCapProp = nullptr;
    TLineCapProp* EndCapProp = nullptr;
    TBoolProp* IsSolidProp = nullptr;
    TDataProp* PointsProp = nullptr;
    TDataProp* PathPointsProp = nullptr;

    const TPointArray& Points() const { return FPoints; }
    const TPointTypeArray& Types() const { return FTypes; }

    // Records the points (and rectangle) for undo before a change; nullptr
    // without a panel or when the history does not record.
    virtual TPointsHistoryAction* PointsChanging();
    // After a change: the rectangle follows the bounds of the points, the
    // points are shifted to start at 0, 0, "IsSolid" follows the last figure.
    virtual void PointsChanged();

    // The stored forms of the points.
    // "PathPoints": count, points, types (little-endian); empty for no points.
    static QByteArray EncodePathPoints(const TPointArray& points, const TPointTypeArray& types);
    // False, with the arrays untouched, unless data is exactly such a value
    // with valid type bytes.
    static bool DecodePathPoints(const QByteArray& data, TPointArray& points, TPointTypeArray& types);

    void Transform(const TTransformInfo& info) override;
    void MirrorResizeLinks(bool mirrorX, bool mirrorY) override;
    void GetEndPointInfo(TFlexEndPointInfo& info) override;
    bool MoveEditPoint(
        int index, const TPoint& delta, bool symmetric, bool smooth, const std::vector<bool>& selected) override;
    bool MoveSegmentPoint(int index1, int index2, double t, const TPoint& delta) override;
    void DoNotify(TFlexNotify notify) override;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void BeginResize(const TPoint& origin) override;
    void EndResize() override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void GetAnchorPoint(TPoint& point) override;
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override;
    TPoint GetPoint(int index) override;
    void SetPoint(int index, const TPoint& point) override;
    TPointType GetPointType(int index) override;
    void SetPointType(int index, TPointType type) override;
    int GetPointCount() override;
    bool GetIsSolid() override;
    void SetIsSolid(bool value) override;
    const TPathInfo* GetPathInfo() override;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;
    bool EndUpdate() override;
    int InsertPoint(int index, const TPoint& point) override;
    // The node at point, then ctrl2, then ctrl1 (the node starts a Bezier
    // whose first control point is ctrl2): the order stored documents and
    // AddCurvePoint callers rely on.
    int InsertCurvePoint(int index, const TPoint& point, const TPoint& ctrl1, const TPoint& ctrl2) override;
    void DeletePoint(int index) override;
    int InsertNearestPoint(const TPoint& point) override;
    void SetPointsEx(const TPointArray& points, const TPointTypeArray& types) override;
    void GetPointsEx(TPointArray& points, TPointTypeArray& types) override;
    bool EditPoints(int func, const std::vector<bool>& selected, const void* params) override;
    uint32_t GetEditPointsCaps(const std::vector<bool>& selected) override;
    bool FlattenPoints(int32_t curvature) override;
    bool FindNearestPoint(const TPoint& point, TPoint& nearest) override;
    bool FindNearestPathSegment(const TPoint& point, int& first, int& second) override;
    bool IsPointInside(int32_t x, int32_t y) override;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;

    // 4 screen pixels in document units at the panel's scale.
    int32_t HitTolerance() const;
    // Points changed outside the operations above (undo, load): the cached
    // path info is rebuilt on its next use.
    void MarkPathChanged() { FPathChanged = true; }
    // The whole path replaced as one recorded change.
    void ReplacePoints(TPointArray points, TPointTypeArray types);
    bool InPointsChanged() const { return FInPointsChanged; }

    TPointArray FPoints;
    TPointTypeArray FTypes;

private:
    void GetPointsData(TVariant& value);
    void SetPointsData(const TVariant& value);
    void GetPathPointsData(TVariant& value);
    void SetPathPointsData(const TVariant& value);
    // The rectangle changed from outside: the points follow it.
    void RectChanged();
    TLineCapInfo CapInfo(const TLineCapProp& cap, int32_t scale) const;

    TPathInfo FPathInfo;
    bool FPathChanged = true;
    TPointArray FResizePoints;
    bool FResizeHeld = false;
    bool FFresh = false;
    bool FInPointsChanged = false;
    // The points changed inside the current update bracket.
    bool FPointsPending = false;
    bool FSettingSolid = false;
};

} // namespace varnex
