// The paint index against the plain walk over every object: a random document
// under random edits paints the same pixels and hits the same objects, while a
// small paint visits only the objects near it.

#include "flex_paint_test_util.h"

#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/flex_paint_index.h"

#include <QDir>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexPaintIndexTest : public ::testing::Test {
protected:
    FlexPaintIndexTest()
    {
        RegisterPaintTestClasses();
        Host.Client = {0, 0, 400, 300};
        Panel.SetDocWidth(400000);
        Panel.SetDocHeight(300000);
        Panel.ClientResized();
        Panel.History()->SetActive(false);
    }

    TRecordingHost Host;
    TFlexPanel Panel{&Host};
    std::mt19937 Random{19};

    int Next(int from, int to) { return std::uniform_int_distribution<int>(from, to)(Random); }
    TColor AnyColor() { return RGB(uint8_t(Next(0, 255)), uint8_t(Next(0, 255)), uint8_t(Next(0, 255))); }
    TRect AnyDocRect()
    {
        const int32_t x = Next(-20, 400) * 1000, y = Next(-20, 300) * 1000;
        return {x, y, x + Next(1, 60) * 1000 + Next(0, 999), y + Next(1, 60) * 1000 + Next(0, 999)};
    }
    TFlexLayer* AnyLayer() { return Panel.Layers()->GetLayer(Next(0, Panel.Layers()->GetChildCount() - 1)); }
    TFlexCustomScheme* Scheme() { return Panel.ActiveScheme(); }
    TFlexControl* AnyChild()
    {
        const int n = Scheme()->GetChildCount();
        return n > 0 ? Scheme()->GetChild(Next(0, n - 1)) : nullptr;
    }

    TTestPaintBox* NewBox(TFlexControl* parent, TFlexLayer* layer)
    {
        auto* box = TTestPaintBox::Create(&Panel, parent, layer);
        box->SetDocRect(AnyDocRect());
        box->FillColor = AnyColor();
        return box;
    }
    TFlexGroup* NewGroup()
    {
        auto* group = TFlexGroup::Create(&Panel, Scheme(), AnyLayer());
        group->BeginGroupUpdate();
        for (int i = Next(1, 3); i > 0; --i)
            NewBox(group, group->Layer());
        group->EndGroupUpdate();
        return group;
    }

    QImage PaintClip(const TRect& clip) { return Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height()); }
    QImage PaintPlain(const TRect& clip)
    {
        Panel.PaintIndex()->SetEnabled(false);
        QImage image = PaintClip(clip);
        Panel.PaintIndex()->SetEnabled(true);
        return image;
    }
    TFlexControl* HitPlain(int32_t x, int32_t y)
    {
        Panel.PaintIndex()->SetEnabled(false);
        TFlexControl* found = Scheme()->FindControlAtPoint(x, y);
        Panel.PaintIndex()->SetEnabled(true);
        return found;
    }

    // The object the last edit changed (to look at it afterwards).
    TFlexControl* Touched = nullptr;

    // One random edit of the kinds the index follows; returns its name.
    const char* Edit()
    {
        TFlexControl* c = AnyChild();
        Touched = c;
        const int kind = Next(0, 20);
        switch (kind < 14 ? kind : 3 + kind % 2) {
        case 0: Touched = NewBox(Scheme(), AnyLayer()); return "create";
        case 1: Touched = NewGroup(); return "create group";
        case 2:
            Touched = nullptr;
            if (c && Scheme()->GetChildCount() > 20) {
                c->Free();
                return "destroy";
            }
            return "none";
        case 3:
            if (c)
                c->SetLeft(c->GetLeft() + Next(-40, 40) * 1000);
            return "move";
        case 4:
            if (c)
                c->SetHeight(Next(1, 80) * 1000);
            return "resize";
        case 5:
            if (c)
                Scheme()->ChangeChildOrder(Scheme()->IndexOfChild(c), Next(0, Scheme()->GetChildCount() - 1));
            return "reorder";
        case 6:
            if (c)
                c->SetLayer(AnyLayer());
            return "layer";
        case 7: {
            TFlexLayer* layer = AnyLayer();
            layer->SetVisible(!layer->GetVisible());
            return "layer visibility";
        }
        case 8:
            Panel.Layers()->ChangeChildOrder(
                Next(0, Panel.Layers()->GetChildCount() - 1), Next(0, Panel.Layers()->GetChildCount() - 1));
            return "layer order";
        case 9:
            // A child of a group moves: the group refits.
            if (auto* group = dynamic_cast<TFlexGroup*>(c); group && group->GetChildCount() > 0) {
                Touched = group;
                TFlexControl* inner = group->GetChild(Next(0, group->GetChildCount() - 1));
                inner->SetTop(inner->GetTop() + Next(-30, 30) * 1000);
                return "move in group";
            }
            return "none";
        case 10:
            if (c)
                c->SetVisible(!c->GetVisible());
            return "visibility";
        case 11:
            if (Next(0, 1) == 0) {
                Panel.SetScale(Next(0, 3) == 0 ? Next(20, 400) : 100);
                return "zoom";
            }
            // A clone follows its source's size (the source's own edits move it).
            if (c && !dynamic_cast<TFlexClone*>(c)) {
                auto* clone = TFlexClone::Create(&Panel, Scheme(), AnyLayer());
                clone->SetSource(c);
                clone->SetLeft(Next(0, 380) * 1000);
                clone->SetTop(Next(0, 280) * 1000);
                Touched = clone;
                return "clone";
            }
            return "none";
        case 12: {
            // A layer comes, or one goes with the few objects left on it.
            TFlexLayers* layers = Panel.Layers();
            Touched = nullptr;
            if (layers->GetChildCount() < 5) {
                layers->NewLayer();
                return "new layer";
            }
            TFlexLayer* gone = layers->GetLayer(Next(1, layers->GetChildCount() - 1));
            int left = 0;
            for (TFlexControl* child : std::vector<TFlexControl*>(Scheme()->Children()))
                if (child->Layer() == gone && ++left > 3)
                    child->SetLayer(layers->GetLayer(0));
            gone->Free();
            return "layer freed";
        }
        default:
            Panel.SetScrollPos(0, Next(0, 400));
            Panel.SetScrollPos(1, Next(0, 300));
            return "scroll";
        }
    }
};

TEST_F(FlexPaintIndexTest, RandomEditsPaintAndHitAsThePlainWalk)
{
    Panel.Layers()->NewLayer();
    Panel.Layers()->NewLayer();
    for (int i = 0; i < 150; ++i)
        NewBox(Scheme(), AnyLayer());
    for (int i = 0; i < 10; ++i)
        NewGroup();
    // One object painted whatever the clip (a page-wide background of its own).
    TTestPaintBox* always = NewBox(Scheme(), Panel.Layers()->GetLayer(0));
    always->AlwaysPaint = true;

    int hits = 0;
    for (int step = 0; step < 400; ++step) {
        const char* edit = Edit();
        SCOPED_TRACE(testing::Message() << "step " << step << ", after " << edit);
        // Random clips, and one over a part of what the edit changed (a stale
        // rect shows there: the old place may lie outside it).
        std::vector<TRect> clips;
        for (int k = 0; k < 2; ++k) {
            const int32_t x = Next(0, 390), y = Next(0, 290);
            clips.push_back({x, y, std::min(400, x + Next(1, 120)), std::min(300, y + Next(1, 90))});
        }
        std::vector<TPoint> points;
        for (int k = 0; k < 4; ++k)
            points.push_back({Next(-5, 405), Next(-5, 305)});
        if (Touched) {
            const TRect r = IntersectRect(Panel.DocToClientRect(Touched->GetDocRect()), Host.Client);
            if (!r.IsEmpty()) {
                const int32_t x = Next(r.Left, r.Right - 1), y = Next(r.Top, r.Bottom - 1);
                clips.push_back({x, y, std::min(r.Right, x + 6), std::min(r.Bottom, y + 6)});
                points.push_back({x, y});
            }
        }
        for (const TRect& clip : clips) {
            const QImage indexed = PaintClip(clip);
            ASSERT_EQ(indexed, PaintPlain(clip))
                << "clip " << clip.Left << "," << clip.Top << " " << clip.Right << "," << clip.Bottom;
        }
        for (const TPoint& p : points) {
            const int32_t x = p.X, y = p.Y;
            TFlexControl* found = Scheme()->FindControlAtPoint(x, y);
            ASSERT_EQ(found, HitPlain(x, y)) << "point " << x << "," << y;
            hits += found != nullptr;
        }
    }
    EXPECT_GT(hits, 100); // the points found objects, not only empty space
    EXPECT_GT(Scheme()->GetChildCount(), 100);
}

TEST_F(FlexPaintIndexTest, SmallPaintAndHitVisitOnlyNearbyObjects)
{
    // A 40 x 30 grid of 8 x 8 px boxes.
    std::vector<TTestPaintBox*> boxes;
    for (int i = 0; i < 1200; ++i) {
        auto* box = TTestPaintBox::Create(&Panel, Scheme(), Panel.ActiveLayer());
        const int32_t x = (i % 40) * 10000, y = (i / 40) * 10000;
        box->SetDocRect({x, y, x + 8000, y + 8000});
        boxes.push_back(box);
    }
    TFlexPaintIndex& index = *Panel.PaintIndex();
    const TPoint at = Panel.DocToClient({125000, 125000});
    PaintClip({at.X, at.Y, at.X + 10, at.Y + 10});
    EXPECT_LE(index.LastVisited(), 9);
    EXPECT_GE(index.LastVisited(), 1);
    for (TTestPaintBox* box : boxes)
        box->PaintCount = 0;
    // Moving one box: its old and new areas repaint it and a few neighbours.
    Host.Invalidated.clear();
    boxes[500]->SetLeft(boxes[500]->GetLeft() + 3000);
    for (const TRect& r : Host.Invalidated)
        PaintClip(r);
    int painted = 0;
    for (TTestPaintBox* box : boxes)
        painted += box->PaintCount > 0;
    EXPECT_GE(boxes[500]->PaintCount, 1);
    EXPECT_LE(painted, 9);
    // The hit test finds the moved box at its new place, visiting few objects.
    const TPoint hit = Panel.DocToClient({boxes[500]->GetLeft() + 1000, boxes[500]->GetTop() + 4000});
    EXPECT_EQ(Scheme()->FindControlAtPoint(hit.X, hit.Y), boxes[500]);
    EXPECT_LE(index.LastVisited(), 25);
    // Zoomed in, the rects are taken again at the new scale.
    Panel.SetScale(400);
    const TPoint zoomed = Panel.DocToClient({boxes[0]->GetLeft() + 4000, boxes[0]->GetTop() + 4000});
    Panel.ZoomToPoint(400, nullptr);
    EXPECT_EQ(Scheme()->FindControlAtPoint(zoomed.X, zoomed.Y), HitPlain(zoomed.X, zoomed.Y));
}

TEST_F(FlexPaintIndexTest, DestroyedObjectsAreNotVisited)
{
    // The index keeps pointers only while the scheme's child list matches.
    std::vector<TTestPaintBox*> boxes;
    for (int i = 0; i < 50; ++i)
        boxes.push_back(NewBox(Scheme(), Panel.ActiveLayer()));
    PaintClip(Host.Client);
    // Moved (marked for a new rect) and then freed before the next paint.
    boxes[10]->SetLeft(boxes[10]->GetLeft() + 5000);
    boxes[10]->Free();
    boxes[49]->Free();
    const QImage indexed = PaintClip(Host.Client);
    EXPECT_EQ(indexed, PaintPlain(Host.Client));
    Panel.ClearDocument();
    Panel.NewDocument();
    EXPECT_EQ(PaintClip(Host.Client), PaintPlain(Host.Client));
    EXPECT_EQ(Scheme()->FindControlAtPoint(100, 100), nullptr);
}

} // namespace
