#pragma once

// Value labels and short-circuit points.
//
// A value label (TVxLabelText) shows one property of a scheme object as text
// beside it: at an offset (dx, dy) from the object's origin, or from one of
// its points, and follows the object as it moves; a movable label can also be
// dragged by itself, which changes its offset. A short-circuit point
// (TVxPointKZ) marks a terminal of an element with the fault currents the
// calculation found there, and follows its element.
//
// What a label or point works out from its object (its text, its place) is no
// step of the undo history: undoing the object's change brings it back.

#include "scheme/calc/vx_element_intf.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_link_prop.h"
#include "scheme/vx_prop.h"
#include "vector/link_props.h"

#include <QString>
#include <memory>

namespace varnex {

// The font a label is made or re-styled with.
struct TVxLabelFont {
    QString Name = QStringLiteral("Arial");
    int32_t Size = 9000; // points x 1000
    TFontStyles Style = 0;
};

class TVxLabelText : public TVxLinkTextBase {
    VARNEX_FLEX_CONTROL(TVxLabelText, TVxLinkTextBase)
public:
    TIntProp* DxProp = nullptr;
    TIntProp* DyProp = nullptr;
    TBoolProp* OffsetFixedProp = nullptr;
    TIntProp* NumPointProp = nullptr;
    TBoolProp* ShowNameProp = nullptr;
    TBoolProp* ShowUnitProp = nullptr;
    TLinkProp* LinkProp = nullptr;

    static bool GetPaletteCaption(int index, QString& caption);

    TFlexControl* LinkedControl() const { return LinkProp->LinkedControl(); }
    TCustomProp* LinkedProp() const { return LinkProp->LinkedProp(); }
    bool IsMovable() override { return !OffsetFixedProp->GetValue(); }

    // The text of the linked property: its caption and " = " with ShowName,
    // its display text with ShowUnit, else its bare value; "<NO PROPERTY>"
    // without one.
    void UpdateText();
    // Moves the label to its anchor plus (dx, dy): the linked object's origin,
    // or its point NumPoint (the last one when there are fewer). Nothing moves
    // while the label and its object are both selected (they move together).
    void FollowLink();
    // (dx, dy) := the label's position minus its anchor.
    void UpdateOffset();
    // The anchor in document units (the label's own origin without a link).
    TPoint AnchorPoint();

    int GetLinkPointCount() override { return 0; }
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void DoNotify(TFlexNotify notify) override;

protected:
    using TVxLinkTextBase::TVxLinkTextBase;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;

private:
    friend TVxLabelText* CreateLabelText(
        TFlexControl*, TCustomProp*, int32_t, const TVxLabelFont*, bool, bool, bool, bool, int32_t, int32_t);
    friend void ApplyLabelStyle(TVxLabelText*, int32_t, bool, const TVxLabelFont*, bool, bool, bool);
    // Ties the follow link to the linked object.
    void BindFollow();
    void FollowNotify(const TNotifyLinkInfo& info);
    // Runs change as a consequence of another change: no undo record of its own.
    template <class F>
    void Derived(F&& change);

    std::unique_ptr<TNotifyLink> FFollow;
    TFlexControl* FFollowed = nullptr;
    int FUpdating = 0;
};

// A label of prop of control, made in control's panel, parent and layer; none
// unless both are given and the property shows a text. With numPoint < 0 it
// stands at (Left + Width + dx, Top + dy) of control, else at (Left + dx,
// Top + dy) anchored to point numPoint. A vertical label is turned by 270
// degrees.
TVxLabelText* CreateLabelText(TFlexControl* control, TCustomProp* prop, int32_t dx, const TVxLabelFont* font,
    bool showUnit, bool showName, bool vertical, bool movable, int32_t numPoint = -1, int32_t dy = 0);
// Re-styles a label: a vertical one is turned by 90 degrees; the point it is
// anchored to changes only for a label anchored to a point.
void ApplyLabelStyle(TVxLabelText* label, int32_t numPoint, bool movable, const TVxLabelFont* font, bool showUnit,
    bool showName, bool vertical);

// ---------------------------------------------------------------------------
// The owner ("Владелец") and the place ("Место КЗ") of a short-circuit point:
// given when the point is made at an element's terminal and read back from
// documents, never typed. Both are read-only, except while their point is read
// from a stream (a value, or the owner's reference resolved once every object
// of the stream exists) and for the two setters below.
class TVxPointOwnerProp : public TVxLinkProp {
    VARNEX_CLASS(TVxPointOwnerProp, TVxLinkProp)
public:
    TVxPointOwnerProp() = default;
    void SetPropValue(const QString& name, const TVariant& value) override;
    // Links the owner past the read-only state.
    void SetOwnerControl(TFlexControl* control);
};

class TVxPointPlaceProp : public TPlacePointKZProp {
    VARNEX_CLASS(TVxPointPlaceProp, TPlacePointKZProp)
public:
    TVxPointPlaceProp() = default;
    void SetPropValue(const QString& name, const TVariant& value) override;
    // Sets the place past the read-only state.
    void SetPlace(int32_t place);
};

// ---------------------------------------------------------------------------
class TVxPointKZ : public TVxPointKZBase, public IVxPointKZ {
    VARNEX_FLEX_CONTROL(TVxPointKZ, TVxPointKZBase)
public:
    static constexpr int32_t PointWidth = 100000;
    static constexpr int32_t PointHeight = 36000;
    // The pen of the arrow, document units (scaled by the zoom).
    static constexpr int32_t ArrowPenWidth = 2000;

    TIntProp* DxProp = nullptr;
    TIntProp* DyProp = nullptr;
    TClassProp* ClassProp = nullptr;
    TVxPointOwnerProp* OwnerProp = nullptr;
    TVxPointPlaceProp* PlaceProp = nullptr;
    T_A_Prop* I3Prop = nullptr;
    T_A_Prop* I2Prop = nullptr;

    static bool GetPaletteCaption(int index, QString& caption);

    TFlexControl* OwnerControl() const { return OwnerProp->LinkedControl(); }
    // "owner(place)     I3/I2" with the display texts.
    QString GetParamsText();
    void FollowOwner();
    void UpdateOffset();
    // The arrow in document units: the only part of the point that is hit.
    TRect ArrowRect() const;

    int GetLinkPointCount() override { return 0; }
    bool IsPointInside(int32_t x, int32_t y) override;
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void DoNotify(TFlexNotify notify) override;

protected:
    using TVxPointKZBase::TVxPointKZBase;
    void CreateProperties() override;
    void InitControl() override;

private:
    void OwnerNotify(const TNotifyLinkInfo& info);
    template <class F>
    void Derived(F&& change);
    int FUpdating = 0;
};

// Registers the label and point classes (stored documents name them).
void RegisterLabelAndPointClasses();

} // namespace varnex
