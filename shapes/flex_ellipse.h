#pragma once

// The ellipse, which also draws arcs and pies (stored under a second class
// name, "TFlexArc"). Angles are thousandths of a degree, 0 at the right
// middle, growing counter-clockwise. While BeginAngle and EndAngle differ the
// shape is in arc mode: the whole ellipse's axes rectangle is kept apart and
// the control's rectangle is fitted to the arc. A clear brush strokes the arc,
// any other brush fills the pie.

#include "platform/live_guard.h"
#include "platform/region.h"
#include "vector/flex_control.h"
#include "vector/graphic_props.h"

#include <array>

namespace varnex {

class TFlexEllipse : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexEllipse, TFlexControl)
public:
    TBrushProp* BrushProp = nullptr;
    TPenProp* PenProp = nullptr;
    TIntProp* BeginAngleProp = nullptr;
    TIntProp* EndAngleProp = nullptr;
    TStrProp* ArcAxesProp = nullptr;

    static int GetCreateCursor() { return 9; }

    int32_t GetBeginAngle() const { return BeginAngleProp->GetValue(); }
    void SetBeginAngle(int32_t value) { BeginAngleProp->SetValue(value); }
    int32_t GetEndAngle() const { return EndAngleProp->GetValue(); }
    void SetEndAngle(int32_t value) { EndAngleProp->SetValue(value); }
    bool ArcMode() const { return FArcMode; }
    // The whole ellipse's rectangle in document units.
    TRect GetDocAxes() const;
    // Drawn as a pie: an arc with a brush that paints.
    bool IsPie() const;

    // The point of the ellipse in axes at an angle (thousandths of a degree).
    static TPoint ArcPoint(const TRect& axes, int32_t angle);
    // The angle of the ellipse in axes whose ray passes through point.
    static int32_t PointAngle(const TRect& axes, const TPoint& point);

    void Transform(const TTransformInfo& info) override;
    void MirrorResizeLinks(bool mirrorX, bool mirrorY) override;
    TFlexControl* CreateCurveControl() override;
    void DoNotify(TFlexNotify notify) override;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void BeginResize(const TPoint& origin) override;
    void EndResize() override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;
    void GetAnchorPoint(TPoint& point) override;
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 5; }
    TPoint GetPoint(int index) override;
    void SetPoint(int index, const TPoint& point) override;
    int GetPointCount() override { return 2; }
    void SetPointsEx(const TPointArray& points, const TPointTypeArray& types) override;
    const TPathInfo* GetPathInfo() override;
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;
    bool EditPoints(int func, const std::vector<bool>& selected, const void* params) override;
    uint32_t GetEditPointsCaps(const std::vector<bool>& selected) override;
    bool IsPointInside(int32_t x, int32_t y) override;

    virtual bool IsArcProp(TCustomProp* prop);
    // Fits the control's rectangle around the arc (the axes stay where they are).
    virtual void FitArcBounds();
    virtual void SetArcMode(bool value);
    // "left;top;right;bottom;begin;end": the axes in document units and the angles.
    virtual QString GetArcAxes();
    // Six integers separated by ";"; anything else changes nothing.
    virtual void SetArcAxes(const QString& text);

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;

private:
    bool Loading() const;
    void UpdateArcPoints();
    // The angles from the two edit points.
    void AnglesFromPoints(const TPoint& first, const TPoint& second);
    // Sets both angles without refitting; the caller refits.
    void SetAnglesQuietly(int32_t begin, int32_t end);
    void AnglesChanged();
    void RefitQuietly();
    // Records the "ArcAxes" action, alone or with the points of the objects
    // linked to the shape.
    void RecordArcAxes(THistory* history);

    bool FArcMode = false;
    // The axes rectangle in the control's own frame (in arc mode).
    TRect FAxes;
    // The axes rectangle when a resize began, in the control's own frame.
    TRect FResizeAxes;
    TRect FResizeBox;
    // The arc's two end points, in the control's own frame.
    TPointArray FPoints{{0, 0}, {0, 0}};
    TPointTypeArray FTypes{ptNode, ptEndNodeClose};
    TPathInfo FPathInfo;
    // Changes made by the shape itself that must not rescale the axes or refit.
    int FInternal = 0;
    // While set, the control's rectangle before the change being recorded.
    const TRect* FRecordRect = nullptr;
    // While set, the text of the axes to record for undo.
    const QString* FRecordText = nullptr;
    TLiveTracker FLive;
};

// The same shape under its second stored name: documents that name it load
// as it, and save it back under that name.
class TFlexArc : public TFlexEllipse {
    VARNEX_FLEX_CONTROL(TFlexArc, TFlexEllipse)
protected:
    using TFlexEllipse::TFlexEllipse;
};

} // namespace varnex
