/*
 * Tests THistory's recording, undo and redo, using fake document objects whose properties report
 * to the history and counters recorded by a custom id-based action. SetUp wires the history's
 * events. OnSetActionSource stores each source's id, and its property name, in the action.
 * OnGetActionSource maps them back through the fixture's maps at undo or redo time, so restores
 * reach whatever object holds that id then. OnIsSameAction lets a group skip a property it already
 * holds. Changes come from property setters or Count. TCounterAction writes to the shared globals
 * GActionLog and GFailRestore, and SetUp resets both.
 */
#include "platform/exceptions.h"
#include "prop_test_util.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

// A document object as the history sees it: an id and a property list.
class TFakeObject : public TObject {
    VARNEX_CLASS(TFakeObject, TObject)
public:
    explicit TFakeObject(int32_t id) : Id(id) {}
    int32_t Id;
    // The handlers cast prop->Owner()->Owner() to TFakeObject, which relies on this list being
    // constructed with this object as its owner.
    TPropList Props{this};
    TIntProp* Width = Props.Add<TIntProp>("Width");
    TStrListProp* Lines = Props.Add<TStrListProp>("Lines");
    TBoolProp* Locked = Props.Add<TBoolProp>("Locked");
    TOuterTestProp* Brush = Props.Add<TOuterTestProp>("Brush");
    TDataProp* Blob = Props.Add<TDataProp>("Blob");
    // Backing store for Blob through the handlers set in Object(); while it is empty, OnGetData
    // leaves the variant untouched, so Blob reports no value.
    QByteArray BlobBytes;
    TFakeObject* Self() { return this; }
};

// A counter with an id, recorded by TCounterAction.
class TCounter : public TObject {
    VARNEX_CLASS(TCounter, TObject)
public:
    explicit TCounter(int32_t id) : Id(id) {}
    int32_t Id;
    int32_t Value = 0;
};

// Each restore appends "undo N" or "redo N" and then "in process N", so tests can check both the
// order of restores and which source the history reports during each one.
QStringList GActionLog;
// When set, the next restore throws EReadError before reading anything, so the test can check that
// the history still returns to idle.
bool GFailRestore = false;

class TCounterAction : public TIdHistoryAction {
    VARNEX_HISTORY_ACTION(TCounterAction, TIdHistoryAction)
public:
    using TIdHistoryAction::TIdHistoryAction;

protected:
    // Saving writes the counter's Value and restoring reads it back, so the stream holds exactly
    // one int32_t; sources that are not counters are ignored both ways.
    void SaveRestoreState(TStream& stream, TObject* source, bool restore) override
    {
        auto* c = dynamic_cast<TCounter*>(source);
        if (!c)
            return;
        if (restore) {
            if (GFailRestore)
                throw EReadError("restore failed");
            // State() tells this restore apart as an undo or a redo.
            GActionLog << QStringLiteral("%1 %2").arg(State() == hsUndo ? "undo" : "redo").arg(c->Id);
            // Logs -1 when the in-process source is not a counter.
            if (History())
                GActionLog << QStringLiteral("in process %1")
                                  .arg(dynamic_cast<TCounter*>(History()->GetInProcessSource())
                                           ? dynamic_cast<TCounter*>(History()->GetInProcessSource())->Id
                                           : -1);
            // Must read the same size that the save branch writes, or the value comes back wrong.
            stream.ReadBuffer(&c->Value, sizeof c->Value);
        } else {
            stream.WriteBuffer(&c->Value, sizeof c->Value);
        }
    }
};

// Never registered: never recorded.
class TUnregisteredAction : public TCounterAction {
    VARNEX_HISTORY_ACTION(TUnregisteredAction, TCounterAction)
public:
    using TCounterAction::TCounterAction;
};

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only registered classes are recorded, and TUnregisteredAction is deliberately left out.
        RegisterHistoryActionClass<TCounterAction>();
        GActionLog.clear();
        GFailRestore = false;
        // An inactive history records nothing, and WhatIsNotRecorded shows that deactivating it
        // also empties it.
        history.SetActive(true);
        // changes counts OnChange notifications, and tests reset it to zero before the step they
        // measure.
        history.OnChange = [this](THistory*) { ++changes; };
        history.OnSetActionSource = [](THistory*, THistoryAction* action, TObject* source) {
            auto* idAction = dynamic_cast<TIdHistoryAction*>(action);
            if (!idAction)
                return;
            if (auto* prop = dynamic_cast<TCustomProp*>(source)) {
                // The id and the property name are enough for OnGetActionSource to find the
                // property again, even on a re-created object.
                idAction->SourceId = static_cast<TFakeObject*>(prop->Owner()->Owner())->Id;
                if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action))
                    propAction->PropName = prop->Name();
            } else if (auto* c = dynamic_cast<TCounter*>(source)) {
                idAction->SourceId = c->Id;
            }
        };
        // Groups are always enabled and need no source. Property actions resolve to the object
        // with that id and the property with that name. Counter actions resolve through counters
        // unless the id is in disabledCounters. enabled is false when nothing was found, which
        // makes undo skip that action.
        history.OnGetActionSource = [this](THistory*, THistoryAction* action, bool& enabled, TObject*& source) {
            if (dynamic_cast<THistoryGroup*>(action)) {
                enabled = true;
                return;
            }
            auto* idAction = dynamic_cast<TIdHistoryAction*>(action);
            if (!idAction)
                return;
            if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action)) {
                auto it = objects.find(idAction->SourceId);
                if (it != objects.end())
                    source = it->second->Props.GetPropByName(propAction->PropName);
            } else {
                auto it = counters.find(idAction->SourceId);
                if (it != counters.end() && !disabledCounters.count(idAction->SourceId))
                    source = it->second;
            }
            enabled = source != nullptr;
        };
        // Only a property action of the requested class, on the same object id and property name,
        // counts as the same. A same flag already set is left alone.
        history.OnIsSameAction = [](THistory*, THistoryAction* action, bool& same, TObject* source,
                                     THistoryActionClass actionClass) {
            auto* propAction = dynamic_cast<TPropHistoryAction*>(action);
            auto* prop = dynamic_cast<TCustomProp*>(source);
            if (!same && propAction && prop && actionClass == action->ActionClass())
                same = propAction->SourceId == static_cast<TFakeObject*>(prop->Owner()->Owner())->Id &&
                       propAction->PropName == prop->Name();
        };
    }

    // Replaces any object with the same id: assigning the slot frees the old object, and objects
    // then points at the new one. This is how UndoFindsARecreatedObjectById re-creates one.
    TFakeObject& Object(int32_t id)
    {
        auto& slot = owned[id];
        slot = std::make_unique<TFakeObject>(id);
        // Without a history the properties' changes are not recorded.
        slot->Props.SetHistory(&history);
        objects[id] = slot.get();
        TFakeObject* o = slot.get();
        o->Blob->OnGetData = [o](TDataProp*, TVariant& v) {
            if (!o->BlobBytes.isEmpty())
                v = TVariant(o->BlobBytes);
        };
        // Equal bytes return early, so nothing is announced and nothing is recorded. Otherwise
        // DoBeforeChanged runs before the assignment and DoChanged after it.
        o->Blob->OnSetData = [o](TDataProp* p, const TVariant& v) {
            if (o->BlobBytes == v.AsByteArray())
                return;
            p->DoBeforeChanged();
            o->BlobBytes = v.AsByteArray();
            p->DoChanged();
        };
        return *o;
    }

    // Same replacement rule as Object(), but a counter has no properties to bind to the history.
    TCounter& Counter(int32_t id)
    {
        auto& slot = ownedCounters[id];
        slot = std::make_unique<TCounter>(id);
        counters[id] = slot.get();
        return *slot;
    }

    // A change of a counter, recorded as one action (inside the open group, if any).
    void Count(TCounter& c, int32_t value)
    {
        // BeginAction returns null when nothing is recorded (inactive, recording disabled,
        // unregistered or refused class), so EndAction runs only for an opened action. The value
        // changes after BeginAction; ExceptionDuringUndo's undo back to 0 shows that the state
        // saved at begin is the old one.
        THistoryAction* a = history.BeginAction(ActionClassOf<TCounterAction>(), &c);
        c.Value = value;
        if (a)
            history.EndAction();
    }

    THistory history;
    int changes = 0;
    std::map<int32_t, std::unique_ptr<TFakeObject>> owned;
    std::map<int32_t, TFakeObject*> objects;
    std::map<int32_t, std::unique_ptr<TCounter>> ownedCounters;
    std::map<int32_t, TCounter*> counters;
    // Ids here stay in counters but OnGetActionSource treats them as not found.
    std::set<int32_t> disabledCounters;
};

} // namespace

TEST_F(HistoryTest, PropertyChangeUndoneAndRedone)
{
    TFakeObject& o = Object(1);
    o.Width->SetValue(5);
    o.Width->SetValue(9);
    ASSERT_EQ(history.GetActionCount(), 2);
    // Index 1 is the 5 to 9 change.
    auto* action = dynamic_cast<TPropHistoryAction*>(history.GetAction(1));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->PropName, "Width");
    EXPECT_EQ(action->SourceId, 1);
    // The state before the change, as the property's binary stream image.
    const QByteArray record = action->UndoStream()->ToByteArray();
    EXPECT_TRUE(record.startsWith("flexbinary\r\n"));
    TPropList copy;
    copy.Add<TIntProp>("Width");
    // Loading the undo stream into a list holding only Width reads back 5, the value before that
    // change.
    LoadStream(copy, record);
    EXPECT_EQ(copy.GetPropByName("Width")->GetPropValue(QString()), TVariant(5));

    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(o.Width->GetValue(), 5);
    EXPECT_TRUE(history.Undo());
    // 0 is the value from before the first change.
    EXPECT_EQ(o.Width->GetValue(), 0);
    EXPECT_FALSE(history.Undo());
    // Restoring records nothing, so the count stays 2.
    EXPECT_EQ(history.GetActionCount(), 2); // restoring records nothing
    EXPECT_TRUE(history.Redo());
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(o.Width->GetValue(), 9);
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.State(), hsIdle);
}

// Undo works by id and name: the object may have been re-created meanwhile.
TEST_F(HistoryTest, UndoFindsARecreatedObjectById)
{
    Object(4).Width->SetValue(100);
    history.Clear();
    // This change is recorded against the object with id 4 and the property named Width, not
    // against this object pointer.
    objects[4]->Width->SetValue(7);
    TFakeObject& again = Object(4); // the old object is freed, a new one has its id
    EXPECT_TRUE(history.Undo());
    // Undo resolved id 4 to the new object and wrote 100, the value before the 7.
    EXPECT_EQ(again.Width->GetValue(), 100);
}

TEST_F(HistoryTest, NewActionDropsTheRedoTail)
{
    TFakeObject& o = Object(1);
    o.Width->SetValue(1);
    o.Width->SetValue(2);
    o.Width->SetValue(3);
    history.Undo();
    history.Undo();
    // Trace: actions for 1, 2 and 3 sit at index 2; two undos bring the index to 0; the new action
    // drops indexes 1 and 2 and lands at index 1.
    o.Width->SetValue(10);
    EXPECT_EQ(history.GetActionCount(), 2);
    EXPECT_EQ(history.ActionIndex(), 1);
    EXPECT_FALSE(history.Redo());
    history.Undo();
    EXPECT_EQ(o.Width->GetValue(), 1);
}

TEST_F(HistoryTest, CapacityLimit)
{
    TFakeObject& o = Object(1);
    for (int i = 1; i <= 100; ++i)
        o.Width->SetValue(i);
    const THistoryAction* first = history.GetAction(0);
    // The default capacity is 100, so the 101st action pushes out the oldest.
    o.Width->SetValue(101);
    EXPECT_EQ(history.GetActionCount(), 100);
    EXPECT_EQ(history.ActionIndex(), 99);
    EXPECT_NE(history.GetAction(0), first);
    // Undo all that is left: the oldest change (0 -> 1) fell out.
    while (history.Undo()) {}
    // The 100 remaining undos stop at 1, because the 0 to 1 change is gone.
    EXPECT_EQ(o.Width->GetValue(), 1);

    changes = 0;
    // Shrinking to 10 trims the list, fires one OnChange, and leaves the index at -1 because
    // everything had been undone.
    history.SetCapacity(10);
    EXPECT_EQ(history.GetActionCount(), 10);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(history.ActionIndex(), -1);
}

// A capacity below one would free the action being recorded.
TEST_F(HistoryTest, CapacityIsAtLeastOne)
{
    TFakeObject& o = Object(1);
    // Clamped to 1; the second change pushes out the first, so undo goes back to 1.
    history.SetCapacity(0);
    EXPECT_EQ(history.Capacity(), 1);
    o.Width->SetValue(1);
    o.Width->SetValue(2);
    EXPECT_EQ(history.GetActionCount(), 1);
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(o.Width->GetValue(), 1);
}

TEST_F(HistoryTest, WhatIsNotRecorded)
{
    TCounter& c = Counter(1);
    // An unregistered class and a null class both record nothing.
    EXPECT_EQ(history.BeginAction(ActionClassOf<TUnregisteredAction>(), &c), nullptr);
    EXPECT_EQ(history.BeginAction(nullptr, &c), nullptr);

    history.OnIsRecordable = [](THistory*, THistoryActionClass&, bool& recordable, THistoryGroup*, TObject*&) {
        recordable = false;
    };
    // OnIsRecordable can veto the action.
    EXPECT_EQ(history.BeginAction(ActionClassOf<TCounterAction>(), &c), nullptr);
    // The event may also change the class.
    history.OnIsRecordable = [](THistory*, THistoryActionClass& cls, bool&, THistoryGroup*, TObject*&) {
        cls = ActionClassOf<TPropHistoryGroup>();
    };
    THistoryAction* a = history.BeginAction(ActionClassOf<TCounterAction>(), &c);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->InheritsFrom(TPropHistoryGroup::StaticClass()));
    // Cancelling the only, still open action leaves the history empty and idle.
    history.CancelAction();
    history.OnIsRecordable = nullptr;
    EXPECT_EQ(history.GetActionCount(), 0);
    EXPECT_EQ(history.State(), hsIdle);

    // Disabling nests as a count; each EnableRecording lowers it and returns true only when called
    // with the count already at zero, as the third call shows.
    history.DisableRecording();
    history.DisableRecording();
    EXPECT_FALSE(history.EnableRecording());
    EXPECT_EQ(history.BeginAction(ActionClassOf<TCounterAction>(), &c), nullptr);
    EXPECT_FALSE(history.EnableRecording());
    EXPECT_TRUE(history.EnableRecording()); // already 0
    EXPECT_TRUE(history.RecordAction(ActionClassOf<TCounterAction>(), &c));

    // Deactivating empties the history and blocks any new action.
    history.SetActive(false);
    EXPECT_EQ(history.GetActionCount(), 0);
    EXPECT_EQ(history.BeginAction(ActionClassOf<TCounterAction>(), &c), nullptr);
}

TEST_F(HistoryTest, RecordingDisabledLeavesPropertyChangesOut)
{
    TFakeObject& o = Object(1);
    history.DisableRecording();
    o.Width->SetValue(5);
    // The 0 to 5 change happened while disabled, so the only recorded change is 5 to 6, and undo
    // stops at 5.
    history.EnableRecording();
    EXPECT_EQ(history.GetActionCount(), 0);
    o.Width->SetValue(6);
    history.Undo();
    EXPECT_EQ(o.Width->GetValue(), 5);
}

TEST_F(HistoryTest, GroupIsOneStepUndoneBackwardsAndRedoneForwards)
{
    TCounter& a = Counter(1);
    TCounter& b = Counter(2);
    TCounter& c = Counter(3);
    auto* group = dynamic_cast<THistoryGroup*>(history.BeginAction(ActionClassOf<THistoryGroup>(), nullptr));
    ASSERT_NE(group, nullptr);
    // Inside an open group, Count adds its action to the group instead of to the history.
    Count(a, 10);
    Count(b, 20);
    Count(c, 30);
    EXPECT_EQ(history.OpenGroup(), group);
    EXPECT_TRUE(history.EndAction());
    EXPECT_EQ(history.State(), hsIdle);
    EXPECT_EQ(history.GetActionCount(), 1);
    EXPECT_EQ(group->GetActionCount(), 3);

    // With id 2 missing, undo skips that action: b keeps 20 while a and c return to 0.
    disabledCounters.insert(2); // its source cannot be found: skipped
    EXPECT_TRUE(history.Undo());
    // Undo walks the group from its last action back, and the history reports each source as in
    // process while it is restored.
    EXPECT_EQ(GActionLog, (QStringList{"undo 3", "in process 3", "undo 1", "in process 1"}));
    EXPECT_EQ(a.Value, 0);
    EXPECT_EQ(b.Value, 20);
    EXPECT_EQ(c.Value, 0);
    // After an undo the group's index is -1, before its first action.
    EXPECT_EQ(group->CurrentIndex(), -1);
    GActionLog.clear();
    disabledCounters.clear();
    EXPECT_TRUE(history.Redo());
    // Redo walks forwards, and the in-process source is cleared afterwards.
    EXPECT_EQ(GActionLog, (QStringList{"redo 1", "in process 1", "redo 3", "in process 3"}));
    EXPECT_EQ(history.GetInProcessSource(), nullptr);
}

TEST_F(HistoryTest, NestedGroupsAndInProcessSource)
{
    TCounter& a = Counter(1);
    TCounter& b = Counter(2);
    history.BeginAction(ActionClassOf<THistoryGroup>(), nullptr);
    Count(a, 1);
    auto* inner = history.BeginAction(ActionClassOf<THistoryGroup>(), nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(history.GroupLevel(), 2);
    Count(b, 2);
    history.EndAction();
    EXPECT_EQ(history.GroupLevel(), 1);
    // Still recording, because the outer group is open.
    EXPECT_EQ(history.State(), hsRecord);
    history.EndAction();
    EXPECT_EQ(history.GroupLevel(), 0);
    EXPECT_EQ(history.GetActionCount(), 1);
    history.Undo();
    // Undo walks the nested group from inside out, last action first.
    EXPECT_EQ(GActionLog, (QStringList{"undo 2", "in process 2", "undo 1", "in process 1"}));
    EXPECT_EQ(a.Value + b.Value, 0);
}

TEST_F(HistoryTest, PropertyChangesInsideNestedGroups)
{
    TFakeObject& o = Object(1);
    TFakeObject& p = Object(2);
    history.BeginAction(ActionClassOf<TPropHistoryGroup>(), nullptr);
    o.Width->SetValue(1);
    history.BeginAction(ActionClassOf<TPropHistoryGroup>(), nullptr);
    // Four changes across two property groups nest into one history step.
    p.Lines->SetText("a\r\nb");
    p.Width->SetValue(2);
    history.EndAction();
    o.Lines->SetText("x");
    history.EndAction();
    ASSERT_EQ(history.GetActionCount(), 1);
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(o.Width->GetValue(), 0);
    EXPECT_EQ(p.Width->GetValue(), 0);
    EXPECT_EQ(p.Lines->GetCount(), 0);
    EXPECT_EQ(o.Lines->GetCount(), 0);
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(p.Lines->GetText(), "a\r\nb");
    EXPECT_EQ(o.Lines->GetText(), "x");
    EXPECT_EQ(p.Width->GetValue(), 2);
}

// Changing one property twice inside one group records it once, and the
// group stays open for the rest of the operation.
TEST_F(HistoryTest, SamePropertyTwiceInAGroupRecordsOnceAndKeepsTheGroupOpen)
{
    TFakeObject& o = Object(1);
    auto* group = history.BeginAction(ActionClassOf<TPropHistoryGroup>(), nullptr);
    o.Width->SetValue(1);
    // OnIsSameAction reports this second Width change as the same action, so it is not recorded
    // again.
    o.Width->SetValue(2);
    EXPECT_EQ(history.OpenGroup(), group);
    EXPECT_EQ(history.State(), hsRecord);
    o.Lines->SetText("later");
    EXPECT_TRUE(history.EndAction());
    EXPECT_EQ(history.OpenGroup(), nullptr);
    ASSERT_EQ(history.GetActionCount(), 1);
    // Two actions, Width and Lines; undoing Width returns it to 0, the value before the first
    // change.
    EXPECT_EQ(static_cast<THistoryGroup*>(history.GetAction(0))->GetActionCount(), 2);
    history.Undo();
    EXPECT_EQ(o.Width->GetValue(), 0);
    EXPECT_EQ(o.Lines->GetCount(), 0);
}

// An action its source refuses (id 0) is taken out again and the history
// stays usable.
TEST_F(HistoryTest, RefusedActionLeavesTheHistoryUsable)
{
    TFakeObject& o = Object(1);
    // The object with id 0 has its action refused, so only o's change remains, at index 0.
    TFakeObject& unnamed = Object(0);
    o.Width->SetValue(5);
    unnamed.Width->SetValue(3);
    EXPECT_EQ(history.GetActionCount(), 1);
    EXPECT_EQ(history.ActionIndex(), 0);
    EXPECT_EQ(history.State(), hsIdle);
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(o.Width->GetValue(), 0);
}

// An empty group that destroys itself keeps the action index in range.
TEST_F(HistoryTest, EmptyGroupDisappearsAndTheIndexStaysInRange)
{
    TFakeObject& o = Object(1);
    o.Width->SetValue(5);
    ASSERT_NE(history.BeginAction(ActionClassOf<TPropHistoryGroup>(), nullptr), nullptr);
    // The open group already takes index 1.
    EXPECT_EQ(history.ActionIndex(), 1);
    changes = 0;
    EXPECT_TRUE(history.EndAction());
    EXPECT_EQ(history.GetActionCount(), 1);
    EXPECT_EQ(history.ActionIndex(), 0);
    EXPECT_EQ(history.State(), hsIdle);
    // The empty group removing itself notifies at least once.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(o.Width->GetValue(), 0);
    // A nested empty group goes from its parent.
    auto* outer = dynamic_cast<THistoryGroup*>(history.BeginAction(ActionClassOf<THistoryGroup>(), nullptr));
    history.BeginAction(ActionClassOf<TPropHistoryGroup>(), nullptr);
    history.EndAction();
    EXPECT_EQ(outer->GetActionCount(), 0);
    EXPECT_EQ(history.OpenGroup(), outer);
    history.EndAction();
    // Unlike the empty property group, an empty plain group is kept.
    EXPECT_EQ(history.GetActionCount(), 1); // a plain group stays
}

TEST_F(HistoryTest, WithoutASourceHandlerUndoDoesNothing)
{
    TFakeObject& o = Object(1);
    o.Width->SetValue(5);
    history.OnGetActionSource = nullptr;
    // With no handler nothing is enabled, so undo fails and leaves value, index and state
    // unchanged.
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(o.Width->GetValue(), 5);
    EXPECT_EQ(history.ActionIndex(), 0);
    EXPECT_EQ(history.State(), hsIdle);
}

TEST_F(HistoryTest, CancelAndReopen)
{
    TCounter& a = Counter(1);
    auto* outer = history.BeginAction(ActionClassOf<THistoryGroup>(), nullptr);
    auto* inner = history.BeginAction(ActionClassOf<THistoryGroup>(), nullptr);
    ASSERT_NE(inner, nullptr);
    // Cancelling removes only the empty inner group, and the outer one keeps recording.
    history.CancelAction(); // the empty open group goes; its parent is open again
    EXPECT_EQ(history.OpenGroup(), outer);
    Count(a, 1);
    history.EndAction();
    EXPECT_EQ(history.State(), hsIdle);

    // The last done step is the outer group, so it is opened again and new actions join it.
    auto* reopened = history.ReopenLastGroup();
    EXPECT_EQ(reopened, outer);
    EXPECT_EQ(history.State(), hsRecord);
    Count(a, 2);
    history.EndAction();
    EXPECT_EQ(static_cast<THistoryGroup*>(outer)->GetActionCount(), 2);
    history.Undo();
    EXPECT_EQ(a.Value, 0);
    // Once undone, the group is no longer the last done step and cannot be reopened.
    EXPECT_EQ(history.ReopenLastGroup(), nullptr); // undone: not the last done step

    // A plain action cannot be reopened; a top-level cancel takes it out.
    history.Redo();
    // Redo brings the group back at index 0; this plain action becomes index 1, so the count is 2.
    Count(a, 3);
    EXPECT_EQ(history.ReopenLastGroup(), nullptr);
    history.BeginAction(ActionClassOf<TCounterAction>(), &a);
    // The top-level cancel removes the action just begun, so count and index stay at 2 and 1.
    history.CancelAction();
    EXPECT_EQ(history.GetActionCount(), 2);
    EXPECT_EQ(history.ActionIndex(), 1);
    EXPECT_EQ(history.State(), hsIdle);
}

TEST_F(HistoryTest, DeleteActions)
{
    TCounter& a = Counter(1);
    // Six actions, indexes 0 to 5.
    for (int i = 1; i <= 6; ++i)
        Count(a, i);
    history.DeleteActions(4, -1); // 4 and 5
    EXPECT_EQ(history.GetActionCount(), 4);
    EXPECT_EQ(history.ActionIndex(), 3);
    // The negative start falls to index 0, and the count drops by one, from 4 to 3.
    history.DeleteActions(-5, 0);
    EXPECT_EQ(history.GetActionCount(), 3);
    history.DeleteActions(1, -2); // only index 1
    EXPECT_EQ(history.GetActionCount(), 2);
    EXPECT_EQ(history.ActionIndex(), 1);
    changes = 0;
    // Removing the last action notifies once.
    history.DeleteLastAction();
    EXPECT_EQ(history.GetActionCount(), 1);
    EXPECT_EQ(history.ActionIndex(), 0);
    EXPECT_EQ(changes, 1);
    history.Clear();
    EXPECT_EQ(history.GetActionCount(), 0);
    EXPECT_EQ(history.ActionIndex(), -1);
    changes = 0;
    // Clearing an empty history fires no OnChange.
    history.Clear();
    EXPECT_EQ(changes, 0);
}

TEST_F(HistoryTest, ExceptionDuringUndoLeavesTheHistoryIdle)
{
    TCounter& a = Counter(1);
    Count(a, 1);
    GFailRestore = true;
    // The exception leaves Undo uncaught, but history and action are back to idle, the index is
    // unchanged, and no source stays in process.
    EXPECT_THROW(history.Undo(), EReadError);
    EXPECT_EQ(history.State(), hsIdle);
    EXPECT_EQ(history.ActionIndex(), 0);
    EXPECT_EQ(history.GetAction(0)->State(), hsIdle);
    EXPECT_EQ(history.GetInProcessSource(), nullptr);
    GFailRestore = false;
    // The same undo then succeeds once restores stop failing.
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(a.Value, 0);
}

// Undo restores properties the user may not change, and "no value" comes back
// as no value for lists, data and complex properties.
TEST_F(HistoryTest, RestoresReadOnlyAndEmptyValues)
{
    TFakeObject& o = Object(1);
    o.Locked->SetValue(true);
    // From here Locked refuses new values, yet undo and redo still write it.
    o.Locked->SetStyle(o.Locked->Style() | psReadOnly);
    o.Lines->SetText("one\r\ntwo");
    o.Blob->SetPropValue(QString(), TVariant(QByteArray("\x01\x02")));
    o.Brush->SetPropValue("Caption", TVariant("c"));
    o.Brush->SetPropValue("Data", TVariant(QByteArray("xyz")));
    o.Brush->SetPropValue("Options", TVariant("[fsItalic]"));
    // Six actions, one for each change above.
    ASSERT_EQ(history.GetActionCount(), 6);
    while (history.Undo()) {}
    EXPECT_FALSE(o.Locked->GetValue());
    EXPECT_EQ(o.Lines->GetCount(), 0);
    EXPECT_TRUE(o.BlobBytes.isEmpty());
    EXPECT_EQ(o.Brush->Caption, "");
    EXPECT_TRUE(o.Brush->Data.isEmpty());
    EXPECT_EQ(o.Brush->Options, 0);
    while (history.Redo()) {}
    EXPECT_TRUE(o.Locked->GetValue());
    EXPECT_EQ(o.Lines->GetText(), "one\r\ntwo");
    EXPECT_EQ(o.BlobBytes, QByteArray("\x01\x02"));
    EXPECT_EQ(o.Brush->Data, QByteArray("xyz"));
    EXPECT_EQ(o.Brush->Options, 2);
    // Read-only holds again outside the restore.
    o.Locked->SetValue(false);
    // The refusal holds again after the restores are done.
    EXPECT_TRUE(o.Locked->GetValue());
}

TEST_F(HistoryTest, TenThousandChangesAndUndosKeepTheHistorySteady)
{
    TFakeObject& o = Object(1);
    o.Lines->SetText("seed");
    // Each pass records two changes and undoes them, so the next pass's first change drops them as
    // the redo tail.
    for (int i = 1; i <= 10000; ++i) {
        o.Width->SetValue(i);
        o.Lines->SetText(QStringLiteral("line %1").arg(i));
        ASSERT_TRUE(history.Undo());
        ASSERT_TRUE(history.Undo());
    }
    // Trace: the seed action at index 0 plus the two undone actions of the last pass gives 3.
    EXPECT_EQ(history.GetActionCount(), 3);
    EXPECT_EQ(history.ActionIndex(), 0);
    EXPECT_EQ(o.Lines->GetText(), "seed");
    EXPECT_EQ(o.Width->GetValue(), 0);
    EXPECT_EQ(history.State(), hsIdle);
    EXPECT_EQ(history.OpenGroup(), nullptr);
}
