// Random mouse and key input over a document of every container kind (boxes,
// ellipses, texts, curves, connectors linked between them, a group within a
// group, clones, a second scheme, a second layer that is hidden, locked or
// fixed by turns), in every tool, with what else may reach the panel while a
// button is held: Escape, a tool or a creating class chosen, undo and redo,
// a deletion, grouping, another scheme or layer, a zoom, a scroll, a repaint.
// Whatever comes, nothing crashes (ASan, UBSan), no history group outlives
// its gesture, the document saves and loads back to the same bytes, undoes
// to the bytes it started with and redoes to the bytes it ended with.
//
// GESTURE_ATTACK_SEEDS=N runs N seeds (3 by default) from GESTURE_ATTACK_FIRST=K (1),
// GESTURE_ATTACK_STEPS=N steps each (3000).

#include "shape_test_util.h"

#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_text.h"
#include "shapes/flex_triangle.h"
#include "shapes/shape_classes.h"
#include "vector/flex_clone.h"
#include "vector/flex_grid.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Random-input fixture; the parameter is the seed of the random sequence.
class ShapeGestureAttackTest : public ShapeTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // Registers the shape classes so that creating classes resolve. Design mode and auto-drag let
    // gestures create and drag objects. Errors and beeps from random input are swallowed so they
    // do not stop the run.
    ShapeGestureAttackTest()
    {
        RegisterShapeClasses();
        Host.Client = {0, 0, 360, 280};
        Panel.ClientResized();
        Panel.DesignMode = true;
        Panel.AutoDragEnabled = true;
        TUserFeedback::SetErrorHandler([](const QString&) {});
        TUserFeedback::SetBeepHandler([] {});
    }
    // Resets both handlers to nullptr so later tests get the default behaviour back.
    ~ShapeGestureAttackTest() override
    {
        TUserFeedback::SetErrorHandler(nullptr);
        TUserFeedback::SetBeepHandler(nullptr);
    }

    // Seeded by the test parameter, so a seed replays the same steps and the same log.
    std::mt19937 Rng{GetParam()};
    // Returns a value in [0, n), or 0 when n is 0 or less, so picking from an empty scheme never
    // divides by zero.
    int Pick(int n) { return n <= 0 ? 0 : int(Rng() % unsigned(n)); }

    // Saves for comparison only: the restorer is given panel.Modified so the save does not change
    // the flag.
    QByteArray Saved(TFlexPanel& panel)
    {
        TValueRestorer<bool> keep(panel.Modified);
        return SaveDocumentBytes(panel, false);
    }

    // Set by MakeDocument and used by Run's layer and scheme steps, so MakeDocument must run
    // first.
    TFlexLayer* Upper = nullptr;
    TFlexCustomScheme* Second = nullptr;

    void MakeDocument()
    {
        std::vector<TFlexControl*> made;
        made.push_back(New<TFlexBox>({20000, 20000, 60000, 50000}));
        made.push_back(New<TFlexEllipse>({80000, 20000, 120000, 60000}));
        auto* text = New<TFlexText>({140000, 20000, 200000, 40000});
        text->TextProp->SetText(QStringLiteral("Text"));
        made.push_back(text);
        auto* curve = New<TFlexCurve>({20000, 80000, 90000, 130000});
        curve->SetPointsEx({{0, 0}, {20000, 0}, {40000, 20000}, {50000, 50000}, {70000, 50000}},
            {ptNode, ptControl, ptControl, ptNode, ptEndNode});
        made.push_back(curve);
        made.push_back(New<TFlexRegularPolygon>({110000, 80000, 150000, 120000}));
        made.push_back(New<TFlexTriangle>({170000, 80000, 210000, 120000}));
        // Links made[0..2] to made[3..5]: box to curve, ellipse to polygon, text to triangle.
        for (int i = 0; i < 3; ++i) {
            auto* c = TFlexConnector::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
            LinkEnd(made[size_t(i)], c->LinkAProp);
            LinkEnd(made[size_t(i + 3)], c->LinkBProp);
            // Rerouted after both ends are linked.
            c->Reroute();
        }
        // A group of a box and a group of two.
        auto* g1 = New<TFlexBox>({30000, 160000, 50000, 180000});
        auto* g2 = New<TFlexEllipse>({60000, 160000, 80000, 190000});
        auto* g3 = New<TFlexBox>({90000, 170000, 120000, 200000});
        Panel.UnselectAll();
        Panel.Select(g1);
        Panel.Select(g2);
        // Group returns the new group, so the outer group can take the inner group and g3.
        TFlexControl* inner = Panel.Group();
        Panel.UnselectAll();
        Panel.Select(inner);
        Panel.Select(g3);
        Panel.Group();
        Panel.UnselectAll();
        // Clones of a box and of the group's box.
        auto* clone = TFlexClone::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        clone->SetDocRect({150000, 150000, 190000, 180000});
        clone->SetSource(made[0]);
        // An upper layer with objects of its own.
        Upper = Panel.Layers()->NewLayer();
        auto* onUpper = TFlexBox::Create(&Panel, Panel.ActiveScheme(), Upper);
        onUpper->SetDocRect({200000, 160000, 240000, 200000});
        // A second scheme with a box and a clone of it.
        Second = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        auto* there = TFlexBox::Create(&Panel, Second, Panel.ActiveLayer());
        there->SetDocRect({40000, 40000, 100000, 100000});
        auto* clone2 = TFlexClone::Create(&Panel, Second, Panel.ActiveLayer());
        clone2->SetDocRect({120000, 40000, 160000, 80000});
        clone2->SetSource(made[1]);
    }

    // A client point: mostly on an object's corner, side or middle, else anywhere.
    TPoint SomePoint()
    {
        // In two picks of three, when the scheme has children, the point is one of nine points on
        // a child's rectangle (corner, side middle or centre). It is converted to client
        // coordinates and moved by -3 to +3 in each direction.
        TFlexCustomScheme* scheme = Panel.ActiveScheme();
        if (scheme && scheme->GetChildCount() > 0 && Pick(3) != 0) {
            TFlexControl* c = scheme->GetChild(Pick(scheme->GetChildCount()));
            const TRect r = c->GetDocRect();
            const int32_t xs[] = {r.Left, (r.Left + r.Right) / 2, r.Right};
            const int32_t ys[] = {r.Top, (r.Top + r.Bottom) / 2, r.Bottom};
            TPoint p{xs[Pick(3)], ys[Pick(3)]};
            Panel.DocToClientPoint(p);
            return {p.X + Pick(7) - 3, p.Y + Pick(7) - 3};
        }
        // Otherwise the point is anywhere in -20..379 by -20..299, which reaches past the 360x280
        // client.
        return {Pick(400) - 20, Pick(320) - 20};
    }

    // An object without width or height (a load makes them 1); an object
    // with points takes its size from them.
    std::string EmptyObject()
    {
        // Walks every object except the Schemes root. Returns the class and size of the first
        // object with no points and a width or height of 0 or less. An empty result means there is
        // none.
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(Panel.Schemes(), rec); c; c = NextControlInWalk(rec))
            if (c != Panel.Schemes() && c->GetPointCount() == 0 && (c->GetWidth() <= 0 || c->GetHeight() <= 0))
                return std::string(c->ClassName()) + " " + std::to_string(c->GetWidth()) + "x" +
                       std::to_string(c->GetHeight());
        return {};
    }

    void Run(int steps, std::string& log)
    {
        // The two null entries mean one pick in four clears the creating class.
        const TFlexControlClass classes[] = {nullptr, nullptr, ControlClassOf<TFlexBox>(),
            ControlClassOf<TFlexEllipse>(), ControlClassOf<TFlexCurve>(), ControlClassOf<TFlexConnector>(),
            ControlClassOf<TFlexText>(), ControlClassOf<TFlexRegularPolygon>()};
        // Select and point editing appear twice, so they are picked twice as often.
        const int idleModes[] = {ftmSelect, ftmSelect, ftmZoom, ftmPointEdit, ftmPointEdit, ftmPan};
        bool pressed = false;
        for (int step = 0; step < steps; ++step) {
            // Shift is added in one step of five, Ctrl in one of six, and a double click in one of
            // twenty-five.
            TShiftState shift = 0;
            if (Pick(5) == 0)
                shift |= ssShift;
            if (Pick(6) == 0)
                shift |= ssCtrl;
            if (Pick(25) == 0)
                shift |= ssDouble;
            const TPoint p = SomePoint();
            // Shares out of 1000: 20% presses, 36% moves, 16% releases; the rest are rarer
            // commands.
            const int what = Pick(1000);
            if (what < 200) {
                log += "d";
                Panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), p.X, p.Y);
                pressed = true;
            } else if (what < 560) {
                log += "m";
                // A move carries ssLeft only while a left press has not yet been released.
                Panel.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, p.X, p.Y);
            } else if (what < 720) {
                log += "u";
                // ssDouble is dropped on release, so only presses are double.
                Panel.MouseUp(mbLeft, TShiftState(shift & ~ssDouble), p.X, p.Y);
                pressed = false;
            } else if (what < 740) {
                log += "r";
                Panel.MouseDown(mbRight, TShiftState(shift | ssRight), p.X, p.Y);
                Panel.MouseUp(mbRight, shift, p.X, p.Y);
            } else if (what < 780) {
                log += "E";
                // One key-down in three is Ctrl, the rest are Escape; the key-up is always Ctrl.
                Panel.KeyDown(Pick(3) == 0 ? Qt::Key_Control : Qt::Key_Escape, shift);
                Panel.KeyUp(Qt::Key_Control, shift);
            } else if (what < 810) {
                log += "T";
                Panel.SetToolMode(idleModes[Pick(6)]);
                Panel.TempTool = Pick(4) == 0;
            } else if (what < 840) {
                log += "C";
                Panel.SetCreatingControlClass(classes[Pick(8)]);
            } else if (what < 870) {
                log += "Z";
                Panel.History()->Undo();
            } else if (what < 885) {
                log += "Y";
                Panel.History()->Redo();
            } else if (what < 895) {
                log += "D";
                Panel.DeleteSelected();
            } else if (what < 905) {
                log += "G";
                if (Pick(2))
                    Panel.Group();
                else
                    Panel.Ungroup();
            } else if (what < 915) {
                log += "S";
                // Switches between the second scheme and the first child of Schemes.
                Panel.SetActiveScheme(Panel.ActiveScheme() == Second
                                          ? static_cast<TFlexCustomScheme*>(Panel.Schemes()->GetChild(0))
                                          : Second);
            } else if (what < 925) {
                const int which = Pick(5);
                log += "L";
                // The digit keeps the log enough to tell which of the five layer changes ran.
                log += char('0' + which);
                switch (which) {
                case 0: Upper->SetVisible(!Upper->GetVisible()); break;
                case 1: Upper->SetReadOnly(!Upper->GetReadOnly()); break;
                case 2: Upper->SetMoveable(!Upper->GetMoveable()); break;
                // Switches the active layer between Upper and layer 0.
                case 3: Panel.SetActiveLayer(Panel.ActiveLayer() == Upper ? Panel.Layers()->GetLayer(0) : Upper); break;
                default: Upper->SetResizable(!Upper->GetResizable()); break;
                }
            } else if (what < 935) {
                log += "z";
                // Scale 25 to 324.
                Panel.SetScale(25 + Pick(300));
            } else if (what < 945) {
                log += "s";
                // Scrolls -100 to 99 on each axis.
                Panel.ScrollBy(Pick(200) - 100, Pick(200) - 100);
            } else if (what < 965) {
                log += "p";
                PaintClient();
            } else if (what < 975) {
                log += "M";
                // Offsets the copy -10000 to 9999 on each axis.
                Panel.Duplicate(Pick(20000) - 10000, Pick(20000) - 10000);
            } else if (what < 985) {
                log += "R";
                TTransformInfo info;
                info.Center = {Pick(250000), Pick(250000)};
                // Turns by 0, 90, 180 or 270, and mirrors in half the cases.
                info.Rotate = 90 * Pick(4);
                info.Mirror = Pick(2) == 0;
                Panel.TransformSelected(info);
            } else {
                log += "g";
                Panel.Grid()->SetSnapToGrid(!Panel.Grid()->GetSnapToGrid());
            }
            // Only between gestures: a held button may keep a history group open. Each message
            // carries the step and the log so a failing seed can be traced.
            if (!Panel.InGesture()) {
                ASSERT_EQ(Panel.History()->OpenGroup(), nullptr) << "step " << step << " " << log;
                ASSERT_EQ(EmptyObject(), "") << "step " << step << " " << log;
            }
        }
        // Releases the button, presses Escape and selects the select tool, so any gesture still
        // open ends before the final checks.
        Panel.MouseUp(mbLeft, 0, 10, 10);
        Panel.KeyDown(Qt::Key_Escape, 0);
        Panel.SetToolMode(ftmSelect);
        ASSERT_FALSE(Panel.InGesture());
        ASSERT_EQ(Panel.History()->OpenGroup(), nullptr) << log;
    }
};

TEST_P(ShapeGestureAttackTest, EveryToolOverEveryContainerKind)
{
    MakeDocument();
    // Clearing the history after the document is made lets a full undo return to first. The large
    // capacity keeps every step of the run undoable.
    Panel.History()->Clear();
    Panel.History()->SetCapacity(1000000);
    const QByteArray first = Saved(Panel);
    std::string log;
    Run(int(EnvNumber("GESTURE_ATTACK_STEPS", 3000)), log);
    // Run's ASSERTs return only from Run, so the test stops here.
    if (HasFatalFailure())
        return;
    PaintClient();

    const QByteArray last = Saved(Panel);
    // Redo stops at this index, because actions beyond it were undone by the run itself.
    const int lastIndex = Panel.History()->ActionIndex();
    TRecordingHost otherHost;
    // A second panel with its own host has to load the saved bytes and save them back unchanged.
    TFlexPanel other(&otherHost);
    LoadDocumentBytes(other, last);
    EXPECT_EQ(DocumentDifference(Saved(other), last), "") << "load: " << log;

    while (Panel.History()->Undo()) {}
    EXPECT_EQ(DocumentDifference(Saved(Panel), first), "") << "undo: " << log;
    while (Panel.History()->ActionIndex() < lastIndex && Panel.History()->Redo()) {}
    EXPECT_EQ(DocumentDifference(Saved(Panel), last), "") << "redo: " << log;
}

// Seeds run from GESTURE_ATTACK_FIRST for GESTURE_ATTACK_SEEDS values; with the defaults that is
// 1, 2 and 3.
std::vector<unsigned> Seeds()
{
    const unsigned count = EnvNumber("GESTURE_ATTACK_SEEDS", 3);
    const unsigned first = EnvNumber("GESTURE_ATTACK_FIRST", 1);
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < count; ++i)
        seeds.push_back(first + i);
    return seeds;
}

// One instance per seed.
INSTANTIATE_TEST_SUITE_P(Seeds, ShapeGestureAttackTest, ::testing::ValuesIn(Seeds()));

} // namespace
