#pragma once

// The undo history: a list of actions, each recording enough of its source's
// state to undo itself and, when undone, the state to redo it. Actions nest in
// groups so that one user operation is one step.

#include "platform/class_registry.h"
#include "platform/object.h"
#include "platform/streams.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace varnex {

class THistory;
class THistoryAction;
class THistoryGroup;

// State of a history and of an action.
enum THistoryState : uint8_t {
    hsIdle = 0,
    hsRecord = 1,
    hsUndo = 2,
    hsRedo = 3,
};

// A class of history actions: its run-time class and whether one may be
// recorded for a source (the class-level question). Actions are created through
// the class registry, so only registered classes are ever recorded.
struct THistoryActionClassInfo {
    TClass Class;
    bool (*IsRecordable)(TObject* source, THistoryGroup* parent);
};
using THistoryActionClass = const THistoryActionClassInfo*;

// The class reference of an action class T (none for an abstract class).
template <class T>
THistoryActionClass ActionClassOf()
{
    if constexpr (std::is_abstract_v<T>) {
        return nullptr;
    } else {
        static const THistoryActionClassInfo info{
            T::StaticClass(), [](TObject* source, THistoryGroup* parent) { return T::IsRecordable(source, parent); }};
        return &info;
    }
}

// Declares the run-time class and the action class reference of an action class.
#define VARNEX_HISTORY_ACTION(Name, Parent)                                                                            \
    VARNEX_CLASS(Name, Parent)                                                                                         \
public:                                                                                                                \
    ::varnex::THistoryActionClass ActionClass() const override { return ::varnex::ActionClassOf<Name>(); }             \
                                                                                                                       \
private:

// Registers action class T under its class name with its factory and class
// reference; registering it again is harmless.
template <class T>
void RegisterHistoryActionClass()
{
    TRegisteredClass& entry = ClassRegistry().Register<T>();
    entry.SetData(ActionClassOf<T>());
    entry.SetFactory<THistoryAction, THistory*, THistoryGroup*>(
        [](THistory* history, THistoryGroup* parent) -> std::unique_ptr<THistoryAction> {
            return std::make_unique<T>(history, parent);
        });
}
bool IsHistoryActionClassRegistered(THistoryActionClass actionClass);
// The registered action class of a stored class name; none when unknown.
THistoryActionClass FindHistoryActionClass(const QString& name);
// A new action of a registered class; none for a class not registered.
std::unique_ptr<THistoryAction> CreateHistoryAction(
    THistoryActionClass actionClass, THistory* history, THistoryGroup* parent);

// ---------------------------------------------------------------------------
class THistoryAction : public TObject {
    VARNEX_CLASS(THistoryAction, TObject)
public:
    THistoryAction(THistory* history, THistoryGroup* parent);
    ~THistoryAction() override;
    THistoryAction(const THistoryAction&) = delete;
    THistoryAction& operator=(const THistoryAction&) = delete;

    virtual THistoryActionClass ActionClass() const = 0;

    THistory* History() const { return FHistory; }
    THistoryGroup* Parent() const { return FParent; }
    THistoryState State() const { return FState; }
    bool Drop() const { return FDrop; }
    void SetDrop(bool value) { FDrop = value; }

    QString Caption;
    int32_t Data = 0;

    virtual void SetState(THistoryState state);
    // False when already in state, or when a working state is asked while not idle.
    virtual bool BeginState(THistoryState state);
    // Back to idle; true when the state was not idle.
    virtual bool EndState();
    // May an action of this class be recorded for source (a class-level question).
    static bool IsRecordable(TObject* source, THistoryGroup* parent);
    // Does this action already record what a new one of actionClass for source would.
    virtual bool IsSameAction(THistoryActionClass actionClass, TObject* source);
    virtual void GetCaption(TObject* source, QString& caption);
    virtual void BeginRecording(TObject* source);
    virtual void EndRecording();
    virtual void SaveUndoState(TObject* source) = 0;
    virtual void Undo(TObject* source) = 0;
    virtual void Redo(TObject* source) = 0;

private:
    friend class THistoryGroup;
    THistory* FHistory;
    THistoryGroup* FParent;
    THistoryState FState = hsIdle;
    bool FDrop = false;
};

// ---------------------------------------------------------------------------
// An action that keeps its source's state in memory streams.
class THistoryStreamAction : public THistoryAction {
    VARNEX_CLASS(THistoryStreamAction, THistoryAction)
public:
    using THistoryAction::THistoryAction;

    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;

    TMemoryStream* UndoStream() const { return FUndoStream.get(); }
    TMemoryStream* RedoStream() const { return FRedoStream.get(); }

protected:
    // Writes the source's state into stream, or (restore) reads it back into the source.
    virtual void SaveRestoreState(TStream& stream, TObject* source, bool restore) = 0;

private:
    std::unique_ptr<TMemoryStream> FUndoStream;
    std::unique_ptr<TMemoryStream> FRedoStream;
};

// ---------------------------------------------------------------------------
// A group of actions undone and redone as one step.
class THistoryGroup : public THistoryAction {
    VARNEX_HISTORY_ACTION(THistoryGroup, THistoryAction)
public:
    THistoryGroup(THistory* history, THistoryGroup* parent);
    ~THistoryGroup() override;

    // Begins a child action; none when the class is not registered or a child
    // already records the same thing.
    THistoryAction* BeginAction(THistoryActionClass actionClass, TObject* source, int32_t data = 0);
    // Ends the recording child, or the group itself when no child is recording.
    bool EndAction();
    void DeleteLastAction();
    void Clear();
    THistoryAction* GetAction(int index) const;
    int GetActionCount() const { return static_cast<int>(FActions.size()); }
    int IndexOfAction(const THistoryAction* action) const;
    void DeleteAction(THistoryAction* action);

    // Takes in an action recorded elsewhere as its last child.
    void AdoptAction(std::unique_ptr<THistoryAction> action);

    int CurrentIndex() const { return FCurrentIndex; }
    TObject* CurrentSource() const { return FCurrentSource; }
    bool DestroyIfEmpty = false;

    void EndRecording() override;
    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;

private:
    void Process(THistoryState state);

    std::vector<std::unique_ptr<THistoryAction>> FActions;
    int FCurrentIndex = -1;
    TObject* FCurrentSource = nullptr;
};

// ---------------------------------------------------------------------------
// A stream action that names its source by id (set through the history's
// SetActionSource), so that it survives the source being re-created. A source
// with id 0 is not recorded.
class TIdHistoryAction : public THistoryStreamAction {
    VARNEX_CLASS(TIdHistoryAction, THistoryStreamAction)
public:
    using THistoryStreamAction::THistoryStreamAction;

    int32_t SourceId = 0;

    void BeginRecording(TObject* source) override;
};

// ---------------------------------------------------------------------------
using THistoryNotifyEvent = std::function<void(THistory* Sender)>;
using TGetActionCaptionEvent =
    std::function<void(THistory* Sender, THistoryAction* Action, QString& Caption, TObject* Source)>;
using TGetActionSourceEvent =
    std::function<void(THistory* Sender, THistoryAction* Action, bool& Enabled, TObject*& Source)>;
using TSetActionSourceEvent = std::function<void(THistory* Sender, THistoryAction* Action, TObject* Source)>;
using TIsRecordableEvent = std::function<void(
    THistory* Sender, THistoryActionClass& ActionClass, bool& Recordable, THistoryGroup* Parent, TObject*& Source)>;
using TIsSameActionEvent = std::function<void(
    THistory* Sender, THistoryAction* Action, bool& Same, TObject* Source, THistoryActionClass ActionClass)>;

class THistory : public TObject {
    VARNEX_CLASS(THistory, TObject)
public:
    explicit THistory(TObject* owner = nullptr);
    ~THistory() override;
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    TObject* Owner() const { return FOwner; }
    bool Active() const { return FActive; }
    void SetActive(bool value);
    int Capacity() const { return FCapacity; }
    void SetCapacity(int value); // at least 1
    THistoryState State() const { return FState; }
    int ActionIndex() const { return FActionIndex; }
    THistoryGroup* OpenGroup() const { return FGroup; }
    int GroupLevel() const { return FGroupLevel; }
    bool IsRecordingDisabled() const { return FDisableLevel > 0; }

    THistoryAction* BeginAction(
        THistoryActionClass actionClass, TObject* source, bool recordNow = true, int32_t data = 0);
    bool EndAction();
    void CancelAction();
    // Begins with record-now and ends at once (ending only what it began).
    // True when an action was begun.
    bool RecordAction(THistoryActionClass actionClass, TObject* source, int32_t data = 0);
    virtual bool Undo();
    virtual bool Redo();
    void Clear();
    void DeleteActions(int from = 0, int to = -1);
    void DeleteLastAction();
    int TrimToCapacity();
    THistoryGroup* ReopenLastGroup();
    // While a change is told, what it makes others record joins the change's
    // step: each action begun outside any group while step is the last step
    // done is recorded into step, reopened for it (a plain action is first put
    // into a new group of groupClass for groupSource, with the action's
    // caption, or with caption when one is given). None: nothing joins.
    // Joining also ends when the step stops being the last one done or
    // IsJoinable says no.
    void SetJoinStep(THistoryAction* step, THistoryActionClass groupClass = nullptr, TObject* groupSource = nullptr,
        const QString& caption = QString());
    THistoryAction* JoinStep() const { return FJoinStep; }
    TObject* GetInProcessSource() const;
    bool CanRecord() const;
    // A change made now is recorded: the history can record and recording is not disabled.
    bool Records() const { return CanRecord() && !IsRecordingDisabled(); }
    void DisableRecording();
    bool EnableRecording();
    THistoryAction* GetAction(int index) const;
    int GetActionCount() const { return static_cast<int>(FActions.size()); }

    THistoryNotifyEvent OnChange;
    TGetActionCaptionEvent OnGetActionCaption;
    TGetActionSourceEvent OnGetActionSource;
    TSetActionSourceEvent OnSetActionSource;
    TIsRecordableEvent OnIsRecordable;
    TIsSameActionEvent OnIsSameAction;

    virtual void SetState(THistoryState state);
    virtual void DoChange();
    virtual TObject* GetActionSource(THistoryAction* action, bool& enabled);
    virtual void SetActionSource(THistoryAction* action, TObject* source);
    virtual void GetActionCaption(THistoryAction* action, TObject* source, QString& caption);
    virtual bool IsRecordable(THistoryActionClass& actionClass, TObject*& source, THistoryGroup* parent);
    virtual bool IsSameAction(THistoryAction* action, THistoryActionClass actionClass, TObject* source);

protected:
    // May the join step still take actions (asked each time one would join).
    virtual bool IsJoinable() { return true; }
    // An action of this history is being freed (from its destructor): what
    // keeps its address lets go of it.
    friend class THistoryAction;
    virtual void ActionFreed(THistoryAction* action) {}
    // A group ended inside the open group, which goes on recording.
    virtual void InnerGroupEnded() {}

private:
    // Reopens the join step for an action about to begin; true when it did.
    bool JoinLastStep();
    // Closes the reopened join step once nothing in it records.
    void EndJoin();
    void DeleteFromList(THistoryAction* action);
    // Undoes (hsUndo) or redoes (hsRedo) the action at index when its source allows it.
    bool PlayAction(int index, THistoryState state);
    void ClampActionIndex();

    TObject* FOwner;
    bool FActive = false;
    std::vector<std::unique_ptr<THistoryAction>> FActions;
    int FActionIndex = -1;
    int FCapacity = 100;
    THistoryState FState = hsIdle;
    THistoryGroup* FGroup = nullptr;
    int FGroupLevel = 0;
    int FDisableLevel = 0;
    TObject* FCurrentSource = nullptr;
    THistoryAction* FJoinStep = nullptr;
    THistoryActionClass FJoinClass = nullptr;
    TObject* FJoinSource = nullptr;
    QString FJoinCaption;
    // The join step while it is reopened.
    THistoryGroup* FJoined = nullptr;
};

} // namespace varnex
