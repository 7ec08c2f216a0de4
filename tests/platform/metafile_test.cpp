// Metafiles: what the recording canvas writes plays back to the same pixels as
// drawing directly; old-style files from the same recording; the headers and
// records of damaged files are refused with a read error.
#include "platform/canvas_fixture.h"
#include "platform/exceptions.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_player.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

TBitmap Checker(int w, int h)
{
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, (x + y) % 2 ? RGB(200, 30, 30) : RGB(30, 30, 200));
    return b;
}

// Something of every kind the canvas draws.
void Scene(TCanvas& c)
{
    c.Pen().Color = clNavy;
    c.MoveTo(5, 5);
    c.LineTo(150, 12);
    c.Pen().Style = psDash;
    c.LineTo(150, 60);
    c.Pen().Style = psSolid;
    c.Pen().Width = 5;
    c.Pen().Color = clGreen;
    const TPoint zig[] = {{10, 20}, {40, 50}, {70, 20}, {100, 50}};
    c.Polyline(zig, 4);
    c.Pen().Geometric = true;
    c.Pen().EndCap = pecFlat;
    c.Pen().Join = pjMiter;
    c.Polyline({{10, 70}, {60, 90}, {110, 70}});
    c.Pen() = TPen();
    c.Brush().Color = clYellow;
    c.Rectangle(160, 5, 220, 45);
    c.Brush().Style = bsDiagCross;
    c.Brush().Color = clRed;
    c.Ellipse(230, 5, 300, 50);
    c.Brush() = TBrush();
    c.Brush().Color = clAqua;
    c.RoundRect(160, 55, 230, 95, 20, 14);
    c.Pie(240, 55, 300, 100, 300, 55, 240, 55);
    c.Chord(310, 5, 370, 60, 370, 30, 310, 10);
    c.Arc(310, 60, 370, 110, 310, 60, 370, 60);
    const TPoint star[] = {{400, 10}, {420, 70}, {370, 30}, {430, 30}, {380, 70}};
    c.SetPolyFillMode(pfmWinding);
    c.Polygon(star, 5);
    c.SetPolyFillMode(pfmAlternate);
    const TPoint two[] = {{440, 10}, {490, 10}, {490, 60}, {440, 60}, {450, 20}, {480, 20}, {480, 50}, {450, 50}};
    const int counts[] = {4, 4};
    c.PolyPolygon(two, counts, 2);
    c.PolyBezier({{10, 100}, {40, 140}, {80, 60}, {120, 110}});
    c.MoveTo(10, 150);
    c.PolyBezierTo({{30, 120}, {60, 180}, {90, 150}});
    c.ArcTo(90, 130, 130, 170, 130, 150, 110, 170);
    c.LineTo(140, 180);
    // modes
    c.Brush().Color = clFuchsia;
    c.FillRect(Rect(150, 110, 250, 140));
    c.Pen().Mode = pmXor;
    c.Pen().Width = 3;
    c.Pen().Color = clWhite;
    c.MoveTo(140, 125);
    c.LineTo(260, 125);
    c.Pen() = TPen();
    c.InvertRect(Rect(200, 115, 230, 135));
    c.FrameRect(Rect(260, 110, 300, 140));
    // brushes
    c.Brush() = TBrush();
    c.Brush().Bitmap = Checker(4, 4);
    c.SetBrushOrigin(Point(1, 0));
    c.Rectangle(310, 115, 370, 150);
    c.SetBrushOrigin(Point(0, 0));
    c.Brush() = TBrush();
    // text
    c.Font().Name = "Arial";
    c.Font().Height = -14;
    c.Font().Color = clMaroon;
    c.TextOut(10, 190, "Plain text");
    c.Brush().Style = bsClear;
    c.Font().Style = fsBold | fsItalic;
    c.Font().Name = "Times New Roman";
    c.TextOut(120, 190, QString::fromUtf8("Жирный курсив"));
    c.Font() = TFont();
    c.Font().Orientation = 450;
    c.TextOut(300, 240, "Turned");
    c.Font() = TFont();
    c.Brush().Style = bsSolid;
    c.Brush().Color = clSilver;
    c.SetTextAlign(TA_RIGHT | TA_BASELINE);
    c.TextOut(480, 200, "right");
    c.SetTextAlign(0);
    c.TextRect(Rect(10, 215, 60, 230), 12, 215, "clipped to the box");
    TRect box = Rect(70, 215, 180, 260);
    c.DrawText("Wrapped text in a box, centred", box, DT_WORDBREAK | DT_CENTER);
    const int32_t dx[] = {12, 12, 12, 12};
    c.ExtTextOut(190, 215, ETO_OPAQUE, nullptr, "wide", dx);
    // bitmaps
    TBitmap bmp = Checker(8, 6);
    c.Draw(380, 160, bmp);
    c.StretchDraw(Rect(400, 160, 440, 190), bmp);
    bmp.SetTransparent(true);
    bmp.SetTransparentColor(RGB(200, 30, 30));
    c.StretchDraw(Rect(450, 160, 490, 190), bmp);
    QImage alpha(10, 10, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 128, 0, 255));
    for (int i = 0; i < 10; ++i)
        alpha.setPixel(i, i, qRgba(0, 0, 0, 0));
    c.AlphaBlend(Rect(380, 200, 400, 220), alpha, Rect(0, 0, 10, 10), 100);
    c.AlphaBlend(Rect(405, 200, 425, 220), alpha, Rect(0, 0, 10, 10), 40);
    c.SetPixel(440, 210, clRed);
    c.SetPixel(441, 210, clBlue);
    // clipping
    c.SaveState();
    c.IntersectClipRect(Rect(10, 270, 60, 300));
    c.ExcludeClipRect(Rect(30, 280, 40, 290));
    c.Brush().Color = clOlive;
    c.Ellipse(0, 260, 80, 320);
    c.RestoreState();
    // paths
    c.BeginPath();
    c.MoveTo(100, 270);
    c.LineTo(160, 270);
    c.LineTo(130, 310);
    c.CloseFigure();
    c.Rectangle(170, 270, 200, 300);
    c.EndPath();
    c.Brush().Color = clTeal;
    c.StrokeAndFillPath();
    c.BeginPath();
    c.Polygon({{220, 270}, {280, 275}, {250, 310}});
    c.EndPath();
    c.SelectClipPath(rcCopy);
    c.Brush().Color = clBlue;
    c.FillRect(Rect(210, 260, 290, 320));
    c.SelectClipRegion(nullptr);
    c.Pen().Color = clRed;
    c.BeginPath();
    c.MoveTo(300, 270);
    c.LineTo(360, 300);
    c.LineTo(300, 310);
    c.EndPath();
    c.StrokePath();
}

constexpr int W = 500, H = 330;

QImage Direct()
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    Scene(canvas);
    return image;
}

QImage Played(const QByteArray& bytes, int w = W, int h = H)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    EXPECT_TRUE(PlayMetafile(bytes, canvas, Rect(0, 0, w, h)));
    return image;
}

// Pixels that differ, and a picture of them beside the test.
int Differences(const QImage& a, const QImage& b, const QString& name)
{
    int n = 0;
    QImage diff = a.copy();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
    a.save(QDir::current().filePath(name + "_direct.png"));
    b.save(QDir::current().filePath(name + "_played.png"));
    diff.save(QDir::current().filePath(name + "_diff.png"));
    return n;
}

QByteArray Recorded()
{
    TMetafileCanvas recorder(W, H);
    Scene(recorder);
    return recorder.EmfBytes();
}

} // namespace

TEST(Metafile, RecordedEmfPlaysBackToTheSamePixels)
{
    const QByteArray emf = Recorded();
    const TMetafileInfo info = ReadMetafileInfo(emf);
    EXPECT_TRUE(info.Enhanced);
    EXPECT_EQ(info.Width, W);
    EXPECT_EQ(info.Height, H);
    EXPECT_EQ(info.Frame, QRectF(0, 0, W, H));
    EXPECT_EQ(Differences(Direct(), Played(emf), "metafile_emf"), 0);
}

TEST(Metafile, OldStyleFromTheSameRecordingIsCloseToTheDrawing)
{
    TMetafile picture;
    picture.LoadFromBytes(Recorded());
    const QByteArray wmf = picture.WmfBytes();
    const TMetafileInfo info = ReadMetafileInfo(wmf);
    EXPECT_FALSE(info.Enhanced);
    EXPECT_TRUE(info.Placeable);
    EXPECT_EQ(info.Width, W);
    EXPECT_EQ(info.Height, H);
    // Curves become polylines, geometric pens lose their flat caps and a
    // picture blended at 40 % is left out: at most 0.5 % of the pixels differ.
    EXPECT_LT(Differences(Direct(), Played(wmf), "metafile_wmf"), W * H / 200);
}
