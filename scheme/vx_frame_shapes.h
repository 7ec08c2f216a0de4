#pragma once

// The pieces of the sheet border and of the title block, kept on the frame
// layer: lines, fixed captions, fields the user fills in, boxes, and the
// border lines that the document-properties dialog makes and removes. Whether
// they can be selected is not stored; a caption or field in the frame font
// (Arial, 9 points) stores no font, and a line or box with the pen it was made
// with stores no pen (a thicker or dashed one is stored, but never its colour,
// which shows the selection).

#include "scheme/vx_primitives.h"

namespace varnex {

// The frame font: "Arial" of 9 points (9000).
struct TFrameFont {
    // Sets the frame font and remembers it as the one not stored.
    void Init(TFontProp* font);
    // The font is still the one Init set (face, size, style, colour, charset).
    bool IsFrameFont(const TFontProp* font) const;

private:
    TFont FFont;
    int32_t FHeight = 0;
};

// The pen a frame line or box is made with (colour aside).
struct TFramePen {
    // Remembers the pen as it is now.
    void Init(const TPenProp* pen);
    // The pen still draws as when Init took it (its colour aside).
    bool IsFramePen(const TPenProp* pen) const;

private:
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    int32_t FWidth = 0;
    TPenEndCap FEndCap = pecRound;
    TPenJoin FJoin = pjRound;
    bool FSolidAsInside = true;
};

// A line of the frame: not selectable, square pen ends.
class TRLine : public TFlexCurveNoLink {
    VARNEX_FLEX_CONTROL(TRLine, TFlexCurveNoLink)
public:
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TFlexCurveNoLink::TFlexCurveNoLink;
    void InitControl() override;

private:
    TFramePen FFramePen;
};

// A fixed caption of a title block: auto-sized, not selectable; its size and
// AutoSize are not stored.
class TRCaption : public TFlexTextNoLink {
    VARNEX_FLEX_CONTROL(TRCaption, TFlexTextNoLink)
public:
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TFlexTextNoLink::TFlexTextNoLink;
    void InitControl() override;

private:
    TFrameFont FFrameFont;
};

// A field of a title block that the user fills in: selectable.
class TRText : public TFlexTextNoLink {
    VARNEX_FLEX_CONTROL(TRText, TFlexTextNoLink)
public:
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TFlexTextNoLink::TFlexTextNoLink;
    void InitControl() override;

private:
    TFrameFont FFrameFont;
};

// A box of the frame: not selectable, square pen ends.
class TRBox : public TFlexBoxNoLink {
    VARNEX_FLEX_CONTROL(TRBox, TFlexBoxNoLink)
public:
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TFlexBoxNoLink::TFlexBoxNoLink;
    void InitControl() override;

private:
    TFramePen FFramePen;
};

// One of the four sheet-border lines that the document-properties dialog makes.
class TRLineTemp : public TRLine {
    VARNEX_FLEX_CONTROL(TRLineTemp, TRLine)
protected:
    using TRLine::TRLine;
};

// Registers the frame shapes with the control class registry in the order
// TRLine, TRCaption, TRText, TRBox, TRLineTemp.
void RegisterFrameShapeClasses();

} // namespace varnex
