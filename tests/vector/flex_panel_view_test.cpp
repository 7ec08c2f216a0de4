// The panel's window, offscreen: scroll bars, repaint of invalidated areas,
// errors inside event handlers, and screenshots of a sample document.

#include "flex_paint_test_util.h"

#include "platform/exceptions.h"
#include "platform/user_feedback.h"
#include "vector/flex_clipboard.h"
#include "vector/flex_clone.h"
#include "vector/flex_grid.h"
#include "vector/flex_group.h"
#include "vector/flex_panel_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexPanelViewTest : public ::testing::Test {
protected:
    FlexPanelViewTest()
    {
        RegisterPaintTestClasses();
        View.resize(420, 320);
        View.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&View));
        QApplication::processEvents();
    }
    ~FlexPanelViewTest() override { TUserFeedback::SetErrorHandler(nullptr); }

    TFlexPanelView View;
    TFlexPanel& Panel = *View.Panel();

    TTestPaintBox* NewBox(TFlexControl* parent, TFlexLayer* layer, TRect rect, TColor color)
    {
        auto* box = TTestPaintBox::Create(&Panel, parent, layer);
        box->SetDocRect(rect);
        box->FillColor = color;
        return box;
    }
    QImage WindowBuffer()
    {
        const TRect client = View.ClientRect();
        return Panel.PaintWindow(client).copy(0, 0, client.Width(), client.Height());
    }
    QImage Grab() { return View.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(FlexPanelViewTest, BarsFollowZoomAndMoveTheOrigin)
{
    const TRect client = View.ClientRect();
    ASSERT_GT(client.Width(), 300);
    // 320 x 240 fits: no bars, the page is centred.
    EXPECT_EQ(View.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(Panel.Origin().X, (320 - client.Width()) / 2);
    Panel.SetScale(400);
    QApplication::processEvents();
    const TRect zoomed = View.ClientRect();
    EXPECT_EQ(View.horizontalScrollBar()->maximum(), 1280 - zoomed.Width());
    EXPECT_EQ(View.verticalScrollBar()->maximum(), 960 - zoomed.Height());
    EXPECT_EQ(View.horizontalScrollBar()->singleStep(), TFlexPanel::ScrollLineStep);
    View.horizontalScrollBar()->setValue(300);
    View.verticalScrollBar()->setValue(120);
    EXPECT_EQ(Panel.Origin(), (TPoint{300, 120}));
    const TRect middle{200000, 150000, 200000, 150000};
    Panel.ZoomToPoint(800, &middle);
    QApplication::processEvents();
    EXPECT_EQ(View.horizontalScrollBar()->value(), Panel.ScrollPos(0));
    EXPECT_EQ(
        Panel.DocToClient({200000, 150000}), (TPoint{View.ClientRect().Width() / 2, View.ClientRect().Height() / 2}));
}

TEST_F(FlexPanelViewTest, WindowShowsTheBufferAndRepaintsOnlyInvalidatedAreas)
{
    auto* moved = NewBox(Panel.ActiveScheme(), Panel.ActiveLayer(), {10000, 10000, 40000, 40000}, clRed);
    auto* still = NewBox(Panel.ActiveScheme(), Panel.ActiveLayer(), {250000, 180000, 300000, 220000}, clBlue);
    QApplication::processEvents();
    EXPECT_EQ(Grab(), WindowBuffer());
    still->PaintCount = moved->PaintCount = 0;
    moved->SetLeft(60000);
    QApplication::processEvents();
    EXPECT_GT(moved->PaintCount, 0);
    EXPECT_EQ(still->PaintCount, 0);
    EXPECT_EQ(Grab(), WindowBuffer());
}

TEST_F(FlexPanelViewTest, AnErrorWhilePaintingIsReportedNotThrown)
{
    QStringList errors;
    TUserFeedback::SetErrorHandler([&](const QString& message) { errors << message; });
    Panel.OnPaintOver = [](TFlexPanel*, TCanvas&, TFlexControl*, const TPaintContext&) {
        throw Exception(QStringLiteral("ошибка рисования"));
    };
    View.viewport()->repaint();
    Panel.OnPaintOver = nullptr;
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.front(), QStringLiteral("ошибка рисования"));
    // The panel is usable afterwards: its painting state is back.
    EXPECT_FALSE(Panel.PaintLocked());
    EXPECT_TRUE(Panel.PaintClipRect().IsEmpty());
}

// A sample document with every container kind: two schemes, three layers
// (one half transparent, one hidden), objects nested in objects, a group and
// clones of a group and of a nested object, over the grid; shown at three
// zooms, and once at two device pixels per client pixel.
// The window is the panel's way to the system clipboard: a copy puts the
// stream, a picture and a metafile there, and what other programs put there
// (a picture, a text) is what the panel is offered to paste.
TEST_F(FlexPanelViewTest, TheWindowCopiesToAndReadsTheSystemClipboard)
{
    Panel.Select(NewBox(Panel.ActiveScheme(), Panel.ActiveLayer(), {10000, 10000, 50000, 30000}, clRed));
    ASSERT_TRUE(Panel.CopyToClipboard());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->data(QString::fromLatin1(FlexClipboardFormat)).startsWith("clipboard"));
    EXPECT_FALSE(data->data(QString::fromLatin1(FlexClipboardEmfFormat)).isEmpty());
    EXPECT_EQ(View.ClipboardOwnFormat(), data->data(QString::fromLatin1(FlexClipboardFormat)));
    EXPECT_EQ(View.ClipboardPicture().size(), QSize(40, 20));
    EXPECT_EQ(View.ClipboardPicture().pixelColor(20, 10), QColor(Qt::red));

    QApplication::clipboard()->setText(QStringLiteral("two\nlines"));
    EXPECT_TRUE(View.ClipboardOwnFormat().isEmpty());
    EXPECT_EQ(View.ClipboardText(), QStringLiteral("two\nlines"));
    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(Qt::blue);
    QApplication::clipboard()->setImage(other);
    EXPECT_EQ(View.ClipboardPicture().size(), QSize(7, 5));
}

TEST_F(FlexPanelViewTest, ScreenshotsOfASampleDocument)
{
    TFlexLayer* base = Panel.ActiveLayer();
    base->SetName(QStringLiteral("Base"));
    TFlexLayer* glass = Panel.Layers()->NewLayer();
    glass->SetTransparency(50);
    TFlexLayer* hidden = Panel.Layers()->NewLayer();
    hidden->SetVisible(false);
    TFlexCustomScheme* second = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    NewBox(second, base, {0, 0, 300000, 200000}, clPurple);

    TFlexCustomScheme* scheme = Panel.ActiveScheme();
    NewBox(scheme, base, {20000, 20000, 140000, 100000}, clNavy);
    auto* holder = NewBox(scheme, base, {160000, 20000, 300000, 120000}, clTeal);
    // Document units: at (20000, 20000) and (80000, 40000) in the holder.
    NewBox(holder, base, {180000, 40000, 220000, 80000}, clYellow);
    NewBox(holder, base, {240000, 60000, 290000, 110000}, clMaroon);
    NewBox(scheme, glass, {100000, 80000, 220000, 200000}, clRed);
    NewBox(scheme, hidden, {0, 0, 320000, 240000}, clBlack);
    auto* group = TFlexGroup::Create(&Panel, scheme, base);
    group->BeginGroupUpdate();
    NewBox(group, base, {20000, 150000, 60000, 190000}, clGreen);
    NewBox(group, base, {50000, 180000, 90000, 220000}, clOlive);
    group->EndGroupUpdate();
    // The group again, half its size, and the holder's yellow child.
    auto* groupClone = TFlexClone::Create(&Panel, scheme, base);
    groupClone->SetAutoSize(false);
    groupClone->SetSource(group);
    groupClone->SetDocRect({240000, 160000, 275000, 195000});
    auto* childClone = TFlexClone::Create(&Panel, scheme, base);
    childClone->SetSource(holder->GetChild(0));
    childClone->SetDocRect({280000, 170000, 280000, 170000});
    Panel.Grid()->SetVisible(true);

    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    for (int32_t scale : {50, 100, 300}) {
        Panel.SetScale(scale);
        QApplication::processEvents();
        const QImage shot = View.grab().toImage();
        const QString file = QStringLiteral(VARNEX_TEST_OUTPUT "/panel_view_%1.png").arg(scale);
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        const QImage window = Grab();
        EXPECT_EQ(window, WindowBuffer());
        // The navy box is on the page (its centre at document (80000, 60000)).
        const TPoint navy = Panel.DocToClient({80000, 60000});
        EXPECT_EQ(PanelPixel(window, navy.X, navy.Y), clNavy) << scale;
        // The hidden layer's black cover is not painted.
        const TPoint corner = Panel.DocToClient({1000, 110000});
        if (window.rect().contains(corner.X, corner.Y)) {
            EXPECT_NE(PanelPixel(window, corner.X, corner.Y), clBlack) << scale;
        }
        // The group's green box and its half-size copy in the clone.
        for (const TPoint doc : {TPoint{30000, 160000}, TPoint{245000, 165000}, TPoint{290000, 180000}}) {
            const TPoint p = Panel.DocToClient(doc);
            if (window.rect().contains(p.X, p.Y)) {
                EXPECT_EQ(PanelPixel(window, p.X, p.Y), doc.X == 290000 ? clYellow : clGreen)
                    << scale << " at " << doc.X << "," << doc.Y;
            }
        }
    }
    Panel.SetScale(100);
    const TRect client = View.ClientRect();
    const QImage sharp = Panel.PaintWindow(client, 2.0).copy(0, 0, 2 * client.Width(), 2 * client.Height());
    EXPECT_TRUE(sharp.save(QStringLiteral(VARNEX_TEST_OUTPUT "/panel_view_100_hidpi.png")));
}

} // namespace
