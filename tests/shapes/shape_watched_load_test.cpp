// A document loaded (or pasted) into a panel that someone watches - handlers
// of the panel, its notify link, a selection, a point edit, a recording
// history - ends as the same document as one loaded where nothing watches
// (loading skips work when no one can see it), in both stored forms. The
// documents hold every container kind: layers of every state, two schemes one
// referencing the other, groups nested deep with connectors inside and across
// them, clones, texts, curves and children on no layer of their own. The same
// documents, cut short or damaged, load whole or not at all.

#include "shape_test_util.h"

#include "platform/exceptions.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_text.h"
#include "shapes/shape_classes.h"
#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/notify_link.h"

#include <random>
#include <string>
#include <tuple>

using namespace varnex;
using namespace varnex::test;

namespace {

class TDocumentBuilder {
public:
    TDocumentBuilder(TFlexPanel& panel, unsigned seed) : Panel(panel), Rng(seed) {}

    void Build()
    {
        TFlexLayers* layers = Panel.Layers();
        TFlexLayer* plain = Panel.ActiveLayer();
        TFlexLayer* hidden = layers->NewLayer();
        hidden->SetVisible(false);
        TFlexLayer* fixed = layers->NewLayer();
        TFlexLayer* unselectable = layers->NewLayer();
        unselectable->SetSelectable(false);
        TFlexLayer* unmoveable = layers->NewLayer();
        unmoveable->SetMoveable(false);
        unmoveable->SetResizable(false);
        Layers = {plain, hidden, fixed, unselectable, unmoveable};

        TFlexCustomScheme* main = Panel.ActiveScheme();
        auto* other = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
        other->SetName(QStringLiteral("Other"));
        Fill(other, 6);
        Fill(main, 14);
        // Objects that show the other scheme.
        for (int i = 0; i < 2; ++i) {
            TFlexControl* c = New<TFlexBox>(main);
            c->SetReference(other);
        }
        // Groups nested deep: each level groups what the last one made with a new box.
        TFlexControl* inner = nullptr;
        for (int depth = 0; depth < 5; ++depth) {
            Panel.UnselectAll();
            TFlexControl* a = inner ? inner : New<TFlexBox>(main);
            TFlexControl* b = New<TFlexEllipse>(main);
            TFlexControl* link = Connect(main, a, b);
            Panel.Select(a);
            Panel.Select(b);
            Panel.Select(link);
            if (TFlexControl* g = Panel.Group())
                inner = g;
        }
        Panel.UnselectAll();
        // A connector from inside the nest to an outer object.
        if (inner && inner->GetChildCount() > 0)
            Connect(main, inner->GetChild(0), Any(main));
        // Clones of objects of both schemes.
        for (TFlexControl* source : {Any(main), Any(other), inner}) {
            if (!source || dynamic_cast<TFlexClone*>(source))
                continue;
            auto* clone = TFlexClone::Create(&Panel, main, Layers[size_t(Pick(int(Layers.size())))]);
            clone->SetSource(source);
            clone->SetDocRect(SomeRect());
        }
        // Objects on the read-only layer last: nothing can change them after.
        for (TFlexControl* c : main->Children())
            if (Pick(6) == 0 && c->Layer() == plain)
                c->SetLayer(fixed);
        fixed->SetReadOnly(true);
    }

private:
    TFlexPanel& Panel;
    std::mt19937 Rng;
    std::vector<TFlexLayer*> Layers;

    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    TRect SomeRect()
    {
        const int32_t x = Pick(200000), y = Pick(200000);
        return {x, y, x + 1000 + Pick(40000), y + 1000 + Pick(40000)};
    }
    TFlexLayer* SomeLayer() { return Layers[size_t(Pick(3) == 0 ? Pick(int(Layers.size()) - 1) : 0)]; }
    template <class T>
    T* New(TFlexControl* scheme)
    {
        auto* c = T::Create(&Panel, scheme, SomeLayer());
        c->SetDocRect(SomeRect());
        return c;
    }
    TFlexControl* Any(TFlexControl* scheme)
    {
        const auto& c = scheme->Children();
        return c.empty() ? nullptr : c[size_t(Pick(int(c.size())))];
    }
    TFlexControl* Connect(TFlexControl* scheme, TFlexControl* a, TFlexControl* b)
    {
        auto* c = TFlexConnector::Create(&Panel, scheme, Layers[0]);
        LinkEnd(a, c->LinkAProp);
        LinkEnd(b, c->LinkBProp);
        c->Reroute();
        return c;
    }
    void Fill(TFlexControl* scheme, int count)
    {
        for (int i = 0; i < count; ++i) {
            switch (Pick(5)) {
            case 0: New<TFlexBox>(scheme)->SetRoundness(Pick(5000)); break;
            case 1: New<TFlexEllipse>(scheme); break;
            case 2: {
                auto* t = New<TFlexText>(scheme);
                t->SetText(QStringLiteral("Feeder %1\nline two").arg(i));
                t->SetAutoSize(Pick(2) == 0);
                break;
            }
            case 3: {
                auto* c = New<TFlexCurve>(scheme);
                TPointArray p;
                TPointTypeArray t;
                for (int k = 0; k < 4; ++k) {
                    p.push_back({Pick(30000), Pick(30000)});
                    t.push_back(k == 3 ? ptEndNode : ptNode);
                }
                c->SetPointsEx(p, t);
                break;
            }
            default: Connect(scheme, Any(scheme), Any(scheme)); break;
            }
        }
    }
};

// Who watches the panel the document is loaded into (the walker reads the
// whole document at every notice of each kind).
enum TWatch { wNotify, wPropChanged, wPropBefore, wNotifyLink, wAll, wWalk };

const char* WatchName(int watch)
{
    static const char* const names[] = {
        "OnNotify", "OnPropChanged", "OnPropBeforeChanged", "NotifyLink", "All", "Walker"};
    return names[watch];
}

class ShapeWatchedLoadTest : public ::testing::TestWithParam<std::tuple<int, unsigned>> {
protected:
    ShapeWatchedLoadTest()
    {
        RegisterTestControlClasses();
        RegisterShapeClasses();
    }

    // Before the panels: their handlers use these until the panels are gone.
    int Notices = 0;
    std::vector<std::pair<uint32_t, TFlexNotify>> Notified;
    TRecordingHost QuietHost;
    TFlexPanel Quiet{&QuietHost};
    TRecordingHost WatchedHost;
    TFlexPanel Watched{&WatchedHost};

    void Watch()
    {
        const int watch = std::get<0>(GetParam());
        if (watch == wNotify || watch == wAll)
            Watched.OnNotify = [this](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
                Notified.emplace_back(c ? c->GetID() : 0, n);
            };
        if (watch == wPropChanged || watch == wAll)
            Watched.OnPropChanged = [this](TFlexPanel*, TFlexControl*, TCustomProp*) { ++Notices; };
        if (watch == wPropBefore || watch == wAll)
            Watched.OnPropBeforeChanged = [this](TFlexPanel*, TFlexControl*, TCustomProp*) { ++Notices; };
        if (watch == wNotifyLink || watch == wAll)
            Watched.NotifyLink()->OnNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { ++Notices; };
        if (watch == wWalk) {
            Watched.OnNotify = [this](TFlexPanel*, TFlexControl*, TFlexNotify) { WalkDocument(); };
            Watched.OnPropChanged = [this](TFlexPanel*, TFlexControl*, TCustomProp*) { WalkDocument(); };
            Watched.OnPropBeforeChanged = [this](TFlexPanel*, TFlexControl*, TCustomProp*) { WalkDocument(); };
            Watched.NotifyLink()->OnNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) {
                WalkDocument();
            };
        }
    }
    // Reads what a view of the document shows of every object: names, places,
    // layers and what connectors and clones refer to.
    void WalkDocument()
    {
        for (TFlexControl* root :
            {static_cast<TFlexControl*>(Watched.Schemes()), static_cast<TFlexControl*>(Watched.Layers())}) {
            if (!root)
                continue;
            TPassControlRec rec;
            for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec)) {
                const TRect r = c->GetDocRect();
                Notices += int(c->GetName().size() + c->GetID() + (r.Left ^ r.Bottom) % 3);
                if (c->Layer())
                    Notices += int(c->Layer()->GetName().size());
                if (c->GetParentScheme())
                    Notices += c->GetParentScheme()->GetChildCount();
                if (auto* link = dynamic_cast<TFlexConnector*>(c))
                    for (TLinkPointProp* end : {link->LinkAProp, link->LinkBProp})
                        if (TFlexControl* to = end->LinkedControl())
                            Notices += int(to->GetName().size()) + to->GetLinkCount();
                if (auto* clone = dynamic_cast<TFlexClone*>(c))
                    if (TFlexControl* source = clone->GetSource())
                        Notices += int(source->GetName().size());
            }
            EndControlWalk(rec);
        }
    }
    // An object of the watched panel selected and under point edit.
    void SelectSomething(TFlexPanel& panel)
    {
        auto* curve = TFlexCurve::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
        curve->SetDocRect({0, 0, 20000, 20000});
        panel.UnselectAll();
        panel.Select(curve);
        panel.SetEditPointControl(curve);
    }
};

TEST_P(ShapeWatchedLoadTest, WatchedPanelLoadsAndPastesTheSameDocument)
{
    TRecordingHost sourceHost;
    TFlexPanel source(&sourceHost);
    TDocumentBuilder(source, std::get<1>(GetParam())).Build();
    Watch();
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray bytes = SaveDocumentBytes(source, binary);
        SelectSomething(Watched);
        LoadDocumentBytes(Quiet, bytes);
        LoadDocumentBytes(Watched, bytes);
        EXPECT_FALSE(Watched.Modified);
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Quiet, binary), bytes), "");
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Watched, binary), bytes), "");

        // A paste of part of the document into each, with a selection in the watched one.
        source.UnselectAll();
        for (TFlexControl* c : source.ActiveScheme()->Children())
            if (c->GetID() % 3 == 0)
                source.Select(c);
        source.SaveAsBinary = binary;
        ASSERT_TRUE(source.CopyToClipboard());
        QuietHost.Clipboard = sourceHost.Clipboard;
        WatchedHost.Clipboard = sourceHost.Clipboard;
        SelectSomething(Quiet);
        SelectSomething(Watched);
        QuietHost.Invalidated.clear();
        WatchedHost.Invalidated.clear();
        ASSERT_TRUE(Quiet.PasteFromClipboard());
        ASSERT_TRUE(Watched.PasteFromClipboard());
        EXPECT_GT(Quiet.GetSelectedCount(), 0);
        EXPECT_EQ(Quiet.GetSelectedCount(), Watched.GetSelectedCount());
        // Every pasted object of the active scheme was repainted where it lies.
        for (TFlexPanel* panel : {&Quiet, &Watched}) {
            const auto& invalidated = panel == &Quiet ? QuietHost.Invalidated : WatchedHost.Invalidated;
            for (int i = 0; i < panel->GetSelectedCount(); ++i) {
                TFlexControl* c = panel->GetSelected(i);
                const TRect r = panel->DocToClientRect(c->GetDocRect());
                EXPECT_TRUE(std::any_of(
                    invalidated.begin(), invalidated.end(), [&](const TRect& x) { return IntersectRect(x, r) == r; }))
                    << (panel == &Quiet ? "quiet " : "watched ") << c->GetName().toStdString() << " at " << r.Left
                    << "," << r.Top << "," << r.Right << "," << r.Bottom;
            }
        }
        const QByteArray pasted = SaveDocumentBytes(Quiet, binary);
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Watched, binary), pasted), "");
        // Undone and redone alike.
        ASSERT_TRUE(Quiet.History()->Undo());
        ASSERT_TRUE(Watched.History()->Undo());
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Watched, binary), SaveDocumentBytes(Quiet, binary)), "");
        ASSERT_TRUE(Quiet.History()->Redo());
        ASSERT_TRUE(Watched.History()->Redo());
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Watched, binary), pasted), "");
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Quiet, binary), pasted), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Watchers, ShapeWatchedLoadTest,
    ::testing::Combine(::testing::Range(0, 6), ::testing::Values(1u, 2u, 3u)),
    [](const ::testing::TestParamInfo<std::tuple<int, unsigned>>& info) {
        return std::string(WatchName(std::get<0>(info.param))) + "Seed" + std::to_string(std::get<1>(info.param));
    });

} // namespace

// The notices a panel's OnNotify hears of a load or a paste do not depend on
// whether a property handler watches too (with one, loading takes its full path).
class ShapeLoadNoticesTest : public ::testing::TestWithParam<unsigned> {
protected:
    ShapeLoadNoticesTest()
    {
        RegisterTestControlClasses();
        RegisterShapeClasses();
    }
    using TNotices = std::vector<std::pair<uint32_t, int>>;
    TNotices Heard[2];
    TRecordingHost Hosts[2];
    TFlexPanel Panels[2]{TFlexPanel{&Hosts[0]}, TFlexPanel{&Hosts[1]}};
};

std::string Show(const std::vector<std::pair<uint32_t, int>>& notices)
{
    std::string s;
    for (const auto& [id, n] : notices)
        s += std::to_string(id) + ":" + std::to_string(n) + " ";
    return s;
}

TEST_P(ShapeLoadNoticesTest, OnNotifyHearsTheSameWithOrWithoutPropertyHandlers)
{
    TRecordingHost sourceHost;
    TFlexPanel source(&sourceHost);
    TDocumentBuilder(source, GetParam()).Build();
    for (int i = 0; i < 2; ++i)
        Panels[i].OnNotify = [this, i](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
            Heard[i].emplace_back(c ? c->GetID() : 0, int(n));
        };
    Panels[1].OnPropChanged = [](TFlexPanel*, TFlexControl*, TCustomProp*) {};
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray bytes = SaveDocumentBytes(source, binary);
        for (int i = 0; i < 2; ++i) {
            Heard[i].clear();
            LoadDocumentBytes(Panels[i], bytes);
        }
        EXPECT_EQ(Show(Heard[0]), Show(Heard[1]));
        source.UnselectAll();
        for (TFlexControl* c : source.ActiveScheme()->Children())
            if (c->GetID() % 2 == 0)
                source.Select(c);
        source.SaveAsBinary = binary;
        ASSERT_TRUE(source.CopyToClipboard());
        for (int i = 0; i < 2; ++i) {
            Hosts[i].Clipboard = sourceHost.Clipboard;
            Heard[i].clear();
            ASSERT_TRUE(Panels[i].PasteFromClipboard());
        }
        EXPECT_EQ(Show(Heard[0]), Show(Heard[1]));
        EXPECT_EQ(DocumentDifference(SaveDocumentBytes(Panels[0], binary), SaveDocumentBytes(Panels[1], binary)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShapeLoadNoticesTest, ::testing::Values(1u, 2u, 3u),
    [](const ::testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

// A document of every container kind, cut short (text at every line end,
// binary every few bytes) or with one bit flipped every few bytes, loads whole
// or raises; one panel takes every damaged stream in turn. After a raise it
// holds a new empty document that is usable; a document taken whole saves and
// loads again, and a move of all its objects is undone and redone. The damaged
// streams of a form are dealt out over DamagedSlices tests (stream n to slice
// n % DamagedSlices), so that the test shards share them.
constexpr int DamagedSlices = 6;

class ShapeDamagedDocumentTest : public ::testing::TestWithParam<std::tuple<bool, int>> {
protected:
    ShapeDamagedDocumentTest()
    {
        RegisterTestControlClasses();
        RegisterShapeClasses();
    }
};

TEST_P(ShapeDamagedDocumentTest, LoadsWholeOrRaisesAndLeavesAUsablePanel)
{
    const auto [binary, slice] = GetParam();
    TRecordingHost sourceHost;
    TFlexPanel source(&sourceHost);
    TDocumentBuilder(source, 2).Build();
    const QByteArray whole = SaveDocumentBytes(source, binary);
    std::vector<QByteArray> damaged;
    for (qsizetype i = 0; i < whole.size(); i += binary ? 11 : 1)
        if (binary || whole[i] == '\n')
            damaged.push_back(whole.left(binary ? i : i + 1));
    for (qsizetype i = 0; i < whole.size(); i += binary ? 23 : 29) {
        QByteArray bytes = whole;
        bytes[i] = char(bytes[i] ^ (1 << (i % 8)));
        damaged.push_back(bytes);
    }
    TRecordingHost host;
    TFlexPanel target(&host);
    int raised = 0;
    for (size_t n = size_t(slice); n < damaged.size(); n += DamagedSlices) {
        SCOPED_TRACE(testing::Message() << "stream " << n << " of " << damaged[n].size() << " bytes");
        try {
            LoadDocumentBytes(target, damaged[n]);
        } catch (const Exception& e) {
            ++raised;
            EXPECT_FALSE(e.Message().isEmpty());
            ASSERT_EQ(target.Schemes()->GetChildCount(), 1);
            EXPECT_EQ(target.ActiveScheme()->GetChildCount(), 0);
            EXPECT_EQ(target.Layers()->GetChildCount(), 1);
            EXPECT_FALSE(target.IsLoading());
            EXPECT_FALSE(target.IsSelectionUpdating());
            EXPECT_EQ(target.History()->State(), hsIdle);
            auto* box = TFlexBox::Create(&target, target.ActiveScheme(), target.ActiveLayer());
            EXPECT_NE(box->GetID(), 0u);
            EXPECT_TRUE(target.History()->Undo());
            continue;
        }
        EXPECT_FALSE(target.IsLoading());
        EXPECT_EQ(target.History()->GetActionCount(), 0);
        TRecordingHost copyHost;
        TFlexPanel copy(&copyHost);
        LoadDocumentBytes(copy, SaveDocumentBytes(target, binary));
        if (!target.ActiveScheme())
            continue;
        const int objects = target.ActiveScheme()->GetChildCount();
        target.UnselectAll();
        for (TFlexControl* c : target.ActiveScheme()->Children())
            target.Select(c);
        target.MoveSelected(1000, 2000);
        target.UnselectAll();
        while (target.History()->Undo()) {}
        while (target.History()->Redo()) {}
        EXPECT_EQ(target.History()->State(), hsIdle);
        EXPECT_EQ(target.ActiveScheme()->GetChildCount(), objects);
    }
    EXPECT_GT(raised, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, ShapeDamagedDocumentTest,
    ::testing::Combine(::testing::Bool(), ::testing::Range(0, DamagedSlices)),
    [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
        return std::string(std::get<0>(info.param) ? "Binary" : "Text") + "Slice" +
               std::to_string(std::get<1>(info.param));
    });
