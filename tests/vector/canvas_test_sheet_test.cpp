// Draws the canvas test sheet: every pen, pen mode, brush, gradient, figure,
// font, bitmap fill, alpha blend and editor cursor on one picture, for a reader
// to look at. The sheet is written to the file named by VARNEX_TEST_SHEET
// (to renew tests/data/canvas_test_sheet.png, the committed copy), else beside
// the test and compared with the committed copy. The test also checks that the
// sheet comes out the same twice over.
#include "vector/editor_cursors.h"
#include "vector/paint_utils.h"

#include "platform/fonts.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// Size of the sheet in pixels. Headings rule across the full width less 10 px on each side, and
// the tolerance at the end of the test divides the pixel count, 1000 × 1420 = 1,420,000, by 5000.
constexpr int SheetWidth = 1000;
constexpr int SheetHeight = 1420;

// Draws 11 px black Arial text with a clear brush, so the text does not paint a box. SaveState and
// RestoreState leave the caller's font, brush and alignment as they were, because DrawSheet sets
// only some fields before each figure.
void Label(TCanvas& c, int x, int y, const QString& text)
{
    c.SaveState();
    c.Font().Name = "Arial";
    c.Font().Height = -11;
    c.Font().Style = 0;
    c.Font().Orientation = 0;
    c.Font().Color = clBlack;
    c.Brush().Style = bsClear;
    // With top-left alignment, (x, y) is the corner of the text box. Callers place a label at the
    // top of a cell and start the figure about 14 px below it.
    c.SetTextAlign(TA_LEFT | TA_TOP);
    c.TextOut(x, y, text);
    c.RestoreState();
}

// Draws a bold navy title at x = 10 and a 1 px navy rule 19 px below it. Callers then add 26 or 28
// to y, so the next row starts below the rule. Orientation is not set here, so a section that
// rotates text must reset it before the next heading.
void Heading(TCanvas& c, int y, const QString& text)
{
    c.SaveState();
    c.Font().Name = "Arial";
    c.Font().Height = -15;
    c.Font().Style = fsBold;
    c.Font().Color = clNavy;
    c.Brush().Style = bsClear;
    c.TextOut(10, y, text);
    // The pen is reset before its colour is set, so a width, style or mode such as pmXor left by
    // the previous section cannot change the rule.
    c.Pen() = TPen();
    c.Pen().Color = clNavy;
    c.MoveTo(10, y + 19);
    c.LineTo(SheetWidth - 10, y + 19);
    c.RestoreState();
}

// Background with coloured stripes so that modes and transparency show.
void Stripes(TCanvas& c, const TRect& r)
{
    const TColor colours[] = {clRed, clYellow, clLime, clAqua, clBlue, clFuchsia, clWhite, clBlack};
    c.SaveState();
    // Integer division can leave a remainder, so the last stripe runs to r.Right. For a width of
    // 52, w = 6 and the eighth stripe spans 42 to 52, 10 px wide. For a width of 112 every stripe
    // is 14 px.
    int n = 8, w = r.Width() / n;
    for (int i = 0; i < n; ++i) {
        c.Brush().Color = colours[i];
        c.Brush().Style = bsSolid;
        c.FillRect(Rect(r.Left + i * w, r.Top, i == n - 1 ? r.Right : r.Left + (i + 1) * w, r.Bottom));
    }
    c.RestoreState();
}

// Each pass sets red on the main diagonal, blue on the other diagonal and green on the top row.
// Green is written last in each pass, and (7,0) is turned green again in the final pass. The whole
// top row therefore ends green, so the pattern is not symmetric top to bottom.
TBitmap PatternBitmap()
{
    TBitmap bmp(8, 8);
    bmp.Fill(clWhite);
    for (int i = 0; i < 8; ++i) {
        bmp.SetPixel(i, i, clRed);
        bmp.SetPixel(7 - i, i, clBlue);
        bmp.SetPixel(i, 0, clGreen);
    }
    return bmp;
}

// Colours the pixels inside an ellipse centred on (12, 8) and leaves the rest fuchsia. The test
// uses integer division. At x = 0, dx² / 4 = 36, so only rows 7 to 9 (dy² ≤ 1) reach the left
// edge, and row 0 (dy² = 64) stays fuchsia. Every channel stays within 0..255: red falls to 71,
// green rises to 210 and blue to 155.
TBitmap PictureBitmap()
{
    TBitmap bmp(24, 16);
    bmp.Fill(clFuchsia); // the transparent colour
    QImage& img = bmp.Image();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            int dx = x - 12, dy = y - 8;
            if (dx * dx / 4 + dy * dy < 40)
                img.setPixel(x, y, qRgb(255 - x * 8, 60 + y * 10, 40 + x * 5));
        }
    // Set after drawing, so only the untouched fuchsia pixels match it. DrawSheet draws the bitmap
    // both as built and through a copy that also has SetTransparent(true).
    bmp.SetTransparentColor(clFuchsia);
    return bmp;
}

void DrawSheet(TCanvas& c)
{
    // A Format_RGB32 QImage starts uninitialised, so the whole sheet is painted first. Otherwise
    // the two drawings compared by the test could differ in pixels no figure covers.
    c.Brush().Color = clWhite;
    c.FillRect(Rect(0, 0, SheetWidth, SheetHeight));
    c.Font().Name = "Arial";
    c.Font().Height = -20;
    c.Font().Style = fsBold;
    c.Brush().Style = bsClear;
    c.TextOut(10, 8, "Varnex canvas test sheet");
    // Only the style is reset. The name and the 20 px height stay on the canvas until a later
    // section replaces the font.
    c.Font().Style = 0;

    // ------------------------------------------------------------ pens
    int y = 40;
    Heading(c, y, "Pen styles (1 px), widths, geometric dashes, caps, joins, inside frame (red: the rectangle)");
    y += 28;
    const char* styleNames[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
    // s is both the enum value and the index into styleNames, so the names must follow the enum
    // order from 0. The last cell ends at 10 + 6 × 140 + 120 = 970, inside the sheet.
    for (int s = psSolid; s <= psInsideFrame; ++s) {
        int x = 10 + s * 140;
        Label(c, x, y, styleNames[s]);
        c.Pen() = TPen();
        c.Pen().Style = TPenStyle(s);
        c.Brush().Style = bsClear;
        c.MoveTo(x, y + 18);
        c.LineTo(x + 120, y + 18);
        c.Brush().Color = clYellow;
        c.Brush().Style = bsSolid;
        c.Rectangle(x, y + 26, x + 120, y + 56); // dash gaps take the brush colour
    }
    y += 66;
    for (int i = 0; i < 6; ++i) {
        const int widths[] = {1, 2, 3, 5, 8, 12};
        int x = 10 + i * 160;
        Label(c, x, y, QStringLiteral("width %1").arg(widths[i]));
        c.Pen() = TPen();
        c.Pen().Width = widths[i];
        c.Pen().Color = clNavy;
        c.MoveTo(x + 5, y + 30);
        c.LineTo(x + 140, y + 20);
    }
    y += 44;
    // Only the four dashed styles are drawn, in 240 px cells starting from psDash. Each label
    // picks its name from styleNames by the same enum value.
    for (int s = psDash; s <= psDashDotDot; ++s) {
        int x = 10 + (s - psDash) * 240;
        Label(c, x, y, QStringLiteral("geometric 4 px %1").arg(styleNames[s]));
        c.Pen() = TPen();
        c.Pen().Width = 4;
        c.Pen().Geometric = true;
        c.Pen().Style = TPenStyle(s);
        c.Pen().Color = clMaroon;
        c.Brush().Style = bsClear;
        c.MoveTo(x + 5, y + 22);
        c.LineTo(x + 220, y + 22);
    }
    y += 36;
    const char* capNames[] = {"pecFlat", "pecSquare", "pecRound"};
    const char* joinNames[] = {"pjBevel", "pjMiter", "pjRound"};
    // The red vertical marks sit at the two end points of each teal line. They show how far each
    // end cap reaches past its end point, compared with pecFlat.
    for (int i = 0; i < 3; ++i) {
        int x = 10 + i * 150;
        Label(c, x, y, capNames[i]);
        c.Pen() = TPen();
        c.Pen().Width = 11;
        c.Pen().Geometric = true;
        c.Pen().EndCap = TPenEndCap(i);
        c.Pen().Color = clTeal;
        c.MoveTo(x + 20, y + 30);
        c.LineTo(x + 110, y + 30);
        c.Pen() = TPen();
        c.Pen().Color = clRed;
        c.MoveTo(x + 20, y + 20);
        c.LineTo(x + 20, y + 41);
        c.MoveTo(x + 110, y + 20);
        c.LineTo(x + 110, y + 41);
    }
    for (int i = 0; i < 3; ++i) {
        int x = 470 + i * 130;
        Label(c, x, y, joinNames[i]);
        c.Pen() = TPen();
        c.Pen().Width = 11;
        c.Pen().Geometric = true;
        c.Pen().EndCap = pecFlat;
        c.Pen().Join = TPenJoin(i);
        c.Pen().Color = clPurple;
        // A three-point V, so the join style shows at the middle vertex only. The flat cap keeps
        // the open ends alike across the three cells.
        const TPoint v[] = {{x + 10, y + 48}, {x + 50, y + 18}, {x + 90, y + 48}};
        c.Polyline(v, 3);
    }
    y += 58;
    for (int i = 0; i < 4; ++i) {
        const int widths[] = {3, 6, 9, 14};
        int x = 10 + i * 160;
        c.Pen() = TPen();
        c.Pen().Width = widths[i];
        // The silver fills use the brush's default style. The red outline is drawn afterwards, one
        // pixel outside the figures' bounds, so green appearing beyond it means a stroke left the
        // frame.
        c.Pen().Style = psInsideFrame;
        c.Pen().Color = clGreen;
        c.Brush().Color = clSilver;
        c.Rectangle(x, y + 16, x + 70, y + 56);
        c.Ellipse(x + 76, y + 16, x + 146, y + 56);
        c.Pen() = TPen();
        c.Pen().Color = clRed;
        c.Brush().Style = bsClear;
        c.Rectangle(x - 1, y + 15, x + 71, y + 57);
        Label(c, x, y, QStringLiteral("inside frame %1 px").arg(widths[i]));
    }

    // ------------------------------------------------------------ pen modes
    y += 66;
    Heading(c, y, "Pen modes: a 6 px line in clNavy over stripes, then XOR twice (restored)");
    y += 26;
    const char* modeNames[] = {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
        "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor",
        "pmNotXor"};
    // Sixteen modes in two rows of eight: col = m % 8 and row = m / 8. The index m reaches
    // modeNames directly, so the enum is taken to run from 0 in the listed order.
    for (int m = pmBlack; m <= pmNotXor; ++m) {
        int col = m % 8, row = m / 8;
        int x = 10 + col * 122, yy = y + row * 46;
        Stripes(c, Rect(x, yy + 14, x + 112, yy + 40));
        Label(c, x, yy, modeNames[m]);
        c.Pen() = TPen();
        c.Pen().Width = 6;
        c.Pen().Color = clNavy;
        c.Pen().Mode = TPenMode(m);
        c.MoveTo(x + 4, yy + 27);
        c.LineTo(x + 108, yy + 27);
    }
    // Advances past the two 46 px rows of mode cells.
    y += 92;
    Stripes(c, Rect(10, y, 330, y + 24));
    // Both passes draw the same strokes with pmXor, so every touched pixel is XORed twice. The pen
    // is reset at the start of each pass, so the second stroke matches the first exactly.
    for (int pass = 0; pass < 2; ++pass) {
        c.Pen() = TPen();
        c.Pen().Mode = pmXor;
        c.Pen().Color = clWhite;
        c.Pen().Width = 3;
        c.Brush().Style = bsClear;
        c.Rectangle(20, y + 4, 320, y + 20);
        c.DrawFocusRect(Rect(14, y + 2, 326, y + 22));
    }
    Label(c, 340, y + 6, "XOR rectangle and focus rectangle drawn twice: the stripes are whole again");

    // ------------------------------------------------------------ brushes
    y += 34;
    Heading(c, y, "Brushes over a light background (hatches keep the background), bitmap pattern");
    y += 26;
    const char* brushNames[] = {
        "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
    // Static, so the bitmap is built once and both DrawSheet calls in the test fill with the same
    // object.
    static const TBitmap pattern = PatternBitmap();
    // Nine cells: b = 0..7 casts to the brush styles in enum order, and b = 8 fills with the
    // bitmap. The last cell ends at 10 + 8 × 108 + 100 = 974.
    for (int b = 0; b <= 8; ++b) {
        int x = 10 + b * 108;
        c.Pen() = TPen();
        // Resetting the brush each pass drops the style, colour and bitmap of the previous cell
        // before the background fill.
        c.Brush() = TBrush();
        c.Brush().Color = 0xE0F0FF;
        c.FillRect(Rect(x, y + 14, x + 100, y + 60));
        if (b < 8) {
            c.Brush().Style = TBrushStyle(b);
            c.Brush().Color = clBlue;
            Label(c, x, y, brushNames[b]);
        } else {
            c.Brush().Bitmap = pattern;
            Label(c, x, y, "bitmap 8 x 8");
        }
        c.Rectangle(x + 6, y + 20, x + 94, y + 54);
    }

    // ------------------------------------------------------------ gradients
    y += 72;
    Heading(c, y, "Gradients (FillGradient) from clYellow to clMaroon; last: equal colours");
    y += 26;
    const char* gradNames[] = {"gsHorizontal", "gsVertical", "gsSquare", "gsElliptic", "gsTopLeft", "gsTopRight",
        "gsBottomLeft", "gsBottomRight"};
    for (int g = 0; g <= 8; ++g) {
        int x = 10 + g * 108;
        TRect r = Rect(x, y + 14, x + 100, y + 74);
        // The clip limits anything FillGradient paints to the cell. RestoreState removes the clip
        // before the label, which lies above the cell.
        c.SaveState();
        c.IntersectClipRect(r);
        if (g < 8)
            FillGradient(c, r, TGradientStyle(g), pmCopy, clYellow, clMaroon);
        else
            FillGradient(c, r, gsElliptic, pmCopy, clTeal, clTeal);
        c.RestoreState();
        Label(c, x, y, g < 8 ? gradNames[g] : "equal colours");
    }

    // ------------------------------------------------------------ figures
    y += 86;
    Heading(c, y, "Figures: rectangle, round rectangle, ellipse, arc, pie, chord, polygons, Bezier, path clip");
    y += 26;
    c.Pen() = TPen();
    c.Pen().Width = 2;
    c.Brush() = TBrush();
    c.Brush().Color = 0xB0E0B0;
    int x = 10;
    c.Rectangle(x, y, x + 90, y + 70);
    c.RoundRect(x + 100, y, x + 190, y + 70, 30, 30);
    c.Ellipse(x + 200, y, x + 290, y + 70);
    // The arc, pie and chord share one 90 × 70 box shape. Each is given the right-middle point and
    // the top-middle point of its box as the two end points.
    c.Arc(x + 300, y, x + 390, y + 70, x + 390, y + 35, x + 345, y);
    c.Pie(x + 400, y, x + 490, y + 70, x + 490, y + 35, x + 445, y);
    c.Chord(x + 500, y, x + 590, y + 70, x + 590, y + 35, x + 445 + 100, y);
    // A five-point star with crossing edges, filled once under alternate and, 90 px to the right,
    // once under winding. Under alternate the inner pentagon is left unfilled.
    const TPoint star[] = {{650, y}, {677, y + 70}, {610, y + 25}, {690, y + 25}, {623, y + 70}};
    c.SetPolyFillMode(pfmAlternate);
    c.Polygon(star, 5);
    TPoint star2[5];
    for (int i = 0; i < 5; ++i)
        star2[i] = {star[i].X + 90, star[i].Y};
    c.SetPolyFillMode(pfmWinding);
    c.Polygon(star2, 5);
    c.SetPolyFillMode(pfmAlternate);
    const TPoint bez[] = {{790, y + 70}, {800, y - 20}, {880, y + 90}, {890, y}};
    c.PolyBezier(bez, 4);
    // A path used as a clip: stripes inside an ellipse and a triangle.
    c.SaveState();
    // Between BeginPath and EndPath the ellipse and triangle are recorded into the path rather
    // than painted. The triangle's apex lies inside the ellipse, so the two shapes overlap.
    c.BeginPath();
    c.Ellipse(900, y, 990, y + 40);
    const TPoint tri[] = {{945, y + 30}, {990, y + 70}, {900, y + 70}};
    c.Polygon(tri, 3);
    c.EndPath();
    // The fill mode is set before SelectClipPath. Under alternate, the area where the ellipse and
    // triangle overlap would count as outside the path.
    c.SetPolyFillMode(pfmWinding);
    // rcCopy makes the path the whole clip. The Stripes call spans the full 72 px cell, and the
    // clip cuts it to the two shapes until RestoreState.
    c.SelectClipPath(rcCopy);
    Stripes(c, Rect(900, y, 990, y + 72));
    c.RestoreState();
    Label(c, 610, y + 74, "alternate        winding");
    Label(c, 900, y + 74, "path clip");

    // ------------------------------------------------------------ text
    y += 92;
    Heading(c, y, "Text: mapped faces, styles, alignment, wrapping, rotation");
    y += 26;
    // Each line is followed by a silver outline of its TextExtent. This shows whether the measured
    // size of the substituted face fits the text drawn.
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "Tahoma"};
    for (int i = 0; i < 5; ++i) {
        c.Font() = TFont();
        c.Font().Name = faces[i];
        c.Font().Height = -15;
        c.Brush().Style = bsClear;
        QString text = QStringLiteral("%1 -> %2: Схема 0123 AaBbWw").arg(faces[i], SubstituteFontFace(faces[i]));
        c.TextOut(10, y + i * 20, text);
        TSize ext = c.TextExtent(text);
        c.Pen() = TPen();
        c.Pen().Color = clSilver;
        c.Brush().Style = bsClear;
        c.Rectangle(10, y + i * 20, 10 + ext.cx, y + i * 20 + ext.cy);
    }
    // A fresh TFont leaves the name at its default. Only height and style are set for the style
    // samples.
    c.Font() = TFont();
    c.Font().Height = -16;
    const TFontStyles styles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut, fsBold | fsItalic};
    const char* styleTexts[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut", "bold italic"};
    for (int i = 0; i < 5; ++i) {
        c.Font().Style = styles[i];
        c.Brush().Style = bsSolid;
        c.Brush().Color = i % 2 ? clYellow : clAqua; // opaque background under the text
        // Three per row, 150 px apart and 24 px down for the rest: i = 3 lands at (520, y + 24)
        // and i = 4 at (670, y + 24).
        c.TextOut(520 + (i % 3) * 150, y + (i / 3) * 24, styleTexts[i]);
    }
    c.Font().Style = 0;
    c.Brush().Style = bsClear;
    const uint32_t aligns[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (int i = 0; i < 3; ++i) {
        // Three 110 × 52 boxes 120 px apart, from 520 to 870. DT_WORDBREAK wraps the sentence to
        // the box width, and DT_NOPREFIX keeps an ampersand from being taken as an underline mark.
        TRect box = Rect(520 + i * 120, y + 52, 630 + i * 120, y + 104);
        c.Pen() = TPen();
        c.Pen().Color = clGray;
        c.Rectangle(box);
        c.Font().Height = -12;
        c.DrawText("Wrapped text in a box, aligned", box, aligns[i] | DT_WORDBREAK | DT_NOPREFIX);
    }
    c.Font().Height = -16;
    // Orientation is in tenths of a degree: 900 is 90° and 450 is 45°.
    c.Font().Orientation = 900;
    c.TextOut(890, y + 100, "Rotated 90");
    c.Font().Orientation = 450;
    c.TextOut(920, y + 100, "45 deg");
    // Must return to 0 before the next Heading, which does not set Orientation itself.
    c.Font().Orientation = 0;

    // ------------------------------------------------------------ bitmaps
    y += 118;
    Heading(c, y, "Bitmap fills (tile, centre 200 %, stretch, masked tile), bitmaps drawn and masked, alpha blend");
    y += 26;
    static const TBitmap picture = PictureBitmap();
    // The first and fourth cells both use bdTile and differ only in the masked flag (i == 3). The
    // same 200 is passed to every cell, and only the centre cell's label names it.
    const TBitmapDisplay displays[] = {bdTile, bdCenter, bdStretch, bdTile};
    const char* displayNames[] = {"bdTile", "bdCenter 200 %", "bdStretch", "bdTile masked"};
    for (int i = 0; i < 4; ++i) {
        int bx = 10 + i * 130;
        TRect r = Rect(bx, y + 14, bx + 120, y + 84);
        c.Brush() = TBrush();
        c.Brush().Color = 0xE0E0E0;
        // The grey fill under each cell shows through wherever the fill leaves pixels unpainted,
        // as in the masked tile.
        c.FillRect(r);
        PaintBitmapFill(c, r, r, i == 3, 200, nullptr, displays[i], picture);
        Label(c, bx, y, displayNames[i]);
    }
    c.Draw(540, y + 20, picture);
    c.StretchDraw(Rect(580, y + 20, 652, y + 68), picture);
    // The first Draw uses the bitmap as built. This copy differs only in having
    // SetTransparent(true).
    TBitmap transparent = picture;
    transparent.SetTransparent(true);
    c.Draw(660, y + 20, transparent);
    Label(c, 540, y, "Draw, StretchDraw, transparent");
    // Alpha buffer at 0, 25, 50, 75 and 100 per cent transparency.
    for (int i = 0; i < 5; ++i) {
        int ax = 700 + i * 58;
        Stripes(c, Rect(ax, y + 14, ax + 52, y + 84));
        TAlphaBuffer buffer;
        // If BeginPaint returns false, no ellipse is drawn. The label is still drawn, so the cell
        // would then differ from the committed sheet.
        if (buffer.BeginPaint(&c, Rect(ax, y + 14, ax + 52, y + 84))) {
            // The pen and brush are set on the buffer's own canvas, not on c.
            buffer.Canvas()->Pen() = TPen();
            buffer.Canvas()->Brush().Color = clNavy;
            buffer.Canvas()->Ellipse(ax + 4, y + 24, ax + 48, y + 74);
            buffer.EndPaint(i * 25);
        }
        Label(c, ax, y, QStringLiteral("%1 %").arg(i * 25));
    }

    // ------------------------------------------------------------ cursors
    y += 98;
    Heading(c, y, "Editor cursors 1 to 18 (red dot: hot spot), on white and on grey");
    y += 26;
    const TEditorCursorInfo* table = EditorCursorTable();
    for (int i = 0; i < EditorCursorCount; ++i) {
        // Six cursors per row in 165 px cells, with rows 96 px apart.
        int cx = 10 + (i % 6) * 165, cy = y + (i / 6) * 96;
        // Converted to premultiplied ARGB for AlphaBlend. Only the top-left 32 × 32 of the image
        // is used as the source.
        QImage argb = EditorCursorImage(table[i].ResourceName).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        c.Pen() = TPen();
        c.Pen().Color = clSilver;
        for (int k = 0; k < 2; ++k) {
            c.Brush() = TBrush();
            c.Brush().Color = k ? clGray : clWhite;
            c.Rectangle(cx + k * 40, cy + 14, cx + 40 + k * 40, cy + 54);
            // The cursor is drawn at its own size, 4 px inside each 40 px box. The red pixel at
            // that same offset plus HotX, HotY marks the hot spot.
            c.AlphaBlend(Rect(cx + 4 + k * 40, cy + 18, cx + 36 + k * 40, cy + 50), argb, Rect(0, 0, 32, 32), 100);
            c.SetPixel(cx + 4 + k * 40 + table[i].HotX, cy + 18 + table[i].HotY, clRed);
        }
        // Twice the size, to see the drawing.
        c.Brush().Color = 0xF0F0F0;
        c.Rectangle(cx + 84, cy + 14, cx + 152, cy + 82);
        c.AlphaBlend(Rect(cx + 86, cy + 16, cx + 150, cy + 80), argb, Rect(0, 0, 32, 32), 100);
        c.Brush().Color = clRed;
        c.Brush().Style = bsSolid;
        // At twice the size the hot spot becomes a 2 × 2 square: from 86 + 2·HotX to 88 + 2·HotX,
        // and likewise down.
        c.FillRect(Rect(cx + 86 + 2 * table[i].HotX, cy + 16 + 2 * table[i].HotY, cx + 88 + 2 * table[i].HotX,
            cy + 18 + 2 * table[i].HotY));
        Label(c, cx, cy, QStringLiteral("%1 %2").arg(table[i].Number).arg(QString::fromLatin1(table[i].ResourceName)));
    }
}

} // namespace

TEST(TestSheet, DrawsTheSameSheetEveryTimeAndMatchesTheCommittedOne)
{
    QImage first(SheetWidth, SheetHeight, QImage::Format_RGB32);
    {
        // The canvas lives only inside the braces, so it is gone before the image is compared or
        // saved.
        TQtCanvas canvas(&first);
        DrawSheet(canvas);
    }
    QImage second(SheetWidth, SheetHeight, QImage::Format_RGB32);
    {
        TQtCanvas canvas(&second);
        DrawSheet(canvas);
    }
    // Two fresh images are drawn the same way, so any difference comes from the drawing itself.
    EXPECT_EQ(first, second) << "no antialiasing, no randomness: painting is repeatable";

    // VARNEX_TEST_SHEET=<file> writes the sheet there (to renew the committed
    // copy); otherwise it is written beside the test for a person to look at
    // and compared with the committed copy.
    const QString target = qEnvironmentVariable("VARNEX_TEST_SHEET");
    // A renewal run saves the sheet and returns without comparing it with the old copy. It still
    // fails if the file cannot be written.
    if (!target.isEmpty()) {
        EXPECT_TRUE(first.save(target, "PNG")) << target.toStdString();
        return;
    }
    // Saved to the working directory whether or not the later comparison passes.
    const QString shot = QDir::current().filePath(QStringLiteral("canvas_test_sheet.png"));
    EXPECT_TRUE(first.save(shot, "PNG")) << shot.toStdString();

    // VARNEX_TEST_DATA is a string literal macro, joined with the file name at compile time.
    const QString committedPath = QStringLiteral(VARNEX_TEST_DATA "/canvas_test_sheet.png");
    // Converting to RGB32 lets the loop below read both images' rows as QRgb. If the file is
    // missing, the image stays null and the assert stops the test.
    const QImage committed = QImage(committedPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(committed.isNull()) << committedPath.toStdString();
    // The loop reads each committed row with first's width, so the sizes must match before it
    // runs.
    ASSERT_EQ(committed.size(), first.size());
    // Tolerance: a pixel differs when a channel is off by more than 24; at
    // most 1 pixel in 5000 may differ (about 280 of the sheet's 1.42 million),
    // room for a glyph hinted one pixel over, none for a missing figure.
    constexpr int ChannelTolerance = 24;
    // For this sheet: 1000 × 1420 / 5000 = 284 pixels.
    const int64_t allowed = int64_t(first.width()) * first.height() / 5000;
    int64_t differing = 0;
    // Starts white and marks each differing pixel red, so the saved diff shows where the sheets
    // part.
    QImage diff(first.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(committed.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            // One channel beyond the tolerance is enough. Against (200, 100, 50), the pixel (220,
            // 130, 50) counts because green is off by 30.
            if (std::abs(qRed(a[x]) - qRed(b[x])) > ChannelTolerance ||
                std::abs(qGreen(a[x]) - qGreen(b[x])) > ChannelTolerance ||
                std::abs(qBlue(a[x]) - qBlue(b[x])) > ChannelTolerance) {
                ++differing;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // The diff is saved even when the count stays within the allowance and the test passes.
    if (differing > 0)
        diff.save(QDir::current().filePath(QStringLiteral("canvas_test_sheet_diff.png")), "PNG");
    EXPECT_LE(differing, allowed) << "pixels unlike the committed sheet (red in canvas_test_sheet_diff.png beside "
                                     "the test); renew it with VARNEX_TEST_SHEET=tests/data/canvas_test_sheet.png "
                                     "when the change is meant";
}
