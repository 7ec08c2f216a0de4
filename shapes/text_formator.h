#pragma once

// Precise text layout: a paragraph is broken into lines and measured in the
// font's design units, and every character is placed with an explicit advance
// rounded from the running design-unit sum. Line breaks and widths therefore
// do not change with the zoom, and rounding errors never pile up along a line.

#include "platform/canvas.h"
#include "platform/control_types.h"
#include "platform/font_metrics.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace varnex {

struct TTextWordInfo {
    int32_t Start = 0; // index of the first character
    int32_t End = 0;   // index after the last character
    double Width = 0;  // design units, or device pixels when asked
};
using TTextWordInfoArray = std::vector<TTextWordInfo>;

// A line found by NextLine: characters [Start, End) of the text, without
// trailing blanks and line-break characters.
struct TTextLineRange {
    int32_t Start = 0;
    int32_t End = 0;
};

struct TTextExtent {
    double Width = 0;
    double Height = 0;
    int32_t LineCount = 0;
};

// Index of the item of the "Alignment" and "Layout" properties. The text
// alignment is the controls' one: the same names, the same item indices.
using TTextAlignment = TAlignment;
static_assert(taLeftJustify == 0 && taRightJustify == 1 && taCenter == 2);
enum TTextLayout : int32_t { tlTop = 0, tlCenter = 1, tlBottom = 2 };

class TTextFormator {
public:
    // Takes the metrics of the canvas's current font (kept while the font stays
    // the same) and the scale: with useSizeAsFontSize, size is the wanted em
    // height in device pixels (scale = size / em square), otherwise size is the
    // scale itself. With scaled, the line height and spacing are rounded up to
    // whole device pixels. False when the font has no outline metrics.
    bool SetupFont(TCanvas* dc, bool useSizeAsFontSize, bool scaled, double size);

    bool IsValid() const { return FValid; }
    const TFont& LogFont() const { return FLogFont; }
    int32_t EmSquare() const { return FEmSquare; }
    double LineHeight() const { return FLineHeight; }
    double LineSpacing() const { return FLineSpacing; }
    // Device pixels per design unit.
    double Scale() const { return FScale; }
    TCanvas* DC() const { return FDC; }
    int32_t Advance(QChar c) const;
    const TCharWidths& Widths(QChar c) const;

    // The next line from pos (maxWidth in design units). Without word wrap a
    // line ends at CR or LF (a CR LF or LF CR pair is one break). With it,
    // blanks at the start are skipped and words are added until the line
    // reaches maxWidth or a break; a line that went over is cut after its last
    // blank or "-" that lets it fit (the hyphen stays on the line); a single
    // word wider than maxWidth stays whole. pos moves to the next line's start
    // (-1 after the last). False when no line is left. Every call that returns
    // true consumes at least one character or one line break.
    bool NextLine(const QString& text, int32_t& pos, double maxWidth, bool wordWrap, TTextLineRange& line);

    // Width of characters [start, end) in design units: the advances of those
    // above code 31, plus the C space of the last such one. Also sets the
    // LastA/LastC/LastWidth/LastSpacing results.
    double MeasureLine(const QString& text, int32_t start, int32_t end);
    double LastWidth() const { return FLastWidth; }
    int32_t LastA() const { return FLastA; }
    int32_t LastC() const { return FLastC; }
    double LastSpacing() const { return FLastSpacing; }

    // The widest line and the sum of the line spacings (the line spacing alone
    // for a text without lines); in device pixels (rounded) unless inDesignUnits.
    TTextExtent MeasureText(const QString& text, bool wordWrap, double maxWidth, bool inDesignUnits);

    // The words (runs between blanks) of characters [start, end) into Words();
    // returns the sum of their widths (device pixels when inPixels).
    double SplitWords(const QString& text, int32_t start, int32_t end, bool inPixels);
    const TTextWordInfoArray& Words() const { return FWords; }

    // Characters [start, start + count) at device point (x, y) (the top-left
    // of the first cell), each advance rounded from the running design sum.
    void DrawTextLine(int32_t x, int32_t y, const QString& text, int32_t start, int32_t count);

    // Lays out and draws the paragraph into the rectangle (device pixels),
    // turned by angle degrees counter-clockwise about the rectangle's centre.
    // maxWidth in design units (below 1: the rectangle's width).
    void FormatText(const TRect& rect, const QString& text, int32_t angle, double maxWidth, bool justify,
        int32_t layout, int32_t alignment, bool wordWrap);

private:
    bool FValid = false;
    TFont FLogFont;
    const TFontMetricsTable* FMetrics = nullptr;
    int32_t FEmSquare = 0;
    double FLineHeight = 0;
    double FLineSpacing = 0;
    double FScale = 1;
    TCanvas* FDC = nullptr;
    double FLastWidth = 0;
    int32_t FLastA = 0;
    int32_t FLastC = 0;
    double FLastSpacing = 0;
    TTextWordInfoArray FWords;
    std::vector<int32_t> FDx;
};

// Text helpers shared by the precise and the plain layout.
inline bool IsTextLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
// A blank: a code below 33 that does not break the line.
inline bool IsTextBlank(QChar c) { return c.unicode() < 33 && !IsTextLineBreak(c); }

} // namespace varnex
