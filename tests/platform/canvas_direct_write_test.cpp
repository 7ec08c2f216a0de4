// The canvas sets many pixels straight in an RGB image's memory. Here the
// image lies inside a larger block whose margins (before and after the rows,
// and past each row's end) hold a guard pattern: figures partly or wholly off
// the image, at negative coordinates, near the ends of the 32-bit range and
// far larger than the image, under clips and moved window origins, must
// leave every guard byte as it was, and come out like the same canvas with
// its figures drawn through the painter. Canvases on other
// devices and image formats must not take the memory path at all.
#include "platform/qt_canvas.h"
#include "platform/painter_only_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace varnex;
using varnex::test::TPainterOnlyCanvas;

namespace {

constexpr int32_t Max = INT32_MAX;
constexpr int32_t Min = INT32_MIN;

// An RGB32 image of w x h pixels in the middle of a guarded block.
class TGuardedImage {
public:
    static constexpr int Pad = 64; // guard bytes past each row
    static constexpr int GuardRows = 3;
    static constexpr uchar Guard = 0xA5;

    TGuardedImage(int w, int h) : FStride(w * 4 + Pad), FBlock(size_t(FStride) * size_t(h + 2 * GuardRows), Guard)
    {
        FImage = QImage(FBlock.data() + size_t(FStride) * GuardRows, w, h, FStride, QImage::Format_RGB32);
        FImage.fill(0xFFFFFFFFu);
    }
    QImage& Image() { return FImage; }
    // The number of guard bytes changed.
    int Spoiled() const
    {
        int n = 0;
        const int rows = int(FBlock.size() / size_t(FStride));
        for (int r = 0; r < rows; ++r) {
            const uchar* row = FBlock.data() + size_t(r) * size_t(FStride);
            const bool inside = r >= GuardRows && r < rows - GuardRows;
            for (int i = inside ? FImage.width() * 4 : 0; i < FStride; ++i)
                n += row[i] != Guard;
        }
        return n;
    }

private:
    int FStride;
    std::vector<uchar> FBlock;
    QImage FImage;
};

// v brought into the 32-bit range.
int32_t At(int64_t v) { return int32_t(std::clamp<int64_t>(v, Min, Max)); }

struct TFigure {
    const char* Name;
    std::function<void(TCanvas&, const TRect&)> Draw;
};

const TFigure Figures[] = {
    {"Rectangle", [](TCanvas& c, const TRect& r) { c.Rectangle(r); }},
    {"Ellipse", [](TCanvas& c, const TRect& r) { c.Ellipse(r); }},
    {"RoundRect", [](TCanvas& c, const TRect& r) { c.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 9, 7); }},
    {"Triangle",
        [](TCanvas& c, const TRect& r) {
            const TPoint pts[] = {
                {r.Left, r.Top}, {r.Right, At(r.Top + (int64_t(r.Bottom) - r.Top) / 2)}, {r.Left, r.Bottom}};
            c.Polygon(pts, 3);
        }},
    {"Staircase",
        [](TCanvas& c, const TRect& r) {
            // Short slanted and straight edges, far apart corners.
            const TPoint pts[] = {{r.Left, r.Top}, {At(r.Left + 20LL), At(r.Top + 7LL)}, {r.Right, At(r.Top + 7LL)},
                {At(r.Right - 5LL), r.Bottom}, {r.Left, r.Bottom}};
            c.Polygon(pts, 5);
        }},
    {"Polyline",
        [](TCanvas& c, const TRect& r) {
            const TPoint pts[] = {{r.Left, r.Top}, {r.Right, r.Bottom}, {r.Right, r.Top}, {r.Left, r.Bottom}};
            c.Polyline(pts, 4);
        }},
    {"Pie", [](TCanvas& c, const TRect& r) { c.Pie(r.Left, r.Top, r.Right, r.Bottom, r.Right, r.Top, r.Left, r.Top); }},
    {"FillRect", [](TCanvas& c, const TRect& r) { c.FillRect(r); }},
    {"SetPixel", [](TCanvas& c, const TRect& r) { c.SetPixel(r.Left, r.Top, clRed); }},
};

// Where figures go on a 40 x 30 image.
const TRect Places[] = {
    {5, 4, 30, 25},                             // inside
    {-10, -8, 12, 9},                           // over the top left corner
    {30, 20, 55, 44},                           // over the bottom right corner
    {-3, 10, 43, 12},                           // across, wider than the image
    {39, 29, 40, 30},                           // the last pixel
    {41, 31, 60, 50},                           // wholly off, beyond the corner
    {-60, -50, -1, -1},                         // wholly off, before it
    {-(1 << 28), -(1 << 28), 1 << 28, 1 << 28}, // at the edge of the memory path's range
    {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30}, // 2^30 wide
    {Min, Min, Max, Max},
    {Max - 20, Max - 20, Max, Max},
    {Min, Min, Min + 20, Min + 20},
};

struct TLook {
    const char* Name;
    std::function<void(TCanvas&)> Apply;
};

const TLook Looks[] = {
    {"solid",
        [](TCanvas& c) {
            c.Pen().Color = clNavy;
            c.Brush().Color = clYellow;
        }},
    {"clear",
        [](TCanvas& c) {
            c.Pen().Color = clNavy;
            c.Brush().Style = bsClear;
        }},
    {"rectclip",
        [](TCanvas& c) {
            c.Pen().Color = clRed;
            c.IntersectClipRect(Rect(3, 2, 33, 27));
        }},
    {"regionclip",
        [](TCanvas& c) {
            const TRegion e = TRegion::CreateEllipse(Rect(-5, -5, 45, 35));
            c.SelectClipRegion(&e);
            c.ExcludeClipRect(Rect(10, 10, 20, 20));
        }},
    {"origin",
        [](TCanvas& c) {
            c.SetWindowOrigin({-7, 5});
        }},
    {"nullclip",
        [](TCanvas& c) {
            const TRegion none;
            c.SelectClipRegion(&none);
        }},
    {"xor",
        [](TCanvas& c) {
            c.Pen().Mode = pmXor;
            c.Pen().Color = clLime;
        }},
    {"dash", [](TCanvas& c) { c.Pen().Style = psDashDot; }},
};

// Window origins near the ends of the range: the device's pixels at the very end.
const TPoint FarOrigins[] = {{Max - 39, Max - 29}, {Min, Min}, {Max - 100, 0}, {0, Min + 1}};

} // namespace

TEST(CanvasDirectWrite, NoFigureWritesOutsideTheImage)
{
    const QSize sizes[] = {{40, 30}, {1, 1}, {1, 9}, {9, 1}};
    for (const QSize size : sizes)
        for (const TFigure& figure : Figures) {
            for (const TLook& look : Looks) {
                for (const TRect& place : Places) {
                    SCOPED_TRACE(std::string(figure.Name) + " " + look.Name + " at " + std::to_string(place.Left) +
                                 "," + std::to_string(place.Top) + " " + std::to_string(place.Right) + "," +
                                 std::to_string(place.Bottom) + " on " + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()));
                    TGuardedImage guarded(size.width(), size.height());
                    {
                        TQtCanvas canvas(&guarded.Image());
                        look.Apply(canvas);
                        figure.Draw(canvas, place);
                    }
                    EXPECT_EQ(guarded.Spoiled(), 0);
                    QImage reference(size, QImage::Format_RGB32);
                    reference.fill(0xFFFFFFFFu);
                    {
                        TPainterOnlyCanvas canvas(&reference);
                        look.Apply(canvas);
                        figure.Draw(canvas, place);
                    }
                    EXPECT_TRUE(guarded.Image() == reference);
                }
            }
        }
}

// Window origins that put the device's pixels at the very ends of the range.
TEST(CanvasDirectWrite, FiguresUnderAWindowOriginAtTheEndOfTheRange)
{
    for (const TPoint origin : FarOrigins) {
        for (const TFigure& figure : Figures) {
            for (int clip = 0; clip < 2; ++clip) {
                SCOPED_TRACE(std::string(figure.Name) + " origin " + std::to_string(origin.X) + "," +
                             std::to_string(origin.Y) + (clip ? " clipped" : ""));
                TGuardedImage guarded(40, 30);
                {
                    TQtCanvas canvas(&guarded.Image());
                    canvas.SetWindowOrigin(origin);
                    if (clip)
                        canvas.IntersectClipRect(Rect(0, 0, 20, 20));
                    canvas.Brush().Color = clYellow;
                    // Near the origin, and at the small coordinates the memory path takes.
                    figure.Draw(
                        canvas, Rect(At(origin.X + 2LL), At(origin.Y + 2LL), At(origin.X + 30LL), At(origin.Y + 25LL)));
                    figure.Draw(canvas, Rect(-5, -5, 20, 20));
                    canvas.SetPixel(Max, Max, clRed);
                    canvas.SetPixel(Min, Min, clRed);
                    const TRect bounds = canvas.DeviceBounds();
                    EXPECT_LE(bounds.Left, bounds.Right);
                    EXPECT_LE(bounds.Top, bounds.Bottom);
                }
                EXPECT_EQ(guarded.Spoiled(), 0);
            }
        }
    }
}

// Images the memory path must leave to the painter: other formats, a device
// pixel ratio of 2, and an image shared with a copy; the pixels must be the
// painter-only canvas's.
TEST(CanvasDirectWrite, OtherImagesComeOutLikeTheReference)
{
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB16, QImage::Format_RGB888, QImage::Format_RGBX8888, QImage::Format_Grayscale8,
        QImage::Format_Indexed8, QImage::Format_Mono};
    for (const QImage::Format format : formats) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE("format " + std::to_string(int(format)) + " ratio " + std::to_string(ratio));
            auto draw = [&](bool reference) {
                QImage image(40, 30, format);
                if (format == QImage::Format_Indexed8)
                    image.setColorTable({0xFFFFFFFFu, 0xFF000000u});
                image.fill(0);
                image.setDevicePixelRatio(ratio);
                std::unique_ptr<TCanvas> canvas;
                if (reference)
                    canvas = std::make_unique<TPainterOnlyCanvas>(&image);
                else
                    canvas = std::make_unique<TQtCanvas>(&image);
                for (const TFigure& figure : Figures) {
                    canvas->Pen().Color = clNavy;
                    canvas->Brush().Color = clYellow;
                    figure.Draw(*canvas, Rect(3, 2, 25, 19));
                    figure.Draw(*canvas, Rect(-9, 14, 12, 40));
                }
                canvas.reset();
                return image;
            };
            EXPECT_TRUE(draw(false) == draw(true));
        }
    }
}

// A canvas on a pixmap or a picture draws through the painter: the same as the painter-only canvas.
TEST(CanvasDirectWrite, PixmapsAndPicturesComeOutLikeTheReference)
{
    auto scene = [](TCanvas& c) {
        for (const TFigure& figure : Figures) {
            c.Pen().Color = clNavy;
            c.Brush().Color = clYellow;
            figure.Draw(c, Rect(3, 2, 25, 19));
            figure.Draw(c, Rect(-9, 14, 12, 40));
        }
    };
    QPixmap a(40, 30), b(40, 30);
    a.fill(Qt::white);
    b.fill(Qt::white);
    {
        TQtCanvas canvas(static_cast<QPaintDevice*>(&a));
        scene(canvas);
    }
    {
        TPainterOnlyCanvas canvas(static_cast<QPaintDevice*>(&b));
        scene(canvas);
    }
    EXPECT_TRUE(a.toImage() == b.toImage());

    QPicture pa, pb;
    {
        TQtCanvas canvas(static_cast<QPaintDevice*>(&pa));
        scene(canvas);
    }
    {
        TPainterOnlyCanvas canvas(static_cast<QPaintDevice*>(&pb));
        scene(canvas);
    }
    auto play = [](const QPicture& picture) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(0xFFFFFFFFu);
        QPainter p(&image);
        p.drawPicture(0, 0, picture);
        p.end();
        return image;
    };
    EXPECT_GT(pa.size(), 0u);
    EXPECT_TRUE(play(pa) == play(pb));
}

// The same canvas switching state between figures: pens, clips and origins
// must not be carried over from one figure to the next.
TEST(CanvasDirectWrite, StateChangesBetweenFiguresAreSeen)
{
    auto scene = [](TCanvas& c) {
        for (int i = 0; i < 12; ++i) {
            c.Pen().Color = i % 2 ? clNavy : clRed;
            c.Pen().Width = i % 3 == 2 ? 2 : 1;
            c.Brush().Style = i % 4 == 3 ? bsCross : bsSolid;
            c.Brush().Color = i % 2 ? clYellow : clLime;
            if (i % 3 == 0)
                c.IntersectClipRect(Rect(i, i, 40 - i, 30 - i));
            else if (i % 3 == 1)
                c.SelectClipRegion(nullptr);
            c.SetWindowOrigin({i % 5 - 2, i % 3 - 1});
            c.Rectangle(Rect(2 + i, 2 + i, 20 + i, 15 + i));
            c.Ellipse(Rect(10 - i, 5 + i, 30 - i, 20 + i));
        }
    };
    QImage a(40, 30, QImage::Format_RGB32), b(40, 30, QImage::Format_RGB32);
    a.fill(0xFFFFFFFFu);
    b.fill(0xFFFFFFFFu);
    {
        TQtCanvas canvas(&a);
        scene(canvas);
    }
    {
        TPainterOnlyCanvas canvas(&b);
        scene(canvas);
    }
    EXPECT_TRUE(a == b);
}

// A copy taken while the canvas paints, and an image over memory that must
// not be written: the pixels land where the painter puts them, as with the
// painter-only canvas, and the read-only memory stays. Qt copies an image that
// is being painted at once, so the painted image is never shared and the copy
// holds what was drawn before it was taken; the memory path relies on that
// (it refuses shared images), which the test checks too.
TEST(CanvasDirectWrite, CopiedWhilePaintingAndReadOnlyImagesLikeTheReference)
{
    auto scene = [](TCanvas& c) {
        c.Pen().Color = clNavy;
        c.Brush().Color = clYellow;
        c.Rectangle(Rect(2, 2, 20, 15));
        c.Ellipse(Rect(10, 8, 35, 28));
        c.Polyline({{0, 0}, {39, 29}, {39, 0}});
    };
    auto draw = [&](bool reference, bool share) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(0xFFFFFFFFu);
        QImage copy;
        std::unique_ptr<TCanvas> canvas;
        if (reference)
            canvas = std::make_unique<TPainterOnlyCanvas>(&image);
        else
            canvas = std::make_unique<TQtCanvas>(&image);
        canvas->FillRect(Rect(0, 0, 5, 5));
        if (share) {
            copy = image;
            EXPECT_TRUE(image.isDetached());
        }
        scene(*canvas);
        canvas.reset();
        return std::make_pair(image, copy);
    };
    for (const bool share : {false, true}) {
        const auto [image, copy] = draw(false, share);
        const auto [refImage, refCopy] = draw(true, share);
        EXPECT_TRUE(image == refImage) << "shared " << share;
        EXPECT_TRUE(copy == refCopy) << "shared " << share;
        if (share) {
            EXPECT_FALSE(copy == image) << "the copy holds the image before the scene";
        }
    }

    std::vector<uchar> memory(40 * 4 * 30, 0x77);
    const std::vector<uchar> before = memory;
    QImage readOnly(static_cast<const uchar*>(memory.data()), 40, 30, 40 * 4, QImage::Format_RGB32);
    QImage reference = readOnly.copy();
    {
        TQtCanvas canvas(&readOnly);
        scene(canvas);
    }
    {
        TPainterOnlyCanvas canvas(&reference);
        scene(canvas);
    }
    EXPECT_TRUE(memory == before);
    EXPECT_TRUE(readOnly == reference);
}

// A clip that leaves nothing draws nothing, and the painter never gets it: a
// painter given an empty clip region loses its span buffers (the leak checker
// of the sanitized build fails on it), and once the clip is removed it went on
// drawing nothing through the painter (lines set in memory did appear).
TEST(CanvasDirectWrite, EverythingClippedAwayDrawsNothingAndLosesNoMemory)
{
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        QImage image(12, 22, format);
        image.fill(0xFFFFFFFFu);
        const QImage before = image.copy();
        {
            TQtCanvas canvas(&image);
            const TRegion none;
            canvas.SelectClipRegion(&none);
            canvas.Brush().Style = bsCross;
            const TPoint tri[] = {{-1, 19}, {-226, -137}, {-545, 187}};
            canvas.Polygon(tri, 3);
            canvas.Brush().Style = bsSolid;
            canvas.Polyline({{0, 0}, {11, 21}});
            canvas.FillRect(Rect(0, 0, 12, 22));
            canvas.SetPixel(3, 3, clRed);
            canvas.TextOut(0, 0, QStringLiteral("x"));
        }
        EXPECT_TRUE(image == before) << "format " << int(format);
        {
            TQtCanvas canvas(&image);
            const TRegion none;
            canvas.SelectClipRegion(&none);
            canvas.Brush().Style = bsCross;
            const TPoint tri[] = {{-1, 19}, {-226, -137}, {-545, 187}};
            canvas.Polygon(tri, 3);
            canvas.SelectClipRegion(nullptr);
            const TPoint pts[] = {{5, 17}, {17, 8}, {-2, -4}, {18, 6}, {20, 19}, {-43, -27}};
            canvas.Polyline(pts, 6);
        }
        EXPECT_FALSE(image == before) << "format " << int(format) << ": nothing drawn after the clip was removed";
    }
}
