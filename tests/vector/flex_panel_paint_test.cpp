// The panel's painting, zoom and scrolling, driven through the recording host.

#include "flex_paint_test_util.h"

#include "platform/metafile_canvas.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "platform/win_math.h"
#include "vector/flex_grid.h"
#include "vector/paint_utils.h"

#include <QDir>
#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

class TScrollHost : public TRecordingHost {
public:
    struct TBar {
        int32_t Min = 0, Max = 0, Page = 0, Pos = 0;
    };
    TBar Bars[2];
    void SetScrollBar(int axis, int32_t min, int32_t max, int32_t page, int32_t pos) override
    {
        Bars[axis & 1] = {min, max, page, pos};
    }
};

class FlexPanelPaintTest : public ::testing::Test {
protected:
    FlexPanelPaintTest()
    {
        RegisterPaintTestClasses();
        Panel.UpdateScrollRanges();
    }

    // Before the panel: its destructor still notifies.
    std::vector<TFlexNotify> Notified;
    TScrollHost Host;
    TFlexPanel Panel{&Host};

    TTestPaintBox* NewBox(TRect rect, TColor color = clRed)
    {
        auto* box = TTestPaintBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        box->SetDocRect(rect);
        box->FillColor = color;
        return box;
    }
    void Resize(int32_t w, int32_t h)
    {
        Host.Client = {0, 0, w, h};
        Panel.ClientResized();
    }
    QImage PaintClient()
    {
        const TRect client = Host.Client;
        const QImage& buffer = Panel.PaintWindow(client);
        return buffer.copy(0, 0, client.Width(), client.Height());
    }
    int Notifications(TFlexNotify which)
    {
        int n = 0;
        for (TFlexNotify f : Notified)
            n += f == which;
        return n;
    }
    void Record()
    {
        Panel.OnNotify = [this](TFlexPanel*, TFlexControl*, TFlexNotify n) { Notified.push_back(n); };
    }
};

const TColor WindowColor = ColorToRGB(clWindow);
const TColor ShadowColor = 0x808080;

// ---------------------------------------------------------------- origin and ranges

struct TOriginCase {
    const char* Name;
    int32_t Scale;
    int32_t ClientW, ClientH;
    int32_t Extra;
    TPoint Origin;
    bool HorzBar, VertBar;
};

void PrintTo(const TOriginCase& c, std::ostream* os) { *os << c.Name; }

class FlexPanelOriginTest : public FlexPanelPaintTest, public ::testing::WithParamInterface<TOriginCase> {};

TEST_P(FlexPanelOriginTest, OriginCentresOrFollowsTheBars)
{
    const TOriginCase& c = GetParam();
    Resize(c.ClientW, c.ClientH);
    Panel.SetHorzExtraSpace(c.Extra);
    Panel.SetVertExtraSpace(c.Extra);
    Panel.SetScale(c.Scale);
    EXPECT_EQ(Panel.Origin(), c.Origin);
    EXPECT_EQ(Panel.ScrollBarShown(0), c.HorzBar);
    EXPECT_EQ(Panel.ScrollBarShown(1), c.VertBar);
    EXPECT_EQ(Panel.ScrollRange(0), MulDiv(320000, c.Scale, 100000) + 2 * c.Extra);
    EXPECT_EQ(Host.Bars[0].Max - Host.Bars[0].Min, Panel.ScrollRange(0));
    EXPECT_EQ(Host.Bars[0].Page, c.ClientW);
}

const TOriginCase OriginCases[] = {
    // (320 - 500) div 2 = -90: the page is centred.
    {"Centred100", 100, 500, 400, 0, {-90, -80}, false, false},
    {"Centred10", 10, 500, 400, 0, {-234, -188}, false, false},
    // Odd differences round towards zero.
    {"CentredOdd", 100, 501, 401, 0, {-90, -80}, false, false},
    // With a bar the origin is the position (0) minus the extra space.
    {"Bars200", 200, 500, 400, 0, {0, 0}, true, true},
    {"BarsExtra", 200, 500, 400, 30, {-30, -30}, true, true},
    {"Centred150", 150, 500, 400, 0, {-10, -20}, false, false},
    // Only the width overflows: one bar, the height stays centred.
    {"HorzBarOnly", 200, 500, 600, 0, {0, -60}, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, FlexPanelOriginTest, ::testing::ValuesIn(OriginCases),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlexPanelPaintTest, MappingFollowsScaleAndOrigin)
{
    Resize(100, 100);
    Panel.SetScale(1000); // page 3200 x 2400 px, bars at 0
    Panel.SetScrollPos(0, 250);
    Panel.SetScrollPos(1, 40);
    ASSERT_EQ(Panel.Origin(), (TPoint{250, 40}));
    struct {
        TPoint Doc, Client;
    } cases[] = {{{0, 0}, {-250, -40}}, {{25000, 4000}, {0, 0}}, {{25050, 4049}, {1, 0}}, {{-1000, 1000}, {-260, -30}}};
    for (const auto& c : cases) {
        int32_t x = c.Doc.X, y = c.Doc.Y;
        Panel.DocToClientXY(x, y);
        EXPECT_EQ((TPoint{x, y}), c.Client) << c.Doc.X << "," << c.Doc.Y;
    }
    int32_t x = 0, y = 0;
    Panel.ClientToDocXY(x, y);
    EXPECT_EQ((TPoint{x, y}), (TPoint{25000, 4000}));
    // Positions past the end are held at the end.
    Panel.SetScrollPos(0, 1000000);
    EXPECT_EQ(Panel.ScrollPos(0), 3200 - 100);
    Panel.ScrollBy(-10000, 0);
    EXPECT_EQ(Panel.ScrollPos(0), 0);
}

TEST_F(FlexPanelPaintTest, PanNotifiesOncePerRealScroll)
{
    Resize(100, 100);
    Panel.SetScale(1000);
    Record();
    Panel.SetScrollPos(0, 30);
    EXPECT_EQ(Notifications(fnPan), 1);
    Panel.SetScrollPos(0, 30);
    Panel.ScrollBy(0, 0);
    EXPECT_EQ(Notifications(fnPan), 1);
    // No bar: panning does nothing.
    Panel.SetScale(10);
    Notified.clear();
    Panel.ScrollBy(40, 40);
    EXPECT_EQ(Notifications(fnPan), 0);
}

// ---------------------------------------------------------------- zoom

TEST_F(FlexPanelPaintTest, ScaleIsClampedAndNotifiedOnChangeOnly)
{
    Record();
    Panel.SetScale(0);
    EXPECT_EQ(Panel.Scale(), 1);
    Panel.SetScale(60000);
    EXPECT_EQ(Panel.Scale(), 50000);
    EXPECT_EQ(Notifications(fnScale), 2);
    Panel.SetScale(50000);
    EXPECT_EQ(Notifications(fnScale), 2);
}

TEST_F(FlexPanelPaintTest, AutoZoomFitsThePageAndSurvivesTinyDocuments)
{
    Resize(640, 480);
    Panel.SetAutoZoom(true);
    EXPECT_EQ(Panel.Scale(), 200);
    Resize(320, 480);
    EXPECT_EQ(Panel.Scale(), 100);
    // Less than one pixel wide at 100 %: counted as one pixel, no division by zero.
    Panel.SetDocWidth(500);
    Panel.SetDocHeight(999);
    Panel.SetScale(100);
    EXPECT_EQ(Panel.Scale(), 32000);
    Panel.SetDocWidth(0);
    Panel.SetDocHeight(0);
    Resize(640, 480);
    EXPECT_EQ(Panel.Scale(), 48000);
    EXPECT_NO_THROW(PaintClient());
}

TEST_F(FlexPanelPaintTest, ZoomToPointPutsTheRectCentreInTheMiddle)
{
    Resize(400, 300);
    Panel.SetHorzExtraSpace(20);
    Panel.SetVertExtraSpace(10);
    const TRect rect{100000, 60000, 140000, 100000}; // centre (120000, 80000)
    Panel.ZoomToPoint(500, &rect);
    EXPECT_EQ(Panel.Scale(), 500);
    EXPECT_EQ(Panel.ScrollPos(0), 20 + 600 - 200);
    EXPECT_EQ(Panel.ScrollPos(1), 10 + 400 - 150);
    EXPECT_EQ(Host.Bars[0].Pos, Panel.ScrollPos(0));
    EXPECT_EQ(Panel.DocToClient({120000, 80000}), (TPoint{200, 150}));
    // Without a rect the client centre stays where it is.
    const TPoint centre = Panel.ClientToDoc({200, 150});
    Panel.ZoomToPoint(1000);
    EXPECT_EQ(Panel.DocToClient(centre), (TPoint{200, 150}));
    // A point near the page edge: the positions stop at the ends of the ranges.
    const TRect corner{0, 0, 0, 0};
    Panel.ZoomToPoint(1000, &corner);
    EXPECT_EQ(Panel.ScrollPos(0), 0);
    EXPECT_EQ(Panel.Origin(), (TPoint{-20, -10}));
}

// ---------------------------------------------------------------- window paint

struct TPaintCase {
    const char* Name;
    int32_t Scale;
    TRect Box;   // the box in client pixels
    bool Framed; // page frame and shadow in the window
};

void PrintTo(const TPaintCase& c, std::ostream* os) { *os << c.Name; }

class FlexPanelPaintScaleTest : public FlexPanelPaintTest, public ::testing::WithParamInterface<TPaintCase> {};

TEST_P(FlexPanelPaintScaleTest, BoxFrameShadowAndSurround)
{
    const TPaintCase& c = GetParam();
    Resize(640, 480);
    NewBox({10000, 10000, 50000, 30000});
    Panel.SetScale(c.Scale);
    const QImage image = PaintClient();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/panel_paint_%1.png").arg(c.Scale));
    const TRect b = c.Box;
    EXPECT_EQ(PanelPixel(image, b.Left, b.Top), clRed);
    EXPECT_EQ(PanelPixel(image, b.Right - 1, b.Bottom - 1), clRed);
    EXPECT_EQ(PanelPixel(image, b.Right, b.Bottom), WindowColor);
    EXPECT_EQ(PanelPixel(image, b.Left - 1, b.Top), WindowColor);
    if (!c.Framed)
        return;
    const TPoint o = Panel.Origin();
    const int32_t w = MulDiv(320000, c.Scale, 100000), h = MulDiv(240000, c.Scale, 100000);
    // Frame just outside the page, on all four sides (the surround's hatch
    // lines cross it here and there).
    auto blackShare = [&](TPoint from, TPoint step, int count) {
        int black = 0;
        for (int i = 0; i < count; ++i)
            black += PanelPixel(image, from.X + i * step.X, from.Y + i * step.Y) == clBlack;
        return double(black) / count;
    };
    EXPECT_GT(blackShare({-o.X - 1, -o.Y}, {0, 1}, h), 0.75);
    EXPECT_GT(blackShare({w - o.X, -o.Y}, {0, 1}, h), 0.75);
    EXPECT_GT(blackShare({-o.X, -o.Y - 1}, {1, 0}, w), 0.75);
    EXPECT_GT(blackShare({-o.X, h - o.Y}, {1, 0}, w), 0.75);
    // Shadow below and right of the frame (hatch lines may cross it).
    int shadow = 0;
    for (int x = 5; x < w + 6; ++x)
        shadow += PanelPixel(image, x - o.X, h + 3 - o.Y) == ShadowColor;
    EXPECT_GT(shadow, (w + 1) / 2);
    EXPECT_EQ(PanelPixel(image, 4 - o.X, h + 3 - o.Y) == ShadowColor, false);
    // The surround carries the hatch, the page does not.
    int hatch = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            hatch += PanelPixel(image, x, y) == ColorToRGB(clBtnFace);
    EXPECT_GT(hatch, 10);
    EXPECT_LT(hatch, 400);
    EXPECT_EQ(PanelPixel(image, -o.X + 1, -o.Y + h - 2), WindowColor);
}

const TPaintCase PaintCases[] = {
    // Page 32 x 24 px centred at (304, 228).
    {"Scale10", 10, {305, 229, 309, 231}, true},
    // Page 320 x 240 px centred at (160, 120).
    {"Scale100", 100, {170, 130, 210, 150}, true},
    // Page 3200 x 2400 px, scrolled to the top-left.
    {"Scale1000", 1000, {100, 100, 500, 300}, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, FlexPanelPaintScaleTest, ::testing::ValuesIn(PaintCases),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlexPanelPaintTest, NoShadowInTheNoneColourAndNoFrameWhenHidden)
{
    Resize(640, 480);
    Panel.SetDocShadowColor(clNone);
    auto count = [](const QImage& image, TColor color, TRect area) {
        int n = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                n += PanelPixel(image, x, y) == color;
        return n;
    };
    const TRect leftFrame{159, 120, 160, 360}, shadow{165, 361, 486, 366};
    QImage image = PaintClient();
    EXPECT_GT(count(image, clBlack, leftFrame), 180);
    EXPECT_EQ(count(image, ShadowColor, shadow), 0);
    Panel.SetShowDocFrame(false);
    image = PaintClient();
    EXPECT_EQ(count(image, clBlack, leftFrame), 0);
}

TEST_F(FlexPanelPaintTest, DocClippingKeepsObjectsOnThePage)
{
    Resize(640, 480);
    NewBox({-20000, 10000, 20000, 20000}); // half left of the page
    QImage image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 150, 135), clRed);
    Panel.SetDocClipping(true);
    image = PaintClient();
    EXPECT_NE(PanelPixel(image, 150, 135), clRed);
    EXPECT_EQ(PanelPixel(image, 170, 135), clRed);
}

TEST_F(FlexPanelPaintTest, UpdateRectPaintsWithItsOwnOrigin)
{
    Resize(640, 480);
    NewBox({10000, 10000, 50000, 30000});
    const QImage whole = PaintClient();
    const TRect part{165, 125, 215, 155};
    const QImage& buffer = Panel.PaintWindow(part);
    const QImage piece = buffer.copy(0, 0, part.Width(), part.Height());
    EXPECT_EQ(piece, whole.copy(part.Left, part.Top, part.Width(), part.Height()));
    // The window state is back after the paint.
    EXPECT_EQ(Panel.Origin(), (TPoint{-160, -120}));
    EXPECT_TRUE(Panel.PaintClipRect().IsEmpty());
    EXPECT_FALSE(Panel.InPaint());
}

TEST_F(FlexPanelPaintTest, MovedObjectRepaintsOnlyItsOldAndNewAreas)
{
    Resize(640, 480);
    auto* moved = NewBox({10000, 10000, 30000, 30000});
    auto* still = NewBox({250000, 180000, 300000, 220000}, clBlue);
    Host.Invalidated.clear();
    Host.InvalidatedAll = 0;
    moved->SetLeft(60000);
    ASSERT_FALSE(Host.Invalidated.empty());
    EXPECT_EQ(Host.InvalidatedAll, 0);
    const TRect oldArea = InflateRect(Panel.DocToClientRect({10000, 10000, 30000, 30000}), 2, 2);
    const TRect newArea = InflateRect(Panel.DocToClientRect({60000, 10000, 80000, 30000}), 2, 2);
    bool sawOld = false, sawNew = false;
    for (const TRect& r : Host.Invalidated) {
        EXPECT_TRUE(r == oldArea || r == newArea) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        sawOld |= r == oldArea;
        sawNew |= r == newArea;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    still->PaintCount = moved->PaintCount = 0;
    for (const TRect& r : Host.Invalidated)
        Panel.PaintWindow(r);
    EXPECT_GT(moved->PaintCount, 0);
    EXPECT_EQ(still->PaintCount, 0);
}

TEST_F(FlexPanelPaintTest, OnlyObjectsOnTheScreenAndOutsideBracketsInvalidate)
{
    Resize(640, 480);
    auto* shown = NewBox({10000, 10000, 30000, 30000});
    auto* other = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    auto* away = TTestPaintBox::Create(&Panel, other, Panel.ActiveLayer());
    Host.Invalidated.clear();
    EXPECT_TRUE(Panel.InvalidateControl(shown));
    EXPECT_EQ(Host.Invalidated.size(), 1u);
    EXPECT_FALSE(Panel.InvalidateControl(away));
    EXPECT_TRUE(Panel.InvalidateControl(other)); // a scheme itself
    shown->BeginUpdate();
    EXPECT_FALSE(Panel.InvalidateControl(shown));
    shown->EndUpdate();
    Host.Window = false;
    EXPECT_FALSE(Panel.InvalidateControl(shown));
}

// ---------------------------------------------------------------- export

TEST_F(FlexPanelPaintTest, ExportPaintsNoFrameAndTransparentObjectsOpaque)
{
    Resize(640, 480);
    auto* box = NewBox({10000, 10000, 50000, 30000});
    box->SetTransparency(50);
    const QImage window = PaintClient();
    const TColor blended = PanelPixel(window, 180, 140);
    EXPECT_NE(blended, clRed);
    EXPECT_NE(blended, WindowColor);

    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        TQtCanvas canvas(&image);
        Panel.PaintTo(canvas);
    }
    EXPECT_EQ(PanelPixel(image, 180, 140), clRed);
    EXPECT_EQ(PanelPixel(image, 159, 200), clLime); // no frame
    EXPECT_EQ(PanelPixel(image, 5, 5), clLime);     // no surround
}

// The grid lies over the scheme background and under the objects, in the
// window only.
TEST_F(FlexPanelPaintTest, GridUnderTheObjectsAndNotForExport)
{
    Resize(640, 480);
    NewBox({10000, 10000, 50000, 30000}); // client (170, 130) - (210, 150)
    Panel.Grid()->SetGridColor(clBlue);
    Panel.Grid()->SetVisible(true);
    // Dots every 10 px from the page's top-left at (160, 120).
    QImage image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 260, 220), clBlue);
    EXPECT_EQ(PanelPixel(image, 261, 220), clWhite);
    EXPECT_EQ(PanelPixel(image, 180, 140), clRed); // a grid point under the box
    // At 1000 % the page's first dots sit 100 px apart.
    Panel.SetScale(1000);
    image = PaintClient();
    const TPoint dot = Panel.DocToClient({20000, 20000});
    EXPECT_EQ(PanelPixel(image, dot.X, dot.Y), clRed);
    const TPoint free = Panel.DocToClient({60000, 40000});
    EXPECT_EQ(PanelPixel(image, free.X, free.Y), clBlue);
    EXPECT_EQ(PanelPixel(image, free.X + 1, free.Y), clWhite);

    Panel.SetScale(100);
    QImage exported(640, 480, QImage::Format_RGB32);
    exported.fill(Qt::green);
    {
        TQtCanvas canvas(&exported);
        Panel.PaintTo(canvas);
    }
    EXPECT_EQ(PanelPixel(exported, 260, 220), clWhite);
    Panel.Grid()->SetVisible(false);
    image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 260, 220), clWhite);
}

// SchemeBkStretch: in the window the scheme background fills the client area
// around a smaller page, and no page frame is drawn; elsewhere it covers the page.
TEST_F(FlexPanelPaintTest, StretchedBackgroundFillsTheWindow)
{
    Resize(640, 480);
    Panel.SetDocSpaceFill(false);
    static_cast<TFlexScheme*>(Panel.ActiveScheme())->BrushProp->SetColor(clYellow);
    QImage image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 5, 5), WindowColor);
    EXPECT_EQ(PanelPixel(image, 159, 200), clBlack); // frame
    EXPECT_EQ(PanelPixel(image, 200, 200), clYellow);

    Panel.SetSchemeBkStretch(true);
    image = PaintClient();
    for (const TPoint p : {TPoint{0, 0}, TPoint{5, 5}, TPoint{159, 200}, TPoint{200, 200}, TPoint{639, 479}})
        EXPECT_EQ(PanelPixel(image, p.X, p.Y), clYellow) << p.X << "," << p.Y;
    // An update rect paints the same pixels as the whole client area.
    const TRect part{600, 10, 630, 40};
    const QImage piece = Panel.PaintWindow(part).copy(0, 0, part.Width(), part.Height());
    EXPECT_EQ(piece, image.copy(part.Left, part.Top, part.Width(), part.Height()));

    QImage exported(640, 480, QImage::Format_RGB32);
    exported.fill(Qt::green);
    {
        TQtCanvas canvas(&exported);
        Panel.PaintTo(canvas);
    }
    EXPECT_EQ(PanelPixel(exported, 5, 5), clLime);
    EXPECT_EQ(PanelPixel(exported, 200, 200), clYellow);

    // A change of the background repaints the whole window, not just the page.
    Host.Invalidated.clear();
    static_cast<TFlexScheme*>(Panel.ActiveScheme())->BrushProp->SetColor(clAqua);
    TRect repainted;
    for (const TRect& r : Host.Invalidated)
        repainted = UnionRect(repainted, r);
    EXPECT_LE(repainted.Left, 0);
    EXPECT_LE(repainted.Top, 0);
    EXPECT_GE(repainted.Right, 640);
    EXPECT_GE(repainted.Bottom, 480);
}

// The window colour is filled only where the page's own background will not
// paint over it: for every page look the window shows what a fill of the whole
// window first shows (a handler that paints before the page takes that path),
// for the whole client area and for pieces of it.
struct TPageLookCase {
    const char* Name;
    std::function<void(TFlexPanel&, TFlexScheme&)> Setup;
};

void PrintTo(const TPageLookCase& c, std::ostream* os) { *os << c.Name; }

class FlexPanelWindowFillTest : public FlexPanelPaintTest, public ::testing::WithParamInterface<TPageLookCase> {};

TEST_P(FlexPanelWindowFillTest, PaintsAsAFillOfTheWholeWindow)
{
    Resize(640, 480);
    Panel.SetColor(clFuchsia); // apart from the page's white
    NewBox({-20000, 10000, 20000, 20000});
    NewBox({300000, 230000, 340000, 260000}, clBlue); // over the page's bottom-right corner
    GetParam().Setup(Panel, *static_cast<TFlexScheme*>(Panel.ActiveScheme()));
    const TRect pieces[] = {
        Host.Client, {150, 110, 170, 130}, {0, 0, 640, 10}, {470, 350, 500, 370}, {200, 200, 220, 230}};
    for (const TRect& piece : pieces) {
        SCOPED_TRACE(testing::Message() << "piece " << piece.Left << "," << piece.Top);
        Panel.OnPaintScheme = nullptr;
        const QImage painted = Panel.PaintWindow(piece).copy(0, 0, piece.Width(), piece.Height());
        Panel.OnPaintScheme = [](TFlexPanel*, TCanvas&, TFlexControl*, const TPaintContext&) {};
        const QImage filledFirst = Panel.PaintWindow(piece).copy(0, 0, piece.Width(), piece.Height());
        ASSERT_EQ(painted, filledFirst);
    }
    Panel.OnPaintScheme = nullptr;
    const QImage image = PaintClient();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/panel_window_fill_%1.png").arg(QLatin1String(GetParam().Name)));
}

const TPageLookCase PageLookCases[] = {
    {"SolidPage", [](TFlexPanel&, TFlexScheme&) {}},
    {"NoSurround", [](TFlexPanel& p, TFlexScheme&) { p.SetDocSpaceFill(false); }},
    {"ClearBrush", [](TFlexPanel&, TFlexScheme& s) { s.BrushProp->SetBrushStyle(bsClear); }},
    {"HatchedBrush", [](TFlexPanel&, TFlexScheme& s) { s.BrushProp->SetBrushStyle(bsDiagCross); }},
    {"NoneColour", [](TFlexPanel&, TFlexScheme& s) { s.BrushProp->SetColor(clNone); }},
    {"Gradient", [](TFlexPanel&, TFlexScheme& s) { s.BrushProp->SetMethod(bmGradient); }},
    {"BrushDisabled", [](TFlexPanel&, TFlexScheme& s) { s.BackgroundProp->SetBrushEnabled(false); }},
    {"SchemeHidden", [](TFlexPanel&, TFlexScheme& s) { s.SetVisible(false); }},
    {"NoOwnPaint", [](TFlexPanel&, TFlexScheme& s) { s.NoOwnPaint = true; }},
    {"Stretched", [](TFlexPanel& p, TFlexScheme&) { p.SetSchemeBkStretch(true); }},
    {"StretchedClipped",
        [](TFlexPanel& p, TFlexScheme&) {
            p.SetSchemeBkStretch(true);
            p.SetDocClipping(true);
        }},
    {"Clipped", [](TFlexPanel& p, TFlexScheme&) { p.SetDocClipping(true); }},
    {"Zoomed", [](TFlexPanel& p, TFlexScheme&) { p.SetScale(250); }},
    {"ZoomedOut", [](TFlexPanel& p, TFlexScheme&) { p.SetScale(20); }},
    {"WidePageScrolled",
        [](TFlexPanel& p, TFlexScheme&) {
            p.SetDocWidth(2000000);
            p.SetHorzExtraSpace(40);
            p.SetScrollPos(0, 17);
        }},
};
INSTANTIATE_TEST_SUITE_P(Cases, FlexPanelWindowFillTest, ::testing::ValuesIn(PageLookCases),
    [](const auto& info) { return std::string(info.param.Name); });

// On a screen of two device pixels per client pixel the back buffer holds
// device pixels: the box's edges fall on even device pixels, the one-pixel
// (cosmetic) frame stays one device pixel thin, and a buffer of another ratio
// is replaced.
TEST_F(FlexPanelPaintTest, HighResolutionBufferHoldsDevicePixels)
{
    Resize(640, 480);
    NewBox({10000, 10000, 50000, 30000}); // client (170, 130) - (210, 150)
    const QImage normal = PaintClient();
    const QImage sharp = Panel.PaintWindow(Host.Client, 2.0).copy(0, 0, 1280, 960);
    EXPECT_EQ(Panel.BackBuffer().devicePixelRatio(), 2.0);
    EXPECT_EQ(PanelPixel(sharp, 340, 260), clRed);
    EXPECT_EQ(PanelPixel(sharp, 419, 299), clRed);
    EXPECT_EQ(PanelPixel(sharp, 339, 260), clWhite);
    EXPECT_EQ(PanelPixel(sharp, 420, 299), clWhite);
    EXPECT_EQ(PanelPixel(sharp, 318, 400), clBlack); // the frame left of the page
    EXPECT_NE(PanelPixel(sharp, 319, 400), clBlack);
    EXPECT_EQ(PanelPixel(sharp, 320, 400), clWhite);
    // Each client pixel of the page and the box is a 2 x 2 block of its colour.
    for (int y = 121; y < 358; y += 7)
        for (int x = 161; x < 478; x += 5)
            for (int d = 0; d < 4; ++d)
                ASSERT_EQ(PanelPixel(sharp, 2 * x + d % 2, 2 * y + d / 2), PanelPixel(normal, x, y)) << x << "," << y;
    // Back at one device pixel per client pixel.
    EXPECT_EQ(PaintClient(), normal);
    EXPECT_EQ(Panel.BackBuffer().devicePixelRatio(), 1.0);
}

TEST_F(FlexPanelPaintTest, NestedTransparentObjectsShareThenSplitTheAlphaBuffer)
{
    Resize(640, 480);
    auto* outer = NewBox({10000, 10000, 50000, 30000});
    outer->SetTransparency(50);
    auto* inner = TTestPaintBox::Create(&Panel, outer, Panel.ActiveLayer());
    inner->SetDocRect({15000, 15000, 25000, 25000}); // document units, not relative
    inner->FillColor = clBlue;
    inner->SetTransparency(50);
    const QImage image = PaintClient();
    // Inner blue at half over outer red, all at half over the window colour.
    const QRgb both = image.pixel(180, 140);
    const QRgb redOnly = image.pixel(205, 145);
    EXPECT_NE(both, redOnly);
    EXPECT_GT(qBlue(both), qBlue(redOnly));
    EXPECT_LT(qRed(both), qRed(redOnly));
    EXPECT_FALSE(Panel.SharedAlphaBuffer()->Painting());
}

TEST_F(FlexPanelPaintTest, PaintToRecordsAMetafile)
{
    Resize(320, 240);
    NewBox({10000, 10000, 50000, 30000});
    TMetafileCanvas recorder(320, 240);
    Panel.PaintTo(recorder);
    EXPECT_GT(recorder.RecordCount(), 0);
    QImage played(320, 240, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        TQtCanvas canvas(&played);
        ASSERT_TRUE(PlayMetafile(recorder.EmfBytes(), canvas, {0, 0, 320, 240}));
    }
    EXPECT_EQ(PanelPixel(played, 30, 20), clRed);
    EXPECT_EQ(PanelPixel(played, 5, 5), clWhite);
}

TEST_F(FlexPanelPaintTest, NestedPaintRestoresTheOuterState)
{
    Resize(640, 480);
    NewBox({10000, 10000, 50000, 30000});
    TPoint innerOrigin, afterOrigin;
    int32_t innerScale = 0, afterScale = 0;
    TRect afterClip;
    Panel.OnPaintOver = [&](TFlexPanel* p, TCanvas&, TFlexControl*, const TPaintContext&) {
        if (innerScale)
            return;
        QImage other(50, 50, QImage::Format_RGB32);
        TQtCanvas canvas(&other);
        Panel.OnPaintScheme = [&](TFlexPanel*, TCanvas&, TFlexControl*, const TPaintContext&) {
            innerScale = p->Scale();
            innerOrigin = p->Origin();
        };
        TPaintContext inner = TPaintContext::Picture({10, 10, 60, 60}, 50, {7, 9});
        inner.ClipToRect = true;
        p->PaintDocument(canvas, inner);
        Panel.OnPaintScheme = nullptr;
        afterScale = p->Scale();
        afterOrigin = p->Origin();
        afterClip = p->PaintClipRect();
    };
    Panel.PaintWindow({100, 50, 300, 250});
    EXPECT_EQ(innerScale, 50);
    EXPECT_EQ(innerOrigin, (TPoint{-3, -1}));
    EXPECT_EQ(afterScale, 100);
    EXPECT_EQ(afterOrigin, (TPoint{-60, -70}));
    EXPECT_EQ(afterClip, (TRect{0, 0, 200, 200}));
    EXPECT_EQ(Panel.Origin(), (TPoint{-160, -120}));
}

// ---------------------------------------------------------------- frozen panning

TEST_F(FlexPanelPaintTest, FrozenPanShowsThePictureMovedByTheScroll)
{
    Resize(200, 200);
    Panel.SetScale(200);                              // page 640 x 480, bars
    auto* box = NewBox({10000, 10000, 30000, 30000}); // client (20,20)-(60,60)
    Panel.SetFrostPan(true);
    Panel.BeginFrozenPan();
    ASSERT_TRUE(Panel.HasPanImage());
    box->FillColor = clBlue; // not seen while the picture is shown
    Panel.ScrollBy(10, 5);
    QImage image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 12, 17), clRed);
    EXPECT_EQ(PanelPixel(image, 190, 190), WindowColor); // uncovered part
    Panel.EndFrozenPan();
    EXPECT_FALSE(Panel.HasPanImage());
    image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 12, 17), clBlue);
}

TEST_F(FlexPanelPaintTest, FullDocumentPanPictureHasASizeLimit)
{
    Resize(200, 200);
    Panel.SetFrostPan(true);
    Panel.SetFrostPanFullDoc(true);
    Panel.SetScale(200); // 640 x 480: made
    Panel.BeginFrozenPan();
    EXPECT_TRUE(Panel.HasPanImage());
    Panel.EndFrozenPan();
    // 160000 x 120000 px: far past the limit, panning paints live.
    Panel.SetScale(50000);
    Panel.BeginFrozenPan();
    EXPECT_TRUE(Panel.FrozenPanning());
    EXPECT_FALSE(Panel.HasPanImage());
    auto* box = NewBox({0, 0, 1000, 1000});
    Panel.ScrollBy(100, 100);
    const QImage image = PaintClient();
    EXPECT_EQ(PanelPixel(image, 10, 10), clRed) << "live painting";
    (void)box;
    Panel.EndFrozenPan();
    // FrostPan cannot change while panning with a picture.
    Panel.SetScale(200);
    Panel.BeginFrozenPan();
    Panel.SetFrostPan(false);
    EXPECT_TRUE(Panel.FrostPan());
    Panel.EndFrozenPan();
}

} // namespace
