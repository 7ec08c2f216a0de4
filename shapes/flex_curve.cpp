/*
 * Implements a curve shape whose geometry is a list of points, each with a type (node, end node,
 * closed end node or control point), kept in the shape's own frame relative to its rectangle's
 * top-left. Every edit follows the same order: a TPointsGroup opens an undo group, PointsChanging
 * records a points action, the arrays change, FPathChanged is set, and PointsChanged measures the
 * bounds, shifts the points so the bounds start at 0,0, moves and resizes the rectangle to match
 * and brings IsSolid in line with the last figure. Rectangle changes run the other way:
 * RectChanged scales the points to the new width and height, using either the snapshot taken at
 * BeginResize or the rectangle the update bracket started with. The flags FInPointsChanged,
 * FPointsPending and FSettingSolid stop these two directions from feeding back into each other.
 * The points are stored as little-endian byte blobs, and the derived TPathInfo is cached and
 * rebuilt on demand.
 */
#include "shapes/flex_curve.h"

#include "platform/little_endian.h"
#include "platform/scope_guard.h"
#include "platform/variant.h"
#include "platform/win_math.h"
#include "shapes/line_caps.h"
#include "vector/flex_utils.h"
#include "vector/path_edit.h"
#include "vector/units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnex {

namespace {

// The points action of an edit and the rectangle change that follows it are
// one undo step: a points group is opened around both when nothing else is
// recording. The group is dropped when it stays empty.
class TPointsGroup {
public:
    // A group is opened only when the panel has a history, and FOpened records whether
    // BeginPanelGroup returned one. This way the destructor ends only a group this object opened.
    explicit TPointsGroup(TFlexControl* control)
    {
        TFlexControlOwner* panel = control->Owner();
        FHistory = panel ? panel->History() : nullptr;
        if (FHistory)
            FOpened = FHistory->BeginPanelGroup(ActionClassOf<TPanelPointsHistoryGroup>()) != nullptr;
    }
    // Runs on every exit of the enclosing method, including early returns such as InsertPoint
    // giving -1 after ChangePathCount fails.
    ~TPointsGroup()
    {
        if (FOpened)
            FHistory->EndPanelGroup(ActionClassOf<TPanelPointsHistoryGroup>());
    }
    // Copying is forbidden because two copies would end the same group twice.
    TPointsGroup(const TPointsGroup&) = delete;
    TPointsGroup& operator=(const TPointsGroup&) = delete;

private:
    TFlexPanelHistory* FHistory = nullptr;
    bool FOpened = false;
};

// NaN fails v == v and gives 0. Infinities and out-of-range values are clamped before rounding, so
// 3e9 becomes 2147483647 instead of an undefined cast.
int32_t RoundToInt(double v)
{
    if (!(v == v))
        return 0;
    v = std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
        static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(Round(v));
}

// Saturates a 64-bit sum or difference. For example, 2147483647 + 10 computed in 64 bits comes
// back as 2147483647.
int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

void TFlexCurve::CreateProperties()
{
    // The base properties are created first. The points properties get psNoRepaint, while the
    // visual ones are psVisible.
    TFlexControl::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    BrushProp->SetStyle(psVisible);
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
    PenProp->SetStyle(psVisible);
    BeginCapProp = AddProp<TLineCapProp>(QStringLiteral("BeginCap"));
    BeginCapProp->SetStyle(psVisible);
    EndCapProp = AddProp<TLineCapProp>(QStringLiteral("EndCap"));
    EndCapProp->SetStyle(psVisible);
    IsSolidProp = AddProp<TBoolProp>(QStringLiteral("IsSolid"));
    IsSolidProp->SetStyle(psVisible);
    // Two data properties carry the points. "Points" holds coordinates only and is never stored
    // (see PropStored); "PathPoints" holds coordinates and types.
    PointsProp = AddProp<TDataProp>(QStringLiteral("Points"));
    PointsProp->SetStyle(psNoRepaint);
    PointsProp->OnGetData = [this](TDataProp*, TVariant& v) { GetPointsData(v); };
    PointsProp->OnSetData = [this](TDataProp*, const TVariant& v) { SetPointsData(v); };
    PathPointsProp = AddProp<TDataProp>(QStringLiteral("PathPoints"));
    PathPointsProp->SetStyle(psNoRepaint);
    PathPointsProp->OnGetData = [this](TDataProp*, TVariant& v) { GetPathPointsData(v); };
    PathPointsProp->OnSetData = [this](TDataProp*, const TVariant& v) { SetPathPointsData(v); };
}

void TFlexCurve::InitControl()
{
    // A new curve is a node and an end node, both at the origin. FFresh marks it as being drawn,
    // so the first RectChanged with a positive size drags the last point to the far corner.
    FPoints = {{0, 0}, {0, 0}};
    FTypes = {ptNode, ptEndNode};
    FPathChanged = true;
    FFresh = true;
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexCurve::NotifyDestroying()
{
    // The resize snapshot is dropped before the base class announces destruction.
    FResizePoints.clear();
    FResizeHeld = false;
    TFlexControl::NotifyDestroying();
}

// ---------------------------------------------------------------------------
// Stored forms of the points

QByteArray TFlexCurve::EncodePathPoints(const TPointArray& points, const TPointTypeArray& types)
{
    // Layout: a 4-byte count, then count X/Y pairs of 4 bytes each, then one type byte per point,
    // 4 + 9*count bytes in all. For example, two points take 4 + 16 + 2 = 22 bytes. Empty or
    // mismatched arrays give an empty array.
    QByteArray out;
    if (points.empty() || points.size() != types.size())
        return out;
    out.reserve(static_cast<qsizetype>(4 + 9 * points.size()));
    AppendLE32(out, static_cast<uint32_t>(points.size()));
    for (const TPoint& p : points) {
        AppendLE32(out, static_cast<uint32_t>(p.X));
        AppendLE32(out, static_cast<uint32_t>(p.Y));
    }
    for (TPointType t : types)
        out.append(static_cast<char>(t));
    return out;
}

bool TFlexCurve::DecodePathPoints(const QByteArray& data, TPointArray& points, TPointTypeArray& types)
{
    // The outputs are written only on success, so a bad blob leaves the caller's arrays untouched.
    const int64_t size = data.size();
    if (size < 4)
        return false;
    // The count is checked in 64 bits: a count whose 32-bit size wraps must
    // not pass for a short value.
    const int64_t count = LE32(data, 0);
    // For example, 22 bytes give 22 - 4 = 18 = 9*2, so the count is 2. The type bytes then start
    // at 4 + 8*count = 20.
    if (size - 4 != 9 * count)
        return false;
    TPointArray p(static_cast<size_t>(count));
    TPointTypeArray t(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        p[static_cast<size_t>(i)] = {
            static_cast<int32_t>(LE32(data, 4 + 8 * i)), static_cast<int32_t>(LE32(data, 8 + 8 * i))};
        const auto type = static_cast<uint8_t>(data.at(static_cast<qsizetype>(4 + 8 * count + i)));
        // Any type byte above ptControl rejects the whole blob.
        if (type > ptControl)
            return false;
        t[static_cast<size_t>(i)] = static_cast<TPointType>(type);
    }
    points = std::move(p);
    types = std::move(t);
    return true;
}

void TFlexCurve::GetPointsData(TVariant& value)
{
    // Coordinates only, 8 bytes per point. No points gives an empty variant.
    QByteArray out;
    for (const TPoint& p : FPoints) {
        AppendLE32(out, static_cast<uint32_t>(p.X));
        AppendLE32(out, static_cast<uint32_t>(p.Y));
    }
    value = out.isEmpty() ? TVariant() : TVariant(out);
}

void TFlexCurve::SetPointsData(const TVariant& value)
{
    // Anything other than a byte array, or a length not divisible by 8, is ignored.
    if (value.VarType() != varByteArray)
        return;
    const QByteArray data = value.AsByteArray();
    if (data.size() % 8 != 0)
        return;
    const int64_t count = data.size() / 8;
    TPointArray points(static_cast<size_t>(count));
    // The blob carries no types: every point becomes a node, and the last one an end node, closed
    // when IsSolid is set. The arrays are replaced directly, without PointsChanging.
    TPointTypeArray types(static_cast<size_t>(count), ptNode);
    for (int64_t i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = {
            static_cast<int32_t>(LE32(data, 8 * i)), static_cast<int32_t>(LE32(data, 8 * i + 4))};
    if (count > 0)
        types.back() = IsSolidProp->GetValue() ? ptEndNodeClose : ptEndNode;
    FPoints = std::move(points);
    FTypes = std::move(types);
    FPathChanged = true;
    PointsChanged();
}

void TFlexCurve::GetPathPointsData(TVariant& value)
{
    const QByteArray out = EncodePathPoints(FPoints, FTypes);
    // An empty encoding, which happens with no points, is published as an empty variant.
    value = out.isEmpty() ? TVariant() : TVariant(out);
}

void TFlexCurve::SetPathPointsData(const TVariant& value)
{
    if (value.VarType() != varByteArray)
        return;
    // Decoding straight into FPoints and FTypes is possible because DecodePathPoints touches them
    // only on success.
    if (!DecodePathPoints(value.AsByteArray(), FPoints, FTypes))
        return;
    FPathChanged = true;
    PointsChanged();
}

// ---------------------------------------------------------------------------
// Change protocol

TPointsHistoryAction* TFlexCurve::PointsChanging()
{
    // An edit of the points ends the stretching of a curve being drawn.
    FFresh = false;
    TFlexControlOwner* panel = Owner();
    TFlexPanelHistory* history = panel ? panel->History() : nullptr;
    // Without a panel or history nothing is recorded, and the null result is returned. Callers in
    // this file ignore the result.
    if (!history)
        return nullptr;
    auto* action =
        dynamic_cast<TPointsHistoryAction*>(history->BeginAction(ActionClassOf<TPointsHistoryAction>(), this, true));
    if (action) {
        // Inside an update bracket the rectangle may already have moved while
        // its notification waits for the bracket's end: undo goes back to the
        // rectangle the bracket started with.
        if (UpdateCounter() > 0 && !HasState(fsEndUpdating))
            action->SetUndoRect(this, UpdateRect());
        // The action is closed at once; the change itself follows in the caller.
        history->EndAction();
    }
    return action;
}

void TFlexCurve::PointsChanged()
{
    FPathChanged = true;
    // Inside a bracket the work is put off. The overridden EndUpdate calls PointsChanged again
    // when the outermost bracket ends.
    if (UpdateCounter() > 0 && !FInPointsChanged) {
        // The points now decide the rectangle when the bracket ends: a change of
        // the rectangle inside the same bracket must not rescale them.
        FPointsPending = true;
        return;
    }
    // A nested call, such as one coming back through this method's own rectangle setters, and any
    // call during loading only mark the path as changed.
    if (FInPointsChanged || (Owner() && Owner()->IsLoading()) || HasState(fsLoading))
        return;
    // Handlers told of the new rectangle may free the curve: nothing of it
    // is touched after.
    TLiveGuard alive(LiveTracker());
    FInPointsChanged = true;
    // The flag is reset on every exit, unless the curve was freed.
    TScopeGuard reentry([this, &alive] {
        if (alive)
            FInPointsChanged = false;
    });
    // The old top-left is taken before any setter runs, because the bounds' offset is added to it.
    const TPoint oldTopLeft{GetLeft(), GetTop()};
    {
        // The rectangle setters run inside one bracket. Its closing EndUpdate reaches
        // PointsChanged again while FInPointsChanged is still set, and so returns at once. Any
        // RectChanged it triggers also returns early.
        BeginUpdate();
        TScopeGuard end([this, &alive] {
            if (alive)
                EndUpdate();
        });
        if (FPoints.empty()) {
            // The alive check sits between the setters because each setter may notify handlers
            // that free the curve.
            SetWidth(0);
            if (!alive)
                return;
            SetHeight(0);
        } else {
            TRect bounds;
            const TPathInfo* info = GetPathInfo();
            bool haveBounds = false;
            // Curved paths use the path's true bounds. Otherwise, or when that fails, the box of
            // every point, control points included, is used.
            if (info && info->IsCurve)
                haveBounds = GetPathBounds(FPoints, FTypes, bounds, info);
            if (!haveBounds) {
                bounds = {FPoints[0].X, FPoints[0].Y, FPoints[0].X, FPoints[0].Y};
                for (const TPoint& p : FPoints) {
                    bounds.Left = std::min(bounds.Left, p.X);
                    bounds.Top = std::min(bounds.Top, p.Y);
                    bounds.Right = std::max(bounds.Right, p.X);
                    bounds.Bottom = std::max(bounds.Bottom, p.Y);
                }
            }
            // Width and height are at least 1. For example, a line from (10,5) to (50,5) has
            // bounds 10,5,50,5, giving width 40 and height 1.
            const int32_t width = std::max(ClampToInt(int64_t(bounds.Right) - bounds.Left), 1);
            const int32_t height = std::max(ClampToInt(int64_t(bounds.Bottom) - bounds.Top), 1);
            // Continuing the example, the points become (0,0) and (40,0), and Left and Top grow by
            // 10 and 5, so on the page the line stays put.
            if (bounds.Left != 0 || bounds.Top != 0) {
                for (TPoint& p : FPoints)
                    p = {ClampToInt(int64_t(p.X) - bounds.Left), ClampToInt(int64_t(p.Y) - bounds.Top)};
                FPathChanged = true;
            }
            SetLeft(ClampToInt(int64_t(oldTopLeft.X) + bounds.Left));
            if (alive)
                SetTop(ClampToInt(int64_t(oldTopLeft.Y) + bounds.Top));
            if (alive)
                SetWidth(width);
            if (alive)
                SetHeight(height);
        }
    }
    if (!alive)
        return;
    // The last figure decides "IsSolid".
    const TPathInfo* info = GetPathInfo();
    const bool closed = info && !info->Figures.empty() && info->Figures.back().IsClosed;
    // FSettingSolid tells PropChanged that this change comes from the points, so the end node is
    // not rewritten. The previous value is restored to allow nesting.
    if (IsSolidProp->GetValue() != closed) {
        const bool settingSolid = FSettingSolid;
        FSettingSolid = true;
        TScopeGuard set([this, &alive, settingSolid] {
            if (alive)
                FSettingSolid = settingSolid;
        });
        IsSolidProp->SetValue(closed);
    }
    // Only reached when the curve is still alive, after the rectangle and IsSolid are settled.
    if (alive)
        DoNotify(fnEditPoints);
}

bool TFlexCurve::EndUpdate()
{
    // A handler told of what the bracket held back may free the curve.
    TLiveGuard alive(LiveTracker());
    // True only when this call ends the outermost bracket.
    const bool outermost = TFlexControl::EndUpdate();
    if (!alive)
        return outermost;
    // Flushes a points change that was put off inside the bracket.
    if (outermost && !HasState(fsDestroying))
        PointsChanged();
    // FPointsPending stays set through the base EndUpdate and the flush, so any RectChanged
    // reached in between leaves the new points unscaled.
    if (outermost && alive)
        FPointsPending = false;
    return outermost;
}

// ---------------------------------------------------------------------------
// Rectangle changes

void TFlexCurve::RectChanged()
{
    // During a transform, Transform maps the points itself; inside PointsChanged the rectangle
    // follows the points, not the other way round.
    if (FPoints.empty() || FInPointsChanged || TransformCounter() > 0)
        return;
    // While loading, the stored rectangle and points already agree. FFresh is cleared so a loaded
    // curve is never stretched.
    if (HasState(fsLoading) || (Owner() && Owner()->IsLoading())) {
        FFresh = false;
        return;
    }
    // Points set inside the update bracket that just ended are placed by
    // PointsChanged in the frame of the new Left and Top; they are not the
    // points of the old rectangle and must not be scaled by its change.
    if (FPointsPending)
        return;
    // While the history replays this curve, it puts the points back itself.
    if (THistory* history = Owner() ? Owner()->History() : nullptr; history && history->GetInProcessSource() == this)
        return;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // A fresh curve being dragged out, say to 120x80, moves its last point from (0,0) by (120,80),
    // so the curve spans the rectangle. A zero size keeps FFresh for a later call.
    if (FFresh) {
        if (width > 0 && height > 0) {
            FFresh = false;
            const int last = GetPointCount() - 1;
            if (FPoints[static_cast<size_t>(last)] == TPoint{0, 0})
                MoveEditPoint(last, {width, height}, false, false, {});
        }
        return;
    }
    // A zero divisor gives a factor of 0 instead of a division by zero.
    auto ratio = [](int64_t a, int64_t b) { return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b); };
    // During a drag, points are scaled from the snapshot, not the current points, so rounding does
    // not pile up over the steps. For example, a snapshot x of 30 with a start width of 100 and a
    // current width of 250 gives kx 2.5 and x 75. A start size below 1 gives factor 0.
    if (HasState(fsResizing) && FResizeHeld && FResizePoints.size() == FPoints.size()) {
        const TRect& old = ResizeRect();
        const double kx = old.Width() < 1 ? 0.0 : ratio(width, old.Width());
        const double ky = old.Height() < 1 ? 0.0 : ratio(height, old.Height());
        PointsChanging();
        for (size_t i = 0; i < FPoints.size(); ++i)
            FPoints[i] = {RoundToInt(FResizePoints[i].X * kx), RoundToInt(FResizePoints[i].Y * ky)};
        FPathChanged = true;
        PointsChanged();
        return;
    }
    // Outside a resize, the current size is compared with the rectangle the bracket started with.
    // A move alone keeps both factors at 1 and changes nothing, while a width going from 200 to
    // 100 halves every X.
    const TRect& old = UpdateRect();
    const TRect now = GetDocRect();
    if (old == now)
        return;
    const double kx = ratio(width, old.Width());
    const double ky = ratio(height, old.Height());
    if (kx == 1.0 && ky == 1.0)
        return;
    // PointsChanged then shifts the scaled points back to the origin and corrects the rectangle.
    PointsChanging();
    for (TPoint& p : FPoints)
        p = {RoundToInt(p.X * kx), RoundToInt(p.Y * ky)};
    FPathChanged = true;
    PointsChanged();
}

void TFlexCurve::DoNotify(TFlexNotify notify)
{
    // For a rectangle change outside a bracket, the points are rescaled before listeners hear of
    // it. This happens inside one points group, so the rescale and the rectangle change form one
    // undo step.
    if (notify == fnRect && UpdateCounter() == 0) {
        TPointsGroup group(this);
        RectChanged();
        TFlexControl::DoNotify(notify);
        return;
    }
    TFlexControl::DoNotify(notify);
}

void TFlexCurve::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of the change may free the curve.
    TLiveGuard alive(LiveTracker());
    TFlexControl::PropChanged(props, prop);
    // Only IsSolid changes made from outside matter here, and not while PointsChanged itself sets
    // the property.
    if (!alive || prop != IsSolidProp || FSettingSolid || FTypes.empty())
        return;
    if (HasState(fsLoading) || (Owner() && Owner()->IsLoading()))
        return;
    // The end node of the last figure follows the property.
    int last = static_cast<int>(FTypes.size()) - 1;
    // Trailing control points are skipped to reach the last real node.
    while (last >= 0 && FTypes[static_cast<size_t>(last)] == ptControl)
        --last;
    if (last < 0)
        return;
    const TPointType wanted = IsSolidProp->GetValue() ? ptEndNodeClose : ptEndNode;
    // Only end-node types are switched between open and closed; a last point of type ptNode is
    // left as it is.
    if (FTypes[static_cast<size_t>(last)] == wanted || FTypes[static_cast<size_t>(last)] == ptNode)
        return;
    // The property's own undo step brings the type back through here.
    FTypes[static_cast<size_t>(last)] = wanted;
    FPathChanged = true;
    PointsChanged();
}

void TFlexCurve::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexControl::PropStored(props, prop, subName, isStored);
    if (!subName.isEmpty())
        return;
    // Points is never stored because PathPoints carries the same coordinates plus types.
    // PathPoints is stored only when there are points, and IsSolid only when true. A non-empty
    // subName keeps the base decision.
    if (prop == PointsProp)
        isStored = false;
    else if (prop == PathPointsProp)
        isStored = !FPoints.empty();
    else if (prop == IsSolidProp)
        isStored = IsSolidProp->GetValue();
}

// ---------------------------------------------------------------------------
// Transforms and resizing

void TFlexCurve::Transform(const TTransformInfo& info)
{
    // Handlers told of the new rectangle or points may free the curve.
    TLiveGuard alive(LiveTracker());
    // The old document rectangle is taken before the base class transforms the rectangle.
    const TRect oldDoc = GetDocRect();
    TFlexControl::Transform(info);
    if (!alive)
        return;
    if (!FPoints.empty()) {
        TPointsGroup group(this);
        PointsChanging();
        const TRect newDoc = GetDocRect();
        // Each point goes into document coordinates through the old rectangle, is transformed
        // there, and comes back into the frame of the new rectangle.
        for (TPoint& p : FPoints) {
            const TPoint doc =
                RotatePoint({ClampToInt(int64_t(p.X) + oldDoc.Left), ClampToInt(int64_t(p.Y) + oldDoc.Top)}, info);
            p = {ClampToInt(int64_t(doc.X) - newDoc.Left), ClampToInt(int64_t(doc.Y) - newDoc.Top)};
        }
        FPathChanged = true;
        PointsChanged();
    }
    // The brush fill is rotated and mirrored along with the shape.
    if (alive)
        BrushProp->Transform(info.Rotate, info.Mirror);
}

void TFlexCurve::BeginResize(const TPoint& origin)
{
    const bool already = HasState(fsResizing);
    TFlexControl::BeginResize(origin);
    // With nested BeginResize calls, only the first takes the snapshot, so it always holds the
    // points from the start of the drag.
    if (already)
        return;
    FResizePoints = FPoints;
    FResizeHeld = true;
}

void TFlexCurve::EndResize()
{
    TFlexControl::EndResize();
    // The snapshot ends with the resize, and RectChanged falls back to scaling by the update
    // rectangle.
    FResizePoints.clear();
    FResizeHeld = false;
}

void TFlexCurve::MirrorResizeLinks(bool mirrorX, bool mirrorY)
{
    TFlexControl::MirrorResizeLinks(mirrorX, mirrorY);
    if (!FResizeHeld)
        return;
    // When a drag flips the shape, the snapshot is mirrored inside the resize rectangle, so
    // scaling from it keeps the flip. For example, width 100 turns x 30 into 70.
    const TRect& r = ResizeRect();
    for (TPoint& p : FResizePoints) {
        if (mirrorX)
            p.X = r.Width() - p.X;
        if (mirrorY)
            p.Y = r.Height() - p.Y;
    }
}

// ---------------------------------------------------------------------------
// Points

TPoint TFlexCurve::GetPoint(int index)
{
    // An out-of-range index gives (0,0).
    return index >= 0 && index < GetPointCount() ? FPoints[static_cast<size_t>(index)] : TPoint{};
}

void TFlexCurve::SetPoint(int index, const TPoint& point)
{
    // A bad index or an unchanged value opens no group and records nothing.
    if (index < 0 || index >= GetPointCount() || FPoints[static_cast<size_t>(index)] == point)
        return;
    TPointsGroup group(this);
    PointsChanging();
    FPoints[static_cast<size_t>(index)] = point;
    FPathChanged = true;
    PointsChanged();
}

TPointType TFlexCurve::GetPointType(int index)
{
    return index >= 0 && index < GetPointCount() ? FTypes[static_cast<size_t>(index)] : ptNode;
}

void TFlexCurve::SetPointType(int index, TPointType type)
{
    // Types beyond ptControl are refused along with bad indexes and unchanged values.
    if (index < 0 || index >= GetPointCount() || FTypes[static_cast<size_t>(index)] == type || type > ptControl)
        return;
    TPointsGroup group(this);
    PointsChanging();
    FTypes[static_cast<size_t>(index)] = type;
    FPathChanged = true;
    PointsChanged();
}

int TFlexCurve::GetPointCount() { return static_cast<int>(FPoints.size()); }

bool TFlexCurve::GetIsSolid() { return IsSolidProp->GetValue(); }

void TFlexCurve::SetIsSolid(bool value) { IsSolidProp->SetValue(value); }

const TPathInfo* TFlexCurve::GetPathInfo()
{
    // The count check also catches changes to FPoints made without setting the flag. The returned
    // pointer refers to the member and reflects the next rebuild.
    if (FPathChanged || FPathInfo.PointCount != GetPointCount()) {
        FPathInfo = TPathInfo{};
        FPathInfo.PointCount = GetPointCount();
        ::varnex::GetPathInfo(FPoints, FTypes, FPathInfo);
        FPathChanged = false;
    }
    return &FPathInfo;
}

int TFlexCurve::InsertPoint(int index, const TPoint& point)
{
    // An index equal to the count appends. Inserting at a control point's index is refused, and -1
    // is returned on any refusal.
    if (index < 0 || index > GetPointCount() ||
        (index < GetPointCount() && FTypes[static_cast<size_t>(index)] == ptControl))
        return -1;
    TPointsGroup group(this);
    PointsChanging();
    if (!ChangePathCount(FPoints, FTypes, index, 1))
        return -1;
    FPoints[static_cast<size_t>(index)] = point;
    FTypes[static_cast<size_t>(index)] = ptNode;
    FPathChanged = true;
    PointsChanged();
    return index;
}

// Three slots are inserted: the node, then ctrl2, then ctrl1, in that order after it.
int TFlexCurve::InsertCurvePoint(int index, const TPoint& point, const TPoint& ctrl1, const TPoint& ctrl2)
{
    if (index < 0 || index > GetPointCount() ||
        (index < GetPointCount() && FTypes[static_cast<size_t>(index)] == ptControl))
        return -1;
    TPointsGroup group(this);
    PointsChanging();
    if (!ChangePathCount(FPoints, FTypes, index, 3))
        return -1;
    const auto i = static_cast<size_t>(index);
    FPoints[i] = point;
    FTypes[i] = ptNode;
    FPoints[i + 1] = ctrl2;
    FTypes[i + 1] = ptControl;
    FPoints[i + 2] = ctrl1;
    FTypes[i + 2] = ptControl;
    FPathChanged = true;
    PointsChanged();
    return index;
}

void TFlexCurve::DeletePoint(int index)
{
    const int count = GetPointCount();
    // Control points cannot be deleted on their own; they go with their node.
    if (index < 0 || index >= count || FTypes[static_cast<size_t>(index)] == ptControl)
        return;
    const TPathInfo* info = GetPathInfo();
    const int32_t figureIndex = GetFigureIndex(*info, index);
    TPointsGroup group(this);
    PointsChanging();
    auto isControl = [this, count](
                         int i) { return i >= 0 && i < count && FTypes[static_cast<size_t>(i)] == ptControl; };
    if (figureIndex >= 0) {
        const TPathFigureInfo figure = info->Figures[static_cast<size_t>(figureIndex)];
        // The node before: two control points back when a Bezier leads here,
        // the figure's end node for its first node.
        int prev = -1;
        if (index == figure.FirstNode)
            prev = figure.LastNode;
        else
            prev = isControl(index - 1) ? index - 3 : index - 1;
        const bool curveIn =
            index == figure.FirstNode ? (figure.IsClosed && figure.LastPoint > figure.LastNode) : isControl(index - 1);
        const bool curveOut = isControl(index + 1) && index + 1 <= figure.LastPoint;
        // Deleting a figure's last node makes the node before it the new end, keeping the figure's
        // open or closed type.
        if (index == figure.LastNode && prev >= figure.FirstNode && prev != index)
            FTypes[static_cast<size_t>(prev)] = figure.IsClosed ? ptEndNodeClose : ptEndNode;
        // Example: for N0 C1 C2 N3 C4 C5 E6, deleting 3 gives prev 0, and point 2 takes point 5's
        // value. Then 3..5 are removed, leaving N0 C1 C2 E6.
        if (curveIn && curveOut && prev >= 0 && isControl(prev + 2) && isControl(index + 2)) {
            // The two curves become one: the first keeps its first control
            // point and takes the deleted node's second one.
            FPoints[static_cast<size_t>(prev + 2)] = FPoints[static_cast<size_t>(index + 2)];
        }
        // A node followed by a curve is removed with its two control points; otherwise only the
        // node itself goes.
        if (curveOut)
            ChangePathCount(FPoints, FTypes, index, -3);
        else
            ChangePathCount(FPoints, FTypes, index, -1);
    } else {
        // A point outside any figure is removed alone.
        ChangePathCount(FPoints, FTypes, index, -1);
    }
    FPathChanged = true;
    PointsChanged();
}

int TFlexCurve::InsertNearestPoint(const TPoint& point)
{
    // Without a panel the scale is 100. The search tolerance is 4, taken out of the current scale.
    const int32_t scale = Owner() ? Owner()->Scale() : 100;
    // Worked on copies: a refused insertion records nothing.
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    const int32_t index = ::varnex::InsertNearestPoint(points, types, point, GetPathInfo(), RemoveScale(4, scale));
    // Only a successful insertion, with index 0 or more, replaces the points and records an undo
    // step.
    if (index >= 0)
        ReplacePoints(std::move(points), std::move(types));
    return index;
}

// The shared tail of the copy-then-edit methods. The arrays are taken by value so callers can move
// into them.
void TFlexCurve::ReplacePoints(TPointArray points, TPointTypeArray types)
{
    TPointsGroup group(this);
    PointsChanging();
    FPoints = std::move(points);
    FTypes = std::move(types);
    FPathChanged = true;
    PointsChanged();
}

void TFlexCurve::SetPointsEx(const TPointArray& points, const TPointTypeArray& types)
{
    // Arrays of different lengths are ignored.
    if (points.size() != types.size())
        return;
    TPointsGroup group(this);
    PointsChanging();
    FPoints = points;
    FTypes = types;
    FPathChanged = true;
    PointsChanged();
}

void TFlexCurve::GetPointsEx(TPointArray& points, TPointTypeArray& types)
{
    points = FPoints;
    types = FTypes;
}

bool TFlexCurve::EditPoints(int func, const std::vector<bool>& selected, const void* params)
{
    // Codes outside ecMovePoints..ecLineToCurve are refused. The edit runs on copies, so a failed
    // edit records nothing.
    if (func < ecMovePoints || func > ecLineToCurve)
        return false;
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    if (!EditPath(points, types, selected, static_cast<TPathEditCode>(func), static_cast<const TPointsOffset*>(params)))
        return false;
    ReplacePoints(std::move(points), std::move(types));
    return true;
}

uint32_t TFlexCurve::GetEditPointsCaps(const std::vector<bool>& selected)
{
    return GetEditPathCaps(FPoints, FTypes, selected);
}

bool TFlexCurve::FlattenPoints(int32_t curvature)
{
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    // The curvature is handed to FlattenPath as a float. A failure leaves the points as they were.
    if (!FlattenPath(points, types, GetPathInfo(), static_cast<float>(curvature)))
        return false;
    ReplacePoints(std::move(points), std::move(types));
    return true;
}

bool TFlexCurve::FindNearestPoint(const TPoint& point, TPoint& nearest)
{
    TNearestPointInfo info;
    PointOnPath(FPoints, FTypes, point, GetPathInfo(), &info, 0, false, true);
    // A negative index means no point was found, and nearest is left untouched.
    if (info.Index < 0)
        return false;
    nearest = info.Point;
    return true;
}

bool TFlexCurve::FindNearestPathSegment(const TPoint& point, int& first, int& second)
{
    int32_t a = -1;
    int32_t b = -1;
    // The outputs are written only on success.
    if (!::varnex::FindNearestPathSegment(FPoints, FTypes, point, true, GetPathInfo(), nullptr, a, b))
        return false;
    first = a;
    second = b;
    return true;
}

bool TFlexCurve::MoveEditPoint(
    int index, const TPoint& delta, bool symmetric, bool smooth, const std::vector<bool>& selected)
{
    // What cannot move records nothing.
    const bool anySelected = std::find(selected.begin(), selected.end(), true) != selected.end();
    // A zero delta, or no selection together with an out-of-range index, records nothing.
    if ((delta == TPoint{}) || (!anySelected && (index < 0 || index >= GetPointCount())))
        return false;
    TPointsGroup group(this);
    PointsChanging();
    // The group is declared before the bracket guard, so EndUpdate, with its put-off
    // PointsChanged, runs before the group closes, and the whole move is one undo step.
    BeginUpdate();
    TScopeGuard end([this] { EndUpdate(); });
    return TFlexControl::MoveEditPoint(index, delta, symmetric, smooth, selected);
}

bool TFlexCurve::MoveSegmentPoint(int index1, int index2, double t, const TPoint& delta)
{
    const int count = GetPointCount();
    // Two distinct in-range indexes and a non-zero delta are needed. The bracket then works as in
    // MoveEditPoint.
    if (delta == TPoint{} || index1 == index2 || index1 < 0 || index2 < 0 || index1 >= count || index2 >= count)
        return false;
    TPointsGroup group(this);
    PointsChanging();
    BeginUpdate();
    TScopeGuard end([this] { EndUpdate(); });
    return TFlexControl::MoveSegmentPoint(index1, index2, t, delta);
}

void TFlexCurve::GetEndPointInfo(TFlexEndPointInfo& info)
{
    // With no points the info stays at its defaults.
    info = TFlexEndPointInfo{};
    if (FPoints.empty())
        return;
    const TRect doc = GetDocRect();
    const TPoint last = FPoints.back();
    info.CanContinue = true;
    // The last point in document coordinates serves both as the point to continue drawing from and
    // as the end point.
    info.ContinuePoint = {last.X + doc.Left, last.Y + doc.Top};
    info.CanEndPoint = true;
    info.EndPoint = info.ContinuePoint;
}

// ---------------------------------------------------------------------------
// Links and anchor

int TFlexCurve::GetLinkPointCount()
{
    // Every point that is not a control point is a link point. For example, types N C C E give 2.
    int count = 0;
    for (TPointType t : FTypes)
        if (t != ptControl)
            ++count;
    return count;
}

TPoint TFlexCurve::GetLinkPoint(int index)
{
    // The index counts only non-control points; an index out of range gives (0,0).
    int node = 0;
    for (size_t i = 0; i < FTypes.size(); ++i) {
        if (FTypes[i] == ptControl)
            continue;
        if (node == index)
            return FPoints[i]; // in the object's own frame, as every shape's link points
        ++node;
    }
    return {};
}

void TFlexCurve::GetAnchorPoint(TPoint& point)
{
    // With no points, the anchor is the paint rectangle's top-left.
    if (FPoints.empty()) {
        point = GetPaintRect().TopLeft();
        return;
    }
    point = LocalToClient(FPoints.front());
}

// ---------------------------------------------------------------------------
// Hit test, refresh and painting

int32_t TFlexCurve::HitTolerance() const { return RemoveScale(4, Owner() ? Owner()->Scale() : 100); }

bool TFlexCurve::IsPointInside(int32_t x, int32_t y)
{
    // The hit point is tested in the shape's own frame.
    const TPoint p = ClientToLocal({x, y});
    const int32_t penWidth = PenProp->GetActiveWidth();
    const int32_t d = HitTolerance() + penWidth / 2;
    // A quick reject against the rectangle widened by d. For example, tolerance 4 and pen width 6
    // give d 7, so x = -8 is rejected.
    if (int64_t(p.X) < -int64_t(d) || int64_t(p.Y) < -int64_t(d) || int64_t(p.X) > int64_t(GetWidth()) + d ||
        int64_t(p.Y) > int64_t(GetHeight()) + d)
        return false;
    // The inside is hit only when the brush is not clear or the panel asks for hits on unfilled
    // shapes. The outline counts only with a pen width of at least 1.
    const bool fill = !BrushProp->IsClear() || (Owner() && Owner()->HitUnfilledShapes);
    const bool stroke = penWidth >= 1;
    return PointOnPath(FPoints, FTypes, p, GetPathInfo(), nullptr, d, fill, stroke);
}

void TFlexCurve::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    // The margin is 0 without a visible pen, width*5 for a geometric mitred pen (500 gives 2500),
    // width + 2000 for other pens, and 1000 for widths below 1.
    int64_t margin = 0;
    const bool noPen = PenProp->Color() == clNone || PenProp->PenStyle() == psClear;
    const int32_t width = PenProp->Width();
    if (!noPen) {
        if (width >= 1) {
            const bool geometric = PenProp->GetPenParams(100).Geometric;
            margin = geometric && PenProp->Join() == pjMiter ? int64_t(width) * 5 : int64_t(width) + 2000;
        } else {
            margin = 1000;
        }
    }
    int32_t capExtent = 0;
    for (const TLineCapProp* cap : {BeginCapProp, EndCapProp}) {
        if (cap->CapStyle() == 0)
            continue;
        TLineCapData data;
        if (!GetLineCapData(cap->CapStyle(), data, cap->GetActualSize(width, 1000)))
            continue;
        const TRect& b = data.CapBounds;
        // The largest absolute cap-bound coordinate is added. INT32_MIN is mapped to the maximum
        // because its absolute value would overflow.
        for (int32_t v : {b.Left, b.Top, b.Right, b.Bottom})
            capExtent = std::max(capExtent,
                v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(v));
    }
    margin += capExtent;
    const auto m = ClampToInt(margin);
    rect = {ClampToInt(int64_t(rect.Left) - m), ClampToInt(int64_t(rect.Top) - m), ClampToInt(int64_t(rect.Right) + m),
        ClampToInt(int64_t(rect.Bottom) + m)};
}

TLineCapInfo TFlexCurve::CapInfo(const TLineCapProp& cap, int32_t scale) const
{
    TLineCapInfo info;
    info.CapStyle = cap.CapStyle();
    // Cap colours follow the pen unless the cap fixes its own. The size comes from the cap
    // relative to the pen width and is then scaled.
    info.OutlineColor = cap.FixedOutlineColor() ? cap.OutlineColor() : PenProp->Color();
    info.FillColor = cap.FixedFillColor() ? cap.FillColor() : PenProp->Color();
    info.Size = ApplyScale(cap.GetActualSize(PenProp->Width(), 1000), scale);
    return info;
}

void TFlexCurve::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    if (FPoints.empty())
        return;
    TFlexControlOwner* panel = Owner();
    const int32_t scale = panel ? panel->Scale() : 100;
    TPointArray points;
    GetScaledPoints(points, paintRect.Left, paintRect.Top, scale);
    const TPathInfo* info = GetPathInfo();
    PenProp->Setup(&canvas, scale);
    BrushProp->Setup(&canvas, scale);
    bool complete = true;
    bool hasOpen = false;
    for (const TPathFigureInfo& f : info->Figures)
        hasOpen = hasOpen || !f.IsClosed;
    if (!BrushProp->IsClear()) {
        // With an alternate brush, a path clips the brush painting inside a saved canvas state.
        // The state is restored before a second path is built and stroked.
        if (BrushProp->IsPaintAlternate()) {
            // The closed figures clip the gradient or bitmap; then every
            // figure is outlined.
            canvas.SaveState();
            if (CreatePath(canvas, points, FTypes, info, true, complete, false, true)) {
                canvas.SelectClipPath(rcAnd);
                BrushProp->PaintAlternate(canvas, paintRect, canvas.ClipRect(), scale, PenProp->Mode());
            }
            canvas.RestoreState();
            if (CreatePath(canvas, points, FTypes, info, true, complete, true, true))
                canvas.StrokePath();
        } else {
            // For a plain brush, one path is stroked and filled, and a second path is stroked only
            // when some figure is open.
            if (CreatePath(canvas, points, FTypes, info, true, complete, false, true))
                canvas.StrokeAndFillPath();
            if (hasOpen && CreatePath(canvas, points, FTypes, info, true, complete, true, false))
                canvas.StrokePath();
        }
    } else if (CreatePath(canvas, points, FTypes, info, true, complete, true, true)) {
        canvas.StrokePath();
    }
    // Caps are decorations, so they are skipped when those are turned off, and drawn only when at
    // least one end has a cap style.
    if (context.WithoutDecorations)
        return;
    if (BeginCapProp->CapStyle() == 0 && EndCapProp->CapStyle() == 0)
        return;
    const int32_t penWidth = PenProp->GetPenParams(scale).Width;
    DrawCurveCaps(canvas, penWidth, CapInfo(*BeginCapProp, scale), info, FTypes, points, CapInfo(*EndCapProp, scale));
}

} // namespace varnex
