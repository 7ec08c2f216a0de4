#include "scheme/vx_bus_bar.h"

#include "platform/canvas.h"
#include "platform/live_guard.h"
#include "platform/scope_guard.h"
#include "shapes/shape_utils.h"
#include "vector/flex_history.h"
#include "vector/link_props.h"
#include "vector/units.h"

#include <vector>

namespace varnex {

void TVxShina::CreateProperties()
{
    TVxNode0::CreateProperties();
    CountProp = AddProp<TIntProp>(QStringLiteral("Количество"));
    // A new count repaints.
    CountProp->SetStyle(psVisible);
}

void TVxShina::InitControl()
{
    CountProp->SetValue(3);
    WidthProp->SetValue(StepUnits * 3);
    HeightProp->SetValue(HeightUnits);
    TVxNode0::InitControl();
}

TPoint TVxShina::GetLinkPoint(int index)
{
    const int32_t n = GetCount();
    if (index < 0 || index >= 2 * n)
        return {};
    const int32_t column = index < n ? index : index - n;
    return {column * StepUnits + StepUnits / 2, index < n ? 0 : GetHeight()};
}

bool TVxShina::HistoryPlays() const
{
    const THistory* history = Props().History();
    return history && (history->State() == hsUndo || history->State() == hsRedo);
}

void TVxShina::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    TVxNode0::PropChanged(props, prop);
    if (!alive || prop != CountProp)
        return;
    if (HistoryPlays()) {
        // The history brings back the length, the links and the lines' routes
        // its step held. A bar it reads again (the undo of a deletion) reads
        // its count but no length: the length follows here.
        if (HasState(fsLoading) && GetWidth() != StepUnits * GetCount())
            SetLength(StepUnits * GetCount());
        return;
    }
    const int32_t n = CountProp->GetValue();
    if (n != GetCount()) {
        // Put right within the change: the step keeps the value asked for as
        // its own, and the corrected value comes back here.
        WithoutOwnUndo(CountProp, [&] { CountProp->SetValue(GetCount()); });
        return;
    }
    FitToCount(n);
}

void TVxShina::SetLength(int32_t width)
{
    const uint8_t style = WidthProp->Style();
    WidthProp->SetStyle(static_cast<uint8_t>(style & ~psReadOnly));
    TLiveGuard alive(LiveTracker());
    TScopeGuard back([&] {
        if (alive)
            WidthProp->SetStyle(style);
    });
    SetWidth(width);
}

void TVxShina::ResizeLinkPoints(const TRect& oldRect, const TRect& newRect)
{
    // The terminals keep their distance from the bar's left end: a longer or
    // shorter bar moves no line end, a moved bar moves them all alike.
    const TRect sameSize{oldRect.Left, oldRect.Top, oldRect.Left + newRect.Width(), oldRect.Top + newRect.Height()};
    TVxNode0::ResizeLinkPoints(sameSize, newRect);
}

void TVxShina::FitToCount(int32_t n)
{
    const int32_t width = StepUnits * n;
    // The line ends on points beyond the new length let go first; they stay
    // where they are. The others keep hold: their points do not move.
    std::vector<TLinkPointProp*> ends;
    std::vector<TFlexControl*> lines;
    ForEachLinkTo(this, [&](TLinkProp& link, TFlexControl& owner) {
        if (auto* point = dynamic_cast<TLinkPointProp*>(&link)) {
            ends.push_back(point);
            lines.push_back(&owner);
        }
    });
    const int32_t left = GetDocRect().Left;
    // Handlers told of the changes may free the lines or the bar.
    TWatchedControls watched(lines);
    TLiveGuard alive(LiveTracker());
    for (size_t i = 0; i < ends.size() && alive; ++i) {
        if (!watched.Alive(i) || ends[i]->LinkedControl() != this)
            continue;
        // The end lies beyond the new right end: its point went.
        if (int64_t(ends[i]->LinkPoint().X) - left >= int64_t(n) * StepUnits)
            ends[i]->SetLinkedControl(nullptr);
    }
    if (alive && GetWidth() != width)
        SetLength(width);
}

void TVxShina::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&)
{
    const int32_t scale = ShapeScale(this);
    PenProp->Setup(&canvas, scale);
    TPen pen = canvas.Pen();
    const int32_t stroke = std::max(1, ApplyScale(StrokeUnits, scale));
    pen.Width = stroke;
    pen.Geometric = stroke > 1;
    pen.EndCap = pecSquare;
    pen.Join = pjMiter;
    canvas.SetPen(pen);
    canvas.Brush().Style = bsClear;
    // The outline of the bar inside its rectangle.
    const int32_t half = stroke / 2;
    const TRect r{paintRect.Left + half, paintRect.Top + half, paintRect.Right - (stroke - half),
        paintRect.Bottom - (stroke - half)};
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        canvas.MoveTo(paintRect.Left, (paintRect.Top + paintRect.Bottom) / 2);
        canvas.LineTo(paintRect.Right, (paintRect.Top + paintRect.Bottom) / 2);
        return;
    }
    const TPoint outline[] = {
        {r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Left, r.Top}};
    canvas.Polyline(outline, 5);
}

} // namespace varnex
