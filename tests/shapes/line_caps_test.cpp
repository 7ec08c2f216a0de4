#include "shapes/line_caps.h"

#include "platform/qt_canvas.h"
#include "tests/support/platform/recording_canvas.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace varnex;

namespace varnex {
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
}
} // namespace varnex

namespace {

std::string TypeText(const TPointTypeArray& t)
{
    std::string s;
    for (TPointType x : t)
        s += x == ptNode ? 'N' : x == ptEndNode ? 'E' : x == ptEndNodeClose ? 'Z' : x == ptControl ? 'C' : '?';
    return s;
}

} // namespace

TEST(LineCapData, BoundsByStyle)
{
    const int32_t S = 8000, h = 4000, q = 2000;
    struct Case {
        int32_t style;
        TRect bounds;
    } cases[] = {
        {-18, {-S, -h, 0, h}},
        {-17, {-h, -h, h, h}},
        {-16, {-q, -q, q, q}},
        {-15, {-h, -h, h, h}},
        {-14, {-h, -h, h, h}},
        {-13, {-S, -h, 0, h}},
        {-12, {-S, -h, 0, h}},
        {-11, {-S, -h, 0, h}},
        {-10, {-S, -h, 0, h}},
        {-9, {-S, -h, 0, h}},
        {-8, {-5600, -h, S, h}}, // the second head's tip lies 0.7 S back
        {-7, {0, -h, S, h}},
        {-6, {-13600, -h, 0, h}}, // the second head's base lies 1.7 S back
        {-5, {-S, -h, 0, h}},
        {-4, {-h, -h, h, h}},
        {-3, {0, -h, h, h}},
        {-2, {-S, -h, 0, h}},
        {-1, {-h, -h, 0, h}},
    };
    for (const Case& c : cases) {
        TLineCapData data;
        EXPECT_TRUE(GetLineCapData(c.style, data, S)) << c.style;
        EXPECT_EQ(data.CapSize, S) << c.style;
        EXPECT_EQ(data.CapBounds, c.bounds) << c.style;
    }
    for (int32_t style : {-19, 0, 1, 5, INT32_MIN}) {
        TLineCapData data;
        data.CapBounds = {1, 2, 3, 4};
        EXPECT_FALSE(GetLineCapData(style, data, S)) << style;
        EXPECT_EQ(data.CapBounds, TRect{}) << style;
        EXPECT_FALSE(DrawLineCap(style, {0, 0}, {100, 0}, S, data)) << style;
        EXPECT_TRUE(data.Points.empty()) << style;
    }
}

// Every style, several directions and sizes: the outline is a well-made path
// and lies inside the bounds turned into place (within the rounding of points).
TEST(LineCapData, OutlineLiesInsideItsBounds)
{
    const TPoint end{5000, -3000};
    for (int32_t style = kLowestLineCapStyle; style <= -1; ++style) {
        for (int32_t size : {1, 7, 100, 8000, 1000000}) {
            for (int angle = 0; angle < 360; angle += 15) {
                const double a = angle * M_PI / 180;
                const TPoint from{end.X - int32_t(std::lround(std::cos(a) * 20000)),
                    end.Y - int32_t(std::lround(std::sin(a) * 20000))};
                TLineCapData data;
                ASSERT_TRUE(DrawLineCap(style, from, end, size, data)) << style;
                ASSERT_FALSE(data.Points.empty()) << style;
                EXPECT_TRUE(IsPathWellMade(data.Points, data.Types)) << style << " " << TypeText(data.Types);
                const double ux = end.X - from.X, uy = end.Y - from.Y, len = std::hypot(ux, uy);
                const double tol = 2;
                for (const TPoint& p : data.Points) {
                    const double vx = p.X - end.X, vy = p.Y - end.Y;
                    const double along = (vx * ux + vy * uy) / len, across = (vy * ux - vx * uy) / len;
                    EXPECT_GE(along, data.CapBounds.Left - tol) << style << " size " << size << " angle " << angle;
                    EXPECT_LE(along, data.CapBounds.Right + tol) << style << " size " << size << " angle " << angle;
                    EXPECT_GE(across, data.CapBounds.Top - tol) << style << " size " << size << " angle " << angle;
                    EXPECT_LE(across, data.CapBounds.Bottom + tol) << style << " size " << size << " angle " << angle;
                }
            }
        }
    }
}

TEST(LineCapData, OutlinesOfAHorizontalEnd)
{
    struct Case {
        int32_t style;
        TPointArray points;
        const char* types;
    } cases[] = {
        {-1, {{100, 0}, {-3900, -4000}, {100, 0}, {-3900, 4000}}, "NENE"},
        {-5, {{100, 0}, {-7900, -4000}, {100, 0}, {-7900, 4000}}, "NENE"},
        {-10, {{100, 0}, {-7900, -4000}, {-7900, 4000}}, "NNZ"},
        {-11, {{100, 0}, {-3900, -4000}, {-3900, 4000}, {-3900, 0}, {-7900, -4000}, {-7900, 4000}}, "NNZNNZ"},
        {-14, {{-3900, -4000}, {4100, -4000}, {4100, 4000}, {-3900, 4000}}, "NNNZ"},
        {-17, {{-3900, 0}, {100, -4000}, {4100, 0}, {100, 4000}}, "NNNZ"},
        {-18, {{-2567, -4000}, {100, -4000}, {100, 4000}, {-2567, 4000}}, "NNNE"},
        {-9,
            {{100, 0}, {-3900, 0}, {-7315, -3707}, {-7900, -4000}, {-6985, 0}, {-7900, 4000}, {-7315, 3707},
                {-3900, 0}},
            "NCCNNZCC"},
    };
    for (const Case& c : cases) {
        TLineCapData data;
        ASSERT_TRUE(DrawLineCap(c.style, {0, 0}, {100, 0}, 8000, data)) << c.style;
        EXPECT_EQ(data.Points, c.points) << c.style;
        EXPECT_EQ(TypeText(data.Types), c.types) << c.style;
    }
}

// With both points equal the line has no direction: every point of a cap that
// depends on it lies on the end point (the circles are drawn round it anyway).
TEST(LineCapData, ZeroLengthEndSegment)
{
    for (int32_t style = kLowestLineCapStyle; style <= -1; ++style) {
        if (style == -15 || style == -16)
            continue;
        TLineCapData data;
        ASSERT_TRUE(DrawLineCap(style, {70, 80}, {70, 80}, 8000, data)) << style;
        for (const TPoint& p : data.Points)
            EXPECT_EQ(p, (TPoint{70, 80})) << style;
    }
}

namespace {

// Writes the pen and brush each path was drawn with.
class TCapRecordingCanvas : public varnex::test::TRecordingCanvas {
protected:
    void DoDrawPath(const TFloatPath& path, TPathDraw what) override
    {
        varnex::test::TRecordingCanvas::DoDrawPath(path, what);
        Calls.last() += QStringLiteral(" ") + StateText();
        if (!path.Points.empty())
            FirstPoints.append(QStringLiteral("%1 %2").arg(path.Points.front().x()).arg(path.Points.front().y()));
    }

public:
    // The first point of every drawn path.
    QStringList FirstPoints;
};

// How the recording canvas writes a stroked and filled path (the third kind of drawing).
const QString StrokeAndFill = QStringLiteral("DrawPath 2 ");

TLineCapInfo Cap(int32_t style, TColor outline, TColor fill, int32_t size)
{
    TLineCapInfo c;
    c.CapStyle = style;
    c.OutlineColor = outline;
    c.FillColor = fill;
    c.Size = size;
    return c;
}

TPointTypeArray Types(const std::string& s)
{
    TPointTypeArray t;
    for (char c : s)
        t.push_back(c == 'N' ? ptNode : c == 'E' ? ptEndNode : c == 'Z' ? ptEndNodeClose : ptControl);
    return t;
}

} // namespace

TEST(CurveCaps, OnlyOpenFiguresOfTwoNodesOrMore)
{
    // An open polyline, a closed triangle, a lone end node, an open curve.
    const TPointArray points{{0, 0}, {50, 0}, {100, 0}, {0, 100}, {50, 150}, {100, 100}, {300, 300}, {0, 200},
        {30, 200}, {60, 250}, {100, 250}};
    const TPointTypeArray types = Types(
        "NNE"
        "NNZ"
        "E"
        "NCCE");
    TCapRecordingCanvas dc;
    const TPen pen = dc.Pen();
    const TBrush brush = dc.Brush();
    DrawCurveCaps(dc, 3, Cap(-10, clRed, clBlue, 20), nullptr, types, points, Cap(-1, clGreen, clNone, 20));
    // Two open figures, two caps each: four stroked and filled paths.
    EXPECT_EQ(dc.Count(StrokeAndFill), 4) << dc.Calls.join('\n').toStdString();
    const QString begin = QStringLiteral("pen=%1/3/%2/mode%3 brush=%4/%5")
                              .arg(clRed)
                              .arg(int(psInsideFrame))
                              .arg(int(pmCopy))
                              .arg(clBlue)
                              .arg(int(bsSolid));
    const QString end = QStringLiteral("pen=%1/3/%2/mode%3 brush=%4/%5")
                            .arg(clGreen)
                            .arg(int(psInsideFrame))
                            .arg(int(pmCopy))
                            .arg(clWhite)
                            .arg(int(bsClear));
    int begins = 0, ends = 0;
    for (const QString& call : dc.Calls) {
        begins += call.startsWith(StrokeAndFill) && call.endsWith(begin);
        ends += call.startsWith(StrokeAndFill) && call.endsWith(end);
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    // The begin cap of the curve points back along its first control point.
    EXPECT_TRUE(dc.FirstPoints.contains(QStringLiteral("0 200"))) << dc.FirstPoints.join('\n').toStdString();
    EXPECT_EQ(dc.Pen(), pen);
    EXPECT_EQ(dc.Brush(), brush);
}

TEST(CurveCaps, NoStyleNoColoursAndCircles)
{
    const TPointArray points{{0, 0}, {100, 0}};
    const TPointTypeArray types = Types("NE");
    {
        TCapRecordingCanvas dc;
        DrawCurveCaps(dc, 1, Cap(0, clRed, clRed, 20), nullptr, types, points, Cap(0, clRed, clRed, 20));
        EXPECT_TRUE(dc.Calls.isEmpty());
    }
    {
        // Clear pen and brush, but the path is still built and drawn.
        TCapRecordingCanvas dc;
        DrawCurveCaps(dc, 1, Cap(-10, clNone, clNone, 20), nullptr, types, points, Cap(0, clRed, clRed, 20));
        ASSERT_EQ(dc.Count(StrokeAndFill), 1);
        EXPECT_TRUE(dc.Calls.last().endsWith(
            QStringLiteral("/%1/mode%2 brush=%3/%4").arg(int(psClear)).arg(int(pmCopy)).arg(clWhite).arg(int(bsClear))))
            << dc.Calls.last().toStdString();
    }
    {
        // The circles are ellipses round the end point.
        TCapRecordingCanvas dc;
        DrawCurveCaps(dc, 1, Cap(-15, clRed, clRed, 20), nullptr, types, points, Cap(-16, clRed, clRed, 20));
        EXPECT_EQ(dc.Count(QStringLiteral("Ellipse -10 -10 11 11")), 1) << dc.Calls.join('\n').toStdString();
        EXPECT_EQ(dc.Count(QStringLiteral("Ellipse 95 -5 106 6")), 1) << dc.Calls.join('\n').toStdString();
    }
    {
        // Arrays of unequal length, or an info for other points: nothing.
        TCapRecordingCanvas dc;
        DrawCurveCaps(dc, 1, Cap(-10, clRed, clRed, 20), nullptr, Types("NNE"), points, Cap(-10, clRed, clRed, 20));
        TPathInfo other;
        GetPathInfo(TPointArray(5), Types("NNNNE"), other);
        DrawCurveCaps(dc, 1, Cap(-10, clRed, clRed, 20), &other, types, points, Cap(-10, clRed, clRed, 20));
        EXPECT_TRUE(dc.Calls.isEmpty());
    }
}

// Caps painted on a picture: a filled arrowhead at each end of a line, and a
// sheet of every style for a person to look at.
TEST(CurveCaps, PaintedArrowheads)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas dc(&image);
        const TPointArray points{{30, 50}, {170, 50}};
        DrawCurveCaps(dc, 1, Cap(-10, clRed, clRed, 40), nullptr, Types("NE"), points, Cap(-10, clBlue, clBlue, 40));
    }
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // The end cap: tip at 170, base at 130 across 30..70.
    EXPECT_EQ(image.pixel(168, 50), blue);
    EXPECT_EQ(image.pixel(135, 50), blue);
    EXPECT_EQ(image.pixel(135, 35), blue);
    EXPECT_EQ(image.pixel(135, 25), white);
    EXPECT_EQ(image.pixel(175, 50), white);
    EXPECT_EQ(image.pixel(160, 35), white);
    // The begin cap points the other way: tip at 30, base at 70.
    EXPECT_EQ(image.pixel(32, 50), red);
    EXPECT_EQ(image.pixel(65, 35), red);
    EXPECT_EQ(image.pixel(25, 50), white);
    EXPECT_EQ(image.pixel(40, 35), white);

    QImage sheet(6 * 80, 3 * 80, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        TQtCanvas dc(&sheet);
        for (int k = 0; k < 18; ++k) {
            const int32_t x = (k % 6) * 80, y = (k / 6) * 80;
            const TPointArray points{{x + 10, y + 70}, {x + 60, y + 25}};
            TPen pen = dc.Pen();
            pen.Color = clBlack;
            dc.SetPen(pen);
            dc.MoveTo(points[0].X, points[0].Y);
            dc.LineTo(points[1].X, points[1].Y);
            DrawCurveCaps(
                dc, 1, Cap(0, clBlack, clBlack, 0), nullptr, Types("NE"), points, Cap(-18 + k, clNavy, clYellow, 24));
        }
    }
    EXPECT_TRUE(sheet.save(QDir::current().filePath(QStringLiteral("line_caps.png")), "PNG"));
}
