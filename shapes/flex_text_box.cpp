/*
 * Paints a rectangle, with rounded corners when Roundness is above 0, using the brush and pen at
 * the owner's scale (100 without an owner). CreateProperties must run before the other methods,
 * which all read the properties it adds.
 */
#include "shapes/flex_text_box.h"

#include "vector/flex_panel.h"
#include "vector/units.h"

namespace varnex {

void TFlexTextBox::CreateProperties()
{
    TFlexControl::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
    RoundnessProp = AddProp<TIntProp>(QStringLiteral("Roundness"));
    RoundnessProp->SetStyle(psVisible | psScaled);
}

void TFlexTextBox::InitControl()
{
    TFlexControl::InitControl();
    SetWidth(1);
    SetHeight(1);
    SetVisible(true);
}

void TFlexTextBox::Paint(TCanvas& canvas, const TRect& paintRect)
{
    const int32_t scale = Owner() ? Owner()->Scale() : 100;
    PenProp->Setup(&canvas, scale);
    BrushProp->Setup(&canvas, scale);
    // An alternate brush paints paintRect itself, and the brush is then cleared so the outline
    // drawn next leaves that fill showing.
    if (BrushProp->IsPaintAlternate() && !BrushProp->IsClear()) {
        BrushProp->PaintAlternate(canvas, paintRect, paintRect, scale);
        canvas.Brush().Style = bsClear;
    }
    const int32_t round = ApplyScale(GetRoundness(), scale);
    if (round > 0)
        canvas.RoundRect(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom, round, round);
    else
        canvas.Rectangle(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom);
}

void TFlexTextBox::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexControl::PropStored(props, prop, subName, isStored);
    // Roundness is written only when it is not 0.
    if (prop == RoundnessProp && subName.isEmpty())
        isStored = GetRoundness() != 0;
}

void TFlexTextBox::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    const int32_t pen = PenProp->GetActiveWidth();
    // A wide pen that is not drawn inside the frame spills out by half its width; e.g. a width of
    // 3000 grows each side by 1500.
    if (pen > 1000 && PenProp->PenStyle() != psInsideFrame) {
        const int32_t half = pen / 2;
        rect = {rect.Left - half, rect.Top - half, rect.Right + half, rect.Bottom + half};
    }
}

} // namespace varnex
