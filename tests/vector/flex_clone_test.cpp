/*
 * Tests for the clone object, a control that shows another control of the document as its source.
 * The tests check that with auto-size on, the clone takes its source's size and holds it, and that
 * sources which would make it show itself are refused. They check that it paints the source at the
 * source's size, scaled, or as a dashed frame when it has none, and that the link survives save,
 * load and undo. A black-filling test box makes painted areas readable as pure black pixels on a
 * 200 by 100 image of the scheme.
 */
#include "flex_test_util.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/flex_clone.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/link_props.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A box that fills its rect black.
class TBlackBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TBlackBox, TTestBox)
public:
    // Fills the whole paint rect solid black, so every pixel where the box or a clone of it lands
    // reads as black in the pixel checks.
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&) override
    {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = clBlack;
        canvas.FillRect(paintRect);
    }

protected:
    using TTestBox::TTestBox;
};

class FlexCloneTest : public FlexPanelTest {
protected:
    FlexCloneTest()
    {
        // With this client size the paint tests read 1000 document units as one pixel: a box from
        // 10000 to 30000 covers pixels 10 to 29.
        ClientOfThePagesSize();
        RegisterControlClass(ControlClassOf<TBlackBox>());
    }
    // A null parent puts the clone on the test's scheme, which the child count checks below rely
    // on.
    TFlexClone* NewClone(TFlexControl* parent = nullptr, TRect rect = {0, 0, 1000, 1000})
    {
        return NewObject<TFlexClone>(parent, rect);
    }
    // Pixels left white were not painted by any object, since the image starts white and the whole
    // scheme is drawn at the panel's scale.
    QImage PaintScheme()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(&image);
        Scheme()->PaintAll(canvas, 0, 0, TPaintContext::Window({0, 0, 200, 100}, Panel.Scale(), {}));
        return image;
    }
    // Only exact black counts, so grey or blended edge pixels read as not black.
    static bool Black(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }
};

TEST_F(FlexCloneTest, AutoSizeFollowsTheSourceAndLocksTheSize)
{
    auto* box = NewObject(nullptr, {0, 0, 7000, 3000});
    auto* clone = NewClone(nullptr, {20000, 0, 21000, 1000});
    // A new clone starts with auto-size on, but the size is only locked once a source is set.
    EXPECT_TRUE(clone->GetAutoSize());
    EXPECT_FALSE(clone->AutoSizeLocked()); // no source yet
    clone->SetSource(box);
    EXPECT_EQ(clone->GetSource(), box);
    EXPECT_TRUE(clone->AutoSizeLocked());
    // The clone keeps its own top-left corner at 20000, 0 and takes the source's 7000 by 3000
    // size.
    EXPECT_EQ(clone->GetDocRect(), (TRect{20000, 0, 27000, 3000}));
    // While locked, a width set by hand is dropped and the source's 7000 stays.
    clone->SetWidth(100);
    EXPECT_EQ(clone->GetWidth(), 7000);
    box->SetDocRect({0, 0, 9000, 4000});
    EXPECT_EQ(clone->GetDocRect(), (TRect{20000, 0, 29000, 4000}));

    clone->SetAutoSize(false);
    EXPECT_FALSE(clone->AutoSizeLocked());
    clone->SetWidth(100);
    EXPECT_EQ(clone->GetWidth(), 100);
    box->SetWidth(5000);
    EXPECT_EQ(clone->GetWidth(), 100);
    // Turning auto-size back on takes the source's current width of 5000 at once.
    clone->SetAutoSize(true);
    EXPECT_EQ(clone->GetWidth(), 5000);

    // The source goes: the clone shows nothing and may be sized again.
    box->Free();
    EXPECT_EQ(clone->GetSource(), nullptr);
    EXPECT_FALSE(clone->AutoSizeLocked());
    clone->SetWidth(100);
    EXPECT_EQ(clone->GetWidth(), 100);
}

// A handler told of the size the clone takes from its source frees the
// clone: the fitting ends there without touching it.
TEST_F(FlexCloneTest, AHandlerThatFreesTheCloneWhileItTakesTheSourcesSizeLeavesItUntouched)
{
    for (bool autoSizeTurnedOn : {false, true}) {
        SCOPED_TRACE(autoSizeTurnedOn);
        Panel.NewDocument();
        auto* box = NewObject(nullptr, {0, 0, 7000, 3000});
        auto* clone = NewClone(nullptr, {20000, 0, 21000, 1000});
        if (autoSizeTurnedOn) {
            clone->SetAutoSize(false);
            clone->SetSource(box);
        }
        bool freed = false;
        // Both routes change the clone's width from 1000 to 7000, so the handler fires on each;
        // the flag keeps it from freeing twice.
        Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* prop) {
            if (c == clone && prop == c->WidthProp && !freed) {
                freed = true;
                clone->Free();
            }
        };
        if (autoSizeTurnedOn)
            clone->SetAutoSize(true);
        else
            clone->SetSource(box);
        // Cleared before the next round, because the lambda captures this round's locals by
        // reference.
        Panel.OnPropChanged = nullptr;
        EXPECT_TRUE(freed);
        // Only the box is left, so the freed clone was not put back or left half-fitted.
        EXPECT_EQ(Scheme()->GetChildCount(), 1);
    }
}

TEST_F(FlexCloneTest, ASourceThatWouldShowItselfIsRefused)
{
    auto* group = NewObject<TFlexGroup>();
    auto* inGroup = NewClone(group);
    auto* box = NewObject(group);
    auto* other = NewClone();
    auto* plainGroup = NewObject<TFlexGroup>();
    NewObject(plainGroup);
    struct TCase {
        const char* Name;
        TFlexClone* Clone;
        TFlexControl* Source;
        bool Accepted;
    };
    const TCase cases[] = {
        {"a clone", other, inGroup, false},
        {"itself", other, other, false},
        {"its own parent", inGroup, group, false},
        {"a group holding a clone", other, group, false},
        {"a sibling", inGroup, box, true},
        {"a plain group", other, plainGroup, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Unlinking first means a refused source is checked against null, not against a source
        // accepted in an earlier case.
        c.Clone->SetSource(nullptr);
        c.Clone->SetSource(c.Source);
        EXPECT_EQ(c.Clone->GetSource(), c.Accepted ? c.Source : nullptr);
        // The size lock follows acceptance: a refused source leaves the clone free to size.
        EXPECT_EQ(c.Clone->AutoSizeLocked(), c.Accepted);
    }
}

TEST_F(FlexCloneTest, PaintsTheSourceAtItsSizeOrScaled)
{
    auto* box = NewObject<TBlackBox>(nullptr, {10000, 10000, 30000, 30000});
    auto* same = NewClone(nullptr, {50000, 10000, 51000, 11000});
    same->SetSource(box);
    auto* scaled = NewClone(nullptr, {100000, 10000, 101000, 11000});
    scaled->SetAutoSize(false);
    scaled->SetSource(box);
    scaled->SetDocRect({100000, 10000, 140000, 90000}); // twice as wide, four times as high
    const QImage image = PaintScheme();
    // Written to the test output directory for inspection only; the checks below read the image in
    // memory.
    image.save(QDir(VARNEX_TEST_OUTPUT).filePath("flex_clone_paint.png"));
    // The source spans pixels 10 to 29 on both axes, so 29 is inside and 30 is past it.
    EXPECT_TRUE(Black(image, 10, 10));
    EXPECT_TRUE(Black(image, 29, 29));
    EXPECT_FALSE(Black(image, 30, 30));
    // The same-size clone at 50000 shows the 20 by 20 source at pixels 50 to 69 and 10 to 29.
    EXPECT_TRUE(Black(image, 50, 10));
    EXPECT_TRUE(Black(image, 69, 29));
    EXPECT_FALSE(Black(image, 70, 15));
    EXPECT_FALSE(Black(image, 55, 31));
    // The scaled clone covers pixels 100 to 139 across and 10 to 89 down, 40 by 80 from a 20 by 20
    // source; 142 and 92 fall outside, and 90 lies in the gap between clones.
    EXPECT_TRUE(Black(image, 101, 11));
    EXPECT_TRUE(Black(image, 138, 88));
    EXPECT_FALSE(Black(image, 142, 50));
    EXPECT_FALSE(Black(image, 120, 92));
    EXPECT_FALSE(Black(image, 90, 50));
}

TEST_F(FlexCloneTest, WithoutASourceADashedFrameShowsInDesignModeOnly)
{
    NewClone(nullptr, {10000, 10000, 40000, 40000});
    // Outside design mode an empty clone paints nothing, so a point on its top edge stays white.
    EXPECT_EQ(PaintScheme().pixel(20, 10), qRgb(255, 255, 255));
    Panel.DesignMode = true;
    const QImage image = PaintScheme();
    // Counts black pixels along the frame's top edge, row 10, from x 10 to 39: more than 5 and
    // fewer than all 30 means a dashed line.
    int black = 0;
    for (int x = 10; x < 40; ++x)
        black += Black(image, x, 10) ? 1 : 0;
    EXPECT_GT(black, 5);
    EXPECT_LT(black, 30);               // dashed
    EXPECT_FALSE(Black(image, 25, 25)); // not filled
}

TEST_F(FlexCloneTest, AGroupThatComesToHoldItsOwnCloneStillPaintsAndMeasures)
{
    auto* group = NewObject<TFlexGroup>();
    NewObject<TBlackBox>(group, {10000, 10000, 20000, 20000});
    auto* clone = NewClone(nullptr, {50000, 10000, 51000, 11000});
    // Accepted because the group holds no clone yet; moving the clone in afterwards is what makes
    // the loop.
    clone->SetSource(group);
    ASSERT_EQ(clone->GetSource(), group);
    // Moved into what it shows: painting and the refresh rect stop at the loop.
    group->AddChild(clone);
    ASSERT_EQ(clone->Parent(), group);
    TRect r;
    group->GetRefreshRect(0, 0, r);
    EXPECT_FALSE(r.IsEmpty());
    const QImage image = PaintScheme();
    EXPECT_TRUE(Black(image, 15, 15));
}

TEST_F(FlexCloneTest, TheSourceIsStoredAsAReferenceAndLinkedAgainOnLoad)
{
    auto* box = NewObject(nullptr, {0, 0, 7000, 3000});
    box->SetName("shown");
    auto* clone = NewClone(nullptr, {20000, 0, 21000, 1000});
    clone->SetName("copy");
    clone->SetAutoSize(false);
    clone->SetSource(box);
    TMemoryStream stream;
    {
        // The filer lives in its own block so it is gone before the stream's bytes are read.
        TFlexFiler filer(stream);
        Panel.SaveToFiler(filer, false);
    }
    const QByteArray bytes(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
    // The source is written as a reference carrying the box's ID and its name, not as a copy of
    // the box.
    EXPECT_TRUE(bytes.contains(QString("Source = \\%1:shown").arg(box->GetID()).toUtf8())) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("AutoSize = "));
    TRecordingHost host;
    TFlexPanel copy(&host);
    // Rewound so the second panel reads the saved document from its start.
    stream.SetPosition(0);
    {
        TFlexFiler filer(stream);
        copy.LoadFromFiler(filer, 0);
    }
    auto* loaded = dynamic_cast<TFlexClone*>(copy.ActiveScheme()->FindChildByName("copy"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSource(), nullptr);
    EXPECT_EQ(loaded->GetSource()->GetName(), "shown");
    // The owner check shows the link was resolved to the object the load made in the copy, not to
    // the box in the first panel.
    EXPECT_EQ(loaded->GetSource()->Owner(), &copy);
    // The saved non-default auto-size, off, comes back off.
    EXPECT_FALSE(loaded->GetAutoSize());
}

// Deleting a clone (alone, or with its source, on the source's scheme or
// another) and undoing brings it back showing its source, as the document
// was; a redo deletes it again.
TEST_F(FlexCloneTest, AnUndoneDeletionBringsTheCloneBackWithItsSource)
{
    struct Case {
        const char* What;
        bool OtherScheme;
        bool WithSource;
    };
    for (const Case& c : {Case{"clone", false, false}, Case{"clone on another scheme", true, false},
             Case{"clone and source", false, true}}) {
        SCOPED_TRACE(c.What);
        Panel.NewDocument();
        auto* box = NewObject(nullptr, {0, 0, 7000, 3000});
        // For the other-scheme case a second scheme is made and the clone is put there, away from
        // its source.
        TFlexControl* parent = c.OtherScheme ? TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr) : nullptr;
        auto* clone = NewClone(parent, {20000, 0, 21000, 1000});
        clone->SetSource(box);
        const uint32_t cloneId = clone->GetID();
        // With the history empty, the first undo is the deletion itself.
        Panel.History()->Clear();
        // Byte snapshots of the saved document compare the whole state, including the clone's
        // source link, across undo and redo.
        const QByteArray before = SaveDocumentBytes(Panel, false);

        // The clone's scheme is made active before it is selected and deleted.
        if (c.OtherScheme)
            Panel.SetActiveScheme(static_cast<TFlexCustomScheme*>(clone->Parent()));
        Panel.UnselectAll();
        Panel.Select(clone);
        if (c.WithSource)
            Panel.Select(box);
        Panel.DeleteSelected();
        ASSERT_EQ(Panel.FindControlByID(cloneId), nullptr);
        const QByteArray deleted = SaveDocumentBytes(Panel, false);

        ASSERT_TRUE(Panel.History()->Undo());
        auto* back = dynamic_cast<TFlexClone*>(Panel.FindControlByID(cloneId));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetSource(), nullptr);
        EXPECT_EQ(back->GetSource()->GetDocRect(), (TRect{0, 0, 7000, 3000}));
        EXPECT_EQ(SaveDocumentBytes(Panel, false), before);
        ASSERT_TRUE(Panel.History()->Redo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), deleted);
        // A second undo after the redo must give the same bytes, so the redo left the history able
        // to undo again.
        ASSERT_TRUE(Panel.History()->Undo());
        EXPECT_EQ(SaveDocumentBytes(Panel, false), before);
    }
}

} // namespace
