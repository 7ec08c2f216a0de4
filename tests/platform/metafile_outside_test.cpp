// Our metafiles as other programs read them: the EMF through emf2svg-conv,
// the WMF through wmf2svg, both rasterised by rsvg-convert, give the same
// shapes as our own player.
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace varnex;

namespace {

constexpr int W = 240, H = 160;

// Shapes every reader knows: figures, polygons, wide lines, a bitmap. Text is
// left out (each reader has its own fonts), and so are raster operations.
void Shapes(TCanvas& c)
{
    c.Pen().Style = psClear;
    c.Brush().Color = clWhite;
    c.Rectangle(0, 0, W + 1, H + 1); // the whole picture, so that readers sizing by content agree
    c.Pen() = TPen();
    c.Brush().Color = clYellow;
    c.Rectangle(10, 10, 90, 60);
    c.Brush().Color = clBlue;
    c.Ellipse(100, 10, 180, 70);
    c.Brush().Color = clAqua;
    c.RoundRect(190, 10, 230, 60, 16, 16);
    c.Brush().Color = clGreen;
    c.Polygon({{20, 80}, {70, 150}, {110, 85}});
    c.Pen().Geometric = true;
    c.Pen().Width = 6;
    c.Pen().Color = clRed;
    c.Polyline({{120, 90}, {160, 150}, {200, 90}});
    c.Pen() = TPen();
    TBitmap bitmap(4, 2);
    bitmap.Fill(clTeal);
    bitmap.SetPixel(0, 0, clMaroon);
    bitmap.SetPixel(1, 0, clMaroon);
    c.StretchDraw(Rect(200, 110, 236, 150), bitmap);
}

QImage Ours(const QByteArray& bytes)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    TMetafile picture;
    picture.LoadFromBytes(bytes);
    picture.Draw(canvas, Rect(0, 0, W, H));
    return image;
}

bool RunTool(const QString& program, const QStringList& arguments, QString& error)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// The picture an outside reader makes of the metafile: converted to SVG by
// emf2svg-conv (EMF) or wmf2svg (WMF), rasterised by rsvg-convert. A null
// image when a tool fails (the failure is reported).
QImage TheirPicture(const QByteArray& bytes, bool enhanced, int w, int h)
{
    const QString converter = enhanced ? "emf2svg-conv" : "wmf2svg";
    for (const QString& tool : {converter, QString("rsvg-convert")})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool.toStdString() << " is missing: scripts/packages.txt lists its package";
            return QImage();
        }
    QTemporaryDir dir;
    const QString file = dir.filePath(enhanced ? "picture.emf" : "picture.wmf");
    const QString svg = dir.filePath("picture.svg"), png = dir.filePath("picture.png");
    WriteFileBytes(file, bytes);
    QString error;
    if (!(enhanced ? RunTool(converter, {"-i", file, "-o", svg}, error)
                   : RunTool(converter, {"--inline", "-o", svg, file}, error))) {
        ADD_FAILURE() << error.toStdString();
        return QImage();
    }
    QString text = QString::fromUtf8(ReadFileBytes(svg));
    // Both converters leave SVG's default for images, which keeps their aspect
    // and smooths them; a metafile stretches its bitmaps pixel by pixel.
    text.replace("<image ", "<image preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" ");
    if (!enhanced) {
        // Three faults of wmf2svg's SVG, not of the metafile: inline images
        // without their namespace, polylines without "fill:none" (SVG fills
        // them black) and images scaled twice (a size and a scaling transform).
        text.replace("<svg ", "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" ");
        static const QRegularExpression polyline(R"((<polyline[^>]*style="))");
        text.replace(polyline, "\\1fill:none; ");
        static const QRegularExpression imageTransform(R"((<image[^>]*)\stransform="[^"]*")");
        text.replace(imageTransform, "\\1");
    }
    WriteFileBytes(svg, text.toUtf8());
    if (!RunTool("rsvg-convert", {"-w", QString::number(w), "-h", QString::number(h), "-b", "white", "-o", png, svg},
            error)) {
        ADD_FAILURE() << error.toStdString();
        return QImage();
    }
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Pixels inside a shape of ours (the same colour two pixels around) whose
// colour the other picture does not have (a channel off by more than 48).
// Edges are left out: the outside rasteriser smooths them.
double Mismatch(const QImage& ours, const QImage& theirs, int& interior)
{
    int bad = 0;
    interior = 0;
    for (int y = 2; y < ours.height() - 2; ++y)
        for (int x = 2; x < ours.width() - 2; ++x) {
            const QRgb c = ours.pixel(x, y);
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx)
                    inside = ours.pixel(x + dx, y + dy) == c;
            if (!inside)
                continue;
            ++interior;
            const QRgb t = theirs.pixel(x, y);
            if (std::abs(qRed(c) - qRed(t)) > 48 || std::abs(qGreen(c) - qGreen(t)) > 48 ||
                std::abs(qBlue(c) - qBlue(t)) > 48)
                ++bad;
        }
    return interior ? double(bad) / interior : 1.0;
}

struct Reader {
    const char* name;
    bool enhanced;
};

class MetafileOutsideReader : public ::testing::TestWithParam<Reader> {};

} // namespace

TEST_P(MetafileOutsideReader, GivesTheSameShapesAsOurPlayer)
{
    const Reader reader = GetParam();
    const QString converter = reader.enhanced ? "emf2svg-conv" : "wmf2svg";
    for (const QString& tool : {converter, QString("rsvg-convert")})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
            << tool.toStdString() << " is missing: scripts/packages.txt lists its package";
    TMetafile picture;
    picture.Record(W, H, Shapes);
    picture.SetEnhanced(reader.enhanced);
    const QByteArray bytes = picture.SaveToBytes();

    const QImage theirs = TheirPicture(bytes, reader.enhanced, W, H);
    ASSERT_EQ(theirs.size(), QSize(W, H));
    const QImage ours = Ours(bytes);
    ours.save(QDir::current().filePath(QString("metafile_outside_%1_ours.png").arg(reader.name)));
    theirs.save(QDir::current().filePath(QString("metafile_outside_%1_theirs.png").arg(reader.name)));
    int interior = 0;
    const double mismatch = Mismatch(ours, theirs, interior);
    EXPECT_GT(interior, W * H / 2);
    // Tolerance: at most 0.5 % of the pixels inside shapes differ in colour
    // (measured: 0.08 % through emf2svg-conv, 0.13 % through wmf2svg).
    EXPECT_LT(mismatch, 0.005) << converter.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Readers, MetafileOutsideReader, ::testing::Values(Reader{"emf", true}, Reader{"wmf", false}),
    [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

namespace {

void Put16(QByteArray& b, uint32_t v)
{
    b.append(char(uint8_t(v)));
    b.append(char(uint8_t(v >> 8)));
}
void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Patch32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint8_t(v >> (8 * i)));
}

// An EMF of W x H pixels holding the records (type, body).
QByteArray EmfOf(const std::vector<std::pair<uint32_t, QByteArray>>& records)
{
    QByteArray emf = TMetafileCanvas(W, H).EmfBytes();
    QByteArray body;
    for (const auto& [type, data] : records) {
        Put32(body, type);
        Put32(body, uint32_t(8 + data.size()));
        body += data;
    }
    emf.insert(emf.size() - 20, body); // before the end record
    Patch32(emf, 48, uint32_t(emf.size()));
    Patch32(emf, 52, uint32_t(3 + records.size()));
    return emf;
}

// EMR_EXTCREATEPEN of a pen with its own dashes, EMR_SELECTOBJECT, EMR_POLYLINE16.
QByteArray ExtPen(uint32_t slot, uint32_t style, uint32_t width, TColor color, std::vector<uint32_t> dashes)
{
    QByteArray b;
    for (uint32_t v : {slot, 0u, 0u, 0u, 0u, style, width, 0u, uint32_t(color), 0u, uint32_t(dashes.size())})
        Put32(b, v);
    for (uint32_t d : dashes)
        Put32(b, d);
    return b;
}
QByteArray Slot(uint32_t slot)
{
    QByteArray b;
    Put32(b, slot);
    return b;
}
QByteArray Line16(int x0, int y0, int x1, int y1)
{
    QByteArray b;
    for (int v : {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), 2})
        Put32(b, uint32_t(v));
    for (int v : {x0, y0, x1, y1})
        Put16(b, uint16_t(v));
    return b;
}

// A placeable WMF of W x H units (96 to the inch) holding the records
// (function, 16-bit parameters), and its end.
QByteArray WmfOf(const std::vector<std::pair<uint16_t, std::vector<uint32_t>>>& records, int objects)
{
    QByteArray body;
    uint32_t largest = 3;
    for (const auto& [function, params] : records) {
        Put32(body, uint32_t(3 + params.size()));
        Put16(body, function);
        for (uint32_t p : params)
            Put16(body, p);
        largest = std::max(largest, uint32_t(3 + params.size()));
    }
    Put32(body, 3);
    Put16(body, 0);
    QByteArray wmf;
    Put32(wmf, 0x9AC6CDD7);
    for (uint32_t v : {0u, 0u, 0u, uint32_t(W), uint32_t(H), 96u})
        Put16(wmf, v);
    Put32(wmf, 0);
    uint16_t sum = 0;
    for (qsizetype i = 0; i < wmf.size(); i += 2)
        sum ^= uint16_t(uint8_t(wmf[i]) | uint8_t(wmf[i + 1]) << 8);
    Put16(wmf, sum);
    for (uint32_t v : {1u, 9u, 0x300u})
        Put16(wmf, v);
    Put32(wmf, uint32_t(9 + body.size() / 2));
    Put16(wmf, uint32_t(objects));
    Put32(wmf, largest);
    Put16(wmf, 0);
    return wmf + body;
}

// Runs of pixels of the colour (each channel within 64) along a row of the picture.
int RunsOf(const QImage& image, int y, TColor color)
{
    const QColor want = QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
    int runs = 0;
    bool in = false;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        const bool match = std::abs(c.red() - want.red()) <= 64 && std::abs(c.green() - want.green()) <= 64 &&
                           std::abs(c.blue() - want.blue()) <= 64;
        runs += match && !in;
        in = match;
    }
    return runs;
}

QImage Rasterised(const QString& svgText, int w, int h)
{
    QTemporaryDir dir;
    const QString svg = dir.filePath("own.svg"), png = dir.filePath("own.png");
    WriteFileBytes(svg, svgText.toUtf8());
    QString error;
    if (!RunTool("rsvg-convert", {"-w", QString::number(w), "-h", QString::number(h), "-b", "white", "-o", png, svg},
            error)) {
        ADD_FAILURE() << error.toStdString();
        return QImage();
    }
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

constexpr uint32_t PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_GEOMETRIC = 0x10000, PS_USERSTYLE = 7;

} // namespace

// Pens with dashes of their own (the user style of an EMF pen) draw those
// dashes, an odd count running on with dash and gap swapped. emf2svg-conv
// draws such pens solid, so the same dashes are written as SVG (whose
// dash arrays follow the same rule) and rasterised by rsvg-convert.
TEST(MetafileOutsidePens, OwnDashesDrawAsAnOutsideRasteriserDrawsThem)
{
    const QByteArray emf = EmfOf({
        {95, ExtPen(1, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 10, clRed, {30, 10, 5, 10})},
        {37, Slot(1)},
        {87, Line16(20, 40, 220, 40)},
        {95, ExtPen(2, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 8, clBlue, {24, 8, 6})},
        {37, Slot(2)},
        {87, Line16(20, 100, 220, 100)},
    });
    const QImage ours = Ours(emf);
    const QImage theirs =
        Rasterised(QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                           "<path d=\"M 20 40 H 220\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"10\" "
                           "stroke-linecap=\"butt\" stroke-dasharray=\"30 10 5 10\"/>"
                           "<path d=\"M 20 100 H 220\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"8\" "
                           "stroke-linecap=\"butt\" stroke-dasharray=\"24 8 6\"/></svg>")
                       .arg(W)
                       .arg(H),
            W, H);
    ASSERT_EQ(theirs.size(), QSize(W, H));
    ours.save(QDir::current().filePath("metafile_outside_dashes_ours.png"));
    theirs.save(QDir::current().filePath("metafile_outside_dashes_theirs.png"));
    EXPECT_EQ(RunsOf(ours, 40, clRed), RunsOf(theirs, 40, clRed));
    EXPECT_EQ(RunsOf(ours, 100, clBlue), RunsOf(theirs, 100, clBlue));
    int interior = 0;
    const double mismatch = Mismatch(ours, theirs, interior);
    // Tolerance: no pixel inside a dash, a gap or the background differs.
    EXPECT_EQ(mismatch, 0.0);
}

// Plain pens of an old-style metafile wider than one unit draw as their
// style bits say, as wmf2svg draws them: flat and square end caps, and the
// dashes of a dashed style (each reader has its own dash lengths: only that
// the line is dashed is compared).
TEST(MetafileOutsidePens, WideOldStylePensKeepTheirCapsAndDashes)
{
    const uint32_t white = clWhite, red = clRed, blue = clBlue, green = clLime;
    auto pen = [](uint32_t style, uint32_t width, uint32_t color) {
        return std::pair<uint16_t, std::vector<uint32_t>>{0x02FA, {style, width, 0, color & 0xFFFF, color >> 16}};
    };
    const std::pair<uint16_t, std::vector<uint32_t>> select1{0x012D, {1}}, delete1{0x01F0, {1}};
    const QByteArray wmf = WmfOf(
        {
            {0x020B, {0, 0}},                              // window origin
            {0x020C, {uint32_t(H), uint32_t(W)}},          // window extent
            {0x02FC, {0, white & 0xFFFF, white >> 16, 0}}, // a white brush in slot 0
            {0x012D, {0}},
            pen(5, 0, 0),
            select1,                                    // no pen
            {0x041B, {uint32_t(H), uint32_t(W), 0, 0}}, // the whole picture
            delete1,
            pen(PS_ENDCAP_FLAT, 12, red),
            select1,
            {0x0325, {2, 40, 40, 200, 40}},
            delete1,
            pen(PS_ENDCAP_SQUARE, 12, blue),
            select1,
            {0x0325, {2, 40, 80, 200, 80}},
            delete1,
            pen(1, 8, green),
            select1, // dashed
            {0x0325, {2, 20, 130, 220, 130}},
            delete1,
        },
        2);
    const QImage ours = Ours(wmf);
    const QImage theirs = TheirPicture(wmf, false, W, H);
    ASSERT_EQ(theirs.size(), QSize(W, H));
    ours.save(QDir::current().filePath("metafile_outside_wide_pens_ours.png"));
    theirs.save(QDir::current().filePath("metafile_outside_wide_pens_theirs.png"));
    // The capped lines: no pixel inside a line, its ends or the background differs.
    int interior = 0;
    EXPECT_EQ(Mismatch(ours.copy(0, 0, W, 110), theirs.copy(0, 0, W, 110), interior), 0.0);
    // The dashed line: broken into dashes by both (a solid one is one run).
    EXPECT_GE(RunsOf(theirs, 130, green), 2);
    EXPECT_GE(RunsOf(ours, 130, green), 2);
}
