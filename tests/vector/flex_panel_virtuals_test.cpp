// What a derived panel changes through the panel's virtual operations (the
// markers, snapping, resizing, the object under the mouse, the rubber band)
// reaches the tools; and the panel's grid settings.

#include "flex_tools_test_util.h"

#include "platform/canvas.h"
#include "vector/editor_cursors.h"
#include "vector/flex_grid.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class TOverridingPanel : public TFlexPanel {
public:
    using TFlexPanel::TFlexPanel;
    // No markers while a link box alone is selected.
    bool NoMarkersForLinkBoxes = false;
    // Snapping moves along the vertical axis only.
    bool SnapOnlyVertically = false;
    std::vector<int> SnapKinds;
    std::vector<int> ResizeMarkers;
    std::vector<TFlexControl*> MouseControls;
    int SelectRectsDrawn = 0;

    TRegion GetMarkersRegion() override
    {
        if (NoMarkersForLinkBoxes && GetSelectedCount() == 1 &&
            GetSelected(0)->ControlClass() == ControlClassOf<TTestLinkBox>())
            return {};
        return TFlexPanel::GetMarkersRegion();
    }
    void DoSnap(const TRect& rect, TPoint& delta, int32_t hSize, int32_t vSize, int32_t hOffset, int32_t vOffset,
        int resizeKind, TFlexSnaps snapStyle) override
    {
        SnapKinds.push_back(resizeKind);
        TPoint snapped = delta;
        TFlexPanel::DoSnap(rect, snapped, hSize, vSize, hOffset, vOffset, resizeKind, snapStyle);
        delta = SnapOnlyVertically ? TPoint{delta.X, snapped.Y} : snapped;
    }
    void ResizeSelection(
        int32_t dx, int32_t dy, int markerKind, bool snap, bool keepAspect, bool heightDriven = false) override
    {
        ResizeMarkers.push_back(markerKind);
        TFlexPanel::ResizeSelection(dx, dy, markerKind, snap, keepAspect, heightDriven);
    }
    void SetMouseControl(TFlexControl* control, TFlexControl* subControl = nullptr) override
    {
        MouseControls.push_back(control);
        TFlexPanel::SetMouseControl(control, subControl);
    }
    void DrawSelectRect(TCanvas& canvas) override
    {
        ++SelectRectsDrawn;
        TFlexPanel::DrawSelectRect(canvas);
    }
};

class FlexPanelVirtualsTest : public ::testing::Test {
protected:
    FlexPanelVirtualsTest()
    {
        RegisterToolTestClasses();
        Host.Client = {0, 0, Panel.DocWidth() / 1000, Panel.DocHeight() / 1000};
        Panel.ClientResized();
        Panel.DesignMode = true;
    }
    TRecordingHost Host;
    TOverridingPanel Panel{&Host};

    template <class T = TTestBox>
    T* Box(TRect pixels)
    {
        auto* c = T::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        c->SetDocRect({pixels.Left * 1000, pixels.Top * 1000, pixels.Right * 1000, pixels.Bottom * 1000});
        return c;
    }
    void Hover(int x, int y) { Panel.MouseMove(0, x, y); }
    void Drag(int x0, int y0, int x1, int y1)
    {
        Hover(x0, y0);
        Panel.MouseDown(mbLeft, ssLeft, x0, y0);
        Panel.MouseMove(ssLeft, x1, y1);
        Panel.MouseUp(mbLeft, 0, x1, y1);
    }
    QRgb PixelAt(int x, int y)
    {
        const QImage& image = Panel.PaintWindow({0, 0, 200, 200});
        return image.pixel(x, y);
    }
};

TEST_F(FlexPanelVirtualsTest, MarkersOfTheDerivedPanelDecideTheResizeHover)
{
    Panel.NoMarkersForLinkBoxes = true;
    // The bottom-right marker of a selection of (50, 50)-(100, 100) covers
    // (102, 102)-(108, 108).
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "link box" : "box");
        TFlexControl* c = link ? static_cast<TFlexControl*>(Box<TTestLinkBox>({50, 50, 100, 100}))
                               : static_cast<TFlexControl*>(Box({50, 50, 100, 100}));
        Panel.UnselectAll();
        Panel.Select(c);
        const QRgb page = PixelAt(150, 150);
        EXPECT_EQ(Panel.MarkerAtPoint(104, 104), link ? 0 : 8);
        Hover(104, 104);
        EXPECT_EQ(Panel.ToolMode(), link ? ftmSelect : ftmResize);
        // The markers drawn over the page are the region's.
        EXPECT_EQ(PixelAt(104, 104) == page, link);
        Hover(150, 150);
        c->Free();
    }
}

TEST_F(FlexPanelVirtualsTest, EverySnapOfTheToolsGoesThroughTheDerivedDoSnap)
{
    TTestBox* box = Box({52, 50, 102, 100});
    Panel.SetSnapToGrid(true);
    Drag(60, 60, 64, 61); // by (4, 1): snapped, the box lands on (60, 50)
    EXPECT_EQ(box->GetDocRect().TopLeft(), (TPoint{60000, 50000}));
    EXPECT_EQ(Panel.SnapKinds, std::vector<int>{0});

    Panel.SnapOnlyVertically = true;
    Panel.SnapKinds.clear();
    Drag(70, 60, 73, 61); // x goes free, y stays on the grid
    EXPECT_EQ(box->GetDocRect().TopLeft(), (TPoint{63000, 50000}));
    EXPECT_EQ(Panel.SnapKinds, std::vector<int>{0});

    // The resize gesture calls the derived ResizeSelection, which snaps per marker.
    Panel.SnapKinds.clear();
    const TRect r = box->GetDocRect(); // (63, 50)-(113, 100): marker 8 at (115..121, 102..108)
    ASSERT_EQ(Panel.MarkerAtPoint(r.Right / 1000 + 4, r.Bottom / 1000 + 4), 8);
    Drag(r.Right / 1000 + 4, r.Bottom / 1000 + 4, r.Right / 1000 + 10, r.Bottom / 1000 + 13);
    EXPECT_EQ(Panel.ResizeMarkers, std::vector<int>{8});
    EXPECT_EQ(Panel.SnapKinds, std::vector<int>{8});

    // Creating an object at a snapped point too.
    Panel.SnapKinds.clear();
    Panel.CreateControl(ControlClassOf<TTestBox>(), 12345, 23456, true);
    EXPECT_EQ(Panel.SnapKinds, std::vector<int>{0});
    // Without SnapToGrid nothing is snapped.
    Panel.SetSnapToGrid(false);
    Panel.SnapKinds.clear();
    Drag(70, 60, 73, 61);
    Panel.CreateControl(ControlClassOf<TTestBox>(), 12345, 23456, true);
    EXPECT_TRUE(Panel.SnapKinds.empty());
}

TEST_F(FlexPanelVirtualsTest, HoverAndBandReachTheDerivedOperations)
{
    TTestBox* box = Box({50, 50, 100, 100});
    Hover(60, 60);
    ASSERT_FALSE(Panel.MouseControls.empty());
    EXPECT_EQ(Panel.MouseControls.back(), box);
    EXPECT_EQ(Panel.MouseControl(), box);
    Hover(150, 150);
    EXPECT_EQ(Panel.MouseControls.back(), nullptr);

    Panel.MouseDown(mbLeft, ssLeft, 150, 150);
    Panel.MouseMove(ssLeft, 180, 170);
    ASSERT_EQ(Panel.ToolMode(), ftmSelecting);
    const int before = Panel.SelectRectsDrawn;
    Panel.PaintWindow({0, 0, 200, 200});
    EXPECT_GT(Panel.SelectRectsDrawn, before);
    Panel.MouseUp(mbLeft, 0, 180, 170);
}

// ---------------------------------------------------------------------------
// The grid's settings on the panel

class FlexPanelGridSettingsTest : public FlexPanelTest {};

TEST_F(FlexPanelGridSettingsTest, DefaultsAndEverySettingReachTheGrid)
{
    TFlexGrid* grid = Panel.Grid();
    EXPECT_FALSE(Panel.ShowGrid());
    EXPECT_FALSE(Panel.ShowPixGrid());
    EXPECT_FALSE(Panel.SnapToGrid());
    EXPECT_EQ(Panel.SnapStyle(), SnapBit(snLeft) | SnapBit(snTop));
    EXPECT_EQ(Panel.GridStyle(), gsDots);
    EXPECT_EQ(Panel.GridColor(), 0x808080);
    EXPECT_EQ(Panel.GridPixColor(), 0xC0C0C0);
    EXPECT_EQ(Panel.GridHorizSize(), 10000);
    EXPECT_EQ(Panel.GridVertSize(), 10000);

    Panel.SetShowGrid(true);
    Panel.SetShowPixGrid(true);
    Panel.SetSnapToGrid(true);
    Panel.SetSnapStyle(SnapBit(snCenter));
    Panel.SetGridStyle(gsLines);
    Panel.SetGridColor(0x0000FF);
    Panel.SetGridPixColor(0x00FF00);
    Panel.SetGridHorizSize(4000);
    Panel.SetGridVertSize(6000);
    EXPECT_TRUE(grid->GetVisible());
    EXPECT_TRUE(grid->GetShowPixGrid());
    EXPECT_TRUE(grid->GetSnapToGrid());
    EXPECT_EQ(grid->GetSnapStyle(), SnapBit(snCenter));
    EXPECT_EQ(grid->GetGridStyle(), gsLines);
    EXPECT_EQ(grid->GetGridColor(), 0x0000FF);
    EXPECT_EQ(grid->GetGridPixColor(), 0x00FF00);
    EXPECT_EQ(grid->GetHSize(), 4000);
    EXPECT_EQ(grid->GetVSize(), 6000);
    EXPECT_TRUE(Panel.ShowGrid());
    EXPECT_EQ(Panel.GridHorizSize(), 4000);
}

TEST_F(FlexPanelGridSettingsTest, ShowingTheGridPaintsItAndIsNoDocumentChange)
{
    ClientOfThePagesSize();
    auto dotAt = [&](int x, int y) {
        const QImage& image = Panel.PaintWindow({0, 0, 100, 100});
        return image.pixel(x, y) == qRgb(0x80, 0x80, 0x80);
    };
    EXPECT_FALSE(dotAt(20, 20));
    Panel.Modified = false;
    const int steps = Panel.History()->GetActionCount();
    Host.Invalidated.clear();
    Host.InvalidatedAll = 0;
    Panel.SetShowGrid(true);
    EXPECT_TRUE(!Host.Invalidated.empty() || Host.InvalidatedAll > 0);
    EXPECT_TRUE(dotAt(20, 20)); // one dot every 10 pixels at 100 %
    EXPECT_FALSE(dotAt(25, 20));
    EXPECT_FALSE(Panel.Modified);
    EXPECT_EQ(Panel.History()->GetActionCount(), steps);

    // An equal value changes nothing.
    Host.Invalidated.clear();
    Host.InvalidatedAll = 0;
    Panel.SetShowGrid(true);
    EXPECT_TRUE(Host.Invalidated.empty());
    EXPECT_EQ(Host.InvalidatedAll, 0);

    Panel.SetShowGrid(false);
    EXPECT_FALSE(dotAt(20, 20));
    EXPECT_FALSE(Panel.Modified);
    EXPECT_EQ(Panel.History()->GetActionCount(), steps);
}

} // namespace

namespace {

// A tool whose cursor depends on the markers, with a cursor of its own kept
// in the state.
class TMarkerCursorTool : public TFlexToolState {
public:
    using TFlexToolState::TFlexToolState;
    int Mode() const override { return ftmSelect; }
    int Cursor() override
    {
        const int marker = Panel().MarkerAtPoint(0, 0);
        return marker > 0 ? crSizeAll : Own;
    }
    int Own = crCross;
};

// A derived panel whose markers end the tool: asked for them, it goes back
// to the selection tool once.
class TToolEndingPanel : public TFlexPanel {
public:
    using TFlexPanel::TFlexPanel;
    bool EndTool = false;
    int MarkerAtPoint(int32_t x, int32_t y) override
    {
        if (EndTool) {
            EndTool = false;
            SetToolMode(ftmZoom);
        }
        return TFlexPanel::MarkerAtPoint(x, y);
    }
};

} // namespace

// The cursor is asked of the current tool, and what the tool asks the panel
// makes another tool current: the tool that was asked finishes its answer
// (the sanitizer sees a touch of a freed one), and the next cursor is the new tool's.
TEST(FlexPanelCursorTest, AToolChangedWhileItsCursorIsAskedFinishesItsAnswer)
{
    RegisterToolTestClasses();
    TRecordingHost host;
    TToolEndingPanel panel(&host);
    panel.DesignMode = true;
    panel.SetToolState(std::make_unique<TMarkerCursorTool>(panel));
    ASSERT_NE(dynamic_cast<TMarkerCursorTool*>(panel.ToolState()), nullptr);
    panel.EndTool = true;
    panel.MouseMove(0, 10, 10);
    EXPECT_FALSE(panel.EndTool);
    EXPECT_EQ(panel.ToolMode(), ftmZoom);
    panel.MouseMove(0, 12, 12);
    EXPECT_EQ(panel.Cursor(), crZoomInCursor);
}
