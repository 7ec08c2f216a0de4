#pragma once

// The complex properties that say how things are drawn: brush, line cap, pen,
// font, picture and the options of a background. Each publishes its state as
// sub-properties (saved as a "property" block, undone as one property) and
// applies itself to a canvas. Sizes are document units (1/1000 pixel at scale
// 100); colours are TColor values, clNone meaning no colour.

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "vector/custom_prop.h"
#include "vector/paint_utils.h"
#include "vector/prop_binder.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace varnex {

// ---------------------------------------------------------------- brush

enum TBrushMethod : uint8_t { bmHatch, bmGradient, bmBitmap };

class TBrushProp : public TCustomProp {
    VARNEX_CLASS(TBrushProp, TCustomProp)
public:
    TBrushProp();
    ~TBrushProp() override;

    TBrushMethod Method() const { return FMethod; }
    void SetMethod(TBrushMethod value);
    TColor Color() const { return FBrush.Color; }
    void SetColor(TColor value);
    // "Style" in files; named apart from the property's own style bits.
    TBrushStyle BrushStyle() const { return FBrush.Style; }
    void SetBrushStyle(TBrushStyle value);
    // The fill bitmap (nullptr when there is none).
    const TBitmap* Bitmap() const { return FBitmap.get(); }
    // Takes a copy of the bitmap (nullptr or an empty one: none) with the
    // kept mask colour and masked setting.
    void SetBitmap(const TBitmap* bitmap);
    const QString& BitmapLinkName() const { return FBitmapLinkName; }
    // Links the bitmap file: loads it, or shows nothing while the file cannot
    // be read (the name stays, to be tried again next time). "" keeps the
    // bitmap as an embedded one.
    void SetBitmapLinkName(const QString& value);
    bool BitmapMasked() const { return FBitmapMasked; }
    void SetBitmapMasked(bool value);
    TColor BitmapMaskColor() const { return FBitmapMaskColor; }
    void SetBitmapMaskColor(TColor value);
    bool BitmapCache() const { return FBitmapCache; }
    void SetBitmapCache(bool value);
    TBitmapDisplay BitmapDisplay() const { return FBitmapDisplay; }
    void SetBitmapDisplay(TBitmapDisplay value);
    TGradientStyle GradStyle() const { return FGradStyle; }
    void SetGradStyle(TGradientStyle value);
    TColor GradBeginColor() const { return FGradBeginColor; }
    void SetGradBeginColor(TColor value);
    TColor GradEndColor() const { return FGradEndColor; }
    void SetGradEndColor(TColor value);

    // The canvas brush: this brush's colour and style, clear unless the
    // method is hatch and there is a colour.
    void Setup(TCanvas* canvas, int32_t scale) override;
    // The area is painted by PaintAlternate instead of the canvas brush.
    bool IsPaintAlternate() const { return FMethod != bmHatch; }
    // Nothing would be painted.
    bool IsClear() const;
    // The gradient or bitmap fill of rect within clipRect.
    void PaintAlternate(
        TCanvas& canvas, const TRect& rect, const TRect& clipRect, int32_t scale = 100, TPenMode mode = pmCopy);
    // Turns a gradient with its owner: rotation in degrees counter-clockwise,
    // mirror left to right.
    virtual void Transform(int32_t rotation, bool mirror);

    QString GetDisplayValue() override;
    // "Bitmap" takes bytes; any other value leaves no bitmap.
    void SetPropValue(const QString& name, const TVariant& value) override;
    const TPublishedProps* Published() const override;

protected:
    // The bitmap changed: its transparency and transparent colour come back
    // into the property, the cache is dropped and the change announced.
    virtual void BitmapChange();

private:
    void HookBitmap();
    void ApplyMaskToBitmap();
    void LoadLinkedBitmap();
    QByteArray BitmapData() const;
    void SetBitmapData(const QByteArray& data);

    TBrush FBrush;
    TBrushMethod FMethod = bmHatch;
    std::unique_ptr<TBitmap> FBitmap;
    QString FBitmapLinkName;
    bool FBitmapMasked = false;
    TColor FBitmapMaskColor = 0;
    bool FBitmapCache = false;
    TBitmapDisplay FBitmapDisplay = bdTile;
    TGradientStyle FGradStyle = gsHorizontal;
    TColor FGradBeginColor = 0;
    TColor FGradEndColor = 0;
    TBitmapFillCache FCache;
    bool FUpdatingBitmap = false;
};

// ---------------------------------------------------------------- line cap

// The cap at one end of a line: which shape, and its size and colours when
// they do not follow the line's.
class TLineCapProp : public TCustomProp {
    VARNEX_CLASS(TLineCapProp, TCustomProp)
public:
    TLineCapProp();

    int32_t CapStyle() const { return FCapStyle; }
    void SetCapStyle(int32_t value) { ChangePropField(*this, FCapStyle, value); }
    bool FixedSize() const { return FFixedSize; }
    void SetFixedSize(bool value) { ChangePropField(*this, FFixedSize, value); }
    int32_t Size() const { return FSize; }
    void SetSize(int32_t value) { ChangePropField(*this, FSize, value); }
    bool FixedOutlineColor() const { return FFixedOutlineColor; }
    void SetFixedOutlineColor(bool value) { ChangePropField(*this, FFixedOutlineColor, value); }
    TColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value) { ChangePropField(*this, FOutlineColor, value); }
    bool FixedFillColor() const { return FFixedFillColor; }
    void SetFixedFillColor(bool value) { ChangePropField(*this, FFixedFillColor, value); }
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor value) { ChangePropField(*this, FFillColor, value); }

    // The cap's size for a line of penWidth at the pen's unit scale (1000 =
    // as given): the fixed size scaled, else one that grows with the pen.
    int32_t GetActualSize(int32_t penWidth, int32_t scale) const;

    QString GetDisplayValue() override;
    const TPublishedProps* Published() const override;

private:
    int32_t FCapStyle = 0;
    bool FFixedSize = false;
    int32_t FSize = 8000;
    bool FFixedOutlineColor = false;
    TColor FOutlineColor = 0;
    bool FFixedFillColor = false;
    TColor FFillColor = 0xFFFFFF;
};

// ---------------------------------------------------------------- pen

// What a pen becomes on the canvas at one scale.
struct TPenParams {
    int32_t Width = 0; // pixels; 0 for a cosmetic one-pixel pen
    TPenStyle Style = psClear;
    bool Geometric = false;
    friend bool operator==(const TPenParams&, const TPenParams&) = default;
};

class TPenProp : public TCustomProp {
    VARNEX_CLASS(TPenProp, TCustomProp)
public:
    TPenProp();

    // "Style" in files; named apart from the property's own style bits.
    TPenStyle PenStyle() const { return FStyle; }
    void SetPenStyle(TPenStyle value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { ChangePropField(*this, FColor, value); }
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t value) { ChangePropField(*this, FWidth, value); }
    TPenEndCap EndCap() const { return FEndCap; }
    void SetEndCap(TPenEndCap value);
    TPenJoin Join() const { return FJoin; }
    void SetJoin(TPenJoin value);
    bool SolidAsInside() const { return FSolidAsInside; }
    void SetSolidAsInside(bool value) { ChangePropField(*this, FSolidAsInside, value); }

    // Pixel width, style and kind of the pen at the scale (per cent).
    TPenParams GetPenParams(int32_t scale) const;
    // The canvas pen: GetPenParams, the colour, the ends and joins of a
    // geometric pen, and the pen mode.
    void Setup(TCanvas* canvas, int32_t scale) override;
    // The width shapes measure hits and bounds with: 0 for a pen that draws
    // nothing, one pixel (1000) for a thin dashed pen, else Width.
    int32_t GetActiveWidth() const;

    QString GetDisplayValue() override;
    const TPublishedProps* Published() const override;

private:
    TPenStyle FStyle = psSolid;
    TColor FColor = 0;
    TPenMode FMode = pmCopy;
    int32_t FWidth = 1000;
    TPenEndCap FEndCap = pecRound;
    TPenJoin FJoin = pjRound;
    bool FSolidAsInside = true;
};

// ---------------------------------------------------------------- font

class TFontProp : public TCustomProp {
    VARNEX_CLASS(TFontProp, TCustomProp)
public:
    TFontProp();

    // The font at scale 100: its Height is this property's Height div 1000.
    const TFont& Font() const { return FFont; }

    int32_t PixelsPerInch() const { return FFont.PixelsPerInch; }
    // Values of 0 and below are ignored (they cannot convert sizes).
    void SetPixelsPerInch(int32_t value);
    int32_t Charset() const { return FFont.Charset; }
    void SetCharset(int32_t value); // 0..255; others ignored
    TColor Color() const { return FFont.Color; }
    void SetColor(TColor value);
    // Document units: the font's pixel height x 1000 (negative: em height).
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t value);
    // "Name" in files; named apart from the property's own name.
    QString FontName() const { return FFont.Name; }
    void SetFontName(const QString& value);
    TFontPitch Pitch() const { return FFont.Pitch; }
    void SetPitch(TFontPitch value);
    // Points x 1000: -MulDiv(Height, 72, PixelsPerInch).
    int32_t Size() const;
    void SetSize(int32_t value);
    // "Style" in files; named apart from the property's own style bits.
    TFontStyles FontStyle() const { return FFont.Style; }
    void SetFontStyle(TFontStyles value);

    // Takes over a font chosen outside (a font dialog): face, size in points,
    // style, pitch, charset and colour.
    void AssignFont(const TFont& font);
    // The canvas font: this font with its height at the scale.
    void Setup(TCanvas* canvas, int32_t scale) override;
    // The registered edit form, else a font dialog.
    bool Edit() override;

    QString GetDisplayValue() override;
    const TPublishedProps* Published() const override;

private:
    // Changes the font through the change protocol when change alters it.
    template <class F>
    void ChangeFont(F change);

    TFont FFont;
    int32_t FHeight = 0;
};

// ---------------------------------------------------------------- picture

class TPictureProp;
using TBufferPaintEvent = std::function<void(
    TPictureProp* Sender, TAlphaBuffer& Buffer, bool& Default, const TGraphic& Graphic, int32_t Frame)>;

// A picture held in the document or linked from a file, seen as a grid of
// Columns x Rows frames (bitmaps, or any picture with a fast buffer). A fast
// buffer keeps a 32-bit copy for blending; a buffered picture is kept only as
// its stream image (to save memory) and cannot be changed.
class TPictureProp : public TCustomProp {
    VARNEX_CLASS(TPictureProp, TCustomProp)
public:
    TPictureProp();
    ~TPictureProp() override;

    // The picture (nullptr when there is none, and while buffered).
    const TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of the graphic (nullptr or an empty one: no picture).
    void SetGraphic(const TGraphic* graphic);
    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t value);
    int32_t Rows() const { return FRows; }
    void SetRows(int32_t value);
    bool Masked() const { return FMasked; }
    void SetMasked(bool value);
    TColor MaskColor() const { return FMaskColor; }
    void SetMaskColor(TColor value);
    const QString& LinkName() const { return FLinkName; }
    // Links the picture file: loads it, or shows nothing while the file cannot
    // be read (the name stays). "" keeps the picture as an embedded one.
    void SetLinkName(const QString& value);
    bool FastBuffer() const { return FFastBuffer; }
    void SetFastBuffer(bool value);

    // A picture is there (also while buffered).
    bool IsLoaded() const;
    // The picture's size and class as last noted (also while buffered).
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    const QString& GraphicClassName() const { return FGraphicClass; }

    // Frames apply: the picture is a bitmap.
    virtual bool SupportsFrames() const;
    // The size of one frame (the whole picture when frames do not apply;
    // empty without a picture).
    TSize FrameSize() const;
    // Frame index's place in the picture: column index mod Columns, row index
    // div Columns; an index outside the grid gives the whole picture.
    TRect FrameRect(int32_t index) const;
    // A new bitmap holding frame index of a bitmap graphic, with its
    // transparency; nullptr for other graphics.
    virtual std::unique_ptr<TBitmap> CreateFrameBitmap(const TGraphic& graphic, int32_t index) const;

    // Draws the picture (frame: only frame frameIndex) stretched into rect.
    // With a fast buffer and a target buffer, the pixels are copied from the
    // fast buffer into the target buffer's pixels at rect instead. masked:
    // a transparent bitmap leaves its transparent pixels out.
    void Draw(TCanvas& canvas, bool frame, const TRect& rect, TAlphaBuffer* targetBuffer = nullptr, bool masked = true,
        int32_t frameIndex = 0);

    // Buffered mode: the picture is kept as its stream image only.
    bool Buffered() const { return FBuffered; }
    void SetBuffered(bool value);
    // The fast buffer (nullptr unless FastBuffer is on and there is a picture).
    const TAlphaBuffer* Buffer() const { return FBuffer.get(); }

    TBufferPaintEvent OnBufferPaint;

    QString GetDisplayValue() override;
    const TPublishedProps* Published() const override;

protected:
    // Paints the graphic into the fast buffer (OnBufferPaint may do it itself).
    virtual void BufferPaint(TAlphaBuffer& buffer, const TGraphic& graphic);

private:
    // The picture changed: refused while buffered; frames reset where they do
    // not apply; size, class and mask colour noted; fast buffer refreshed;
    // the change announced.
    void PictureChanged(bool noteMaskColor);
    void NoteGraphic(bool noteMaskColor);
    void ApplyMaskToGraphic(bool maskColorToo);
    void RefreshFastBuffer();
    void CheckNotBuffered() const;
    QByteArray StreamImage() const;
    // The "Graphic" value: the stream image of an embedded picture, else empty.
    QByteArray GraphicValue() const;
    // Empty: no picture; else a stream image, which replaces a link too.
    void SetGraphicValue(const QByteArray& image);
    bool FramesApply() const { return SupportsFrames() || FFastBuffer; }

    std::unique_ptr<TGraphic> FGraphic;
    int32_t FColumns = 1;
    int32_t FRows = 1;
    bool FMasked = false;
    TColor FMaskColor = 0;
    QString FLinkName;
    bool FFastBuffer = false;

    QString FGraphicClass;
    bool FGraphicIsBitmap = false;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    bool FBuffered = false;
    QByteArray FBufferedImage;
    std::unique_ptr<TAlphaBuffer> FBuffer;
    bool FIgnoreChange = false;
};

// ---------------------------------------------------------------- background

enum TBackgroundPictureOption : uint8_t {
    bpOffsetLeft,
    bpOffsetTop,
    bpNewWidth,
    bpNewHeight,
    bpStretchHoriz,
    bpStretchVert,
    bpScaledSize,
    bpCenterHoriz,
    bpCenterVert,
    bpAlignRight,
    bpAlignBottom
};
// A set of TBackgroundPictureOption: bit 1 << option.
using TBackgroundPictureOptions = uint32_t;
constexpr TBackgroundPictureOptions BackgroundOption(TBackgroundPictureOption o) { return 1u << o; }

class TBackgroundOptionsProp : public TCustomProp {
    VARNEX_CLASS(TBackgroundOptionsProp, TCustomProp)
public:
    TBackgroundOptionsProp();

    bool BrushEnabled() const { return FBrushEnabled; }
    void SetBrushEnabled(bool value) { ChangePropField(*this, FBrushEnabled, value); }
    bool PictureEnabled() const { return FPictureEnabled; }
    void SetPictureEnabled(bool value) { ChangePropField(*this, FPictureEnabled, value); }
    TBackgroundPictureOptions PictureOptions() const { return FPictureOptions; }
    void SetPictureOptions(TBackgroundPictureOptions value);
    bool HasOption(TBackgroundPictureOption o) const { return (FPictureOptions & BackgroundOption(o)) != 0; }
    int32_t Top() const { return FTop; }
    void SetTop(int32_t value) { ChangePropField(*this, FTop, value); }
    int32_t Left() const { return FLeft; }
    void SetLeft(int32_t value) { ChangePropField(*this, FLeft, value); }
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t value) { ChangePropField(*this, FWidth, value); }
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t value) { ChangePropField(*this, FHeight, value); }

    // Where the picture goes in target at the scale (empty without a picture).
    TRect CalcPictureRect(const TPictureProp& picture, const TRect& target, int32_t scale) const;
    // The background of target: the brush (when enabled and given), then the
    // picture (when enabled and there is one).
    void Draw(TCanvas& canvas, const TRect& target, int32_t scale, TBrushProp* brush, TPictureProp* picture);

    QString GetDisplayValue() override;
    const TPublishedProps* Published() const override;

private:
    bool FBrushEnabled = true;
    bool FPictureEnabled = true;
    TBackgroundPictureOptions FPictureOptions =
        BackgroundOption(bpStretchHoriz) | BackgroundOption(bpStretchVert) | BackgroundOption(bpScaledSize);
    int32_t FTop = 0;
    int32_t FLeft = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

} // namespace varnex
