// Random mouse and key input over a drawn scheme in the scheme panel: elements
// of every palette class with their labels and short-circuit points, cables
// drawn point by point between their terminals, labels dragged by themselves,
// with what else may reach the panel while a button is held (Escape, another
// palette class or tool, undo and redo, a deletion, a zoom, a repaint).
// Nothing crashes (ASan, UBSan), no history group outlives its gesture, the
// document loads back to the text it saves and undoes to the text it started
// with.
//
// SCHEME_GESTURE_SEEDS=N runs N seeds (2 by default) from SCHEME_GESTURE_FIRST=K (1),
// SCHEME_GESTURE_STEPS=N steps each (1500).

#include "document_text.h"
#include "drawn_scheme.h"

#include "platform/user_feedback.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"
#include "shapes/shape_test_util.h"
#include "vector/flex_history.h"

#include <gtest/gtest.h>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Fixture for one seed. The constructor registers the element, label and point classes, then sorts
// every description whose class is found into Lines or Elements by its IsLine flag. A description
// with no registered class goes into neither list.
class SchemeGestureAttackTest : public ::testing::TestWithParam<unsigned> {
protected:
    SchemeGestureAttackTest()
    {
        RegisterSchemeElementClasses();
        RegisterLabelAndPointClasses();
        for (const TVxClassDescription& d : VxClassDescriptions())
            if (TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName)))
                (d.IsLine ? Lines : Elements).push_back(cls);
        // The client area is 480 by 360. SomePoint's fallback range of -20..499 by -20..379
        // therefore also reaches about 20 pixels past each edge.
        S.Host.Client = {0, 0, 480, 360};
        S.Panel.ClientResized();
        S.Panel.DesignMode = true;
        // Errors and beeps raised by refused input do nothing during the run. The destructor sets
        // both handlers back to nullptr.
        TUserFeedback::SetErrorHandler([](const QString&) {});
        TUserFeedback::SetBeepHandler([] {});
    }
    ~SchemeGestureAttackTest() override
    {
        TUserFeedback::SetErrorHandler(nullptr);
        TUserFeedback::SetBeepHandler(nullptr);
    }

    TDrawnScheme S;
    std::vector<TFlexControlClass> Elements;
    std::vector<TFlexControlClass> Lines;
    // The generator is seeded with the test parameter, so one seed always replays the same input
    // and gives the same log.
    std::mt19937 Rng{GetParam()};
    // Returns a value from 0 to n-1, or 0 when n is 0 or less. For example, Pick(5) - 2 gives a
    // jitter of -2..2.
    int Pick(int n) { return n <= 0 ? 0 : int(Rng() % unsigned(n)); }

    // Whatever SaveBytes does to Modified is undone, so taking a snapshot for comparison leaves
    // the panel's state as it was.
    QByteArray Saved()
    {
        const bool modified = S.Panel.Modified;
        const QByteArray bytes = SaveBytes(S.Panel);
        S.Panel.Modified = modified;
        return bytes;
    }

    // A client point: mostly on a link point, a corner or the middle of an object, else anywhere.
    TPoint SomePoint()
    {
        // Three picks in four aim at a child of the active scheme. The rest, and every pick on an
        // empty scheme, fall anywhere.
        TFlexCustomScheme* scheme = S.Panel.ActiveScheme();
        if (scheme && scheme->GetChildCount() > 0 && Pick(4) != 0) {
            TFlexControl* c = scheme->GetChild(Pick(scheme->GetChildCount()));
            const TRect r = c->GetDocRect();
            TPoint p;
            if (c->GetLinkPointCount() > 0 && Pick(2) == 0) {
                const TPoint l = c->GetLinkPoint(Pick(c->GetLinkPointCount()));
                // Link points are offsets from the top-left corner of the child's document
                // rectangle, so they are added to Left and Top before conversion.
                p = {r.Left + l.X, r.Top + l.Y};
            } else {
                const int32_t xs[] = {r.Left, (r.Left + r.Right) / 2, r.Right};
                const int32_t ys[] = {r.Top, (r.Top + r.Bottom) / 2, r.Bottom};
                p = {xs[Pick(3)], ys[Pick(3)]};
            }
            // DocToClientPoint converts p in place. The added jitter of -2..2 lands presses near,
            // and not only exactly on, the target.
            S.Panel.DocToClientPoint(p);
            return {p.X + Pick(5) - 2, p.Y + Pick(5) - 2};
        }
        return {Pick(520) - 20, Pick(400) - 20};
    }

    // Places eight elements in four columns 90000 apart and two rows 120000 apart, starting at
    // 20000. For example, i = 5 goes to (110000, 140000). Consecutive placed pairs whose members
    // both have link points are joined at link point 0 and named W0, W2 and so on. A failed
    // creation is skipped, which shifts the pairing.
    void MakeDocument()
    {
        TFlexPanel& p = S.Panel;
        std::vector<TFlexControl*> placed;
        for (int i = 0; i < 8; ++i) {
            TFlexControl* c = p.CreateControl(
                Elements[size_t(Pick(int(Elements.size())))], 20000 + (i % 4) * 90000, 20000 + (i / 4) * 120000);
            if (c)
                placed.push_back(c);
        }
        for (size_t i = 0; i + 1 < placed.size(); i += 2)
            if (placed[i]->GetLinkPointCount() > 0 && placed[i + 1]->GetLinkPointCount() > 0)
                S.Link(QStringLiteral("W%1").arg(i), placed[i], 0, placed[i + 1], 0);
    }
};

TEST_P(SchemeGestureAttackTest, EveryToolOverADrawnScheme)
{
    TFlexPanel& p = S.Panel;
    MakeDocument();
    // Clearing the history after building makes full undo return to `first` rather than an empty
    // panel. The large capacity keeps early actions from dropping out, which would stop undo short
    // of `first`.
    p.History()->Clear();
    p.History()->SetCapacity(1000000);
    const QByteArray first = Saved();
    // Select fills three of the six slots, so it is chosen half the time.
    const int idleModes[] = {ftmSelect, ftmSelect, ftmSelect, ftmZoom, ftmPointEdit, ftmPan};
    std::string log;
    bool pressed = false;
    const int steps = int(EnvNumber("SCHEME_GESTURE_STEPS", 1500));
    for (int step = 0; step < steps; ++step) {
        // Modifiers come independently: Shift one step in 6, Ctrl one in 8, double-click one in
        // 25.
        TShiftState shift = 0;
        if (Pick(6) == 0)
            shift |= ssShift;
        if (Pick(8) == 0)
            shift |= ssCtrl;
        if (Pick(25) == 0)
            shift |= ssDouble;
        const TPoint at = SomePoint();
        // Of 1000: press 22%, move 36%, release 18%, key 4%, tool 3%, palette class 5%, undo 3%,
        // redo 1.5%, delete 1%, zoom 1%, paint 1.5%, duplicate 1%, scroll 3%. Presses may repeat
        // without a release in between.
        const int what = Pick(1000);
        if (what < 220) {
            log += "d";
            p.MouseDown(mbLeft, TShiftState(shift | ssLeft), at.X, at.Y);
            pressed = true;
        } else if (what < 580) {
            log += "m";
            // While the test believes a button is held, moves carry ssLeft so that they read as a
            // drag.
            p.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, at.X, at.Y);
        } else if (what < 760) {
            log += "u";
            // ssDouble is dropped on release, so only a press can be a double click.
            p.MouseUp(mbLeft, TShiftState(shift & ~ssDouble), at.X, at.Y);
            pressed = false;
        } else if (what < 800) {
            log += "E";
            // The key pressed is Ctrl one time in 3 and Escape otherwise. A Ctrl release always
            // follows, even after Escape.
            p.KeyDown(Pick(3) == 0 ? Qt::Key_Control : Qt::Key_Escape, shift);
            p.KeyUp(Qt::Key_Control, shift);
        } else if (what < 830) {
            log += "T";
            p.SetToolMode(idleModes[Pick(6)]);
        } else if (what < 880) {
            log += "C";
            // k = 0 (one in 4) clears the palette class, k = 1 picks a line class, and k = 2 or 3
            // picks an element class.
            const int k = Pick(4);
            p.SetCreatingControlClass(k == 0   ? nullptr
                                      : k == 1 ? Lines[size_t(Pick(int(Lines.size())))]
                                               : Elements[size_t(Pick(int(Elements.size())))]);
        } else if (what < 910) {
            log += "Z";
            p.History()->Undo();
        } else if (what < 925) {
            log += "Y";
            p.History()->Redo();
        } else if (what < 935) {
            log += "D";
            p.DeleteSelected();
        } else if (what < 945) {
            log += "z";
            p.SetScale(30 + Pick(300));
        } else if (what < 960) {
            log += "p";
            p.PaintWindow(S.Host.Client);
        } else if (what < 970) {
            log += "M";
            p.Duplicate(Pick(20000) - 10000, Pick(20000) - 10000);
        } else {
            log += "s";
            p.ScrollBy(Pick(200) - 100, Pick(200) - 100);
        }
        // Only between gestures must the history have no open group. Mid-gesture an open group is
        // allowed.
        if (!p.InGesture()) {
            ASSERT_EQ(p.History()->OpenGroup(), nullptr) << "step " << step << " " << log;
        }
    }
    // Release, Escape and the select tool end any gesture still running before the final checks.
    p.MouseUp(mbLeft, 0, 10, 10);
    p.KeyDown(Qt::Key_Escape, 0);
    p.SetToolMode(ftmSelect);
    ASSERT_FALSE(p.InGesture());
    ASSERT_EQ(p.History()->OpenGroup(), nullptr);
    p.PaintWindow(S.Host.Client);

    const QByteArray last = Saved();
    const int lastIndex = p.History()->ActionIndex();
    // More than 10 history actions shows the random input actually changed the document.
    EXPECT_GT(lastIndex, 10) << "the input made too few steps to test much: " << log;
    TRecordingHost otherHost;
    // A separate panel with its own host loads the saved bytes. Its own save must match, ignoring
    // sizes.
    TVxFlexPanel other(&otherHost);
    {
        TMemoryStream stream;
        stream.LoadFromBytes(last);
        auto filer = other.CreateFiler(stream, ppLoad, false);
        other.LoadFromFiler(*filer, 0);
    }
    EXPECT_EQ(FirstDifference(WithoutSizes(SaveBytes(other)), WithoutSizes(last)), "same") << "load: " << log;
    // Undo runs until it fails and must reach `first`. Redo then stops at lastIndex or when it
    // fails, and must give `last` again.
    while (p.History()->Undo()) {}
    EXPECT_EQ(FirstDifference(WithoutSizes(Saved()), WithoutSizes(first)), "same") << "undo: " << log;
    while (p.History()->ActionIndex() < lastIndex && p.History()->Redo()) {}
    EXPECT_EQ(FirstDifference(WithoutSizes(Saved()), WithoutSizes(last)), "same") << "redo: " << log;
}

std::vector<unsigned> Seeds()
{
    // Seeds are consecutive from `first`, so the defaults run seeds 1 and 2.
    const unsigned count = EnvNumber("SCHEME_GESTURE_SEEDS", 2);
    const unsigned first = EnvNumber("SCHEME_GESTURE_FIRST", 1);
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < count; ++i)
        seeds.push_back(first + i);
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SchemeGestureAttackTest, ::testing::ValuesIn(Seeds()));

} // namespace
