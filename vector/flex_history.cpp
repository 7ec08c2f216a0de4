/*
 * Records undoable steps for a panel's controls. Each step names its object by ID (and, for a
 * property, by property name), never by pointer, and finds it again with FindControlByID when the
 * step is played, so a step still works after its object was freed and made again.
 * TFlexPanelHistory filters what may be recorded and supplies captions. PropChanging and
 * PropChangeDone bracket a property change so that the changes it causes join its step; JoinFree
 * does the same for what a deletion causes. BeginPanelGroup, EndPanelGroup and InnerGroupEnded
 * bracket panel-wide steps. The action classes keep undo state when recorded and redo state when
 * undone, with rectangles stored together with the parent's origin at that moment.
 */
#include "vector/flex_history.h"

#include "platform/scope_guard.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "vector/notify_link.h"

#include <algorithm>
#include <set>

namespace varnex {

namespace {

// A property's Owner is its property list, and the list's Owner is the object; null for any other
// source, or when the list's owner is not a TFlexControl.
TFlexControl* ControlOfProp(TObject* source)
{
    auto* prop = dynamic_cast<TCustomProp*>(source);
    if (!prop || !prop->Owner())
        return nullptr;
    return dynamic_cast<TFlexControl*>(prop->Owner()->Owner());
}

// 0 means "no object": either a null control or one without an ID property. Callers treat 0 as
// something that cannot be looked up again.
uint32_t IdOf(const TFlexControl* control) { return control && control->IDProp ? control->GetID() : 0; }

// Top-level objects get (0,0), so their rectangles are never rebased.
TPoint ParentOrigin(const TFlexControl* control)
{
    const TFlexControl* parent = control->Parent();
    return parent ? parent->GetDocRect().TopLeft() : TPoint{};
}

// A document rect taken when the parent's origin was origin, for the parent where it is now.
TRect Rebased(const TRect& rect, const TPoint& origin, const TFlexControl* control)
{
    // Example: a rect (10,10,20,20) saved while the parent stood at (100,50), with the parent now
    // at (130,50), comes back as (40,10,50,20). The object keeps its place inside its parent.
    const TPoint now = ParentOrigin(control);
    return OffsetRect(rect, now.X - origin.X, now.Y - origin.Y);
}

// The object's name as captions show it: its Name, or its class name in angle
// brackets when it has none.
QString ObjectCaptionName(TFlexControl* control)
{
    // An empty Name gives the class name in angle brackets.
    const QString name = control->GetName();
    return name.isEmpty() ? QStringLiteral("<%1>").arg(QString::fromLatin1(control->ClassName())) : name;
}

template <class T>
bool Is(THistoryAction* action)
{
    return dynamic_cast<T*>(action) != nullptr;
}

QString ActionCaption(THistoryAction* action, TObject* source)
{
    // The per-object captions give an empty string when the source is not a control, as does any
    // unknown action class. GetActionCaption uses this only when the base class gave none.
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (Is<TPropHistoryAction>(action)) {
        auto* prop = dynamic_cast<TCustomProp*>(source);
        if (!prop)
            return {};
        QString propName = prop->Name();
        // A property of an object is shown as ObjectName.PropName; a property with no owning
        // control keeps its bare name.
        if (TFlexControl* owner = ControlOfProp(source))
            propName = ObjectCaptionName(owner) + "." + propName;
        return "Change " + propName + " property";
    }
    if (Is<TPropHistoryGroup>(action))
        return QStringLiteral("Change control(s) properties");
    if (Is<TDocRectHistoryAction>(action))
        return control ? "Change " + ObjectCaptionName(control) + " size/position" : QString();
    if (Is<TOrderHistoryAction>(action))
        return control ? "Change " + ObjectCaptionName(control) + " order" : QString();
    if (Is<TPointsHistoryAction>(action))
        return control ? "Change " + ObjectCaptionName(control) + " points" : QString();
    // Tested in order; the first class that matches gives the caption.
    static const struct {
        bool (*Test)(THistoryAction*);
        const char* Caption;
    } fixed[] = {
        {Is<TPanelSizeMoveHistoryGroup>, "Size/move control(s)"},
        {Is<TPanelAlignHistoryGroup>, "Align control(s)"},
        {Is<TPanelCreateControlsHistoryGroup>, "Create control(s)"},
        {Is<TPanelDestroyControlsHistoryGroup>, "Delete control(s)"},
        {Is<TControlGroupHistoryAction>, "Group controls"},
        {Is<TControlUngroupHistoryAction>, "Ungroup control"},
        {Is<TPanelUngroupControlsHistoryGroup>, "Ungroup control(s)"},
        {Is<TPanelDuplicateHistoryGroup>, "Duplicate control(s)"},
        {Is<TPanelCloneHistoryGroup>, "Clone control(s)"},
        {Is<TPanelOrderHistoryGroup>, "Change control(s) order"},
        {Is<TPanelPointsHistoryGroup>, "Change control(s) points"},
        {Is<TPanelRerouteHistoryGroup>, "Reroute control(s)"},
        {Is<TPanelColorHistoryGroup>, "Change control(s) color"},
        {Is<TPanelPropsHistoryGroup>, "Change control(s) properties"},
    };
    // These fixed captions are tried before the create and destroy groups below.
    for (const auto& entry : fixed)
        if (entry.Test(action))
            return QString::fromLatin1(entry.Caption);
    if (Is<TControlCreateHistoryGroup>(action))
        return control ? "Create " + ObjectCaptionName(control) + " control" : QString();
    if (Is<TControlDestroyHistoryGroup>(action))
        return control ? "Destroy " + ObjectCaptionName(control) + " control" : QString();
    return {};
}

} // namespace

// ---------------------------------------------------------------------------
// TFlexPanelHistory

namespace {

// Looks through nested groups to any depth.
bool HoldsPointsOf(THistoryAction* action, uint32_t id)
{
    if (auto* points = dynamic_cast<TPointsHistoryAction*>(action))
        return static_cast<uint32_t>(points->SourceId) == id;
    if (auto* group = dynamic_cast<THistoryGroup*>(action))
        for (int i = 0; i < group->GetActionCount(); ++i)
            if (HoldsPointsOf(group->GetAction(i), id))
                return true;
    return false;
}

} // namespace

// While undoing, it checks the step at ActionIndex; while redoing, the step after it. An object
// with ID 0 never matches.
bool TFlexPanelHistory::PlaysPointsOf(const TFlexControl* control) const
{
    const uint32_t id = IdOf(control);
    if (id == 0 || (State() != hsUndo && State() != hsRedo))
        return false;
    THistoryAction* step = GetAction(State() == hsUndo ? ActionIndex() : ActionIndex() + 1);
    return step && HoldsPointsOf(step, id);
}

TFlexPanelHistory::TFlexPanelHistory(TFlexControlOwner* owner) : THistory(owner), FPanel(owner) {}

TObject* TFlexPanelHistory::GetActionSource(THistoryAction* action, bool& enabled)
{
    // The base class's answer wins. The cases below only resolve the classes it leaves without a
    // source.
    TObject* source = THistory::GetActionSource(action, enabled);
    if (source)
        return source;
    if (dynamic_cast<TPropHistoryGroup*>(action)) {
        enabled = true;
        return nullptr;
    }
    // Enabled even when the lookup finds nothing: a create step that was undone has no object to
    // find until it is redone.
    if (auto* group = dynamic_cast<TCreateDestroyHistoryGroup*>(action)) {
        enabled = true;
        return group->Panel() ? group->Panel()->FindControlByID(group->SourceId()) : nullptr;
    }
    if (auto* group = dynamic_cast<TFlexPanelHistoryGroup*>(action)) {
        enabled = group->Panel != nullptr;
        return group->Panel;
    }
    if (auto* idAction = dynamic_cast<TIdHistoryAction*>(action)) {
        // At play time the object is looked up by its ID. For a property action, the property is
        // then looked up by its recorded name.
        TFlexControl* control = FPanel->FindControlByID(static_cast<uint32_t>(idAction->SourceId));
        source = control;
        if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action))
            source = control ? control->Props().GetPropByName(propAction->PropName) : nullptr;
        // A group action finds no group while it is ungrouped: it works from its member IDs.
        enabled = source != nullptr || dynamic_cast<TGroupUngroupHistoryAction*>(action) != nullptr;
        return source;
    }
    return nullptr;
}

void TFlexPanelHistory::SetActionSource(THistoryAction* action, TObject* source)
{
    // Kept so that PropChanging can tell whether the newest action was begun for the change now
    // being told.
    FLastBegun = action;
    // The destroy step has joined the step of what the object's going cleared.
    if (FJoinFreeId != 0 && dynamic_cast<TControlDestroyHistoryGroup*>(action) &&
        IdOf(dynamic_cast<TFlexControl*>(source)) == FJoinFreeId) {
        FJoinFreeId = 0;
        SetJoinStep(nullptr);
    }
    // The ID and property name are stored here, at recording time. Everything that later finds the
    // source again relies on them.
    if (auto* idAction = dynamic_cast<TIdHistoryAction*>(action)) {
        TFlexControl* control = dynamic_cast<TFlexControl*>(source);
        if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action)) {
            if (auto* prop = dynamic_cast<TCustomProp*>(source)) {
                control = ControlOfProp(source);
                propAction->PropName = prop->Name();
            }
        }
        idAction->SourceId = static_cast<int32_t>(IdOf(control));
    } else if (auto* group = dynamic_cast<TFlexPanelHistoryGroup*>(action)) {
        if (auto* panel = dynamic_cast<TFlexControlOwner*>(source))
            group->Panel = panel;
    }
    THistory::SetActionSource(action, source);
}

// No ID action is recorded while its object is being created or destroyed, because the create or
// destroy group holds the whole object. No property action is recorded while the object is
// loading. No Left/Top/Width/Height action is recorded inside the object's update bracket, where
// TDocRectHistoryAction, which records only inside a bracket, stands for them.
bool TFlexPanelHistory::IsRecordable(THistoryActionClass& actionClass, TObject*& source, THistoryGroup* parent)
{
    if (!THistory::IsRecordable(actionClass, source, parent))
        return false;
    if (ClassInheritsFrom(actionClass->Class, TIdHistoryAction::StaticClass())) {
        TFlexControl* control = dynamic_cast<TFlexControl*>(source);
        if (!control)
            control = ControlOfProp(source);
        if (control && control->HasState(fsCreating | fsDestroying))
            return false;
    }
    if (ClassInheritsFrom(actionClass->Class, TPropHistoryAction::StaticClass())) {
        TFlexControl* control = ControlOfProp(source);
        if (control && control->HasState(fsLoading))
            return false;
        auto* prop = dynamic_cast<TCustomProp*>(source);
        if (control && control->UpdateCounter() > 0 &&
            (prop == control->LeftProp || prop == control->TopProp || prop == control->WidthProp ||
                prop == control->HeightProp))
            return false;
    }
    return true;
}

// Beyond the base test, two actions are the same when their class, stored ID and property name all
// match. This also holds for an object that was freed and made again with the same ID.
bool TFlexPanelHistory::IsSameAction(THistoryAction* action, THistoryActionClass actionClass, TObject* source)
{
    if (THistory::IsSameAction(action, actionClass, source))
        return true;
    auto* idAction = dynamic_cast<TIdHistoryAction*>(action);
    if (!idAction || action->ActionClass() != actionClass)
        return false;
    TFlexControl* control = dynamic_cast<TFlexControl*>(source);
    QString propName;
    if (auto* prop = dynamic_cast<TCustomProp*>(source)) {
        control = ControlOfProp(source);
        propName = prop->Name();
    }
    if (!control || static_cast<uint32_t>(idAction->SourceId) != IdOf(control))
        return false;
    if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action))
        return propAction->PropName == propName;
    return true;
}

void TFlexPanelHistory::GetActionCaption(THistoryAction* action, TObject* source, QString& caption)
{
    THistory::GetActionCaption(action, source, caption);
    if (caption.isEmpty())
        caption = ActionCaption(action, source);
}

// The scope guard calls OnEndPlay on every way out of THistory::Undo, once OnBeginPlay has run.
bool TFlexPanelHistory::Undo()
{
    if (OnBeginPlay)
        OnBeginPlay();
    TScopeGuard end([this] {
        if (OnEndPlay)
            OnEndPlay();
    });
    return THistory::Undo();
}

bool TFlexPanelHistory::Redo()
{
    if (OnBeginPlay)
        OnBeginPlay();
    TScopeGuard end([this] {
        if (OnEndPlay)
            OnEndPlay();
    });
    return THistory::Redo();
}

// FLastBegun is consumed here, so an action begun for an earlier change can never qualify.
void TFlexPanelHistory::PropChanging(TFlexControl* control, TCustomProp* prop)
{
    // Only the action begun just before, for this property, is its change's step.
    THistoryAction* begun = FLastBegun;
    FLastBegun = nullptr;
    // A join is already open. A nested change of the same property is counted, so that only the
    // outermost PropChangeDone closes the join.
    if (JoinStep()) {
        if (FJoinProp && prop == FJoinProp)
            ++FJoinNesting;
        return;
    }
    // Joins open only while idle, outside any open group, with recording on, and outside the
    // object's update bracket.
    if (!control || !prop || State() != hsIdle || OpenGroup() || IsRecordingDisabled() || control->UpdateCounter() > 0)
        return;
    // Connectors are told of a change of the object or of one in its subtree
    // (and may lay out a new route).
    auto linked = [control] {
        if (control->IsConnector() || control->GetLinkCount() > 0)
            return true;
        if (control->GetChildCount() == 0)
            return false;
        TPassControlRec rec;
        // The guard ends the walk even when the loop returns early on a hit.
        TScopeGuard end([&rec] { EndControlWalk(rec); });
        for (TFlexControl* c = BeginControlWalk(control, rec); c; c = NextControlInWalk(rec))
            if (c->GetLinkCount() > 0)
                return true;
        return false;
    };
    // A join is needed only when the change records more (a group rescaling its members) or when
    // connectors will react to it.
    if (!control->ChangeRecordsMore(prop) && !linked())
        return;
    const int last = GetActionCount() - 1;
    auto* action = dynamic_cast<TPropHistoryAction*>(GetAction(last));
    // The newest action must be the one just begun, at the current index (no redo tail after it),
    // not yet played, and recorded for this very object and property.
    if (!action || action != begun || ActionIndex() != last || action->State() != hsIdle ||
        static_cast<uint32_t>(action->SourceId) != IdOf(control) || action->PropName != prop->Name())
        return;
    // The pointers are used for quick comparison in PropChangeDone and ControlGone. The ID and
    // name let IsJoinable check that the object still exists and still owns this property.
    FJoinProp = prop;
    FJoinControl = control;
    FJoinFreeId = 0;
    FJoinControlId = IdOf(control);
    FJoinPropName = prop->Name();
    FJoinNesting = 0;
    SetJoinStep(action, ActionClassOf<TPanelPropsHistoryGroup>(), FPanel);
}

// Example: a Width change that sets Width again inside itself raises the nesting to 1. The inner
// done lowers it to 0, and the outer done closes the join.
void TFlexPanelHistory::PropChangeDone(TCustomProp* prop)
{
    if (!FJoinProp || prop != FJoinProp)
        return;
    if (FJoinNesting > 0) {
        --FJoinNesting;
        return;
    }
    FJoinProp = nullptr;
    FJoinControl = nullptr;
    SetJoinStep(nullptr);
}

// When the joined object goes, the join is dropped whatever the nesting.
void TFlexPanelHistory::ControlGone(TFlexControl* control)
{
    if (!FJoinProp || control != FJoinControl)
        return;
    FJoinProp = nullptr;
    FJoinControl = nullptr;
    FJoinNesting = 0;
    SetJoinStep(nullptr);
}

// The newest action must be a property action recorded after last and still current. The destroy
// group opened by SetJoinStep then takes in what the object's going changes.
void TFlexPanelHistory::JoinFree(THistoryAction* last, TFlexControl* going)
{
    if (JoinStep() || !going || State() != hsIdle || OpenGroup())
        return;
    const int index = GetActionCount() - 1;
    auto* action = dynamic_cast<TPropHistoryAction*>(GetAction(index));
    if (!action || action == last || ActionIndex() != index || action->State() != hsIdle)
        return;
    FJoinProp = nullptr;
    FJoinControl = nullptr;
    FJoinFreeId = IdOf(going);
    // An object without an ID could never be matched by SetActionSource or IsJoinable, so no join
    // is opened for it.
    if (FJoinFreeId == 0)
        return;
    const THistoryActionClass groupClass = ActionClassOf<TPanelDestroyControlsHistoryGroup>();
    SetJoinStep(action, groupClass, FPanel, QStringLiteral("Delete control(s)"));
}

// Clears both remembered pointers when their action is freed, so neither is used after it is gone.
void TFlexPanelHistory::ActionFreed(THistoryAction* action)
{
    if (action == FLastBegun)
        FLastBegun = nullptr;
    if (action == FEndWithInner)
        FEndWithInner = nullptr;
}

bool TFlexPanelHistory::IsJoinable()
{
    // The object whose destroy joins must still be going.
    if (FJoinFreeId != 0) {
        TFlexControl* going = FPanel->FindControlByID(FJoinFreeId);
        if (going && going->HasState(fsDestroying))
            return true;
        FJoinFreeId = 0;
        return false;
    }
    // The object may have gone while its change was told.
    TFlexControl* control = FJoinProp ? FPanel->FindControlByID(FJoinControlId) : nullptr;
    // Compares pointers: an object made again with the same ID owns a new property object, so it
    // does not pass.
    const bool joinable = control && control->Props().GetPropByName(FJoinPropName) == FJoinProp;
    if (!joinable) {
        FJoinProp = nullptr;
        FJoinControl = nullptr;
    }
    return joinable;
}

THistoryAction* TFlexPanelHistory::BeginPanelGroup(THistoryActionClass groupClass)
{
    // Returns null while playing or while any group is open. Callers then end nothing, and their
    // changes record into the outer step.
    if (State() != hsIdle || OpenGroup())
        return nullptr;
    return BeginAction(groupClass, FPanel, true);
}

bool TFlexPanelHistory::EndPanelGroup(THistoryActionClass groupClass)
{
    if (!OpenGroup())
        return false;
    // An inner group is still open, so ending is deferred: the outermost group is marked, and
    // InnerGroupEnded ends it when the inner one closes. Returns true in that case even though
    // nothing has ended yet.
    if (OpenGroup()->ActionClass() != groupClass) {
        // A panel group is opened only outside any other (BeginPanelGroup):
        // the outermost open group is the one to end, after what records in it.
        THistoryGroup* outer = OpenGroup();
        while (outer->Parent())
            outer = outer->Parent();
        if (outer->ActionClass() != groupClass || !dynamic_cast<TFlexPanelHistoryGroup*>(outer))
            return false;
        FEndWithInner = outer;
        return true;
    }
    FEndWithInner = nullptr;
    return EndAction();
}

void TFlexPanelHistory::InnerGroupEnded()
{
    // Ends the marked group only once every group inside it has closed.
    if (FEndWithInner && OpenGroup() == FEndWithInner) {
        FEndWithInner = nullptr;
        EndAction();
    }
}

// Records one create group per selected object in the scheme, all in one create-controls step when
// one could be opened. Objects are visited in paint order.
void TFlexPanelHistory::RecordSelectionCreate(TFlexControl* first)
{
    if (!first)
        return;
    auto* scheme = dynamic_cast<TFlexCustomScheme*>(first->GetParentScheme());
    if (!scheme)
        return;
    const THistoryActionClass groupClass = ActionClassOf<TPanelCreateControlsHistoryGroup>();
    const bool opened = BeginPanelGroup(groupClass) != nullptr;
    TScopeGuard end([&] {
        if (opened)
            EndPanelGroup(groupClass);
    });
    TFlexCustomScheme::TPaintOrder order;
    scheme->BuildPaintOrder(order);
    // Each layer's objects form a chain of indices into ControlRef, starting at First and linked
    // by Next; a negative index ends the chain.
    for (const auto& layer : order.LayerRef)
        for (int i = layer.First; i >= 0; i = order.ControlRef[static_cast<size_t>(i)].Next)
            if (TFlexControl* control = order.ControlRef[static_cast<size_t>(i)].Control;
                control && FPanel->IsSelected(control))
                RecordAction(ActionClassOf<TControlCreateHistoryGroup>(), control);
}

// ---------------------------------------------------------------------------
// TDocRectHistoryAction

bool TDocRectHistoryAction::IsRecordable(TObject* source, THistoryGroup* parent)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    // Recorded only inside the object's update bracket or while it ends, because that is where
    // UpdateRect still holds the rectangle from before the change.
    if (!control || !(control->UpdateCounter() > 0 || control->HasState(fsEndUpdating)))
        return false;
    // Skipped when the parent step already holds a points action for the same object: that action
    // puts the rectangle back as well.
    if (parent) {
        const uint32_t id = control->GetID();
        for (int i = 0; i < parent->GetActionCount(); ++i)
            if (auto* points = dynamic_cast<TPointsHistoryAction*>(parent->GetAction(i)))
                if (static_cast<uint32_t>(points->SourceId) == id)
                    return false;
    }
    return true;
}

void TDocRectHistoryAction::SaveUndoState(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (!control)
        return;
    // Recorded when the rectangle has already changed (the object's fnRect):
    // the rectangle before the change is the one its update bracket kept.
    FUndoRect = control->UpdateCounter() > 0 || control->HasState(fsEndUpdating) ? control->UpdateRect()
                                                                                 : control->GetDocRect();
    FUndoOrigin = ParentOrigin(control);
    FUndoHeld = true;
    // A rect at the origin of at most one unit is an object that has no size
    // yet: a new one, made outside any group, before it is given its rect.
    // A group (its rect comes from its members) and a member of one are put
    // back there like any other object.
    const bool inGroup = control->Parent() && control->Parent()->IsGroup();
    // Example: (0,0,1,1) and (0,0,0,0) qualify, while (0,0,2,1) or any rect not at the origin does
    // not.
    if (FUndoRect.Left == 0 && FUndoRect.Top == 0 && FUndoRect.Right < 2 && FUndoRect.Bottom < 2 &&
        control->GetChildCount() == 0 && !inGroup)
        SetDrop(true);
}

void TDocRectHistoryAction::Undo(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (!control || !FUndoHeld)
        return;
    // The redo rectangle is taken only on the first undo. Redo does nothing until an undo has
    // taken it.
    if (!FRedoHeld) {
        FRedoRect = control->GetDocRect();
        FRedoOrigin = ParentOrigin(control);
        FRedoHeld = true;
    }
    control->SetDocRect(Rebased(FUndoRect, FUndoOrigin, control));
}

void TDocRectHistoryAction::Redo(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (control && FRedoHeld)
        control->SetDocRect(Rebased(FRedoRect, FRedoOrigin, control));
}

// The parent moved by the same delta: the place in the parent stays.
void TDocRectHistoryAction::OffsetUndoRect(int32_t dx, int32_t dy)
{
    // The rect and its origin move together. Rebased subtracts one from the other, so the rect it
    // gives back is unchanged.
    FUndoRect = OffsetRect(FUndoRect, dx, dy);
    FUndoOrigin = {FUndoOrigin.X + dx, FUndoOrigin.Y + dy};
}

// ---------------------------------------------------------------------------
// TPointsHistoryAction

bool TPointsHistoryAction::IsRecordable(TObject* source, THistoryGroup* parent)
{
    return TIdHistoryAction::IsRecordable(source, parent) && dynamic_cast<TFlexControl*>(source);
}

// The rectangle comes from the state the object is in. During a resize it is ResizeRect moved by
// ResizeOrigin; while an update ends it is the kept UpdateRect; otherwise it is the current rect.
void TPointsHistoryAction::SaveInfo(TFlexControl* control, TPointsHistoryActionInfo& info)
{
    control->GetPointsEx(info.Points, info.Types);
    if (control->HasState(fsResizing)) {
        const TRect r = control->ResizeRect();
        const TPoint o = control->ResizeOrigin();
        info.DocRect = OffsetRect(r, o.X, o.Y);
    } else if (control->HasState(fsEndUpdating)) {
        info.DocRect = control->UpdateRect(); // the rectangle before the change now being notified
    } else {
        info.DocRect = control->GetDocRect();
    }
    info.ParentOrigin = ParentOrigin(control);
    info.Held = true;
}

void TPointsHistoryAction::RestoreInfo(TFlexControl* control, const TPointsHistoryActionInfo& info)
{
    // A handler told of the rectangle put back may free the object.
    TLiveGuard alive(TFlexControl::LiveTrackerOf(control));
    // The rect goes back first and the points after it, and only if the object survived the first
    // call.
    control->SetDocRect(Rebased(info.DocRect, info.ParentOrigin, control));
    if (alive)
        control->SetPointsEx(info.Points, info.Types);
}

void TPointsHistoryAction::SaveUndoState(TObject* source)
{
    if (auto* control = dynamic_cast<TFlexControl*>(source))
        SaveInfo(control, FUndo);
}

void TPointsHistoryAction::Undo(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (!control || !FUndo.Held)
        return;
    // Unlike the rect action, the redo state is taken again on every undo.
    SaveInfo(control, FRedo);
    RestoreInfo(control, FUndo);
}

void TPointsHistoryAction::Redo(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (control && FRedo.Held)
        RestoreInfo(control, FRedo);
}

void TPointsHistoryAction::OffsetUndoRect(int32_t dx, int32_t dy)
{
    FUndo.DocRect = OffsetRect(FUndo.DocRect, dx, dy);
    FUndo.ParentOrigin = {FUndo.ParentOrigin.X + dx, FUndo.ParentOrigin.Y + dy};
}

void TPointsHistoryAction::SetUndoRect(TFlexControl* control)
{
    // Ignored during a resize and before any undo state was saved.
    if (control && !control->HasState(fsResizing) && FUndo.Held) {
        FUndo.DocRect = control->GetDocRect();
        FUndo.ParentOrigin = ParentOrigin(control);
    }
}

void TPointsHistoryAction::SetUndoRect(TFlexControl* control, const TRect& rect)
{
    if (control && !control->HasState(fsResizing) && FUndo.Held) {
        FUndo.DocRect = rect;
        FUndo.ParentOrigin = ParentOrigin(control);
    }
}

// ---------------------------------------------------------------------------
// TOrderHistoryAction

void TOrderHistoryAction::SaveOrderInfo(TFlexControl* control, TOrderInfo& info)
{
    // ID 0 records no parent or no layer; Index is -1 without a parent.
    info.ParentId = IdOf(control->Parent());
    info.LayerId = IdOf(control->Layer());
    info.Index = control->Parent() ? control->Parent()->IndexOfChild(control) : -1;
    info.Held = true;
}

void TOrderHistoryAction::RestoreOrderInfo(TFlexControl* control, const TOrderInfo& info, int currentIndex)
{
    // Handlers told of the parent or layer put back may free the object.
    TLiveGuard alive(TFlexControl::LiveTrackerOf(control));
    // Parent first, then layer, then place. A parent or layer whose ID is no longer found leaves
    // that part as it is.
    TFlexControlOwner* panel = control->Owner();
    if (info.ParentId == 0) {
        control->SetParent(nullptr);
    } else if (!control->Parent() || control->Parent()->GetID() != info.ParentId) {
        if (TFlexControl* parent = panel ? panel->FindControlByID(info.ParentId) : nullptr)
            parent->AddChild(control);
    }
    if (!alive)
        return;
    if (info.LayerId == 0) {
        control->SetLayer(nullptr);
    } else if (!control->Layer() || IdOf(control->Layer()) != info.LayerId) {
        if (panel && panel->Layers())
            if (auto* layer = dynamic_cast<TFlexLayer*>(panel->FindControlByID(info.LayerId, panel->Layers())))
                control->SetLayer(layer);
    }
    if (!alive)
        return;
    if (TFlexControl* parent = control->Parent()) {
        // currentIndex is only a hint; it is checked against the parent's child at that index and
        // searched for when wrong.
        if (currentIndex < 0 || parent->GetChild(currentIndex) != control)
            currentIndex = parent->IndexOfChild(control);
        if (info.Index >= 0)
            parent->ChangeChildOrder(currentIndex, info.Index);
    }
}

void TOrderHistoryAction::SaveUndoState(TObject* source)
{
    if (auto* control = dynamic_cast<TFlexControl*>(source))
        SaveOrderInfo(control, FUndo);
}

void TOrderHistoryAction::Undo(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (!control || !FUndo.Held)
        return;
    SaveOrderInfo(control, FRedo);
    // The place just saved for redo is where the object stands now, so it serves as the hint.
    RestoreOrderInfo(control, FUndo, FRedo.Index);
}

void TOrderHistoryAction::Redo(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (control && FRedo.Held)
        RestoreOrderInfo(control, FRedo, FUndo.Index);
}

// ---------------------------------------------------------------------------
// TGroupUngroupHistoryAction

void TGroupUngroupHistoryAction::SaveUndoState(TObject* source)
{
    // Records the group's class, panel, ID, member IDs and place, so a group can be made again
    // from IDs alone.
    auto* group = dynamic_cast<TFlexControl*>(source);
    if (!group || !group->IsGroup() || !group->Owner())
        return;
    FGroupClass = group->ControlClass();
    // Grouping and ungrouping are the panel's commands.
    FPanel = dynamic_cast<TFlexPanel*>(group->Owner());
    SourceId = static_cast<int32_t>(group->GetID());
    FMemberIds.clear();
    for (int i = 0; i < group->GetChildCount(); ++i)
        FMemberIds.push_back(IdOf(group->GetChild(i)));
    FGroupPlace = group->Parent() ? group->Parent()->IndexOfChild(group) : -1;
}

void TGroupUngroupHistoryAction::SelectMembers()
{
    FPanel->UnselectAll();
    // Selects the recorded selection if there is one, otherwise the members; ID 0 and members no
    // longer found are skipped.
    for (uint32_t id : FSelectionIds.empty() ? FMemberIds : FSelectionIds)
        if (TFlexControl* member = id ? FPanel->FindControlByID(id) : nullptr)
            FPanel->Select(member);
}

void TGroupUngroupHistoryAction::DoUngroup(TObject* source)
{
    auto* group = dynamic_cast<TFlexControl*>(source);
    // Acts only on a group of the same panel. Only it is selected, so Ungroup touches nothing
    // else.
    if (!FPanel || !group || !group->IsGroup() || group->Owner() != FPanel)
        return;
    FPanel->UnselectAll();
    FPanel->Select(group);
    FPanel->Ungroup();
}

void TGroupUngroupHistoryAction::RestoreMemberPlaces()
{
    // Needs exactly one place per member.
    if (!FPanel || FMemberPlaces.size() != FMemberIds.size())
        return;
    // Lowest place first: each member then lands before the members still
    // held together at the group's old place, which lies after every place.
    std::vector<std::pair<int, uint32_t>> places;
    for (size_t i = 0; i < FMemberIds.size(); ++i)
        places.emplace_back(FMemberPlaces[i], FMemberIds[i]);
    // Pairs sort by place, then by ID. Example: places 5, 2, 7 are set in the order 2, 5, 7.
    std::sort(places.begin(), places.end());
    for (const auto& [place, id] : places) {
        TFlexControl* member = id ? FPanel->FindControlByID(id) : nullptr;
        if (TFlexControl* parent = member ? member->Parent() : nullptr)
            parent->ChangeChildOrder(parent->IndexOfChild(member), place);
    }
}

void TGroupUngroupHistoryAction::DoGroup()
{
    if (!FPanel)
        return;
    SelectMembers();
    TFlexControl* group = FPanel->Group(FGroupClass);
    if (!group)
        return;
    // The new group takes back the recorded ID, so later steps that name it find it.
    if (SourceId != 0)
        group->SetID(static_cast<uint32_t>(SourceId));
    // The panel puts a new group at its members' highest place; the group
    // recorded may have stood elsewhere (a selected connector counted for it).
    if (TFlexControl* parent = group->Parent(); parent && FGroupPlace >= 0)
        parent->ChangeChildOrder(parent->IndexOfChild(group), FGroupPlace);
}

// Besides the IDs, the whole group with its subtree is written to a stream, along with its
// parent's ID and its place there.
void TControlUngroupHistoryAction::SaveUndoState(TObject* source)
{
    TGroupUngroupHistoryAction::SaveUndoState(source);
    auto* group = dynamic_cast<TFlexControl*>(source);
    if (!Panel() || !group || !group->Parent())
        return;
    FParentId = IdOf(group->Parent());
    FIndex = group->Parent()->IndexOfChild(group);
    FStream = std::make_unique<TMemoryStream>();
    TFlexFiler filer(*FStream);
    group->SaveToFiler(filer, 0);
}

void TControlUngroupHistoryAction::Undo(TObject*)
{
    TFlexPanel* panel = Panel();
    TFlexControl* parent = panel && FParentId ? panel->FindControlByID(FParentId) : nullptr;
    // Without a stream or a parent to load into, it groups the members again from their IDs.
    if (!FStream || !parent) {
        DoGroup();
        return;
    }
    // Still there: nothing was ungrouped.
    if (SourceId != 0 && panel->FindControlByID(static_cast<uint32_t>(SourceId)))
        return;
    // The members as the ungroup left them go; the block brings them back inside the group.
    panel->UnselectAll();
    std::vector<TFlexControl*> going;
    // Only members still under the recorded parent are taken.
    for (uint32_t id : MemberIds())
        if (TFlexControl* member = id ? panel->FindControlByID(id) : nullptr; member && member->Parent() == parent)
            going.push_back(member);
    // Links of objects that stay (a connector's ends) to the objects that go
    // would be dropped with them: they are made again to the loaded copies,
    // which have the same IDs.
    struct TOuterLink {
        uint32_t OwnerId;
        QString PropName;
        QString Reference;
    };
    std::vector<TOuterLink> outerLinks;
    {
        std::set<const TFlexControl*> subtree;
        for (TFlexControl* member : going) {
            TPassControlRec rec;
            for (TFlexControl* c = BeginControlWalk(member, rec); c; c = NextControlInWalk(rec))
                subtree.insert(c);
            EndControlWalk(rec);
        }
        for (const TFlexControl* target : subtree)
            ForEachLinkTo(const_cast<TFlexControl*>(target), [&](TLinkProp& link, TFlexControl& owner) {
                // Links inside the subtree come back with the block. An owner without an ID could
                // not be found again.
                if (subtree.count(&owner) || IdOf(&owner) == 0)
                    return;
                TPropList* props = link.Owner();
                const int index = props->IndexOf(&link);
                if (index >= 0)
                    outerLinks.push_back({IdOf(&owner), props->GetPropName(index), link.GetDisplayValue()});
            });
    }
    // Freeing the members drops the outer links recorded above.
    for (TFlexControl* member : going)
        member->Free();
    FStream->SetPosition(0);
    TFlexFiler filer(*FStream);
    QString line;
    // The stream's first line is the object's header, which selects what CreateControlFromHeader
    // makes.
    filer.ReadLine(line);
    TFlexControl* group = panel->CreateControlFromHeader(filer, parent, false, line.trimmed());
    if (!group)
        return;
    if (FIndex >= 0)
        parent->ChangeChildOrder(parent->IndexOfChild(group), FIndex);
    for (const TOuterLink& outer : outerLinks) {
        TFlexControl* owner = panel->FindControlByID(outer.OwnerId);
        auto* link = owner ? dynamic_cast<TLinkProp*>(owner->Props().GetPropByName(outer.PropName)) : nullptr;
        // Only a link left empty is set again; a link that still points somewhere is kept.
        if (link && !link->LinkedControl())
            link->SetPropValue(QString(), TVariant(outer.Reference));
    }
    panel->Select(group);
}

// ---------------------------------------------------------------------------
// Create and destroy groups

// The block of an object being made or going holds its children: their own
// coming and going is no step of its own. Another object that a handler frees
// or makes meanwhile is not in that block: its step joins the group, which
// undoes and redoes it with the object.
bool TCreateDestroyHistoryGroup::IsRecordable(TObject* source, THistoryGroup* parent)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (!control)
        return false;
    // A block being made or going already covers this object when the object is that block's
    // source or lies inside it. Example: deleting a group records no separate destroy group for
    // its child.
    for (THistoryGroup* p = parent; p; p = p->Parent())
        if (auto* outer = dynamic_cast<TCreateDestroyHistoryGroup*>(p); outer && outer->Covers(control))
            return false;
    return THistoryGroup::IsRecordable(source, parent);
}

bool TCreateDestroyHistoryGroup::Covers(const TFlexControl* control) const
{
    // Begun for no object: it covers all.
    if (!FSourceAddress)
        return true;
    // Compares addresses up the parent chain.
    for (const TFlexControl* c = control; c; c = c->Parent())
        if (c == FSourceAddress)
            return true;
    return false;
}

void TCreateDestroyHistoryGroup::SavePlace(TObject* source)
{
    auto* control = dynamic_cast<TFlexControl*>(source);
    if (!control)
        return;
    // The address serves Covers while the object exists; the IDs let it be found again after it
    // was freed.
    FPanel = control->Owner();
    FSourceAddress = control;
    FSourceId = IdOf(control);
    FParentId = IdOf(control->Parent());
    FIndex = control->Parent() ? control->Parent()->IndexOfChild(control) : -1;
}

void TCreateDestroyHistoryGroup::StreamControl(TFlexControl* control)
{
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    // The stream is cleared each time, so it always holds the latest state.
    FStream->Clear();
    TFlexFiler filer(*FStream);
    control->SaveToFiler(filer, 0);
}

bool TCreateDestroyHistoryGroup::RestoreControl()
{
    if (!FStream || !FPanel)
        return false;
    FStream->SetPosition(0);
    TFlexFiler filer(*FStream);
    TFlexControl* parent = FParentId ? FPanel->FindControlByID(FParentId) : nullptr;
    QString line;
    filer.ReadLine(line);
    // The parent is looked up by ID. When none is found, the object is made at the top level and
    // the call is told it has no parent.
    TFlexControl* control = FPanel->CreateControlFromHeader(filer, parent, parent == nullptr, line.trimmed());
    if (!control)
        return false;
    if (parent && FIndex >= 0)
        parent->ChangeChildOrder(parent->IndexOfChild(control), FIndex);
    return true;
}

void TCreateDestroyHistoryGroup::RestoreIndex()
{
    TFlexControl* control = FPanel && FSourceId ? FPanel->FindControlByID(FSourceId) : nullptr;
    TFlexControl* parent = control ? control->Parent() : nullptr;
    // The place is set again only under the parent that was recorded.
    if (!parent || FIndex < 0 || IdOf(parent) != FParentId)
        return;
    const int index = parent->IndexOfChild(control);
    if (index >= 0 && index != FIndex)
        parent->ChangeChildOrder(index, FIndex);
}

void TCreateDestroyHistoryGroup::FreeSource(TObject* source)
{
    if (auto* control = dynamic_cast<TFlexControl*>(source))
        control->Free();
}

void TControlCreateHistoryGroup::SaveUndoState(TObject* source) { SavePlace(source); }

// The actions recorded inside the step are what was done to other objects
// while the object was made (a handler freed one, made one or changed one):
// undone last to first before the object goes, redone once it is back. (A
// parent freed meanwhile brings the object back inside its block: it is
// looked up again.)
void TControlCreateHistoryGroup::Undo(TObject* source)
{
    // The inner actions are undone before the object is written out and freed.
    THistoryGroup::Undo(source);
    TFlexControl* control = Panel() ? Panel()->FindControlByID(SourceId()) : nullptr;
    if (!control)
        return;
    StreamControl(control);
    FreeSource(control);
}

void TControlCreateHistoryGroup::Redo(TObject* source)
{
    // The object comes back first, so the inner actions that name it can find it.
    RestoreControl();
    THistoryGroup::Redo(source);
}

void TControlDestroyHistoryGroup::SaveUndoState(TObject* source)
{
    SavePlace(source);
    if (auto* control = dynamic_cast<TFlexControl*>(source))
        StreamControl(control);
}

// The actions recorded inside the step are what the going object changed in
// others (a connector end let go of a member) or what a handler did meanwhile
// (freed or made another object): undone once the object is back, redone
// before it goes again. Its index was kept with those others in place: it is
// set again once they are back.
void TControlDestroyHistoryGroup::Undo(TObject* source)
{
    // The object comes back before its inner actions are undone. The order is reversed from that
    // in Redo.
    RestoreControl();
    const bool others = GetActionCount() > 0;
    THistoryGroup::Undo(source);
    if (others)
        RestoreIndex();
}

void TControlDestroyHistoryGroup::Redo(TObject* source)
{
    // The inner actions are redone while the object still exists; the object is freed after them.
    THistoryGroup::Redo(source);
    FreeSource(source);
}

} // namespace varnex
