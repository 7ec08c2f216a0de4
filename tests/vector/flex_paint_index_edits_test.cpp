// The paint index after edits that change an object's place or look from
// somewhere else: a move to another scheme and back, a clone whose source (a
// group, or an object of another scheme) changes, a group resized by its
// markers, objects moved while their layer is hidden, a clone's source freed.
// After each edit the window paints and hits as the plain walk.

#include "flex_paint_test_util.h"

#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/flex_paint_index.h"

#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

// Checks that the panel's paint index stays in step with edits that reach an object from somewhere
// else, comparing it with the plain walk after each one. The fixture gives the panel a 320 x 240
// client in design mode. ExpectIndexAsPlainWalk paints a set of clips and probes a grid of points
// twice, once with the index on and once with it off, and requires equal pixels and equal hit
// objects. The one test builds a mixed document and checks it. It then runs its named edits in
// order, checking after each, so every edit starts from the state the earlier ones left.
class FlexPaintIndexEditsTest : public FlexPanelTest {
protected:
    // Host.Client is set before ClientResized so that the panel takes the 320 x 240 size.
    FlexPaintIndexEditsTest()
    {
        RegisterPaintTestClasses();
        Host.Client = {0, 0, 320, 240};
        Panel.ClientResized();
        Panel.DesignMode = true;
    }

    // With no layer given, the box goes on the fixture's Layer(); its colour is what tells it
    // apart in the compared pixels.
    TTestPaintBox* Box(TFlexControl* parent, TRect rect, TColor color, TFlexLayer* layer = nullptr)
    {
        auto* box = TTestPaintBox::Create(&Panel, parent, layer ? layer : Layer());
        box->SetDocRect(rect);
        box->FillColor = color;
        return box;
    }

    void ExpectIndexAsPlainWalk(const char* edit)
    {
        SCOPED_TRACE(edit);
        // A reference to one index that is switched off and on around each plain paint and hit.
        TFlexPaintIndex& index = *Panel.PaintIndex();
        // Small pieces (the index answers for the clip) and the whole window.
        std::vector<TRect> clips{Host.Client};
        // The whole window plus an 8 x 6 grid of 40 px tiles, 49 clips in all.
        for (int32_t y = 0; y < 240; y += 40)
            for (int32_t x = 0; x < 320; x += 40)
                clips.push_back({x, y, x + 40, y + 40});
        for (const TRect& clip : clips) {
            // Only the top-left part of the image, the clip's own size, is compared.
            const QImage indexed = Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height());
            index.SetEnabled(false);
            const QImage plain = Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height());
            // The index is switched back on before the next clip, so every indexed paint and hit
            // really uses it.
            index.SetEnabled(true);
            ASSERT_EQ(indexed, plain) << "clip " << clip.Left << "," << clip.Top;
        }
        // Points start at 2 and step by 9, giving 36 columns (2..317) and 27 rows (2..236), 972
        // probes.
        for (int32_t y = 2; y < 240; y += 9)
            for (int32_t x = 2; x < 320; x += 9) {
                TFlexControl* hit = Scheme()->FindControlAtPoint(x, y);
                index.SetEnabled(false);
                TFlexControl* plain = Scheme()->FindControlAtPoint(x, y);
                index.SetEnabled(true);
                ASSERT_EQ(hit, plain) << x << "," << y;
            }
    }
};

TEST_F(FlexPaintIndexEditsTest, EditsFromElsewherePaintAndHitAsThePlainWalk)
{
    TFlexCustomScheme* main = Scheme();
    auto* other = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    TFlexLayer* upper = Panel.Layers()->NewLayer();
    Panel.SetActiveLayer(Layer());
    // Thirty boxes in 6 columns and 5 rows, 50000 apart across and 45000 down, each 30000 x 25000;
    // i = 7 gives {50000, 45000, 80000, 70000}. Every third box (i = 0, 3, ..., 27, ten boxes)
    // goes on upper.
    for (int i = 0; i < 30; ++i)
        Box(main, {(i % 6) * 50000, (i / 6) * 45000, (i % 6) * 50000 + 30000, (i / 6) * 45000 + 25000},
            RGB(uint8_t(i * 8), 120, 90), i % 3 == 0 ? upper : nullptr);
    auto* group = TFlexGroup::Create(&Panel, main, Layer());
    Box(group, {20000, 180000, 60000, 210000}, clGreen);
    TTestPaintBox* inner = Box(group, {70000, 190000, 90000, 230000}, clTeal);
    // The group's clone lies on upper, at 200000, 150000, so later edits inside the group also
    // change what this clone shows.
    auto* groupClone = TFlexClone::Create(&Panel, main, upper);
    groupClone->SetSource(group);
    groupClone->SetLeft(200000);
    groupClone->SetTop(150000);
    TTestPaintBox* far = Box(other, {10000, 10000, 40000, 40000}, clMaroon);
    auto* farClone = TFlexClone::Create(&Panel, main, Layer());
    farClone->SetSource(far);
    // Auto size is turned off so the clone keeps the rect set next while its source lives in the
    // other scheme.
    farClone->SetAutoSize(false);
    farClone->SetDocRect({250000, 20000, 300000, 60000});
    TTestPaintBox* traveller = Box(main, {120000, 100000, 160000, 130000}, clNavy);
    ExpectIndexAsPlainWalk("start");

    // The order matters: far and group are freed only after the edits that use them.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"to another scheme", [&] { traveller->SetParent(other); }},
        {"back to the scheme",
            [&] {
                traveller->SetParent(main);
                traveller->SetDocRect({130000, 90000, 190000, 140000});
            }},
        {"group's child moved", [&] { inner->SetLeft(inner->GetLeft() + 30000); }},
        {"group's child grown", [&] { inner->SetHeight(inner->GetHeight() + 20000); }},
        {"group resized by a marker",
            [&] {
                Panel.UnselectAll();
                Panel.Select(group);
                // Two resizes through different markers, the second with negative offsets, act on
                // the selected group as a whole.
                Panel.ResizeSelection(40000, 30000, 8, false, false);
                Panel.ResizeSelection(-90000, -70000, 1, false, false);
            }},
        {"source in another scheme resized",
            [&] {
                far->SetDocRect({0, 0, 90000, 20000});
            }},
        {"layer hidden and its objects moved",
            [&] {
                upper->SetVisible(false);
                // The loop walks a copy of the child list, not the live list that SetTop works on.
                for (TFlexControl* c : std::vector<TFlexControl*>(main->Children()))
                    if (c->Layer() == upper)
                        c->SetTop(c->GetTop() + 15000);
            }},
        {"layer shown", [&] { upper->SetVisible(true); }},
        {"object to the hidden layer and back",
            [&] {
                upper->SetVisible(false);
                // The layer change and the move both happen while the layer is hidden, and it is
                // shown again before the check.
                traveller->SetLayer(upper);
                traveller->SetLeft(10000);
                upper->SetVisible(true);
            }},
        {"zoomed and scrolled",
            [&] {
                // Zoom and scroll change how client clips map to document rects, so the same clips
                // now cover other objects.
                Panel.ZoomToPoint(250);
                Panel.ScrollBy(60, 40);
            }},
        {"clone's source freed", [&] { far->Free(); }},
        {"clone's group freed", [&] { group->Free(); }},
        {"other scheme shown", [&] { Panel.SetActiveScheme(other); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        ExpectIndexAsPlainWalk(name);
    }
}

} // namespace
