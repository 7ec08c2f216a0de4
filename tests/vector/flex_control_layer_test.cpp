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
