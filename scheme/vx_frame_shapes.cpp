#include "scheme/vx_frame_shapes.h"

#include "platform/live_guard.h"

namespace varnex {

namespace {

constexpr int32_t FrameFontSize = 9000;

// Neither the pen nor the "Selectable" of a frame shape is stored.
bool FramePropStored(TFlexControl* control, TCustomProp* pen, TCustomProp* prop, bool isStored)
{
    if (prop == pen || prop == control->SelectableProp)
        return false;
    return isStored;
}

} // namespace

// ---------------------------------------------------------------------------
// TFrameFont

void TFrameFont::Init(TFontProp* font)
{
    font->SetFontName(QStringLiteral("Arial"));
    font->SetSize(FrameFontSize);
    FFont = font->Font();
    FHeight = font->Height();
}

bool TFrameFont::IsFrameFont(const TFontProp* font) const
{
    return font->Font() == FFont && font->Height() == FHeight;
}

// ---------------------------------------------------------------------------
// TRLine

void TRLine::InitControl()
{
    TLiveGuard alive(LiveTracker());
    TFlexCurveNoLink::InitControl();
    if (!alive)
        return;
    SetSelectable(false);
    if (alive)
        PenProp->SetEndCap(pecSquare);
}

void TRLine::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexCurveNoLink::PropStored(props, prop, subName, isStored);
    isStored = FramePropStored(this, PenProp, prop, isStored);
}

// ---------------------------------------------------------------------------
// TRCaption

void TRCaption::InitControl()
{
    TLiveGuard alive(LiveTracker());
    TFlexTextNoLink::InitControl();
    if (!alive)
        return;
    FFrameFont.Init(FontProp);
    if (alive)
        SetAutoSize(true);
    if (alive)
        SetSelectable(false);
}

void TRCaption::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexTextNoLink::PropStored(props, prop, subName, isStored);
    isStored = FramePropStored(this, PenProp, prop, isStored);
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
    TLiveGuard alive(LiveTracker());
    TFlexTextNoLink::InitControl();
    if (!alive)
        return;
    FFrameFont.Init(FontProp);
    if (alive)
        SetSelectable(true);
}

void TRText::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexTextNoLink::PropStored(props, prop, subName, isStored);
    isStored = FramePropStored(this, PenProp, prop, isStored);
    if (prop == AutoSizeProp)
        isStored = false;
    else if (prop == FontProp && subName.isEmpty() && FFrameFont.IsFrameFont(FontProp))
        isStored = false;
}

// ---------------------------------------------------------------------------
// TRBox

void TRBox::InitControl()
{
    TLiveGuard alive(LiveTracker());
    TFlexBoxNoLink::InitControl();
    if (!alive)
        return;
    SetSelectable(false);
    if (alive)
        PenProp->SetEndCap(pecSquare);
}

void TRBox::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    TFlexBoxNoLink::PropStored(props, prop, subName, isStored);
    isStored = FramePropStored(this, PenProp, prop, isStored);
}

void RegisterFrameShapeClasses()
{
    RegisterControlClass(ControlClassOf<TRLine>());
    RegisterControlClass(ControlClassOf<TRCaption>());
    RegisterControlClass(ControlClassOf<TRText>());
    RegisterControlClass(ControlClassOf<TRBox>());
    RegisterControlClass(ControlClassOf<TRLineTemp>());
}

} // namespace varnex
