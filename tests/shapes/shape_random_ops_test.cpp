// Random sequences of edits on boxes, ellipses and arcs, curves and connectors
// linked between them (moves, turns, deletions, copies, groups, point edits,
// odd property values, undo and redo). After every step an undo followed by a
// redo gives back the same document, and at the end the document saved, loaded
// and saved again gives the same bytes in both forms. The same edits, with
// more that change the object tree from elsewhere (a handler frees any object
// at some notice of an edit), leave the window painting and hit-testing as the
// walk over all objects.
//
// The environment widens a run:
//   RANDOM_OPS_SEEDS=N   runs N seeds (12 by default), from RANDOM_OPS_FIRST=K (1);
//   RANDOM_OPS_ONLY=",0,3,4,"  limits the steps to those numbers (see Step);
//   RANDOM_OPS_ARCS=0    makes whole ellipses only, and no rect step on them.

#include "shape_test_util.h"

#include "platform/scope_guard.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_paint_index.h"

#include <cstdlib>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Arcs unless RANDOM_OPS_ARCS=0.
bool Arcs()
{
    const char* text = std::getenv("RANDOM_OPS_ARCS");
    return !text || std::string(text) != "0";
}

class ShapeRandomOpsTest : public ShapeTest, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 Rng{GetParam()};

    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    int32_t Coord() { return std::uniform_int_distribution<int32_t>(0, 200000)(Rng); }

    std::vector<TFlexControl*> Children()
    {
        const auto& c = Panel.ActiveScheme()->Children();
        return {c.begin(), c.end()};
    }
    TFlexControl* Any()
    {
        const auto c = Children();
        return c.empty() ? nullptr : c[size_t(Pick(int(c.size())))];
    }
    TRect SomeRect()
    {
        const int32_t x = Coord();
        const int32_t y = Coord();
        return {x, y, x + Pick(40000), y + Pick(40000)};
    }
    void SelectSome()
    {
        Panel.UnselectAll();
        for (TFlexControl* c : Children())
            if (Pick(3) == 0)
                Panel.Select(c);
    }
    TFlexConnector* Connect()
    {
        TFlexControl* a = Any();
        TFlexControl* b = Pick(4) == 0 ? a : Any();
        auto* c = TFlexConnector::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        LinkEnd(a, c->LinkAProp);
        LinkEnd(b, c->LinkBProp);
        c->Reroute();
        return c;
    }

    void Step(int op, std::string& log)
    {
        switch (op) {
        case 0:
            log += "box ";
            New<TFlexBox>(SomeRect())->SetRoundness(Pick(3) == 0 ? INT32_MAX : Pick(20000));
            break;
        case 1: {
            log += "ellipse ";
            auto* e = New<TFlexEllipse>(SomeRect());
            const int32_t angle = Pick(2) ? -Pick(1000000) : Pick(1000000);
            e->SetBeginAngle(angle);
            e->SetEndAngle(Arcs() ? angle + 1 + Pick(300000) : angle);
            break;
        }
        case 2: {
            log += "curve ";
            auto* c = New<TFlexCurve>(SomeRect());
            TPointArray p;
            TPointTypeArray t;
            const int n = 2 + Pick(5);
            for (int i = 0; i < n; ++i) {
                p.push_back({Pick(50000), Pick(50000)});
                t.push_back(i + 1 == n ? (Pick(2) ? ptEndNodeClose : ptEndNode) : ptNode);
            }
            c->SetPointsEx(p, t);
            break;
        }
        case 3:
            log += "connector ";
            Connect();
            break;
        case 4:
            log += "move ";
            SelectSome();
            Panel.MoveSelected(Pick(20000) - 10000, Pick(20000) - 10000);
            break;
        case 5: {
            log += "turn ";
            SelectSome();
            TTransformInfo info;
            info.Center = {Coord(), Coord()};
            info.Rotate = 90 * Pick(4);
            info.Mirror = Pick(2) == 0;
            Panel.TransformSelected(info);
            break;
        }
        case 6:
            log += "delete ";
            SelectSome();
            Panel.DeleteSelected();
            break;
        case 7:
            log += "duplicate ";
            SelectSome();
            if (Panel.GetSelectedCount() > 0)
                Panel.Duplicate(5000, 5000);
            break;
        case 8:
            log += "paste ";
            SelectSome();
            if (Panel.GetSelectedCount() > 0 && Panel.CopyToClipboard())
                Panel.PasteFromClipboard();
            break;
        case 9:
            log += "group ";
            SelectSome();
            if (Panel.GetSelectedCount() > 1)
                Panel.Group();
            break;
        case 10:
            log += "ungroup ";
            Panel.UnselectAll();
            for (TFlexControl* c : Children())
                if (c->GetChildCount() > 0)
                    Panel.Select(c);
            Panel.Ungroup();
            break;
        case 11: {
            log += "points ";
            TFlexControl* c = Any();
            if (!c || c->GetPointCount() == 0 || dynamic_cast<TFlexEllipse*>(c))
                break;
            const int i = Pick(c->GetPointCount());
            if (Pick(2))
                c->SetPoint(i, {c->GetPoint(i).X + Pick(20000) - 10000, c->GetPoint(i).Y + Pick(20000) - 10000});
            else if (c->GetPointCount() > 3)
                c->DeletePoint(i);
            else
                c->InsertPoint(i, {Pick(30000), Pick(30000)});
            break;
        }
        case 12: {
            log += "rect ";
            TFlexControl* c = Any();
            if (c && (Arcs() || !dynamic_cast<TFlexEllipse*>(c)))
                c->SetDocRect(
                    Pick(3) == 0 ? TRect{c->GetLeft(), c->GetTop(), c->GetLeft(), c->GetTop() + 1000} : SomeRect());
            break;
        }
        case 13: {
            log += "curvecopy ";
            TFlexControl* c = Any();
            if (c && !dynamic_cast<TFlexCurve*>(c))
                c->CreateCurveControl();
            break;
        }
        case 14:
            log += "undo ";
            for (int k = Pick(4); k >= 0; --k)
                Panel.History()->Undo();
            break;
        case 15:
            log += "redo ";
            for (int k = Pick(4); k >= 0; --k)
                Panel.History()->Redo();
            break;
        default: {
            log += "reroute ";
            for (TFlexControl* c : Children())
                if (auto* conn = dynamic_cast<TFlexConnector*>(c))
                    conn->Reroute();
            break;
        }
        }
        Panel.UnselectAll();
    }
};

TEST_P(ShapeRandomOpsTest, UndoRedoAndSaveLoadGiveTheSameDocument)
{
    std::string log;
    for (int step = 0; step < 80; ++step) {
        static const char* only = std::getenv("RANDOM_OPS_ONLY");
        int op = Pick(17);
        if (only) {
            const std::string set(only);
            while (set.find("," + std::to_string(op) + ",") == std::string::npos)
                op = Pick(17);
        }
        Step(op, log);
        // Undo then redo of the last step gives back the same document (text
        // form: an object that a step forgot to record would show here).
        const QByteArray before = SaveDocumentBytes(Panel, false);
        if (Panel.History()->Undo()) {
            ASSERT_TRUE(Panel.History()->Redo()) << log;
            ASSERT_EQ(DocumentDifference(SaveDocumentBytes(Panel, false), before), "")
                << "LAST " << log.substr(log.size() > 40 ? log.size() - 40 : 0);
        }
        (void)PaintClient();
    }
    for (const bool binary : {false, true}) {
        const QByteArray first = SaveDocumentBytes(Panel, binary);
        TRecordingHost host;
        TFlexPanel other(&host);
        LoadDocumentBytes(other, first);
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(other, binary), first), "")
            << (binary ? "binary " : "text ") << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShapeRandomOpsTest,
    ::testing::Range(
        EnvNumber("RANDOM_OPS_FIRST", 1u), EnvNumber("RANDOM_OPS_FIRST", 1u) + EnvNumber("RANDOM_OPS_SEEDS", 12u)),
    [](const ::testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

// Edits that change the object tree from elsewhere, for the paint test below.
class ShapeRandomPaintTest : public ShapeRandomOpsTest {
protected:
    TFlexGroup* AnyGroup()
    {
        std::vector<TFlexGroup*> groups;
        for (TFlexControl* c : Children())
            if (auto* g = dynamic_cast<TFlexGroup*>(c))
                groups.push_back(g);
        return groups.empty() ? nullptr : groups[size_t(Pick(int(groups.size())))];
    }
    TFlexLayer* AnyLayer() { return Panel.Layers()->GetLayer(Pick(Panel.Layers()->GetChildCount())); }
    TFlexCustomScheme* OtherScheme()
    {
        for (TFlexControl* s : Panel.Schemes()->Children())
            if (s != Panel.ActiveScheme())
                return static_cast<TFlexCustomScheme*>(s);
        return TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    }

    void TreeStep(int op, std::string& log)
    {
        TFlexControl* c = Any();
        switch (op) {
        case 0: {
            // Into a group, or out of one into the scheme.
            TFlexGroup* g = AnyGroup();
            if (g && Pick(2) == 0 && g->GetChildCount() > 0) {
                log += "out-of-group ";
                g->GetChild(Pick(g->GetChildCount()))->SetParent(Panel.ActiveScheme());
            } else if (g && c && c != g) {
                log += "into-group ";
                c->SetParent(g);
            }
            break;
        }
        case 1: {
            TFlexLayers* layers = Panel.Layers();
            switch (Pick(5)) {
            case 0:
                log += "new-layer ";
                layers->NewLayer();
                break;
            case 1:
                log += "set-layer ";
                if (c)
                    c->SetLayer(AnyLayer());
                break;
            case 2: {
                log += "layer-visibility ";
                TFlexLayer* l = AnyLayer();
                l->SetVisible(!l->GetVisible());
                break;
            }
            case 3:
                log += "layer-order ";
                layers->ChangeChildOrder(Pick(layers->GetChildCount()), Pick(layers->GetChildCount()));
                break;
            default:
                if (layers->GetChildCount() > 2) {
                    log += "layer-freed ";
                    TFlexLayer* l = layers->GetLayer(Pick(layers->GetChildCount()));
                    if (l != Panel.ActiveLayer())
                        l->Free();
                }
                break;
            }
            break;
        }
        case 2: {
            TFlexCustomScheme* other = OtherScheme();
            if (c && Pick(2) == 0) {
                log += "to-other-scheme ";
                c->SetParent(other);
            } else {
                log += "switch-scheme ";
                Panel.SetActiveScheme(other);
            }
            break;
        }
        case 3: {
            log += "reload ";
            const QByteArray bytes = SaveDocumentBytes(Panel, Pick(2) == 0);
            if (Pick(2) == 0)
                New<TFlexBox>(SomeRect());
            LoadDocumentBytes(Panel, bytes);
            break;
        }
        case 4: {
            // A handler told of a change frees an object: another one, or the
            // one that changed.
            TFlexControl* victim = Pick(2) == 0 ? c : Any();
            if (!c || !victim)
                break;
            log += victim == c ? "free-self-in-notify " : "free-other-in-notify ";
            bool done = false;
            Panel.OnNotify = [&](TFlexPanel*, TFlexControl* control, TFlexNotify notify) {
                if (!done && control == c && notify == fnRect) {
                    done = true;
                    victim->Free();
                }
            };
            TScopeGuard forget([this] { Panel.OnNotify = nullptr; });
            c->SetLeft(c->GetLeft() + 3000);
            break;
        }
        case 5:
            if (c && !dynamic_cast<TFlexClone*>(c)) {
                log += "clone ";
                auto* clone = TFlexClone::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
                clone->SetSource(c);
                clone->SetDocRect(SomeRect());
            }
            break;
        case 6: {
            // Any handler frees any object of the document (a group's member,
            // a connector, a clone's source) at some notice of an edit step.
            const int edit = 4 + Pick(12);
            const int notice = 1 + Pick(40);
            const int handler = Pick(3);
            log += "free-in-edit(" + std::to_string(edit) + "," + std::to_string(notice) + "," +
                   std::to_string(handler) + ") ";
            int count = 0;
            auto told = [&] {
                if (++count != notice)
                    return;
                std::vector<TFlexControl*> all;
                TPassControlRec rec;
                TFlexControl* root = Panel.Schemes();
                for (TFlexControl* o = BeginControlWalk(root, rec); o; o = NextControlInWalk(rec))
                    if (o != root && o->Parent() != root && !o->HasState(fsDestroying))
                        all.push_back(o);
                EndControlWalk(rec);
                if (!all.empty())
                    all[size_t(Pick(int(all.size())))]->Free();
            };
            TScopeGuard forget([this] { ClearNoticeHandlers(Panel); });
            SetNoticeHandler(Panel, handler, [&](TFlexControl*) { told(); });
            Step(edit, log);
            break;
        }
        default:
            if (Pick(4) == 0) {
                log += "clear ";
                Panel.ClearDocument();
                Panel.NewDocument();
            }
            break;
        }
        Panel.UnselectAll();
    }

    // Paints and hits with the index and by the walk over all objects.
    void ExpectPaintAsPlainWalk(const std::string& log)
    {
        TFlexPaintIndex& index = *Panel.PaintIndex();
        TFlexCustomScheme* scheme = Panel.ActiveScheme();
        ASSERT_TRUE(scheme) << log;
        std::vector<TRect> clips{Host.Client};
        for (int k = 0; k < 3; ++k) {
            const int32_t x = Pick(390), y = Pick(290);
            clips.push_back({x, y, std::min(400, x + 1 + Pick(120)), std::min(300, y + 1 + Pick(90))});
        }
        for (const TRect& clip : clips) {
            const QImage indexed = Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height());
            index.SetEnabled(false);
            const QImage plain = Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height());
            index.SetEnabled(true);
            ASSERT_EQ(indexed, plain) << "clip " << clip.Left << "," << clip.Top << " " << log;
        }
        for (int32_t y = 3; y < 300; y += 11)
            for (int32_t x = 3; x < 400; x += 11) {
                TFlexControl* hit = scheme->FindControlAtPoint(x, y);
                index.SetEnabled(false);
                TFlexControl* plain = scheme->FindControlAtPoint(x, y);
                index.SetEnabled(true);
                ASSERT_EQ(hit, plain) << x << "," << y << " " << log;
            }
    }
};

// The paint index and the list a scheme keeps for its paint follow every
// change of the tree: after each random step (the edits above, undo and redo
// of them, and re-parenting, layers, another scheme, a document loaded over
// this one, an object freed by a handler, clones, a cleared document) the
// window paints and hits as the walk over all objects.
TEST_P(ShapeRandomPaintTest, PaintAndHitFollowEveryStep)
{
    std::string log;
    for (int step = 0; step < 60; ++step) {
        const int op = Pick(25);
        if (op < 17)
            Step(op, log);
        else
            TreeStep(op - 17, log);
        // The index is asked before and after the undo and redo of the step.
        ExpectPaintAsPlainWalk(log);
        if (Pick(3) == 0 && Panel.History()->Undo()) {
            ExpectPaintAsPlainWalk(log + "(undone) ");
            Panel.History()->Redo();
        }
        ExpectPaintAsPlainWalk(log + "(redone) ");
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShapeRandomPaintTest,
    ::testing::Range(
        EnvNumber("RANDOM_OPS_FIRST", 1u), EnvNumber("RANDOM_OPS_FIRST", 1u) + EnvNumber("RANDOM_OPS_SEEDS", 12u)),
    [](const ::testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

} // namespace
