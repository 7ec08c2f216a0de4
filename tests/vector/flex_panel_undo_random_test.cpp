// Random edit sequences on a panel: every sequence undone to its start gives
// the document's first saved bytes (text and binary), and redone gives its
// last. The bytes after every edit are kept, so the first undo or redo step
// that lands on a wrong document is the one reported (with the seed and the
// edit that made it).
//
// VARNEX_UNDO_SEQUENCES=<n> runs n sequences in each of the 20 shards instead
// of the default; VARNEX_UNDO_SEED=<seed> runs that one sequence (in the first
// shard), and VARNEX_UNDO_TRACE prints the document after every edit.

#include "flex_test_util.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_utils.h"

#include <QDataStream>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// A path whose points are stored in the document (as data), so that a saved
// document shows every point edit.
class TStoredPath : public TTestPath {
    VARNEX_FLEX_CONTROL(TStoredPath, TTestPath)
protected:
    using TTestPath::TTestPath;
    void CreateProperties() override
    {
        TTestPath::CreateProperties();
        // The PointData property stores the path's points as document data, so each point edit
        // shows up in a saved document. The getter writes each point as X, Y and its type, and the
        // setter reads them back as three qint32 values; three points therefore take 36 bytes.
        // With no points the getter returns early and leaves the value as it was.
        auto* data = AddProp<TDataProp>(QStringLiteral("PointData"));
        data->OnGetData = [this](TDataProp*, TVariant& value) {
            if (Points.empty())
                return;
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            for (size_t i = 0; i < Points.size(); ++i)
                out << Points[i].X << Points[i].Y << static_cast<qint32>(Types[i]);
            value = TVariant(bytes);
        };
        // Loading replaces both arrays completely. It reads X, Y, type triples until the stream
        // ends, so no point from before the load survives.
        data->OnSetData = [this](TDataProp*, const TVariant& value) {
            QByteArray bytes = value.AsByteArray();
            QDataStream in(&bytes, QIODevice::ReadOnly);
            Points.clear();
            Types.clear();
            while (!in.atEnd()) {
                qint32 x = 0, y = 0, type = 0;
                in >> x >> y >> type;
                Points.push_back({x, y});
                Types.push_back(static_cast<TPointType>(type));
            }
        };
    }
};

// Saves into a memory stream and returns its bytes, in binary form when asked. Modified is
// restored and SaveAsBinary is put back to false, so the save changes neither flag between two
// comparisons. The filer goes out of scope before the stream's bytes are taken.
QByteArray Save(TFlexPanel& panel, bool binary)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        const bool modified = panel.Modified;
        panel.SaveAsBinary = binary;
        panel.SaveToFiler(filer, false);
        panel.SaveAsBinary = false;
        panel.Modified = modified;
    }
    return stream.ToByteArray();
}

QByteArray SaveText(TFlexPanel& panel) { return Save(panel, false); }

// The first line where two saved documents differ, for the failure message.
QString FirstDifference(const QByteArray& expected, const QByteArray& actual)
{
    const QStringList a = QString::fromUtf8(expected).split("\r\n");
    const QStringList b = QString::fromUtf8(actual).split("\r\n");
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("<none>");
        const QString y = i < b.size() ? b[i] : QStringLiteral("<none>");
        if (x != y)
            return QStringLiteral("line %1: expected \"%2\", got \"%3\"").arg(i + 1).arg(x, y);
    }
    return QStringLiteral("no difference");
}

// Holds one reproducible run. The panel, its host and the generator belong to the sequence, and
// the generator is seeded with Seed, so the same seed gives the same start and the same edits. The
// constructor adds a second layer, Upper, which AnyLayer and the layer-swap edit use.
class TUndoSequence {
public:
    explicit TUndoSequence(uint32_t seed) : Seed(seed), Random(seed)
    {
        Upper = Panel.Layers()->NewLayer();
        Upper->SetName(QStringLiteral("Upper"));
    }

    // Runs the sequence; an empty result is a pass, else what went wrong.
    std::string Run(int edits)
    {
        // The history is cleared after the start is built, so undo can never go back past the
        // start. State 0 records the action index that the clear leaves.
        MakeStart();
        Panel.History()->Clear();
        States.push_back({0, "start", Panel.History()->ActionIndex(), SaveText(Panel)});
        const QByteArray firstBinary = Save(Panel, true);
        for (int step = 1; step <= edits; ++step) {
            const char* op = Edit();
            if (Trace)
                std::fprintf(stderr, "step %d %s -> index %d\n%s\n", step, op, Panel.History()->ActionIndex(),
                    SaveText(Panel).constData());
            TState state{step, op, Panel.History()->ActionIndex(), SaveText(Panel)};
            const TState& before = States.back();
            // Two checks run after each edit. If the action index did not move, the bytes must not
            // change either, because otherwise the edit is not undoable. If the index fell, the
            // history lost steps.
            if (state.ActionIndex == before.ActionIndex && state.Bytes != before.Bytes)
                return Failure(state, "changed the document without an undo step: " +
                                          FirstDifference(before.Bytes, state.Bytes).toStdString());
            if (state.ActionIndex < before.ActionIndex)
                return Failure(state, "took steps out of the history");
            // Each action index the edit added is credited to this step. For example, an edit that
            // moves the index from 4 to 7 marks actions 5, 6 and 7; later undo and redo failures
            // name their step this way.
            for (int i = before.ActionIndex + 1; i <= state.ActionIndex; ++i)
                MadeBy[i] = step;
            States.push_back(std::move(state));
            // Each edit must leave the panel idle, with no load, selection update, history action
            // or history group still open.
            if (Panel.IsLoading() || Panel.IsSelectionUpdating() || Panel.History()->State() != hsIdle ||
                Panel.History()->OpenGroup())
                return Failure(States.back(), "left a bracket open");
        }
        const QByteArray lastBinary = Save(Panel, true);
        // The document each action index stands for (the last edit that ended there).
        std::map<int, const TState*> expected;
        // States are visited in order, so a later state at the same index replaces an earlier one.
        // Any other index the history passes through is an action inside a single edit, and undo
        // and redo skip it.
        for (const TState& s : States)
            expected[s.ActionIndex] = &s;

        int undone = 0;
        // Undo runs until it returns false, capped at 1000 steps in case it never ends. After an
        // undo lands on index k, the action just undone was k+1, so MadeBy[k+1] names the edit to
        // blame.
        while (Panel.History()->Undo()) {
            const int index = Panel.History()->ActionIndex();
            if (++undone > 1000)
                return "seed " + std::to_string(Seed) + ": undo does not end";
            auto it = expected.find(index);
            if (it == expected.end())
                continue;
            const QByteArray now = SaveText(Panel);
            if (now != it->second->Bytes)
                return Failure(States[static_cast<size_t>(MadeBy[index + 1])],
                    "undone, does not give the document before it: " +
                        FirstDifference(it->second->Bytes, now).toStdString());
        }
        // After all undos the text form must equal the start's text, and the binary form must
        // equal the binary saved right after the start.
        if (SaveText(Panel) != States.front().Bytes)
            return "seed " + std::to_string(Seed) + ": undone to the start, the document differs from the first: " +
                   FirstDifference(States.front().Bytes, SaveText(Panel)).toStdString();
        if (Save(Panel, true) != firstBinary)
            return "seed " + std::to_string(Seed) + ": undone to the start, the binary form differs from the first";
        // After a redo lands on index k, the action just redone is k itself, so the blame goes to
        // MadeBy[k] rather than to k+1 as in the undo loop.
        while (Panel.History()->Redo()) {
            const int index = Panel.History()->ActionIndex();
            auto it = expected.find(index);
            if (it == expected.end())
                continue;
            const QByteArray now = SaveText(Panel);
            if (now != it->second->Bytes)
                return Failure(States[static_cast<size_t>(MadeBy[index])],
                    "redone, does not give the document after it: " +
                        FirstDifference(it->second->Bytes, now).toStdString());
        }
        if (SaveText(Panel) != States.back().Bytes)
            return "seed " + std::to_string(Seed) + ": redone to the end, the document differs from the last: " +
                   FirstDifference(States.back().Bytes, SaveText(Panel)).toStdString();
        if (Save(Panel, true) != lastBinary)
            return "seed " + std::to_string(Seed) + ": redone to the end, the binary form differs from the last";
        return {};
    }

private:
    // Step is 0 for the start. Op points to a string literal returned by Edit. ActionIndex is the
    // history index after the step, and Bytes is the text form saved at that moment.
    struct TState {
        int Step;
        const char* Op;
        int ActionIndex;
        QByteArray Bytes;
    };

    std::string Failure(const TState& state, const std::string& what) const
    {
        return "seed " + std::to_string(Seed) + ", step " + std::to_string(state.Step) + " (" + state.Op + ") " + what;
    }

    // Int includes both ends. Chance(30) draws from 1 to 100 and is true for 1 through 30.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    TFlexCustomScheme* Scheme() { return Panel.ActiveScheme(); }
    TFlexLayer* AnyLayer() { return Chance(50) ? Panel.Layers()->GetLayer(0) : Upper; }
    TRect AnyRect()
    {
        // Each coordinate is a whole part times 1000 plus 0 to 999. For example, draws of 5 and
        // 123 give a left of 5123, so left runs from -20000 to 300999. Width and height are each 1
        // to 60000, so the rect is never empty.
        const int32_t left = Int(-20, 300) * 1000 + Int(0, 999);
        const int32_t top = Int(-20, 200) * 1000 + Int(0, 999);
        return {left, top, left + Int(1, 60000), top + Int(1, 60000)};
    }

    // Only the scheme's direct children; objects inside groups are not included.
    std::vector<TFlexControl*> TopLevel() { return Scheme()->Children(); }
    // Every object below the active scheme, at any depth.
    std::vector<TFlexControl*> All()
    {
        std::vector<TFlexControl*> all;
        TPassControlRec rec;
        // The walk starts with the scheme itself, which is left out, and then reaches objects at
        // every depth.
        for (TFlexControl* c = BeginControlWalk(Scheme(), rec); c; c = NextControlInWalk(rec))
            if (c != Scheme())
                all.push_back(c);
        return all;
    }
    template <class T>
    T* Pick(const std::vector<T*>& items)
    {
        // Returns nullptr for an empty list, otherwise an element at a uniformly drawn index.
        return items.empty() ? nullptr : items[static_cast<size_t>(Int(0, static_cast<int>(items.size()) - 1))];
    }

    void RandomPoints(TStoredPath* path)
    {
        TPointArray points;
        TPointTypeArray types;
        // Two to five points; only the last is marked ptEndNode.
        const int count = Int(2, 5);
        for (int i = 0; i < count; ++i) {
            points.push_back({Int(0, 20000), Int(0, 20000)});
            types.push_back(i + 1 == count ? ptEndNode : ptNode);
        }
        path->SetPointsEx(points, types);
    }

    TFlexControl* NewObject(TFlexControl* parent)
    {
        TFlexControl* c = nullptr;
        if (Chance(40)) {
            auto* path = TStoredPath::Create(&Panel, parent, AnyLayer());
            RandomPoints(path);
            c = path;
        } else {
            c = TTestBox::Create(&Panel, parent, AnyLayer());
        }
        c->SetDocRect(AnyRect());
        return c;
    }

    // Builds 3 to 7 top-level objects. Names are drawn from n1 to n9, so names can repeat. Then 0
    // to 2 groups follow, each with 1 to 3 children, and every child is put on layer 0 like its
    // group.
    void MakeStart()
    {
        for (int i = Int(3, 7); i > 0; --i) {
            TFlexControl* c = NewObject(Scheme());
            if (Chance(30))
                c->SetName(QStringLiteral("n%1").arg(Int(1, 9)));
            if (Chance(30))
                c->SetTag(Int(-5, 5));
        }
        // A group or two of objects on one layer.
        for (int g = Int(0, 2); g > 0; --g) {
            // The selection is cleared before each group is created.
            Panel.UnselectAll();
            auto* group = TFlexGroup::Create(&Panel, Scheme(), Panel.Layers()->GetLayer(0));
            group->SetDocRect(AnyRect());
            for (int i = Int(1, 3); i > 0; --i) {
                TFlexControl* c = NewObject(group);
                c->SetLayer(Panel.Layers()->GetLayer(0));
            }
        }
    }

    // A random set of objects of the scheme's top level becomes the selection.
    void SelectSome(int most)
    {
        Panel.UnselectAll();
        std::vector<TFlexControl*> top = TopLevel();
        // The shuffle draws from the sequence's own generator, so a seed still fixes which objects
        // are picked.
        std::shuffle(top.begin(), top.end(), Random);
        // Selects between one and most objects, but never more than exist; an empty scheme selects
        // nothing.
        const int count = std::min<int>(static_cast<int>(top.size()), Int(1, most));
        for (int i = 0; i < count; ++i)
            Panel.Select(top[static_cast<size_t>(i)]);
    }

    const char* Edit()
    {
        // Eleven outcomes: 0 to 9 are the cases below, and 10 falls to the property edit, so each
        // edit type has a 1 in 11 chance.
        switch (Int(0, 10)) {
        case 0:
            SelectSome(4);
            Panel.MoveSelected(Int(-9000, 9000), Int(-9000, 9000));
            return "move";
        case 1:
            if (TFlexControl* c = Pick(All()))
                c->SetDocRect(AnyRect());
            return "resize";
        case 2: {
            std::vector<TStoredPath*> paths;
            for (TFlexControl* c : All())
                if (auto* p = dynamic_cast<TStoredPath*>(c))
                    paths.push_back(p);
            TStoredPath* path = Pick(paths);
            if (!path)
                return "point edit";
            // The point change is wrapped in a panel group and an action. EndAction runs only if
            // BeginAction returned true, but EndPanelGroup always runs so the group is closed.
            TFlexPanelHistory* history = Panel.History();
            const THistoryActionClass group = ActionClassOf<TPanelPointsHistoryGroup>();
            history->BeginPanelGroup(group);
            if (history->BeginAction(ActionClassOf<TPointsHistoryAction>(), path, true)) {
                TPointArray points = path->Points;
                TPointTypeArray types = path->Types;
                // A removal needs more than two points, so at least two remain. It erases from
                // index 0 to size-2, which keeps the last point. Erasing the first type keeps the
                // arrays the same length, and the last type stays ptEndNode.
                if (points.size() > 2 && Chance(30)) {
                    points.erase(points.begin() + Int(0, static_cast<int>(points.size()) - 2));
                    types.erase(types.begin());
                } else if (!points.empty() && Chance(50)) {
                    TPoint& p = points[static_cast<size_t>(Int(0, static_cast<int>(points.size()) - 1))];
                    p.X += Int(-3000, 3000);
                    p.Y += Int(-3000, 3000);
                } else {
                    // The new point goes in front as a node, and the last type is set to ptEndNode
                    // again so the path keeps its end marker.
                    points.insert(points.begin(), TPoint{Int(0, 20000), Int(0, 20000)});
                    types.insert(types.begin(), ptNode);
                    types.back() = ptEndNode;
                }
                path->SetPointsEx(points, types);
                history->EndAction();
            }
            history->EndPanelGroup(group);
            return "point edit";
        }
        case 3: {
            std::vector<TFlexControl*> all = All();
            if (TFlexControl* c = Pick(all)) {
                TFlexControl* parent = c->Parent();
                // Moves the picked object to a random index among its parent's children, which may
                // be the same index it already has.
                parent->ChangeChildOrder(parent->IndexOfChild(c), Int(0, parent->GetChildCount() - 1));
            }
            return "reorder";
        }
        case 4:
            SelectSome(4);
            // Groups whatever SelectSome chose, which may be nothing at all.
            Panel.Group(nullptr);
            return "group";
        case 5: {
            Panel.UnselectAll();
            // Every top-level group is selected, plus about one in five other objects, so ungroup
            // may also be given plain objects.
            for (TFlexControl* c : TopLevel())
                if (c->IsGroup() || Chance(20))
                    Panel.Select(c);
            Panel.Ungroup();
            return "ungroup";
        }
        case 6: {
            const TRect r = AnyRect();
            const TFlexControlClass cls = Chance(50) ? ControlClassOf<TStoredPath>() : ControlClassOf<TTestBox>();
            // Width and height come from the rect, so each is between 1 and 60000.
            Panel.CreateControl(cls, r.Left, r.Top, false, AnyLayer(), nullptr, r.Right - r.Left, r.Bottom - r.Top);
            return "create";
        }
        case 7:
            SelectSome(3);
            Panel.Duplicate(Int(-5000, 5000), Int(-5000, 5000));
            return "duplicate";
        case 8:
            SelectSome(3);
            Panel.DeleteSelected();
            return "delete";
        case 9:
            // From a copy made now or from an older one (whose objects may be gone).
            if (Chance(60) || Host.Clipboard.isEmpty()) {
                SelectSome(3);
                Panel.CopyToClipboard();
            }
            Panel.PasteFromClipboard(true);
            return "paste";
        default: {
            TFlexControl* c = Pick(All());
            if (!c)
                return "property";
            // Six outcomes: 0 to 4 are the cases, and 5 is the layer swap.
            switch (Int(0, 5)) {
            case 0: c->SetTag(Int(-100, 100)); break;
            case 1: c->SetName(QStringLiteral("n%1").arg(Int(1, 9))); break;
            case 2: c->SetHint(Chance(50) ? QString() : QStringLiteral("hint %1\nsecond").arg(Int(0, 9))); break;
            case 3: c->SetTransparency(Int(0, 100)); break;
            case 4: c->SetShowHint(!c->GetShowHint()); break;
            default:
                // Of an object of the top level: a child shares its parent's layer
                // (a load gives it that layer again).
                if (c->Parent() == Scheme())
                    c->SetLayer(c->Layer() == Upper ? Panel.Layers()->GetLayer(0) : Upper);
                break;
            }
            return "property";
        }
        }
    }

    uint32_t Seed;
    // Read once per sequence, when it is constructed.
    bool Trace = std::getenv("VARNEX_UNDO_TRACE") != nullptr;
    std::mt19937 Random;
    TRecordingHost Host;
    TFlexPanel Panel{&Host};
    TFlexLayer* Upper = nullptr;
    std::vector<TState> States;
    // Keyed by history action index; the value is the step that created that action.
    std::map<int, int> MadeBy;
};

// The whole property is 1 000 sequences (VARNEX_UNDO_SEQUENCES=50, some five
// minutes under the sanitizers); the default run takes a tenth of them.
constexpr int Shards = 20;
constexpr int SequencesPerShard = 5;
constexpr int EditsPerSequence = 50;

int SequencesPerShardToRun()
{
    // atoi gives 0 for text that is not a number, so such a value, like zero or a negative count,
    // falls back to the default.
    if (const char* env = std::getenv("VARNEX_UNDO_SEQUENCES"))
        if (const int n = std::atoi(env); n > 0)
            return n;
    return SequencesPerShard;
}

class FlexPanelUndoRandomTest : public ::testing::TestWithParam<int> {
protected:
    FlexPanelUndoRandomTest()
    {
        RegisterTestControlClasses();
        RegisterControlClass(ControlClassOf<TStoredPath>());
    }
};

TEST_P(FlexPanelUndoRandomTest, UndoneToTheStartGivesTheFirstBytesAndRedoneTheLast)
{
    // With a seed given, only shard 0 runs it and every other shard is skipped. The seed is read
    // as a base-10 number.
    if (const char* seed = std::getenv("VARNEX_UNDO_SEED")) {
        if (GetParam() != 0)
            GTEST_SKIP();
        TUndoSequence sequence(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)));
        const std::string failure = sequence.Run(EditsPerSequence);
        ASSERT_TRUE(failure.empty()) << failure;
        return;
    }
    const int count = SequencesPerShardToRun();
    for (int i = 0; i < count; ++i) {
        // Seeds are spaced 100000 apart per shard; for example, shard 3, sequence 2 uses seed
        // 300002. Seeds stay unique while a shard runs fewer than 100000 sequences.
        const auto seed = static_cast<uint32_t>(GetParam() * 100000 + i);
        TUndoSequence sequence(seed);
        const std::string failure = sequence.Run(EditsPerSequence);
        // The first failing sequence ends the shard, and its message gives the seed to rerun with
        // VARNEX_UNDO_SEED.
        ASSERT_TRUE(failure.empty()) << failure;
    }
}

// One test per shard, named Shard0 to Shard19.
INSTANTIATE_TEST_SUITE_P(Shards, FlexPanelUndoRandomTest, ::testing::Range(0, Shards),
    [](const ::testing::TestParamInfo<int>& info) { return "Shard" + std::to_string(info.param); });

} // namespace
