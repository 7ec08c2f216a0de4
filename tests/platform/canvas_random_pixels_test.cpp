// Random figures, lines and states drawn through the canvas and through the
// same canvas with its figures drawn through the painter onto two copies of the same image: the images must come out
// the same pixel for pixel. Pens of width 0..5 in every style and mode, solid, hatched, clear and pattern brushes, both
// fill modes, clips (none, a rectangle, many rectangles), window origins, figures reaching off the image or far beyond
// it, on images of several formats and sizes.
//
// VARNEX_CANVAS_SEED=<n> starts from another seed, VARNEX_CANVAS_ROUNDS=<n>
// draws more rounds. A failing round names its seed and the first operation
// after which the images differ.
#include "platform/qt_canvas.h"
#include "platform/painter_only_canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace varnex;
using varnex::test::TPainterOnlyCanvas;

namespace {

struct TOp {
    std::string Text;
    std::function<void(TCanvas&)> Draw;
};

struct TRound {
    QImage::Format Format = QImage::Format_RGB32;
    int Width = 0, Height = 0;
    std::vector<TOp> Ops;
};

class TGen {
public:
    explicit TGen(uint64_t seed) : FRng(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRng); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    template <class T, size_t N>
    T Pick(const T (&items)[N])
    {
        return items[size_t(Int(0, int(N) - 1))];
    }

    // A coordinate on the x or y axis of an image of the size: mostly on or
    // near it, sometimes far off, now and then near the ends of the range.
    int32_t Coord(int size)
    {
        const int k = Int(0, 99);
        if (k < 80)
            return Int(-8, size + 8);
        if (k < 90)
            return Int(-300, size + 300);
        if (k < 95)
            return Int(-3000000, 3000000);
        if (k < 98)
            return Pick<int32_t>({(1 << 28) - 1, (1 << 28) + 1, -(1 << 28) - 1, 1 << 30, -(1 << 30)});
        return Pick<int32_t>({INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1});
    }
    TPoint Point(int w, int h) { return {Coord(w), Coord(h)}; }
    // A point within reach of p (short slanted edges as well as long ones).
    TPoint Near(TPoint p, int reach)
    {
        const int64_t x = int64_t(p.X) + Int(-reach, reach), y = int64_t(p.Y) + Int(-reach, reach);
        return {int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
            int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    }
    TColor Color()
    {
        return Pick<TColor>({clBlack, clNavy, clRed, clLime, clYellow, clWhite, clTeal, 0x123456, 0xA0B0C0});
    }

    TRound Round()
    {
        TRound r;
        const int k = Int(0, 99);
        r.Format = k < 70   ? QImage::Format_RGB32
                   : k < 80 ? QImage::Format_ARGB32_Premultiplied
                   : k < 88 ? QImage::Format_ARGB32
                   : k < 94 ? QImage::Format_RGB16
                            : QImage::Format_RGB888;
        const int size = Int(0, 99);
        if (size < 1) {
            r.Width = Int(0, 1); // a null image: the painter refuses it
            r.Height = 0;
        } else if (size < 4) {
            r.Width = 1;
            r.Height = 1;
        } else if (size < 12) {
            r.Width = Int(1, 4);
            r.Height = Int(1, 4);
        } else {
            r.Width = Int(8, 120);
            r.Height = Int(8, 90);
        }
        const int n = Int(4, 14);
        for (int i = 0; i < n; ++i)
            AddOp(r);
        return r;
    }

private:
    std::mt19937_64 FRng;
    std::optional<TPoint> FLastSize;

    template <class T>
    T Pick(std::initializer_list<T> items)
    {
        return *(items.begin() + Int(0, int(items.size()) - 1));
    }

    void AddOp(TRound& r)
    {
        const int w = std::max(r.Width, 1), h = std::max(r.Height, 1);
        std::ostringstream s;
        // The state first, then a figure; every op sets what it uses.
        TPen pen;
        pen.Width = Chance(75) ? Int(0, 1) : Int(2, 5);
        pen.Style = Chance(60) ? psSolid : Pick({psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame});
        pen.Mode = Chance(70) ? pmCopy : TPenMode(Int(0, 15));
        pen.Color = Chance(5) ? clNone : Color();
        pen.Geometric = Chance(20);
        pen.EndCap = TPenEndCap(Int(0, 2));
        pen.Join = TPenJoin(Int(0, 2));
        TBrush brush;
        const int b = Int(0, 99);
        brush.Style = b < 55 ? bsSolid : b < 75 ? bsClear : TBrushStyle(Int(2, 7));
        brush.Color = Chance(4) ? clNone : Color();
        const bool pattern = Chance(4);
        if (pattern) {
            QImage img(8, 8, QImage::Format_RGB32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    img.setPixel(x, y, (x + y) % 3 ? 0xFF00FF00u : 0xFF800000u);
            brush.Bitmap = TBitmap(img);
        }
        const TPolyFillMode fill = Chance(50) ? pfmWinding : pfmAlternate;
        const int clipKind = Int(0, 99);
        std::optional<TRegion> clip;
        if (clipKind < 15) {
            clip = TRegion(Rect(Int(-5, w), Int(-5, h), Int(0, w + 5), Int(0, h + 5)));
        } else if (clipKind < 25) {
            TRegion e =
                TRegion::CreateEllipse(Rect(Int(-10, w / 2), Int(-10, h / 2), Int(w / 2, w + 10), Int(h / 2, h + 10)));
            clip = TRegion(e.Qt().subtracted(QRegion(Int(0, w), Int(0, h), Int(1, 9), Int(1, 9))));
        } else if (clipKind < 27) {
            clip = TRegion(); // everything clipped away
        }
        const TPoint origin =
            Chance(80)   ? TPoint{0, 0}
            : Chance(80) ? TPoint{Int(-40, 40), Int(-40, 40)}
                         : Pick<TPoint>({{1 << 28, -(1 << 28)}, {-(1 << 29), 7}, {1 << 30, 0}, {0, -(1 << 30)}});
        const TPoint brushOrigin{Int(0, 7), Int(0, 7)};
        s << "pen(w" << pen.Width << " s" << int(pen.Style) << " m" << int(pen.Mode) << " c" << std::hex << pen.Color
          << std::dec << " g" << pen.Geometric << ") brush(s" << int(brush.Style) << " c" << std::hex << brush.Color
          << std::dec << (pattern ? " pattern" : "") << ") fill" << int(fill) << " clip" << (clip ? clipKind : -1);
        if (clip)
            s << "(" << clip->Qt().rectCount() << " rects, box " << clip->Qt().boundingRect().x() << ","
              << clip->Qt().boundingRect().y() << " " << clip->Qt().boundingRect().width() << "x"
              << clip->Qt().boundingRect().height() << ")";
        s << " origin " << origin.X << "," << origin.Y << ": ";

        // Figures near the image after the origin moved.
        auto pt = [&]() {
            TPoint p = Point(w, h);
            if (p.X > -100000 && p.X < 100000 && p.Y > -100000 && p.Y < 100000)
                p = {p.X + origin.X, p.Y + origin.Y};
            return p;
        };
        std::function<void(TCanvas&)> figure;
        const int kind = Int(0, 11);
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            TPoint a = pt(), c = Chance(70) ? Near(a, Int(1, 60)) : pt();
            if (Chance(4)) { // large, around the image (ellipses up to and past 16384)
                a = {origin.X - Int(0, 9000), origin.Y - Int(0, 9000)};
                c = {a.X + Int(1000, 17000), a.Y + Int(1000, 17000)};
            }
            // Often the size of the previous figure again, elsewhere and in
            // another state: whatever is kept from figure to figure must
            // follow the pen, the brush, the clip and the origin.
            if (FLastSize && Chance(40) && a.X > -100000 && a.X < 100000 && a.Y > -100000 && a.Y < 100000)
                c = {a.X + FLastSize->X, a.Y + FLastSize->Y};
            if (c.X - int64_t(a.X) > -20000 && c.X - int64_t(a.X) < 20000 && c.Y - int64_t(a.Y) > -20000 &&
                c.Y - int64_t(a.Y) < 20000)
                FLastSize = TPoint{c.X - a.X, c.Y - a.Y};
            const int which = Int(0, 2);
            const char* names[] = {"Rectangle", "Ellipse", "RoundRect"};
            const int ew = Int(0, 40), eh = Int(0, 40);
            s << names[which] << "(" << a.X << "," << a.Y << "," << c.X << "," << c.Y << ")";
            if (which == 2)
                s << " corners " << ew << "x" << eh;
            figure = [=](TCanvas& cv) {
                if (which == 0)
                    cv.Rectangle(a.X, a.Y, c.X, c.Y);
                else if (which == 1)
                    cv.Ellipse(a.X, a.Y, c.X, c.Y);
                else
                    cv.RoundRect(a.X, a.Y, c.X, c.Y, ew, eh);
            };
            break;
        }
        case 3:
        case 4:
        case 5: {
            // Polygons and polypolygons, corners within reach of each other.
            const int figures = Chance(70) ? 1 : Int(2, 3);
            std::vector<TPoint> pts;
            std::vector<int> counts;
            const int reach = Pick({4, 16, 31, 32, 33, 80, 255, 256, 257, 600, 2000});
            for (int f = 0; f < figures; ++f) {
                const int count = Int(Chance(10) ? 1 : 2, 8);
                TPoint p = pt();
                for (int i = 0; i < count; ++i) {
                    pts.push_back(p);
                    p = Chance(10) ? p : Chance(85) ? Near(p, reach) : pt();
                    if (Chance(15)) // an axis-parallel edge
                        p = Chance(50) ? TPoint{p.X, pts.back().Y} : TPoint{pts.back().X, p.Y};
                }
                counts.push_back(count);
            }
            s << "PolyPolygon(";
            for (size_t i = 0, f = 0, left = size_t(counts[0]); i < pts.size(); ++i) {
                s << pts[i].X << "," << pts[i].Y << (--left == 0 && f + 1 < counts.size() ? " | " : " ");
                if (left == 0 && f + 1 < counts.size())
                    left = size_t(counts[++f]);
            }
            s << ")";
            const bool asPath = Chance(20);
            figure = [=](TCanvas& cv) {
                if (asPath) {
                    cv.BeginPath();
                    size_t at = 0;
                    for (int c : counts) {
                        cv.MoveTo(pts[at].X, pts[at].Y);
                        for (int i = 1; i < c; ++i)
                            cv.LineTo(pts[at + size_t(i)].X, pts[at + size_t(i)].Y);
                        cv.CloseFigure();
                        at += size_t(c);
                    }
                    cv.EndPath();
                    cv.StrokeAndFillPath();
                } else {
                    cv.PolyPolygon(pts.data(), counts.data(), int(counts.size()));
                }
            };
            if (asPath)
                s << " as a path";
            break;
        }
        case 6:
        case 7:
        case 8: {
            std::vector<TPoint> pts;
            const int count = Int(1, 9);
            TPoint p = pt();
            for (int i = 0; i < count; ++i) {
                pts.push_back(p);
                p = Chance(80) ? Near(p, Int(0, 70)) : pt();
            }
            const bool lineTo = Chance(30);
            s << (lineTo ? "MoveTo/LineTo(" : "Polyline(");
            for (const TPoint& q : pts)
                s << q.X << "," << q.Y << " ";
            s << ")";
            figure = [=](TCanvas& cv) {
                if (lineTo) {
                    cv.MoveTo(pts[0].X, pts[0].Y);
                    for (size_t i = 1; i < pts.size(); ++i)
                        cv.LineTo(pts[i].X, pts[i].Y);
                } else {
                    cv.Polyline(pts);
                }
            };
            break;
        }
        case 9: {
            const TPoint a = pt(), c = Chance(70) ? Near(a, Int(1, 60)) : pt();
            const TPoint s1 = pt(), s2 = pt();
            const int which = Int(0, 2);
            s << (which == 0      ? "Arc"
                     : which == 1 ? "Pie"
                                  : "Chord")
              << "(" << a.X << "," << a.Y << "," << c.X << "," << c.Y << " rays " << s1.X << "," << s1.Y << " " << s2.X
              << "," << s2.Y << ")";
            figure = [=](TCanvas& cv) {
                if (which == 0)
                    cv.Arc(a.X, a.Y, c.X, c.Y, s1.X, s1.Y, s2.X, s2.Y);
                else if (which == 1)
                    cv.Pie(a.X, a.Y, c.X, c.Y, s1.X, s1.Y, s2.X, s2.Y);
                else
                    cv.Chord(a.X, a.Y, c.X, c.Y, s1.X, s1.Y, s2.X, s2.Y);
            };
            break;
        }
        case 10: {
            std::vector<TPoint> pts{pt()};
            for (int i = 0; i < 3 * Int(1, 2); ++i)
                pts.push_back(Near(pts.back(), 40));
            s << "PolyBezier(" << pts.size() << " points from " << pts[0].X << "," << pts[0].Y << ")";
            figure = [=](TCanvas& cv) { cv.PolyBezier(pts); };
            break;
        }
        default: {
            const TPoint a = pt(), c = Near(a, 50);
            const int which = Int(0, 2);
            s << (which == 0      ? "FillRect"
                     : which == 1 ? "FrameRect"
                                  : "SetPixel")
              << "(" << a.X << "," << a.Y << "," << c.X << "," << c.Y << ")";
            figure = [=](TCanvas& cv) {
                if (which == 0)
                    cv.FillRect(Rect(a.X, a.Y, c.X, c.Y));
                else if (which == 1)
                    cv.FrameRect(Rect(a.X, a.Y, c.X, c.Y));
                else
                    cv.SetPixel(a.X, a.Y, clRed);
            };
            break;
        }
        }
        const bool saved = Chance(30);
        r.Ops.push_back({s.str(), [=](TCanvas& cv) {
                             if (saved)
                                 cv.SaveState();
                             cv.SetPen(pen);
                             cv.SetBrush(brush);
                             cv.SetPolyFillMode(fill);
                             cv.SelectClipRegion(clip);
                             cv.SetBrushOrigin(brushOrigin);
                             cv.SetWindowOrigin(origin);
                             figure(cv);
                             if (saved)
                                 cv.RestoreState();
                         }});
    }
};

// The image every round starts from: stripes, so that pen modes show.
QImage StartImage(const TRound& r)
{
    QImage image(r.Width, r.Height, r.Format);
    for (int y = 0; y < r.Height; ++y)
        for (int x = 0; x < r.Width; ++x)
            image.setPixel(x, y, ((x / 3 + y) % 4) ? 0xFFFFFFFFu : 0xFF4080C0u);
    return image;
}

// The first ops of the round drawn on a fresh image, by the canvas or the painter-only canvas.
QImage Draw(const TRound& r, size_t count, bool reference)
{
    QImage image = StartImage(r);
    std::unique_ptr<TCanvas> canvas;
    if (reference)
        canvas = std::make_unique<TPainterOnlyCanvas>(&image);
    else
        canvas = std::make_unique<TQtCanvas>(&image);
    for (size_t i = 0; i < count; ++i)
        r.Ops[i].Draw(*canvas);
    canvas.reset();
    return image;
}

uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    bool ok = false;
    const qulonglong v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : fallback;
}

TEST(CanvasRandomPixels, SameAsThePainterOnlyCanvas)
{
    const uint64_t seed = EnvNumber("VARNEX_CANVAS_SEED", 20261213);
    const uint64_t rounds = EnvNumber("VARNEX_CANVAS_ROUNDS", 2500);
    int failures = 0;
    for (uint64_t k = 0; k < rounds && failures < 3; ++k) {
        TGen gen(seed + k);
        const TRound r = gen.Round();
        if (Draw(r, r.Ops.size(), false) == Draw(r, r.Ops.size(), true))
            continue;
        ++failures;
        // The first op after which the images differ.
        size_t first = 1;
        while (first < r.Ops.size() && Draw(r, first, false) == Draw(r, first, true))
            ++first;
        ADD_FAILURE() << "seed " << seed + k << " (VARNEX_CANVAS_SEED=" << seed + k
                      << " VARNEX_CANVAS_ROUNDS=1): image " << r.Width << "x" << r.Height << " format " << int(r.Format)
                      << ", op " << first << " of " << r.Ops.size() << " differs: " << r.Ops[first - 1].Text;
        const QString out = QStringLiteral(VARNEX_TEST_OUTPUT "/canvas_random_%1_").arg(seed + k);
        Draw(r, first, false).save(out + "canvas.png");
        Draw(r, first, true).save(out + "painter_only.png");
    }
}

// Operations whose painter state the canvas sets for themselves (a clip of
// their own, a raster operation, an opacity, a clip restored from a saved
// state) mixed into the rounds: each sets everything it uses, like the
// round's own.
TOp StateOp(TGen& g, const TRound& r)
{
    const int w = std::max(r.Width, 1), h = std::max(r.Height, 1);
    const TRect box = Rect(g.Int(-5, w), g.Int(-5, h), g.Int(0, w + 5), g.Int(0, h + 5));
    const TRect inner = Rect(g.Int(-5, w), g.Int(-5, h), g.Int(0, w + 5), g.Int(0, h + 5));
    const TColor color = g.Color(), other = g.Color();
    const bool clipped = g.Chance(50);
    const int kind = g.Int(0, 4);
    std::ostringstream s;
    s << "state op " << kind << " box " << box.Left << "," << box.Top << "," << box.Right << "," << box.Bottom
      << " inner " << inner.Left << "," << inner.Top << "," << inner.Right << "," << inner.Bottom
      << (clipped ? " clipped" : "");
    const auto setUp = [=](TCanvas& cv) {
        cv.SetWindowOrigin({0, 0});
        cv.SetPen(TPen());
        cv.SetBrush(color);
        const TRegion clip(inner);
        cv.SelectClipRegion(clipped ? &clip : nullptr);
    };
    switch (kind) {
    case 0:
        // Text clipped and filled by its rectangle (the painter's own clip,
        // saved and restored around it), then a plain fill.
        return {s.str(), [=](TCanvas& cv) {
                    setUp(cv);
                    cv.Font().Color = other;
                    cv.ExtTextOut(box.Left, box.Top, ETO_CLIPPED | ETO_OPAQUE, &box, QStringLiteral("Ab"), nullptr);
                    cv.FillRect(Rect(0, 0, w, h));
                }};
    case 1:
        return {s.str(), [=](TCanvas& cv) {
                    setUp(cv);
                    cv.InvertRect(box);
                    cv.FillRect(inner);
                }};
    case 2:
        return {s.str(), [=](TCanvas& cv) {
                    setUp(cv);
                    cv.DrawFocusRect(box);
                    cv.Rectangle(inner);
                }};
    case 3:
        return {s.str(), [=](TCanvas& cv) {
                    setUp(cv);
                    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
                    image.fill(0x80402010u);
                    cv.AlphaBlend(box, image, Rect(0, 0, 4, 4), 50);
                    cv.FillRect(inner);
                }};
    default:
        // A clip selected inside a saved state and dropped with it.
        return {s.str(), [=](TCanvas& cv) {
                    setUp(cv);
                    cv.FillRect(inner);
                    cv.SaveState();
                    const TRegion clip(box);
                    cv.SelectClipRegion(&clip);
                    cv.SetBrush(other);
                    cv.FillRect(Rect(0, 0, w, h));
                    cv.RestoreState();
                    cv.FillRect(Rect(0, 0, w, h));
                }};
    }
}

// The ops of a round drawn on one canvas, or each on a canvas of its own
// (nothing of the painter's state kept from one op to the next).
QImage DrawOps(const TRound& r, const std::vector<TOp>& ops, bool canvasPerOp)
{
    QImage image = StartImage(r);
    std::optional<TQtCanvas> canvas;
    for (const TOp& op : ops) {
        if (!canvas)
            canvas.emplace(&image);
        op.Draw(*canvas);
        if (canvasPerOp)
            canvas.reset();
    }
    canvas.reset();
    return image;
}

// What the canvas keeps of the painter from one fill to the next (clip,
// composition mode, colours) never shows: the rounds, with operations that
// set the painter's state themselves mixed in, come out the same as with a
// canvas made again for every op.
//
// Kept whatever the default seed: 20265618, 20266336 and 20269140 draw a
// one-pixel line or curve under a clip region, then one without a clip on a
// 16- or 32-bit image with alpha, which the painter's raster engine drew
// clipped to the old region (Qt::NoClip after a region clip).
TEST(CanvasRandomPixels, SameAsACanvasMadeAgainForEveryOperation)
{
    const uint64_t seed = EnvNumber("VARNEX_CANVAS_SEED", 20261214);
    const uint64_t rounds = EnvNumber("VARNEX_CANVAS_ROUNDS", 2500) / 5;
    std::vector<uint64_t> seeds{20265618, 20266336, 20269140};
    for (uint64_t k = 0; k < rounds; ++k)
        seeds.push_back(seed + k);
    int failures = 0;
    for (const uint64_t roundSeed : seeds) {
        if (failures >= 3)
            break;
        TGen gen(roundSeed);
        const TRound r = gen.Round();
        std::vector<TOp> ops;
        for (const TOp& op : r.Ops) {
            if (gen.Chance(50))
                ops.push_back(StateOp(gen, r));
            ops.push_back(op);
        }
        ops.push_back(StateOp(gen, r));
        if (DrawOps(r, ops, false) == DrawOps(r, ops, true))
            continue;
        ++failures;
        size_t first = 1;
        while (first < ops.size() && DrawOps(r, {ops.begin(), ops.begin() + long(first)}, false) ==
                                         DrawOps(r, {ops.begin(), ops.begin() + long(first)}, true))
            ++first;
        ADD_FAILURE() << "seed " << roundSeed << ": image " << r.Width << "x" << r.Height << " format " << int(r.Format)
                      << ", op " << first << " of " << ops.size() << " differs: " << ops[first - 1].Text;
    }
}

// Rounds that once went wrong, kept whatever the default seed: 6307 has
// one-pixel points just past the right edge of a 16-bit image, which the
// painter's point drawing wrote beyond the image.
TEST(CanvasRandomPixels, RoundsThatOnceWentWrong)
{
    for (const uint64_t seed : {uint64_t(6307)}) {
        TGen gen(seed);
        const TRound r = gen.Round();
        EXPECT_TRUE(Draw(r, r.Ops.size(), false) == Draw(r, r.Ops.size(), true)) << "seed " << seed;
    }
}

} // namespace
