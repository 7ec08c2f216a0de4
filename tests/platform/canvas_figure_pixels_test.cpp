// The exact pixels of the canvas's figures: ellipses, round rectangles,
// rectangles and polygons of many sizes under one-pixel, wide and inside-frame
// pens, solid, clear and hatched brushes, both fill modes, pen modes, clips and
// a moved window origin. Each sheet is drawn twice and must come out the same:
// on an RGB image (pixels set straight in its memory where the canvas can) and
// on one with alpha (every pixel through the painter). The sheet must also
// match its committed copy pixel for pixel.
//
// VARNEX_FIGURE_PIXELS=<folder> writes the sheets there instead (to renew
// tests/data/canvas_figures/ when a change of the pixels is meant).
#include "platform/qt_canvas.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace varnex;

namespace {

const int Sizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16, 17, 24, 31, 40};
const TColor Fills[] = {clRed, clYellow, clLime, clAqua, clFuchsia, clSilver};

// Draws a figure of each size pair of Sizes in a grid from (x0, y0); returns the grid's extent.
int SizeGrid(TCanvas& c, int x0, int y0, const std::function<void(TCanvas&, const TRect&)>& figure)
{
    int y = y0, n = 0;
    for (int h : Sizes) {
        int x = x0;
        for (int w : Sizes) {
            c.Brush().Color = Fills[n++ % std::size(Fills)];
            figure(c, Rect(x, y, x + w, y + h));
            x += w + 3;
        }
        y += h + 3;
    }
    return y - y0;
}

// A variant of the pen and brush.
struct TLook {
    int Width;
    TPenStyle PenStyle;
    TBrushStyle BrushStyle;
    TPenMode Mode = pmCopy;
};

const TLook Looks[] = {
    {1, psSolid, bsSolid},
    {0, psSolid, bsClear},
    {1, psClear, bsSolid},
    {2, psSolid, bsSolid},
    {3, psSolid, bsSolid},
    {4, psSolid, bsClear},
    {3, psInsideFrame, bsSolid},
    {4, psInsideFrame, bsSolid},
    {1, psDot, bsSolid},
    {1, psSolid, bsDiagCross},
    {1, psSolid, bsSolid, pmXor},
    {2, psSolid, bsSolid, pmNot},
};

void Apply(TCanvas& c, const TLook& look)
{
    c.Pen() = TPen();
    c.Pen().Width = look.Width;
    c.Pen().Style = look.PenStyle;
    c.Pen().Mode = look.Mode;
    c.Pen().Color = look.Mode == pmCopy ? clNavy : clTeal;
    c.Brush().Style = look.BrushStyle;
}

// Each look over the size grid, the looks side by side in rows of four.
void LookSheet(TCanvas& c, const std::function<void(TCanvas&, const TRect&)>& figure)
{
    constexpr int Cell = 280;
    for (size_t i = 0; i < std::size(Looks); ++i) {
        const int x0 = 4 + int(i % 4) * Cell, y0 = 4 + int(i / 4) * Cell;
        SizeGrid(c, x0, y0, [&](TCanvas& cv, const TRect& r) {
            Apply(cv, Looks[i]);
            figure(cv, r);
        });
    }
}

// Every ellipse of 1..40 by 1..40 pixels under a one-pixel pen.
void EllipseSizes(TCanvas& c)
{
    int y = 1, n = 0;
    for (int h = 1; h <= 40; ++h) {
        int x = 1;
        for (int w = 1; w <= 40; ++w) {
            c.Brush().Color = Fills[n++ % std::size(Fills)];
            c.Ellipse(x, y, x + w, y + h);
            x += w + 2;
        }
        y += h + 2;
    }
}

void Ellipses(TCanvas& c)
{
    LookSheet(c, [](TCanvas& cv, const TRect& r) { cv.Ellipse(r); });
}

void RoundRects(TCanvas& c)
{
    LookSheet(c, [](TCanvas& cv, const TRect& r) {
        // Corners of the whole size, of a fixed size and larger than the rectangle.
        const int k = (r.Left + r.Top) % 3;
        const int ew = k == 0 ? r.Width() / 2 : k == 1 ? 5 : r.Width() * 2;
        const int eh = k == 0 ? r.Height() / 2 : k == 1 ? 3 : r.Height() + 1;
        cv.RoundRect(r.Left, r.Top, r.Right, r.Bottom, ew, eh);
    });
}

void Rectangles(TCanvas& c)
{
    LookSheet(c, [](TCanvas& cv, const TRect& r) { cv.Rectangle(r); });
}

// Random polygons with whole-pixel corners (convex, concave, crossing
// themselves, with repeated points), as polygons, two-figure polygons and
// paths, open and closed, under both fill modes.
void Polygons(TCanvas& c)
{
    std::mt19937 rng(2207);
    constexpr int Cell = 34;
    int n = 0;
    for (int row = 0; row < 24; ++row) {
        const TLook& look = Looks[size_t(row) % std::size(Looks)];
        for (int col = 0; col < 24; ++col, ++n) {
            const int x0 = 2 + col * Cell, y0 = 2 + row * Cell;
            const int span = col < 8 ? 6 : col < 16 ? 16 : 31; // small caps to larger figures
            std::uniform_int_distribution<int> d(0, span);
            const int count = 3 + int(rng() % 5);
            std::vector<TPoint> pts;
            for (int i = 0; i < count; ++i)
                pts.push_back({x0 + d(rng), y0 + d(rng)});
            if (n % 7 == 3)
                pts.push_back(pts[1]); // a point repeated
            Apply(c, look);
            c.Brush().Color = Fills[size_t(n) % std::size(Fills)];
            c.SetPolyFillMode(n % 2 ? pfmWinding : pfmAlternate);
            switch (n % 5) {
            case 0:
            case 1: c.Polygon(pts); break;
            case 2: {
                // Two figures, the second inside the first's box.
                std::vector<TPoint> two = pts;
                two.push_back({x0 + span / 4, y0 + span / 4});
                two.push_back({x0 + span, y0 + span / 2});
                two.push_back({x0 + span / 2, y0 + span});
                const int counts[] = {count + (n % 7 == 3 ? 1 : 0), 3};
                c.PolyPolygon(two.data(), counts, 2);
                break;
            }
            case 3:
            case 4: {
                c.BeginPath();
                c.MoveTo(pts[0].X, pts[0].Y);
                for (size_t i = 1; i < pts.size(); ++i)
                    c.LineTo(pts[i].X, pts[i].Y);
                if (n % 5 == 3)
                    c.CloseFigure(); // else left open: the fill closes it
                c.EndPath();
                c.StrokeAndFillPath();
                break;
            }
            }
        }
    }
}

// The figures under clips: a rectangle, a region of many rectangles, a moved
// window origin, and figures reaching off the device.
void Clipped(TCanvas& c)
{
    auto figures = [](TCanvas& cv, int x0, int y0) {
        SizeGrid(cv, x0, y0, [](TCanvas& v, const TRect& r) {
            v.Pen() = TPen();
            v.Pen().Color = clNavy;
            switch ((r.Left / 3 + r.Top) % 3) {
            case 0: v.Ellipse(r); break;
            case 1: v.Rectangle(r); break;
            default: {
                const TPoint tri[] = {{r.Left, r.Top}, {r.Right, r.Top + r.Height() / 2}, {r.Left, r.Bottom}};
                v.Polygon(tri, 3);
                break;
            }
            }
        });
    };
    c.SaveState();
    c.IntersectClipRect(Rect(20, 30, 200, 211));
    figures(c, 4, 4);
    c.RestoreState();

    c.SaveState();
    const TRegion ring = TRegion::CreateEllipse(Rect(290, 10, 530, 250));
    c.SelectClipRegion(&ring);
    c.ExcludeClipRect(Rect(380, 100, 430, 150));
    figures(c, 284, 4);
    c.RestoreState();

    // Window origin moved: drawing coordinates shift, the device does not.
    c.SaveState();
    c.SetWindowOrigin({-20, -10});
    figures(c, 4, 254);
    c.SetWindowOrigin({0, 0});
    c.RestoreState();

    // Reaching off the left, top and right edges.
    figures(c, -100, -100);
    figures(c, 500, 280);
}

// Random polylines in every cosmetic pen style over a clear and a solid brush
// (the dash gaps take its colour), in pmCopy and pmXor, unclipped and under a
// region clip, some reaching far off the device, and wide pens.
void Lines(TCanvas& c)
{
    std::mt19937 rng(4127);
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psInsideFrame};
    constexpr int Cell = 60;
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 12; ++col) {
            const int k = row * 12 + col;
            const int x0 = 2 + col * Cell, y0 = 2 + row * Cell;
            std::uniform_int_distribution<int> d(0, Cell - 4);
            std::vector<TPoint> pts;
            const int count = 2 + int(rng() % 6);
            for (int i = 0; i < count; ++i)
                pts.push_back({x0 + d(rng), y0 + d(rng)});
            if (k % 11 == 5)
                pts.push_back(pts.back()); // a point repeated
            if (k % 13 == 7)
                pts.push_back({x0 + 3000000, y0 - 2000000}); // far off the device
            c.SaveState();
            c.Pen() = TPen();
            c.Pen().Style = styles[size_t(k) % std::size(styles)];
            c.Pen().Color = Fills[size_t(k / 6) % std::size(Fills)] ^ 0x404040;
            c.Pen().Width = row >= 10 ? 1 + k % 4 : k % 2;
            c.Pen().Mode = row % 3 == 2 ? pmXor : pmCopy;
            c.Brush().Style = row % 2 ? bsSolid : bsClear;
            c.Brush().Color = clYellow;
            if (row >= 6 && row < 9) {
                const TRegion clip = TRegion::CreateEllipse(Rect(x0 + 5, y0 + 5, x0 + Cell - 5, y0 + Cell - 8));
                c.SelectClipRegion(&clip);
            }
            if (k % 4 == 3) {
                c.MoveTo(pts[0].X, pts[0].Y);
                for (size_t i = 1; i < pts.size(); ++i)
                    c.LineTo(pts[i].X, pts[i].Y);
            } else {
                c.Polyline(pts);
            }
            c.RestoreState();
        }
    }
}

struct TSheet {
    const char* Name;
    int Width, Height;
    void (*Draw)(TCanvas&);
};

const TSheet Sheets[] = {
    {"EllipseSizes", 905, 905, EllipseSizes},
    {"Ellipses", 1124, 844, Ellipses},
    {"RoundRects", 1124, 844, RoundRects},
    {"Rectangles", 1124, 844, Rectangles},
    {"Polygons", 820, 820, Polygons},
    {"Clipped", 720, 520, Clipped},
    {"Lines", 724, 724, Lines},
};

void PrintTo(const TSheet& sheet, std::ostream* os) { *os << sheet.Name; }

QImage DrawSheet(const TSheet& sheet, QImage::Format format)
{
    QImage image(sheet.Width, sheet.Height, format);
    image.fill(0xFFFFFFFF);
    {
        TQtCanvas canvas(&image);
        sheet.Draw(canvas);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The number of differing pixels; they are marked red in diff.
int64_t Differences(const QImage& a, const QImage& b, QImage& diff)
{
    diff = a.copy();
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                diff.setPixel(x, y, 0xFFFF0000);
                ++n;
            }
    return n;
}

class CanvasFigurePixels : public ::testing::TestWithParam<TSheet> {};

TEST_P(CanvasFigurePixels, SameOnEveryImageAndAsCommitted)
{
    const TSheet& sheet = GetParam();
    const QImage own = DrawSheet(sheet, QImage::Format_RGB32);
    const QString name = QString::fromLatin1(sheet.Name).toLower();

    const QString renew = qEnvironmentVariable("VARNEX_FIGURE_PIXELS");
    if (!renew.isEmpty()) {
        QDir().mkpath(renew);
        EXPECT_TRUE(own.save(QDir(renew).filePath(name + ".png"), "PNG"));
        return;
    }
    const QString outDir = QStringLiteral(VARNEX_TEST_OUTPUT "/canvas_figures");
    QDir().mkpath(outDir);
    own.save(QDir(outDir).filePath(name + ".png"), "PNG");

    QImage diff;
    const QImage alpha = DrawSheet(sheet, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(Differences(own, alpha, diff), 0)
        << "RGB image against one with alpha (marked in " << name.toStdString() << "_alpha_diff.png)";
    if (own != alpha)
        diff.save(QDir(outDir).filePath(name + "_alpha_diff.png"), "PNG");

    const QString committedPath = QStringLiteral(VARNEX_TEST_DATA "/canvas_figures/") + name + ".png";
    const QImage committed = QImage(committedPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(committed.isNull()) << committedPath.toStdString();
    ASSERT_EQ(committed.size(), own.size());
    EXPECT_EQ(Differences(own, committed, diff), 0)
        << "pixels unlike the committed sheet " << committedPath.toStdString();
    if (own != committed)
        diff.save(QDir(outDir).filePath(name + "_committed_diff.png"), "PNG");
}

// Random figures under random clips and window origins, drawn figure by
// figure on both images: the pixels agree after every figure.
TEST(CanvasFigurePixelsRandom, RandomFiguresComeOutTheSameOnEveryImage)
{
    constexpr int W = 120, H = 90;
    QImage rgb(W, H, QImage::Format_RGB32), alpha(W, H, QImage::Format_ARGB32_Premultiplied);
    rgb.fill(0xFFFFFFFF);
    alpha.fill(0xFFFFFFFF);
    TQtCanvas a(&rgb), b(&alpha);
    std::mt19937 rng(9151);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 3000; ++n) {
        // The same random choices for both canvases.
        const int kind = pick(0, 4);
        const int origin = pick(0, 3) == 0 ? pick(-30, 30) : 0;
        const int clipKind = pick(0, 3);
        const TRect clipBox = Rect(pick(-10, W), pick(-10, H), pick(0, W + 10), pick(0, H + 10));
        const int size = pick(0, 3) == 0 ? 200 : 40;
        std::vector<TPoint> pts;
        const int count = pick(3, 7);
        // Small figures, and large ones whose long slanted edges cross the image.
        const int span = std::array{12, 40, 300, 2000}[size_t(pick(0, 3))];
        const int px = pick(-20, W) - span / 3, py = pick(-20, H) - span / 3;
        for (int i = 0; i < count; ++i)
            pts.push_back({px + pick(0, span), py + pick(0, span)});
        const TRect box = Rect(pick(-30, W), pick(-30, H), 0, 0);
        const TRect r = Rect(box.Left, box.Top, box.Left + pick(1, size), box.Top + pick(1, size));
        const TPenStyle style = pick(0, 5) == 0 ? psDash : pick(0, 1) ? psSolid : psInsideFrame;
        const int width = pick(0, 4) == 0 ? 2 : pick(0, 1);
        const bool clearBrush = pick(0, 3) == 0;
        const TColor pen = TColor(pick(0, 0xFFFFFF)), brush = TColor(pick(0, 0xFFFFFF));
        const bool winding = pick(0, 1);
        const bool closePath = pick(0, 3) != 0;
        for (TQtCanvas* c : {&a, &b}) {
            c->SaveState();
            c->SetWindowOrigin({origin, -origin});
            if (clipKind == 1) {
                c->IntersectClipRect(clipBox);
            } else if (clipKind == 2) {
                const TRegion e = TRegion::CreateEllipse(clipBox);
                c->SelectClipRegion(&e);
            } else if (clipKind == 3) {
                c->IntersectClipRect(clipBox);
                c->ExcludeClipRect(Rect(clipBox.Left + 5, clipBox.Top + 5, clipBox.Left + 20, clipBox.Top + 15));
            }
            c->Pen().Color = pen;
            c->Pen().Style = style;
            c->Pen().Width = width;
            c->Brush().Color = brush;
            c->Brush().Style = clearBrush ? bsClear : bsSolid;
            c->SetPolyFillMode(winding ? pfmWinding : pfmAlternate);
            switch (kind) {
            case 0: c->Ellipse(r); break;
            case 1: c->Rectangle(r); break;
            case 2: c->Polygon(pts); break;
            case 3:
                c->BeginPath();
                c->MoveTo(pts[0].X, pts[0].Y);
                c->Polyline(pts);
                if (closePath)
                    c->CloseFigure();
                c->EndPath();
                c->StrokeAndFillPath();
                break;
            default: c->Polyline(pts); break;
            }
            c->RestoreState();
        }
        // Compare now and then (the painter's pixels are final after each call).
        if (n % 50 == 49 || n == 2999) {
            const QImage converted = alpha.convertToFormat(QImage::Format_RGB32);
            QImage diff;
            ASSERT_EQ(Differences(rgb, converted, diff), 0) << "after figure " << n << " (kind " << kind << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, CanvasFigurePixels, ::testing::ValuesIn(Sheets),
    [](const ::testing::TestParamInfo<TSheet>& info) { return std::string(info.param.Name); });

} // namespace
