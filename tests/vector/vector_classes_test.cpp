#include "vector/custom_prop.h"
#include "vector/history.h"
#include "vector/vector_classes.h"

#include <gtest/gtest.h>

using namespace varnex;

// The library's registration function (run by the test main as at start-up)
// makes its history actions known by their stored names and creatable; a
// second run changes nothing.
TEST(VectorClasses, HistoryActionsRegisteredByName)
{
    const int count = ClassRegistry().Count();
    RegisterVectorClasses();
    EXPECT_EQ(ClassRegistry().Count(), count);

    const struct {
        const char* Name;
        THistoryActionClass Class;
    } cases[] = {
        {"THistoryGroup", ActionClassOf<THistoryGroup>()},
        {"TPropHistoryAction", ActionClassOf<TPropHistoryAction>()},
        {"TPropHistoryGroup", ActionClassOf<TPropHistoryGroup>()},
    };
    THistory history;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FindHistoryActionClass(c.Name), c.Class);
        EXPECT_TRUE(IsHistoryActionClassRegistered(c.Class));
        std::unique_ptr<THistoryAction> action = CreateHistoryAction(c.Class, &history, nullptr);
        ASSERT_NE(action, nullptr);
        EXPECT_STREQ(action->ClassName(), c.Name);
        EXPECT_EQ(action->ActionClass(), c.Class);
    }
    EXPECT_EQ(FindHistoryActionClass("TNoSuchAction"), nullptr);
    EXPECT_EQ(FindHistoryActionClass("TCustomProp"), nullptr);
}
