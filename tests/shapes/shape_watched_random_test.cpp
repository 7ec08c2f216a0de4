// The same random sequence of document edits - new shapes, connectors,
// groups, clones, references to another scheme, layer changes, moves,
// deletions, duplicates, copy and paste, undo and redo, the document reloaded
// from either stored form, cleared and renewed - run on a panel nothing
// watches and on one watched by handlers of every kind and a notify link
// gives the same document after every step (work a load or an edit skips
// when no one watches must not change what it makes), and the history of
// both holds the same steps. After every step an undo and a redo give the
// same document again.

#include "shape_test_util.h"

#include "platform/scope_guard.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_text.h"
#include "shapes/shape_classes.h"
#include "vector/flex_clone.h"
#include "vector/flex_history.h"
#include "vector/notify_link.h"

#include <cstdlib>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// The document in the text form, whatever form the panel saves in.
QByteArray DocumentText(TFlexPanel& panel)
{
    // SaveAsBinary is held false only while this save runs, so the random format that the paste
    // step leaves on the panel does not change what is compared. The false argument to
    // SaveDocumentBytes also asks for the text form.
    TValueRestorer<bool> text(panel.SaveAsBinary, false);
    return SaveDocumentBytes(panel, false);
}

// Records one step: the edit's name, the document text, the number of history actions, the history
// position and the selection count. The test compares every field between the quiet run and the
// watched run.
struct TStepResult {
    std::string Op;
    QByteArray Document;
    int Steps = 0;
    int Position = 0;
    int Selected = 0;
};

// Every choice comes from one mt19937 seeded with the test parameter. Two editors with the same
// seed make the same choices only while their panels stay alike, because Any and SelectSome draw
// once per child. A difference in the documents therefore also shows up as a difference in the
// later ops.
class TRandomEditor {
public:
    TRandomEditor(TFlexPanel& panel, TRecordingHost& host, unsigned seed) : Panel(panel), Host(host), Rng(seed) {}

    // Returns the name of the edit it tried. When a precondition fails it returns "nothing", but
    // any Pick calls already made still advance the generator, in both runs alike.
    std::string Step()
    {
        // Pick(26) gives 0 to 25. Cases 0 to 24 are listed and 25 falls to the default "tag" case.
        switch (Pick(26)) {
        case 0: New<TFlexBox>(); return "box";
        case 1: New<TFlexEllipse>(); return "ellipse";
        case 2: {
            auto* t = New<TFlexText>();
            // New returns null when the active layer cannot take a shape, and then no text is set.
            if (t)
                t->SetText(QStringLiteral("line %1\nsecond").arg(Pick(100)));
            return "text";
        }
        case 3: Connect(); return "connector";
        case 4:
            SelectSome();
            // Each offset lies in -10000..9999 document units.
            Panel.MoveSelected(Pick(20000) - 10000, Pick(20000) - 10000);
            return "move";
        case 5:
            SelectSome();
            Panel.DeleteSelected();
            return "delete";
        case 6:
            SelectSome();
            // The copies are placed 3000 units right and down from the originals.
            Panel.Duplicate(3000, 3000);
            return "duplicate";
        case 7:
            SelectSome();
            // The clipboard form is picked at random here and stays set on the panel after the
            // step. DocumentText forces text only for its own save.
            Panel.SaveAsBinary = Pick(2) == 0;
            if (Panel.CopyToClipboard()) {
                // Half the time the selection changes between copy and paste.
                if (Pick(2) == 0)
                    SelectSome();
                Panel.PasteFromClipboard();
            }
            return "paste";
        case 8:
            SelectSome();
            Panel.Group();
            return "group";
        case 9:
            SelectSome();
            Panel.Ungroup();
            return "ungroup";
        case 10:
            // k runs from Pick(4) down to 0, so 1 to 4 undos are made. Undo calls past the start
            // of the history are still made.
            for (int k = Pick(4); k >= 0; --k)
                Panel.History()->Undo();
            return "undo";
        case 11:
            for (int k = Pick(4); k >= 0; --k)
                Panel.History()->Redo();
            return "redo";
        case 12: {
            // Half the time nothing is reloaded. Otherwise the document is saved in a random form,
            // a new selection is made, and the bytes are loaded back over it.
            if (Pick(2) != 0)
                return "nothing";
            const QByteArray bytes = SaveDocumentBytes(Panel, Pick(2) == 0);
            SelectSome();
            LoadDocumentBytes(Panel, bytes);
            return "reload";
        }
        case 13:
            // A clear happens on only one draw in six, so most runs keep building up a document.
            if (Pick(6) != 0)
                return "nothing";
            SelectSome();
            Panel.ClearDocument();
            Panel.NewDocument();
            return "clear";
        case 14:
            // The layer may be the one the control is already on.
            if (TFlexControl* c = Any())
                c->SetLayer(AnyLayer());
            return "set-layer";
        case 15: {
            TFlexLayer* layer = AnyLayer();
            switch (Pick(4)) {
            case 0: Panel.Layers()->NewLayer(); break;
            // A read-only, unselectable or unmovable layer makes ActiveLayerWritable false, so
            // later creates and clones on it are skipped.
            case 1: layer->SetReadOnly(!layer->GetReadOnly()); break;
            case 2: layer->SetSelectable(!layer->GetSelectable()); break;
            default: layer->SetMoveable(!layer->GetMoveable()); break;
            }
            return "layer";
        }
        case 16:
            // OtherScheme creates a new scheme when there is only one, so this step can add
            // schemes.
            if (TFlexControl* c = Any())
                c->SetReference(OtherScheme());
            return "reference";
        case 17: {
            TFlexControl* source = Any();
            // A clone needs a source in the active scheme and a layer that new objects may go on.
            if (!source || !ActiveLayerWritable())
                return "nothing";
            auto* clone = TFlexClone::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
            clone->SetSource(source);
            clone->SetDocRect(SomeRect());
            return "clone";
        }
        case 18:
            if (TFlexControl* c = Any())
                c->SetName(QStringLiteral("n%1").arg(Pick(5)));
            return "rename";
        case 19:
            // At least one layer is always left.
            if (Panel.Layers()->GetChildCount() < 2)
                return "nothing";
            AnyLayer()->Free();
            return "free-layer";
        case 20: {
            // With two or more schemes present, OtherScheme returns an existing one here and never
            // creates one.
            if (Panel.Schemes()->GetChildCount() < 2 || Pick(2) == 0)
                return "nothing";
            TFlexCustomScheme* other = OtherScheme();
            if (Pick(2) == 0) {
                Panel.SetActiveScheme(other);
                return "switch-scheme";
            }
            other->Free();
            return "free-scheme";
        }
        case 21: {
            SelectSome();
            TTransformInfo info;
            // The centre lies in 0..199999 on each axis, the turn is 0, 90, 180 or 270, and the
            // mirror is set half the time.
            info.Center = {Pick(200000), Pick(200000)};
            info.Rotate = 90 * Pick(4);
            info.Mirror = Pick(2) == 0;
            Panel.TransformSelected(info);
            return "turn";
        }
        case 22: {
            TFlexControl* c = Any();
            // Controls without points are skipped.
            if (!c || c->GetPointCount() == 0)
                return "nothing";
            // The control is made the only selection and the point-edit control before one random
            // point moves by -10000..9999 on each axis.
            Panel.UnselectAll();
            Panel.Select(c);
            Panel.SetEditPointControl(c);
            const int i = Pick(c->GetPointCount());
            c->SetPoint(i, {c->GetPoint(i).X + Pick(20000) - 10000, c->GetPoint(i).Y + Pick(20000) - 10000});
            return "point";
        }
        case 23:
            // The control moves into another scheme, possibly one created just now.
            if (TFlexControl* c = Any())
                c->SetParent(OtherScheme());
            return "to-other-scheme";
        case 24:
            // An ID typed in: a free one or one taken.
            if (TFlexControl* c = Any())
                c->SetID(uint32_t(1 + Pick(40)));
            return "set-id";
        default:
            if (TFlexControl* c = Any()) {
                // The tag lies in 0..99, and the hint is one of ten strings.
                c->SetTag(Pick(100));
                c->SetHint(QStringLiteral("hint %1").arg(Pick(10)));
            }
            return "tag";
        }
    }

private:
    TFlexPanel& Panel;
    TRecordingHost& Host;
    std::mt19937 Rng;

    // Returns a uniform value in 0..n-1. For n <= 0 it returns 0 without drawing, so the generator
    // does not advance.
    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    TRect SomeRect()
    {
        const int32_t x = Pick(200000), y = Pick(200000);
        // The rectangle is 1000 to 40999 units wide and high. For example, x = 500 gives a right
        // edge between 1500 and 41499.
        return {x, y, x + 1000 + Pick(40000), y + 1000 + Pick(40000)};
    }
    bool ActiveLayerWritable()
    {
        TFlexLayer* l = Panel.ActiveLayer();
        // All five checks must pass. A hidden, read-only, unselectable or unmovable layer, or no
        // active scheme, makes new shapes and clones skip.
        return Panel.ActiveScheme() && l && l->GetVisible() && l->GetSelectable() && !l->GetReadOnly() &&
               l->GetMoveable();
    }
    template <class T>
    T* New()
    {
        if (!ActiveLayerWritable())
            return nullptr;
        // The control is made at 0,0 and then given a random rectangle. The cast holds because the
        // class passed is that of T.
        auto* c = static_cast<T*>(Panel.CreateControl(ControlClassOf<T>(), 0, 0));
        c->SetDocRect(SomeRect());
        return c;
    }
    std::vector<TFlexControl*> Children()
    {
        if (!Panel.ActiveScheme())
            return {};
        // The children are copied, so callers get a list that does not change while they select or
        // edit.
        const auto& c = Panel.ActiveScheme()->Children();
        return {c.begin(), c.end()};
    }
    TFlexControl* Any()
    {
        const auto c = Children();
        // One draw is made when there are children and none when the list is empty.
        return c.empty() ? nullptr : c[size_t(Pick(int(c.size())))];
    }
    // Any layer may be returned, including the active one.
    TFlexLayer* AnyLayer() { return Panel.Layers()->GetLayer(Pick(Panel.Layers()->GetChildCount())); }
    TFlexCustomScheme* OtherScheme()
    {
        // The first scheme that is not active is returned. When there is none, a new scheme is
        // created under the panel's schemes.
        for (TFlexControl* s : Panel.Schemes()->Children())
            if (s != Panel.ActiveScheme())
                return static_cast<TFlexCustomScheme*>(s);
        return TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    }
    void SelectSome()
    {
        Panel.UnselectAll();
        for (TFlexControl* c : Children())
            if (Pick(3) == 0)
                Panel.Select(c);
    }
    void Connect()
    {
        // Both ends are picked before the connector exists, so neither can be the connector
        // itself. They may be null or the same control.
        TFlexControl* a = Any();
        TFlexControl* b = Any();
        auto* c = New<TFlexConnector>();
        if (!c)
            return;
        LinkEnd(a, c->LinkAProp);
        LinkEnd(b, c->LinkBProp);
        // The route is recomputed once both ends are linked.
        c->Reroute();
    }
};

class ShapeWatchedRandomTest : public ::testing::TestWithParam<unsigned> {
protected:
    ShapeWatchedRandomTest()
    {
        // The control classes are registered before each test, so CreateControl and loading can
        // find them.
        RegisterTestControlClasses();
        RegisterShapeClasses();
    }
    static constexpr int StepCount = 120;

    std::vector<TStepResult> Run(bool watched)
    {
        // The handlers only count notices. Setting them is what makes this panel watched.
        int notices = 0;
        TRecordingHost host;
        TFlexPanel panel(&host);
        if (watched) {
            panel.OnNotify = [&notices](TFlexPanel*, TFlexControl*, TFlexNotify) { ++notices; };
            panel.OnPropBeforeChanged = [&notices](TFlexPanel*, TFlexControl*, TCustomProp*) { ++notices; };
            panel.OnPropChanged = [&notices](TFlexPanel*, TFlexControl*, TCustomProp*) { ++notices; };
            // The notify link gets a handler as well, so link notifications are also sent in the
            // watched run.
            panel.NotifyLink()->OnNotify = [&notices](
                                               TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { ++notices; };
        }
        // Both runs use the same seed, so they make the same draws while their documents agree.
        TRandomEditor editor(panel, host, GetParam());
        std::vector<TStepResult> results;
        for (int i = 0; i < StepCount; ++i) {
            TStepResult r;
            r.Op = editor.Step();
            r.Document = DocumentText(panel);
            // The last step undone and redone gives the same document.
            if (panel.History()->Undo()) {
                EXPECT_TRUE(panel.History()->Redo()) << i << " " << r.Op;
                EXPECT_EQ(DocumentText(panel).toStdString(), r.Document.toStdString())
                    << "step " << i << " " << r.Op << (watched ? " watched" : " quiet");
                // The run stops at the first failure and returns the results so far. The test
                // checks HasFailure and ends.
                if (HasFailure())
                    return results;
            }
            // The history and selection are read after the undo and redo, so they reflect the
            // state after the round trip.
            r.Steps = panel.History()->GetActionCount();
            r.Position = panel.History()->ActionIndex();
            r.Selected = panel.GetSelectedCount();
            results.push_back(std::move(r));
        }
        // The panel handlers are cleared before the panel is destroyed at the end of this scope.
        // The notify link handler stays set.
        panel.OnNotify = nullptr;
        panel.OnPropBeforeChanged = nullptr;
        panel.OnPropChanged = nullptr;
        return results;
    }
};

TEST_P(ShapeWatchedRandomTest, WatchedAndUnwatchedPanelsMakeTheSameDocuments)
{
    // The quiet run goes first. If it already failed, the watched run is not started.
    const std::vector<TStepResult> quiet = Run(false);
    if (HasFailure())
        return;
    const std::vector<TStepResult> watched = Run(true);
    // A watched run that stopped early gives a shorter list, which fails here.
    ASSERT_EQ(quiet.size(), watched.size());
    std::string log;
    for (size_t i = 0; i < quiet.size(); ++i) {
        // The log grows with each op, so a failing assertion prints every op up to and including
        // step i.
        log += quiet[i].Op + " ";
        ASSERT_EQ(quiet[i].Op, watched[i].Op) << log;
        ASSERT_EQ(quiet[i].Document.toStdString(), watched[i].Document.toStdString()) << log;
        ASSERT_EQ(quiet[i].Steps, watched[i].Steps) << log;
        ASSERT_EQ(quiet[i].Position, watched[i].Position) << log;
        ASSERT_EQ(quiet[i].Selected, watched[i].Selected) << log;
    }
}

// WATCHED_RANDOM_SEEDS=N runs N seeds (12 by default) from WATCHED_RANDOM_FIRST=K (1).
INSTANTIATE_TEST_SUITE_P(Seeds, ShapeWatchedRandomTest,
    ::testing::Range(EnvNumber("WATCHED_RANDOM_FIRST", 1u),
        EnvNumber("WATCHED_RANDOM_FIRST", 1u) + EnvNumber("WATCHED_RANDOM_SEEDS", 12u)),
    [](const ::testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

} // namespace
