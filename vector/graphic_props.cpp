// Brush, line cap, pen, font and background option properties (the picture
// property is in picture_prop.cpp).

#include "vector/graphic_props.h"

#include "platform/scope_guard.h"
#include "platform/fonts.h"
#include "platform/streams.h"
#include "platform/win_math.h"
#include "vector/graphic_props_publish.h"
#include "vector/linked_files.h"
#include "vector/prop_binder.h"
#include "vector/units.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>

namespace varnex {

// ===========================================================================
// TBrushProp

TBrushProp::TBrushProp()
{
    SetPropType(ptComplex);
    // With the hatch method a new brush has no colour, so IsClear reports it clear until a colour
    // is given.
    FBrush.Color = clNone;
    FBrush.Style = bsSolid;
}

TBrushProp::~TBrushProp() = default;

// ChangePropField reports whether the value changed, which SetBitmapCache uses.
void TBrushProp::SetMethod(TBrushMethod value) { ChangePropField(*this, FMethod, value); }
void TBrushProp::SetColor(TColor value) { ChangePropField(*this, FBrush.Color, value); }
void TBrushProp::SetBrushStyle(TBrushStyle value) { ChangePropField(*this, FBrush.Style, value); }
void TBrushProp::SetBitmapCache(bool value)
{
    // The cache is emptied only when caching is actually turned off; turning it on keeps what is
    // there.
    if (ChangePropField(*this, FBitmapCache, value) && !value)
        FCache.Clear();
}
void TBrushProp::SetBitmapDisplay(TBitmapDisplay value) { ChangePropField(*this, FBitmapDisplay, value); }
void TBrushProp::SetGradStyle(TGradientStyle value) { ChangePropField(*this, FGradStyle, value); }
void TBrushProp::SetGradBeginColor(TColor value) { ChangePropField(*this, FGradBeginColor, value); }
void TBrushProp::SetGradEndColor(TColor value) { ChangePropField(*this, FGradEndColor, value); }

// Each new bitmap object needs this handler again, so every place that assigns FBitmap calls this
// afterwards. Edits made straight on the bitmap then reach BitmapChange, unless FUpdatingBitmap
// marks them as the property's own.
void TBrushProp::HookBitmap()
{
    if (FBitmap)
        FBitmap->OnChange = [this](TGraphic&) {
            if (!FUpdatingBitmap)
                BitmapChange();
        };
}

void TBrushProp::ApplyMaskToBitmap()
{
    if (!FBitmap)
        return;
    // While the property writes its mask into the bitmap, the change handler is silenced; without
    // this, BitmapChange would copy the fields back and announce a second change.
    TValueRestorer<bool> quiet(FUpdatingBitmap, true);
    FBitmap->SetTransparentColor(FBitmapMaskColor);
    FBitmap->SetTransparent(FBitmapMasked);
}

void TBrushProp::BitmapChange()
{
    if (FBitmap) {
        // An edit made on the bitmap itself may change its transparency, so the mask fields are
        // copied back from it to keep the property and the bitmap in step.
        FBitmapMaskColor = FBitmap->TransparentColor();
        FBitmapMasked = FBitmap->Transparent();
    }
    FCache.Clear();
    DoChanged();
}

void TBrushProp::SetBitmap(const TBitmap* bitmap)
{
    if (IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    // The bitmap is copied, so the caller keeps its own. The mask applied comes from the
    // property's fields, so the mask settings survive a new bitmap; a null or empty bitmap removes
    // the current one.
    if (bitmap && !bitmap->Empty()) {
        FBitmap = std::make_unique<TBitmap>(*bitmap);
        ApplyMaskToBitmap();
        HookBitmap();
    } else {
        FBitmap.reset();
    }
    FCache.Clear();
    DoChanged();
}

void TBrushProp::SetBitmapMasked(bool value)
{
    if (FBitmapMasked == value || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    // With no bitmap, ApplyMaskToBitmap returns at once and the value is only stored, to be
    // applied when a bitmap arrives.
    FBitmapMasked = value;
    ApplyMaskToBitmap();
    FCache.Clear();
    DoChanged();
}

void TBrushProp::SetBitmapMaskColor(TColor value)
{
    if (FBitmapMaskColor == value || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    // As with BitmapMasked, the colour reaches the bitmap at once when there is one, otherwise on
    // the next bitmap set.
    FBitmapMaskColor = value;
    ApplyMaskToBitmap();
    FCache.Clear();
    DoChanged();
}

void TBrushProp::LoadLinkedBitmap()
{
    // A file that cannot be read now shows nothing; the name stays so that the
    // next load finds the file again.
    FBitmap.reset();
    std::unique_ptr<TGraphic> graphic = LoadLinkedGraphic(FBitmapLinkName);
    // Only a result that is a TBitmap is used; any other kind of graphic leaves the brush without
    // a bitmap.
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get())) {
        FBitmap = std::make_unique<TBitmap>(*bitmap);
        ApplyMaskToBitmap();
        HookBitmap();
    }
}

void TBrushProp::SetBitmapLinkName(const QString& value)
{
    if (FBitmapLinkName == value || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    FBitmapLinkName = value;
    // Without a name the bitmap stays, held by the document from now on.
    if (!value.isEmpty())
        LoadLinkedBitmap();
    FCache.Clear();
    DoChanged();
}

QByteArray TBrushProp::BitmapData() const
{
    // The bitmap's data written to a memory stream; empty with no bitmap, which is also what the
    // published Bitmap value holds then.
    if (!FBitmap || FBitmap->Empty())
        return QByteArray();
    TMemoryStream stream;
    FBitmap->WriteData(stream);
    return stream.ToByteArray();
}

void TBrushProp::SetBitmapData(const QByteArray& data)
{
    // The current bitmap is serialised for this comparison on every call; data equal to it changes
    // nothing.
    if (data == BitmapData() || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    FBitmap.reset();
    FCache.Clear();
    // The change is announced whether or not the data could be read.
    TScopeGuard changed([this] { DoChanged(); });
    if (data.isEmpty())
        return;
    auto bitmap = std::make_unique<TBitmap>();
    TMemoryStream stream;
    stream.LoadFromBytes(data);
    bitmap->ReadData(stream);
    // Data that reads back as an empty bitmap leaves the brush without one.
    if (bitmap->Empty())
        return;
    FBitmap = std::move(bitmap);
    ApplyMaskToBitmap();
    HookBitmap();
}

void TBrushProp::Setup(TCanvas* canvas, int32_t)
{
    if (!canvas)
        return;
    // The colour and style only: the pattern bitmap is painted by the fill
    // helpers, not the brush.
    const bool clear = FMethod != bmHatch || FBrush.Color == clNone;
    canvas->SetBrush(FBrush.Color, clear ? bsClear : FBrush.Style);
}

bool TBrushProp::IsClear() const
{
    switch (FMethod) {
    // A hatch brush is clear without a colour or with the bsClear style; a bitmap brush is clear
    // without a non-empty bitmap.
    case bmHatch: return FBrush.Color == clNone || FBrush.Style == bsClear;
    case bmBitmap: return !FBitmap || FBitmap->Empty();
    case bmGradient: return false;
    }
    // Reached only by a method value outside the three listed.
    return true;
}

void TBrushProp::PaintAlternate(TCanvas& canvas, const TRect& rect, const TRect& clipRect, int32_t scale, TPenMode mode)
{
    switch (FMethod) {
    // Hatching paints nothing here: it is done by the brush Setup selects. The cache is handed
    // over only while BitmapCache is on.
    case bmGradient: FillGradient(canvas, rect, FGradStyle, mode, FGradBeginColor, FGradEndColor); break;
    case bmBitmap:
        if (FBitmap && !FBitmap->Empty())
            PaintBitmapFill(canvas, rect, clipRect, FBitmapMasked, scale, FBitmapCache ? &FCache : nullptr,
                FBitmapDisplay, *FBitmap);
        break;
    case bmHatch: break;
    }
}

void TBrushProp::Transform(int32_t rotation, bool mirror)
{
    if (FMethod != bmGradient)
        return;
    // The rotation is brought to a quarter turn from 0 to 3: 270 and -90 both give 3.
    int64_t quarter = Round((rotation % 360) / 90.0);
    if (quarter < 0)
        quarter += 4;
    quarter %= 4;
    TGradientStyle style = FGradStyle;
    bool swap = false;
    switch (FGradStyle) {
    // A horizontal gradient swaps its colours when mirrored; a quarter turn of 1 or 3 makes it
    // vertical, and turns 1 and 2 flip the colour order once more.
    case gsHorizontal:
        swap = mirror;
        if (quarter == 1) {
            style = gsVertical;
            swap = !swap;
        } else if (quarter == 2) {
            swap = !swap;
        } else if (quarter == 3) {
            style = gsVertical;
        }
        break;
    // Mirror is not read for a vertical gradient; turns of 2 and 3 reverse its colours.
    case gsVertical:
        if (quarter == 1) {
            style = gsHorizontal;
        } else if (quarter == 2) {
            swap = true;
        } else if (quarter == 3) {
            style = gsHorizontal;
            swap = true;
        }
        break;
    case gsSquare:
    case gsElliptic: break;
    case gsTopLeft:
    case gsTopRight:
    case gsBottomLeft:
    case gsBottomRight: {
        // The corner styles lie in the order a quarter turn moves them. Mirroring maps position p
        // to 3 - p before the turn is added: gsTopLeft turned once gives gsBottomLeft, while
        // mirrored (gsTopRight) and turned once it gives gsTopLeft again.
        static const TGradientStyle cycle[4] = {gsTopLeft, gsBottomLeft, gsBottomRight, gsTopRight};
        int p = 0;
        while (cycle[p] != FGradStyle)
            ++p;
        if (mirror)
            p = 3 - p;
        style = cycle[(quarter + p) % 4];
        break;
    }
    }
    // A reversed direction is shown by swapping the two colours, since the two-way styles have no
    // reversed form.
    const TColor begin = swap ? FGradEndColor : FGradBeginColor;
    const TColor end = swap ? FGradBeginColor : FGradEndColor;
    // With no resulting change, neither BeforeChange nor DoChanged runs.
    if ((style == FGradStyle && begin == FGradBeginColor && end == FGradEndColor) || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    FGradStyle = style;
    FGradBeginColor = begin;
    FGradEndColor = end;
    DoChanged();
}

QString TBrushProp::GetDisplayValue() { return QStringLiteral("(Brush)"); }

void TBrushProp::SetPropValue(const QString& name, const TVariant& value)
{
    // A Bitmap value that is set but is not a byte array removes the bitmap instead of being
    // passed on; the name is matched without regard to case.
    if (name.compare(QLatin1String("Bitmap"), Qt::CaseInsensitive) == 0 && !value.IsEmptyOrNull() &&
        value.VarType() != varByteArray) {
        SetBitmapData(QByteArray());
        return;
    }
    TCustomProp::SetPropValue(name, value);
}

const TPublishedProps* TBrushProp::Published() const
{
    using C = TBrushProp;
    // Built once and shared by every brush property.
    static const TPublishedProps table = {
        PublishEnum("Method", {"bmHatch", "bmGradient", "bmBitmap"}, bmHatch, &C::Method, &C::SetMethod),
        WithDefault(PublishAccessors("Color", pkInteger, &C::Color, &C::SetColor), clNone),
        PublishEnum("Style",
            {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                "bsDiagCross"},
            bsSolid, &C::BrushStyle, &C::SetBrushStyle),
        WithStored<C>(PublishAccessors("Bitmap", pkData, &C::BitmapData, &C::SetBitmapData),
            [](const C& b) { return b.FBitmap && b.FBitmapLinkName.isEmpty(); }),
        WithStored<C>(PublishAccessors("BitmapLinkName", pkString, &C::BitmapLinkName, &C::SetBitmapLinkName),
            [](const C& b) { return !b.FBitmapLinkName.isEmpty(); }),
        WithDefault(PublishAccessors("BitmapMasked", pkBoolean, &C::BitmapMasked, &C::SetBitmapMasked), 0),
        WithDefault(PublishAccessors("BitmapMaskColor", pkInteger, &C::BitmapMaskColor, &C::SetBitmapMaskColor), 0),
        WithDefault(PublishAccessors("BitmapCache", pkBoolean, &C::BitmapCache, &C::SetBitmapCache), 0),
        PublishEnum(
            "BitmapDisplay", {"bdCenter", "bdTile", "bdStretch"}, bdTile, &C::BitmapDisplay, &C::SetBitmapDisplay),
        PublishEnum("GradStyle",
            {"gsHorizontal", "gsVertical", "gsSquare", "gsElliptic", "gsTopLeft", "gsTopRight", "gsBottomLeft",
                "gsBottomRight"},
            gsHorizontal, &C::GradStyle, &C::SetGradStyle),
        WithDefault(PublishAccessors("GradBeginColor", pkInteger, &C::GradBeginColor, &C::SetGradBeginColor), 0),
        WithDefault(PublishAccessors("GradEndColor", pkInteger, &C::GradEndColor, &C::SetGradEndColor), 0),
    };
    return &table;
}

// ===========================================================================
// TLineCapProp

TLineCapProp::TLineCapProp() { SetPropType(ptComplex); }

int32_t TLineCapProp::GetActualSize(int32_t penWidth, int32_t scale) const
{
    // Example at scale 100: a fixed size of 8000 gives 800.
    if (FFixedSize)
        return MulDiv(FSize, scale, 1000);
    // Otherwise the size grows with the pen: at scale 100, a pen width of 100 gives 800 and a
    // width of 300 gives 800 + 400 = 1200.
    return MulDiv(8000, scale, 1000) + (penWidth - scale) * 2;
}

QString TLineCapProp::GetDisplayValue() { return QStringLiteral("(LineCap)"); }

const TPublishedProps* TLineCapProp::Published() const
{
    using C = TLineCapProp;
    static const TPublishedProps table = {
        WithDefault(PublishAccessors("CapStyle", pkInteger, &C::CapStyle, &C::SetCapStyle), 0),
        WithDefault(PublishAccessors("FixedSize", pkBoolean, &C::FixedSize, &C::SetFixedSize), 0),
        WithDefault(PublishAccessors("Size", pkInteger, &C::Size, &C::SetSize), 8000),
        WithDefault(
            PublishAccessors("FixedOutlineColor", pkBoolean, &C::FixedOutlineColor, &C::SetFixedOutlineColor), 0),
        WithDefault(PublishAccessors("OutlineColor", pkInteger, &C::OutlineColor, &C::SetOutlineColor), 0),
        WithDefault(PublishAccessors("FixedFillColor", pkBoolean, &C::FixedFillColor, &C::SetFixedFillColor), 0),
        WithDefault(PublishAccessors("FillColor", pkInteger, &C::FillColor, &C::SetFillColor), 0xFFFFFF),
    };
    return &table;
}

// ===========================================================================
// TPenProp

TPenProp::TPenProp() { SetPropType(ptComplex); }

void TPenProp::SetPenStyle(TPenStyle value) { ChangePropField(*this, FStyle, value); }
void TPenProp::SetMode(TPenMode value) { ChangePropField(*this, FMode, value); }
void TPenProp::SetEndCap(TPenEndCap value) { ChangePropField(*this, FEndCap, value); }
void TPenProp::SetJoin(TPenJoin value) { ChangePropField(*this, FJoin, value); }

namespace {

bool IsSolidStyle(TPenStyle style) { return style == psSolid || style == psInsideFrame; }

} // namespace

TPenParams TPenProp::GetPenParams(int32_t scale) const
{
    TPenParams params;
    if (FWidth <= 0)
        return params; // width 0, clear, cosmetic
    // The scaled width is kept at 1 or more, so a thin pen still draws when zoomed far out.
    params.Width = std::max(ApplyScale(FWidth, scale), 1);
    params.Style = FStyle;
    // Without a colour the pen draws nothing; a solid pen at least 2 wide becomes an inside-frame
    // pen when SolidAsInside is set.
    if (FColor == clNone)
        params.Style = psClear;
    else if (FStyle == psSolid && params.Width >= 2 && FSolidAsInside)
        params.Style = psInsideFrame;
    if (params.Style == psClear) {
        params.Width = 0;
        return params;
    }
    // A pen needs no geometric form when its ends and joins are round and it is solid or narrower
    // than 2; otherwise it asks for one, which CheckGeometricPenStyles may refuse.
    const bool plainEnds = (IsSolidStyle(params.Style) || params.Width < 2) && FEndCap == pecRound && FJoin == pjRound;
    params.Geometric = !plainEnds && CheckGeometricPenStyles();
    // A dashed style drawn without a geometric pen gets width 0. Example: a dashed pen of scaled
    // width 1 with round cap and join stays cosmetic and is drawn at width 0.
    if (!params.Geometric && !IsSolidStyle(params.Style))
        params.Width = 0;
    return params;
}

void TPenProp::Setup(TCanvas* canvas, int32_t scale)
{
    if (!canvas)
        return;
    const TPenParams params = GetPenParams(scale);
    TPen pen;
    // A pen without a colour gets black, but its style is already clear, so nothing is drawn with
    // it.
    pen.Color = FColor == clNone ? clBlack : FColor;
    pen.Width = params.Width;
    pen.Style = params.Style;
    pen.Mode = FMode;
    pen.Geometric = params.Geometric;
    // Cap and join are passed only to a geometric pen.
    if (params.Geometric) {
        pen.EndCap = FEndCap;
        pen.Join = FJoin;
    }
    canvas->SetPen(pen);
}

int32_t TPenProp::GetActiveWidth() const
{
    if (FColor == clNone || FStyle == psClear)
        return 0;
    const TPenParams params = GetPenParams(100);
    // A dashed pen drawn at width 0 still shows a line, so it reports 1000 whatever its own width
    // is.
    if (!params.Geometric && params.Width == 0 && params.Style != psClear && !IsSolidStyle(params.Style))
        return 1000;
    return FWidth;
}

QString TPenProp::GetDisplayValue() { return QStringLiteral("(Pen)"); }

const TPublishedProps* TPenProp::Published() const
{
    using C = TPenProp;
    static const TPublishedProps table = {
        PublishEnum("Style", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"},
            psSolid, &C::PenStyle, &C::SetPenStyle),
        WithDefault(PublishAccessors("Color", pkInteger, &C::Color, &C::SetColor), 0),
        PublishEnum("Mode",
            {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
                "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"},
            pmCopy, &C::Mode, &C::SetMode),
        WithDefault(PublishAccessors("Width", pkInteger, &C::Width, &C::SetWidth), 1000),
        PublishEnum("EndCap", {"pecFlat", "pecSquare", "pecRound"}, pecRound, &C::EndCap, &C::SetEndCap),
        PublishEnum("Join", {"pjBevel", "pjMiter", "pjRound"}, pjRound, &C::Join, &C::SetJoin),
        WithDefault(PublishAccessors("SolidAsInside", pkBoolean, &C::SolidAsInside, &C::SetSolidAsInside), 1),
    };
    return &table;
}

// ===========================================================================
// TFontProp

TFontProp::TFontProp()
{
    SetPropType(ptComplex);
    // The inspector offers editing (a font dialog without an edit form).
    IncludeStyle(psHasEditForm);
    FFont.Name = QStringLiteral("Arial");
    FFont.Charset = DEFAULT_CHARSET;
    FFont.Color = clBlack;
    FFont.PixelsPerInch = 96;
    FFont.Height = -13;
    FHeight = FFont.Height * 1000;
}

template <class F>
void TFontProp::ChangeFont(F change)
{
    // The change is made on copies, so it can be compared with the current font before anything is
    // announced.
    TFont font = FFont;
    int32_t height = FHeight;
    change(font, height);
    if ((font == FFont && font.PixelsPerInch == FFont.PixelsPerInch && height == FHeight) || IsReadOnly())
        return;
    // A handler told of the change may free the property with its object.
    ApplyChange([&] {
        FFont = font;
        FHeight = height;
    });
}

void TFontProp::SetPixelsPerInch(int32_t value)
{
    // Zero and negative values are ignored; PixelsPerInch is a divisor in Size.
    if (value <= 0)
        return;
    ChangeFont([value](TFont& f, int32_t&) { f.PixelsPerInch = value; });
}

void TFontProp::SetCharset(int32_t value)
{
    // The charset must fit the 8-bit field.
    if (value < 0 || value > 255)
        return;
    ChangeFont([value](TFont& f, int32_t&) { f.Charset = uint8_t(value); });
}

void TFontProp::SetColor(TColor value)
{
    ChangeFont([value](TFont& f, int32_t&) { f.Color = value; });
}

void TFontProp::SetHeight(int32_t value)
{
    ChangeFont([value](TFont& f, int32_t& h) {
        h = value;
        // The whole-unit height is truncated: -13500 gives FFont.Height -13 while FHeight keeps
        // -13500.
        f.Height = value / 1000;
    });
}

void TFontProp::SetFontName(const QString& value)
{
    ChangeFont([&value](TFont& f, int32_t&) { f.Name = value; });
}

void TFontProp::SetPitch(TFontPitch value)
{
    ChangeFont([value](TFont& f, int32_t&) { f.Pitch = value; });
}

// Thousandths of a point: FHeight -13000 at 96 pixels per inch gives 9750.
int32_t TFontProp::Size() const { return -MulDiv(FHeight, 72, FFont.PixelsPerInch); }

void TFontProp::SetSize(int32_t value)
{
    // Size is worked out from Height, and converting it back rounds: a size
    // the height already gives changes nothing (a stored font lists both, the
    // size after the height, and must come back with the height it had).
    if (value == Size())
        return;
    // Example: 9750 at 96 pixels per inch gives a height of -MulDiv(9750, 96, 72) = -13000.
    SetHeight(-MulDiv(value, FFont.PixelsPerInch, 72));
}

void TFontProp::SetFontStyle(TFontStyles value)
{
    // Bits other than the four styles are dropped.
    value &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    ChangeFont([value](TFont& f, int32_t&) { f.Style = value; });
}

void TFontProp::AssignFont(const TFont& font)
{
    ChangeFont([&font](TFont& f, int32_t& h) {
        const int32_t ppi = f.PixelsPerInch;
        // The source's size is converted at this property's own PixelsPerInch, which stays: size
        // 10 at 96 gives -960000 / 72 = -13333, and FFont.Height -13.
        h = int32_t(-(int64_t(font.Size()) * ppi * 1000) / 72);
        f.Name = font.Name;
        f.Style = font.Style;
        f.Pitch = font.Pitch;
        f.Charset = font.Charset;
        f.Color = font.Color;
        f.Height = h / 1000;
    });
}

void TFontProp::Setup(TCanvas* canvas, int32_t scale)
{
    if (!canvas)
        return;
    TFont font = FFont;
    // The scaled height comes from FHeight, so the thousandths a whole-unit height drops still
    // count when zoomed.
    font.Height = ApplyScale(FHeight, scale);
    canvas->SetFont(font);
}

bool TFontProp::Edit()
{
    if (EditForm())
        return TCustomProp::Edit();
    // The font dialog needs a widget application; without one nothing is edited.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    TFont shown = FFont;
    // The dialog is shown the whole-unit height FHeight gives.
    shown.Height = FHeight / 1000;
    QFont initial = MakeQFont(shown);
    initial.setFamily(FFont.Name);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    if (!ok)
        return false;
    TFont font = FFont;
    font.Name = chosen.family();
    font.PixelsPerInch = FFont.PixelsPerInch;
    // A font given in pixels has no point size (pointSize() returns -1), so the fractional size is
    // rounded instead.
    font.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : int32_t(std::lround(chosen.pointSizeF())));
    TFontStyles style = 0;
    if (chosen.bold())
        style |= fsBold;
    if (chosen.italic())
        style |= fsItalic;
    if (chosen.underline())
        style |= fsUnderline;
    if (chosen.strikeOut())
        style |= fsStrikeOut;
    font.Style = style;
    // AssignFont recomputes FHeight from the chosen size at this property's PixelsPerInch and
    // announces the change once.
    AssignFont(font);
    return true;
}

QString TFontProp::GetDisplayValue() { return QStringLiteral("----->"); }

const TPublishedProps* TFontProp::Published() const
{
    using C = TFontProp;
    static const TPublishedProps table = {
        PublishAccessors("PixelsPerInch", pkInteger, &C::PixelsPerInch, &C::SetPixelsPerInch),
        WithDefault(PublishAccessors("Charset", pkInteger, &C::Charset, &C::SetCharset), DEFAULT_CHARSET),
        WithDefault(PublishAccessors("Color", pkInteger, &C::Color, &C::SetColor), 0),
        PublishAccessors("Height", pkInteger, &C::Height, &C::SetHeight),
        PublishAccessors("Name", pkString, &C::FontName, &C::SetFontName),
        PublishEnum("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, fpDefault, &C::Pitch, &C::SetPitch),
        PublishAccessors("Size", pkInteger, &C::Size, &C::SetSize),
        WithDefault(WithItems(PublishAccessors("Style", pkSet, &C::FontStyle, &C::SetFontStyle),
                        {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}),
            0),
    };
    return &table;
}

// ===========================================================================
// TBackgroundOptionsProp

TBackgroundOptionsProp::TBackgroundOptionsProp() { SetPropType(ptComplex); }

void TBackgroundOptionsProp::SetPictureOptions(TBackgroundPictureOptions value)
{
    // Bits above bpAlignBottom are dropped.
    value &= (1u << (bpAlignBottom + 1)) - 1;
    ChangePropField(*this, FPictureOptions, value);
}

TRect TBackgroundOptionsProp::CalcPictureRect(const TPictureProp& picture, const TRect& target, int32_t scale) const
{
    // Without a loaded picture the rectangle is empty.
    if (!picture.IsLoaded())
        return TRect();
    int32_t w = picture.Width(), h = picture.Height();
    // Stretching takes the target's width. Otherwise a new width, when asked, replaces the
    // picture's own; bpScaledSize then multiplies it by scale / 100, so a 200-wide picture at
    // scale 150 becomes 300. With both options set, both scalings apply.
    if (HasOption(bpStretchHoriz)) {
        w = target.Width();
    } else {
        if (HasOption(bpNewWidth))
            w = ApplyScale(FWidth, scale);
        if (HasOption(bpScaledSize))
            w = MulDiv(w, scale, 100);
    }
    if (HasOption(bpStretchVert)) {
        h = target.Height();
    } else {
        if (HasOption(bpNewHeight))
            h = ApplyScale(FHeight, scale);
        if (HasOption(bpScaledSize))
            h = MulDiv(h, scale, 100);
    }
    int32_t x = 0, y = 0;
    // Centring wins over right alignment: a 300-wide picture in a 400-wide target centred starts
    // at x = 50.
    if (HasOption(bpCenterHoriz))
        x = (target.Width() - w) / 2;
    else if (HasOption(bpAlignRight))
        x = target.Width() - w;
    if (HasOption(bpCenterVert))
        y = (target.Height() - h) / 2;
    else if (HasOption(bpAlignBottom))
        y = target.Height() - h;
    // An offset is ignored on an axis the picture is stretched along.
    if (HasOption(bpOffsetLeft) && !HasOption(bpStretchHoriz))
        x += ApplyScale(FLeft, scale);
    if (HasOption(bpOffsetTop) && !HasOption(bpStretchVert))
        y += ApplyScale(FTop, scale);
    return {target.Left + x, target.Top + y, target.Left + x + w, target.Top + y + h};
}

void TBackgroundOptionsProp::Draw(
    TCanvas& canvas, const TRect& target, int32_t scale, TBrushProp* brush, TPictureProp* picture)
{
    if (FBrushEnabled && brush) {
        // The brush and pen changes stay within this block: the guard restores the canvas on every
        // way out.
        canvas.SaveState();
        TScopeGuard restore([&canvas] { canvas.RestoreState(); });
        brush->Setup(&canvas, scale);
        // A clear pen leaves only the fill.
        canvas.Pen().Style = psClear;
        canvas.Pen().Mode = pmCopy;
        if (brush->IsPaintAlternate()) {
            // Alternate fills paint by the rectangles they are given, so the canvas is clipped to
            // the target first.
            canvas.IntersectClipRect(target);
            brush->PaintAlternate(canvas, target, target, scale);
        } else {
            // Without a pen a figure leaves out its right and bottom edges.
            canvas.Rectangle(target.Left, target.Top, target.Right + 1, target.Bottom + 1);
        }
    }
    // The picture is drawn after the brush, so it lies over the fill.
    if (FPictureEnabled && picture && picture->IsLoaded())
        picture->Draw(canvas, false, CalcPictureRect(*picture, target, scale));
}

QString TBackgroundOptionsProp::GetDisplayValue() { return QStringLiteral("(BackgroundOptions)"); }

const TPublishedProps* TBackgroundOptionsProp::Published() const
{
    using C = TBackgroundOptionsProp;
    static const TPublishedProps table = {
        WithDefault(PublishAccessors("BrushEnabled", pkBoolean, &C::BrushEnabled, &C::SetBrushEnabled), 1),
        WithDefault(PublishAccessors("PictureEnabled", pkBoolean, &C::PictureEnabled, &C::SetPictureEnabled), 1),
        WithDefault(WithItems(PublishAccessors("PictureOptions", pkSet, &C::PictureOptions, &C::SetPictureOptions),
                        {"bpOffsetLeft", "bpOffsetTop", "bpNewWidth", "bpNewHeight", "bpStretchHoriz", "bpStretchVert",
                            "bpScaledSize", "bpCenterHoriz", "bpCenterVert", "bpAlignRight", "bpAlignBottom"}),
            112),
        WithDefault(PublishAccessors("Top", pkInteger, &C::Top, &C::SetTop), 0),
        WithDefault(PublishAccessors("Left", pkInteger, &C::Left, &C::SetLeft), 0),
        WithDefault(PublishAccessors("Width", pkInteger, &C::Width, &C::SetWidth), 0),
        WithDefault(PublishAccessors("Height", pkInteger, &C::Height, &C::SetHeight), 0),
    };
    return &table;
}

} // namespace varnex
