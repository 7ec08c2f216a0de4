// A handler of the panel's notifications frees the shape that is telling of
// its change (a move, a resize, a change of one of the shape's own values):
// the change ends there without touching the freed shape, and the panel goes
// on working (the address sanitizer sees any touch of the freed memory).

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_library.h"
#include "shapes/flex_picture.h"
#include "platform/bitmap.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_text.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_group.h"

#include <functional>
#include <optional>

using namespace varnex;
using namespace varnex::test;

namespace {

struct TFreedCase {
    const char* Name;
    std::function<TFlexControl*(TFlexPanel&)> Make;
    // The change to make; the notification that frees the shape (none: the
    // panel's handler of property changes frees it).
    std::function<void(TFlexControl*)> Change;
    std::optional<TFlexNotify> FreedOn;
};

template <class T>
TFlexControl* Make(TFlexPanel& panel)
{
    auto* c = T::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    c->SetDocRect({10000, 10000, 60000, 40000});
    return c;
}

TFlexControl* MakeCurve(TFlexPanel& panel)
{
    auto* c = TFlexCurve::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    c->SetPointsEx({{0, 0}, {40000, 0}, {40000, 30000}}, {ptNode, ptNode, ptEndNode});
    return c;
}

TFlexControl* MakeConnector(TFlexPanel& panel)
{
    auto* c = TFlexConnector::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    c->SetPointsEx({{0, 0}, {40000, 30000}}, {ptNode, ptEndNode});
    return c;
}

TFlexControl* MakeArc(TFlexPanel& panel)
{
    auto* c = static_cast<TFlexEllipse*>(Make<TFlexEllipse>(panel));
    c->SetEndAngle(90000);
    return c;
}

TFlexControl* MakePicture(TFlexPanel& panel)
{
    auto* c = static_cast<TFlexPicture*>(Make<TFlexPicture>(panel));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const TBitmap bitmap(image);
    c->PictureProp->SetGraphic(&bitmap);
    return c;
}

void MoveRight(TFlexControl* c) { c->SetLeft(c->GetLeft() + 5000); }
void Widen(TFlexControl* c) { c->SetWidth(c->GetWidth() + 5000); }

class ShapeFreedByHandlerTest : public ShapeTest, public ::testing::WithParamInterface<TFreedCase> {};

TEST_P(ShapeFreedByHandlerTest, TheChangeEndsWithoutTouchingTheFreedShape)
{
    const TFreedCase& param = GetParam();
    TFlexControl* shape = param.Make(Panel);
    auto* other = New<TFlexBox>({70000, 10000, 90000, 30000});
    bool freed = false;
    auto freeShape = [&](TFlexControl* c, std::optional<TFlexNotify> n) {
        if (!freed && c == shape && n == param.FreedOn) {
            freed = true;
            shape->Free();
        }
    };
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) { freeShape(c, n); };
    Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp*) { freeShape(c, std::nullopt); };
    param.Change(shape);
    Panel.OnNotify = nullptr;
    Panel.OnPropChanged = nullptr;
    EXPECT_TRUE(freed);
    ASSERT_EQ(Panel.ActiveScheme()->GetChildCount(), 1);
    EXPECT_EQ(FirstShape(Panel), other);
    // The panel paints, undoes and redoes as before.
    (void)PaintClient();
    while (Panel.History()->Undo()) {}
    while (Panel.History()->Redo()) {}
    (void)PaintClient();
}

const TFreedCase FreedCases[] = {
    {"BoxMoved", Make<TFlexBox>, MoveRight, fnRect},
    {"BoxCornersRounded", Make<TFlexBox>, [](TFlexControl* c) { static_cast<TFlexBox*>(c)->SetRoundness(3000); },
        std::nullopt},
    {"TextMoved", Make<TFlexText>, MoveRight, fnRect},
    {"TextWidened", Make<TFlexText>, Widen, fnRect},
    {"CurveMoved", MakeCurve, MoveRight, fnRect},
    {"ConnectorMoved", MakeConnector, MoveRight, fnRect},
    {"EllipseMoved", Make<TFlexEllipse>, MoveRight, fnRect},
    {"PolygonMoved", Make<TFlexRegularPolygon>, MoveRight, fnRect},
    {"PolygonSidesChanged", Make<TFlexRegularPolygon>,
        [](TFlexControl* c) { static_cast<TFlexRegularPolygon*>(c)->SetSides(6); }, std::nullopt},
    {"TriangleTurned", Make<TFlexTriangle>, [](TFlexControl* c) { static_cast<TFlexTriangle*>(c)->SetDirection(2); },
        std::nullopt},
    {"CurveClosed", MakeCurve, [](TFlexControl* c) { static_cast<TFlexCurve*>(c)->IsSolidProp->SetValue(true); },
        std::nullopt},
    {"ConnectorOrthogonal", MakeConnector,
        [](TFlexControl* c) {
            auto* connector = static_cast<TFlexConnector*>(c);
            connector->SetOrtogonal(!connector->GetOrtogonal());
        },
        std::nullopt},
    {"TriangleMoved", Make<TFlexTriangle>, MoveRight, fnRect},
    // The new angle fits the rectangle to the arc: the handler frees the
    // ellipse while its new place is told, inside the angle's change.
    {"EllipseCutToAnArc", Make<TFlexEllipse>,
        [](TFlexControl* c) { static_cast<TFlexEllipse*>(c)->SetEndAngle(90000); }, std::nullopt},
    {"PictureSizedToItsPicture", MakePicture, [](TFlexControl* c) { static_cast<TFlexPicture*>(c)->SetAutoSize(true); },
        std::nullopt},
    {"ArcMadeWhole", MakeArc, [](TFlexControl* c) { static_cast<TFlexEllipse*>(c)->SetEndAngle(0); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeFreedByHandlerTest, ::testing::ValuesIn(FreedCases),
    [](const ::testing::TestParamInfo<TFreedCase>& info) { return info.param.Name; });

// The shape is freed at each of the notices a change makes in turn, by a
// handler of property changes, of notifications or of coming property
// changes: every notice may be the last the shape lives to see, and what
// follows in the change touches nothing of it.
struct TEveryNoticeCase {
    const char* Name;
    std::function<TFlexControl*(TFlexPanel&)> Make;
    std::function<void(TFlexControl*)> Change;
};

class ShapeFreedAtEveryNoticeTest : public ShapeTest, public ::testing::WithParamInterface<TEveryNoticeCase> {};

TEST_P(ShapeFreedAtEveryNoticeTest, EachNoticeMayBeTheLast)
{
    FreeAtEveryNotice(Panel, GetParam().Make, GetParam().Change);
}

TFlexControl* MakeText(TFlexPanel& panel)
{
    auto* t = static_cast<TFlexText*>(Make<TFlexText>(panel));
    t->SetText(QStringLiteral("Hello world, a long text"));
    return t;
}

// A connector between two boxes, or (Box) the first of the boxes.
template <bool Box>
TFlexControl* MakeLinked(TFlexPanel& panel)
{
    TFlexControl* a = Make<TFlexBox>(panel);
    auto* b = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    b->SetDocRect({100000, 80000, 120000, 100000});
    auto* c = static_cast<TFlexConnector*>(MakeConnector(panel));
    c->LinkAProp->SetLinkedControl(a);
    c->LinkBProp->SetLinkedControl(b);
    return Box ? a : c;
}

TFlexControl* MakeGroup(TFlexPanel& panel)
{
    auto* g = TFlexGroup::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    TFlexBox::Create(&panel, g, panel.ActiveLayer())->SetDocRect({10000, 10000, 20000, 20000});
    TFlexEllipse::Create(&panel, g, panel.ActiveLayer())->SetDocRect({30000, 10000, 50000, 30000});
    return g;
}

void NewRect(TFlexControl* c) { c->SetDocRect({1000, 2000, 90000, 5000}); }

template <class T, class V, void (T::*Set)(V), V Value>
void SetTo(TFlexControl* c)
{
    (static_cast<T*>(c)->*Set)(Value);
}

// The shape selected alone and turned a quarter (or mirrored) by the panel's command.
template <bool Mirror>
void TurnSelected(TFlexControl* c)
{
    auto* panel = dynamic_cast<TFlexPanel*>(c->Owner());
    TTransformInfo info;
    info.Center = {30000, 30000};
    info.Rotate = Mirror ? 0 : 90;
    info.Mirror = Mirror;
    panel->UnselectAll();
    panel->Select(c);
    panel->TransformSelected(info);
}

const TEveryNoticeCase EveryNoticeCases[] = {
    {"BoxTurned", Make<TFlexBox>, TurnSelected<false>},
    {"TextTurnedBySelection", MakeText, TurnSelected<false>},
    {"TextMirrored", MakeText, TurnSelected<true>},
    {"CurveTurned", MakeCurve, TurnSelected<false>},
    {"CurveMirrored", MakeCurve, TurnSelected<true>},
    {"EllipseTurned", Make<TFlexEllipse>, TurnSelected<false>},
    {"ArcTurned", MakeArc, TurnSelected<false>},
    {"ArcMirrored", MakeArc, TurnSelected<true>},
    {"PolygonTurned", Make<TFlexRegularPolygon>, TurnSelected<false>},
    {"TriangleTurnedBySelection", Make<TFlexTriangle>, TurnSelected<false>},
    {"TriangleMirrored", Make<TFlexTriangle>, TurnSelected<true>},
    {"ConnectorTurned", MakeLinked<false>, TurnSelected<false>},
    {"LinkedBoxTurned", MakeLinked<true>, TurnSelected<false>},
    {"GroupTurned", MakeGroup, TurnSelected<false>},
    {"GroupMirrored", MakeGroup, TurnSelected<true>},
    {"EllipseAngle", Make<TFlexEllipse>, SetTo<TFlexEllipse, int32_t, &TFlexEllipse::SetBeginAngle, 45000>},
    {"ArcWidened", MakeArc, Widen},
    {"ArcNewRect", MakeArc, NewRect},
    {"ArcMadeWhole", MakeArc, SetTo<TFlexEllipse, int32_t, &TFlexEllipse::SetEndAngle, 0>},
    {"ArcAxes", MakeArc,
        [](TFlexControl* c) {
            static_cast<TFlexEllipse*>(c)->ArcAxesProp->SetPropValue(
                QString(), TVariant("0;0;50000;50000;10000;200000"));
        }},
    {"TextTurned", MakeText, SetTo<TFlexText, int32_t, &TFlexText::SetAngle, 450>},
    {"TextWidened", MakeText, Widen},
    {"TextNewRect", MakeText, NewRect},
    {"PolygonSides", Make<TFlexRegularPolygon>, SetTo<TFlexRegularPolygon, int32_t, &TFlexRegularPolygon::SetSides, 1>},
    {"PolygonNewRect", Make<TFlexRegularPolygon>, NewRect},
    {"TriangleTurned", Make<TFlexTriangle>, SetTo<TFlexTriangle, int32_t, &TFlexTriangle::SetDirection, 7>},
    {"ConnectorMoved", MakeLinked<false>, MoveRight},
    {"ConnectorOrthogonal", MakeLinked<false>, SetTo<TFlexConnector, bool, &TFlexConnector::SetOrtogonal, true>},
    {"ConnectorGap", MakeLinked<false>, SetTo<TFlexConnector, int32_t, &TFlexConnector::SetMinimalGap, -5>},
    {"ConnectorNewRect", MakeLinked<false>, NewRect},
    {"LinkedBoxMoved", MakeLinked<true>, MoveRight},
    {"LinkedBoxNewRect", MakeLinked<true>, NewRect},
    {"GroupWidened", MakeGroup, Widen},
    {"GroupMoved", MakeGroup, MoveRight},
    {"GroupNewRect", MakeGroup, NewRect},
    {"BoxCornersRounded", Make<TFlexBox>, SetTo<TFlexBox, int32_t, &TFlexBox::SetRoundness, 4000>},
    {"BoxBrushColor", Make<TFlexBox>,
        [](TFlexControl* c) {
            static_cast<TFlexBox*>(c)->BrushProp->SetPropValue("Color", TVariant(int32_t(0x123456)));
        }},
    {"BoxPenWidth", Make<TFlexBox>,
        [](TFlexControl* c) { static_cast<TFlexBox*>(c)->PenProp->SetPropValue("Width", TVariant(int32_t(2500))); }},
    {"TextFontSize", MakeText,
        [](TFlexControl* c) { static_cast<TFlexText*>(c)->FontProp->SetPropValue("Size", TVariant(int32_t(30))); }},
    {"CurveClosed", MakeCurve, [](TFlexControl* c) { static_cast<TFlexCurve*>(c)->SetIsSolid(true); }},
    {"PictureSizedToItsPicture", MakePicture,
        [](TFlexControl* c) { static_cast<TFlexPicture*>(c)->SetAutoSize(true); }},
    {"BoxBrushBitmapMasked", Make<TFlexBox>,
        [](TFlexControl* c) { static_cast<TFlexBox*>(c)->BrushProp->SetBitmapMasked(true); }},
    {"PictureMaskColor", MakePicture,
        [](TFlexControl* c) { static_cast<TFlexPicture*>(c)->PictureProp->SetMaskColor(clRed); }},
    {"PictureTakenAway", MakePicture,
        [](TFlexControl* c) {
            static_cast<TFlexPicture*>(c)->PictureProp->SetPropValue("Graphic", TVariant(QByteArray()));
        }},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeFreedAtEveryNoticeTest, ::testing::ValuesIn(EveryNoticeCases),
    [](const ::testing::TestParamInfo<TEveryNoticeCase>& info) { return info.param.Name; });

// A handler frees a shape while it is being made (at any notice of its first
// values or of its being made), or the object it is being made in: the
// shape's creator gives back nothing and the panel goes on.
struct TMadeShapeCase {
    const char* Name;
    TFlexControl* (*Make)(TFlexPanel& panel);
};

template <class T>
TFlexControl* MakeBare(TFlexPanel& panel)
{
    return T::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
}

// As a click with a class to create makes it: the object, then its rectangle.
template <class T>
TFlexControl* MakeByThePanel(TFlexPanel& panel)
{
    return panel.CreateControl(ControlClassOf<T>(), 20000, 20000);
}

TFlexControl* MakeLibItem(TFlexPanel& panel)
{
    RegisterItemLibraryClasses();
    TFlexLibrary* library = TFlexLibrary::Create(&panel, panel.Schemes(), nullptr);
    return library ? library->NewItem() : nullptr;
}

// A shape class as the scheme elements are made: an InitControl that sets its
// defaults one after another, with no check of its own whether a handler freed
// the object meanwhile (the making deals with that, once).
class TPlainDefaultsShape : public TFlexBox {
    VARNEX_FLEX_CONTROL(TPlainDefaultsShape, TFlexBox)
protected:
    using TFlexBox::TFlexBox;
    void InitControl() override
    {
        TFlexBox::InitControl();
        SetWidth(20000);
        SetHeight(10000);
        BrushProp->SetColor(clYellow);
        PenProp->SetColor(clRed);
        SetHint(QStringLiteral("element"));
        SetTag(7);
        SetRoundness(3000);
    }
};

TFlexControl* MakePlainDefaults(TFlexPanel& panel)
{
    RegisterControlClass(ControlClassOf<TPlainDefaultsShape>());
    return MakeBare<TPlainDefaultsShape>(panel);
}

class ShapeFreedWhileMadeTest : public ShapeTest,
                                public ::testing::WithParamInterface<std::tuple<TMadeShapeCase, bool>> {};

TEST_P(ShapeFreedWhileMadeTest, TheCreatorGetsNothingAndThePanelGoesOn)
{
    FreeWhileMadeAtEveryNotice(Panel, std::get<0>(GetParam()).Make, std::get<1>(GetParam()));
}

const TMadeShapeCase MadeShapeCases[] = {
    {"Box", MakeBare<TFlexBox>},
    {"Text", MakeBare<TFlexText>},
    {"Ellipse", MakeBare<TFlexEllipse>},
    {"Curve", MakeBare<TFlexCurve>},
    {"Connector", MakeBare<TFlexConnector>},
    {"Picture", MakeBare<TFlexPicture>},
    {"RegularPolygon", MakeBare<TFlexRegularPolygon>},
    {"Triangle", MakeBare<TFlexTriangle>},
    {"LibItem", MakeLibItem},
    {"PlainDefaults", MakePlainDefaults},
    {"BoxByThePanel", MakeByThePanel<TFlexBox>},
    {"CurveByThePanel", MakeByThePanel<TFlexCurve>},
    {"ConnectorByThePanel", MakeByThePanel<TFlexConnector>},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeFreedWhileMadeTest,
    ::testing::Combine(::testing::ValuesIn(MadeShapeCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TMadeShapeCase, bool>>& info) {
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "_ItsParent" : "_Itself");
    });

// Undo and redo of a step put back a shape's rectangle and points, or its
// parent and layer: a handler told of any notice of it may free the shape;
// what follows touches nothing of it, and the history goes on.
class ShapeFreedWhilePutBackTest : public ShapeTest {};

TEST_F(ShapeFreedWhilePutBackTest, UndoAndRedoTouchNothingOfAShapeFreedMeanwhile)
{
    const std::pair<const char*, std::function<void(TFlexControl*)>> steps[] = {
        {"moved", MoveRight},
        {"into a group",
            [this](TFlexControl* c) {
                auto* g = TFlexGroup::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
                TFlexBox::Create(&Panel, g, Panel.ActiveLayer())->SetDocRect({0, 0, 5000, 5000});
                c->SetParent(g);
            }},
    };
    for (const auto& [name, step] : steps)
        for (const bool redo : {false, true})
            for (int handler = 0; handler < NoticeHandlerKinds; ++handler)
                for (int notice = 1;; ++notice) {
                    SCOPED_TRACE(testing::Message() << name << (redo ? " redo" : " undo") << " handler " << handler
                                                    << " notice " << notice);
                    Panel.NewDocument();
                    TFlexControl* c = MakeCurve(Panel);
                    Panel.History()->Clear();
                    step(c);
                    if (redo) {
                        ASSERT_TRUE(Panel.History()->Undo());
                    }
                    int count = 0;
                    bool freed = false;
                    auto told = [&](TFlexControl* told) {
                        if (!freed && told == c && ++count == notice) {
                            freed = true;
                            c->Free();
                        }
                    };
                    SetNoticeHandler(Panel, handler, told);
                    if (redo)
                        Panel.History()->Redo();
                    else
                        Panel.History()->Undo();
                    ClearNoticeHandlers(Panel);
                    if (!freed)
                        break; // putting it back sent fewer notices
                    EXPECT_EQ(Panel.History()->State(), hsIdle);
                    while (Panel.History()->Undo()) {}
                    while (Panel.History()->Redo()) {}
                }
}

} // namespace
