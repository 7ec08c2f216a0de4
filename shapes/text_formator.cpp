/*
 * Lays out and draws text from the per-character widths of the canvas font's metrics, kept in
 * design units and turned into pixels by FScale. SetupFont must succeed first: it caches the
 * metrics and sets the canvas and the scale, and the drawing calls do nothing until it has.
 * NextLine splits the text into lines at hard breaks and, with word wrap, at blanks or hyphens.
 * MeasureLine measures one range and keeps its width and end bearings in the FLast fields, which
 * MeasureText and SplitWords overwrite through it. FormatText places the block in a rect, turned
 * and aligned, and draws each line or word with DrawTextLine.
 */
#include "shapes/text_formator.h"

#include "platform/scope_guard.h"
#include "platform/win_math.h"

#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// Position just after the line break at index i (CR LF and LF CR count as
// one); -1 when the break is the text's last character and no line follows.
int32_t AfterBreak(const QString& text, int32_t i)
{
    const int32_t n = int32_t(text.size());
    int32_t next = i + 1;
    // A CR LF or LF CR pair is skipped as one break, but two equal breaks are two: in "a\r\nb" the
    // break at 1 gives 3, and in "a\n\nb" it gives 2.
    if (next < n && IsTextLineBreak(text[next]) && text[next] != text[i])
        ++next;
    // When the break ends the text, the result is the text's length, so NextLine still gives one
    // last empty line there.
    return next;
}

int32_t TrimTrailingBlanks(const QString& text, int32_t start, int32_t end)
{
    while (end > start && IsTextBlank(text[end - 1]))
        --end;
    return end;
}

constexpr double Pi = 3.14159265358979323846;

int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// base moved by delta pixels (rounded), kept within the 32-bit range.
int32_t Offset(int32_t base, double delta)
{
    // The rounded delta is clamped before the sum, so the 64-bit addition cannot overflow.
    return Clamp32(int64_t(base) + std::clamp<int64_t>(Round(delta), INT32_MIN, INT32_MAX));
}

} // namespace

bool TTextFormator::SetupFont(TCanvas* dc, bool useSizeAsFontSize, bool scaled, double size)
{
    if (!dc)
        return false;
    const TFont& font = dc->Font();
    // Metrics are looked up again only when the canvas font has changed. The canvas is taken even
    // when the font proves unusable.
    if (!FMetrics || !(font == FLogFont)) {
        FLogFont = font;
        FMetrics = &FontMetrics(font);
        FValid = FMetrics->IsValid() && IsOutlineFont(font);
    }
    FDC = dc;
    if (!FValid)
        return false;
    FEmSquare = FMetrics->EmSquare();
    // With the size as font size, scale turns em-square units into pixels: an em square of 2048
    // and a size of 16 give 0.0078125.
    const double scale = useSizeAsFontSize ? size / FEmSquare : size;
    // Rejects zero, negative, NaN and infinite scales, including those an em square of zero
    // produces.
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    FScale = scale;
    FLineHeight = FMetrics->Height();
    FLineSpacing = FMetrics->Height() + FMetrics->ExternalLeading();
    if (scaled) {
        // Rounds each line step up to a whole pixel and back into design units: a height of 2355
        // at 0.0078125 is 18.4 pixels, then 19, stored as 2432.
        auto wholePixels = [scale](double value) { return double(Round(std::trunc(value * scale + 1) / scale)); };
        FLineHeight = wholePixels(FLineHeight);
        FLineSpacing = wholePixels(FLineSpacing);
    }
    return true;
}

const TCharWidths& TTextFormator::Widths(QChar c) const
{
    static const TCharWidths none;
    return FMetrics ? FMetrics->Widths(c.unicode()) : none;
}

int32_t TTextFormator::Advance(QChar c) const { return c.unicode() > 31 ? Widths(c).Advance : 0; }

bool TTextFormator::NextLine(const QString& text, int32_t& pos, double maxWidth, bool wordWrap, TTextLineRange& line)
{
    const int32_t n = int32_t(text.size());
    while (true) {
        // Stops at pos -1 (set after the last line), at a position past the text, or for empty
        // text.
        if (n == 0 || pos < 0 || pos > n)
            return false;
        if (!wordWrap) {
            int32_t end = pos;
            while (end < n && !IsTextLineBreak(text[end]))
                ++end;
            line = {pos, TrimTrailingBlanks(text, pos, end)};
            // Trailing blanks are left off the line, and the next line starts after the break.
            pos = end < n ? AfterBreak(text, end) : -1;
            return true;
        }

        const bool paragraphStart = pos == 0 || IsTextLineBreak(text[pos - 1]);
        int32_t start = pos;
        // Leading blanks of a wrapped line are skipped and are not part of it.
        while (start < n && IsTextBlank(text[start]))
            ++start;
        if (start == n || IsTextLineBreak(text[start])) {
            if (paragraphStart) { // an empty (or blank) paragraph is one empty line
                line = {start, start};
                pos = start < n ? AfterBreak(text, start) : -1;
                return true;
            }
            // Only blanks were left after a wrapped line: the paragraph is done.
            if (start == n)
                return false;
            // Only blanks lie between a wrapped line and a break, so the break is consumed here
            // and adds no empty line.
            pos = AfterBreak(text, start);
            continue;
        }

        // Words one at a time, each with the blanks after it. The advances are
        // summed as the line grows; a line's width is that sum plus the C space
        // of its last character (never a blank), as MeasureLine gives it.
        int32_t end = start;
        int32_t next = start;
        double width = 0;
        int64_t advances = 0;
        while (next < n && !IsTextLineBreak(text[next])) {
            int32_t wordEnd = next;
            while (wordEnd < n && !IsTextBlank(text[wordEnd]) && !IsTextLineBreak(text[wordEnd]))
                ++wordEnd;
            // Summing from the previous word's end also adds the blanks between the words.
            for (int32_t i = end; i < wordEnd; ++i)
                advances += Advance(text[i]);
            end = wordEnd;
            width = double(advances + Widths(text[end - 1]).C);
            next = wordEnd;
            while (next < n && IsTextBlank(text[next]))
                ++next;
            // The word that reaches maxWidth stays in, and a line exactly as wide as maxWidth is
            // kept whole.
            if (width >= maxWidth)
                break;
        }
        if (width > maxWidth) {
            // Back to the last blank or hyphen at which the line fits; when none
            // fits, the last one there is (the line still overflows, but less).
            // One pass along the line, each place's width (as MeasureLine gives
            // it) taken from running sums: trying the places one by one stays
            // linear however long the word. The last place that fits wins.
            int64_t sum = 0, solidSum = 0;       // advances up to here / up to the last non-blank
            int32_t lastInk = -1, solidInk = -1; // last character that is no control code (idem)
            int32_t solidEnd = start;            // the place with trailing blanks dropped
            // For "aaaa bbbb cccc", with advances of 1, no C spaces and maxWidth 10, the words sum
            // to 14. The blank at 4 gives a place of width 4 and the blank at 9 one of width 9;
            // both fit, so the line is "aaaa bbbb" and the next one starts at 10.
            int32_t lastCut = -1, lastNext = -1, fitCut = -1, fitNext = -1;
            auto widthOf = [this, &text](int64_t advances, int32_t ink) {
                return double(advances + (ink >= 0 ? Widths(text[ink]).C : 0));
            };
            for (int32_t k = start; k < end; ++k) {
                const QChar ch = text[k];
                const bool hyphen = ch == u'-';
                if (k > start && (hyphen || IsTextBlank(ch))) {
                    // A hyphen stays on the line; blanks before the place are dropped.
                    const int32_t cut = hyphen ? k + 1 : solidEnd;
                    // A place after a hyphen counts the hyphen's advance and its C space; a place
                    // at a blank uses the sums up to the last non-blank.
                    const int64_t advances = hyphen ? sum + (ch.unicode() > 31 ? Widths(ch).Advance : 0) : solidSum;
                    const int32_t ink = hyphen ? k : solidInk;
                    if (cut > start) {
                        lastCut = cut;
                        // The next line resumes just past the place; after a blank, the next call
                        // skips any further blanks itself.
                        lastNext = k + 1;
                        if (widthOf(advances, ink) <= maxWidth) {
                            fitCut = cut;
                            fitNext = k + 1;
                        }
                    }
                }
                if (ch.unicode() > 31) {
                    sum += Widths(ch).Advance;
                    lastInk = k;
                }
                if (!IsTextBlank(ch)) {
                    solidEnd = k + 1;
                    solidSum = sum;
                    solidInk = lastInk;
                }
            }
            if (fitCut >= 0) {
                line = {start, fitCut};
                pos = fitNext;
                return true;
            }
            if (lastCut >= 0) {
                line = {start, lastCut};
                pos = lastNext;
                return true;
            }
        }
        // Reached when the line fits, or when no blank or hyphen offers a place, as for one long
        // word, which then overflows.
        line = {start, end};
        // The next line starts after a break that follows the blanks, at the next word, or nowhere
        // (-1) at the text's end.
        if (next < n && IsTextLineBreak(text[next]))
            pos = AfterBreak(text, next);
        else
            pos = next < n ? next : -1;
        return true;
    }
}

double TTextFormator::MeasureLine(const QString& text, int32_t start, int32_t end)
{
    start = std::max(start, 0);
    end = std::min(end, int32_t(text.size()));
    int64_t sum = 0;
    int32_t first = -1, last = -1;
    for (int32_t i = start; i < end; ++i) {
        // Control codes are skipped, so they neither widen the line nor supply its A and C spaces.
        if (text[i].unicode() <= 31)
            continue;
        sum += Widths(text[i]).Advance;
        if (first < 0)
            first = i;
        last = i;
    }
    FLastA = first >= 0 ? Widths(text[first]).A : 0;
    FLastC = last >= 0 ? Widths(text[last]).C : 0;
    // An empty range, or one of control codes only, measures 0.
    FLastWidth = double(sum + FLastC);
    FLastSpacing = FLineSpacing;
    return FLastWidth;
}

TTextExtent TTextFormator::MeasureText(const QString& text, bool wordWrap, double maxWidth, bool inDesignUnits)
{
    TTextExtent extent;
    int32_t pos = 0;
    TTextLineRange line;
    const int32_t limit = int32_t(text.size()) + 1; // NextLine consumes something per line
    // Stops after at most limit + 1 lines, which bounds the loop.
    while (extent.LineCount <= limit && NextLine(text, pos, maxWidth, wordWrap, line)) {
        extent.Width = std::max(extent.Width, MeasureLine(text, line.Start, line.End));
        extent.Height += FLineSpacing;
        ++extent.LineCount;
    }
    // Text that yields no line still measures one line spacing high.
    if (extent.LineCount == 0)
        extent.Height = FLineSpacing;
    if (!inDesignUnits) {
        extent.Width = double(Round(extent.Width * FScale));
        extent.Height = double(Round(extent.Height * FScale));
    }
    return extent;
}

double TTextFormator::SplitWords(const QString& text, int32_t start, int32_t end, bool inPixels)
{
    FWords.clear();
    start = std::max(start, 0);
    end = std::min(end, int32_t(text.size()));
    // Each word after the first needs a blank before it, so (length + 1) / 2 bounds the word
    // count.
    FWords.reserve(size_t(std::max(0, (end - start + 1) / 2)));
    double total = 0;
    int32_t i = start;
    while (i < end) {
        while (i < end && IsTextBlank(text[i]))
            ++i;
        if (i >= end)
            break;
        int32_t wordEnd = i;
        while (wordEnd < end && !IsTextBlank(text[wordEnd]))
            ++wordEnd;
        // MeasureLine also overwrites the FLast fields with this word's measures.
        double width = MeasureLine(text, i, wordEnd);
        if (inPixels)
            width = double(Round(width * FScale));
        FWords.push_back({i, wordEnd, width});
        total += width;
        i = wordEnd;
    }
    // The total leaves the blanks out; FormatText spreads the rest of the line between the words.
    return total;
}

void TTextFormator::DrawTextLine(int32_t x, int32_t y, const QString& text, int32_t start, int32_t count)
{
    if (!FDC || !FValid)
        return;
    start = std::max(start, 0);
    // The count is clipped to the text's end, and nothing is drawn for an empty range.
    count = std::min(count, int32_t(text.size()) - start);
    if (count <= 0)
        return;
    FDx.resize(size_t(count));
    double sum = 0;
    int64_t previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += Advance(text[start + i]);
        // Each step is taken between rounded running positions, so rounding errors do not add up:
        // advances of 1000 at 0.0078125 land at 8, 16 and 23 pixels, giving steps of 8, 8 and 7.
        const int64_t position = Round(sum * FScale);
        FDx[size_t(i)] = Clamp32(position - previous);
        previous = position;
    }
    const uint32_t savedAlign = FDC->TextAlign();
    TScopeGuard restoreAlign([this, savedAlign] { FDC->SetTextAlign(savedAlign); });
    // Left-top alignment makes x and y the line's top-left corner; the guard restores the canvas's
    // alignment afterwards.
    FDC->SetTextAlign(TA_LEFT | TA_TOP);
    FDC->ExtTextOut(x, y, 0, nullptr, text.mid(start, count), FDx.data());
}

void TTextFormator::FormatText(const TRect& rect, const QString& text, int32_t angle, double maxWidth, bool justify,
    int32_t layout, int32_t alignment, bool wordWrap)
{
    if (!FDC || !FValid || text.isEmpty())
        return;
    // A maxWidth below 1 stands for the rect's width, in design units.
    if (maxWidth < 1)
        maxWidth = rect.Width() / FScale;

    double s = 0, c = 1;
    TPoint start = rect.TopLeft();
    QPointF down(0, rect.Height() / FScale); // block's top-left to bottom-left, design units
    // theta is the angle negated and brought into 0..359: 90 gives 270, and -30 gives 30.
    const int32_t theta = ((-(angle % 360)) % 360 + 360) % 360;
    if (theta != 0) {
        s = std::sin(theta * Pi / 180);
        c = std::cos(theta * Pi / 180);
        const double hw = rect.Width() / 2.0, hh = rect.Height() / 2.0;
        const QPointF corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        QPointF turned[4];
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (int i = 0; i < 4; ++i) {
            turned[i] = {corners[i].x() * c - corners[i].y() * s, corners[i].y() * c + corners[i].x() * s};
            minX = i ? std::min(minX, turned[i].x()) : turned[i].x();
            maxX = i ? std::max(maxX, turned[i].x()) : turned[i].x();
            minY = i ? std::min(minY, turned[i].y()) : turned[i].y();
            maxY = i ? std::max(maxY, turned[i].y()) : turned[i].y();
        }
        if (maxX - minX <= 0 || maxY - minY <= 0)
            return;
        // k shrinks the turned rect until its bounding box fits the rect: a square turned by 45
        // degrees spans its side times 1.414, so k is about 0.707.
        const double k = 2 * std::min(hw / (maxX - minX), hh / (maxY - minY));
        const double cx = (double(rect.Left) + rect.Right) / 2, cy = (double(rect.Top) + rect.Bottom) / 2;
        TPoint block[4];
        for (int i = 0; i < 4; ++i)
            block[i] = {Clamp32(Round(turned[i].x() * k + cx)), Clamp32(Round(turned[i].y() * k + cy))};
        if (layout != tlCenter) {
            const int32_t phi = layout == tlBottom ? (theta + 180) % 360 : theta;
            int32_t bl = block[0].X, bt = block[0].Y, br = block[0].X, bb = block[0].Y;
            for (const TPoint& p : block) {
                bl = std::min(bl, p.X);
                br = std::max(br, p.X);
                bt = std::min(bt, p.Y);
                bb = std::max(bb, p.Y);
            }
            // For phi below 180 the block is pushed against the rect's right and bottom edges,
            // otherwise against its left and top. Bottom layout adds half a turn to phi, which
            // flips that choice.
            const int64_t dx = phi < 180 ? int64_t(rect.Right) - br : int64_t(rect.Left) - bl;
            const int64_t dy = phi < 180 ? int64_t(rect.Bottom) - bb : int64_t(rect.Top) - bt;
            for (TPoint& p : block)
                p = {Clamp32(p.X + dx), Clamp32(p.Y + dy)};
        }
        // The line width shrinks with the block. start becomes the block's turned top-left corner,
        // and down its left edge in design units.
        maxWidth = double(Round(maxWidth * k));
        start = block[0];
        down = QPointF((block[3].X - block[0].X) / FScale, (block[3].Y - block[0].Y) / FScale);
    }

    if (layout == tlCenter || layout == tlBottom) {
        const double h = MeasureText(text, wordWrap, maxWidth, true).Height;
        // m runs from the block's top to where the text's top must sit for its last line to meet
        // the bottom, and is halved for centring. Unturned, a block 10000 units high holding 6000
        // units of text gives 4000, or 2000 when centred.
        double mx = down.x() + h * s, my = down.y() - h * c;
        if (layout == tlCenter) {
            mx /= 2;
            my /= 2;
        }
        start = {Offset(start.X, mx * FScale), Offset(start.Y, my * FScale)};
    }

    auto drawAt = [&](double x, double y, int32_t from, int32_t count) {
        DrawTextLine(Offset(start.X, x * FScale), Offset(start.Y, y * FScale), text, from, count);
    };
    // Lines run along (c, s), and each one steps one line spacing across that direction.
    const QPointF lineAdvance(-FLineSpacing * s, FLineSpacing * c);
    QPointF origin(0, 0);
    int32_t pos = 0;
    TTextLineRange line;
    int32_t lines = 0;
    const int32_t limit = int32_t(text.size()) + 1;
    while (lines++ <= limit && NextLine(text, pos, maxWidth, wordWrap, line)) {
        if (justify) {
            const double total = SplitWords(text, line.Start, line.End, false);
            const size_t count = FWords.size();
            // The space left over is shared evenly between the gaps, and the last word is set
            // flush with maxWidth. A single word stays at the line's start.
            const double gap = count >= 2 ? (maxWidth - total) / double(count - 1) : 0;
            double offset = 0;
            for (size_t i = 0; i < count; ++i) {
                const TTextWordInfo& w = FWords[i];
                const double at = (i + 1 == count && count >= 2) ? maxWidth - w.Width : offset;
                drawAt(origin.x() + at * c, origin.y() + at * s, w.Start, w.End - w.Start);
                offset += w.Width + gap;
            }
        } else if (line.End > line.Start) {
            const double width = MeasureLine(text, line.Start, line.End);
            double a = 0;
            // Right alignment ends the line at maxWidth, and centring splits the space left over.
            if (alignment == taRightJustify)
                a = maxWidth - width;
            else if (alignment == taCenter)
                a = (maxWidth - width) / 2;
            drawAt(origin.x() + a * c, origin.y() + a * s, line.Start, line.End - line.Start);
        }
        // Every line, empty ones included, moves the origin on by one line spacing.
        origin += lineAdvance;
    }
}

} // namespace varnex
