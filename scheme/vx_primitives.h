#pragma once

// The symbol primitives: the standard shapes as scheme objects for free
// graphics on a scheme. Connectors cannot attach to them (no link points),
// the inspector shows a reduced set of their properties (the others are
// hidden but stored as before), the selection highlight shows in the pen
// colour, and "Толщина" and "Стиль" edit the width and style of the hidden
// "Pen".

#include "scheme/vx_control_abstract.h"
#include "scheme/vx_prop.h"
#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_text.h"
#include "shapes/flex_triangle.h"

#include <QString>
#include <vector>

namespace varnex {

// The palette group of the primitives.
QString PrimitivesGroupCaption();

// "Толщина" item index <-> pen width: item "n" is a pen n pixels wide (n x
// 1000 document units). A width between items takes the nearest one; widths
// outside the items take the first or the last.
int32_t PenWidthOfIndex(int32_t index);
int32_t IndexOfPenWidth(int32_t width);

// What every primitive adds to its shape. Base is one of the standard shapes.
template <class Base>
class TNoLinkShape : public Base, public IFlexControl {
public:
    TGroupProp* GroupProp = nullptr; // "Группа"
    TClassProp* ClassProp = nullptr; // "Элемент"
    // Mirrors of the hidden "Pen" (shapes with an outline only), not stored.
    TPenWidthProp* ThicknessProp = nullptr; // "Толщина"
    TPenStyleProp* LineStyleProp = nullptr; // "Стиль"

    TFlexControlOwner* GetOwner() override { return this->Owner(); }
    TPropList* GetProps() override { return &this->Props(); }
    void SetHighlight(bool value) override;
    bool GetHighlight() override { return FHighlight; }

    int GetLinkPointCount() override { return 0; }
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;

protected:
    using Base::Base;
    void CreateProperties() override;
    void InitControl() override;
    // Shows the highlight flag: the pen colour (blue while highlighted, else black).
    virtual void ApplyHighlight();
    // The pen the highlight and the mirrors work on (none: a picture).
    virtual TPenProp* OutlinePen();
    // The inherited properties the inspector shows besides "Name".
    virtual std::vector<TCustomProp*> ShownProps() { return {}; }
    // The shape has "Толщина" and "Стиль".
    virtual bool HasPenMirrors() { return OutlinePen() != nullptr; }

private:
    void PenToMirrors();
    bool FHighlight = false;
};

// Declares a primitive class: its control class and its palette captions.
#define VARNEX_PRIMITIVE(Name, Parent, Caption)                                                                        \
    VARNEX_FLEX_CONTROL(Name, Parent)                                                                                  \
public:                                                                                                                \
    static QString ClassCaption() { return QStringLiteral(Caption); }                                                  \
    static bool GetPaletteCaption(int index, QString& caption)                                                         \
    {                                                                                                                  \
        return ::varnex::PrimitivePaletteCaption(index, Name::ClassCaption(), caption);                                \
    }                                                                                                                  \
                                                                                                                       \
private:

// Index 0: "Примитивы"; 1: the caption. False for other indexes.
bool PrimitivePaletteCaption(int index, const QString& caption, QString& result);

// ---------------------------------------------------------------------------
// "Прямоугольник": 100000 x 100000 units when made.
class TFlexBoxNoLink : public TNoLinkShape<TFlexBox> {
    VARNEX_PRIMITIVE(TFlexBoxNoLink, TFlexBox, "Прямоугольник")
protected:
    using TNoLinkShape<TFlexBox>::TNoLinkShape;
    void InitControl() override;
};

// "Текст": the text "Текст" when made; the highlight leaves its colours alone.
class TFlexTextNoLink : public TNoLinkShape<TFlexText> {
    VARNEX_PRIMITIVE(TFlexTextNoLink, TFlexText, "Текст")
protected:
    using TNoLinkShape<TFlexText>::TNoLinkShape;
    void InitControl() override;
    void ApplyHighlight() override {}
    TPenProp* OutlinePen() override { return nullptr; }
    std::vector<TCustomProp*> ShownProps() override
    {
        return {TextProp, AutoSizeProp, FontProp, WordWrapProp, AngleProp, AlignmentProp, AutoScaleFontSizeProp,
            LayoutProp};
    }
};

// "Окружность".
class TFlexEllipseNoLink : public TNoLinkShape<TFlexEllipse> {
    VARNEX_PRIMITIVE(TFlexEllipseNoLink, TFlexEllipse, "Окружность")
protected:
    using TNoLinkShape<TFlexEllipse>::TNoLinkShape;
    std::vector<TCustomProp*> ShownProps() override { return {BeginAngleProp, EndAngleProp}; }
};

// The same under a second class name.
class TFlexEllipseNoLink2 : public TFlexEllipseNoLink {
    VARNEX_FLEX_CONTROL(TFlexEllipseNoLink2, TFlexEllipseNoLink)
protected:
    using TFlexEllipseNoLink::TFlexEllipseNoLink;
};

// "Треугольник".
class TFlexTriangleNoLink : public TNoLinkShape<TFlexTriangle> {
    VARNEX_PRIMITIVE(TFlexTriangleNoLink, TFlexTriangle, "Треугольник")
protected:
    using TNoLinkShape<TFlexTriangle>::TNoLinkShape;
    std::vector<TCustomProp*> ShownProps() override { return {DirectionProp}; }
};

// "Линия".
class TFlexCurveNoLink : public TNoLinkShape<TFlexCurve> {
    VARNEX_PRIMITIVE(TFlexCurveNoLink, TFlexCurve, "Линия")
protected:
    using TNoLinkShape<TFlexCurve>::TNoLinkShape;
    std::vector<TCustomProp*> ShownProps() override { return {IsSolidProp}; }
};

// "Изображение".
class TFlexPictureNoLink : public TNoLinkShape<TFlexPicture> {
    VARNEX_PRIMITIVE(TFlexPictureNoLink, TFlexPicture, "Изображение")
protected:
    using TNoLinkShape<TFlexPicture>::TNoLinkShape;
    std::vector<TCustomProp*> ShownProps() override { return {PictureProp, TransparencyProp, AutoSizeProp}; }
};

// "Фон": a picture that printed and previewed pages show only with the
// background option of the paint.
class TFlexBackgroundNoLink : public TFlexPictureNoLink {
    VARNEX_PRIMITIVE(TFlexBackgroundNoLink, TFlexPictureNoLink, "Фон")
public:
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;

protected:
    using TFlexPictureNoLink::TFlexPictureNoLink;
};

// Registers the primitives with the control class registry, in the palette's
// order: text, box, ellipse, triangle, curve, picture, background, second ellipse.
void RegisterPrimitiveClasses();

} // namespace varnex
