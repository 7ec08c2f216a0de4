/*
 * A picture shape that adds AutoSize, Picture and FrameIndex properties, sizes itself to the
 * picture while AutoSize is on, and offers nine link points. When the picture is empty, it paints
 * a dashed placeholder, but only in a window. PropChanged calls FitToPicture, which sets FFitting
 * so that PropReadOnly lets the shape's own width and height writes through. A live guard stops
 * any member access once a handler has freed the object.
 */
#include "shapes/flex_picture.h"

#include "platform/scope_guard.h"

namespace varnex {

void TFlexPicture::CreateProperties()
{
    TFlexControl::CreateProperties();
    AutoSizeProp = AddProp<TBoolProp>(QStringLiteral("AutoSize"));
    PictureProp = AddProp<TPictureProp>(QStringLiteral("Picture"));
    FrameIndexProp = AddProp<TIntProp>(QStringLiteral("FrameIndex"));
}

void TFlexPicture::InitControl()
{
    SetWidth(1);
    SetHeight(1);
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexPicture::PropReadOnly(TPropList* props, TCustomProp* prop, bool& isReadOnly)
{
    TFlexControl::PropReadOnly(props, prop, isReadOnly);
    // Only width and height lock, and only while AutoSize is on and no fit is running.
    if (isReadOnly || FFitting || !GetAutoSize() || (prop != WidthProp && prop != HeightProp))
        return;
    // Undo and redo put back the size the picture had, whatever AutoSize says now.
    const THistory* history = props->History();
    // With no history at all, the size stays read-only.
    isReadOnly = !(history && (history->State() == hsUndo || history->State() == hsRedo));
}

void TFlexPicture::FitToPicture()
{
    if (IsEmpty())
        return;
    // A handler told of the new size may free the picture: nothing of it is
    // touched after.
    TLiveGuard alive(LiveTracker());
    const bool wasFitting = FFitting;
    FFitting = true;
    TScopeGuard fitted([this, &alive, wasFitting] {
        if (alive)
            FFitting = wasFitting;
    });
    BeginUpdate();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndUpdate();
    });
    // Sizes are stored at 1000 per pixel: a 40-pixel-high picture gives a height of 40000. The
    // height is read before SetWidth notifies anyone.
    const int32_t height = PictureProp->Height() * 1000;
    SetWidth(PictureProp->Width() * 1000);
    // If the width change freed the shape, the height is skipped.
    if (alive)
        SetHeight(height);
}

void TFlexPicture::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    // FitToPicture may free this object, so the base notification runs only if the object
    // survives.
    if ((prop == AutoSizeProp || prop == PictureProp) && GetAutoSize())
        FitToPicture();
    if (alive)
        TFlexControl::PropChanged(props, prop);
}

void TFlexPicture::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // AutoSize is saved only when true and FrameIndex only when nonzero. Sub-named parts go to the
    // base class.
    if (prop == AutoSizeProp && subName.isEmpty())
        isStored = GetAutoSize();
    else if (prop == FrameIndexProp && subName.isEmpty())
        isStored = GetFrameIndex() != 0;
    else
        TFlexControl::PropStored(props, prop, subName, isStored);
}

TPoint TFlexPicture::GetLinkPoint(int index)
{
    // The last pixel row and column are the picture's right and bottom edges.
    const int32_t w = GetWidth() - 1000;
    // A width of 40000 gives w = 39000 and a midpoint of 19500. Index 8 is the centre; any other
    // index gives the origin.
    const int32_t h = GetHeight() - 1000;
    switch (index) {
    case 0: return {0, 0};
    case 1: return {w / 2, 0};
    case 2: return {w, 0};
    case 3: return {w, h / 2};
    case 4: return {w, h};
    case 5: return {w / 2, h};
    case 6: return {0, h};
    case 7: return {0, h / 2};
    case 8: return {w / 2, h / 2};
    default: return {};
    }
}

bool TFlexPicture::IsPointInside(int32_t x, int32_t y)
{
    // Empty pictures are hit only when the owner's HitEmptyShapes is set.
    if (IsEmpty() && !(Owner() && Owner()->HitEmptyShapes))
        return false;
    return TFlexControl::IsPointInside(x, y);
}

void TFlexPicture::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    // Pictures, the clipboard and paper show the picture alone, drawn opaque.
    const bool forOutput = !context.ForWindow();
    if (!IsEmpty()) {
        // In a window, the alpha buffer is passed and the flag follows Masked(). On output, no
        // buffer is passed and the flag is forced true.
        PictureProp->Draw(canvas, true, paintRect, forOutput ? nullptr : AlphaBuffer(),
            forOutput || PictureProp->Masked(), GetFrameIndex());
        return;
    }
    // On output, an empty picture draws nothing.
    if (forOutput)
        return;
    // The placeholder: where the picture will be.
    TPen pen;
    pen.Style = psDash;
    pen.Color = clBlack;
    pen.Width = 1;
    canvas.SetPen(pen);
    canvas.Brush().Style = bsClear;
    canvas.Rectangle(paintRect);
}

} // namespace varnex
