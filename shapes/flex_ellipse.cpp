#include "shapes/flex_ellipse.h"

#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "shapes/shape_utils.h"
#include "vector/flex_history.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "vector/path_edit.h"
#include "vector/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnex {

namespace {

constexpr int32_t FullCircle = 360000;

int32_t NormalAngle(int64_t a)
{
    a %= FullCircle;
    if (a < 0)
        a += FullCircle;
    return int32_t(a);
}

int Quadrant(int32_t angle) { return NormalAngle(angle) / 90000 % 4; }

// The stored text of the axes: kept as it was set, read back as computed.
class TArcAxesProp : public TStrProp {
    VARNEX_CLASS(TArcAxesProp, TStrProp)
public:
    QString Text;
    void SetValue(const QString& value) override
    {
        if (IsReadOnly())
            return;
        // Always a change: the computed value may equal the text while the
        // shape was changed since (a restore must come through).
        ApplyChange([&] { Text = value; });
    }
};

// The owner's history while recording is allowed, else none.
THistory* RecordingHistory(TFlexControl* control)
{
    THistory* history = control->Props().History();
    return history && history->CanRecord() ? history : nullptr;
}

// Keeps the shape's own rectangle changes out of the history (the "ArcAxes"
// action restores them).
class THistoryPause {
public:
    explicit THistoryPause(TFlexControl* control) : FHistory(control->Props().History())
    {
        if (FHistory)
            FHistory->DisableRecording();
    }
    ~THistoryPause()
    {
        if (FHistory)
            FHistory->EnableRecording();
    }
    THistoryPause(const THistoryPause&) = delete;
    THistoryPause& operator=(const THistoryPause&) = delete;

private:
    THistory* FHistory;
};

TRect ScaleRect(const TRect& r, double kx, double ky)
{
    return {int32_t(Round(r.Left * kx)), int32_t(Round(r.Top * ky)), int32_t(Round(r.Right * kx)),
        int32_t(Round(r.Bottom * ky))};
}

// Counts a change the ellipse makes to itself for as long as it lasts; a
// handler told of it may free the ellipse, and then nothing is counted back.
auto CountInternal(int& counter, const TLiveGuard& alive)
{
    ++counter;
    return TScopeGuard([&counter, &alive] {
        if (alive)
            --counter;
    });
}

} // namespace

void TFlexEllipse::CreateProperties()
{
    TFlexControl::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
    BeginAngleProp = AddProp<TIntProp>(QStringLiteral("BeginAngle"));
    BeginAngleProp->SetStyle(psVisible | psScaled);
    EndAngleProp = AddProp<TIntProp>(QStringLiteral("EndAngle"));
    EndAngleProp->SetStyle(psVisible | psScaled);
    auto* axes = AddProp<TArcAxesProp>(QStringLiteral("ArcAxes"));
    axes->SetStyle(0);
    axes->OnGetValue = [this](TStrProp*, QString& value) { value = GetArcAxes(); };
    ArcAxesProp = axes;
}

void TFlexEllipse::InitControl()
{
    SetWidth(1);
    SetHeight(1);
    TFlexControl::InitControl();
    SetVisible(true);
    UpdateArcPoints();
}

bool TFlexEllipse::Loading() const { return HasState(fsLoading) || (Owner() && Owner()->IsLoading()); }

bool TFlexEllipse::IsPie() const { return GetBeginAngle() != GetEndAngle() && !BrushProp->IsClear(); }

TRect TFlexEllipse::GetDocAxes() const
{
    const TRect doc = GetDocRect();
    return FArcMode ? OffsetRect(FAxes, doc.Left, doc.Top) : doc;
}

TPoint TFlexEllipse::ArcPoint(const TRect& axes, int32_t angle)
{
    // Taken from the axes' corner, so that the ends round the same way
    // wherever the axes lie (halves round to even).
    const int64_t w = int64_t(axes.Right) - axes.Left;
    const int64_t h = int64_t(axes.Bottom) - axes.Top;
    if (angle == 0)
        return {axes.Right, int32_t(axes.Top + h / 2)};
    if (angle == 180000)
        return {axes.Left, int32_t(axes.Top + h / 2)};
    const double rx = double(w) / 2;
    const double ry = double(h) / 2;
    const double a = angle * std::numbers::pi / 180000;
    return {int32_t(axes.Left + Round(rx + rx * std::cos(a))), int32_t(axes.Top + Round(ry - ry * std::sin(a)))};
}

int32_t TFlexEllipse::PointAngle(const TRect& axes, const TPoint& point)
{
    const double rx = (double(axes.Right) - axes.Left) / 2;
    const double ry = (double(axes.Bottom) - axes.Top) / 2;
    const double dx = point.X - (axes.Left + rx);
    double dy = (axes.Top + ry) - point.Y;
    // A flat ellipse has no ratio of radii: its angles are those of a circle.
    if (rx != 0 && ry != 0)
        dy *= rx / ry;
    if (dx == 0)
        return dy > 0 ? 90000 : dy < 0 ? 270000 : 0;
    double degrees = std::atan2(dy, dx) * 180000 / std::numbers::pi;
    if (degrees < 0)
        degrees += FullCircle;
    return NormalAngle(Round(degrees));
}

void TFlexEllipse::UpdateArcPoints()
{
    const TRect axes = FArcMode ? FAxes : TRect{0, 0, GetWidth(), GetHeight()};
    FPoints = {ArcPoint(axes, GetBeginAngle()), ArcPoint(axes, GetEndAngle())};
}

bool TFlexEllipse::IsArcProp(TCustomProp* prop)
{
    if (prop == BeginAngleProp || prop == EndAngleProp)
        return true;
    if (prop == WidthProp || prop == HeightProp)
        return !FArcMode;
    if (prop == BrushProp)
        return FArcMode;
    return false;
}

void TFlexEllipse::FitArcBounds()
{
    if (THistory* history = RecordingHistory(this); history && !FInternal)
        history->RecordAction(ActionClassOf<TPropHistoryAction>(), ArcAxesProp);
    const int32_t begin = GetBeginAngle();
    const int32_t end = GetEndAngle();
    const TRect& a = FAxes;
    TRect box;
    if (Quadrant(begin) == Quadrant(end) && NormalAngle(begin) > NormalAngle(end)) {
        box = a; // nearly the whole ellipse
    } else {
        const TPoint first = ArcPoint(a, begin);
        box = {first.X, first.Y, first.X, first.Y};
        auto takeIn = [&box](int32_t x, int32_t y) {
            box.Left = std::min(box.Left, x);
            box.Top = std::min(box.Top, y);
            box.Right = std::max(box.Right, x);
            box.Bottom = std::max(box.Bottom, y);
        };
        const int32_t cx = int32_t(a.Left + (int64_t(a.Right) - a.Left) / 2);
        const int32_t cy = int32_t(a.Top + (int64_t(a.Bottom) - a.Top) / 2);
        for (int q = Quadrant(begin); q != Quadrant(end); q = (q + 1) % 4) {
            switch (q) {
            case 0: takeIn(cx, a.Top); break;
            case 1: takeIn(a.Left, cy); break;
            case 2: takeIn(cx, a.Bottom); break;
            default: takeIn(a.Right, cy); break;
            }
        }
        const TPoint second = ArcPoint(a, end);
        takeIn(second.X, second.Y);
        if (IsPie())
            takeIn(cx, cy);
    }
    const TRect doc = GetDocRect();
    FAxes = OffsetRect(a, -box.Left, -box.Top);
    // A handler told of the new place may free the ellipse.
    TLiveGuard alive(LiveTracker());
    {
        auto done = CountInternal(FInternal, alive);
        THistoryPause pause(this);
        SetDocRect(OffsetRect(box, doc.Left, doc.Top));
    }
    if (alive)
        UpdateArcPoints();
}

void TFlexEllipse::SetArcMode(bool value)
{
    if (value == FArcMode)
        return;
    if (value) {
        FAxes = {0, 0, GetWidth(), GetHeight()};
        FArcMode = true;
        return;
    }
    const TRect axes = GetDocAxes();
    FArcMode = false;
    // A handler told of the new place may free the ellipse.
    TLiveGuard alive(LiveTracker());
    auto done = CountInternal(FInternal, alive);
    THistoryPause pause(this);
    BeginUpdate();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndUpdate();
    });
    SetDocRect(axes);
}

QString TFlexEllipse::GetArcAxes()
{
    if (FRecordText)
        return *FRecordText;
    const TRect a = FRecordRect && FArcMode ? OffsetRect(FAxes, FRecordRect->Left, FRecordRect->Top) : GetDocAxes();
    return QString::asprintf("%d;%d;%d;%d;%d;%d", a.Left, a.Top, a.Right, a.Bottom, GetBeginAngle(), GetEndAngle());
}

void TFlexEllipse::SetArcAxes(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() < 6)
        return;
    int32_t v[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return;
    }
    // One bracket over the axes and the rectangle fitted to the arc: objects
    // linked to the shape are told of the rectangle once, and not at all when
    // it ends where it was (an arc put back as it lies keeps the routes to it).
    // A handler told of the new place or angles may free the ellipse.
    TLiveGuard alive(LiveTracker());
    auto done = CountInternal(FInternal, alive);
    THistoryPause pause(this);
    BeginUpdate();
    TScopeGuard end([this, &alive] {
        if (!alive)
            return;
        if (GetDocRect() == UpdateRect())
            SetPendingRect(false);
        EndUpdate();
    });
    FArcMode = false;
    SetDocRect({v[0], v[1], v[2], v[3]});
    if (alive)
        SetAnglesQuietly(v[4], v[5]);
    if (alive && GetBeginAngle() != GetEndAngle()) {
        SetArcMode(true);
        FitArcBounds();
    }
    if (alive)
        UpdateArcPoints();
}

void TFlexEllipse::SetAnglesQuietly(int32_t begin, int32_t end)
{
    TLiveGuard alive(LiveTracker());
    auto done = CountInternal(FInternal, alive);
    SetBeginAngle(begin);
    if (alive)
        SetEndAngle(end);
}

void TFlexEllipse::AnglesChanged()
{
    // A handler told of the new place may free the ellipse.
    TLiveGuard alive(LiveTracker());
    const bool arc = GetBeginAngle() != GetEndAngle();
    if (arc != FArcMode)
        SetArcMode(arc);
    if (alive && FArcMode) {
        // The angle's own history action already holds the shape before the change.
        auto done = CountInternal(FInternal, alive);
        FitArcBounds();
    }
    if (alive)
        UpdateArcPoints();
}

void TFlexEllipse::PropChanged(TPropList* props, TCustomProp* prop)
{
    // What the change makes the ellipse tell may free it.
    TLiveGuard alive(LiveTracker());
    if (prop == ArcAxesProp) {
        SetArcAxes(static_cast<TArcAxesProp*>(ArcAxesProp)->Text);
    } else if (!FInternal && !Loading() && IsArcProp(prop)) {
        if (prop == WidthProp || prop == HeightProp)
            UpdateArcPoints();
        else
            AnglesChanged();
    }
    if (alive)
        TFlexControl::PropChanged(props, prop);
}

void TFlexEllipse::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (subName.isEmpty() && prop == BeginAngleProp)
        isStored = GetBeginAngle() != 0;
    else if (subName.isEmpty() && prop == EndAngleProp)
        isStored = GetEndAngle() != 0;
    else if (subName.isEmpty() && prop == ArcAxesProp)
        isStored = FArcMode;
    else
        TFlexControl::PropStored(props, prop, subName, isStored);
}

void TFlexEllipse::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    if (prop == BeginAngleProp || prop == EndAngleProp || (FArcMode && (prop == WidthProp || prop == HeightProp))) {
        // The whole arc is restored as one: axes and both angles.
        actionClass = nullptr;
        if (THistory* history = props->History(); history && !FInternal)
            RecordArcAxes(history);
    }
}

void TFlexEllipse::RecordArcAxes(THistory* history)
{
    TFlexPanelHistory* panelHistory = Owner() ? Owner()->History() : nullptr;
    std::vector<TFlexControl*> linked;
    // Inside an operation's step the routes are recorded by the operation.
    if (panelHistory && panelHistory == history && !panelHistory->OpenGroup() && GetLinkCount() > 0)
        ForEachLinkTo(this, [&linked](TLinkProp&, TFlexControl& owner) {
            if (owner.GetPointCount() > 0 && std::find(linked.begin(), linked.end(), &owner) == linked.end())
                linked.push_back(&owner);
        });
    if (linked.empty()) {
        history->RecordAction(ActionClassOf<TPropHistoryAction>(), ArcAxesProp);
        return;
    }
    // The routes linked to the arc follow it while it changes (through its
    // rectangle, which rounds): they are kept in the same step, so that undo
    // and redo give them back exactly.
    const THistoryActionClass groupClass = ActionClassOf<TPanelPropsHistoryGroup>();
    const bool opened = panelHistory->BeginPanelGroup(groupClass) != nullptr;
    TScopeGuard end([&] {
        if (opened)
            panelHistory->EndPanelGroup(groupClass);
    });
    history->RecordAction(ActionClassOf<TPropHistoryAction>(), ArcAxesProp);
    for (TFlexControl* c : linked)
        history->RecordAction(ActionClassOf<TPointsHistoryAction>(), c);
}

void TFlexEllipse::DoNotify(TFlexNotify notify)
{
    bool refit = false;
    bool grouped = false;
    bool recordAxes = false;
    QString oldAxes;
    if (notify == fnRect && FArcMode && !FInternal && UpdateCounter() == 0 && !Loading()) {
        // The axes follow the control's rectangle when it is resized.
        const TRect doc = GetDocRect();
        if (HasState(fsResizing)) {
            const double kx = FResizeBox.Width() > 0 ? double(doc.Width()) / FResizeBox.Width() : 0;
            const double ky = FResizeBox.Height() > 0 ? double(doc.Height()) / FResizeBox.Height() : 0;
            FAxes = ScaleRect(FResizeAxes, kx, ky);
        } else {
            const TRect old = UpdateRect();
            if (old.Width() != doc.Width() || old.Height() != doc.Height()) {
                // Scaling rounds the axes: undo puts back the whole arc as it
                // was, not the axes scaled back. Recorded after the rectangle's
                // own action in one step: undone first, redone last.
                if (THistory* history = RecordingHistory(this)) {
                    if (TFlexControlOwner* panel = Owner(); panel && panel->History() == history)
                        grouped =
                            panel->History()->BeginPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>()) != nullptr;
                    TValueRestorer<const TRect*> base(FRecordRect, &old);
                    oldAxes = GetArcAxes();
                    recordAxes = true;
                }
                const double kx = old.Width() > 0 ? double(doc.Width()) / old.Width() : 0;
                const double ky = old.Height() > 0 ? double(doc.Height()) / old.Height() : 0;
                FAxes = ScaleRect(FAxes, kx, ky);
                refit = true;
            }
        }
        UpdateArcPoints();
    } else if (notify == fnLoaded) {
        // A document with angles but without the axes: its rectangle is taken for them.
        if (!FArcMode && GetBeginAngle() != GetEndAngle()) {
            FAxes = {0, 0, GetWidth(), GetHeight()};
            FArcMode = true;
        }
        UpdateArcPoints();
    }
    TLiveGuard alive(FLive);
    // The change is told (and recorded for undo) as it was made before the
    // rectangle is refitted.
    {
        TFlexControlOwner* panel = grouped ? Owner() : nullptr;
        TScopeGuard endGroup([panel] {
            if (panel)
                panel->History()->EndPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
        });
        TFlexControl::DoNotify(notify);
        if (recordAxes && alive) {
            if (THistory* history = RecordingHistory(this)) {
                TValueRestorer<const QString*> text(FRecordText, &oldAxes);
                history->RecordAction(ActionClassOf<TPropHistoryAction>(), ArcAxesProp);
            }
        }
    }
    if (alive && refit)
        RefitQuietly();
}

void TFlexEllipse::RefitQuietly()
{
    // The rectangle fits the scaled arc as it would after saving and loading.
    TLiveGuard alive(LiveTracker());
    auto done = CountInternal(FInternal, alive);
    FitArcBounds();
}

void TFlexEllipse::EndResize()
{
    const bool resizing = HasState(fsResizing);
    TFlexControl::EndResize();
    if (resizing && FArcMode)
        RefitQuietly();
}

void TFlexEllipse::BeginResize(const TPoint& origin)
{
    const bool starting = !HasState(fsResizing);
    TFlexControl::BeginResize(origin);
    if (starting) {
        FResizeAxes = FAxes;
        FResizeBox = {0, 0, GetWidth(), GetHeight()};
    }
}

void TFlexEllipse::MirrorResizeLinks(bool mirrorX, bool mirrorY)
{
    TFlexControl::MirrorResizeLinks(mirrorX, mirrorY);
    if (!HasState(fsResizing) || !FArcMode || (!mirrorX && !mirrorY))
        return;
    TRect& a = FResizeAxes;
    int32_t begin = GetBeginAngle();
    int32_t end = GetEndAngle();
    if (mirrorX) {
        a = {FResizeBox.Right - a.Right, a.Top, FResizeBox.Right - a.Left, a.Bottom};
        std::tie(begin, end) = std::pair(NormalAngle(180000 - int64_t(end)), NormalAngle(180000 - int64_t(begin)));
    }
    if (mirrorY) {
        a = {a.Left, FResizeBox.Bottom - a.Bottom, a.Right, FResizeBox.Bottom - a.Top};
        std::tie(begin, end) = std::pair(NormalAngle(-int64_t(end)), NormalAngle(-int64_t(begin)));
    }
    SetAnglesQuietly(begin, end);
    // The axes at the present size of the control.
    const double kx = FResizeBox.Width() > 0 ? double(GetWidth()) / FResizeBox.Width() : 0;
    const double ky = FResizeBox.Height() > 0 ? double(GetHeight()) / FResizeBox.Height() : 0;
    FAxes = ScaleRect(FResizeAxes, kx, ky);
    UpdateArcPoints();
}

void TFlexEllipse::Transform(const TTransformInfo& info)
{
    // The whole shape before the change, for undo: the angles turn even
    // while they are equal. Recorded after the rectangle's own action, so
    // that undo puts it back last and redo last sets the turned shape.
    const QString oldAxes = GetArcAxes();
    const bool wasArc = FArcMode;
    // A whole ellipse has no axes to drift: its angles are recorded first.
    if (THistory* history = RecordingHistory(this); history && !wasArc)
        history->RecordAction(ActionClassOf<TPropHistoryAction>(), ArcAxesProp);
    const TRect docAxes = GetDocAxes();
    // Handlers told of the new rectangle or brush may free the ellipse.
    TLiveGuard alive(LiveTracker());
    {
        auto done = CountInternal(FInternal, alive);
        TFlexControl::Transform(info);
        if (!alive)
            return;
        BrushProp->Transform(info.Rotate, info.Mirror);
        if (!alive)
            return;
        int32_t begin = GetBeginAngle();
        int32_t end = GetEndAngle();
        auto turn = [&info](int32_t a) {
            const int64_t mirrored = info.Mirror ? 180000 - int64_t(a) : a;
            return NormalAngle(mirrored + int64_t(info.Rotate) * 1000);
        };
        begin = turn(begin);
        end = turn(end);
        if (info.Mirror)
            std::swap(begin, end);
        SetAnglesQuietly(begin, end);
        if (!alive)
            return;
        if (FArcMode) {
            const TRect doc = GetDocRect();
            FAxes = OffsetRect(RotateRect(docAxes, info), -doc.Left, -doc.Top);
        }
    }
    // The turned arc's rounded ends may lie a unit off its turned rectangle:
    // the rectangle fits the arc as it does when the arc is restored or loaded.
    if (FArcMode)
        RefitQuietly();
    if (!alive)
        return;
    UpdateArcPoints();
    if (!alive)
        return;
    if (THistory* history = RecordingHistory(this); history && wasArc) {
        TValueRestorer<const QString*> text(FRecordText, &oldAxes);
        history->RecordAction(ActionClassOf<TPropHistoryAction>(), ArcAxesProp);
    }
}

void TFlexEllipse::GetAnchorPoint(TPoint& point)
{
    const TRect doc = GetDocRect();
    const TPoint p = GetBeginAngle() != GetEndAngle() ? TPoint{doc.Left + FPoints[0].X, doc.Top + FPoints[0].Y}
                                                      : TPoint{doc.Left + GetWidth() / 2, doc.Top};
    point = Owner() ? Owner()->DocToClient(p) : p;
}

TPoint TFlexEllipse::GetLinkPoint(int index)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    switch (index) {
    case 0: return {w / 2, 0};
    case 1: return {w, h / 2};
    case 2: return {w / 2, h};
    case 3: return {0, h / 2};
    case 4: return {w / 2, h / 2};
    default: return {};
    }
}

TPoint TFlexEllipse::GetPoint(int index) { return index >= 0 && index < 2 ? FPoints[size_t(index)] : TPoint{}; }

void TFlexEllipse::SetPoint(int index, const TPoint& point)
{
    if (index < 0 || index > 1 || FPoints[size_t(index)] == point)
        return;
    TPoint first = FPoints[0];
    TPoint second = FPoints[1];
    (index == 0 ? first : second) = point;
    AnglesFromPoints(first, second);
    DoNotify(fnEditPoints);
}

void TFlexEllipse::SetPointsEx(const TPointArray& points, const TPointTypeArray& types)
{
    // Played back by undo or redo the points are the arc's rounded ends: the
    // angles taken from them would drift. The "ArcAxes" action recorded with
    // every change of the arc puts back the angles and axes exactly.
    if (THistory* history = Props().History(); history && history->State() != hsIdle)
        return;
    TFlexControl::SetPointsEx(points, types);
}

void TFlexEllipse::AnglesFromPoints(const TPoint& first, const TPoint& second)
{
    const TRect axes = FArcMode ? FAxes : TRect{0, 0, GetWidth(), GetHeight()};
    const int32_t begin = PointAngle(axes, first);
    const int32_t end = PointAngle(axes, second);
    if (THistory* history = RecordingHistory(this))
        RecordArcAxes(history);
    SetAnglesQuietly(begin, end);
    AnglesChanged();
}

const TPathInfo* TFlexEllipse::GetPathInfo()
{
    varnex::GetPathInfo(FPoints, FTypes, FPathInfo);
    return &FPathInfo;
}

bool TFlexEllipse::EditPoints(int func, const std::vector<bool>& selected, const void* params)
{
    TPointArray points = FPoints;
    TPointTypeArray types = FTypes;
    if (!EditPath(points, types, selected, static_cast<TPathEditCode>(func), static_cast<const TPointsOffset*>(params)))
        return false;
    if (points.size() != 2)
        return false;
    AnglesFromPoints(points[0], points[1]);
    DoNotify(fnEditPoints);
    return true;
}

uint32_t TFlexEllipse::GetEditPointsCaps(const std::vector<bool>& selected)
{
    // Only moving: the two points are the arc's ends, nothing can be added or joined.
    return GetEditPathCaps(FPoints, FTypes, selected) & PathEditCodeBit(ecMovePoints);
}

void TFlexEllipse::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    const TShapePen pen = ShapePen(*PenProp);
    int32_t d = 0;
    if (FArcMode)
        d = pen.Width + 2000;
    else if (pen.Overhangs())
        d = pen.Width / 2 + 1000;
    rect = InflateRect(rect, d, d);
}

bool TFlexEllipse::IsPointInside(int32_t x, int32_t y)
{
    TFlexControlOwner* panel = Owner();
    const TRect axes = panel ? panel->DocToClientRect(GetDocAxes()) : GetDocAxes();
    const TScaledPen pen = ScaledPen(*PenProp, ShapeScale(this));
    int32_t grow = 4;
    if (!pen.Clear && !pen.InsideFrame && pen.Width > 1)
        grow += pen.Width / 2;
    const double cx = (double(axes.Left) + axes.Right) / 2;
    const double cy = (double(axes.Top) + axes.Bottom) / 2;
    auto inside = [&](double rx, double ry) {
        if (rx <= 0 || ry <= 0)
            return false;
        const double dy = (y - cy) / ry;
        if (dy * dy > 1)
            return false;
        return std::abs(x - cx) <= rx * std::sqrt(1 - dy * dy);
    };
    const double rx = axes.Width() / 2.0;
    const double ry = axes.Height() / 2.0;
    if (!inside(rx + grow, ry + grow))
        return false;
    if (BrushProp->IsClear() && !HitsUnfilled(this)) {
        const int32_t shrink = pen.Width + 8;
        if (inside(rx - shrink, ry - shrink))
            return false;
    }
    if (FArcMode && !InflateRect(GetPaintRect(), 4, 4).Contains({x, y}))
        return false;
    return true;
}

void TFlexEllipse::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    const int32_t scale = ShapeScale(this);
    TFlexControlOwner* panel = Owner();
    const TRect docAxes = GetDocAxes();
    const TRect doc = GetDocRect();
    // The axes in the same pixels as the paint rect.
    const TRect axes = OffsetRect(panel ? panel->DocToClientRect(docAxes) : docAxes,
        paintRect.Left - (panel ? panel->DocToClientRect(doc) : doc).Left,
        paintRect.Top - (panel ? panel->DocToClientRect(doc) : doc).Top);
    if (GetBeginAngle() == GetEndAngle()) {
        TRegion clip;
        if (BrushProp->IsPaintAlternate() && !BrushProp->IsClear()) {
            TRect r = axes;
            if (ScaledPen(*PenProp, scale).Width >= 2) {
                ++r.Left;
                ++r.Top;
            } else {
                ++r.Right;
                ++r.Bottom;
            }
            clip = TRegion::CreateEllipse(r);
        }
        PaintShapeBackground(canvas, *PenProp, *BrushProp, axes, clip, scale);
        canvas.Ellipse(axes);
        return;
    }
    const TPoint first = ArcPoint(axes, GetBeginAngle());
    const TPoint second = ArcPoint(axes, GetEndAngle());
    const TPoint centre{int32_t((int64_t(axes.Left) + axes.Right) / 2), int32_t((int64_t(axes.Top) + axes.Bottom) / 2)};
    auto piePath = [&] {
        canvas.BeginPath();
        canvas.MoveTo(centre.X, centre.Y);
        canvas.ArcTo(axes.Left, axes.Top, axes.Right, axes.Bottom, first.X, first.Y, second.X, second.Y);
        canvas.CloseFigure();
        canvas.EndPath();
    };
    PenProp->Setup(&canvas, scale);
    BrushProp->Setup(&canvas, scale);
    if (BrushProp->IsClear()) {
        canvas.BeginPath();
        canvas.MoveTo(first.X, first.Y);
        canvas.ArcTo(axes.Left, axes.Top, axes.Right, axes.Bottom, first.X, first.Y, second.X, second.Y);
        canvas.EndPath();
        canvas.StrokePath();
        return;
    }
    if (BrushProp->IsPaintAlternate()) {
        piePath();
        const TRegion clip = canvas.PathToRegion();
        PaintShapeBackground(canvas, *PenProp, *BrushProp, axes, clip, scale);
        piePath();
        canvas.StrokePath();
        return;
    }
    piePath();
    canvas.StrokeAndFillPath();
}

TFlexControl* TFlexEllipse::CreateCurveControl()
{
    const int32_t begin = GetBeginAngle();
    const int32_t end = GetEndAngle();
    TPointArray points;
    TPointTypeArray types;
    if (begin == end) {
        // Four quarters between the middles of the sides, clockwise from the top.
        const int32_t w = GetWidth();
        const int32_t h = GetHeight();
        const int32_t kx = int32_t(Round(w * 0.44771525017 / 2));
        const int32_t ky = int32_t(Round(h * 0.44771525017 / 2));
        points = {{w / 2, 0}, {w - kx, 0}, {w, ky}, {w, h / 2}, {w, h - ky}, {w - kx, h}, {w / 2, h}, {kx, h},
            {0, h - ky}, {0, h / 2}, {0, ky}, {kx, 0}};
        types = {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptNode, ptControl, ptControl,
            ptEndNodeClose, ptControl, ptControl};
        return CreateShapeCurve(this, *BrushProp, *PenProp, points, types);
    }
    // The arc split at every quarter, each piece one Bezier segment.
    const TRect& a = FAxes;
    const double rx = (double(a.Right) - a.Left) / 2;
    const double ry = (double(a.Bottom) - a.Top) / 2;
    const double cx = a.Left + rx;
    const double cy = a.Top + ry;
    auto rad = [](int64_t angle) { return angle * std::numbers::pi / 180000; };
    const int64_t from = NormalAngle(begin);
    int64_t to = NormalAngle(end);
    if (to <= from)
        to += FullCircle;
    points.push_back(ArcPoint(a, begin));
    types.push_back(ptNode);
    for (int64_t a1 = from; a1 < to;) {
        const int64_t a2 = std::min(to, (a1 / 90000 + 1) * 90000);
        const double t1 = rad(a1), t2 = rad(a2);
        const double kappa = 4.0 / 3 * std::tan((t2 - t1) / 4);
        points.push_back({int32_t(Round(cx + rx * std::cos(t1) - kappa * rx * std::sin(t1))),
            int32_t(Round(cy - ry * std::sin(t1) - kappa * ry * std::cos(t1)))});
        points.push_back({int32_t(Round(cx + rx * std::cos(t2) + kappa * rx * std::sin(t2))),
            int32_t(Round(cy - ry * std::sin(t2) + kappa * ry * std::cos(t2)))});
        points.push_back(a2 == to ? ArcPoint(a, end) : ArcPoint(a, NormalAngle(a2)));
        types.push_back(ptControl);
        types.push_back(ptControl);
        types.push_back(ptNode);
        a1 = a2;
    }
    if (IsPie()) {
        points.push_back({int32_t((int64_t(a.Left) + a.Right) / 2), int32_t((int64_t(a.Top) + a.Bottom) / 2)});
        types.push_back(ptEndNodeClose);
    } else {
        types.back() = ptEndNode;
    }
    return CreateShapeCurve(this, *BrushProp, *PenProp, points, types);
}

} // namespace varnex
