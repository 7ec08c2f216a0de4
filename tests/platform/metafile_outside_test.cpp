// Our metafiles as other programs read them: the EMF through emf2svg-conv,
// the WMF through wmf2svg, both rasterised by rsvg-convert, give the same
// shapes as our own player.
#include "platform/metafile.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

// Pixels inside a shape of ours (the same colour two pixels around) whose
// colour the other picture does not have (a channel off by more than 48).
// Edges are left out: the outside rasteriser smooths them.
double Mismatch(const QImage& ours, const QImage& theirs, int& interior)
{
    int bad = 0;
    interior = 0;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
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

    QTemporaryDir dir;
    const QString file = dir.filePath(reader.enhanced ? "shapes.emf" : "shapes.wmf");
    const QString svg = dir.filePath("shapes.svg"), png = dir.filePath("shapes.png");
    WriteFileBytes(file, bytes);
    QString error;
    if (reader.enhanced)
        ASSERT_TRUE(RunTool(converter, {"-i", file, "-o", svg}, error)) << error.toStdString();
    else
        ASSERT_TRUE(RunTool(converter, {"--inline", "-o", svg, file}, error)) << error.toStdString();
    QString text = QString::fromUtf8(ReadFileBytes(svg));
    // Both converters leave SVG's default for images, which keeps their aspect
    // and smooths them; a metafile stretches its bitmaps pixel by pixel.
    text.replace("<image ", "<image preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" ");
    if (!reader.enhanced) {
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
    ASSERT_TRUE(RunTool("rsvg-convert", {"-w", QString::number(W), "-h", QString::number(H), "-b", "white", "-o", png, svg},
                    error))
        << error.toStdString();
    const QImage theirs = QImage(png).convertToFormat(QImage::Format_RGB32);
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

INSTANTIATE_TEST_SUITE_P(Readers, MetafileOutsideReader,
                         ::testing::Values(Reader{"emf", true}, Reader{"wmf", false}),
                         [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });
