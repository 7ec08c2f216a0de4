// The picture frame: AutoSize, storage, link points, hits on an empty frame,
// the placeholder and drawing one frame of a picture.

#include "shape_test_util.h"

#include "platform/bitmap.h"
#include "shapes/flex_picture.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexPictureTest : public ShapeTest {
protected:
    // Two frames side by side: red on the left, blue on the right.
    static TBitmap TwoFrames()
    {
        // A 40 by 20 pixel image: columns 0 to 19 red, 20 to 39 blue.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                image.setPixel(x, y, qRgb(0, 0, 255));
        return TBitmap(image);
    }
};

TEST_F(FlexPictureTest, AutoSizeTakesThePicturesSizeAndLocksIt)
{
    auto* p = New<TFlexPicture>({5000, 5000, 15000, 15000});
    const TBitmap bitmap = TwoFrames();
    p->PictureProp->SetGraphic(&bitmap);
    // The frame is 15000 minus 5000 wide; without AutoSize a new picture leaves it so.
    EXPECT_EQ(p->GetWidth(), 10000) << "no AutoSize: the size stays";
    p->SetAutoSize(true);
    // 40 by 20 pixels become 40000 by 20000 document units, 1000 to a pixel.
    EXPECT_EQ(p->GetWidth(), 40000);
    EXPECT_EQ(p->GetHeight(), 20000);
    p->SetWidth(7000);
    EXPECT_EQ(p->GetWidth(), 40000) << "Width is read-only while AutoSize is on";
    p->SetAutoSize(false);
    p->SetWidth(7000);
    EXPECT_EQ(p->GetWidth(), 7000);
}

TEST_F(FlexPictureTest, UndoOfAutoSizeGivesBackTheSize)
{
    auto* p = New<TFlexPicture>({5000, 5000, 15000, 15000});
    const TBitmap bitmap = TwoFrames();
    p->PictureProp->SetGraphic(&bitmap);
    THistory* history = Panel.History();
    history->Clear();
    // The history was cleared, so undoing everything goes back exactly to before AutoSize.
    p->SetAutoSize(true);
    ASSERT_EQ(p->GetWidth(), 40000);
    while (history->Undo()) {}
    EXPECT_FALSE(p->GetAutoSize());
    EXPECT_EQ(p->GetDocRect(), (TRect{5000, 5000, 15000, 15000}));
    while (history->Redo()) {}
    EXPECT_TRUE(p->GetAutoSize());
    // Redo grows the frame from its top-left: 5000 plus 40000 and 5000 plus 20000.
    EXPECT_EQ(p->GetDocRect(), (TRect{5000, 5000, 45000, 25000}));
}

TEST_F(FlexPictureTest, AutoSizeAndFrameIndexAreStoredWhenSet)
{
    auto* p = New<TFlexPicture>({0, 0, 10000, 10000});
    // Both stay out of the stored data while at their defaults.
    EXPECT_FALSE(p->Props().IsStored(p->AutoSizeProp));
    EXPECT_FALSE(p->Props().IsStored(p->FrameIndexProp));
    p->SetAutoSize(true);
    p->SetFrameIndex(1);
    EXPECT_TRUE(p->Props().IsStored(p->AutoSizeProp));
    EXPECT_TRUE(p->Props().IsStored(p->FrameIndexProp));
}

TEST_F(FlexPictureTest, LinkPointsLeaveOutTheLastPixel)
{
    auto* p = New<TFlexPicture>({0, 0, 21000, 11000});
    // Index 0 is top-left, 2 top-right, 4 bottom-right and 8 the centre. With 1000 units to a
    // pixel, a 21000 by 11000 frame has its right and bottom points at 20000 and 10000, one pixel
    // in, and its centre at half those.
    ASSERT_EQ(p->GetLinkPointCount(), 9);
    EXPECT_EQ(p->GetLinkPoint(0), (TPoint{0, 0}));
    EXPECT_EQ(p->GetLinkPoint(2), (TPoint{20000, 0}));
    EXPECT_EQ(p->GetLinkPoint(4), (TPoint{20000, 10000}));
    EXPECT_EQ(p->GetLinkPoint(8), (TPoint{10000, 5000}));
}

TEST_F(FlexPictureTest, EmptyPictureIsHitOnlyWhenThePanelAsks)
{
    auto* p = New<TFlexPicture>({10000, 10000, 50000, 30000});
    const TPoint inside = Panel.DocToClient({20000, 20000});
    // Point (20000,20000) lies inside the frame, but an empty frame is missed unless the panel
    // sets HitEmptyShapes; with a picture it is hit anyway.
    EXPECT_FALSE(p->IsPointInside(inside.X, inside.Y));
    Panel.HitEmptyShapes = true;
    EXPECT_TRUE(p->IsPointInside(inside.X, inside.Y));
    Panel.HitEmptyShapes = false;
    const TBitmap bitmap = TwoFrames();
    p->PictureProp->SetGraphic(&bitmap);
    EXPECT_TRUE(p->IsPointInside(inside.X, inside.Y));
}

TEST_F(FlexPictureTest, PaintsOneFrameOrThePlaceholder)
{
    auto* p = New<TFlexPicture>({10000, 10000, 50000, 30000});
    const TRect r = p->GetPaintRect();
    const QImage empty = PaintClient();
    SavePng(empty, QStringLiteral("picture_empty"));
    // On screen an empty frame shows a black placeholder on its left edge, checked at its middle
    // height.
    EXPECT_EQ(Pixel(empty, {r.Left, (r.Top + r.Bottom) / 2}), clBlack) << "the placeholder frame";
    // On paper (a printer page, a preview page) the window's view of the
    // document with no placeholder.
    for (const bool preview : {false, true}) {
        // A page painted for the printer or for the preview must show no placeholder at that same
        // pixel.
        QImage paper(empty.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            TQtCanvas canvas(&paper);
            Panel.PaintDocument(canvas, TPaintContext::Page({0, 0, paper.width(), paper.height()}, Panel.Scale(),
                                            Panel.Origin(), preview, true));
        }
        EXPECT_NE(Pixel(paper, {r.Left, (r.Top + r.Bottom) / 2}), clBlack) << "no placeholder on paper " << preview;
    }

    const TBitmap bitmap = TwoFrames();
    p->PictureProp->SetGraphic(&bitmap);
    // Two columns split the picture into two 20 by 20 frames; frame 0 shows red at the middle,
    // frame 1 blue.
    p->PictureProp->SetColumns(2);
    const TPoint middle{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    QImage image = PaintClient();
    EXPECT_EQ(Pixel(image, middle), clRed);
    p->SetFrameIndex(1);
    image = PaintClient();
    SavePng(image, QStringLiteral("picture_frame1"));
    EXPECT_EQ(Pixel(image, middle), clBlue);
    // A frame outside the grid (a damaged file) shows the whole picture.
    p->SetFrameIndex(-5);
    image = PaintClient();
    // Two pixels inside each edge: red on the left and blue on the right means the whole picture
    // is drawn.
    EXPECT_EQ(Pixel(image, {r.Left + 2, middle.Y}), clRed);
    EXPECT_EQ(Pixel(image, {r.Right - 2, middle.Y}), clBlue);
}

} // namespace
