#include "scheme/vx_fittings.h"

#include "platform/canvas.h"
#include "platform/live_guard.h"
#include "scheme/vx_units.h"
#include "shapes/shape_utils.h"

namespace varnex {

namespace {

const QStringList& DirectionItems()
{
    // The stored names, spelled as documents have them.
    static const QStringList items = {QStringLiteral("Нет"), QStringLiteral("Слево"), QStringLiteral("Справо")};
    return items;
}

// A point of the symbol: per-mille fractions of the rectangle.
TPoint At(const TRect& r, int32_t x, int32_t y)
{
    return {static_cast<int32_t>(r.Left + int64_t(r.Width()) * x / 1000),
        static_cast<int32_t>(r.Top + int64_t(r.Height()) * y / 1000)};
}

void Line(TCanvas& canvas, TPoint a, TPoint b)
{
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
}

// The earth: three lines, shorter downwards, centred at x (per mille), the
// first at y, step apart, the first half as wide as halfWidth.
void Earth(TCanvas& canvas, const TRect& r, int32_t x, int32_t y, int32_t step, int32_t halfWidth)
{
    for (int i = 0; i < 3; ++i) {
        const int32_t half = halfWidth * (3 - i) / 3;
        Line(canvas, At(r, x - half, y + i * step), At(r, x + half, y + i * step));
    }
}

// The lead from the side the direction names to the point at (x, y): from
// the top edge straight down, or from the left or right edge across.
void Lead(TCanvas& canvas, const TRect& r, int32_t direction, int32_t x, int32_t y)
{
    switch (direction) {
    case adLeft: Line(canvas, At(r, 0, y), At(r, x, y)); break;
    case adRight: Line(canvas, At(r, 1000, y), At(r, x, y)); break;
    default: Line(canvas, At(r, x, 0), At(r, x, y)); break;
    }
}

void BeginSymbol(TCanvas& canvas, TVxControlBase* control)
{
    control->PenProp->Setup(&canvas, ShapeScale(control));
    canvas.Brush().Style = bsClear;
}

} // namespace

TArmaturaDirectionProp::TArmaturaDirectionProp()
{
    for (const QString& item : DirectionItems())
        AddItem(item);
}

// ---------------------------------------------------------------------------
// TVxArmatura

void TVxArmatura::CreateProperties()
{
    TVxControlBase::CreateProperties();
    // Of the inherited properties only "Name" and "ID" are shown.
    TPropList& props = Props();
    for (int i = 0; i < props.Count(); ++i) {
        TCustomProp* prop = props.GetProp(i);
        const bool shown = prop == NameProp || prop == IDProp;
        prop->SetStyle(static_cast<uint8_t>(shown ? prop->Style() | psVisible : prop->Style() & ~psVisible));
    }
    GroupProp = AddProp<TGroupProp>(QStringLiteral("Группа"));
    ClassProp = AddProp<TClassProp>(QStringLiteral("Элемент"));
    for (TPaletteCaptionProp* caption :
        {static_cast<TPaletteCaptionProp*>(GroupProp), static_cast<TPaletteCaptionProp*>(ClassProp)})
        caption->OnGetPaletteCaption = [this](int32_t index, QString& text) {
            return ControlClass()->GetPaletteCaption(index, text);
        };
    TypeProp = AddProp<TStrProp>(QStringLiteral("Тип"));
    DesignationProp = AddProp<TStrProp>(QStringLiteral("Обозначение"));
    LabelsProp = AddProp<TListLabelsProp>(QStringLiteral("Метки"));
    DirectionProp = AddProp<TArmaturaDirectionProp>(QStringLiteral("Направление"));
}

// ---------------------------------------------------------------------------
// TVxArmaturaZeml

void TVxArmaturaZeml::InitControl()
{
    WidthProp->SetValue(MmToFlex(7));
    HeightProp->SetValue(MmToFlex(6));
    TVxArmatura::InitControl();
}

void TVxArmaturaZeml::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&)
{
    BeginSymbol(canvas, this);
    const TRect& r = paintRect;
    const int32_t direction = GetDirection();
    // The fixed contact, with the lead to it.
    Lead(canvas, r, direction, 500, 250);
    Line(canvas, At(r, 400, 250), At(r, 600, 250));
    // The open blade, away from a side lead, on its pivot above the earth.
    const int32_t tip = direction == adLeft ? 800 : 200;
    Line(canvas, At(r, 500, 650), At(r, tip, 300));
    Line(canvas, At(r, 500, 650), At(r, 500, 750));
    Earth(canvas, r, 500, 750, 100, 300);
}

// ---------------------------------------------------------------------------
// TVxArmaturaRazr

void TVxArmaturaRazr::InitControl()
{
    WidthProp->SetValue(MmToFlex(4));
    HeightProp->SetValue(MmToFlex(6));
    TVxArmatura::InitControl();
}

void TVxArmaturaRazr::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&)
{
    BeginSymbol(canvas, this);
    const TRect& r = paintRect;
    const int32_t direction = GetDirection();
    // The lead to the top of the body; from a side it turns down at the middle.
    if (direction == adNone) {
        Lead(canvas, r, direction, 500, 200);
    } else {
        Lead(canvas, r, direction, 500, 100);
        Line(canvas, At(r, 500, 100), At(r, 500, 200));
    }
    // The body with the discharge arrow inside.
    const TPoint body[] = {At(r, 200, 200), At(r, 800, 200), At(r, 800, 650), At(r, 200, 650), At(r, 200, 200)};
    canvas.Polyline(body, 5);
    Line(canvas, At(r, 500, 270), At(r, 500, 580));
    const TPoint head[] = {At(r, 350, 460), At(r, 500, 580), At(r, 650, 460)};
    canvas.Polyline(head, 3);
    Line(canvas, At(r, 500, 650), At(r, 500, 760));
    Earth(canvas, r, 500, 760, 100, 400);
}

void RegisterFittingClasses()
{
    RegisterSchemeClass<TVxArmaturaZeml>();
    RegisterSchemeClass<TVxArmaturaRazr>();
    AddPaletteClass(pgFittings, ControlClassOf<TVxArmaturaZeml>());
    AddPaletteClass(pgFittings, ControlClassOf<TVxArmaturaRazr>());
}

} // namespace varnex
