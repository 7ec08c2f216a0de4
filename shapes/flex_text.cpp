/*
 * Implements a text object on top of TFlexBox. It paints its text inside the pen-inset box and can
 * size the box to the text (AutoSize), scale the font to the box (AutoScaleFontSize), turn it by
 * an angle, paint it grayed, and lay it out precisely through a TTextFormator. PaintText prepares
 * the font, the clip and the gray pass, and PaintPass then works in one of three ways: the
 * formator for Precise, TextOut per line for a turned outline font, or DrawText otherwise; with
 * calcRectOnly the same paths only measure. PropChanged reacts to each change by fitting the box,
 * scaling the font and setting which sizes are read-only, with FUpdating stopping its own nested
 * calls. During a load the fit is held in FFitHeld and done at fnLoaded or LoadEnded.
 * GetRefreshRect caches the text's ink rectangle per panel scale in FTextRect.
 */
#include "shapes/flex_text.h"

#include "platform/colors.h"
#include "platform/font_metrics.h"
#include "platform/qt_canvas.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_history.h"
#include "vector/units.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Folds any angle into 0..359: -90 gives 270, and 450 gives 90.
int32_t NormalAngle(int64_t angle) { return int32_t(((angle % 360) + 360) % 360); }

// Adds in 64 bits and saturates at the int32 limits instead of wrapping.
int32_t ClampedSum(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

int32_t ClampToInt(double value)
{
    // NaN is the only value unequal to itself, and it becomes 0. Every other value is saturated to
    // the int32 range.
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// ---------------------------------------------------------------- creation

void TFlexText::CreateProperties()
{
    TFlexBox::CreateProperties();
    AutoSizeProp = AddProp<TBoolProp>(QStringLiteral("AutoSize"));
    TextProp = AddProp<TStrListProp>(QStringLiteral("Text"));
    FontProp = AddProp<TFontProp>(QStringLiteral("Font"));
    WordWrapProp = AddProp<TBoolProp>(QStringLiteral("WordWrap"));
    GrayedProp = AddProp<TBoolProp>(QStringLiteral("Grayed"));
    AngleProp = AddProp<TIntProp>(QStringLiteral("Angle"));
    AlignmentProp = AddProp<TEnumProp>(QStringLiteral("Alignment"));
    AlignmentProp->AddItem(QStringLiteral("По левому краю"));
    AlignmentProp->AddItem(QStringLiteral("По правому краю"));
    AlignmentProp->AddItem(QStringLiteral("По центру"));
    LayoutProp = AddProp<TEnumProp>(QStringLiteral("Layout"));
    LayoutProp->AddItem(QStringLiteral("Верх"));
    LayoutProp->AddItem(QStringLiteral("Центр"));
    LayoutProp->AddItem(QStringLiteral("Низ"));
    PreciseProp = AddProp<TBoolProp>(QStringLiteral("Precise"));
    PreciseJustifyProp = AddProp<TBoolProp>(QStringLiteral("PreciseJustify"));
    AutoScaleFontSizeProp = AddProp<TBoolProp>(QStringLiteral("AutoScaleFontSize"));
    AutoScaleFontSizeProp->SetStyle(AutoScaleFontSizeProp->Style() | psScaled);
    MaxFontSizeProp = AddProp<TIntProp>(QStringLiteral("MaxFontSize"));
}

void TFlexText::InitControl()
{
    TFlexBox::InitControl();
    // A named new text shows its name as its text.
    if (!GetName().isEmpty())
        TextProp->SetText(GetName());
    // A text starts without an outline. PropStored writes the pen style only when it differs from
    // this.
    PenProp->SetPenStyle(psClear);
}

void TFlexText::NotifyDestroying()
{
    // The formator is released before the base class is told.
    FFormator.reset();
    TFlexBox::NotifyDestroying();
}

void TFlexText::Transform(const TTransformInfo& info)
{
    // A handler told of the new angle may free the text.
    TLiveGuard alive(LiveTracker());
    // Only the rotation changes the angle, which is normalized to 0..359. The base class then
    // transforms the box, provided the text still exists.
    SetAngle(NormalAngle(int64_t(GetAngle()) + info.Rotate));
    if (alive)
        TFlexBox::Transform(info);
}

// ---------------------------------------------------------------- helpers

int32_t TFlexText::PanelScale() const { return Owner() ? Owner()->Scale() : 100; }

int32_t TFlexText::EmHeight() const
{
    const int32_t height = FontProp->Height();
    // A negative height is an em size, and its magnitude is returned. INT32_MIN is mapped to
    // INT32_MAX because negating it would overflow.
    if (height < 0)
        return height == INT32_MIN ? INT32_MAX : -height;
    if (height == 0)
        return 0;
    // A cell height: the em is the part of it the face gives the em square.
    const TFontMetricsTable& metrics = FontMetrics(FontProp->Font());
    if (!metrics.IsValid() || metrics.Height() <= 0)
        return height;
    // Example: a cell height of 1200 with an em square of 2048 and a metrics height of 2400 gives
    // 1024. Without valid metrics the cell height is used as it is.
    return ClampToInt(std::round(double(height) * metrics.EmSquare() / metrics.Height()));
}

void TFlexText::SetSizesEditable(bool width, bool height)
{
    auto apply = [](TCustomProp* prop, bool editable) {
        const uint8_t style = editable ? uint8_t(prop->Style() & ~psReadOnly) : uint8_t(prop->Style() | psReadOnly);
        // The style is written only when the read-only bit actually changes.
        if (style != prop->Style())
            prop->SetStyle(style);
    };
    apply(WidthProp, width);
    apply(HeightProp, height);
}

void TFlexText::ScaleFontToSize(TCustomProp* sizeProp)
{
    auto* size = static_cast<TIntProp*>(sizeProp);
    const int32_t value = size->GetValue();
    const int32_t limit = GetMaxFontSize();
    // The font height is set negative, as an em size equal to the size across the text, and capped
    // by MaxFontSize when that is positive. A box 30000 high with MaxFontSize 20000 gives -20000.
    FontProp->SetHeight(limit > 0 && value > limit ? -limit : -value);
}

bool TFlexText::HistoryPlaying() const
{
    const THistory* history = Owner() ? Owner()->History() : nullptr;
    // True only while the history is undoing or redoing.
    return history && (history->State() == hsUndo || history->State() == hsRedo);
}

void TFlexText::AutoSizeToText()
{
    FFitHeld = false;
    // A turned text, or one without AutoSize, is never fitted, and both its sizes stay editable.
    if (!GetAutoSize() || GetAngle() != 0) {
        SetSizesEditable(true, true);
        return;
    }
    if (HistoryPlaying()) {
        // During undo or redo nothing is measured. Only the read-only flags are set: the width is
        // editable when wrapping, and the height when the font follows it.
        SetSizesEditable(GetWordWrap(), GetAutoScaleFontSize());
        return;
    }
    QImage image(1, 1, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    const int32_t pen = PenProp->GetActiveWidth();
    // This is the width available for wrapping, in pixels at scale 100: the box width minus the
    // pen on both sides, divided by 1000. A bottom of 0 lets the measure report the text's height.
    TRect r{0, 0, int32_t((int64_t(GetWidth()) - 2 * int64_t(pen)) / 1000), 0};
    DrawTextRect(canvas, r, false, true);
    const bool wrap = GetWordWrap();
    // Read-only sizes refuse every change, ours included: open them first.
    SetSizesEditable(true, true);
    // A handler told of the new size may free the text.
    TLiveGuard alive(LiveTracker());
    // An empty text measures 0 by 0 and leaves the box as it is.
    if (r.Right > 0 || r.Bottom > 0) {
        // The new size is the measured text plus the pen on both sides, and at least 1. A 48000 by
        // 14000 text with a pen of 1000 gives 50000 by 16000. The width is kept when wrapping.
        const int32_t height = std::max(1, ClampedSum(2 * int64_t(pen), r.Bottom));
        if (r.Bottom > 0 && height != GetHeight())
            SetHeight(height);
        const int32_t width = std::max(1, ClampedSum(2 * int64_t(pen), r.Right));
        if (alive && !wrap && r.Right > 0 && width != GetWidth())
            SetWidth(width);
    }
    if (alive)
        SetSizesEditable(wrap, GetAutoScaleFontSize());
}

// ---------------------------------------------------------------- properties

void TFlexText::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of the change may free the text.
    TLiveGuard alive(LiveTracker());
    TFlexBox::PropChanged(props, prop);
    if (!alive)
        return;
    if (prop != LeftProp && prop != TopProp)
        FTextRectScale = 0;
    if (FUpdating)
        return;
    // Changes made below come back here, and FUpdating makes those nested calls stop after the
    // base handling.
    FUpdating = true;
    // What is changed below is told too: a handler may free the text.
    TScopeGuard done([this, &alive] {
        if (alive)
            FUpdating = false;
    });

    if (prop == AngleProp && NormalAngle(GetAngle()) != GetAngle())
        SetAngle(NormalAngle(GetAngle()));
    if (!alive)
        return;

    const int32_t angle = GetAngle();
    TCustomProp* across = nullptr;
    // This is the size across the text lines: the height at 0 or 180 degrees, the width at 90 or
    // 270. At other angles the font is not scaled.
    if (angle == 0 || angle == 180)
        across = HeightProp;
    else if (angle == 90 || angle == 270)
        across = WidthProp;
    // Sizing the box with Shift held scales the font too, even without AutoScaleFontSize.
    const bool sizingWithShift = Owner() && Owner()->SizingWithShift();
    // (The step the history plays holds the font it scaled.)
    if (across && !HistoryPlaying() &&
        ((prop == AutoScaleFontSizeProp && GetAutoScaleFontSize()) ||
            (prop == across && (GetAutoScaleFontSize() || sizingWithShift))))
        ScaleFontToSize(across);
    if (!alive)
        return;

    // While the text's block is read, the fit (a measure of the whole text)
    // waits for the block's end: the values read after this one may change it.
    // Within a load it waits for the load's end (LoadEnded): a label's layer,
    // link and text come as the load's references are set, each a change of
    // its own.
    bool holdFit = HasState(fsLoading);
    if (Owner() && (holdFit || Owner()->ResolvingReferences()) && Owner()->HoldUntilLoadEnds(this))
        holdFit = true;
    // Turning AutoSize on or off fits the text, or holds the fit, at once. When AutoSize is off,
    // AutoSizeToText only opens both sizes.
    if (prop == AutoSizeProp) {
        if (holdFit)
            FFitHeld = true;
        else
            AutoSizeToText();
    } else if (GetAutoSize() && prop != LeftProp && prop != TopProp) {
        if (angle != 0)
            SetSizesEditable(true, true);
        else if (holdFit)
            FFitHeld = true;
        else
            AutoSizeToText();
    } else if (prop == AngleProp) {
        // Without AutoSize, a new angle opens both sizes.
        SetSizesEditable(true, true);
    }
    if (alive && GetAutoScaleFontSize())
        SetSizesEditable(!WidthProp->HasStyle(psReadOnly), true);
}

void TFlexText::FitHeld()
{
    // The flag is cleared first, so this held fit is not done a second time.
    FFitHeld = false;
    // What the last value's change would have done: the fit, then the
    // sizes an auto-scaled font leaves editable.
    TLiveGuard alive(LiveTracker());
    const bool updating = FUpdating;
    // FUpdating is set during the fit so that the size changes it makes do not start nested fits.
    // Afterwards it is restored to its previous value rather than simply cleared.
    FUpdating = true;
    TScopeGuard done([this, &alive, updating] {
        if (alive)
            FUpdating = updating;
    });
    AutoSizeToText();
    if (alive && GetAutoScaleFontSize())
        SetSizesEditable(!WidthProp->HasStyle(psReadOnly), true);
}

void TFlexText::DoNotify(TFlexNotify notify)
{
    // The block is read: the fit is made now unless the load it is part of
    // holds it to its end.
    if (notify == fnLoaded && FFitHeld && !(Owner() && Owner()->HoldUntilLoadEnds(this))) {
        TLiveGuard alive(LiveTracker());
        FitHeld();
        if (!alive)
            return;
    }
    // The base class is told after the fit, unless the fit freed the text.
    TFlexBox::DoNotify(notify);
}

void TFlexText::LoadEnded()
{
    // A held fit is done once, at the end of the load.
    if (FFitHeld)
        FitHeld();
}

void TFlexText::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // The base class decides first, and the checks below overwrite its answer for this class's own
    // properties.
    TFlexBox::PropStored(props, prop, subName, isStored);
    if (!subName.isEmpty()) {
        // The pen style is written only when it differs from clear, which InitControl sets.
        if (prop == PenProp && subName.compare(QStringLiteral("Style"), Qt::CaseInsensitive) == 0)
            isStored = PenProp->PenStyle() != psClear;
        return;
    }
    // Each property is written only when it differs from false, empty or 0.
    if (prop == AutoSizeProp)
        isStored = GetAutoSize();
    else if (prop == TextProp)
        isStored = TextProp->GetCount() > 0;
    else if (prop == WordWrapProp)
        isStored = GetWordWrap();
    else if (prop == GrayedProp)
        isStored = GetGrayed();
    else if (prop == AngleProp)
        isStored = GetAngle() != 0;
    else if (prop == AlignmentProp)
        isStored = GetAlignment() != 0;
    else if (prop == LayoutProp)
        isStored = GetLayout() != 0;
    else if (prop == PreciseProp)
        isStored = GetPrecise();
    else if (prop == PreciseJustifyProp)
        isStored = GetPreciseJustify();
    else if (prop == AutoScaleFontSizeProp)
        isStored = GetAutoScaleFontSize();
    else if (prop == MaxFontSizeProp)
        isStored = GetMaxFontSize() != 0;
}

// ---------------------------------------------------------------- painting

void TFlexText::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    TFlexBox::Paint(canvas, paintRect, context);
    const int32_t scale = PanelScale();
    // The pen width at panel scale insets the text from the box on each side.
    const int32_t pen = ApplyScale(PenProp->GetActiveWidth(), scale);
    TRect r{ClampedSum(paintRect.Left, pen), ClampedSum(paintRect.Top, pen), ClampedSum(paintRect.Right, -int64_t(pen)),
        ClampedSum(paintRect.Bottom, -int64_t(pen))};
    // With no pen and square corners, the last pixel column and row are also left free.
    if (pen == 0 && GetRoundness() == 0) {
        r.Right -= 1;
        r.Bottom -= 1;
    }
    // The text is painted at panel scale with fontMode 0, so the font comes from FontProp.
    // maxWidth 0 lets the precise layout work the width out from the box.
    PaintText(canvas, r, 0, 0, GetPreciseJustify(), GetPrecise(), GetWordWrap(), GetLayout(), GetAlignment(), GetText(),
        true, false);
}

void TFlexText::DrawTextRect(TCanvas& canvas, TRect& rect, bool fontAtPanelScale, bool calcRectOnly)
{
    PaintText(canvas, rect, 0, 0, GetPreciseJustify(), GetPrecise(), GetWordWrap(), GetLayout(), GetAlignment(),
        GetText(), fontAtPanelScale, calcRectOnly);
}

bool TFlexText::UseClip(bool precise) const
{
    // No clip is used for an auto-sized, unturned, non-precise text whose refresh rectangle is
    // already known. That rectangle covers ink beyond the box, so overhanging characters stay
    // visible.
    return !(GetAutoSize() && FTextRectScale != 0 && GetAngle() == 0 && !precise);
}

void TFlexText::SelectTextClip(TCanvas& canvas, const TRect& rect, bool precise, int32_t scale)
{
    if (!UseClip(precise))
        return;
    const int32_t penWidth = PenProp->GetActiveWidth();
    // The radius is the roundness less 1.5 pens, at panel scale: a roundness of 10000 with a pen
    // of 2000 gives 7000 before scaling.
    const int32_t radius = ApplyScale(ClampToInt(GetRoundness() - 1.5 * penWidth), scale);
    TRegion region;
    if (GetRoundness() != 0 && radius > 0) {
        TRect r = rect;
        if (penWidth > 0) {
            // With a pen, the region grows by one pixel at the right and bottom.
            r.Right += 1;
            r.Bottom += 1;
        }
        region = TRegion::CreateRoundRect(r, radius, radius);
    } else {
        region = TRegion::CreateRect(rect);
    }
    // The region is intersected with the clip already set, so it can only narrow it.
    canvas.ExtSelectClipRegion(region, rcAnd);
}

void TFlexText::PaintText(TCanvas& canvas, TRect& rect, int32_t fontMode, double maxWidth, bool preciseJustify,
    bool precise, bool wordWrap, int32_t layout, int32_t alignment, const QString& text, bool fontAtPanelScale,
    bool calcRectOnly)
{
    if (text.isEmpty()) {
        // Nothing to paint, and nothing to measure: auto-size leaves the box alone.
        if (calcRectOnly)
            rect = {0, 0, 0, 0};
        return;
    }
    const int32_t scale = fontAtPanelScale ? PanelScale() : 100;
    // A negative fontMode keeps the canvas font the caller set.
    if (fontMode >= 0)
        FontProp->Setup(&canvas, scale);
    canvas.Brush().Style = bsClear;
    // Only an outline font is drawn turned; any other font is painted unturned.
    const bool rotate = GetAngle() != 0 && IsOutlineFont(canvas.Font());

    if (precise) {
        // Without outline metrics or with a font of no height the text is painted plain.
        const int32_t em = EmHeight();
        precise = false;
        if (em > 0) {
            if (!FFormator)
                FFormator = std::make_unique<TTextFormator>();
            // The font size is passed in pixels, so an em of 12000 at scale 100 gives 12. precise
            // stays false when SetupFont fails.
            precise = FFormator->SetupFont(&canvas, true, true, double(em) * scale / 100000.0);
        }
    }

    const std::optional<TRegion> savedClip = canvas.GetClipRegion();
    // On any return, the clip is put back (when painting) and the font colour is reset.
    TScopeGuard restore([&canvas, &savedClip, calcRectOnly] {
        if (!calcRectOnly)
            canvas.SelectClipRegion(savedClip);
        canvas.Font().Color = 0;
    });
    if (!calcRectOnly) {
        // There is nothing to paint in an empty rectangle.
        if (rect.IsEmpty())
            return;
        SelectTextClip(canvas, rect, precise, scale);
    }

    if (GetGrayed() && !calcRectOnly) {
        // A grayed text is first painted one pixel down and right in the highlight colour; the
        // main pass then paints in the shadow colour.
        TRect shifted{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
        canvas.Font().Color = clBtnHighlight;
        PaintPass(canvas, shifted, maxWidth, preciseJustify, precise, wordWrap, layout, alignment, text,
            fontAtPanelScale, false, rotate);
        canvas.Font().Color = clBtnShadow;
    }
    PaintPass(canvas, rect, maxWidth, preciseJustify, precise, wordWrap, layout, alignment, text, fontAtPanelScale,
        calcRectOnly, rotate);
    if (GetGrayed() && calcRectOnly) {
        // A grayed text measures 1000 larger in each nonempty direction, to cover the offset copy.
        if (rect.Right > rect.Left)
            rect.Right += 1000;
        if (rect.Bottom > rect.Top)
            rect.Bottom += 1000;
    }
}

void TFlexText::PaintPass(TCanvas& canvas, TRect& rect, double maxWidth, bool preciseJustify, bool precise,
    bool wordWrap, int32_t layout, int32_t alignment, const QString& text, bool fontAtPanelScale, bool calcRectOnly,
    bool rotate)
{
    const int32_t scale = fontAtPanelScale ? PanelScale() : 100;
    const int32_t angle = GetAngle();

    if (precise) {
        TTextFormator& f = *FFormator;
        const double em = EmHeight();
        // A maxWidth of 0 means the box width less the pen, in em-square units: (Width - 2*pen) *
        // EmSquare / em.
        if (maxWidth < 1)
            maxWidth = (double(GetWidth()) - 2.0 * PenProp->GetActiveWidth()) * f.EmSquare() / em;
        if (!rotate) {
            double textHeight = 0;
            if (calcRectOnly || layout != tlTop) {
                const TTextExtent extent = f.MeasureText(text, wordWrap, maxWidth, true);
                // Formator units are turned into document units by the em over the em square.
                const double toDoc = em / f.EmSquare();
                textHeight = extent.Height * toDoc;
                if (calcRectOnly) {
                    rect.Right = ClampToInt(std::round(extent.Width * toDoc));
                    rect.Bottom = ClampToInt(std::round(textHeight));
                    return;
                }
            }
            TRect r = rect;
            if (layout != tlTop) {
                // The text height is taken in pixels at scale. The leftover room moves the top
                // down by half of it (centre) or all of it (bottom): a box 100 tall with text 40
                // tall puts the text at 30 or 60.
                const int32_t height = ClampToInt(std::round(textHeight * scale / 100000));
                const int32_t room = r.Height() - height;
                r.Top += layout == tlCenter ? room / 2 : room;
                r.Bottom = r.Top + height;
            }
            f.FormatText(r, text, 0, maxWidth, preciseJustify, layout, alignment, wordWrap);
            return;
        }
        // A turned precise text is not measured and reports an empty rectangle.
        if (calcRectOnly) {
            rect = {0, 0, 0, 0};
            return;
        }
        const TFont font = canvas.Font();
        TScopeGuard restoreFont([&canvas, &font] {
            const TColor color = canvas.Font().Color;
            canvas.SetFont(font);
            canvas.Font().Color = color;
        });
        // Orientation is given in tenths of a degree.
        canvas.Font().Orientation = angle * 10;
        f.FormatText(rect, text, angle, maxWidth, preciseJustify, layout, alignment, wordWrap);
        return;
    }

    if (rotate) {
        if (calcRectOnly) {
            rect = {0, 0, 0, 0};
            return;
        }
        const double a = angle * Pi / 180;
        const double sa = std::sin(a), ca = std::cos(a);
        const int32_t w = rect.Width(), h = rect.Height();
        TPoint origin{rect.Left, rect.Top};
        // The start point is the corner where the turned first line begins, chosen by quadrant. At
        // 90 degrees (sin 1, cos 0) it is on the left edge, h below the top.
        if (angle <= 90)
            origin = {rect.Left, rect.Top + ClampToInt(std::round(sa * h))};
        else if (angle <= 180)
            origin = {rect.Left + ClampToInt(std::round(std::abs(ca) * w)), rect.Bottom};
        else if (angle <= 270)
            origin = {rect.Right, rect.Bottom + ClampToInt(std::round(sa * h))};
        else
            origin = {rect.Right - ClampToInt(std::round(std::abs(ca) * w)), rect.Top};
        const TFont font = canvas.Font();
        const uint32_t align = canvas.TextAlign();
        TScopeGuard restoreFont([&canvas, &font, align] {
            const TColor color = canvas.Font().Color;
            canvas.SetFont(font);
            canvas.Font().Color = color;
            canvas.SetTextAlign(align);
        });
        canvas.Font().Orientation = angle * 10;
        canvas.SetTextAlign(TA_LEFT | TA_TOP);
        // Each line of the text one line height further "down" the turned text.
        const int32_t lineHeight = canvas.GetTextMetrics().Height;
        const QStringList lines = TextProp->Lines();
        // The whole text is drawn line by line, and any other string as a single line.
        const QStringList& drawn = text == GetText() ? lines : QStringList{text};
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            // Each line starts one lineHeight further along (sin, cos): at 90 degrees, line i
            // starts i line heights to the right.
            const double d = double(lineHeight) * double(i);
            canvas.TextOut(
                origin.X + ClampToInt(std::round(d * sa)), origin.Y + ClampToInt(std::round(d * ca)), drawn[i]);
        }
        return;
    }

    // Tabs are expanded and "&" is printed as it is, and the alignment becomes the matching
    // DrawText flag.
    uint32_t flags = DT_EXPANDTABS | DT_NOPREFIX;
    if (wordWrap)
        flags |= DT_WORDBREAK;
    if (alignment == taRightJustify)
        flags |= DT_RIGHT;
    else if (alignment == taCenter)
        flags |= DT_CENTER;
    if (calcRectOnly) {
        canvas.DrawText(text, rect, flags | DT_CALCRECT);
        // The measure comes in pixels and is turned into document thousandths.
        rect.Right = ClampToInt(double(rect.Right) * 1000);
        rect.Bottom = ClampToInt(double(rect.Bottom) * 1000);
        return;
    }
    TRect r = rect;
    if (layout != tlTop) {
        TRect measured = r;
        canvas.DrawText(text, measured, flags | DT_CALCRECT);
        // The same room rule as the precise path applies, with the height measured by DT_CALCRECT.
        const int32_t room = r.Height() - measured.Height();
        r.Top += layout == tlCenter ? room / 2 : room;
    }
    canvas.DrawText(text, r, flags);
}

// ---------------------------------------------------------------- refresh rectangle

void TFlexText::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexBox::GetRefreshRect(paintX, paintY, rect);
    // Only an unturned, non-precise, auto-sized text widens its refresh rectangle, and the owner
    // can turn this off.
    if (!GetAutoSize() || GetAngle() != 0 || GetPrecise() || (Owner() && Owner()->NoTextRefreshWidening))
        return;
    const int32_t scale = PanelScale();
    // The text rectangle is cached per panel scale, and PropChanged sets the cached scale to 0 to
    // force a new measure.
    if (FTextRectScale != scale) {
        QImage image(1, 1, QImage::Format_RGB32);
        TQtCanvas canvas(&image);
        const int32_t pen = PenProp->GetActiveWidth();
        // The wrap width in pixels at the panel's scale is (Width - 2*pen) * scale / 100000.
        TRect r{0, 0, ClampToInt((double(GetWidth()) - 2.0 * pen) * scale / 100000), 0};
        DrawTextRect(canvas, r, true, true);
        // The measured size plus the pen on both sides is converted back to document units at 100
        // percent.
        const double w = (double(r.Right) + 2.0 * pen) * 100 / scale;
        const double h = (double(r.Bottom) + 2.0 * pen) * 100 / scale;
        // Worked out wide: a text too large for the coordinate range is kept at its edge.
        int64_t left = 0, top = 0, right = ClampToInt(std::round(w)), bottom = ClampToInt(std::round(h));
        if (r.Right > 0)
            right += 1000;
        if (r.Bottom > 0)
            bottom += 1000;
        // Ink that reaches outside the advances of the first and last characters.
        const TFontMetricsTable& metrics = FontMetrics(FontProp->Font());
        if (metrics.IsValid()) {
            const double toDoc = double(EmHeight()) / metrics.EmSquare();
            // MostNegativeA and MostNegativeC are converted by the em over the em square. Adding
            // them moves the left edge out and the right edge further out.
            left += ClampToInt(std::round(metrics.MostNegativeA() * toDoc));
            right -= ClampToInt(std::round(metrics.MostNegativeC() * toDoc));
        }
        // Placed in the box as the text is.
        const int64_t boxWidth = GetWidth(), boxHeight = GetHeight();
        const int64_t excessX = right - left - boxWidth;
        // A text wider than the box is placed as it is painted: aligned with the box's right edge,
        // centred over the box, or running on from the left at 0.
        if (excessX > 0) {
            if (GetAlignment() == taRightJustify) {
                left -= excessX;
                right -= excessX;
            } else if (GetAlignment() == taCenter) {
                left -= excessX / 2;
                right -= excessX / 2;
            }
        } else {
            // A text that fits gives a rectangle covering at least the whole box.
            left = std::min<int64_t>(left, 0);
            right = std::max(right, boxWidth);
        }
        const int64_t excessY = bottom - top - boxHeight;
        // The height is treated the same way, following Layout.
        if (excessY > 0) {
            if (GetLayout() == tlCenter) {
                top -= excessY / 2;
                bottom -= excessY / 2;
            } else if (GetLayout() == tlBottom) {
                top -= excessY;
                bottom -= excessY;
            }
        } else {
            top = std::min<int64_t>(top, 0);
            bottom = std::max(bottom, boxHeight);
        }
        const TRect t{ClampedSum(left, 0), ClampedSum(top, 0), ClampedSum(right, 0), ClampedSum(bottom, 0)};
        FTextRect = t;
        FTextRectScale = scale;
    }
    // The cached rectangle is in the control's frame. It is moved to the paint position and joined
    // with the box's own refresh rectangle.
    const TRect moved{ClampedSum(FTextRect.Left, paintX), ClampedSum(FTextRect.Top, paintY),
        ClampedSum(FTextRect.Right, paintX), ClampedSum(FTextRect.Bottom, paintY)};
    rect = {std::min(rect.Left, moved.Left), std::min(rect.Top, moved.Top), std::max(rect.Right, moved.Right),
        std::max(rect.Bottom, moved.Bottom)};
}

} // namespace varnex
