#pragma once

// A curve whose two ends are attached to points of other objects (or left
// free) and whose path is laid out again when those objects move, resize or
// change their link points. While an end is linked the connector's rectangle
// is locked: only routing moves it.

#include "shapes/connector_route.h"
#include "shapes/flex_curve.h"
#include "vector/link_props.h"

namespace varnex {

class TFlexConnector : public TFlexCurve {
    VARNEX_FLEX_CONTROL(TFlexConnector, TFlexCurve)
public:
    TEnumProp* RerouteModeProp = nullptr;
    TBoolProp* OrtogonalProp = nullptr;
    TLinkPointProp* LinkAProp = nullptr;
    TLinkPointProp* LinkBProp = nullptr;
    TIntProp* MinimalGapProp = nullptr;

    // Lays the path out again between the two ends.
    void Reroute();
    int GetRerouteMode() const { return RerouteModeProp->EnumIndex(); }
    void SetRerouteMode(int value) { RerouteModeProp->SetEnumIndex(value); }
    bool GetOrtogonal() const { return OrtogonalProp->GetValue(); }
    void SetOrtogonal(bool value) { OrtogonalProp->SetValue(value); }
    int32_t GetMinimalGap() { return MinimalGapProp->GetValue(); }
    void SetMinimalGap(int32_t value) { MinimalGapProp->SetValue(value); }
    // LinkA or LinkB holds an object.
    bool IsLinked() const;
    bool RectLocked() const { return FRectLocked; }
    void SetRectLocked(bool value);
    // The rectangle is unlocked from the first Begin to the last End.
    void BeginLinkUpdate();
    void EndLinkUpdate();

    void PointsChanged() override;
    void Transform(const TTransformInfo& info) override;
    void BeginSelectionUpdate() override;
    void EndSelectionUpdate() override;
    void MirrorResizeLinks(bool mirrorX, bool mirrorY) override;
    void UpdateRoute() override;
    void GetEndPointInfo(TFlexEndPointInfo& info) override;
    void GetEditPointGuide(const TPoint& point, TFlexEditPointGuide& guide) override;
    bool MoveEditPoint(
        int index, const TPoint& delta, bool symmetric, bool smooth, const std::vector<bool>& selected) override;
    bool MoveSegmentPoint(int index1, int index2, double t, const TPoint& delta) override;
    void DoNotify(TFlexNotify notify) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void GetLinkProps(TCustomProp*& linkA, TCustomProp*& linkB) override;
    void SetDocRect(const TRect& rect) override;
    bool IsConnector() override { return true; }
    void EndPointsEdit() override;
    int InsertPoint(int index, const TPoint& point) override;
    void DeletePoint(int index) override;
    int InsertNearestPoint(const TPoint& point) override;

protected:
    using TFlexCurve::TFlexCurve;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;

private:
    void LinkNotify(const TNotifyLinkInfo& info);
    void UpdateRectLock();
    // "Always" becomes "Never": the user shaped the path by hand.
    void StopAutoRoute();
    // Lets go of the object at that end unless the panel keeps links while
    // ends are edited.
    void ReleaseEnd(bool endB);
    bool HistoryPlaysThis() const;
    // A new way of routing lays the route out anew (not while loading, nor
    // while undo or redo put the points back).
    bool RoutesOnPropChange();
    // The link points are the ends of the route.
    void LinkPointsFromRoute();

    bool FRectLocked = false;
    int FLinkUpdateCounter = 0;
    bool FLinkUpdating = false;
    bool FSelectionMark = false;
    bool FEditMark = false;
    int FEditIndex1 = -1;
    int FEditIndex2 = -1;
};

} // namespace varnex
