#pragma once

// What every concrete element of the palette adds to its family, read from
// its row of the class table (vx_class_table.h): the caption, the fixed size
// set before the family's own initialisation, its own link points, the
// jumpers that join assembled copies, and the symbol it paints. A class that
// lies or stands ("Положение") takes its size and its link points from the
// orientation; the change is one step of the history with the property, and
// the cables linked to it keep their terminals.

#include "scheme/vx_class_table.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_symbols.h"

#include <QStringList>

namespace varnex {

// The class of the lines that join assembled copies (TVxPeremych, defined
// beside it in vx_palette_classes.cpp).
TFlexControlClass JumperLineClass();

// The row of a class of the table; raises when the class has none (a class
// declared with the wrong name).
const TVxClassDescription& RequireClassDescription(const char* className);

// Sets the element's size to w x h with its read-only bits lifted for the
// assignment, and moves every line end that sat on link point k of the old
// layout (oldPoints at the old size) to link point k of the new one.
void SetOrientedSize(TFlexControl* element, int32_t w, int32_t h, std::span<const TVxLinkPointRule> oldPoints,
    std::span<const TVxLinkPointRule> newPoints);

// Paints the element's symbol into paintRect with its pen at the owner's zoom.
void PaintElementSymbol(TFlexControl* element, TPenProp* pen, TVxSymbolPaint symbol, TCanvas& canvas,
    const TRect& paintRect, TVxSymbolStyle& style);

template <class Self, class Family>
class TVxPaletteElement : public Family {
public:
    static const TVxClassDescription& ClassDescription()
    {
        static const TVxClassDescription& row = RequireClassDescription(Self::StaticClass()->ClassName);
        return row;
    }
    static QString ClassCaption() { return ClassDescription().Caption; }

    TPoint GetLinkPoint(int index) override
    {
        const std::span<const TVxLinkPointRule> points = ClassDescription().PointsFor(OrientationIndex());
        if (points.empty())
            return Family::GetLinkPoint(index);
        if (index < 0 || index >= static_cast<int>(points.size()))
            return {};
        return points[static_cast<size_t>(index)].At(this->GetWidth(), this->GetHeight());
    }
    int GetLinkPointCount() override
    {
        const std::span<const TVxLinkPointRule> points = ClassDescription().PointsFor(OrientationIndex());
        return points.empty() ? Family::GetLinkPointCount() : static_cast<int>(points.size());
    }
    TFlexControlClass GetSborkaLineClass() override
    {
        return ClassDescription().JumperAssembly ? JumperLineClass() : nullptr;
    }
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&) override
    {
        TVxSymbolStyle style;
        style.Orientation = OrientationIndex();
        GetSymbolStyle(style);
        PaintElementSymbol(this, this->PenProp, ClassDescription().Symbol, canvas, paintRect, style);
    }
    // A change of the orientation records the new size and the lines' new
    // ends in the same step.
    bool ChangeRecordsMore(TCustomProp* prop) override
    {
        return (prop && prop == OrientationProperty()) || Family::ChangeRecordsMore(prop);
    }
    void PropChanged(TPropList* props, TCustomProp* prop) override
    {
        TLiveGuard alive(this->LiveTracker());
        if (prop && prop == OrientationProperty() && this->GetWidth() > 0 && this->GetHeight() > 0)
            ApplyOrientation();
        if (alive)
            Family::PropChanged(props, prop);
    }

protected:
    using Family::Family;
    void InitControl() override
    {
        const TVxClassDescription& row = ClassDescription();
        this->WidthProp->SetValue(row.Width(0));
        this->HeightProp->SetValue(row.Height(0));
        Family::InitControl();
    }
    // A family that is itself a palette element (a consumer made on another)
    // has these two already: here they override its own, and clang asks for an
    // "override" that the other families would refuse.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    // The orientation property of a class that lies or stands, and its index.
    virtual TEnumProp* OrientationProperty() const { return nullptr; }
    int OrientationIndex() const
    {
        const TEnumProp* prop = OrientationProperty();
        return prop ? prop->EnumIndex() : 0;
    }
    // The symbol's texts and counts.
    virtual void GetSymbolStyle(TVxSymbolStyle&) {}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

private:
    // The size of the orientation (set from its value, never swapped: undo
    // and a repeated value give the same size).
    void ApplyOrientation()
    {
        const TVxClassDescription& row = ClassDescription();
        const int index = OrientationIndex();
        const int32_t w = row.Width(index);
        const int32_t h = row.Height(index);
        if (w == this->GetWidth() && h == this->GetHeight())
            return;
        const bool second = row.IsSecondOrientation(index);
        SetOrientedSize(this, w, h, second ? row.Points : row.SecondPoints, row.PointsFor(index));
    }
};

} // namespace varnex
