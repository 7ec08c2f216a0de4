// Random sequences of edits on boxes, ellipses and arcs, curves and connectors
// linked between them (moves, turns, deletions, copies, groups, point edits,
// odd property values, undo and redo). After every step an undo followed by a
// redo gives back the same document, and at the end the document saved, loaded
// and saved again gives the same bytes in both forms.
//
// The environment widens a run:
//   RANDOM_OPS_SEEDS=N   runs N seeds (12 by default), from RANDOM_OPS_FIRST=K (1);
//   RANDOM_OPS_ONLY=",0,3,4,"  limits the steps to those numbers (see Step);
//   RANDOM_OPS_ARCS=0    makes whole ellipses only, and no rect step on them.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_history.h"

#include <cstdlib>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Empty when the two saved documents are equal, else the first lines that differ.
std::string Difference(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return {};
    const QList<QByteArray> x = a.split('\n');
    const QList<QByteArray> y = b.split('\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QByteArray l = i < x.size() ? x[i].trimmed() : QByteArray("<end>");
        const QByteArray r = i < y.size() ? y[i].trimmed() : QByteArray("<end>");
        if (l != r) {
            std::string ctx;
            for (qsizetype k = std::max<qsizetype>(0, i - 6); k < i; ++k)
                ctx += x[k].trimmed().toStdString() + " | ";
            return "line " + std::to_string(i) + " [" + ctx + "]: " + l.left(200).toStdString() + "  vs  " +
                   r.left(200).toStdString();
        }
    }
    return "sizes differ";
}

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
        auto end = [](TFlexControl* to, TLinkPointProp* link) {
            if (!to || to->GetLinkPointCount() <= 0)
                return;
            const TPoint p = to->GetLinkPoint(0);
            const TRect r = to->GetDocRect();
            link->SetLinkPoint({r.Left + p.X, r.Top + p.Y});
            link->SetLinkedControl(to);
        };
        end(a, c->LinkAProp);
        end(b, c->LinkBProp);
        c->Reroute();
        return c;
    }

    void Step(int op, std::string& log)
    {
        switch (op) {
        case 0: log += "box "; New<TFlexBox>(SomeRect())->SetRoundness(Pick(3) == 0 ? INT32_MAX : Pick(20000)); break;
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
        case 3: log += "connector "; Connect(); break;
        case 4: log += "move "; SelectSome(); Panel.MoveSelected(Pick(20000) - 10000, Pick(20000) - 10000); break;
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
        case 6: log += "delete "; SelectSome(); Panel.DeleteSelected(); break;
        case 7: log += "duplicate "; SelectSome(); if (Panel.GetSelectedCount() > 0) Panel.Duplicate(5000, 5000); break;
        case 8:
            log += "paste ";
            SelectSome();
            if (Panel.GetSelectedCount() > 0 && Panel.CopyToClipboard())
                Panel.PasteFromClipboard();
            break;
        case 9: log += "group "; SelectSome(); if (Panel.GetSelectedCount() > 1) Panel.Group(); break;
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
                c->SetDocRect(Pick(3) == 0 ? TRect{c->GetLeft(), c->GetTop(), c->GetLeft(), c->GetTop() + 1000}
                                           : SomeRect());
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
            ASSERT_EQ(Difference(SaveDocumentBytes(Panel, false), before), "") << "LAST " << log.substr(log.size() > 40 ? log.size() - 40 : 0);
        }
        (void)PaintClient();
    }
    for (const bool binary : {false, true}) {
        const QByteArray first = SaveDocumentBytes(Panel, binary);
        TRecordingHost host;
        TFlexPanel other(&host);
        LoadDocumentBytes(other, first);
        EXPECT_EQ(Difference(SaveDocumentBytes(other, binary), first), "") << (binary ? "binary " : "text ") << log;
    }
}

unsigned EnvNumber(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    const unsigned long value = text ? std::strtoul(text, nullptr, 10) : 0;
    return value > 0 && value < 1000000 ? static_cast<unsigned>(value) : fallback;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShapeRandomOpsTest,
                         ::testing::Range(EnvNumber("RANDOM_OPS_FIRST", 1u),
                                          EnvNumber("RANDOM_OPS_FIRST", 1u) + EnvNumber("RANDOM_OPS_SEEDS", 12u)),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

} // namespace
