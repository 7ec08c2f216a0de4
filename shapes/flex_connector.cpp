#include "shapes/flex_connector.h"

#include "platform/scope_guard.h"
#include "vector/flex_history.h"
#include "vector/notify_link.h"
#include "vector/path_edit.h"
#include "vector/units.h"

#include <algorithm>
#include <cstdlib>

namespace varnex {

namespace {

// Sums and differences of document points stop at the ends of the coordinate
// range (ends may lie anywhere in it, even at both of its ends).
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
TPoint Sub(const TPoint& a, const TPoint& b) { return {Clamp32(int64_t(a.X) - b.X), Clamp32(int64_t(a.Y) - b.Y)}; }
TPoint Add(const TPoint& a, const TPoint& b) { return {Clamp32(int64_t(a.X) + b.X), Clamp32(int64_t(a.Y) + b.Y)}; }
TRect Sub(const TRect& r, const TPoint& origin)
{
    const TPoint topLeft = Sub(r.TopLeft(), origin);
    const TPoint bottomRight = Sub(TPoint{r.Right, r.Bottom}, origin);
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

// A panel group of the class opened around an operation when nothing else records.
class TPanelGroup {
public:
    TPanelGroup(TFlexControlOwner* panel, THistoryActionClass cls) : FClass(cls)
    {
        FHistory = panel ? panel->History() : nullptr;
        if (FHistory)
            FOpened = FHistory->BeginPanelGroup(cls) != nullptr;
    }
    ~TPanelGroup()
    {
        if (FOpened)
            FHistory->EndPanelGroup(FClass);
    }
    TPanelGroup(const TPanelGroup&) = delete;
    TPanelGroup& operator=(const TPanelGroup&) = delete;

private:
    TFlexPanelHistory* FHistory = nullptr;
    THistoryActionClass FClass;
    bool FOpened = false;
};

} // namespace

// ---------------------------------------------------------------------------
// Creation

void TFlexConnector::CreateProperties()
{
    TFlexCurve::CreateProperties();
    RerouteModeProp = AddProp<TEnumProp>(QStringLiteral("RerouteMode"));
    RerouteModeProp->AddItem(QStringLiteral("Always"));
    RerouteModeProp->AddItem(QStringLiteral("AsNeeded"));
    RerouteModeProp->AddItem(QStringLiteral("Never"));
    RerouteModeProp->SetStyle(psVisible);
    OrtogonalProp = AddProp<TBoolProp>(QStringLiteral("Ortogonal"));
    OrtogonalProp->SetStyle(psVisible);
    LinkAProp = AddProp<TLinkPointProp>(QStringLiteral("LinkA"), this);
    LinkBProp = AddProp<TLinkPointProp>(QStringLiteral("LinkB"), this);
    for (TLinkPointProp* link : {LinkAProp, LinkBProp}) {
        link->SetStyle(psVisible | psReference);
        link->OnLinkNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { LinkNotify(info); };
    }
    MinimalGapProp = AddProp<TIntProp>(QStringLiteral("MinimalGap"));
    MinimalGapProp->SetStyle(psVisible | psScaled);
}

void TFlexConnector::InitControl()
{
    TFlexCurve::InitControl();
    FPoints = {{0, 0}, {0, 0}, {0, 0}};
    FTypes = {ptNode, ptNode, ptEndNode};
    MarkPathChanged();
    OrtogonalProp->SetValue(true);
}

void TFlexConnector::NotifyDestroying()
{
    // The destroy step keeps the connector's block first, links and all, so
    // that undoing the delete brings it back linked; then the links go.
    TFlexCurve::NotifyDestroying();
    LinkAProp->SetLinkedControl(nullptr);
    LinkBProp->SetLinkedControl(nullptr);
}

bool TFlexConnector::IsLinked() const { return LinkAProp->LinkedControl() || LinkBProp->LinkedControl(); }

void TFlexConnector::GetLinkProps(TCustomProp*& linkA, TCustomProp*& linkB)
{
    linkA = LinkAProp;
    linkB = LinkBProp;
}

// ---------------------------------------------------------------------------
// The rectangle lock

void TFlexConnector::SetRectLocked(bool value)
{
    if (value == FRectLocked)
        return;
    FRectLocked = value;
    for (TIntProp* prop : {LeftProp, TopProp, WidthProp, HeightProp}) {
        const uint8_t style = prop->Style();
        prop->SetStyle(static_cast<uint8_t>(value ? style | psReadOnly : style & ~psReadOnly));
    }
}

void TFlexConnector::UpdateRectLock() { SetRectLocked(IsLinked() && FLinkUpdateCounter == 0 && !FSelectionMark); }

void TFlexConnector::BeginLinkUpdate()
{
    if (FLinkUpdateCounter++ == 0)
        SetRectLocked(false);
}

void TFlexConnector::EndLinkUpdate()
{
    if (FLinkUpdateCounter <= 0)
        return;
    if (--FLinkUpdateCounter == 0)
        UpdateRectLock();
}

bool TFlexConnector::HistoryPlaysThis() const
{
    THistory* history = Owner() ? Owner()->History() : nullptr;
    return history && (history->State() == hsUndo || history->State() == hsRedo) &&
           history->GetInProcessSource() == this;
}

void TFlexConnector::SetDocRect(const TRect& rect)
{
    // The history puts a linked connector back where it was.
    if (FRectLocked && !HistoryPlaysThis())
        return;
    // A handler told of the new rectangle may free the connector.
    TLiveGuard alive(LiveTracker());
    BeginLinkUpdate();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndLinkUpdate();
    });
    TFlexCurve::SetDocRect(rect);
}

void TFlexConnector::Transform(const TTransformInfo& info)
{
    if (FRectLocked)
        return;
    TFlexCurve::Transform(info);
}

void TFlexConnector::MirrorResizeLinks(bool mirrorX, bool mirrorY)
{
    if (FRectLocked)
        return;
    TFlexCurve::MirrorResizeLinks(mirrorX, mirrorY);
}

void TFlexConnector::PointsChanged()
{
    // A handler told of the new points may free the connector.
    TLiveGuard alive(LiveTracker());
    BeginLinkUpdate();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndLinkUpdate();
    });
    TFlexCurve::PointsChanged();
}

void TFlexConnector::BeginSelectionUpdate()
{
    TFlexCurve::BeginSelectionUpdate();
    auto movesAlong = [this](TLinkPointProp* link) {
        TFlexControl* c = link->LinkedControl();
        return !c || (Owner() && Owner()->IsSelected(c));
    };
    if (movesAlong(LinkAProp) && movesAlong(LinkBProp)) {
        FSelectionMark = true;
        SetRectLocked(false);
    }
}

void TFlexConnector::EndSelectionUpdate()
{
    TFlexCurve::EndSelectionUpdate();
    if (!FSelectionMark)
        return;
    FSelectionMark = false;
    UpdateRectLock();
}

// ---------------------------------------------------------------------------
// Routing

void TFlexConnector::Reroute()
{
    TFlexControlOwner* panel = Owner();
    TFlexControl* a = LinkAProp->LinkedControl();
    TFlexControl* b = LinkBProp->LinkedControl();
    if (THistory* history = panel ? panel->History() : nullptr;
        history && (history->State() == hsUndo || history->State() == hsRedo)) {
        // The history puts back the points of every connector an action
        // changed. Playing one back, or one of its properties (a link put
        // back tells the object under the end of a new link point), moves
        // nothing this one depends on.
        TObject* source = history->GetInProcessSource();
        if (auto* prop = dynamic_cast<TCustomProp*>(source);
            prop && prop->Owner() && dynamic_cast<TFlexConnector*>(prop->Owner()->Owner()))
            return;
        if (source && (source == a || source == b || dynamic_cast<TFlexConnector*>(source)))
            return;
        // The step being played keeps this route: it is put back as stored,
        // and the ends, which the linked objects may have moved meanwhile,
        // stay on it.
        if (panel->History()->PlaysPointsOf(this)) {
            LinkPointsFromRoute();
            return;
        }
    }
    TPanelGroup group(panel, ActionClassOf<TPanelRerouteHistoryGroup>());
    const TRect doc = GetDocRect();
    const TPoint origin = doc.TopLeft();
    TConnectorRouteParams params;
    params.RerouteMode = static_cast<uint8_t>(std::clamp(GetRerouteMode(), 0, 2));
    params.Ortogonal = GetOrtogonal();
    params.MinimalGap = GetMinimalGap() != 0 ? GetMinimalGap() : (panel ? panel->ConnectorsMinGap() : 0);
    params.SameControl = a && a == b;
    params.LinkPointA = Sub(LinkAProp->LinkPoint(), origin);
    params.LinkPointB = Sub(LinkBProp->LinkPoint(), origin);
    auto rectOf = [&origin](TFlexControl* c, const TPoint& at) {
        if (!c)
            return TRect{at.X, at.Y, at.X, at.Y};
        return Sub(c->GetDocRect(), origin);
    };
    params.RectA = rectOf(a, params.LinkPointA);
    params.RectB = rectOf(b, params.LinkPointB);
    PointsChanging();
    if (a || b) {
        if (BuildConnectorRoute(FPoints, FTypes, params)) {
            MarkPathChanged();
            PointsChanged();
        }
        return;
    }
    if (FPoints.size() < 2) {
        FPoints.resize(2);
        FTypes = {ptNode, ptEndNode};
    }
    // A connector of zero size (its three points in one place, as made)
    // starts with its middle point on the first end. The size is read from
    // the points: the rectangle of a path is at least one unit wide.
    const bool zeroSize = FPoints.size() == 3 && FPoints[0] == FPoints[1] && FPoints[1] == FPoints[2];
    FPoints.front() = params.LinkPointA;
    if (zeroSize)
        FPoints[1] = params.LinkPointA;
    FPoints.back() = params.LinkPointB;
    MarkPathChanged();
    PointsChanged();
}

void TFlexConnector::UpdateRoute()
{
    if (GetMinimalGap() == 0 && GetRerouteMode() != rmNever)
        Reroute();
}

void TFlexConnector::LinkNotify(const TNotifyLinkInfo& info)
{
    if (info.Code != nlcControlNotify || (info.Notify != fnRect && info.Notify != fnLinkPoints))
        return;
    if (GetPointCount() < 2 || FSelectionMark || FLinkUpdating || FLinkUpdateCounter > 0)
        return;
    // A connector being freed lays out no route: its properties are going
    // (an end on a read-only layer keeps its link until its property goes,
    // and letting go of it tells the linked object, which tells the ends).
    if (HasState(fsDestroying))
        return;
    // Grouping passes the objects through other places on the way; a link
    // restored by loading or pasting tells the object it joins of a new
    // link, which moves none of its points.
    if (Owner() && (Owner()->Regrouping() || Owner()->ResolvingReferences()))
        return;
    Reroute();
}

void TFlexConnector::DoNotify(TFlexNotify notify)
{
    if ((notify == fnEditPoints || notify == fnLoaded) && !FSelectionMark) {
        // A handler told of the new link points may free the connector.
        TLiveGuard alive(LiveTracker());
        LinkPointsFromRoute();
        if (!alive)
            return;
    }
    TFlexCurve::DoNotify(notify);
}

void TFlexConnector::LinkPointsFromRoute()
{
    if (GetPointCount() < 2)
        return;
    // A handler told of the first end's new point may free the connector.
    TLiveGuard alive(LiveTracker());
    const bool wasUpdating = FLinkUpdating;
    FLinkUpdating = true;
    TScopeGuard updating([this, &alive, wasUpdating] {
        if (alive)
            FLinkUpdating = wasUpdating;
    });
    const TRect doc = GetDocRect();
    const TPoint first = FPoints.front();
    const TPoint last = FPoints.back();
    LinkAProp->SetLinkPoint(Add(first, doc.TopLeft()));
    if (alive)
        LinkBProp->SetLinkPoint(Add(last, doc.TopLeft()));
}

void TFlexConnector::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of the change may free the connector.
    TLiveGuard alive(LiveTracker());
    if (prop == OrtogonalProp || prop == RerouteModeProp || prop == MinimalGapProp) {
        // The route is laid out for the new way of routing while the change
        // is told, so that it is one step with the property.
        if (prop == MinimalGapProp && GetMinimalGap() < 0)
            SetMinimalGap(0); // its own change reroutes
        else if (RoutesOnPropChange())
            Reroute();
        if (alive)
            TFlexCurve::PropChanged(props, prop);
        return;
    }
    TFlexCurve::PropChanged(props, prop);
    if (!alive)
        return;
    if (prop == LinkAProp || prop == LinkBProp) {
        UpdateRectLock();
        // An end the user drops onto a link point lays the route out between
        // the objects (a link restored by loading or pasting keeps its route).
        auto* link = static_cast<TLinkPointProp*>(prop);
        if (link->LinkedControl() && Owner() && Owner()->InGesture() && GetRerouteMode() != rmNever && !FLinkUpdating &&
            FLinkUpdateCounter == 0 && GetPointCount() >= 2)
            Reroute();
    }
}

bool TFlexConnector::RoutesOnPropChange()
{
    if (GetRerouteMode() == rmNever || HasState(fsLoading | fsCreating) || (Owner() && Owner()->IsLoading()))
        return false;
    // Undo and redo put the points back themselves; a reroute here would
    // overwrite what they keep for the way back.
    THistory* history = Owner() ? Owner()->History() : nullptr;
    return !history || (history->State() != hsUndo && history->State() != hsRedo);
}

void TFlexConnector::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexCurve::PropStored(props, prop, subName, isStored);
    if (!subName.isEmpty())
        return;
    if (prop == RerouteModeProp)
        isStored = GetRerouteMode() != rmAlways;
    else if (prop == OrtogonalProp)
        isStored = !GetOrtogonal();
    else if (prop == LinkAProp || prop == LinkBProp)
        isStored = static_cast<TLinkPointProp*>(prop)->LinkedControl() != nullptr;
    else if (prop == MinimalGapProp)
        isStored = GetMinimalGap() > 0;
}

// ---------------------------------------------------------------------------
// Point editing

void TFlexConnector::StopAutoRoute()
{
    if (GetRerouteMode() == rmAlways)
        SetRerouteMode(rmNever);
}

void TFlexConnector::ReleaseEnd(bool endB)
{
    if (Owner() && Owner()->KeepLinksOnEdit)
        return;
    (endB ? LinkBProp : LinkAProp)->SetLinkedControl(nullptr);
}

void TFlexConnector::GetEndPointInfo(TFlexEndPointInfo& info)
{
    TFlexCurve::GetEndPointInfo(info);
    if (LinkBProp->LinkedControl() && GetRerouteMode() == rmAlways) {
        info.CanContinue = false;
        info.CanEndPoint = false;
    }
}

void TFlexConnector::GetEditPointGuide(const TPoint& point, TFlexEditPointGuide& guide)
{
    TFlexCurve::GetEditPointGuide(point, guide);
    if (guide.Count < 2)
        return;
    // Nothing is shown on the ends of the segment.
    const TPoint& p = guide.Point;
    if (p == guide.Points.front() || p == guide.Points.back()) {
        guide = TFlexEditPointGuide{};
        guide.Point = point;
    }
}

bool TFlexConnector::MoveEditPoint(
    int index, const TPoint& delta, bool symmetric, bool smooth, const std::vector<bool>& selected)
{
    const int count = GetPointCount();
    if (count < 2 || index < 0 || !GetOrtogonal())
        return TFlexCurve::MoveEditPoint(index, delta, symmetric, smooth, selected);
    if (index >= count)
        return false;
    // With three points the middle one follows the ends alone.
    if (count == 3 && index == 1)
        return false;
    // Segment directions alternate, counted from the first segment that has a length.
    int first = 0;
    while (first < count - 1 && FPoints[static_cast<size_t>(first)] == FPoints[static_cast<size_t>(first + 1)])
        ++first;
    bool firstHorizontal = true;
    if (first < count - 1)
        firstHorizontal = FPoints[static_cast<size_t>(first)].Y == FPoints[static_cast<size_t>(first + 1)].Y;
    auto horizontal = [&](int segment) { return ((std::abs(segment - first) % 2) == 0) == firstHorizontal; };
    auto& p = FPoints;
    const auto i = static_cast<size_t>(index);
    TPoint d = delta;
    const int last = count - 1;
    // The neighbours of an end stay on the end's segment.
    if (index == 1 && last > 1) {
        if (horizontal(0))
            d.Y = 0;
        else
            d.X = 0;
    } else if (index == last - 1 && index > 0) {
        if (horizontal(last - 1))
            d.Y = 0;
        else
            d.X = 0;
    }
    TPoint q = Add(p[i], d);
    const int32_t snap = RemoveScale(4, Owner() ? Owner()->Scale() : 100);
    for (int n : {index - 1, index + 1}) {
        if (n < 0 || n > last)
            continue;
        const TPoint& o = p[static_cast<size_t>(n)];
        if (d.X != 0 && std::abs(int64_t(q.X) - o.X) <= snap)
            q.X = o.X;
        if (d.Y != 0 && std::abs(int64_t(q.Y) - o.Y) <= snap)
            q.Y = o.Y;
    }
    if (q == p[i])
        return false;
    TPanelGroup group(Owner(), ActionClassOf<TPanelPointsHistoryGroup>());
    PointsChanging();
    p[i] = q;
    // The neighbours follow so that both segments stay horizontal or vertical;
    // an end point is not moved by its neighbour.
    if (index - 1 > 0) {
        TPoint& prev = p[i - 1];
        if (horizontal(index - 1))
            prev.Y = q.Y;
        else
            prev.X = q.X;
    }
    if (index + 1 < last) {
        TPoint& next = p[i + 1];
        if (horizontal(index))
            next.Y = q.Y;
        else
            next.X = q.X;
    }
    MarkPathChanged();
    PointsChanged();
    if (index > 0 && index < last)
        StopAutoRoute();
    if (PointsEditCounter() > 0) {
        FEditMark = true;
        FEditIndex1 = index;
        FEditIndex2 = index;
    }
    if (index == 0)
        ReleaseEnd(false);
    else if (index == last)
        ReleaseEnd(true);
    return true;
}

bool TFlexConnector::MoveSegmentPoint(int index1, int index2, double t, const TPoint& delta)
{
    const int count = GetPointCount();
    if (!GetOrtogonal())
        return TFlexCurve::MoveSegmentPoint(index1, index2, t, delta);
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count || index1 == index2)
        return false;
    const int last = count - 1;
    const int lo = std::min(index1, index2);
    const int hi = std::max(index1, index2);
    if ((lo == 0 && LinkAProp->LinkedControl()) || (hi == last && LinkBProp->LinkedControl()))
        return false;
    auto& p = FPoints;
    const TPoint a = p[static_cast<size_t>(lo)];
    const TPoint b = p[static_cast<size_t>(hi)];
    const bool horizontal = a.Y == b.Y;
    TPoint d = horizontal ? TPoint{0, delta.Y} : TPoint{delta.X, 0};
    if (d == TPoint{})
        return false;
    const int32_t snap = RemoveScale(4, Owner() ? Owner()->Scale() : 100);
    // A neighbouring segment about to vanish snaps shut: the moved segment
    // lines up with the point beyond it.
    for (int n : {lo - 1, hi + 1}) {
        if (n < 0 || n > last)
            continue;
        const TPoint& o = p[static_cast<size_t>(n)];
        if (horizontal && std::abs(int64_t(a.Y) + d.Y - o.Y) <= snap)
            d.Y = Clamp32(int64_t(o.Y) - a.Y);
        else if (!horizontal && std::abs(int64_t(a.X) + d.X - o.X) <= snap)
            d.X = Clamp32(int64_t(o.X) - a.X);
    }
    if (d == TPoint{})
        return false;
    TPanelGroup group(Owner(), ActionClassOf<TPanelPointsHistoryGroup>());
    PointsChanging();
    for (int k = lo; k <= hi; ++k)
        p[static_cast<size_t>(k)] = Add(p[static_cast<size_t>(k)], d);
    MarkPathChanged();
    PointsChanged();
    FEditIndex1 = lo;
    FEditIndex2 = hi;
    FEditMark = true;
    StopAutoRoute();
    return true;
}

int TFlexConnector::InsertNearestPoint(const TPoint& point)
{
    if (!GetOrtogonal()) {
        const int index = TFlexCurve::InsertNearestPoint(point);
        SetRerouteMode(rmNever);
        return index;
    }
    int32_t index1 = -1;
    int32_t index2 = -1;
    if (!::varnex::FindNearestPathSegment(FPoints, FTypes, point, false, GetPathInfo(), nullptr, index1, index2))
        return -1;
    if (index2 != index1 + 1 || index2 >= GetPointCount())
        return -1;
    // The pair goes onto the segment where it is nearest to the point.
    const TPoint a = FPoints[static_cast<size_t>(index1)];
    const TPoint b = FPoints[static_cast<size_t>(index2)];
    TPoint at = point;
    if (a.Y == b.Y)
        at = {std::clamp(point.X, std::min(a.X, b.X), std::max(a.X, b.X)), a.Y};
    else if (a.X == b.X)
        at = {a.X, std::clamp(point.Y, std::min(a.Y, b.Y), std::max(a.Y, b.Y))};
    TPanelGroup group(Owner(), ActionClassOf<TPanelPointsHistoryGroup>());
    PointsChanging();
    if (!ChangePathCount(FPoints, FTypes, index2, 2))
        return -1;
    for (int k = index2; k < index2 + 2; ++k) {
        FPoints[static_cast<size_t>(k)] = at;
        FTypes[static_cast<size_t>(k)] = ptNode;
    }
    MarkPathChanged();
    PointsChanged();
    StopAutoRoute();
    return index2;
}

int TFlexConnector::InsertPoint(int index, const TPoint& point)
{
    const int inserted = TFlexCurve::InsertPoint(index, point);
    // A figure the user goes on drawing keeps its points: routing would lay
    // them out again at the next move of a linked object.
    if (inserted >= 0 && Owner() && Owner()->ContinuingFigure())
        StopAutoRoute();
    return inserted;
}

void TFlexConnector::DeletePoint(int index)
{
    const int count = GetPointCount();
    if (index < 0 || index >= count)
        return;
    const int last = count - 1;
    const bool isEnd = index == 0 || index == last;
    if (isEnd && count > 2)
        ReleaseEnd(index == last);
    if (!GetOrtogonal()) {
        TFlexCurve::DeletePoint(index);
        StopAutoRoute();
        return;
    }
    if (FTypes[static_cast<size_t>(index)] == ptControl)
        return;
    int from = -1;
    int run = 0;
    if (isEnd && count > 2) {
        from = index;
        run = 1;
    } else if (index + 1 <= last && FPoints[static_cast<size_t>(index + 1)] == FPoints[static_cast<size_t>(index)]) {
        from = index;
        run = 2;
    } else if (index - 1 >= 0 && FPoints[static_cast<size_t>(index - 1)] == FPoints[static_cast<size_t>(index)]) {
        from = index - 1;
        run = 2;
    }
    if (run == 0 || count - run < 2)
        return;
    TPanelGroup group(Owner(), ActionClassOf<TPanelPointsHistoryGroup>());
    PointsChanging();
    const TPointType endType = FTypes.back();
    if (!ChangePathCount(FPoints, FTypes, from, -run))
        return;
    for (TPointType& t : FTypes)
        if (t != ptControl)
            t = ptNode;
    FTypes.back() = endType == ptEndNodeClose ? ptEndNodeClose : ptEndNode;
    MarkPathChanged();
    PointsChanged();
    StopAutoRoute();
}

void TFlexConnector::EndPointsEdit()
{
    const bool tidy = FEditMark && Owner() && Owner()->SingleEditPoint && GetOrtogonal() && GetPointCount() > 4;
    if (tidy) {
        FEditMark = false;
        TPanelGroup group(Owner(), ActionClassOf<TPanelPointsHistoryGroup>());
        PointsChanging();
        auto equalPair = [this](int k) {
            return k >= 0 && k + 1 < GetPointCount() &&
                   FPoints[static_cast<size_t>(k)] == FPoints[static_cast<size_t>(k + 1)];
        };
        // The later pair goes first so that the earlier indexes stay valid;
        // the path keeps its two ends.
        bool changed = false;
        const int after = FEditIndex2 + 1;
        if (after + 1 < GetPointCount() - 1 && equalPair(after) && GetPointCount() - 2 >= 2) {
            ChangePathCount(FPoints, FTypes, after, -2);
            changed = true;
        }
        const int before = FEditIndex1 - 2;
        if (before > 0 && equalPair(before) && GetPointCount() - 2 >= 2) {
            ChangePathCount(FPoints, FTypes, before, -2);
            changed = true;
        }
        if (changed) {
            for (TPointType& t : FTypes)
                t = ptNode;
            FTypes.back() = ptEndNode;
            MarkPathChanged();
            PointsChanged();
        }
        if (GetRerouteMode() != rmNever)
            Reroute();
    }
    TFlexCurve::EndPointsEdit();
}

} // namespace varnex
