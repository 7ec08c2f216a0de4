// Metafiles: what the recording canvas writes plays back to the same pixels as
// drawing directly; old-style files from the same recording; the headers and
// records of damaged files are refused with a read error.
#include "platform/bmp_codec.h"
#include "platform/canvas_fixture.h"
#include "platform/exceptions.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_player.h"

#include <QDir>
#include <cstring>
#include <QImage>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// Builds a bitmap whose pixels alternate between two colours by the parity of x + y, so (0,0) is
// blue and (1,0) is red; any shift of a pattern origin or scaling error changes pixels visibly.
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
    // Assigning a fresh TPen resets width, style, colour, caps and join together, so later figures
    // do not inherit the geometric flat-cap pen.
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
    // Winding fill paints the star's centre, whereas alternate fill would leave the centre
    // pentagon empty; switching back before PolyPolygon keeps the inner square of the second
    // figure as a hole.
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
    // The XOR line crosses both the fuchsia fill and the white background, so a player must
    // reproduce the raster mode and not just the colour.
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
    // Shifting the origin by one pixel swaps the checker's two colours on the rectangle; resetting
    // it afterwards keeps later brushes unaffected.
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
    // Four advances of 12 for the four characters of "wide" force a spacing the font would not
    // choose by itself.
    c.ExtTextOut(190, 215, ETO_OPAQUE, nullptr, "wide", dx);
    // bitmaps
    TBitmap bmp = Checker(8, 6);
    c.Draw(380, 160, bmp);
    c.StretchDraw(Rect(400, 160, 440, 190), bmp);
    bmp.SetTransparent(true);
    // This colour matches the checker's red cells, so the third copy draws only the blue cells.
    bmp.SetTransparentColor(RGB(200, 30, 30));
    c.StretchDraw(Rect(450, 160, 490, 190), bmp);
    QImage alpha(10, 10, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 128, 0, 255));
    for (int i = 0; i < 10; ++i)
        alpha.setPixel(i, i, qRgba(0, 0, 0, 0));
    // Each diagonal pixel of the source is fully transparent; the two calls differ only in overall
    // opacity, 100 and 40.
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
    // The triangle's path becomes the clip, so the blue FillRect shows only inside the triangle
    // until SelectClipRegion(nullptr) removes the clip again.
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

// The recording canvas and every played image share this size, so pixel comparisons line up one to
// one.
constexpr int W = 500, H = 330;

// Reference image: the scene drawn straight onto a white Qt canvas, which played metafiles must
// match.
QImage Direct()
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    Scene(canvas);
    return image;
}

// The play result is checked with EXPECT, so a failed play is reported but the white image is
// still returned for the pixel comparison.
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
    // Counts pixels whose values differ, with a's dimensions driving the loop, so b must be at
    // least as large as a; the copy of a gets each differing pixel painted red.
    int n = 0;
    QImage diff = a.copy();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
    // All three images are written to the working directory on every call, including when nothing
    // differs.
    a.save(QDir::current().filePath(name + "_direct.png"));
    b.save(QDir::current().filePath(name + "_played.png"));
    diff.save(QDir::current().filePath(name + "_diff.png"));
    return n;
}

// Records the full scene through the metafile canvas and returns the enhanced-format bytes.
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

// Dashes of a pen's own, on a wide pen and on a one-pixel pen (an odd
// count), are recorded and play back to the pixels drawn directly.
TEST(Metafile, OwnDashesOfPensPlayBackToTheSamePixels)
{
    // The same lambda draws on both canvases, so any difference comes from recording and playback
    // alone; {5, 2, 1} has three entries, the odd count the comment above refers to.
    const auto draw = [](TCanvas& c) {
        c.Pen().Width = 5;
        c.Pen().Geometric = true;
        c.Pen().EndCap = pecFlat;
        c.Pen().Dashes = {12, 4, 2, 4};
        c.Polyline({{20, 30}, {200, 30}, {200, 90}});
        c.Pen() = TPen();
        c.Pen().Dashes = {5, 2, 1};
        c.MoveTo(20, 100);
        c.LineTo(220, 100);
    };
    QImage direct(W, H, QImage::Format_RGB32);
    direct.fill(Qt::white);
    TQtCanvas canvas(&direct);
    draw(canvas);
    TMetafileCanvas recorder(W, H);
    draw(recorder);
    EXPECT_EQ(Differences(direct, Played(recorder.EmfBytes()), "metafile_own_dashes"), 0);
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
    // The limit W * H / 200 is 500 × 330 / 200 = 825 differing pixels.
    EXPECT_EQ(info.Height, H);
    // Curves become polylines, geometric pens lose their flat caps and a
    // picture blended at 40 % is left out: at most 0.5 % of the pixels differ.
    EXPECT_LT(Differences(Direct(), Played(wmf), "metafile_wmf"), W * H / 200);
}

namespace {

// Reads four bytes at the offset as a little-endian unsigned 32-bit value.
uint32_t U32At(const QByteArray& b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

// Overwrites four bytes in place, least significant byte first, without changing the array's size.
void PutU32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint8_t(v >> (8 * i)));
}

void PutU16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = char(uint8_t(v));
    b[at + 1] = char(uint8_t(v >> 8));
}

// Offset of the first EMF record of a type (-1 when there is none).
qsizetype EmfRecord(const QByteArray& emf, uint32_t type)
{
    // Offset 4 of the EMF header holds the header's size, so the first record starts there; each
    // record's size sits 4 bytes into it and gives the step to the next.
    qsizetype pos = U32At(emf, 4);
    while (pos + 8 <= emf.size()) {
        if (U32At(emf, pos) == type)
            return pos;
        pos += U32At(emf, pos + 4);
    }
    return -1;
}

// A small EMF with a red rectangle drawn first, then a polygon and a bitmap, so damaged later
// records can be checked against the rectangle still drawn.
QByteArray SmallEmf()
{
    TMetafileCanvas recorder(40, 30);
    recorder.Brush().Color = clRed;
    recorder.Rectangle(2, 2, 20, 20);
    recorder.Polygon({{20, 2}, {38, 2}, {30, 28}});
    TBitmap bitmap(3, 3);
    recorder.Draw(1, 24, bitmap);
    return recorder.EmfBytes();
}

// Old-style records: size in words, function, parameters.
void WmfRecord(QByteArray& b, uint16_t function, std::initializer_list<int16_t> params)
{
    // Three words of fixed part, the 32-bit size and the 16-bit function, come before the 16-bit
    // parameters, so a record with no parameters is 6 bytes long.
    const uint32_t words = uint32_t(3 + params.size());
    for (int i = 0; i < 4; ++i)
        b.append(char(uint8_t(words >> (8 * i))));
    b.append(char(uint8_t(function)));
    b.append(char(uint8_t(function >> 8)));
    for (int16_t p : params) {
        b.append(char(uint8_t(p)));
        b.append(char(uint8_t(uint16_t(p) >> 8)));
    }
}

// A plain (not placeable) WMF whose window is 200 x 100 from (100, 50): a
// red brush, and a rectangle over the right half of the window.
QByteArray PlainWmf()
{
    QByteArray b;
    WmfRecord(b, 0, {}); // stands for the header, replaced below
    b.clear();
    // Nine 16-bit words, 18 bytes: the header, whose second word gives its own size in words.
    const int16_t header[] = {1, 9, 0x0300, 0, 0, 1, 0, 0, 0};
    for (int16_t h : header) {
        b.append(char(uint8_t(h)));
        b.append(char(uint8_t(uint16_t(h) >> 8)));
    }
    WmfRecord(b, 0x020B, {50, 100});           // SETWINDOWORG y, x
    WmfRecord(b, 0x020C, {100, 200});          // SETWINDOWEXT y, x
    WmfRecord(b, 0x02FC, {0, 0x00FF, 0, 0});   // CREATEBRUSHINDIRECT solid, 0x000000FF (red), hatch
    WmfRecord(b, 0x012D, {0});                 // SELECTOBJECT 0
    WmfRecord(b, 0x041B, {150, 301, 50, 200}); // RECTANGLE bottom, right, top, left
    WmfRecord(b, 0, {});
    return b;
}

} // namespace

TEST(Metafile, PictureRoundTripsInBothKinds)
{
    TMetafile picture;
    picture.Record(W, H, Scene);
    EXPECT_TRUE(picture.Enhanced());
    EXPECT_EQ(picture.Width(), W);
    // 500 / 96 inches × 2540 hundredths of a millimetre per inch = 13229.17, kept as 13229.
    EXPECT_EQ(picture.MMWidth(), 13229); // 500 px at 96 per inch in 0.01 mm
    const QImage emfPicture = Played(picture.SaveToBytes());

    TMetafile again;
    again.LoadFromBytes(picture.SaveToBytes());
    EXPECT_EQ(again.SaveToBytes(), picture.SaveToBytes());
    EXPECT_EQ(Differences(emfPicture, Played(again.EmfBytes()), "metafile_emf_again"), 0);

    // Old-style: saved, loaded, saved again unchanged; enhanced from it plays the same.
    picture.SetEnhanced(false);
    // With SetEnhanced(false) the same picture saves as the old-style format, and the bytes must
    // survive a load and a second save unchanged.
    const QByteArray wmf = picture.SaveToBytes();
    TMetafile old;
    old.LoadFromBytes(wmf);
    EXPECT_FALSE(old.Enhanced());
    EXPECT_EQ(old.Width(), W);
    EXPECT_EQ(old.Height(), H);
    EXPECT_EQ(old.SaveToBytes(), wmf);
    EXPECT_EQ(Differences(Played(wmf), Played(old.EmfBytes()), "metafile_wmf_to_emf"), 0);
}

TEST(Metafile, DrawScalesTheFrameIntoTheRectangleWithinTheCanvasClip)
{
    TMetafile picture;
    picture.Record(40, 30, [](TCanvas& c) {
        c.Pen().Style = psClear;
        c.Brush().Color = clRed;
        // Without a pen the fill covers columns 0 to 19 and rows 0 to 29 of the 40 x 30 frame.
        c.Rectangle(0, 0, 21, 31); // the left half (a figure without pen is one pixel smaller)
    });
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(&image);
        canvas.IntersectClipRect(Rect(0, 0, 100, 70));
        canvas.Pen().Color = clBlue;
        // The 40 x 30 frame maps to 80 x 60 pixels, so the red half lands on columns 10–49 and
        // rows 10–69, and (52, 40) falls outside it.
        picture.Draw(canvas, Rect(10, 10, 90, 70)); // twice the size
        EXPECT_EQ(canvas.Pen().Color, clBlue) << "the canvas's state is kept";
        EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 100, 70));
    }
    EXPECT_EQ(QColorToColor(image.pixelColor(10, 10)), clRed);
    EXPECT_EQ(QColorToColor(image.pixelColor(49, 69)), clRed);
    EXPECT_EQ(QColorToColor(image.pixelColor(52, 40)), clWhite);
    EXPECT_EQ(QColorToColor(image.pixelColor(40, 70)), clWhite) << "the canvas clip holds";
    EXPECT_EQ(QColorToColor(image.pixelColor(9, 40)), clWhite);
}

TEST(Metafile, PlainOldStyleFileIsSizedByItsWindow)
{
    TMetafile picture;
    // Without a placeable header the picture's size comes from the window extent, 200 x 100.
    picture.LoadFromBytes(PlainWmf());
    EXPECT_FALSE(picture.Enhanced());
    EXPECT_EQ(picture.Width(), 200);
    EXPECT_EQ(picture.Height(), 100);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(&image);
        picture.Draw(canvas, Rect(0, 0, 100, 50)); // half the size
    }
    // The rectangle spans window x 200 to 300 out of 100 to 300; at half size that becomes image
    // columns 50 to 100, so (25, 25) stays white and (75, 25) is red.
    EXPECT_EQ(QColorToColor(image.pixelColor(25, 25)), clWhite);
    EXPECT_EQ(QColorToColor(image.pixelColor(75, 25)), clRed);
    // Window point (200, 50), the rectangle's top-left corner, maps to image pixel (50, 0), where
    // the default black pen draws the outline.
    EXPECT_EQ(QColorToColor(image.pixelColor(50, 0)), clBlack) << "the pen's outline";
    // Saved old-style it gains the placeable header.
    TMetafile placeable;
    placeable.LoadFromBytes(picture.WmfBytes());
    EXPECT_TRUE(ReadMetafileInfo(picture.WmfBytes()).Placeable);
    EXPECT_EQ(placeable.Width(), 200);
}

TEST(Metafile, WorldTransformTurnsFiguresAndMappingModesScale)
{
    // Recorded with a plain rectangle, then given a world transform that
    // turns it by 90 degrees around (20, 20) in front of the rectangle.
    TMetafileCanvas recorder(40, 40);
    recorder.Pen().Style = psClear;
    recorder.Brush().Color = clGreen;
    // With no pen the bar fills x 20–35 and y 10–15.
    recorder.Rectangle(20, 10, 36, 16); // right of the centre, a flat bar
    QByteArray emf = recorder.EmfBytes();
    const qsizetype at = EmfRecord(emf, 43 /* rectangle */);
    ASSERT_GT(at, 0);
    QByteArray transform;
    auto add32 = [&transform](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            transform.append(char(uint8_t(v >> (8 * i))));
    };
    auto addF = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        add32(v);
    };
    // The inserted record is 32 bytes: 8 bytes of type and size followed by six 4-byte floats.
    add32(35); // SETWORLDTRANSFORM
    add32(32);
    // x' = -y + 40, y' = x: a quarter turn about (20, 20)
    addF(0);
    addF(1);
    addF(-1);
    addF(0);
    addF(40);
    addF(0);
    // Inserting before the rectangle record makes the transform apply to it; inserting after it
    // would leave the bar unturned.
    emf.insert(at, transform);
    // Offset 48 holds the file's total size, which must grow by the 32 inserted bytes or the file
    // is refused as damaged.
    PutU32(emf, 48, U32At(emf, 48) + 32);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(&image);
        EXPECT_TRUE(PlayMetafile(emf, canvas, Rect(0, 0, 40, 40)));
    }
    image.save(QDir::current().filePath("metafile_turned.png"));
    // The bar's y 10–15 becomes x' 25–30 and its x 20–35 becomes y' 20–35, so (27, 30) is green
    // and the original place (30, 13) stays white.
    EXPECT_EQ(QColorToColor(image.pixelColor(27, 30)), clGreen) << "the bar now stands below the centre";
    EXPECT_EQ(QColorToColor(image.pixelColor(30, 13)), clWhite);
}

TEST(Metafile, DamagedFilesRaiseReadErrors)
{
    const QByteArray emf = SmallEmf();
    const QByteArray wmf = [] {
        TMetafile m;
        m.LoadFromBytes(SmallEmf());
        return m.WmfBytes();
    }();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Cut files: 60 bytes cut the EMF header; dropping 20 bytes removes the EMF end record
    // exactly, and 30 bytes cut into the record before it; 6 bytes are one old-style end record.
    std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"a few bytes", QByteArray("\x01\x00\x00\x00", 4)},
        {"EMF cut in its header", emf.left(60)},
        {"EMF cut in a record", emf.left(emf.size() - 30)},
        {"EMF without its end record", emf.left(emf.size() - 20)},
        {"WMF cut in a record", wmf.left(wmf.size() - 20)},
        {"WMF without its end record", wmf.left(wmf.size() - 6)},
        {"plain WMF without a window",
            [] {
                QByteArray b = PlainWmf();
                // 18 bytes of header are followed by two records of five words each, so removing
                // 20 bytes drops exactly the window origin and extent.
                b.remove(18, 20); // the window origin and extent
                return b;
            }()},
    };
    // Each patch edits its own copy of emf or wmf, so the cases never share damage.
    auto patched = [&cases](const char* name, QByteArray b, auto patch) {
        patch(b);
        cases.push_back({name, b});
    };
    patched("EMF signature", emf, [](QByteArray& b) { PutU32(b, 40, 0x12345678); });
    patched("EMF size beyond the data", emf, [](QByteArray& b) { PutU32(b, 48, uint32_t(b.size() + 4)); });
    // U32At(b, 4) + 4 is the size field of the first record after the header.
    patched("EMF record of size 0", emf, [](QByteArray& b) { PutU32(b, U32At(b, 4) + 4, 0); });
    patched("EMF record size not a multiple of 4", emf, [](QByteArray& b) { PutU32(b, U32At(b, 4) + 4, 13); });
    patched("EMF record reaching past the end", emf, [](QByteArray& b) { PutU32(b, U32At(b, 4) + 4, 0x7FFFFFF0); });
    // The placeable header is 22 bytes, so offset 22 + 2 is the plain header's size word and 22 +
    // 18 is the first record's size.
    patched("WMF header size", wmf, [](QByteArray& b) { PutU16(b, 22 + 2, 7); });
    patched("WMF record of size 0", wmf, [](QByteArray& b) { PutU32(b, 22 + 18, 0); });
    patched("WMF record reaching past the end", wmf, [](QByteArray& b) { PutU32(b, 22 + 18, 0x7FFFFFF0); });
    patched("placeable WMF without units per inch", wmf, [](QByteArray& b) { PutU16(b, 14, 0); });

    for (const Case& c : cases) {
        TMetafile picture;
        // A valid picture is loaded first so the test can check that a failed load leaves the
        // earlier bytes untouched.
        picture.Record(5, 5, [](TCanvas& canvas) { canvas.Rectangle(0, 0, 5, 5); });
        const QByteArray before = picture.SaveToBytes();
        EXPECT_THROW(picture.LoadFromBytes(c.bytes), EReadError) << c.name;
        EXPECT_EQ(picture.SaveToBytes(), before) << c.name << ": the picture is kept";
        // Playing the damaged bytes draws nothing and reports it.
        QImage image(10, 10, QImage::Format_RGB32);
        TQtCanvas canvas(&image);
        EXPECT_FALSE(PlayMetafile(c.bytes, canvas, Rect(0, 0, 10, 10))) << c.name;
    }
    // If no exception is thrown here nothing is checked; the message prefix is tested only when
    // EReadError arrives.
    try {
        TMetafile().LoadFromBytes(emf.left(60));
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().startsWith("Invalid metafile")) << e.Message().toStdString();
    }
}

TEST(Metafile, RecordsThatDoNotFitStopThePlayingAndKeepWhatWasDrawn)
{
    // Each case overwrites one 32-bit field of the first record of the given type in SmallEmf;
    // field 80 + 4 lies 4 bytes into the bitmap data that starts at offset 80.
    struct Case {
        const char* name;
        uint32_t type;
        qsizetype field; // offset in the record
        uint32_t value;
    } cases[] = {
        {"polygon count beyond the record", 86, 24, 0x7FFFFFFF},
        {"bitmap info beyond the record", 81, 48, 0x7FFFFF00},
        {"bitmap claims a huge size", 81, 80 + 4, 0x40000000},
        {"object index beyond the table", 37, 8, 500},
    };
    for (const Case& c : cases) {
        QByteArray emf = SmallEmf();
        const qsizetype at = EmfRecord(emf, c.type);
        ASSERT_GT(at, 0) << c.name;
        PutU32(emf, at + c.field, c.value);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TQtCanvas canvas(&image);
            // The result of PlayMetafile is ignored: playing may stop at the damaged record, and
            // only the rectangle already drawn is checked.
            PlayMetafile(emf, canvas, Rect(0, 0, 40, 30));
        }
        EXPECT_EQ(QColorToColor(image.pixelColor(10, 10)), clRed) << c.name << ": the rectangle before it stays";
    }
}

TEST(Metafile, WindowOriginOfTheRecordingCanvasIsKept)
{
    // Drawing coordinates from (100, 50) on: the picture starts there.
    auto paint = [](TCanvas& c) {
        // Logical (100, 50) maps to pixel (0, 0), so the 60 x 40 image shows coordinates 100–160
        // by 50–90; the clip and the checker brush test that both follow the origin.
        c.SetWindowOrigin(Point(100, 50));
        c.IntersectClipRect(Rect(105, 55, 150, 90));
        c.Brush().Bitmap = Checker(3, 3);
        c.Rectangle(102, 52, 140, 80);
        c.Brush() = TBrush();
        c.Brush().Color = clLime;
        c.Ellipse(120, 60, 160, 100);
    };
    QImage direct(60, 40, QImage::Format_RGB32);
    direct.fill(Qt::white);
    {
        TQtCanvas canvas(&direct);
        paint(canvas);
    }
    // The same recording is saved in both formats, and each must match the directly drawn image
    // exactly.
    for (bool enhanced : {true, false}) {
        TMetafile picture;
        picture.Record(60, 40, paint);
        picture.SetEnhanced(enhanced);
        EXPECT_EQ(Differences(direct, Played(picture.SaveToBytes(), 60, 40),
                      enhanced ? "metafile_origin_emf" : "metafile_origin_wmf"),
            0)
            << (enhanced ? "EMF" : "WMF");
    }
}

TEST(Metafile, BitmapSourceReachingOutsideItsBitmapDrawsOnlyWhatIsInside)
{
    // A 4 x 2 bitmap whose source rectangle is made twice as wide (EMF) or
    // 32767 pixels a side (WMF, found by the fuzzer: the player copied a
    // picture of four gigabytes).
    TMetafile picture;
    picture.Record(80, 20, [](TCanvas& c) {
        TBitmap bitmap(4, 2);
        bitmap.Fill(clBlue);
        c.StretchDraw(Rect(0, 0, 80, 20), bitmap);
    });
    QByteArray emf = picture.EmfBytes();
    const qsizetype at = EmfRecord(emf, 81 /* stretched DIB */);
    ASSERT_GT(at, 0);
    // Offset 40 of the record holds the source width; with 8 instead of 4 the bitmap's four
    // columns fill only destination x 0–39, 10 pixels per column.
    PutU32(emf, at + 40, 8); // source width
    picture.SetEnhanced(false);
    QByteArray wmf = picture.WmfBytes();
    // The first occurrence of the function word locates the record; parameters start 2 bytes after
    // it, stored in reverse order.
    const qsizetype stretch = wmf.indexOf(QByteArray("\x43\x0F", 2)); // the record's function
    ASSERT_GT(stretch, 0);
    PutU16(wmf, stretch + 2 + 6, 32767); // source height
    PutU16(wmf, stretch + 2 + 8, 32767); // source width

    const QImage wide = Played(emf, 80, 20);
    EXPECT_EQ(QColorToColor(wide.pixelColor(20, 10)), clBlue);
    EXPECT_EQ(QColorToColor(wide.pixelColor(39, 10)), clBlue);
    EXPECT_EQ(QColorToColor(wide.pixelColor(41, 10)), clWhite) << "outside the bitmap nothing is drawn";
    // The 4 x 2 pixels of a 32767-pixel source shrink to less than a pixel.
    const QImage huge = Played(wmf, 80, 20);
    // A 4 x 2 source out of 32767 pixels scales to under one destination pixel, so the whole image
    // must stay white.
    EXPECT_EQ(huge.copy(0, 0, 80, 20), [] {
        QImage white(80, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }());
}

namespace {

// An EMF of 40 x 30 pixels holding the given records (type, body).
QByteArray EmfWith(const std::vector<std::pair<uint32_t, QByteArray>>& records)
{
    // Starts from an empty 40 x 30 recording so the header and the end record are already valid.
    QByteArray emf = TMetafileCanvas(40, 30).EmfBytes();
    QByteArray body;
    for (const auto& [type, data] : records) {
        QByteArray r(8, '\0');
        PutU32(r, 0, type);
        // Record size counts the 8-byte type and size fields plus the body; callers must pad
        // bodies to a multiple of 4 themselves.
        PutU32(r, 4, uint32_t(8 + data.size()));
        body += r + data;
    }
    // The last 20 bytes are the end record, so new records go just before it.
    emf.insert(emf.size() - 20, body);
    // Offset 48 (total size) and offset 52 (record count) must match the new contents, or the file
    // is refused as damaged.
    PutU32(emf, 48, uint32_t(emf.size()));
    PutU32(emf, 52, U32At(emf, 52) + uint32_t(records.size()));
    return emf;
}

QByteArray Ints(std::initializer_list<int32_t> values)
{
    QByteArray b;
    for (int32_t v : values) {
        QByteArray four(4, '\0');
        PutU32(four, 0, uint32_t(v));
        b += four;
    }
    return b;
}

// A text record at (2, 2) without advances: wide (UTF-16) or eight-bit.
QByteArray TextRecord(const QByteArray& chars, int count)
{
    // Seventeen 32-bit fields make 68 bytes; with the 8-byte record head the characters start at 8
    // + 68 = 76, the offset given in the eleventh field, and the advance offset of 0 means none
    // are given.
    QByteArray b = Ints({0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 2, 2, count, 76, 0, 0, 0, 0, 0, 0});
    b += chars;
    // Pads the characters to a multiple of 4, since record sizes that are not multiples of 4 are
    // refused.
    while (b.size() % 4)
        b += '\0';
    return b;
}

QImage PlayedSmall(const QByteArray& emf) { return Played(emf, 40, 30); }

} // namespace

TEST(Metafile, RecordsOfOtherWritersPlay)
{
    // Arcs drawn clockwise: from the right end to the left end under the centre.
    const QImage clockwise = PlayedSmall(EmfWith({{57, Ints({2})}, {45, Ints({0, 0, 40, 30, 40, 15, 0, 15})}}));
    // With the clockwise setting the arc from (40, 15) to (0, 15) passes under the centre,
    // touching the bottom row at (20, 29) and leaving the top at (20, 0) white.
    EXPECT_EQ(QColorToColor(clockwise.pixelColor(20, 29)), clBlack);
    EXPECT_EQ(QColorToColor(clockwise.pixelColor(20, 0)), clWhite);
    // Without that record the same arc runs the other way and passes through the top at (20, 0).
    const QImage counter = PlayedSmall(EmfWith({{45, Ints({0, 0, 40, 30, 40, 15, 0, 15})}}));
    EXPECT_EQ(QColorToColor(counter.pixelColor(20, 0)), clBlack);

    // Eight-bit text in the code page of the default character set draws as
    // the same text in UTF-16.
    const QByteArray wide = EmfWith({{84, TextRecord(QByteArray("\x16\x04\x41\x00", 4), 2)}});
    const QByteArray narrow = EmfWith({{83, TextRecord(QByteArray("\xC6"
                                                                  "A",
                                                           2),
                                                2)}});
    // Both text records carry the same two characters, one UTF-16 and one eight-bit, and must
    // render identically.
    const QImage w = PlayedSmall(wide), n = PlayedSmall(narrow);
    EXPECT_EQ(Differences(w, n, "metafile_text_a"), 0);
    // The dark-pixel count ensures the text actually drew, since two blank images would also
    // compare equal.
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            dark += qGray(w.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);

    // A poly-draw figure: a move, two lines, and the closing line back to its start.
    QByteArray draw = Ints({0, 0, 0, 0, 3});
    // Three 16-bit points follow the bounds and the count of 3: (2, 2), (30, 2) and (30, 20).
    for (int16_t v : {2, 2, 30, 2, 30, 20}) {
        draw += char(uint8_t(v));
        draw += char(uint8_t(uint16_t(v) >> 8));
    }
    // Three point-type bytes, plus one padding byte so the record size stays a multiple of 4.
    draw += QByteArray("\x06\x02\x03\x00", 4);
    const QImage figure = PlayedSmall(EmfWith({{92, draw}}));
    EXPECT_EQ(QColorToColor(figure.pixelColor(16, 2)), clBlack);
    EXPECT_EQ(QColorToColor(figure.pixelColor(30, 10)), clBlack);
    // The closing line from (30, 20) back to (2, 2) reaches y = 2 + 14 × 18 / 28 = 11 at x = 16.
    EXPECT_EQ(QColorToColor(figure.pixelColor(16, 11)), clBlack) << "the closing line";

    // Values at the ends of the 32-bit range (found by the fuzzer: the brush
    // origin overflowed when the picture's offset was added).
    const QImage extremes = PlayedSmall(EmfWith({{13, Ints({INT32_MIN, INT32_MIN})},
        {81, Ints({0, 0, 0, 0, 0, 0, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 80, 40, 120, 4, 0, 0xCC0020, 10, 10}) +
                 Ints({40, 1, 1, (24 << 16) | 1, 0, 4, 0, 0, 0, 0, 0xFF})},
        {43, Ints({2, 2, 20, 20})}}));
    // The bitmap record's info offset 80 = 8 + 18 × 4 and its pixel offset 120 = 80 + 40; the
    // rectangle drawn afterwards proves playing went on past the extreme values.
    EXPECT_EQ(QColorToColor(extremes.pixelColor(2, 10)), clBlack) << "the rectangle after them";
}

TEST(Metafile, OldStyleBitmapReachingFarOffThePictureKeepsItsVisiblePart)
{
    // Found by the fuzzer: the opaque pixels of a 50-million-pixel-high
    // destination were gathered row by row, though only 30 rows show.
    QImage half(2, 2, QImage::Format_ARGB32);
    // Only the left column of the 2 x 2 source is opaque, so the left half of the destination is
    // red and the right half stays white.
    half.fill(qRgba(0, 0, 0, 0));
    half.setPixel(0, 0, qRgba(255, 0, 0, 255));
    half.setPixel(0, 1, qRgba(255, 0, 0, 255));
    TMetafile picture;
    picture.Record(
        40, 30, [&half](TCanvas& c) { c.AlphaBlend(Rect(0, 0, 40, 50000000), half, Rect(0, 0, 2, 2), 100); });
    // The 50,000,000-high destination puts the 30 visible rows inside the first source row's span,
    // so (5, 5) must still be red.
    const QImage played = Played(picture.WmfBytes(), 40, 30);
    EXPECT_EQ(QColorToColor(played.pixelColor(5, 5)), clRed);
    EXPECT_EQ(QColorToColor(played.pixelColor(30, 25)), clWhite);
}

// Bitmap records of other writers in every pixel format the bitmap reader
// takes (palettes, RLE, 16 bits, top-down rows) play their pixels.
TEST(Metafile, BitmapRecordsOfEveryPixelFormatPlay)
{
    struct TCase {
        const char* Name;
        TBmpWriteOptions Options;
    };
    const QList<QRgb> two = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    // Three colours test palette lookup; the 1-bit case uses only the first two.
    const QList<QRgb> three = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 132, 0)}; // exact in 5-5-5
    const TCase cases[] = {
        {"1 bit", {1, two, false, false}},
        {"4 bits", {4, three, false, false}},
        {"RLE4", {4, three, true, false}},
        {"RLE8", {8, three, true, false}},
        {"8 bits top-down", {8, three, false, true}},
        {"16 bits", {16, {}, false, false}},
    };
    // The fields before the bitmap place the 8 x 6 source at (2, 2) scaled to 16 x 12, with the
    // bitmap info at offset 80 and the pixels right after it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool twoColours = c.Options.BitsPerPixel == 1;
        QImage image(8, 6, QImage::Format_RGB32);
        // Row 4 uses the third colour where the palette holds one; elsewhere the red–blue boundary
        // moves one column on odd rows, so flipped row order or wrong run lengths show up.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, y == 4 && !twoColours ? three[2] : x < 3 + y % 2 ? two[0] : two[1]);
        const QByteArray dib = WritePackedDib(image, c.Options);
        const int32_t info = int32_t(ReadDibHeader(dib).InfoSize);
        QByteArray record =
            Ints({0, 0, 0, 0, 2, 2, 0, 0, 8, 6, 80, info, 80 + info, int32_t(dib.size()) - info, 0, 0xCC0020, 16, 12}) +
            dib;
        while (record.size() % 4)
            record += '\0';
        const QImage played = PlayedSmall(EmfWith({{81, record}}));
        // Each source pixel covers the 2 x 2 block from (2 + 2x, 2 + 2y), so (3 + 2x, 3 + 2y) lies
        // inside it; the alpha byte is forced to 0xFF before comparing.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(played.pixel(3 + 2 * x, 3 + 2 * y) | 0xFF000000u, image.pixel(x, y)) << x << "," << y;
    }
}
