/*
 * Runs a seeded random mix of edits on one panel and checks after every step that the document
 * still holds together. Controls are kept as IDs and looked up anew each step, because any step
 * may free, extract, undo or redo them. After each step the history must be idle, every clone's
 * source must be a live, registered non-clone, and every control's layer must still be in the
 * panel's layer list. At the end the document is copied to a fresh panel to show it still saves
 * and loads.
 */
#include "flex_test_util.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/flex_clone.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_utils.h"

#include <gtest/gtest.h>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexContainersRandomTest : public FlexPanelTest {};

// Random trees of boxes, groups and clones, moved, resized, turned, relinked,
// undone and freed (layers too): under ASan no object is used after it went,
// every clone's source is alive and never a clone, painting always ends, and
// the document still saves and loads.
TEST_F(FlexContainersRandomTest, GroupsAndClonesSurviveRandomOperations)
{
    // A fixed seed makes every run the same, so a failing step number can be reproduced.
    std::mt19937 rng(20261213);
    std::vector<uint32_t> ids;
    // Draws a random pooled ID, dropping IDs that no longer find a control or that name a service
    // control, and returns null once the pool is empty; two calls may return the same control.
    auto pick = [&]() -> TFlexControl* {
        while (!ids.empty()) {
            const size_t i = rng() % ids.size();
            // IDs come back to the pool: one may now name a layer.
            if (TFlexControl* c = Panel.FindControlByID(ids[i]); c && !dynamic_cast<TFlexServiceControl*>(c))
                return c;
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return nullptr;
    };
    // Coordinates fall in 0 to 199999; made objects add 1000 and moved ones add 50000, which stays
    // far inside the 32-bit range.
    auto coord = [&] { return static_cast<int32_t>(rng() % 200000); };
    // The second layer by ID: an undo may free or remake it.
    uint32_t secondId = Panel.Layers()->NewLayer()->GetID();
    QImage image(160, 120, QImage::Format_RGB32);
    for (int step = 0; step < 4000; ++step) {
        TFlexControl* a = pick();
        TFlexControl* b = pick();
        TFlexLayer* second = dynamic_cast<TFlexLayer*>(Panel.FindControlByID(secondId));
        // The second layer is used only while it still exists, otherwise the test's own layer.
        TFlexLayer* layer = second && rng() % 2 ? second : Layer();
        const unsigned op = rng() % 16;
        switch (op) {
        case 0:
        case 1: {
            // New objects go into the picked control when it is a group, else onto the scheme.
            TFlexControl* parent = a && a->IsGroup() ? a : Scheme();
            TFlexControl* made = nullptr;
            switch (rng() % 3) {
            case 0: made = TTestBox::Create(&Panel, parent, layer); break;
            case 1: made = TFlexGroup::Create(&Panel, parent, layer); break;
            default: made = TFlexClone::Create(&Panel, parent, layer); break;
            }
            made->SetDocRect({coord(), coord(), coord() + 1000, coord() + 1000});
            ids.push_back(made->GetID());
            break;
        }
        case 2:
            // a and b may be the same control, or b may lie inside a.
            if (a && b && b->IsGroup())
                b->AddChild(a);
            break;
        case 3:
            if (a)
                a->Free();
            break;
        case 4:
            if (a)
                a->SetDocRect({coord(), coord(), coord() + 50000, coord() + 50000});
            break;
        case 5:
            if (a && a->IsGroup())
                // Within half to one and a half of the size: sizes stay far from overflow.
                rng() % 2 ? a->SetWidth(a->GetWidth() * static_cast<int32_t>(50 + rng() % 100) / 100)
                          : a->SetHeight(a->GetHeight() * static_cast<int32_t>(50 + rng() % 100) / 100);
            break;
        case 6:
            if (a) {
                TTransformInfo info;
                const TRect r = a->GetDocRect();
                info.Center = {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
                // One of 0, 90, 180 or 270 degrees, with or without mirroring, about the control's
                // centre.
                info.Rotate = static_cast<int32_t>(rng() % 4) * 90;
                info.Mirror = rng() % 2;
                a->TransformAll(info);
            }
            break;
        case 7:
            // b may be null, itself, another clone or a group holding clones; the checks below
            // show no clone keeps a clone as its source.
            if (auto* clone = dynamic_cast<TFlexClone*>(a))
                clone->SetSource(b);
            break;
        case 8:
            if (auto* clone = dynamic_cast<TFlexClone*>(a))
                clone->SetAutoSize(!clone->GetAutoSize());
            break;
        case 9: Panel.History()->Undo(); break;
        case 10: Panel.History()->Redo(); break;
        case 11:
            if (a && a->IsGroup() && b) {
                // b need not be a member of a, so moves outside the group happen while its refit
                // waits.
                a->BeginGroupUpdate();
                b->SetLeft(b->GetLeft() + 100);
                a->EndGroupUpdate();
            }
            break;
        case 12:
            // An existing second layer is freed one time in eight; a missing one is made again one
            // time in four, and its new ID replaces the old.
            if (second && rng() % 8 == 0) {
                second->Free();
            } else if (!second && rng() % 4 == 0) {
                secondId = Panel.Layers()->NewLayer()->GetID();
            }
            break;
        case 13:
            if (a && a->Parent())
                a->Parent()->ExtractChild(a);
            break;
        case 14:
            if (a && a->Parent())
                a->Parent()->ChangeChildOrder(a->Parent()->IndexOfChild(a), static_cast<int>(rng() % 4));
            break;
        case 15: {
            image.fill(Qt::white);
            TQtCanvas canvas(&image);
            // Design mode is chosen at random so empty clones are painted both with and without
            // their frame.
            Panel.DesignMode = rng() % 2;
            Scheme()->PaintAll(canvas, 0, 0, TPaintContext::Window({0, 0, 160, 120}, Panel.Scale(), {}));
            break;
        }
        }
        // The step number is streamed so a failure names the step to replay.
        ASSERT_EQ(Panel.History()->State(), hsIdle) << step;
        TPassControlRec rec;
        // Walks every control of every scheme, inside groups too.
        for (TFlexControl* c = BeginControlWalk(Panel.Schemes(), rec); c; c = NextControlInWalk(rec)) {
            if (auto* clone = dynamic_cast<TFlexClone*>(c); clone && clone->GetSource()) {
                ASSERT_EQ(dynamic_cast<TFlexClone*>(clone->GetSource()), nullptr) << step;
                // Finding the source by its ID and getting the same pointer shows it is still a
                // control the panel knows.
                ASSERT_EQ(Panel.FindControlByID(clone->GetSource()->GetID()), clone->GetSource()) << step;
            }
            if (c->Layer()) {
                // An index of zero or more means the control's layer is still in the panel's list,
                // even after layers were freed and brought back by undo.
                ASSERT_GE(Panel.Layers()->IndexOfChild(c->Layer()), 0)
                    << step << " op " << op << " " << c->ClassName() << " parent "
                    << (c->Parent() ? c->Parent()->ClassName() : "-");
            }
        }
    }
    TFlexPanel copy;
    CopyDocument(Panel, copy);
    // Equal scheme counts show the copy went through whole.
    EXPECT_EQ(copy.Schemes()->GetChildCount(), Panel.Schemes()->GetChildCount());
}

} // namespace
