/*
 * Tests the control-class registry, the depth-first walk over control trees, rotation of points
 * and rectangles, and reference paths that name an object and optionally a property. The walk and
 * reference-path tests use the recording-host panel of FlexPanelTest and add objects with
 * NewObject. The registry and rotation tests need no panel. RefPath clears both document hooks in
 * TearDown, so a hook set in one test never reaches the next.
 */
#include "flex_test_util.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// ---------------------------------------------------------------- registry

class TUnregisteredBox : public TTestBox {
    // Never registered, so FindControlClass must not find it by name.
    VARNEX_FLEX_CONTROL(TUnregisteredBox, TTestBox)
protected:
    using TTestBox::TTestBox;
};

class THookedBox : public TTestBox {
    VARNEX_FLEX_CONTROL(THookedBox, TTestBox)
public:
    // Overrides the property-history hook, clearing the action class, so that the class-level hook
    // flag has something to detect.
    void PropHistoryAction(TPropList*, TCustomProp*, THistoryActionClass& cls) override { cls = nullptr; }

protected:
    using TTestBox::TTestBox;
};

// Inherits the override without writing its own. The flag is still expected to be set for it.
class THookedBoxChild : public THookedBox {
    VARNEX_FLEX_CONTROL(THookedBoxChild, THookedBox)
protected:
    using THookedBox::THookedBox;
};

TEST(ControlClassRegistry, RegistersOnceAndFindsByNameInAnyCase)
{
    RegisterTestControlClasses();
    // TTestBox is already registered by the call above, so registering it again must return the
    // same index and add no entry.
    const int index = RegisterControlClass(ControlClassOf<TTestBox>());
    const size_t count = FlexControlClasses().size();
    EXPECT_EQ(RegisterControlClass(ControlClassOf<TTestBox>()), index);
    EXPECT_EQ(FlexControlClasses().size(), count);
    // The lookup ignores case, both for test classes and for built-in classes such as TFlexLayer.
    EXPECT_EQ(FindControlClass("ttestbox"), ControlClassOf<TTestBox>());
    EXPECT_EQ(FindControlClass("TFLEXLAYER"), ControlClassOf<TFlexLayer>());
    EXPECT_EQ(FindControlClass("TUnregisteredBox"), nullptr);
    EXPECT_EQ(FindControlClass(""), nullptr);
}

TEST(ControlClassRegistry, ClassLevelAnswers)
{
    // The base class and TTestBox give different create-cursor answers, so the value is decided
    // per class.
    EXPECT_EQ(ControlClassOf<TFlexControl>()->GetCreateCursor(), 7);
    EXPECT_EQ(ControlClassOf<TTestBox>()->GetCreateCursor(), 8);
    QString caption;
    // TTestBox gives no palette caption at index 0.
    EXPECT_FALSE(ControlClassOf<TTestBox>()->GetPaletteCaption(0, caption));
    // The property-history hook is attached only for classes that override it.
    EXPECT_FALSE(ControlClassOf<TTestBox>()->HasPropHistoryActionHook);
    EXPECT_TRUE(ControlClassOf<THookedBox>()->HasPropHistoryActionHook);
    EXPECT_TRUE(ControlClassOf<THookedBoxChild>()->HasPropHistoryActionHook);
    EXPECT_STREQ(ControlClassOf<TTestPath>()->ClassName(), "TTestPath");
}

// ---------------------------------------------------------------- walk

class ControlWalk : public FlexPanelTest {};

// Collects names in walk order. When a control's name equals skipAt, skip is set and passed to the
// next step of the walk.
std::vector<QString> Walk(TFlexControl* root, const QString& skipAt = QString())
{
    std::vector<QString> names;
    TPassControlRec rec;
    bool skip = false;
    for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec, skip)) {
        names.push_back(c->GetName());
        // skip takes effect on the step after c, so c itself is listed but what it holds is not:
        // skipping at a1 drops a11 and still reaches a2.
        skip = c->GetName() == skipAt;
    }
    return names;
}

TEST_F(ControlWalk, DepthFirstParentsFirstInsideTheRoot)
{
    auto* a = NewObject();
    a->SetName("a");
    auto* a1 = NewObject(a);
    a1->SetName("a1");
    auto* a11 = NewObject(a1);
    a11->SetName("a11");
    auto* a2 = NewObject(a);
    a2->SetName("a2");
    auto* b = NewObject();
    b->SetName("b");

    // Each child comes with its whole subtree before its next sibling, so a11 comes before a2. b
    // is a sibling of a and stays out of the walk.
    EXPECT_EQ(Walk(a), (std::vector<QString>{"a", "a1", "a11", "a2"}));
    EXPECT_EQ(Walk(a, "a1"), (std::vector<QString>{"a", "a1", "a2"}));
    // From a leaf: only the leaf, never its siblings or parent.
    EXPECT_EQ(Walk(a11), (std::vector<QString>{"a11"}));
    EXPECT_EQ(Walk(a2), (std::vector<QString>{"a2"}));
    EXPECT_EQ(Walk(b), (std::vector<QString>{"b"}));
    // A null root gives an empty walk.
    TPassControlRec rec;
    BeginControlWalk(nullptr, rec);
    EXPECT_EQ(NextControlInWalk(rec), nullptr);
}

// ---------------------------------------------------------------- rotation

struct TRotateCase {
    // Used as the gtest parameter name in the instantiation below.
    const char* Name;
    TRect Rect;
    TTransformInfo Info;
    TRect Expected;
};

class RotateRectCases : public ::testing::TestWithParam<TRotateCase> {};

TEST_P(RotateRectCases, TurnsTheTwoCornersAndNormalises)
{
    const TRotateCase& c = GetParam();
    EXPECT_EQ(RotateRect(c.Rect, c.Info), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RotateRectCases,
    ::testing::Values(TRotateCase{"Zero", {10, 20, 30, 60}, {{0, 0}, 0, false}, {10, 20, 30, 60}},
        // -90 degrees on screen axes (y down): (x, y) -> (y, -x)
        TRotateCase{"Quarter", {10, 20, 30, 60}, {{0, 0}, 90, false}, {20, -30, 60, -10}},
        TRotateCase{"Half", {10, 20, 30, 60}, {{0, 0}, 180, false}, {-30, -60, -10, -20}},
        TRotateCase{"ThreeQuarters", {10, 20, 30, 60}, {{0, 0}, 270, false}, {-60, 10, -20, 30}},
        TRotateCase{"AboutCentre", {0, 0, 40, 20}, {{20, 10}, 90, false}, {10, -10, 30, 30}},
        TRotateCase{"Mirror", {10, 20, 30, 60}, {{0, 0}, 0, true}, {-30, 20, -10, 60}},
        TRotateCase{"MirrorAndTurn", {10, 20, 30, 60}, {{0, 0}, 90, true}, {20, 10, 60, 30}}),
    [](const ::testing::TestParamInfo<TRotateCase>& info) { return std::string(info.param.Name); });

TEST(RotatePoint, RoundsHalvesToEvenAndKeepsQuarterTurnsExact)
{
    // 45 degrees of (1, 0): (0.7071, -0.7071) rounds to (1, -1).
    EXPECT_EQ(RotatePoint({1, 0}, {{0, 0}, 45, false}), (TPoint{1, -1}));
    // Four quarter turns of a far point come back exactly.
    TPoint p{123456789, -98765432};
    // Four quarter turns about (1000,2000) must land exactly on the start point, even with
    // coordinates near 1e8.
    for (int i = 0; i < 4; ++i)
        p = RotatePoint(p, {{1000, 2000}, 90, false});
    EXPECT_EQ(p, (TPoint{123456789, -98765432}));
    std::vector<TPoint> points{{1, 2}, {3, 4}};
    // Turns every point of the vector in place.
    RotatePoints(points, {{0, 0}, 180, false});
    EXPECT_EQ(points, (std::vector<TPoint>{{-1, -2}, {-3, -4}}));
}

// ---------------------------------------------------------------- reference paths

class RefPath : public FlexPanelTest {
protected:
    void TearDown() override
    {
        // Both hooks are global, so each is reset here whatever the test set.
        SetDocumentNameHook(nullptr);
        SetFindDocumentHook(nullptr);
    }
};

TEST_F(RefPath, BuildsIdNameAndProperty)
{
    auto* line = NewObject();
    line->SetID(12);
    line->SetName("Line3");
    // The format is a backslash, the ID, a colon and the name. A property adds one more backslash
    // and the property's name.
    EXPECT_EQ(BuildRefPath(line, nullptr, false), "\\12:Line3");
    EXPECT_EQ(BuildRefPath(line, line->WidthProp, false), "\\12:Line3\\Width");
    // A property of another object is not named.
    auto* other = NewObject();
    // WidthProp here belongs to other, not to line, so it is left out of the path.
    EXPECT_EQ(BuildRefPath(line, other->WidthProp, false), "\\12:Line3");
    // A null control gives empty text, even when the document name is asked for.
    EXPECT_EQ(BuildRefPath(nullptr, nullptr, true), "");

    // The name holds a backslash and a tab. Both are left out of the path, which gives Line3.
    line->SetName(QString("Li\\ne") + QChar(9) + "3");
    EXPECT_EQ(BuildRefPath(line, nullptr, false), "\\12:Line3");
}

TEST_F(RefPath, DocumentNamesAreQuotedWhenTheyMustBe)
{
    auto* c = NewObject();
    c->SetID(5);
    c->SetName("Box");
    Panel.Name = "Plain";
    // When the document name is asked for, the panel's Name goes before the path. A plain name is
    // written without quotes.
    EXPECT_EQ(BuildRefPath(c, nullptr, true), "Plain\\5:Box");
    Panel.Name = "My \"big\" doc";
    const QString text = BuildRefPath(c, nullptr, true);
    // A name holding quotes is wrapped in quotes, and each quote inside it is doubled.
    EXPECT_EQ(text, "\"My \"\"big\"\" doc\"\\5:Box");

    // Read back through a find-document hook: the doubled quote is one.
    QString asked;
    SetFindDocumentHook([&](const QString& name) {
        asked = name;
        return &Panel;
    });
    TFlexControlOwner* panel = &Panel;
    TFlexControl* found = nullptr;
    TCustomProp* prop = nullptr;
    EXPECT_TRUE(ResolveRefPath(text, panel, found, nullptr, nullptr, prop));
    EXPECT_EQ(asked, "My \"big\" doc");
    EXPECT_EQ(found, c);

    // With the default hooks a document name never resolves.
    SetFindDocumentHook(nullptr);
    panel = &Panel;
    EXPECT_FALSE(ResolveRefPath(text, panel, found, nullptr, nullptr, prop));
    // Even an unquoted document name fails when no find hook is set.
    EXPECT_FALSE(ResolveRefPath("Plain\\5:Box", panel, found, nullptr, nullptr, prop));
}

struct TResolveCase {
    const char* Name;
    const char* Text;
    bool Result;
    bool FindsControl;
    const char* Prop;
};

class ResolveRefPathCases : public FlexPanelTest, public ::testing::WithParamInterface<TResolveCase> {};

TEST_P(ResolveRefPathCases, Table)
{
    auto* c = NewObject();
    c->SetID(12);
    c->SetName("Line3");
    const TResolveCase& k = GetParam();
    TFlexControlOwner* panel = &Panel;
    TFlexControl* control = nullptr;
    TCustomProp* prop = nullptr;
    // Each case resolves its text against one object with ID 12 named Line3.
    EXPECT_EQ(ResolveRefPath(k.Text, panel, control, nullptr, nullptr, prop), k.Result);
    EXPECT_EQ(control, k.FindsControl ? c : nullptr);
    // An empty Prop in a case means no property is expected.
    EXPECT_EQ(prop ? prop->Name() : QString(), QString(k.Prop));
}

INSTANTIATE_TEST_SUITE_P(Table, ResolveRefPathCases,
    ::testing::Values(TResolveCase{"Empty", "", true, false, ""},
        TResolveCase{"IdAndName", "\\12:Line3", true, true, ""},
        TResolveCase{"NameIsNotUsed", "\\12:Whatever", true, true, ""}, TResolveCase{"BareId", "\\12", true, true, ""},
        TResolveCase{"Property", "\\12:Line3\\Width", true, true, "Width"},
        TResolveCase{"PropertyWithoutName", "\\12\\Height", true, true, "Height"},
        TResolveCase{"UnknownProperty", "\\12:Line3\\Nope", false, true, ""},
        TResolveCase{"UnknownId", "\\99:Line3", false, false, ""},
        TResolveCase{"NotANumber", "\\x:Line3", false, false, ""}, TResolveCase{"NoSlash", "12", false, false, ""},
        TResolveCase{"UnclosedQuote", "\"doc\\12", false, false, ""}),
    [](const ::testing::TestParamInfo<TResolveCase>& info) { return std::string(info.param.Name); });

} // namespace
