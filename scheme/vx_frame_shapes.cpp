/*
 * Decides which properties of the frame shapes are written when a document is saved, so a shape
 * left as it was made stores little. Each shape's InitControl sets its defaults and then snapshots
 * its font into a TFrameFont or its pen into a TFramePen. Its PropStored first takes the base
 * class's answer, then drops the selectable flag, a text's pen, and a whole font or pen that still
 * matches the snapshot. The snapshot is taken only in InitControl, so PropStored compares against
 * whatever that call recorded.
 */
#include "scheme/vx_frame_shapes.h"

namespace varnex {

namespace {

constexpr int32_t FrameFontSize = 9000;

// Whether a frame shape can be selected is not stored.
bool FramePropStored(TFlexControl* control, TCustomProp* prop, bool isStored)
{
    // Only SelectableProp is forced off; every other property keeps the base class's decision.
    return prop == control->SelectableProp ? false : isStored;
}

// A text's pen draws nothing of the frame: not stored.
bool FrameTextPropStored(TFlexControl* control, TCustomProp* pen, TCustomProp* prop, bool isStored)
{
    // The text pen check comes before the selectable check, and both end in false, so their order
    // changes nothing.
    return prop == pen ? false : FramePropStored(control, prop, isStored);
}

// A line's or box's pen is stored once it draws otherwise than when made.
bool FrameOutlinePropStored(TFlexControl* control, TPenProp* pen, const TFramePen& framePen, TCustomProp* prop,
    const QString& subName, bool isStored)
{
    // Only the pen as a whole (empty subName) is dropped. A sub-property keeps the base decision,
    // and so does a pen whose width was changed, for example from the made width to 2, because
    // IsFramePen then fails.
    if (prop == pen && subName.isEmpty() && framePen.IsFramePen(pen))
        return false;
    return FramePropStored(control, prop, isStored);
}

} // namespace

// ---------------------------------------------------------------------------
// TFrameFont

void TFrameFont::Init(TFontProp* font)
{
    font->SetFontName(QStringLiteral("Arial"));
    font->SetSize(FrameFontSize);
    // The font and height are read back after they are set, so the snapshot holds what the
    // property itself reports and IsFrameFont compares like with like.
    FFont = font->Font();
    FHeight = font->Height();
}

// Both must match, so a frame font changed only in size fails on its height and is stored.
bool TFrameFont::IsFrameFont(const TFontProp* font) const { return font->Font() == FFont && font->Height() == FHeight; }

// ---------------------------------------------------------------------------
// TFramePen

void TFramePen::Init(const TPenProp* pen)
{
    // The colour is not taken, so a change of colour alone leaves IsFramePen true.
    FStyle = pen->PenStyle();
    FMode = pen->Mode();
    FWidth = pen->Width();
    FEndCap = pen->EndCap();
    FJoin = pen->Join();
    FSolidAsInside = pen->SolidAsInside();
}

bool TFramePen::IsFramePen(const TPenProp* pen) const
{
    return pen->PenStyle() == FStyle && pen->Mode() == FMode && pen->Width() == FWidth && pen->EndCap() == FEndCap &&
           pen->Join() == FJoin && pen->SolidAsInside() == FSolidAsInside;
}

// ---------------------------------------------------------------------------
// TRLine

void TRLine::InitControl()
{
    TFlexCurveNoLink::InitControl();
    SetSelectable(false);
    // The square end cap is set before the snapshot, so it counts as part of the made pen and is
    // not stored.
    PenProp->SetEndCap(pecSquare);
    FFramePen.Init(PenProp);
}

void TRLine::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexCurveNoLink::PropStored(props, prop, subName, isStored);
    // The base class answers first; the frame rules then override it.
    isStored = FrameOutlinePropStored(this, PenProp, FFramePen, prop, subName, isStored);
}

// ---------------------------------------------------------------------------
// TRCaption

void TRCaption::InitControl()
{
    TFlexTextNoLink::InitControl();
    FFrameFont.Init(FontProp);
    SetAutoSize(true);
    SetSelectable(false);
}

void TRCaption::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexTextNoLink::PropStored(props, prop, subName, isStored);
    // The caption's size rules are applied after the shared frame rules and override whatever
    // those left.
    isStored = FrameTextPropStored(this, PenProp, prop, isStored);
    // The caption fits itself to its text.
    if (prop == AutoSizeProp || prop == WidthProp || prop == HeightProp)
        isStored = false;
    else if (prop == FontProp && subName.isEmpty() && FFrameFont.IsFrameFont(FontProp))
        isStored = false;
}

// ---------------------------------------------------------------------------
// TRText

void TRText::InitControl()
{
    TFlexTextNoLink::InitControl();
    FFrameFont.Init(FontProp);
    // Selectability is never stored, so every loaded field gets true again from this call.
    SetSelectable(true);
}

void TRText::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexTextNoLink::PropStored(props, prop, subName, isStored);
    // Unlike TRCaption, a field's width and height keep the base class's storing decision.
    isStored = FrameTextPropStored(this, PenProp, prop, isStored);
    if (prop == AutoSizeProp)
        isStored = false;
    else if (prop == FontProp && subName.isEmpty() && FFrameFont.IsFrameFont(FontProp))
        isStored = false;
}

// ---------------------------------------------------------------------------
// TRBox

void TRBox::InitControl()
{
    TFlexBoxNoLink::InitControl();
    SetSelectable(false);
    PenProp->SetEndCap(pecSquare);
    FFramePen.Init(PenProp);
}

void TRBox::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexBoxNoLink::PropStored(props, prop, subName, isStored);
    isStored = FrameOutlinePropStored(this, PenProp, FFramePen, prop, subName, isStored);
}

void RegisterFrameShapeClasses()
{
    // Each class is registered through the same registry call, one after another.
    RegisterControlClass(ControlClassOf<TRLine>());
    RegisterControlClass(ControlClassOf<TRCaption>());
    RegisterControlClass(ControlClassOf<TRText>());
    RegisterControlClass(ControlClassOf<TRBox>());
    RegisterControlClass(ControlClassOf<TRLineTemp>());
}

} // namespace varnex
