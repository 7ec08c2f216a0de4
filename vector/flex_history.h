#pragma once

// The panel's undo history and the actions that record edits of document
// objects other than property changes. Actions name their object by its ID,
// never by pointer, so undo survives the object's destruction and re-creation.

#include "platform/geometry.h"
#include "platform/streams.h"
#include "vector/custom_prop.h"
#include "vector/flex_control.h"
#include "vector/history.h"
#include "vector/path_geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace varnex {

class TFlexControl;
class TFlexControlOwner;
class TFlexPanel;

// ---------------------------------------------------------------------------
class TFlexPanelHistory : public THistory {
    VARNEX_CLASS(TFlexPanelHistory, THistory)
public:
    // The history of the objects of owner (the panel, or a smaller owner).
    explicit TFlexPanelHistory(TFlexControlOwner* owner);
    TFlexControlOwner* Panel() const { return FPanel; }

    TObject* GetActionSource(THistoryAction* action, bool& enabled) override;
    bool IsRecordable(THistoryActionClass& actionClass, TObject*& source, THistoryGroup* parent) override;
    bool IsSameAction(THistoryAction* action, THistoryActionClass actionClass, TObject* source) override;
    void GetActionCaption(THistoryAction* action, TObject* source, QString& caption) override;
    // Undo and redo play inside one selection update of the panel (told
    // through these two): its watchers hear of the whole step once, and the
    // selection markers are worked out once at its end.
    bool Undo() override;
    bool Redo() override;
    std::function<void()> OnBeginPlay;
    std::function<void()> OnEndPlay;

    // A panel group of the class, opened only when no action is in progress:
    // inside another operation's group the edits join that group.
    THistoryAction* BeginPanelGroup(THistoryActionClass groupClass);
    // Ends the open panel group of the class. While a step of its own records
    // inside it (a handler told of an object being freed ends the gesture),
    // the panel group ends when that step does.
    bool EndPanelGroup(THistoryActionClass groupClass);
    // Records the creation of the selected objects as one "Create control(s)"
    // step: one create group per selected object of the scheme of first (the
    // first selected), in paint order.
    void RecordSelectionCreate(TFlexControl* first);
    // While undo or redo plays a step: the step puts back the points of the
    // object (a connector's route) itself.
    bool PlaysPointsOf(const TFlexControl* control) const;
    // A property of a connector, of an object that connectors link to or of
    // one whose change records more of itself (ChangeRecordsMore) is set
    // alone: what the change makes others or the object record (the
    // connectors' new routes, an auto-sized text's box) joins the step of the
    // property, from the start of the change (told before the property
    // changes) to its end.
    void PropChanging(TFlexControl* control, TCustomProp* prop);
    void PropChangeDone(TCustomProp* prop);
    // The object leaves the panel (freed, or put into another one) while its
    // change may still be told: that change's step takes nothing more (the
    // change may never tell its end, and a new object may take the ID and the
    // address of the one that went).
    void ControlGone(TFlexControl* control);
    // An object that goes clears a property of another one (a scheme's
    // reference): when that was recorded as a step of its own (last is the
    // last step before), the object's destroy step joins it.
    void JoinFree(THistoryAction* last, TFlexControl* going);
    void SetActionSource(THistoryAction* action, TObject* source) override;

protected:
    bool IsJoinable() override;
    void ActionFreed(THistoryAction* action) override;
    void InnerGroupEnded() override;

private:
    TFlexControlOwner* FPanel;
    // The action begun last, until a property change looks at it or it is freed.
    THistoryAction* FLastBegun = nullptr;
    // The property whose change others join, with its object, the object's ID and its name.
    TCustomProp* FJoinProp = nullptr;
    TFlexControl* FJoinControl = nullptr;
    uint32_t FJoinControlId = 0;
    QString FJoinPropName;
    // Changes of the same property inside its change.
    int FJoinNesting = 0;
    // The object whose destroy step is still to join.
    uint32_t FJoinFreeId = 0;
    // The panel group to end once the step recording inside it ends.
    THistoryAction* FEndWithInner = nullptr;
};

// ---------------------------------------------------------------------------
// A panel group remembers the owner; it is dropped when nothing was recorded in it.
class TFlexPanelHistoryGroup : public THistoryGroup {
    VARNEX_HISTORY_ACTION(TFlexPanelHistoryGroup, THistoryGroup)
public:
    TFlexPanelHistoryGroup(THistory* history, THistoryGroup* parent) : THistoryGroup(history, parent)
    {
        DestroyIfEmpty = true;
    }
    TFlexControlOwner* Panel = nullptr;
};

#define VARNEX_PANEL_GROUP(Name)                                                                                       \
    class Name : public TFlexPanelHistoryGroup {                                                                       \
        VARNEX_HISTORY_ACTION(Name, TFlexPanelHistoryGroup)                                                            \
    public:                                                                                                            \
        using TFlexPanelHistoryGroup::TFlexPanelHistoryGroup;                                                          \
    };
VARNEX_PANEL_GROUP(TPanelSizeMoveHistoryGroup)
VARNEX_PANEL_GROUP(TPanelAlignHistoryGroup)
VARNEX_PANEL_GROUP(TPanelCreateControlsHistoryGroup)
VARNEX_PANEL_GROUP(TPanelDestroyControlsHistoryGroup)
VARNEX_PANEL_GROUP(TPanelUngroupControlsHistoryGroup)
VARNEX_PANEL_GROUP(TPanelDuplicateHistoryGroup)
VARNEX_PANEL_GROUP(TPanelCloneHistoryGroup)
VARNEX_PANEL_GROUP(TPanelOrderHistoryGroup)
VARNEX_PANEL_GROUP(TPanelPointsHistoryGroup)
VARNEX_PANEL_GROUP(TPanelRerouteHistoryGroup)
VARNEX_PANEL_GROUP(TPanelColorHistoryGroup)
VARNEX_PANEL_GROUP(TPanelPropsHistoryGroup)
#undef VARNEX_PANEL_GROUP

// ---------------------------------------------------------------------------
// The document rectangle of an object.
class TDocRectHistoryAction : public TIdHistoryAction {
    VARNEX_HISTORY_ACTION(TDocRectHistoryAction, TIdHistoryAction)
public:
    using TIdHistoryAction::TIdHistoryAction;
    static bool IsRecordable(TObject* source, THistoryGroup* parent);

    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;
    void OffsetUndoRect(int32_t dx, int32_t dy);

    const TRect& UndoRect() const { return FUndoRect; }

protected:
    void SaveRestoreState(TStream&, TObject*, bool) override {}

private:
    // Each rect is kept with its parent's document origin of the time: it is
    // put back at the same place in its parent, wherever the parent is by then
    // (a group's own step and its children's steps are undone in any order).
    TPoint FUndoOrigin;
    TPoint FRedoOrigin;
    TRect FUndoRect;
    TRect FRedoRect;
    bool FUndoHeld = false;
    bool FRedoHeld = false;
};

// The points and rectangle of an object with a path.
struct TPointsHistoryActionInfo {
    bool Held = false;
    TRect DocRect;
    // The parent's document origin when DocRect was taken.
    TPoint ParentOrigin;
    TPointArray Points;
    TPointTypeArray Types;
};

class TPointsHistoryAction : public TIdHistoryAction {
    VARNEX_HISTORY_ACTION(TPointsHistoryAction, TIdHistoryAction)
public:
    using TIdHistoryAction::TIdHistoryAction;
    static bool IsRecordable(TObject* source, THistoryGroup* parent);

    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;
    void OffsetUndoRect(int32_t dx, int32_t dy);
    void SetUndoRect(TFlexControl* control);
    // The undo rect is rect (unless the control is resizing).
    void SetUndoRect(TFlexControl* control, const TRect& rect);

protected:
    void SaveRestoreState(TStream&, TObject*, bool) override {}

private:
    static void SaveInfo(TFlexControl* control, TPointsHistoryActionInfo& info);
    static void RestoreInfo(TFlexControl* control, const TPointsHistoryActionInfo& info);
    TPointsHistoryActionInfo FUndo;
    TPointsHistoryActionInfo FRedo;
};

// The place of an object: parent, layer and index in the parent.
class TOrderHistoryAction : public TIdHistoryAction {
    VARNEX_HISTORY_ACTION(TOrderHistoryAction, TIdHistoryAction)
public:
    using TIdHistoryAction::TIdHistoryAction;

    struct TOrderInfo {
        bool Held = false;
        int32_t Index = -1;
        uint32_t ParentId = 0;
        uint32_t LayerId = 0;
    };

    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;

protected:
    void SaveRestoreState(TStream&, TObject*, bool) override {}

private:
    static void SaveOrderInfo(TFlexControl* control, TOrderInfo& info);
    static void RestoreOrderInfo(TFlexControl* control, const TOrderInfo& info, int currentIndex);
    TOrderInfo FUndo;
    TOrderInfo FRedo;
};

// ---------------------------------------------------------------------------
// Grouping and ungrouping: the group's class and ID and the IDs of its members,
// so that the group can be made again with the same ID from the same objects.
class TGroupUngroupHistoryAction : public TIdHistoryAction {
    VARNEX_CLASS(TGroupUngroupHistoryAction, TIdHistoryAction)
public:
    using TIdHistoryAction::TIdHistoryAction;

    void SaveUndoState(TObject* source) override;

    TFlexPanel* Panel() const { return FPanel; }
    TFlexControlClass GroupClass() const { return FGroupClass; }
    const std::vector<uint32_t>& MemberIds() const { return FMemberIds; }
    // The members' indexes in their parent before they were grouped, in the
    // order of MemberIds (none known: empty).
    const std::vector<int>& MemberPlaces() const { return FMemberPlaces; }
    void SetMemberPlaces(std::vector<int> places) { FMemberPlaces = std::move(places); }
    // The IDs of the whole selection that was grouped, in its order (connectors
    // there count for the grouping without becoming members); none known: empty.
    void SetSelectionIds(std::vector<uint32_t> ids) { FSelectionIds = std::move(ids); }

protected:
    void SaveRestoreState(TStream&, TObject*, bool) override {}
    // The panel's selection becomes the grouped selection, else the members,
    // as far as they can be found.
    void SelectMembers();
    // Ungroups the group (the source) through the panel.
    void DoUngroup(TObject* source);
    // Groups the members again through the panel and gives the group its old ID.
    void DoGroup();
    // The ungrouped members go back to the places they had before they were grouped.
    void RestoreMemberPlaces();

private:
    TFlexPanel* FPanel = nullptr;
    TFlexControlClass FGroupClass = nullptr;
    std::vector<uint32_t> FMemberIds;
    std::vector<int> FMemberPlaces;
    std::vector<uint32_t> FSelectionIds;
    // The group's index in its parent when recorded (unknown: -1).
    int FGroupPlace = -1;
};

class TControlGroupHistoryAction : public TGroupUngroupHistoryAction {
    VARNEX_HISTORY_ACTION(TControlGroupHistoryAction, TGroupUngroupHistoryAction)
public:
    using TGroupUngroupHistoryAction::TGroupUngroupHistoryAction;
    void Undo(TObject* source) override
    {
        DoUngroup(source);
        RestoreMemberPlaces();
    }
    void Redo(TObject*) override { DoGroup(); }
};

// Undone, the group comes back whole from its block as it was before the
// ungroup (its own properties, even with a single member),
// with the members' IDs, in its old place.
class TControlUngroupHistoryAction : public TGroupUngroupHistoryAction {
    VARNEX_HISTORY_ACTION(TControlUngroupHistoryAction, TGroupUngroupHistoryAction)
public:
    using TGroupUngroupHistoryAction::TGroupUngroupHistoryAction;
    void SaveUndoState(TObject* source) override;
    void Undo(TObject*) override;
    void Redo(TObject* source) override { DoUngroup(source); }

private:
    std::unique_ptr<TMemoryStream> FStream;
    uint32_t FParentId = 0;
    int FIndex = -1;
};

// ---------------------------------------------------------------------------
// Creation and destruction of a whole object: its block in the document stream.
class TCreateDestroyHistoryGroup : public THistoryGroup {
    VARNEX_CLASS(TCreateDestroyHistoryGroup, THistoryGroup)
public:
    using THistoryGroup::THistoryGroup;
    static bool IsRecordable(TObject* source, THistoryGroup* parent);

    TFlexControlOwner* Panel() const { return FPanel; }
    uint32_t SourceId() const { return FSourceId; }
    // The object is the group's own or lies below it: the group's block has
    // it (compared by address only, while the group records).
    bool Covers(const TFlexControl* control) const;

protected:
    void SavePlace(TObject* source);
    void StreamControl(TFlexControl* control);
    // Recreates the object from the kept stream; false when nothing was made.
    bool RestoreControl();
    // The object, when it is there, goes back to its kept index in its parent.
    void RestoreIndex();
    void FreeSource(TObject* source);

private:
    std::unique_ptr<TMemoryStream> FStream;
    TFlexControlOwner* FPanel = nullptr;
    // The object the group was begun for; never read through.
    const TFlexControl* FSourceAddress = nullptr;
    uint32_t FSourceId = 0;
    uint32_t FParentId = 0;
    int32_t FIndex = -1;
};

class TControlCreateHistoryGroup : public TCreateDestroyHistoryGroup {
    VARNEX_HISTORY_ACTION(TControlCreateHistoryGroup, TCreateDestroyHistoryGroup)
public:
    using TCreateDestroyHistoryGroup::TCreateDestroyHistoryGroup;
    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;
};

class TControlDestroyHistoryGroup : public TCreateDestroyHistoryGroup {
    VARNEX_HISTORY_ACTION(TControlDestroyHistoryGroup, TCreateDestroyHistoryGroup)
public:
    using TCreateDestroyHistoryGroup::TCreateDestroyHistoryGroup;
    void SaveUndoState(TObject* source) override;
    void Undo(TObject* source) override;
    void Redo(TObject* source) override;
};

} // namespace varnex
