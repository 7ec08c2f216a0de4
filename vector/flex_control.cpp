#include "vector/flex_control.h"

#include "platform/class_registry.h"
#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_load_report.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "vector/paint_utils.h"
#include "vector/prop_value.h"
#include "vector/units.h"

#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

std::vector<TFlexControlClass>& ControlClassList()
{
    static std::vector<TFlexControlClass> list;
    return list;
}

bool IsPositionProp(const TFlexControl* c, const TCustomProp* prop)
{
    return prop == c->LeftProp || prop == c->TopProp || prop == c->WidthProp || prop == c->HeightProp;
}

// 1 for a root object.
int LevelOf(const TFlexControl* control)
{
    int level = 0;
    for (const TFlexControl* c = control; c; c = c->Parent())
        ++level;
    return level;
}

// 1 for an object without children.
int SubtreeHeight(TFlexControl* control)
{
    if (control->GetChildCount() == 0)
        return 1;
    const int base = LevelOf(control);
    int deepest = base;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(control, rec); c; c = NextControlInWalk(rec))
        deepest = std::max(deepest, base + static_cast<int>(rec.Indexes.size()) - 1);
    return deepest - base + 1;
}

// A sum of coordinates, held at the ends of the 32-bit range instead of wrapping.
int32_t ClampedSum(int64_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The layer of the panel that stands for a layer of another panel: the one
// of the same name, else the active one.
TFlexLayer* MatchingLayer(TFlexControlOwner* panel, TFlexLayer* layer)
{
    if (!panel || !layer)
        return nullptr;
    if (layer->Owner() == panel)
        return layer;
    TFlexLayer* match = panel->Layers() ? panel->Layers()->FindLayer(layer->GetName()) : nullptr;
    return match ? match : panel->ActiveLayer();
}

// The object's own hooks on its property list, told apart from hooks others
// put in their place. The owner's history hears of a change's start in
// PropBeforeChanged (TFlexPanel::DoPropBeforeChanged) and of its end here,
// once the object has done all it does after the change (an auto-sized text
// fits its box after the panel is told); also when the change ends early, by
// an exception or by a handler that frees the object, so that later changes
// never join the step of one that ended.
void EndChangeForHistory(TFlexControlOwner* owner, TCustomProp* prop)
{
    if (owner)
        if (TFlexPanelHistory* history = owner->History())
            history->PropChangeDone(prop);
}
struct TOwnPropBeforeChanged {
    TFlexControl* Control;
    void operator()(TPropList* sender, TCustomProp* prop) const
    {
        TFlexControlOwner* const owner = Control->Owner();
        TScopeGuard abandoned([owner, prop] { EndChangeForHistory(owner, prop); });
        Control->PropBeforeChanged(sender, prop);
        abandoned.Dismiss();
    }
};
struct TOwnPropChanged {
    TFlexControl* Control;
    void operator()(TPropList* sender, TCustomProp* prop) const
    {
        TFlexControlOwner* const owner = Control->Owner();
        TScopeGuard done([owner, prop] { EndChangeForHistory(owner, prop); });
        Control->PropChanged(sender, prop);
    }
};

// The ID of a document object as typed text (the inspector). The history and
// the links find objects by their IDs: a typed ID is a whole number from 1 up
// that no other object of the owner holds; anything else is refused with a
// message and changes nothing. (Loads, undo and code set the value, not the
// text: the owner's ID pool settles those.)
class TControlIdProp : public TLongWordProp {
public:
    void SetDisplayValue(const QString& text) override
    {
        auto* control = Owner() ? dynamic_cast<TFlexControl*>(Owner()->Owner()) : nullptr;
        TFlexControlOwner* owner = control ? control->Owner() : nullptr;
        if (!owner || IsReadOnly() || HasStyle(psScaled)) {
            TLongWordProp::SetDisplayValue(text);
            return;
        }
        // Text that is no whole number gets the same message as one out of range.
        int64_t id = 0;
        try {
            id = VarAsInt64(TVariant(text));
        } catch (const EConvertError&) {
            id = 0;
        }
        if (id < 1 || id > INT32_MAX)
            throw EConvertError(QStringLiteral("Недопустимое значение ID \"%1\": ID - целое число от 1 до %2")
                                    .arg(text.trimmed())
                                    .arg(INT32_MAX));
        if (static_cast<uint32_t>(id) == GetValue())
            return;
        if (owner->IdPool().IdInUse(static_cast<int32_t>(id)))
            throw EInvalidOperation(QStringLiteral("ID %1 уже занят другим объектом документа").arg(id));
        SetValue(static_cast<uint32_t>(id));
    }
};

// The change of the "ID" property of object id inside action (a group's last
// child first), if any.
TPropHistoryAction* FindIdChange(THistoryAction* action, uint32_t id)
{
    if (auto* prop = dynamic_cast<TPropHistoryAction*>(action))
        return static_cast<uint32_t>(prop->SourceId) == id && prop->PropName == QLatin1String("ID") ? prop : nullptr;
    if (auto* group = dynamic_cast<THistoryGroup*>(action))
        for (int i = group->GetActionCount() - 1; i >= 0; --i)
            if (TPropHistoryAction* found = FindIdChange(group->GetAction(i), id))
                return found;
    return nullptr;
}

// An object's ID changed from oldId to newId: the step of that change, being
// recorded (it was recorded before the ID changed) or played, finds the
// object under its new ID from now on, so that undo puts the old ID back and
// redo the new one.
void IdChangeFollowsObject(THistory* history, uint32_t oldId, uint32_t newId)
{
    if (!history || oldId == 0 || newId == 0)
        return;
    THistoryAction* step = nullptr;
    if (history->State() == hsUndo)
        step = history->GetAction(history->ActionIndex());
    else if (history->State() == hsRedo)
        step = history->GetAction(history->ActionIndex() + 1);
    else if (history->ActionIndex() >= 0 && history->ActionIndex() == history->GetActionCount() - 1)
        step = history->GetAction(history->ActionIndex());
    if (TPropHistoryAction* change = step ? FindIdChange(step, oldId) : nullptr)
        change->SourceId = static_cast<int32_t>(newId);
}

} // namespace

int DeepestLevelOf(TFlexControl* control) { return LevelOf(control) + SubtreeHeight(control) - 1; }

// ---------------------------------------------------------------------------
// Registry

int RegisterControlClass(TFlexControlClass cls)
{
    auto& list = ControlClassList();
    if (!cls)
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == cls || list[i]->Class == cls->Class)
            return static_cast<int>(i);
    ClassRegistry().Register(cls->Class).SetData(cls);
    list.push_back(cls);
    return static_cast<int>(list.size()) - 1;
}

const std::vector<TFlexControlClass>& FlexControlClasses() { return ControlClassList(); }

TFlexControlClass FindControlClass(const QString& className)
{
    const TRegisteredClass* entry = ClassRegistry().FindByName(className, TFlexControl::StaticClass());
    const TFlexControlClass* cls = entry ? entry->Data<TFlexControlClass>() : nullptr;
    return cls ? *cls : nullptr;
}

bool IsControlClassRegistered(TFlexControlClass cls)
{
    const auto& list = ControlClassList();
    return cls && std::find(list.begin(), list.end(), cls) != list.end();
}

TFlexControl* CreateControl(TFlexControlClass cls, TFlexControlOwner* owner, TFlexControl* parent, TFlexLayer* layer)
{
    if (!cls)
        throw EInvalidOperation(QStringLiteral("No control class"));
    TFlexControl* control = cls->New(owner);
    // A handler told of the object while it is made may free it.
    TLiveGuard alive(control->FLive);
    try {
        control->Construct(parent, layer);
    } catch (...) {
        if (alive)
            control->Free();
        throw;
    }
    return alive ? control : nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle

TFlexControl::TFlexControl(TFlexControlOwner* owner) : FOwner(owner), FProps(this) {}

TFlexControl::~TFlexControl()
{
    // Gone without its teardown: its entry in the owner's index goes with it,
    // and so does its place among the objects that hear when a load ends.
    if (FIndexedId != 0 && FOwner)
        FOwner->UnfileControlId(this);
    if (FLoadEndHeld && FOwner)
        FOwner->ForgetHeldLoadEnd(this);
}

TFlexControlClass TFlexControl::ControlClass() const { return ControlClassOf<TFlexControl>(); }

TFlexControl* TFlexControl::Create(TFlexControlOwner* owner, TFlexControl* parent, TFlexLayer* layer)
{
    return CreateControl(ControlClassOf<TFlexControl>(), owner, parent, layer);
}

void TFlexControl::Free()
{
    if (HasState(fsDestroying))
        return;
    // Freed by a handler while it is being made (or its parent goes then): it
    // leaves its parent now and goes when its making ends (Construct), so the
    // making never runs on to a freed object.
    if (FMaking) {
        if (!FFreedWhileMade) {
            FFreedWhileMade = true;
            LeaveWhileMade();
        }
        return;
    }
    SetStateBits(fsDestroying);
    try {
        Teardown();
    } catch (...) {
        delete this;
        throw;
    }
    delete this;
}

void TFlexControl::LeaveWhileMade()
{
    Invalidate();
    if (FParent) {
        const int index = FParent->IndexOfChild(this);
        if (index >= 0)
            FParent->FChildren.erase(FParent->FChildren.begin() + index);
        FParent = nullptr;
    }
    FLayer = nullptr;
    NoteTreeChange();
}

void TFlexControl::Construct(TFlexControl* parent, TFlexLayer* layer)
{
    TFlexControlOwner* const constructorOwner = FOwner;
    // Made by a load: the references the load sets take it as new.
    FMadeInLoad = FOwner && FOwner->IsLoading() ? FOwner->LoadNumber() : 0;
    PaintMode = 0;
    FProps.OnPropChanged = TOwnPropChanged{this};
    FProps.OnPropBeforeChanged = TOwnPropBeforeChanged{this};
    FProps.OnPropStored = [this](TPropList* sender, TCustomProp* prop, const QString& name, bool& stored) {
        PropStored(sender, prop, name, stored);
    };
    FProps.OnPropReadOnly = [this](TPropList* sender, TCustomProp* prop, bool& readOnly) {
        PropReadOnly(sender, prop, readOnly);
    };
    if (ControlClass()->HasPropHistoryActionHook)
        FProps.OnPropHistoryAction = [this](TPropList* sender, TCustomProp* prop, THistoryActionClass& cls) {
            PropHistoryAction(sender, prop, cls);
        };
    {
        TFlexControlClass cls = ControlClass();
        FProps.SetNamesKnownUnique(cls->PropNamesChecked);
        FProps.Reserve(cls->PropCount > 0 ? cls->PropCount : 16, cls->PropBytes);
        TScopeGuard checkNames([this] { FProps.SetNamesKnownUnique(false); });
        CreateProperties();
        FHookedValues = LeftProp->OnGetValue || TopProp->OnGetValue || WidthProp->OnGetValue ||
                        HeightProp->OnGetValue || TransparencyProp->OnGetValue;
        cls->PropNamesChecked = true;
        cls->PropCount = FProps.Count();
        cls->PropBytes = FProps.ArenaBytes();
    }
    AnchorEnabled = true;
    // Handlers told of the new child, or of the object's first values, may
    // free it (or the parent with it): it stays until the making is done
    // (Free), and goes then, once, here.
    {
        FMaking = true;
        TScopeGuard made([this] { FMaking = false; });
        SetParent(parent);
        if (!FFreedWhileMade) {
            if (!FParent && FOwner)
                FOwner->AddRootControl(this);
            // A member is on its group's layer, whatever the maker asked for.
            FLayer = FParent && FParent->FLayer ? FParent->FLayer : layer;
            NoteTreeChange();
            InitControl();
        }
    }
    if (FFreedWhileMade) {
        Free();
        return;
    }
    ClearStateBits(fsCreating);
    if (FOwner)
        FProps.SetHistory(FOwner->History());
    // (A load gives IDs when it ends only if it made objects without one.)
    if (FMadeInLoad != 0 && FOwner && FOwner == constructorOwner && GetID() == 0)
        FOwner->NoteMadeWithoutId();
    if (HasState(fsHistoryGroup) && FOwner == constructorOwner) {
        ClearStateBits(fsHistoryGroup);
        if (THistory* history = OwnerHistory())
            history->EndAction();
    }
}

void TFlexControl::Teardown()
{
    if (!HasState(fsDestroying))
        return;
    FNotifyLink.reset(); // tells every linked object that this one goes
    // The link ends it held were let go just now; a connector end among the
    // children is freed with them and must not be moved by what follows.
    FLinks.reset();
    FLinkSet.reset();
    NotifyDestroying();
    ClearChildren();
    if (FParent && FParent->HasState(fsDestroying) && LeavesGoingParentQuietly())
        LeaveGoingParent();
    else
        SetParent(nullptr);
    if (FOwner) {
        if (IDProp && GetID() != 0)
            FOwner->IdPool().FreeId(static_cast<int32_t>(GetID()));
        FOwner->UnfileControlId(this);
        FOwner->RemoveRootControl(this);
        FOwner->ForgetControl(this);
    }
    if (HasState(fsHistoryGroup)) {
        ClearStateBits(fsHistoryGroup);
        if (THistory* history = OwnerHistory())
            history->EndAction();
    }
    // References of the object's properties still waiting for the load to end go with them.
    if (FOwner && FOwner->RefList())
        FOwner->RefList()->RemoveRefsOf(&FProps);
    FProps.Clear();
    FChildren.clear();
    NoteTreeChange();
}

bool TFlexControl::LeavesGoingParentQuietly() const
{
    if (!FOwner)
        return true;
    // Leaving the selection ends a gesture on it: the selected go the whole way.
    if (FOwner->IsSelected(this))
        return false;
    if (FOwner->FreeingDocument())
        return true;
    THistory* history = FOwner->History();
    const bool recording = history && history->Records();
    return !FOwner->HearsNotifications() && !recording;
}

void TFlexControl::LeaveGoingParent()
{
    // The parent and its other children go too: nothing is told of the
    // object's leaving (the panel forgets it in Teardown). Only while the
    // whole document goes is it not repainted either (the panel repaints all).
    if (FOwner && !FOwner->FreeingDocument())
        Invalidate();
    const int index = FParent->IndexOfChild(this);
    if (index >= 0)
        FParent->FChildren.erase(FParent->FChildren.begin() + index);
    FParent = nullptr;
    FLayer = nullptr;
    NoteTreeChange();
}

void TFlexControl::CreateProperties()
{
    IDProp = AddProp<TControlIdProp>(QStringLiteral("ID"));
    IDProp->SetStyle(psVisible | psNoRepaint);
    TagProp = AddProp<TIntProp>(QStringLiteral("Tag"));
    TagProp->SetStyle(psVisible | psNoRepaint);
    NameProp = AddProp<TStrProp>(QStringLiteral("Name"));
    NameProp->SetStyle(psVisible | psDontStore | psNoRepaint);
    LeftProp = AddProp<TIntProp>(QStringLiteral("Left"));
    LeftProp->SetStyle(psVisible | psScaled);
    LeftProp->LinkedValue = &FLeft;
    TopProp = AddProp<TIntProp>(QStringLiteral("Top"));
    TopProp->SetStyle(psVisible | psScaled);
    TopProp->LinkedValue = &FTop;
    WidthProp = AddProp<TIntProp>(QStringLiteral("Width"));
    WidthProp->SetStyle(psVisible | psScaled);
    WidthProp->LinkedValue = &FWidth;
    HeightProp = AddProp<TIntProp>(QStringLiteral("Height"));
    HeightProp->SetStyle(psVisible | psScaled);
    HeightProp->LinkedValue = &FHeight;
    VisibleProp = AddProp<TBoolProp>(QStringLiteral("Visible"));
    VisibleProp->SetStyle(psDontStore);
    VisibleProp->LinkedIndex = &FVisible;
    HintProp = AddProp<TStrListProp>(QStringLiteral("Hint"));
    HintProp->SetStyle(psVisible | psNoRepaint);
    ShowHintProp = AddProp<TBoolProp>(QStringLiteral("ShowHint"));
    ShowHintProp->SetStyle(psVisible | psNoRepaint);
    LayerProp = AddProp<TLayerProp>(QStringLiteral("Layer"));
    LayerProp->SetStyle(psVisible | psReference);
    ReferenceProp = AddProp<TSchemeRefProp>(QStringLiteral("Reference"));
    ReferenceProp->SetStyle(psVisible | psNoRepaint | psReference);
    UserDataProp = AddProp<TUserDataProp>(QStringLiteral("UserData"));
    UserDataProp->SetStyle(psVisible);
    TransparencyProp = AddProp<TIntProp>(QStringLiteral("Transparency"));
    TransparencyProp->SetStyle(psVisible);
    TransparencyProp->LinkedValue = &FTransparency;
    SelectableProp = AddProp<TBoolProp>(QStringLiteral("Selectable"));
    SelectableProp->SetStyle(psNoRepaint);
}

void TFlexControl::HideProp(TCustomProp* prop) { prop->SetStyle(psReadOnly | psDontStore | psNoRepaint); }

void TFlexControl::InitControl()
{
    // (A handler told of a first value, or that the object is made, may free
    // it: it goes when its making ends, Construct.)
    if (FOwner) {
        if (!FOwner->IsLoading()) {
            FOwner->AssignControlID(this);
            if (FOwner->AutoNames && GetName().isEmpty())
                SetName(FOwner->MakeUniqueName(this, nullptr, FOwner->AutoNameNumbs));
        }
        if (THistory* history = OwnerHistory())
            if (history->BeginAction(ActionClassOf<TControlCreateHistoryGroup>(), this, true))
                FState = fsHistoryGroup;
    }
    // The defaults of a new object: through the change protocol only where
    // someone could see them change.
    if (ChangeUnobserved(ShowHintProp) && ChangeUnobserved(SelectableProp) && !FProps.IsReadOnly(ShowHintProp) &&
        !FProps.IsReadOnly(SelectableProp)) {
        const bool changed = !GetShowHint() || !GetSelectable();
        ShowHintProp->InitValue(true);
        SelectableProp->InitValue(true);
        if (changed && FOwner)
            FOwner->Modified = true;
    } else {
        SetShowHint(true);
        SetSelectable(true);
    }
    DoNotify(fnCreated);
}

bool TFlexControl::ChangeUnobserved(TCustomProp* prop) const
{
    if (!ControlClass()->PlainPropHooks || FNotifyLink || FProps.NotifyLinkIfAny() || prop->NotifyLinkIfAny())
        return false;
    if (!FProps.OnPropChanged.target<TOwnPropChanged>() || !FProps.OnPropBeforeChanged.target<TOwnPropBeforeChanged>())
        return false;
    if (FOwner && FOwner->HearsPropChanges())
        return false;
    THistory* history = FProps.History();
    return !history || prop->NoUndo || !history->Records();
}

void TFlexControl::NotifyDestroying()
{
    // An object freed while it was being made was never there for the user:
    // its going is no step (an undo would bring it back without its parent).
    if (THistory* history = FFreedWhileMade ? nullptr : OwnerHistory())
        if (history->BeginAction(ActionClassOf<TControlDestroyHistoryGroup>(), this, true))
            SetStateBits(fsHistoryGroup);
    DoNotify(fnDestroyed);
}

THistory* TFlexControl::OwnerHistory() const { return FOwner ? FOwner->History() : nullptr; }

// ---------------------------------------------------------------------------
// Tree

bool TFlexControl::IsSelfOrAncestorOf(const TFlexControl* control) const
{
    for (const TFlexControl* c = control; c; c = c->FParent)
        if (c == this)
            return true;
    return false;
}

void TFlexControl::SetParent(TFlexControl* newParent)
{
    if (newParent == FParent)
        return;
    if (newParent)
        newParent->AddChild(this);
    else if (FParent)
        FParent->ExtractChild(this);
}

int TFlexControl::IndexOfChild(const TFlexControl* control) const
{
    // From the back: children go last to first when a parent is cleared.
    for (size_t i = FChildren.size(); i-- > 0;)
        if (FChildren[i] == control)
            return static_cast<int>(i);
    return -1;
}

TFlexControl* TFlexControl::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return FChildren[static_cast<size_t>(index)];
}

int TFlexControl::RemoveChild(TFlexControl* control)
{
    const int index = IndexOfChild(control);
    if (index >= 0)
        DeleteChild(index);
    return index;
}

TFlexControl* TFlexControl::FindChildByName(const QString& name) const
{
    // Letter case is folded one unit at a time: a name of another length never matches.
    for (TFlexControl* child : FChildren)
        if (const QString childName = child->GetName();
            childName.size() == name.size() && childName.compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

TFlexControl* TFlexControl::FindByID(uint32_t id)
{
    if (id == 0)
        return nullptr;
    // The owner's index knows the object of the ID; the walk looks for an object it does not know.
    if (FOwner)
        if (TFlexControl* filed = FOwner->IndexedControl(id);
            filed && filed->GetID() == id && IsSelfOrAncestorOf(filed))
            return filed;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(this, rec); c; c = NextControlInWalk(rec))
        if (c->IDProp && c->GetID() == id)
            return c;
    return nullptr;
}

int TFlexControl::AddChild(TFlexControl* control)
{
    if (!control || control->HasState(fsDestroying))
        return -1;
    if (control->FParent == this)
        return IndexOfChild(control);
    // A tree never holds a cycle: neither self nor an ancestor goes below self.
    if (control->IsSelfOrAncestorOf(this))
        return -1;
    // A layer lives only in the layers container (objects point at it; taken
    // elsewhere it could leave the panel under them).
    if (dynamic_cast<TFlexLayer*>(control) && !dynamic_cast<TFlexLayers*>(this))
        return -1;
    if (LevelOf(this) + SubtreeHeight(control) > MaxControlDepth)
        return -1;

    TFlexControlOwner* const oldOwner = control->FOwner;
    const bool crossPanel = oldOwner != FOwner;
    THistory* const ownHistory = OwnerHistory();
    THistory* destroyHistory = nullptr;
    THistory* orderHistory = nullptr;
    THistory* createHistory = nullptr;
    bool recordingDisabled = false;
    // A handler told of the child's new layer, or of its new parent, may free
    // it, or this parent (and the child with it).
    TLiveGuard alive(FLive);
    TLiveGuard childAlive(control->FLive);
    TScopeGuard endActions([&] {
        if (recordingDisabled)
            ownHistory->EnableRecording();
        if (createHistory)
            createHistory->EndAction();
        if (orderHistory)
            orderHistory->EndAction();
        if (destroyHistory)
            destroyHistory->EndAction();
        if (childAlive)
            control->ClearStateBits(fsInserting);
    });

    if (crossPanel) {
        if (oldOwner && oldOwner->History() &&
            oldOwner->History()->BeginAction(ActionClassOf<TControlDestroyHistoryGroup>(), control, true))
            destroyHistory = oldOwner->History();
        if (ownHistory) {
            ownHistory->DisableRecording();
            recordingDisabled = true;
        }
    } else if (ownHistory && ownHistory->BeginAction(ActionClassOf<TOrderHistoryAction>(), control, true)) {
        orderHistory = ownHistory;
    }

    control->SetStateBits(fsInserting);
    TFlexLayer* const keptLayer = control->FLayer;
    if (control->FParent)
        control->FParent->ExtractChild(control);
    if (crossPanel)
        control->SetOwner(FOwner);
    FChildren.push_back(control);
    NoteTreeChange();
    const int index = static_cast<int>(FChildren.size()) - 1;
    if (FOwner)
        FOwner->RemoveRootControl(control);
    control->FParent = this;
    control->ClearStateBits(fsInserting);
    // The extraction cleared the layer: the control keeps the one it had (in
    // another panel the one that stands for it).
    if (!control->FLayer && keptLayer) {
        control->FLayer = MatchingLayer(FOwner, keptLayer);
        NoteTreeChange();
    }

    if (FLayer && FLayer != control->FLayer)
        control->SetLayer(FLayer);
    else
        control->Invalidate();
    if (!alive || !childAlive)
        return -1;

    if (crossPanel && ownHistory) {
        recordingDisabled = false;
        ownHistory->EnableRecording();
        if (ownHistory->BeginAction(ActionClassOf<TControlCreateHistoryGroup>(), control, true))
            createHistory = ownHistory;
    }
    endActions.Dismiss();
    if (createHistory)
        createHistory->EndAction();
    if (orderHistory)
        orderHistory->EndAction();
    if (destroyHistory)
        destroyHistory->EndAction();

    control->DoNotify(fnParent);
    if (!alive)
        return -1;
    DoNotify(fnOrder);
    if (!alive)
        return -1;
    if (index < GetChildCount() && FChildren[static_cast<size_t>(index)] == control)
        return index;
    return IndexOfChild(control);
}

void TFlexControl::DeleteChild(int index)
{
    TFlexControl* child = GetChild(index);
    if (!child)
        return;
    if (!child->HasState(fsDestroying) && !HasState(fsExtracting)) {
        child->Free(); // its teardown detaches it through SetParent(nullptr)
        return;
    }
    child->FParent = nullptr;
    if (!child->HasState(fsDestroying) && child->FOwner)
        child->FOwner->AddRootControl(child);
    if (child->FOwner)
        child->FOwner->Unselect(child);
    const int current = IndexOfChild(child);
    if (current >= 0)
        FChildren.erase(FChildren.begin() + current);
    NoteTreeChange();
    if (!child->HasState(fsInserting)) {
        child->DoNotify(fnParent);
        DoNotify(fnOrder);
    }
}

void TFlexControl::ExtractChild(TFlexControl* control)
{
    if (!control)
        return;
    SetStateBits(fsExtracting);
    TScopeGuard clear([this] { ClearStateBits(fsExtracting); });
    if (FOwner)
        FOwner->Unselect(control);
    control->Invalidate();
    RemoveChild(control);
    // A detached control names no parent; only otherwise is the list searched
    // (a search that misses costs the whole list, once per child when a
    // parent is cleared).
    if (control->FParent != this || IndexOfChild(control) < 0) {
        control->FParent = nullptr;
        control->FLayer = nullptr;
        NoteTreeChange();
    }
}

void TFlexControl::ClearChildren()
{
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (i < GetChildCount())
            DeleteChild(i);
}

void TFlexControl::ChangeChildOrder(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    TFlexControl* child = GetChild(curIndex);
    if (!child)
        return;
    newIndex = std::clamp(newIndex, 0, GetChildCount() - 1);
    if (newIndex == curIndex)
        return;
    if (THistory* history = OwnerHistory())
        history->RecordAction(ActionClassOf<TOrderHistoryAction>(), child);
    FChildren.erase(FChildren.begin() + curIndex);
    FChildren.insert(FChildren.begin() + newIndex, child);
    NoteTreeChange();
    child->Invalidate();
    DoNotify(fnOrder);
}

TFlexControl* TFlexControl::FindControlAtPoint(int32_t x, int32_t y)
{
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        TFlexControl* child = FChildren[static_cast<size_t>(i)];
        if (child->GetVisible() && child->IsSelectable() && child->IsPointInside(x, y))
            return child;
    }
    return nullptr;
}

bool TFlexControl::IsValidName(bool checkEmpty, bool checkUnique)
{
    bool result = checkEmpty ? !GetName().isEmpty() : true;
    if (result && checkUnique && FParent) {
        const QString name = GetName();
        for (TFlexControl* sibling : FParent->FChildren)
            if (sibling != this && sibling->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return false;
    }
    return result;
}

bool TFlexControl::IsSelectable()
{
    for (TFlexControl* c = this; c; c = c->FParent) {
        if (!c->GetSelectable())
            return false;
        if (c == this && FLayer && !FLayer->GetSelectable())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Standard properties

uint32_t TFlexControl::GetID() const { return IDProp->GetValue(); }
void TFlexControl::SetID(uint32_t value) { IDProp->SetValue(value); }
QString TFlexControl::GetName() const { return NameProp->GetValue(); }
void TFlexControl::SetName(const QString& value) { NameProp->SetValue(value); }
int32_t TFlexControl::HookedLeft() const { return LeftProp->GetValue(); }
void TFlexControl::SetLeft(int32_t value) { LeftProp->SetValue(value); }
int32_t TFlexControl::HookedTop() const { return TopProp->GetValue(); }
void TFlexControl::SetTop(int32_t value) { TopProp->SetValue(value); }
int32_t TFlexControl::HookedWidth() const { return WidthProp->GetValue(); }
void TFlexControl::SetWidth(int32_t value) { WidthProp->SetValue(value); }
int32_t TFlexControl::HookedHeight() const { return HeightProp->GetValue(); }
void TFlexControl::SetHeight(int32_t value) { HeightProp->SetValue(value); }
void TFlexControl::SetVisible(bool value) { VisibleProp->SetValue(value); }
QString TFlexControl::GetHint() const { return HintProp->GetText(); }
void TFlexControl::SetHint(const QString& value)
{
    if (value != HintProp->GetText())
        HintProp->SetText(value);
}
bool TFlexControl::GetShowHint() const { return ShowHintProp->GetValue(); }
void TFlexControl::SetShowHint(bool value) { ShowHintProp->SetValue(value); }
int32_t TFlexControl::GetTag() const { return TagProp->GetValue(); }
void TFlexControl::SetTag(int32_t value) { TagProp->SetValue(value); }
int32_t TFlexControl::HookedTransparency() const { return TransparencyProp->GetValue(); }
void TFlexControl::SetTransparency(int32_t value) { TransparencyProp->SetValue(value); }
bool TFlexControl::GetSelectable() const { return SelectableProp->GetValue(); }
void TFlexControl::SetSelectable(bool value) { SelectableProp->SetValue(value); }
TFlexControl* TFlexControl::GetReference() const { return ReferenceProp->Value(); }
void TFlexControl::SetReference(TFlexControl* value)
{
    ReferenceProp->SetValue(dynamic_cast<TFlexCustomScheme*>(value));
}
QString TFlexControl::GetLayerName() const { return FLayer ? FLayer->GetName() : QString(); }

void TFlexControl::SetLayer(TFlexLayer* newLayer)
{
    if (newLayer == FLayer || !FOwner)
        return;
    if (newLayer && newLayer->Owner() != FOwner)
        return;
    // A member is on its group's layer: only a change of the group's layer
    // moves it (the group's change reaches every member).
    if (FParent && FParent->FLayer && newLayer != FParent->FLayer) {
        if (newLayer && FOwner->ResolvingReferences() && FMadeInLoad != 0 && FMadeInLoad == FOwner->LoadNumber())
            if (TFlexLoadReport* report = FOwner->ActiveLoadReport())
                report->MemberLayer(
                    GetName(), report->Place(), newLayer->GetName(), FParent->GetName(), FParent->FLayer->GetName());
        return;
    }
    if (FProps.IsReadOnly(LayerProp))
        return;
    // A new object: one being made (it takes its parent's layer), or one the
    // load whose references are being set made.
    const bool creating = HasState(fsCreating);
    const bool loaded = FOwner->ResolvingReferences() && FMadeInLoad != 0 && FMadeInLoad == FOwner->LoadNumber();
    if ((creating || loaded) && ChangeUnobserved(LayerProp)) {
        // A member whose group's layer is not set yet: should the group's
        // differ, the report names where the file gave this one.
        if (loaded && newLayer && FParent && !FParent->FLayer)
            if (TFlexLoadReport* report = FOwner->ActiveLoadReport())
                report->NoteLayerPlace(this);
        SetNewLayer(newLayer);
        // One being made may already have a size of its own (a loaded one was
        // repainted as its place was read).
        if (creating)
            Invalidate();
        return;
    }
    // The new layer reaches the whole subtree: one step of the history.
    TFlexPanelHistory* history = FChildren.empty() ? nullptr : FOwner->History();
    const THistoryActionClass step = ActionClassOf<TPanelPropsHistoryGroup>();
    const bool opened = history && history->BeginPanelGroup(step);
    TScopeGuard endStep([&] {
        if (opened)
            history->EndPanelGroup(step);
    });
    // A handler of the change may free this object: then nothing more is done here.
    if (!LayerProp->ApplyChange([&] {
            FLayer = newLayer;
            NoteTreeChange();
        }))
        return;
    if (!IsSelectable())
        FOwner->Unselect(this);
    for (TFlexControl* child : std::vector<TFlexControl*>(FChildren)) {
        NoteMemberMovedByLoad(child, newLayer);
        child->SetLayer(newLayer);
    }
    Invalidate();
}

void TFlexControl::NoteMemberMovedByLoad(TFlexControl* member, TFlexLayer* groupLayer) const
{
    // A document that put a member on another layer than its group's: the
    // member comes on the group's layer, and the load says so.
    if (!member->FLayer || member->FLayer == groupLayer || !groupLayer || !FOwner->ResolvingReferences() ||
        member->FMadeInLoad == 0 || member->FMadeInLoad != FOwner->LoadNumber())
        return;
    if (TFlexLoadReport* report = FOwner->ActiveLoadReport())
        report->MemberLayer(
            member->GetName(), report->LayerPlace(member), member->FLayer->GetName(), GetName(), groupLayer->GetName());
}

void TFlexControl::SetNewLayer(TFlexLayer* newLayer)
{
    // What the change protocol does that still matters: the paint order
    // changes and the document is modified.
    FLayer = newLayer;
    NoteTreeChange();
    FOwner->LayerSetQuietly(this);
    if (FOwner->GetSelectedCount() > 0 && !IsSelectable())
        FOwner->Unselect(this);
    for (TFlexControl* child : std::vector<TFlexControl*>(FChildren)) {
        NoteMemberMovedByLoad(child, newLayer);
        child->SetLayer(newLayer);
    }
}

void TFlexControl::SetOwner(TFlexControlOwner* newOwner)
{
    if (newOwner == FOwner)
        return;
    Invalidate();
    THistory* destroyHistory = nullptr;
    THistory* createHistory = nullptr;
    TScopeGuard endGroups([&] {
        if (createHistory)
            createHistory->EndAction();
        if (destroyHistory)
            destroyHistory->EndAction();
    });
    if (FOwner) {
        if (THistory* history = FOwner->History();
            history && history->BeginAction(ActionClassOf<TControlDestroyHistoryGroup>(), this, true))
            destroyHistory = history;
        if (!FParent) {
            FOwner->RemoveRootControl(this);
        } else if (FParent->FOwner != newOwner) {
            FParent->ExtractChild(this);
            // Extracted, it became a parentless object of this panel: it leaves that list too.
            FOwner->RemoveRootControl(this);
        }
        if (GetID() != 0)
            FOwner->IdPool().FreeId(static_cast<int32_t>(GetID()));
        FOwner->UnfileControlId(this);
        FOwner->ForgetControl(this);
        FProps.SetHistory(nullptr);
    }
    FOwner = newOwner;
    // A layer of the old panel is none of this one.
    FLayer = MatchingLayer(FOwner, FLayer);
    NoteTreeChange();
    if (FOwner) {
        FOwner->ClaimControlID(this);
        FProps.SetHistory(FOwner->History());
        if (!FParent)
            FOwner->AddRootControl(this);
        if (THistory* history = FOwner->History();
            history && history->BeginAction(ActionClassOf<TControlCreateHistoryGroup>(), this, true))
            createHistory = history;
    }
    for (TFlexControl* child : std::vector<TFlexControl*>(FChildren))
        child->SetOwner(newOwner);
    Invalidate();
}

bool TFlexControl::GetSelected() const { return FOwner && FOwner->IsSelected(this); }

void TFlexControl::SetSelected(bool value)
{
    if (!FOwner)
        return;
    if (value)
        FOwner->Select(this);
    else
        FOwner->Unselect(this);
}

TFlexControl* TFlexControl::GetParentScheme() const
{
    for (TFlexControl* c = FParent; c; c = c->FParent)
        if (dynamic_cast<TFlexCustomScheme*>(c))
            return c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Update brackets and notifications

bool TFlexControl::BeginUpdate()
{
    const bool outermost = FUpdateCounter == 0;
    if (outermost) {
        Invalidate();
        FPendingLinkPoints = false;
        FPendingRect = false;
        FUpdateRect = GetDocRect();
        if (!HasState(fsEndUpdating))
            FLinkRect = FUpdateRect;
    }
    ++FUpdateCounter;
    return outermost;
}

bool TFlexControl::EndUpdate()
{
    if (FUpdateCounter == 0)
        return false;
    TLiveGuard alive(FLive);
    SetStateBits(fsEndUpdating);
    TScopeGuard clear([this, &alive] {
        if (alive)
            ClearStateBits(fsEndUpdating);
    });
    --FUpdateCounter;
    if (FUpdateCounter != 0)
        return false;
    if (FPendingRect) {
        FPendingRect = false;
        DoNotify(fnRect);
        if (!alive)
            return true;
    }
    if (FPendingLinkPoints) {
        FPendingLinkPoints = false;
        DoNotify(fnLinkPoints);
        if (!alive)
            return true;
    }
    Invalidate();
    return true;
}

bool TFlexControl::BeginGroupUpdate() { return FGroupUpdateCounter++ == 0; }

bool TFlexControl::EndGroupUpdate()
{
    if (FGroupUpdateCounter <= 0)
        return false;
    return --FGroupUpdateCounter == 0;
}

void TFlexControl::DoNotify(TFlexNotify notify)
{
    if (notify == fnLinkPoints && FUpdateCounter > 0) {
        FPendingLinkPoints = true;
        return;
    }
    if (notify == fnRect && FUpdateCounter > 0) {
        FPendingRect = true;
        return;
    }
    if (notify == fnRect && FOwner)
        RecordSizeMoveHistory();
    if (notify == fnRect || notify == fnParent) {
        const TRect oldRect = FLinkRect;
        // Handlers told of the group's refit or of the link ends' move may free the object.
        TLiveGuard alive(FLive);
        // (Loading is asked first: it spares a loaded document a cast per value.)
        if (!(FOwner && FOwner->IsLoading()))
            if (auto* group = dynamic_cast<TFlexGroup*>(FParent); group && !group->HasState(fsResizing))
                group->FitToChildren();
        if (!alive)
            return;
        if (FTransformCounter == 0 && GetLinkCount() > 0) {
            const TRect newRect = GetDocRect();
            ResizeLinkPoints(oldRect, newRect);
            if (!alive)
                return;
            FLinkRect = newRect;
        }
    }
    if (FOwner) {
        TLiveGuard alive(FLive);
        FOwner->DoNotify(this, notify); // a handler may free the object
        if (!alive)
            return;
    }
    if (FNotifyLink)
        FNotifyLink->ControlNotify(this, notify);
}

void TFlexControl::RecordChildrenSizeMove(TFlexControl* control, const TPoint& delta)
{
    THistory* history = OwnerHistory();
    const bool parentHasPoints = control->GetPointCount() >= 1;
    for (TFlexControl* child : std::vector<TFlexControl*>(control->FChildren)) {
        child->BeginUpdate();
        TScopeGuard end([child] { child->EndUpdate(); });
        if (child->GetChildCount() > 0) {
            RecordChildrenSizeMove(child, delta);
            continue;
        }
        if (!parentHasPoints) {
            if (auto* action = dynamic_cast<TDocRectHistoryAction*>(
                    history->BeginAction(ActionClassOf<TDocRectHistoryAction>(), child, true))) {
                action->OffsetUndoRect(delta.X, delta.Y);
                history->EndAction();
            }
        } else if (auto* action = dynamic_cast<TPointsHistoryAction*>(
                       history->BeginAction(ActionClassOf<TPointsHistoryAction>(), child, true))) {
            action->SetUndoRect(child);
            action->OffsetUndoRect(delta.X, delta.Y);
            history->EndAction();
        }
    }
}

void TFlexControl::RecordSizeMoveHistory()
{
    TFlexPanelHistory* history = FOwner->History();
    if (!history || !history->CanRecord())
        return;
    bool groupOpened = false;
    TScopeGuard endGroup([&] {
        if (groupOpened)
            history->EndPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
    });
    if (GetChildCount() > 0) {
        if (!history->OpenGroup())
            groupOpened = history->BeginPanelGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>()) != nullptr;
        const TRect doc = GetDocRect();
        // A move across most of the coordinate range is held at its ends.
        RecordChildrenSizeMove(
            this, {ClampedSum(FUpdateRect.Left, -int64_t(doc.Left)), ClampedSum(FUpdateRect.Top, -int64_t(doc.Top))});
    }
    if (GetPointCount() < 1) {
        history->RecordAction(ActionClassOf<TDocRectHistoryAction>(), this);
    } else if (auto* action = dynamic_cast<TPointsHistoryAction*>(
                   history->BeginAction(ActionClassOf<TPointsHistoryAction>(), this, true))) {
        // The rect is told after it changed: the one to go back to is the rect
        // before the change, which the update bracket (or the property change) kept.
        action->SetUndoRect(this, FUpdateRect);
        history->EndAction();
    }
}

// ---------------------------------------------------------------------------
// Property hooks

void TFlexControl::PropBeforeChanged(TPropList*, TCustomProp* prop)
{
    if (IsPositionProp(this, prop) && FUpdateCounter == 0) {
        FUpdateRect = GetDocRect();
        if (GetLinkCount() > 0)
            FLinkRect = FUpdateRect;
    } else if (prop == IDProp) {
        FOldID = GetID();
    }
    if (!prop->HasStyle(psNoRepaint))
        Invalidate();
    if (FOwner) {
        TLiveGuard alive(FLive);
        FOwner->DoPropBeforeChanged(this, prop); // a handler may free the object
        if (!alive)
            return;
    }
    if (FNotifyLink)
        FNotifyLink->PropNotify(prop, true);
}

void TFlexControl::NoteUnreadValue(const QString& propName)
{
    // Where the object stands is no input of what it stands for: a position
    // kept from before is told in the load report only (a line's size
    // follows its points and could never be typed to clear the mark).
    if (const TCustomProp* prop = Props().GetPropByName(propName); prop && IsPositionProp(this, prop))
        return;
    if (!FUnreadValues.contains(propName))
        FUnreadValues.append(propName);
}

void TFlexControl::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A value set since the load stands for the one the document lacked.
    if (!FUnreadValues.isEmpty() && !props->LoadingValue())
        FUnreadValues.removeAll(props->GetPropName(props->IndexOf(prop)));
    // Notifications and handlers below may free the object (and the property with it).
    TLiveGuard alive(FLive);
    if (IsPositionProp(this, prop)) {
        if (prop == WidthProp && GetWidth() <= 0)
            SetWidth(1);
        else if (prop == HeightProp && GetHeight() <= 0)
            SetHeight(1);
        else
            DoNotify(fnRect);
    } else if (prop == NameProp) {
        DoNotify(fnName);
    } else if (prop == IDProp) {
        if (GetID() != FOldID && FOwner && FOwner->ChangeControlID(this, FOldID)) {
            IdChangeFollowsObject(FOwner->History(), FOldID, GetID());
            DoNotify(fnID);
        }
    } else if (prop == SelectableProp) {
        if (!GetSelectable() && FOwner && FOwner->IsSelected(this))
            FOwner->Unselect(this);
    }
    if (!alive)
        return;
    if (!prop->HasStyle(psNoRepaint))
        Invalidate();
    if (FOwner) {
        FOwner->DoPropChanged(this, prop);
        if (!alive)
            return;
    }
    if (FNotifyLink)
        FNotifyLink->PropNotify(prop, false);
}

void TFlexControl::PropStored(TPropList*, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (!subName.isEmpty())
        return;
    if (prop == TagProp)
        isStored = GetTag() != 0;
    else if (prop == NameProp || prop == VisibleProp)
        isStored = false;
    else if (prop == HintProp)
        isStored = HintProp->GetCount() > 0;
    else if (prop == ShowHintProp)
        isStored = !GetShowHint();
    else if (prop == ReferenceProp)
        isStored = ReferenceProp->Value() != nullptr;
    else if (prop == UserDataProp)
        isStored = UserDataProp->GetCount() > 0;
    else if (prop == TransparencyProp)
        isStored = GetTransparency() > 0;
    else if (prop == SelectableProp)
        isStored = !GetSelectable();
}

void TFlexControl::PropReadOnly(TPropList*, TCustomProp* prop, bool& isReadOnly)
{
    isReadOnly = false;
    // A new object takes its class's first values (InitControl) whatever its
    // layer locks: a layer that locks sizes left it 0 x 0.
    if (!FLayer || HasState(fsCreating))
        return;
    if (FLayer->GetReadOnly()) {
        isReadOnly = true;
        return;
    }
    const bool moveable = FLayer->GetMoveable();
    const bool resizable = FLayer->GetResizable();
    if (moveable && resizable)
        return;
    if (moveable)
        isReadOnly = prop == WidthProp || prop == HeightProp;
    else
        isReadOnly = prop == LeftProp || prop == TopProp;
}

void TFlexControl::PropHistoryAction(TPropList*, TCustomProp*, THistoryActionClass&) {}

// ---------------------------------------------------------------------------
// Geometry

TRect TFlexControl::GetDocRect() const
{
    // Summed wide: positions read from a file may lie anywhere in the 32-bit
    // range, and a sum outside it stops at its ends instead of wrapping.
    int64_t left = GetLeft();
    int64_t top = GetTop();
    for (const TFlexControl* p = FParent; p; p = p->FParent) {
        left += p->GetLeft();
        top += p->GetTop();
    }
    return {ClampedSum(left, 0), ClampedSum(top, 0), ClampedSum(left, GetWidth()), ClampedSum(top, GetHeight())};
}

TRect TFlexControl::GetPaintRect() const
{
    const TRect doc = GetDocRect();
    return FOwner ? FOwner->DocToClientRect(doc) : doc;
}

TPoint TFlexControl::LocalToClient(const TPoint& local) const
{
    const TRect doc = GetDocRect();
    const TPoint p{ClampedSum(local.X, doc.Left), ClampedSum(local.Y, doc.Top)};
    return FOwner ? FOwner->DocToClient(p) : p;
}

TPoint TFlexControl::ClientToLocal(const TPoint& client) const
{
    const TRect doc = GetDocRect();
    const TPoint p = FOwner ? FOwner->ClientToDoc(client) : client;
    return {ClampedSum(p.X, -int64_t(doc.Left)), ClampedSum(p.Y, -int64_t(doc.Top))};
}

void TFlexControl::SetDocRect(const TRect& rect)
{
    // Summed wide: the place and the size stop at the ends of the range.
    int64_t dx = 0;
    int64_t dy = 0;
    for (const TFlexControl* p = FParent; p; p = p->FParent) {
        dx += p->GetLeft();
        dy += p->GetTop();
    }
    const TRect r{ClampedSum(rect.Left, -dx), ClampedSum(rect.Top, -dy), ClampedSum(rect.Right, -int64_t(rect.Left)),
        ClampedSum(rect.Bottom, -int64_t(rect.Top))};
    TLiveGuard alive(FLive);
    BeginUpdate();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndUpdate();
    });
    // A handler of a change may free the object.
    SetLeft(r.Left);
    if (!alive)
        return;
    SetTop(r.Top);
    if (!alive)
        return;
    SetWidth(r.Right);
    if (!alive)
        return;
    SetHeight(r.Bottom);
}

void TFlexControl::GetScaledPoints(TPointArray& points, int32_t originX, int32_t originY, int32_t scale)
{
    const TRect doc = GetDocRect();
    const int count = GetPointCount();
    points.resize(static_cast<size_t>(std::max(count, 0)));
    const int32_t l = MulDiv(doc.Left, scale, 100000);
    const int32_t t = MulDiv(doc.Top, scale, 100000);
    for (int i = 0; i < count; ++i) {
        const TPoint p = GetPoint(i);
        points[static_cast<size_t>(i)] = {
            ClampedSum(int64_t(MulDiv(ClampedSum(p.X, doc.Left), scale, 100000)) - l, originX),
            ClampedSum(int64_t(MulDiv(ClampedSum(p.Y, doc.Top), scale, 100000)) - t, originY)};
    }
}

void TFlexControl::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    rect = {paintX, paintY, ClampedSum(paintX, GetWidth()), ClampedSum(paintY, GetHeight())};
}

bool TFlexControl::IsPointInside(int32_t x, int32_t y) { return GetPaintRect().Contains({x, y}); }

void TFlexControl::GetAnchorPoint(TPoint& point) { point = GetPaintRect().TopLeft(); }

void TFlexControl::Invalidate()
{
    if (!FOwner || !FOwner->InvalidateControl(this))
        return;
    for (TFlexControl* child : FChildren)
        child->Invalidate();
}

// ---------------------------------------------------------------------------
// Transforms and resizing

void TFlexControl::Transform(const TTransformInfo& info)
{
    // Handlers told of the new rectangle may free the object.
    TLiveGuard alive(FLive);
    BeginTransform();
    TScopeGuard end([this, &alive] {
        if (alive)
            EndTransform();
    });
    SetDocRect(RotateRect(GetDocRect(), info));
    if (alive)
        TransformLinkPoints(info);
}

void TFlexControl::TransformAll(const TTransformInfo& info)
{
    // Handlers told of a child's turn may free children or the object: what
    // went is turned no more.
    TLiveGuard alive(FLive);
    Invalidate();
    const TWatchedControls children(FChildren);
    for (size_t i = 0; i < children.Size() && alive; ++i)
        if (children.Alive(i))
            children[i]->TransformAll(info);
    if (alive)
        Transform(info);
}

void TFlexControl::TransformLinkPoints(const TTransformInfo& info)
{
    if (GetLinkCount() == 0)
        return;
    if (THistory* history = OwnerHistory(); history && history->GetInProcessSource() == this)
        return;
    BeginUpdate();
    TScopeGuard end([this] { EndUpdate(); });
    for (TPoint* p : *FLinks)
        *p = RotatePoint(*p, info);
}

void TFlexControl::ResizeLinkPoints(const TRect& oldRect, const TRect& newRect)
{
    if (GetLinkCount() == 0 || oldRect == newRect)
        return;
    if (THistory* history = OwnerHistory(); history && history->GetInProcessSource() == this)
        return;
    BeginUpdate();
    TScopeGuard end([this] { EndUpdate(); });
    auto ratio = [](int32_t a, int32_t b) { return b == 0 ? 0.0 : static_cast<double>(a) / b; };
    // A link point far from the rect lands at the ends of the coordinate
    // range rather than wrapping round.
    auto place = [](int32_t at, int32_t from, double k, int32_t to) {
        const int64_t offset = Round((static_cast<double>(at) - from) * k);
        return ClampedSum(std::clamp<int64_t>(offset, INT64_MIN / 2, INT64_MAX / 2), to);
    };
    if (HasState(fsResizing) && FResizeLinks.size() == FLinks->size()) {
        const double kx = ratio(newRect.Width(), FResizeRect.Width());
        const double ky = ratio(newRect.Height(), FResizeRect.Height());
        for (size_t i = 0; i < FLinks->size(); ++i) {
            const TPoint& s = FResizeLinks[i];
            *(*FLinks)[i] = {
                place(s.X, FResizeRect.Left, kx, newRect.Left), place(s.Y, FResizeRect.Top, ky, newRect.Top)};
        }
    } else {
        const double kx = ratio(newRect.Width(), oldRect.Width());
        const double ky = ratio(newRect.Height(), oldRect.Height());
        for (TPoint* p : *FLinks)
            *p = {place(p->X, oldRect.Left, kx, newRect.Left), place(p->Y, oldRect.Top, ky, newRect.Top)};
    }
}

void TFlexControl::BeginResize(const TPoint& origin)
{
    if (HasState(fsResizing))
        return;
    SetStateBits(fsResizing);
    const TRect doc = GetDocRect();
    FResizeOrigin = origin;
    // Relative to the origin, computed wide: an object at an end of the range
    // has an origin whose negation does not fit.
    auto from = [](int32_t value, int32_t start) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(value) - start, INT32_MIN, INT32_MAX));
    };
    FResizeRect = {
        from(doc.Left, origin.X), from(doc.Top, origin.Y), from(doc.Right, origin.X), from(doc.Bottom, origin.Y)};
    FResizeLinks.clear();
    if (GetLinkCount() > 0)
        for (const TPoint* p : *FLinks)
            FResizeLinks.push_back({p->X - origin.X, p->Y - origin.Y});
    for (TFlexControl* child : FChildren)
        child->BeginResize(origin);
}

void TFlexControl::EndResize()
{
    if (!HasState(fsResizing))
        return;
    FResizeLinks.clear();
    for (TFlexControl* child : FChildren)
        child->EndResize();
    ClearStateBits(fsResizing);
}

void TFlexControl::MirrorResizeLinks(bool mirrorX, bool mirrorY)
{
    if (!HasState(fsResizing))
        return;
    for (TPoint& p : FResizeLinks) {
        if (mirrorX)
            p.X = FResizeRect.Left + FResizeRect.Right - p.X;
        if (mirrorY)
            p.Y = FResizeRect.Top + FResizeRect.Bottom - p.Y;
    }
}

// ---------------------------------------------------------------------------
// Attached link ends

namespace {
// A list of more link ends than this keeps a set of them.
constexpr size_t LinkSetFrom = 16;
} // namespace

int TFlexControl::AddLink(TPoint* pointRef)
{
    if (!FLinks)
        FLinks = std::make_unique<std::vector<TPoint*>>();
    const int index = IndexOfLink(pointRef);
    if (index >= 0)
        return index;
    FLinks->push_back(pointRef);
    if (FLinkSet) {
        FLinkSet->insert(pointRef);
    } else if (FLinks->size() > LinkSetFrom) {
        FLinkSet = std::make_unique<std::unordered_set<const TPoint*>>(FLinks->begin(), FLinks->end());
    }
    const int added = static_cast<int>(FLinks->size()) - 1;
    // While a load's references are set, the object hears of its new ends
    // once, when they all are.
    if (!(FOwner && FOwner->HoldLinkPointsNotice(this)))
        DoNotify(fnLinkPoints);
    return added;
}

int TFlexControl::IndexOfLink(const TPoint* pointRef) const
{
    if (!FLinks || (FLinkSet && !FLinkSet->contains(pointRef)))
        return -1;
    // From the end: the ends that go first are mostly the last that came.
    for (size_t i = FLinks->size(); i-- > 0;)
        if ((*FLinks)[i] == pointRef)
            return static_cast<int>(i);
    return -1;
}

void TFlexControl::CheckLinkIndex(int index) const
{
    if (!FLinks || index < 0 || index >= static_cast<int>(FLinks->size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TFlexControl::DeleteLink(int index)
{
    CheckLinkIndex(index);
    if (FLinkSet)
        FLinkSet->erase((*FLinks)[static_cast<size_t>(index)]);
    FLinks->erase(FLinks->begin() + index);
    if (FLinks->empty()) {
        FLinks.reset();
        FLinkSet.reset();
    }
    DoNotify(fnLinkPoints);
}

int TFlexControl::RemoveLink(TPoint* pointRef)
{
    const int index = IndexOfLink(pointRef);
    if (index >= 0)
        DeleteLink(index);
    return index;
}

TPoint TFlexControl::GetLinkPos(int index) const
{
    CheckLinkIndex(index);
    return *(*FLinks)[static_cast<size_t>(index)];
}

void TFlexControl::SetLinkPos(int index, const TPoint& point)
{
    CheckLinkIndex(index);
    *(*FLinks)[static_cast<size_t>(index)] = point;
    DoNotify(fnLinkPoints);
}

TNotifyLink* TFlexControl::GetNotifyLink()
{
    if (!FNotifyLink && !HasState(fsDestroying))
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

// ---------------------------------------------------------------------------
// Points: the base object has none.

void TFlexControl::GetEndPointInfo(TFlexEndPointInfo& info)
{
    info.CanContinue = false;
    info.CanEndPoint = false;
}
TFlexControl* TFlexControl::CreateCurveControl() { return nullptr; }
TPoint TFlexControl::GetLinkPoint(int) { return {}; }
int TFlexControl::GetLinkPointCount() { return 0; }
void TFlexControl::GetLinkProps(TCustomProp*& linkA, TCustomProp*& linkB)
{
    linkA = nullptr;
    linkB = nullptr;
}
TPoint TFlexControl::GetPoint(int) { return {}; }
void TFlexControl::SetPoint(int, const TPoint&) {}
TPointType TFlexControl::GetPointType(int index)
{
    if (index == GetPointCount() - 1)
        return GetIsSolid() ? ptEndNodeClose : ptEndNode;
    return ptNode;
}
void TFlexControl::SetPointType(int, TPointType) {}
int TFlexControl::GetPointCount() { return 0; }
bool TFlexControl::GetIsSolid() { return true; }
void TFlexControl::SetIsSolid(bool) {}
const TPathInfo* TFlexControl::GetPathInfo() { return nullptr; }
void TFlexControl::BeginPointsEdit() { ++FPointsEditCounter; }
void TFlexControl::EndPointsEdit()
{
    if (FPointsEditCounter > 0)
        --FPointsEditCounter;
}
int TFlexControl::PointToNodeIndex(int index)
{
    const int count = GetPointCount();
    if (index < count && index >= 0 && GetPointType(index) == ptControl)
        return -1;
    int nodes = 0;
    for (int i = 0; i < std::min(index, count); ++i)
        if (GetPointType(i) != ptControl)
            ++nodes;
    return nodes;
}
int TFlexControl::NodeToPointIndex(int nodeIndex)
{
    const int count = GetPointCount();
    for (int i = 0; i < count; ++i)
        if (GetPointType(i) != ptControl && nodeIndex-- == 0)
            return i;
    return -1;
}
int TFlexControl::InsertPoint(int, const TPoint&) { return -1; }
int TFlexControl::InsertCurvePoint(int, const TPoint&, const TPoint&, const TPoint&) { return -1; }
void TFlexControl::DeletePoint(int) {}
int TFlexControl::InsertNearestPoint(const TPoint&) { return -1; }
void TFlexControl::SetPointsEx(const TPointArray&, const TPointTypeArray&) {}
void TFlexControl::GetPointsEx(TPointArray&, TPointTypeArray&) {}
bool TFlexControl::EditPoints(int, const std::vector<bool>&, const void*) { return false; }
uint32_t TFlexControl::GetEditPointsCaps(const std::vector<bool>&) { return 0; }
bool TFlexControl::FlattenPoints(int32_t) { return false; }
bool TFlexControl::FindNearestPoint(const TPoint&, TPoint&) { return false; }
bool TFlexControl::FindNearestPathSegment(const TPoint&, int&, int&) { return false; }

void TFlexControl::SetPoints(const TPointArray& points)
{
    TPointTypeArray types(points.size(), ptNode);
    if (!types.empty())
        types.back() = GetIsSolid() ? ptEndNodeClose : ptEndNode;
    SetPointsEx(points, types);
}

void TFlexControl::SetLastFigureClosed(bool closed)
{
    for (int i = GetPointCount() - 1; i >= 0; --i)
        if (GetPointType(i) != ptControl) {
            SetPointType(i, closed ? ptEndNodeClose : ptEndNode);
            return;
        }
}

// ---------------------------------------------------------------------------
// Selection update, hints, route

void TFlexControl::BeginSelectionUpdate() { FUpdateRect = GetDocRect(); }
void TFlexControl::EndSelectionUpdate() {}
void TFlexControl::UpdateRoute() {}

void TFlexControl::GetHintInfo(bool& canShow, TFlexHintInfo& hintInfo)
{
    if (canShow && GetShowHint())
        hintInfo.HintStr = GetHint();
}

// ---------------------------------------------------------------------------
// Painting

void TFlexControl::Paint(TCanvas&, const TRect&, const TPaintContext&) {}

void TFlexControl::PaintAll(TCanvas& canvas, int32_t paintX, int32_t paintY, const TPaintContext& context)
{
    // Only the object's first lines are read before it is known to be
    // painted (the values its properties keep there): a document of
    // thousands of objects does not fit in the cache.
    if (!GetVisible() || (FLayer && !FLayer->GetVisible()))
        return;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    int32_t t = GetTransparency();
    TFlexControlOwner* panel = FOwner;
    auto toClient = [panel](const TRect& r) { return panel ? panel->DocToClientRect(r) : r; };
    const TRect own{paintX, paintY, ClampedSum(paintX, width), ClampedSum(paintY, height)};
    // The object's rect in client pixels, taken from the refresh rect's when
    // the two are the same rect (most objects).
    TRect ownClient;
    bool ownClientKnown = false;
    if (!AlwaysPaint && panel) {
        TRect refresh;
        GetRefreshRect(paintX, paintY, refresh);
        const TRect refreshClient = toClient(refresh);
        if (!context.Touches(refreshClient))
            return;
        if (refresh == own) {
            ownClient = refreshClient;
            ownClientKnown = true;
        }
    }
    // (FAlphaBuffer is set only below, for the time of the object's own
    // paint: it is none here.)
    if (FLayer && FLayer->GetTransparency() > 0)
        t = (100 - FLayer->GetTransparency()) * t / 100 + FLayer->GetTransparency();
    const bool blend = PaintMode == 1 || (PaintMode == 0 && t >= 1 && !context.Export);
    std::unique_ptr<TAlphaBuffer> privateBuffer;
    bool buffered = false;
    TCanvas* target = &canvas;
    if (blend) {
        // The panel's shared buffer, or a private one when it is busy (a
        // transparent object inside a transparent object).
        TAlphaBuffer* shared = panel ? panel->SharedAlphaBuffer() : nullptr;
        if (shared && !shared->Painting()) {
            FAlphaBuffer = shared;
        } else {
            privateBuffer = std::make_unique<TAlphaBuffer>(shared);
            FAlphaBuffer = privateBuffer.get();
        }
        buffered = FAlphaBuffer->BeginPaint(&canvas, context.ClipRect);
        if (buffered)
            target = FAlphaBuffer->Canvas();
    }
    TScopeGuard endPaint([&] {
        if (buffered)
            FAlphaBuffer->EndPaint(t);
        if (blend)
            FAlphaBuffer = nullptr;
    });
    if (!NoOwnPaint)
        Paint(*target, ownClientKnown ? ownClient : toClient(own), context);
    for (TFlexControl* child : FChildren)
        child->PaintAll(*target, ClampedSum(paintX, child->GetLeft()), ClampedSum(paintY, child->GetTop()), context);
}

// ---------------------------------------------------------------------------
// The object block

void TFlexControl::SaveToFiler(TFlexFiler& filer, int indent)
{
    filer.WriteObjectLine(indent, GetName(), ClassName());
    FProps.SaveToFiler(filer, indent + 2);
    for (TFlexControl* child : FChildren)
        child->SaveToFiler(filer, indent + 2);
    filer.WriteEndLine(indent);
    filer.SetSaved(filer.Saved() + 1);
}

void TFlexControl::LoadFromFiler(TFlexFiler& filer)
{
    // A handler told of a loaded value or child may free the object.
    TLiveGuard alive(FLive);
    {
        TFlexControlOwner* const owner = FOwner;
        if (owner)
            owner->BeginLoading();
        SetStateBits(fsLoading);
        TScopeGuard end([this, owner, &alive] {
            if (alive)
                ClearStateBits(fsLoading);
            if (owner)
                owner->EndLoading();
        });
        if (!DoLoadFromFiler(filer))
            return;
    }
    if (alive)
        DoNotify(fnLoaded);
}

bool TFlexControl::DoLoadFromFiler(TFlexFiler& filer)
{
    TLiveGuard alive(FLive);
    QString line;
    while (true) {
        const bool got = filer.ReadLine(line);
        if (!got && line.isEmpty())
            break;
        // Trimmed in its own storage, and only when an end is blank: a document
        // passes every line through here.
        if (!line.isEmpty() && (line.front().isSpace() || line.back().isSpace()))
            line = std::move(line).trimmed();
        const QString& trimmed = line;
        if (trimmed.isEmpty()) {
            if (!got)
                break;
            continue; // a blank line inside a block does not end it
        }
        if (IsKeywordLine(trimmed, u"end"))
            break;
        if (IsKeywordLine(trimmed, u"object")) {
            if (FOwner)
                FOwner->CreateControlFromHeader(filer, this, false, trimmed);
            else
                filer.SkipBlock();
        } else if (filer.Binary() && filer.BinaryData() && filer.BinaryData()->Command() != fbcProperty &&
                   filer.BinaryData()->Command() != fbcComplex) {
            // Only property records are properties in the binary form.
            if (filer.BinaryData()->Command() == fbcDocument || filer.BinaryData()->Command() == fbcClipboard ||
                filer.BinaryData()->Command() == fbcLibrary)
                filer.SkipBlock();
        } else {
            FProps.LoadPropertyWithRefs(filer, trimmed, FOwner ? FOwner->RefList() : nullptr);
        }
        if (!alive) {
            // Freed by a handler: the rest of its block goes unread.
            if (got)
                filer.SkipBlock();
            return false;
        }
        if (!got)
            break;
    }
    return true;
}

} // namespace varnex
