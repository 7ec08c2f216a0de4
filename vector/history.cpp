/*
 * Implements an undo history. Actions are created only for action classes registered in the class
 * registry, and `THistory` keeps a list of top-level steps whose `FActionIndex` marks the last
 * step done: `Undo` plays the step at that index and `Redo` plays the one after it. `BeginAction`
 * either adds a child to the open group (`FGroup`), or, outside any group, drops the redo tail,
 * appends a new step and puts the history into `hsRecord` until `EndAction`. Stream actions save
 * the source's state when recording, and on undo they first save the present state for redo before
 * restoring. Groups replay their children through the history's `OnGetActionSource` handler, and a
 * join step lets an action begun outside any group be recorded into the last step done, reopened
 * for it.
 */
#include "vector/history.h"

#include "platform/scope_guard.h"

#include <algorithm>

namespace varnex {

// True only when the registry entry for the class's run-time class holds this very info pointer,
// so an info built elsewhere with the same `TClass` is not taken as registered.
bool IsHistoryActionClassRegistered(THistoryActionClass actionClass)
{
    if (!actionClass)
        return false;
    const TRegisteredClass* entry = ClassRegistry().Find(actionClass->Class);
    const THistoryActionClass* known = entry ? entry->Data<THistoryActionClass>() : nullptr;
    return known && *known == actionClass;
}

// Returns the class info stored as the entry's data; none when the name has no entry or the entry
// carries no such data.
THistoryActionClass FindHistoryActionClass(const QString& name)
{
    const TRegisteredClass* entry = ClassRegistry().FindByName(name, THistoryAction::StaticClass());
    const THistoryActionClass* known = entry ? entry->Data<THistoryActionClass>() : nullptr;
    return known ? *known : nullptr;
}

std::unique_ptr<THistoryAction> CreateHistoryAction(
    THistoryActionClass actionClass, THistory* history, THistoryGroup* parent)
{
    // Checked first so that the `Find` below cannot return null.
    if (!IsHistoryActionClassRegistered(actionClass))
        return nullptr;
    return ClassRegistry().Find(actionClass->Class)->Create<THistoryAction, THistory*, THistoryGroup*>(history, parent);
}

// ---------------------------------------------------------------------------
// THistoryAction

THistoryAction::THistoryAction(THistory* history, THistoryGroup* parent) : FHistory(history), FParent(parent) {}

// Runs for every action, group children included, so the history can drop any address it keeps of
// it.
THistoryAction::~THistoryAction()
{
    if (FHistory)
        FHistory->ActionFreed(this);
}

void THistoryAction::SetState(THistoryState state) { FState = state; }

// Idle may go to any working state and any state may go back to idle, but one working state never
// switches to another: record to undo is refused, while record to idle passes and returns true.
bool THistoryAction::BeginState(THistoryState state)
{
    if (FState == state)
        return false;
    if (state != hsIdle && FState != hsIdle)
        return false;
    SetState(state);
    return true;
}

bool THistoryAction::EndState()
{
    const bool wasBusy = FState != hsIdle;
    SetState(hsIdle);
    return wasBusy;
}

bool THistoryAction::IsRecordable(TObject*, THistoryGroup*) { return true; }

bool THistoryAction::IsSameAction(THistoryActionClass, TObject*) { return false; }

void THistoryAction::GetCaption(TObject*, QString&) {}

// Moves only an idle action into recording; `THistory::BeginAction` checks the state afterwards to
// see whether the action refused.
void THistoryAction::BeginRecording(TObject*)
{
    if (FState == hsIdle)
        BeginState(hsRecord);
}

void THistoryAction::EndRecording()
{
    if (FState == hsRecord)
        EndState();
}

// ---------------------------------------------------------------------------
// THistoryStreamAction

void THistoryStreamAction::SaveUndoState(TObject* source)
{
    // Saves nothing outside recording, so calling it before `BeginRecording` or after
    // `EndRecording` has no effect; a second call during recording replaces the saved state.
    if (State() != hsRecord)
        return;
    if (!FUndoStream)
        FUndoStream = std::make_unique<TMemoryStream>();
    else
        FUndoStream->Clear();
    SaveRestoreState(*FUndoStream, source, false);
}

void THistoryStreamAction::Undo(TObject* source)
{
    // No undo stream means nothing was saved; a busy action (for example re-entered while playing)
    // refuses.
    if (!FUndoStream || !BeginState(hsUndo))
        return;
    // Returns the action to idle even if restoring throws.
    TScopeGuard end([this] { EndState(); });
    if (!FRedoStream)
        FRedoStream = std::make_unique<TMemoryStream>();
    else
        FRedoStream->Clear();
    // The present state goes into the redo stream before the undo state is restored, so a later
    // redo can return to it.
    SaveRestoreState(*FRedoStream, source, false);
    // Rewound because saving left the position at the end of the stream.
    FUndoStream->SetPosition(0);
    SaveRestoreState(*FUndoStream, source, true);
}

void THistoryStreamAction::Redo(TObject* source)
{
    // The redo stream exists only after an undo has run.
    if (!FRedoStream || !BeginState(hsRedo))
        return;
    TScopeGuard end([this] { EndState(); });
    FRedoStream->SetPosition(0);
    SaveRestoreState(*FRedoStream, source, true);
}

// ---------------------------------------------------------------------------
// THistoryGroup

THistoryGroup::THistoryGroup(THistory* history, THistoryGroup* parent) : THistoryAction(history, parent) {}

// Children are freed last to first, each telling the history through its destructor.
THistoryGroup::~THistoryGroup() { Clear(); }

// Only creates and appends the child; the history begins its recording and sets its source and
// caption.
THistoryAction* THistoryGroup::BeginAction(THistoryActionClass actionClass, TObject* source, int32_t data)
{
    if (!IsHistoryActionClassRegistered(actionClass))
        return nullptr;
    for (const auto& child : FActions)
        if (History()->IsSameAction(child.get(), actionClass, source))
            return nullptr;
    std::unique_ptr<THistoryAction> action = CreateHistoryAction(actionClass, History(), this);
    if (!action)
        return nullptr;
    action->Data = data;
    FActions.push_back(std::move(action));
    return FActions.back().get();
}

bool THistoryGroup::EndAction()
{
    // The child begun last is searched first, so nested recordings end innermost first.
    for (auto it = FActions.rbegin(); it != FActions.rend(); ++it) {
        THistoryAction* child = it->get();
        if (child->State() == hsRecord) {
            child->EndRecording();
            // `EndRecording` may flag the child to drop, for example an empty group with
            // `DestroyIfEmpty`.
            if (child->Drop())
                DeleteAction(child);
            return true;
        }
    }
    EndRecording();
    return true;
}

// Re-parents the action so that a later `Parent()` walk goes through this group.
void THistoryGroup::AdoptAction(std::unique_ptr<THistoryAction> action)
{
    if (!action)
        return;
    action->FParent = this;
    FActions.push_back(std::move(action));
}

void THistoryGroup::DeleteLastAction()
{
    if (!FActions.empty())
        FActions.pop_back();
}

void THistoryGroup::Clear()
{
    while (!FActions.empty())
        FActions.pop_back(); // last to first
}

THistoryAction* THistoryGroup::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        return nullptr;
    return FActions[static_cast<size_t>(index)].get();
}

int THistoryGroup::IndexOfAction(const THistoryAction* action) const
{
    for (size_t i = 0; i < FActions.size(); ++i)
        if (FActions[i].get() == action)
            return static_cast<int>(i);
    return -1;
}

void THistoryGroup::DeleteAction(THistoryAction* action)
{
    const int index = IndexOfAction(action);
    if (index >= 0)
        FActions.erase(FActions.begin() + index);
}

// An empty group is flagged before recording ends, and the caller that checks `Drop()` deletes it.
void THistoryGroup::EndRecording()
{
    if (State() == hsRecord && DestroyIfEmpty && FActions.empty())
        SetDrop(true);
    THistoryAction::EndRecording();
}

void THistoryGroup::SaveUndoState(TObject*)
{
    // The children record their own states as they are begun.
}

// An undo walks the children last to first and a redo first to last; with 3 children an undo
// visits 2, 1, 0.
void THistoryGroup::Process(THistoryState state)
{
    if (!BeginState(state))
        return;
    // The current index and source are visible to `GetInProcessSource` only while a child plays;
    // the guard clears them and returns to idle even on a throw.
    TScopeGuard end([this] {
        FCurrentIndex = -1;
        FCurrentSource = nullptr;
        EndState();
    });
    const int count = GetActionCount();
    for (int k = 0; k < count; ++k) {
        const int i = state == hsUndo ? count - 1 - k : k;
        THistoryAction* child = FActions[static_cast<size_t>(i)].get();
        FCurrentIndex = i;
        // Cleared so that the source handler, while it runs, never sees the previous child's
        // source.
        FCurrentSource = nullptr;
        bool enabled = false;
        TObject* source = History()->GetActionSource(child, enabled);
        FCurrentSource = source;
        // A child whose source the handler did not enable is skipped, and the others still play.
        if (!enabled)
            continue;
        if (state == hsUndo)
            child->Undo(source);
        else
            child->Redo(source);
    }
}

void THistoryGroup::Undo(TObject*) { Process(hsUndo); }

void THistoryGroup::Redo(TObject*) { Process(hsRedo); }

// ---------------------------------------------------------------------------
// TIdHistoryAction

void TIdHistoryAction::BeginRecording(TObject* source)
{
    // The action stays idle, so `THistory::BeginAction` sees the refusal and takes it out again.
    if (SourceId == 0)
        return; // nothing to name the source by: not recorded
    THistoryStreamAction::BeginRecording(source);
}

// ---------------------------------------------------------------------------
// THistory

THistory::THistory(TObject* owner) : FOwner(owner) {}

THistory::~THistory()
{
    // The raw pointers into the list are cleared before the actions they point at are freed.
    FGroup = nullptr;
    FJoined = nullptr;
    FJoinStep = nullptr;
    while (!FActions.empty())
        FActions.pop_back();
}

void THistory::SetState(THistoryState state) { FState = state; }

void THistory::DoChange()
{
    if (OnChange)
        OnChange(this);
}

TObject* THistory::GetActionSource(THistoryAction* action, bool& enabled)
{
    // With no `OnGetActionSource` handler, the result is never enabled, so `PlayAction` plays
    // nothing and groups skip every child.
    enabled = false;
    TObject* source = nullptr;
    if (OnGetActionSource)
        OnGetActionSource(this, action, enabled, source);
    return source;
}

void THistory::SetActionSource(THistoryAction* action, TObject* source)
{
    if (OnSetActionSource)
        OnSetActionSource(this, action, source);
}

void THistory::GetActionCaption(THistoryAction* action, TObject* source, QString& caption)
{
    // The action's own caption comes first, and the handler may then change it.
    action->GetCaption(source, caption);
    if (OnGetActionCaption)
        OnGetActionCaption(this, action, caption, source);
}

// `actionClass` and `source` are references because the handler may replace them; the caller
// records with what they hold afterwards.
bool THistory::IsRecordable(THistoryActionClass& actionClass, TObject*& source, THistoryGroup* parent)
{
    if (!actionClass)
        return false;
    bool result = actionClass->IsRecordable(source, parent);
    if (result && OnIsRecordable)
        OnIsRecordable(this, actionClass, result, parent, source);
    // Refuses as well when the handler cleared the class.
    return result && actionClass;
}

bool THistory::IsSameAction(THistoryAction* action, THistoryActionClass actionClass, TObject* source)
{
    bool same = action->IsSameAction(actionClass, source);
    if (OnIsSameAction)
        OnIsSameAction(this, action, same, source, actionClass);
    return same;
}

bool THistory::CanRecord() const { return FActive && (FState == hsIdle || FState == hsRecord); }

void THistory::DisableRecording() { ++FDisableLevel; }

// Returns true only when the level was already zero; after two `DisableRecording` calls, the next
// two return false and a third returns true.
bool THistory::EnableRecording()
{
    if (FDisableLevel == 0)
        return true;
    --FDisableLevel;
    return false;
}

THistoryAction* THistory::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        return nullptr;
    return FActions[static_cast<size_t>(index)].get();
}

void THistory::ClampActionIndex()
{
    // Only lowers the index, so with an empty list it becomes -1.
    if (FActionIndex > GetActionCount() - 1)
        FActionIndex = GetActionCount() - 1;
}

void THistory::DeleteFromList(THistoryAction* action)
{
    if (action == FJoinStep)
        FJoinStep = nullptr;
    for (size_t i = 0; i < FActions.size(); ++i)
        if (FActions[i].get() == action) {
            FActions.erase(FActions.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    ClampActionIndex();
}

THistoryAction* THistory::BeginAction(THistoryActionClass actionClass, TObject* source, bool recordNow, int32_t data)
{
    // Nothing is recorded while inactive, disabled, or undoing or redoing.
    if (!FActive || FDisableLevel != 0 || (FState != hsIdle && FState != hsRecord))
        return nullptr;
    // Outside any group, a change being told takes the action into its step.
    const bool joined = !FGroup && JoinLastStep();
    // Closes a reopened join step again on any early return.
    TScopeGuard unjoin([this, joined] {
        if (joined)
            EndJoin();
    });
    // May replace `actionClass` and `source` for the rest of this method.
    if (!IsRecordable(actionClass, source, FGroup))
        return nullptr;

    THistoryAction* action = nullptr;
    THistoryGroup* parent = FGroup;
    if (parent) {
        action = parent->BeginAction(actionClass, source, data);
        if (!action)
            return nullptr;
    } else {
        std::unique_ptr<THistoryAction> created = CreateHistoryAction(actionClass, this, nullptr);
        if (!created)
            return nullptr;
        // The redo tail goes: a new step replaces what was undone.
        DeleteActions(FActionIndex + 1, -1);
        created->Data = data;
        action = created.get();
        FActions.push_back(std::move(created));
        // May drop the oldest steps, but never the new one, since the capacity is at least 1.
        TrimToCapacity();
        FActionIndex = GetActionCount() - 1;
        SetState(hsRecord);
    }

    SetActionSource(action, source);
    QString caption;
    GetActionCaption(action, source, caption);
    action->Caption = caption;
    // A group begun here becomes the open group, so later actions become its children.
    auto* group = dynamic_cast<THistoryGroup*>(action);
    if (group) {
        FGroup = group;
        ++FGroupLevel;
    }

    action->BeginRecording(source);
    // `SaveUndoState` works only in `hsRecord`, so an action that stayed idle is removed.
    if (action->State() != hsRecord) {
        // Refused by the action itself: take it out again and leave the history usable.
        if (group) {
            FGroup = parent;
            --FGroupLevel;
        }
        if (parent)
            parent->DeleteAction(action);
        else
            DeleteFromList(action);
        if (!FGroup)
            SetState(hsIdle);
        return nullptr;
    }
    // The reopened step closes when the action ends.
    unjoin.Dismiss();
    // Without `recordNow`, the caller must call `SaveUndoState` itself while the action records.
    if (recordNow)
        action->SaveUndoState(source);
    // Tells listeners that a step or child was added.
    DoChange();
    return action;
}

void THistory::SetJoinStep(
    THistoryAction* step, THistoryActionClass groupClass, TObject* groupSource, const QString& caption)
{
    FJoinStep = step;
    FJoinClass = groupClass;
    FJoinSource = groupSource;
    FJoinCaption = caption;
}

bool THistory::JoinLastStep()
{
    // Joins only while idle and outside any group.
    if (!FJoinStep || FGroup || FState != hsIdle)
        return false;
    // A join step that is no longer the last step done, or one that is busy or refused by
    // `IsJoinable`, is forgotten for good.
    if (FActions.empty() || FActions.back().get() != FJoinStep || FActionIndex != GetActionCount() - 1 ||
        FJoinStep->State() != hsIdle || !IsJoinable()) {
        FJoinStep = nullptr;
        return false;
    }
    auto* group = dynamic_cast<THistoryGroup*>(FJoinStep);
    // A plain step is wrapped into a new group of `FJoinClass` that takes its place in the list,
    // so the count of steps stays the same; if `FJoinClass` does not make a group, nothing joins
    // and the new action is freed.
    if (!group) {
        std::unique_ptr<THistoryAction> created = CreateHistoryAction(FJoinClass, this, nullptr);
        group = dynamic_cast<THistoryGroup*>(created.get());
        if (!group)
            return false;
        group->Caption = FJoinCaption.isEmpty() ? FJoinStep->Caption : FJoinCaption;
        group->AdoptAction(std::move(FActions.back()));
        FActions.back() = std::move(created);
        FJoinStep = group;
        SetActionSource(group, FJoinSource);
    }
    // The group is put into recording directly rather than through `BeginRecording`, so
    // `DestroyIfEmpty` plays no part here.
    group->SetState(hsRecord);
    FGroup = group;
    ++FGroupLevel;
    SetState(hsRecord);
    FJoined = group;
    return true;
}

void THistory::EndJoin()
{
    // Does nothing unless the reopened group is still the open group.
    if (!FJoined || FGroup != FJoined)
        return;
    THistoryGroup* group = FJoined;
    FJoined = nullptr;
    group->EndAction();
    FGroup = group->Parent();
    --FGroupLevel;
    if (!FGroup)
        SetState(hsIdle);
}

bool THistory::EndAction()
{
    // `FActionIndex` < 0 means no step exists to end.
    if (!FActive || FDisableLevel != 0 || FActionIndex < 0 || FState != hsRecord)
        return false;
    bool deleted = false;
    bool innerEnded = false;
    if (FGroup) {
        THistoryGroup* group = FGroup;
        group->EndAction();
        // The open group moves up only once the group itself is idle; while a child still records,
        // the group stays open.
        if (group->State() == hsIdle) {
            THistoryGroup* parent = group->Parent();
            FGroup = parent;
            --FGroupLevel;
            // Set when a nested group ended inside a group that goes on recording.
            innerEnded = parent != nullptr;
            if (group->Drop()) {
                if (parent)
                    parent->DeleteAction(group);
                else
                    DeleteFromList(group);
                deleted = true;
            }
        }
        if (!FGroup)
            SetState(hsIdle);
    } else {
        // Outside any group, the step being recorded is the one at the index, since `BeginAction`
        // appended it and moved the index to it.
        THistoryAction* action = GetAction(FActionIndex);
        action->EndRecording();
        if (action->State() == hsIdle || action->Drop())
            SetState(hsIdle);
        if (action->Drop()) {
            DeleteFromList(action);
            deleted = true;
        }
    }
    // Closes a join step reopened for the action just ended.
    EndJoin();
    // Only a deletion is told, since `BeginAction` already told of the addition.
    if (deleted)
        DoChange();
    if (innerEnded)
        InnerGroupEnded();
    return true;
}

void THistory::CancelAction()
{
    if (FState != hsRecord)
        return;
    if (FGroup) {
        THistoryGroup* group = FGroup;
        // Inside a group with children, only its last child is removed; an empty group removes
        // itself, and its parent becomes the open group.
        if (group->GetActionCount() > 0) {
            group->DeleteLastAction();
        } else {
            THistoryGroup* parent = group->Parent();
            FGroup = parent;
            --FGroupLevel;
            if (parent)
                parent->DeleteAction(group);
            else
                DeleteFromList(group);
        }
    } else if (!FActions.empty()) {
        DeleteFromList(FActions.back().get());
    }
    EndJoin();
    if (!FGroup)
        SetState(hsIdle);
    DoChange();
}

bool THistory::RecordAction(THistoryActionClass actionClass, TObject* source, int32_t data)
{
    // `EndAction` is called only after a successful begin, so a group opened earlier by the caller
    // is not closed here.
    if (!BeginAction(actionClass, source, true, data))
        return false; // an open group stays open
    EndAction();
    return true;
}

bool THistory::Undo()
{
    // With 3 steps and index 2, `Undo` plays step 2 and leaves the index at 1, and `Redo` then
    // plays step 2 again.
    if (FState != hsIdle || FActionIndex < 0)
        return false;
    return PlayAction(FActionIndex, hsUndo);
}

bool THistory::Redo()
{
    if (FState != hsIdle || FActionIndex >= GetActionCount() - 1)
        return false;
    return PlayAction(FActionIndex + 1, hsRedo);
}

bool THistory::PlayAction(int index, THistoryState state)
{
    THistoryAction* action = GetAction(index);
    bool done = false;
    {
        TValueRestorer<TObject*> restoreSource(FCurrentSource, nullptr);
        // The working state lasts only for the play, so `CanRecord` is false and changes made
        // while playing are not recorded; the guard restores idle even on a throw.
        TScopeGuard idle([this] { SetState(hsIdle); });
        SetState(state);
        bool enabled = false;
        FCurrentSource = GetActionSource(action, enabled);
        if (enabled) {
            if (state == hsUndo) {
                action->Undo(FCurrentSource);
                // The index moves only when the step was played.
                --FActionIndex;
            } else {
                action->Redo(FCurrentSource);
                ++FActionIndex;
            }
            done = true;
        }
    }
    // Told after the scope closes, so listeners see the history idle again.
    if (done)
        DoChange();
    return done;
}

void THistory::Clear()
{
    // An empty list is left as it is, with no notification.
    if (FActions.empty())
        return;
    // An open group goes with the list: recording ends here.
    FGroup = nullptr;
    FGroupLevel = 0;
    FJoined = nullptr;
    FJoinStep = nullptr;
    if (FState == hsRecord)
        SetState(hsIdle);
    while (!FActions.empty())
        FActions.pop_back();
    FActionIndex = -1;
    DoChange();
}

void THistory::DeleteActions(int from, int to)
{
    const int count = GetActionCount();
    if (from < 0)
        from = 0;
    // A negative `to` counts from the end: with 5 steps, `to` = -1 gives 4.
    if (to < 0)
        to = count + to;
    if (to > count - 1)
        to = count - 1;
    if (from > to)
        return;
    // Deleted from high to low so that lower indexes stay valid; only clamping adjusts
    // `FActionIndex`.
    for (int i = to; i >= from; --i) {
        if (FGroup) {
            // The open group (or the group holding it) goes: recording ends.
            for (THistoryGroup* g = FGroup; g; g = g->Parent())
                if (g == FActions[static_cast<size_t>(i)].get()) {
                    FGroup = nullptr;
                    FGroupLevel = 0;
                    FJoined = nullptr;
                    if (FState == hsRecord)
                        SetState(hsIdle);
                    break;
                }
        }
        if (FActions[static_cast<size_t>(i)].get() == FJoinStep)
            FJoinStep = nullptr;
        FActions.erase(FActions.begin() + i);
    }
    ClampActionIndex();
}

void THistory::DeleteLastAction()
{
    if (!FActive || FActions.empty())
        return;
    DeleteActions(GetActionCount() - 1, GetActionCount() - 1);
    DoChange();
}

int THistory::TrimToCapacity()
{
    // With 102 steps, capacity 100 and index 101, steps 0 and 1 go and the index becomes 99; -1 is
    // the floor.
    const int excess = GetActionCount() - FCapacity;
    if (excess <= 0)
        return 0;
    const int index = FActionIndex;
    DeleteActions(0, excess - 1);
    FActionIndex = std::max(-1, index - excess);
    return excess;
}

void THistory::SetCapacity(int value)
{
    if (value < 1)
        value = 1; // at least the action being recorded must fit
    if (value == FCapacity)
        return;
    FCapacity = value;
    if (GetActionCount() > value) {
        // Unlike trimming, lowering the capacity deletes the newest steps and keeps the oldest.
        DeleteActions(value, -1);
        DoChange();
    }
}

void THistory::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (!value) {
        // Cannot be deactivated while recording, undoing or redoing; deactivating frees every
        // step.
        if (FState != hsIdle)
            return;
        FActive = false;
        FJoinStep = nullptr;
        while (!FActions.empty())
            FActions.pop_back();
        FActionIndex = -1;
        DoChange();
    } else {
        FActive = true;
    }
}

THistoryGroup* THistory::ReopenLastGroup()
{
    if (FState != hsIdle || FDisableLevel != 0 || FActions.empty())
        return nullptr;
    // Only a step that is done (not waiting for redo) can take more actions.
    if (FActionIndex != GetActionCount() - 1)
        return nullptr;
    auto* group = dynamic_cast<THistoryGroup*>(FActions.back().get());
    if (!group || group->State() != hsIdle)
        return nullptr;
    // The history stays in `hsRecord` with the group open until `EndAction` closes it.
    group->SetState(hsRecord);
    FGroup = group;
    ++FGroupLevel;
    SetState(hsRecord);
    DoChange();
    return group;
}

TObject* THistory::GetInProcessSource() const
{
    THistoryAction* action = nullptr;
    // `PlayAction` moves the index only after the play, so during an undo the step being played is
    // still at the index.
    if (FState == hsUndo)
        action = GetAction(FActionIndex);
    else if (FState == hsRedo)
        action = GetAction(FActionIndex + 1);
    else
        return nullptr;
    TObject* source = FCurrentSource;
    // Walks down through nested groups by their current child, so the source returned is that of
    // the innermost child being played.
    while (auto* group = dynamic_cast<THistoryGroup*>(action)) {
        if (group->CurrentIndex() < 0)
            break;
        source = group->CurrentSource();
        action = group->GetAction(group->CurrentIndex());
    }
    return source;
}

} // namespace varnex
