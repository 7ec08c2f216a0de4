// A document of hostile objects (at the ends of the 32-bit range, larger than
// the range's half, without size, nested deep) under the panel's commands,
// painting and mouse at the smallest, the normal and the largest zoom:
// nothing overflows, the paint index paints and hits as the plain walk, and
// what was done undoes to the first bytes.

#include "flex_paint_test_util.h"
#include "flex_tools_test_util.h"

#include "platform/scope_guard.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_paint_index.h"

#include <climits>

using namespace varnex;
using namespace varnex::test;

namespace {

// Fixture run once per zoom scale from the instantiation below; each test builds its own document
// on the panel that FlexPanelTest provides.
class FlexPanelExtremeDocumentTest : public FlexPanelTest, public ::testing::WithParamInterface<int32_t> {
protected:
    FlexPanelExtremeDocumentTest()
    {
        // Both registrations run before any object is made, so the tool and paint test classes
        // exist when NewObject and the fillers need them.
        RegisterToolTestClasses();
        RegisterPaintTestClasses();
        // The client is set to 320 x 240 and ClientResized follows, so the panel works from this
        // size before anything is painted.
        Host.Client = {0, 0, 320, 240};
        Panel.ClientResized();
    }

    // The document's bytes as saved; Panel.Modified is held by a restorer for the save, and the
    // filer is destroyed in the inner scope before the stream's bytes are taken.
    QByteArray Saved()
    {
        TValueRestorer<bool> keep(Panel.Modified);
        TMemoryStream stream;
        {
            std::unique_ptr<TFlexFiler> filer = Panel.CreateFiler(stream, ppSave, false);
            Panel.SaveToFiler(*filer, false);
        }
        return stream.ToByteArray();
    }

    // Created with a plain rect and then given the hostile one through SetDocRect; a null parent
    // puts the box at the top of the scheme.
    TTestPaintBox* Box(TRect rect, TFlexControl* parent = nullptr)
    {
        auto* box = NewObject<TTestPaintBox>(parent, {0, 0, 1000, 1000});
        box->SetDocRect(rect);
        return box;
    }

    void MakeDocument()
    {
        Box({INT32_MAX - 5000, INT32_MAX - 5000, INT32_MAX, INT32_MAX});
        Box({INT32_MIN, INT32_MIN, INT32_MIN + 5000, INT32_MIN + 5000});
        // INT32_MIN / 2 is -1073741824 and INT32_MAX / 2 is 1073741823, so the width is
        // 2147483647, exactly INT32_MAX.
        Box({INT32_MIN / 2, -1000, INT32_MAX / 2, 1000}); // as wide as the range allows
        Box({10000, 10000, 10000, 10000});                // no size
        Box({50000, 20000, 50000, 90000});                // no width
        // Nested groups, each holding one box and the next group.
        TFlexControl* parent = Scheme();
        // Depth d puts a 30000 x 20000 box at (d*1000, d*1000) inside the group of that depth; the
        // last box goes into the innermost group, twelve groups down.
        for (int depth = 0; depth < 12; ++depth) {
            auto* group = TFlexGroup::Create(&Panel, parent, Layer());
            Box({depth * 1000, depth * 1000, depth * 1000 + 30000, depth * 1000 + 20000}, group);
            parent = group;
        }
        Box({0, 0, 40000, 30000}, parent);
    }

    // Paints the whole client with the index and then without it, and compares hits on a grid
    // stepped 37 px across and 41 px down: 9 x 6 = 54 points on 320 x 240.
    void ExpectIndexAsPlainWalk()
    {
        // Cut to the client's size so the two images compare only the window's pixels.
        const QImage indexed = Panel.PaintWindow(Host.Client).copy(0, 0, Host.Client.Width(), Host.Client.Height());
        Panel.PaintIndex()->SetEnabled(false);
        const QImage plain = Panel.PaintWindow(Host.Client).copy(0, 0, Host.Client.Width(), Host.Client.Height());
        for (int32_t y = 0; y < Host.Client.Height(); y += 41)
            for (int32_t x = 0; x < Host.Client.Width(); x += 37) {
                Panel.PaintIndex()->SetEnabled(false);
                TFlexControl* plainHit = Scheme()->FindControlAtPoint(x, y);
                Panel.PaintIndex()->SetEnabled(true);
                ASSERT_EQ(Scheme()->FindControlAtPoint(x, y), plainHit) << x << "," << y;
            }
        // The index is left on, as the next paint and hit tests expect.
        Panel.PaintIndex()->SetEnabled(true);
        ASSERT_EQ(indexed, plain);
    }
};

TEST_P(FlexPanelExtremeDocumentTest, CommandsPaintAndMouseStayInRange)
{
    MakeDocument();
    // History cleared here, so undoing everything stops at this document, whose bytes are kept in
    // first.
    Panel.History()->Clear();
    Panel.DesignMode = true;
    const QByteArray first = Saved();
    Panel.SetScale(GetParam());

    // Every object selected, moved towards and past the ends, zoomed to.
    for (TFlexControl* c : std::vector<TFlexControl*>(Scheme()->Children()))
        Panel.Select(c);
    // Every top-level object is selected, so later moves and duplication act on all of them at
    // once.
    ASSERT_EQ(Panel.GetSelectedCount(), Scheme()->GetChildCount());
    // Added plainly, half the range would carry the box at INT32_MAX - 5000 past INT32_MAX; the
    // next moves go back past the low end and then apart on each axis.
    Panel.MoveSelected(INT32_MAX / 2, INT32_MAX / 2);
    Panel.MoveSelected(INT32_MIN / 2, INT32_MIN / 2);
    Panel.MoveSelected(-1000000, 1000000);
    const TRect selection = Panel.SelectionRect();
    Panel.ZoomToPoint(GetParam(), &selection);
    ExpectIndexAsPlainWalk();
    // Copies offset by the largest and the smallest int32 on the two axes.
    Panel.Duplicate(INT32_MAX, INT32_MIN);
    ExpectIndexAsPlainWalk();

    // Each object alone: zoomed to, resized by its markers, moved by the mouse.
    for (TFlexControl* c : std::vector<TFlexControl*>(Scheme()->Children())) {
        Panel.UnselectAll();
        Panel.Select(c);
        const TRect rect = Panel.SelectionRect();
        Panel.ZoomToPoint(GetParam(), &rect);
        // All eight markers get the same huge pull, and the last argument is true only for the
        // even markers 2, 4, 6 and 8.
        for (int marker = 1; marker <= 8; ++marker)
            Panel.ResizeSelection(INT32_MAX / 3, INT32_MIN / 3, marker, false, marker % 2 == 0);
        Panel.SetToolMode(ftmSelect);
        // The press goes at the selection's top-left, mapped from document to client coordinates
        // at the current zoom.
        const TPoint at = Panel.DocToClient(Panel.SelectionRect().TopLeft());
        Panel.MouseDown(mbLeft, ssLeft, at.X, at.Y);
        Panel.MouseMove(ssLeft, at.X + 300, at.Y - 300);
        // The drag and the release end far outside the 320 x 240 client.
        Panel.MouseMove(ssLeft, -30000, 30000);
        Panel.MouseUp(mbLeft, 0, -30000, 30000);
        ExpectIndexAsPlainWalk();
    }
    // Scroll bars 0 and 1 are set to the two ends of the range.
    Panel.SetScrollPos(0, INT32_MAX);
    Panel.SetScrollPos(1, INT32_MIN);
    ExpectIndexAsPlainWalk();

    const QByteArray last = Saved();
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    {
        TMemoryStream stream;
        stream.LoadFromBytes(last);
        std::unique_ptr<TFlexFiler> filer = other.CreateFiler(stream, ppLoad, false);
        other.LoadFromFiler(*filer, 0);
    }
    // Undo is called until it returns false, which walks back every recorded step to the bytes
    // saved in first.
    while (Panel.History()->Undo()) {}
    EXPECT_TRUE(Saved() == first);
}

TEST_P(FlexPanelExtremeDocumentTest, PageOfAnySizeZoomsScrollsAndPaints)
{
    // Seven widths times three heights make 21 page sizes, among them zero, negative and both
    // int32 ends.
    Box({10000, 10000, 60000, 40000});
    const int32_t sizes[] = {0, -1000, 1, 999, INT32_MAX, INT32_MIN, 1000000000};
    for (int32_t width : sizes)
        for (int32_t height : {int32_t(0), int32_t(240000), INT32_MAX}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            Panel.SetDocWidth(width);
            Panel.SetDocHeight(height);
            Panel.SetScale(GetParam());
            // Only odd widths get extra space: 1, 999 and INT32_MAX here.
            Panel.SetHorzExtraSpace(width % 2 == 0 ? 0 : 5000);
            // With auto zoom on, ClientResized picks a scale that must stay within MinScale and
            // MaxScale even for pages of zero or negative size.
            Panel.SetAutoZoom(true);
            Panel.ClientResized();
            EXPECT_GE(Panel.Scale(), TFlexPanel::MinScale);
            EXPECT_LE(Panel.Scale(), TFlexPanel::MaxScale);
            Panel.SetAutoZoom(false);
            Panel.ZoomToPoint(GetParam());
            // Scrolling by both extremes in turn must leave each scroll position at zero or above.
            Panel.ScrollBy(INT32_MAX, INT32_MIN);
            Panel.ScrollBy(INT32_MIN, INT32_MAX);
            Panel.SetFrostPan(true);
            Panel.SetFrostPanFullDoc(true);
            // A frozen pan over the full page is painted once between Begin and End.
            Panel.BeginFrozenPan();
            Panel.PaintWindow(Host.Client);
            Panel.EndFrozenPan();
            Panel.SetFrostPan(false);
            ExpectIndexAsPlainWalk();
            EXPECT_GE(Panel.ScrollPos(0), 0);
            EXPECT_GE(Panel.ScrollPos(1), 0);
        }
}

// Scales 1, 100 and 50000, named Scale1, Scale100 and Scale50000 in the test names.
INSTANTIATE_TEST_SUITE_P(Scales, FlexPanelExtremeDocumentTest, ::testing::Values(1, 100, 50000),
    [](const ::testing::TestParamInfo<int32_t>& info) { return "Scale" + std::to_string(info.param); });

} // namespace
