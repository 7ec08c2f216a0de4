/*
 * Implements the clone, which draws the object linked in its Source property inside its own rect.
 * Property changes and link notifications from the source drive the fitting. While AutoSize is on
 * and a source is set, the clone takes the source's width and height and makes its own Width and
 * Height read-only; other source changes only repaint it. Paint draws the source straight at the
 * clone's position when both share a panel and one size, else records it into a metafile and
 * stretches it. Re-entry flags stop paint and refresh-rect recursion, and live guards stop work
 * once a handler has freed the clone.
 */
#include "vector/flex_clone.h"

#include "platform/canvas.h"
#include "platform/metafile.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"

#include <algorithm>

namespace varnex {

namespace {

// Only the psReadOnly bit changes; the other style bits are kept.
void SetReadOnlyStyle(TCustomProp* prop, bool readOnly)
{
    const uint8_t style = prop->Style();
    prop->SetStyle(readOnly ? static_cast<uint8_t>(style | psReadOnly) : static_cast<uint8_t>(style & ~psReadOnly));
}

} // namespace

void TFlexClone::CreateProperties()
{
    TFlexControl::CreateProperties();
    SourceProp = AddProp<TLinkProp>(QStringLiteral("Source"));
    // Every notification from the linked object arrives here; SourceNotify picks out the ones that
    // matter.
    SourceProp->OnLinkNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { SourceNotify(info); };
    AutoSizeProp = AddProp<TBoolProp>(QStringLiteral("AutoSize"));
}

void TFlexClone::InitControl()
{
    // Starts at 1x1 with AutoSize on, so the first source linked resizes the clone through
    // PropChanged.
    SetWidth(1);
    SetHeight(1);
    SetAutoSize(true);
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexClone::NotifyDestroying()
{
    // The destroy step keeps the clone's block first, its source and all, so
    // that undoing the delete brings it back showing the source; then the
    // link goes.
    TFlexControl::NotifyDestroying();
    SourceProp->SetLinkedControl(nullptr);
}

TFlexControl* TFlexClone::GetSource() const { return SourceProp->LinkedControl(); }

void TFlexClone::SetSource(TFlexControl* value) { SourceProp->SetLinkedControl(value); }

bool TFlexClone::CanShow(const TFlexControl* source) const
{
    if (!source)
        return true;
    if (source->IsSelfOrAncestorOf(this))
        return false;
    TPassControlRec rec;
    // The walk starts at the source itself, so a clone as source is refused as well as a source
    // holding a clone anywhere below it.
    for (TFlexControl* c = BeginControlWalk(const_cast<TFlexControl*>(source), rec); c; c = NextControlInWalk(rec))
        if (dynamic_cast<TFlexClone*>(c))
            return false;
    return true;
}

void TFlexClone::UpdateLock()
{
    // For example, AutoSize on with no source leaves Width and Height editable.
    FAutoSizeLocked = GetAutoSize() && GetSource();
    SetReadOnlyStyle(WidthProp, FAutoSizeLocked);
    SetReadOnlyStyle(HeightProp, FAutoSizeLocked);
}

void TFlexClone::FitToSource()
{
    TFlexControl* source = GetSource();
    if (!source)
        return;
    // A handler told of the new size may free the clone (or the source):
    // nothing of them is touched after.
    TLiveGuard alive(LiveTracker());
    const int32_t width = source->GetWidth();
    const int32_t height = source->GetHeight();
    // The lock is lifted so the sizes can be written; the relock guard recomputes it on every exit
    // if the clone survives.
    SetReadOnlyStyle(WidthProp, false);
    SetReadOnlyStyle(HeightProp, false);
    TScopeGuard relock([this, &alive] {
        if (alive)
            UpdateLock();
    });
    BeginUpdate();
    // Guards run in reverse order, so EndUpdate runs before UpdateLock.
    TScopeGuard end([this, &alive] {
        if (alive)
            EndUpdate();
    });
    SetWidth(width);
    // SetWidth may have freed the clone, so the height is set only if it is still alive.
    if (alive)
        SetHeight(height);
}

void TFlexClone::SourceNotify(const TNotifyLinkInfo& info)
{
    if (info.Code != nlcPropAfter || !info.Prop)
        return;
    TFlexControl* source = GetSource();
    // A width or height change of the source refits the clone under AutoSize; any other change
    // repaints unless the property is marked psNoRepaint.
    if (source && (info.Prop == source->WidthProp || info.Prop == source->HeightProp) && GetAutoSize())
        FitToSource();
    else if (!info.Prop->HasStyle(psNoRepaint))
        Invalidate();
}

void TFlexClone::PropChanged(TPropList* props, TCustomProp* prop)
{
    // What the change makes the clone tell may free it.
    TLiveGuard alive(LiveTracker());
    if (prop == SourceProp) {
        TFlexControl* source = GetSource();
        if (source && !CanShow(source))
            SourceProp->SetLinkedControl(nullptr); // refused: comes back here with no source
        else if (source && GetAutoSize())
            FitToSource();
        else
            UpdateLock();
    } else if (prop == AutoSizeProp) {
        // Turning AutoSize on refits at once; on or off, the lock is then recomputed.
        if (GetAutoSize())
            FitToSource();
        if (alive)
            UpdateLock();
    }
    if (alive)
        TFlexControl::PropChanged(props, prop);
}

void TFlexClone::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // Source is stored only when set, and AutoSize only when off, since InitControl turns it on.
    if (prop == SourceProp && subName.isEmpty())
        isStored = GetSource() != nullptr;
    else if (prop == AutoSizeProp && subName.isEmpty())
        isStored = !GetAutoSize();
    else
        TFlexControl::PropStored(props, prop, subName, isStored);
}

void TFlexClone::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    TFlexControl* source = GetSource();
    // FInRefreshRect ends recursion when the source leads back to this clone.
    if (!source || FInRefreshRect)
        return;
    TValueRestorer<bool> inRefresh(FInRefreshRect, true);
    TRect sr;
    source->GetRefreshRect(0, 0, sr);
    // The source's refresh rect, taken at 0,0, gives how far it reaches beyond its own box: with
    // Width 100, Left -2 and Right 103 give left -2 and right 3.
    double left = sr.Left;
    double top = sr.Top;
    double right = sr.Right - source->GetWidth();
    double bottom = sr.Bottom - source->GetHeight();
    if (!GetAutoSize()) {
        // A zero source size keeps the factor at 1; for example, a clone 200 wide over a source
        // 100 wide doubles the margins above to -4 and 6.
        const double kx = source->GetWidth() > 0 ? static_cast<double>(GetWidth()) / source->GetWidth() : 1;
        const double ky = source->GetHeight() > 0 ? static_cast<double>(GetHeight()) / source->GetHeight() : 1;
        left *= kx;
        right *= kx;
        top *= ky;
        bottom *= ky;
    }
    rect.Left += static_cast<int32_t>(Round(left));
    rect.Top += static_cast<int32_t>(Round(top));
    rect.Right += static_cast<int32_t>(Round(right));
    rect.Bottom += static_cast<int32_t>(Round(bottom));
}

void TFlexClone::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    TFlexControlOwner* panel = Owner();
    TFlexControl* source = GetSource();
    if (!source) {
        // An empty clone shows a dashed outline only in design mode on the window, so it can be
        // found; other paints show nothing.
        if (panel && panel->DesignMode && context.ForWindow()) {
            canvas.Pen().Style = psDash;
            canvas.Pen().Color = clBlack;
            canvas.Pen().Width = 1;
            canvas.Brush().Style = bsClear;
            canvas.Rectangle(paintRect);
        }
        return;
    }
    if (FPainting)
        return; // the clone is already being drawn further up: it shows nothing inside itself
    TValueRestorer<bool> painting(FPainting, true);
    const TRect sourcePaint = source->GetPaintRect();
    const bool sameSize = paintRect.Width() == sourcePaint.Width() && paintRect.Height() == sourcePaint.Height();
    // The source paints itself at the clone's document position, so this path fits only when no
    // scaling is needed.
    if (source->Owner() == panel && (GetAutoSize() || sameSize)) {
        const TRect doc = GetDocRect();
        source->PaintAll(canvas, doc.Left, doc.Top, context);
        return;
    }
    PaintScaled(canvas, paintRect, source, context);
}

void TFlexClone::PaintScaled(
    TCanvas& canvas, const TRect& paintRect, TFlexControl* source, const TPaintContext& context)
{
    TFlexControlOwner* sourcePanel = source->Owner();
    if (!sourcePanel)
        return;
    // The source as its own panel paints it, recorded at its pixel size and
    // stretched into the clone's rect (vectors stay sharp at any zoom).
    const TRect sourcePaint = source->GetPaintRect();
    // At least one pixel each way, so an empty source still gives a valid recording size.
    const int32_t w = std::max(1, sourcePaint.Width());
    const int32_t h = std::max(1, sourcePaint.Height());
    TMetafile picture;
    picture.Record(w, h, [&](TCanvas& recorder) {
        // Shifting the origin to the source's paint rect makes its drawing start at the
        // recording's top-left corner.
        recorder.SetWindowOrigin(sourcePaint.TopLeft());
        // A recording: what the outer paint is for (paper, colours) and
        // the source's own rect at its panel's scale.
        TPaintContext recording = context;
        recording.Export = true;
        recording.ClipRect = sourcePaint;
        recording.Scale = sourcePanel->Scale();
        recording.Origin = sourcePanel->Origin();
        const TRect doc = source->GetDocRect();
        source->PaintAll(recorder, doc.Left, doc.Top, recording);
    });
    picture.Draw(canvas, paintRect);
}

} // namespace varnex
