#include "flex_test_util.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexControlLayerTest : public FlexPanelTest {};

// A watcher of the object frees it when it hears of the layer change: the
// layer change stops there (run under ASan: no use of the freed object).
TEST_F(FlexControlLayerTest, AHandlerThatFreesTheObjectEndsTheLayerChange)
{
    auto* second = Panel.Layers()->NewLayer();
    for (int code : {nlcPropBefore, nlcPropAfter}) {
        SCOPED_TRACE(code);
        auto* box = NewObject();
        NewObject(box);
        const uint32_t id = box->GetID();
        TNotifyLink watcher(&Panel);
        box->GetNotifyLink()->LinkTo(&watcher);
        watcher.OnNotify = [&, box, code](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
            if (info.Code == code && info.Prop == box->LayerProp)
                box->Free();
        };
        box->SetLayer(box->Layer() == second ? Layer() : second);
        EXPECT_EQ(Panel.FindControlByID(id), nullptr);
    }
}

TEST_F(FlexControlLayerTest, ALayerChangeReachesTheWholeSubtree)
{
    auto* second = Panel.Layers()->NewLayer();
    auto* box = NewObject();
    auto* child = NewObject(box);
    auto* grandchild = NewObject(child);
    box->SetLayer(second);
    EXPECT_EQ(child->Layer(), second);
    EXPECT_EQ(grandchild->Layer(), second);
}

} // namespace

namespace {

// Clicking where an object of a hidden layer lies finds the object drawn below
// it (or nothing), never the object the user cannot see.
TEST_F(FlexControlLayerTest, AHiddenLayersObjectsAreNotHit)
{
    ClientOfThePagesSize();
    auto* upper = Panel.Layers()->NewLayer();
    auto* below = NewObject(nullptr, {0, 0, 10000, 10000});
    auto* above = NewObject(nullptr, {0, 0, 10000, 10000});
    above->SetLayer(upper);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), above);
    upper->SetVisible(false);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), below);
    Layer()->SetVisible(false);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), nullptr);
    upper->SetVisible(true);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), above);
}

} // namespace
