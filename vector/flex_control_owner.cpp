#include "vector/flex_control_owner.h"

#include "platform/live_guard.h"
#include "platform/scope_guard.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_filer.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"
#include "vector/flex_load_report.h"
#include "vector/flex_utils.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace varnex {

namespace {

// The base of default names: a leading "TFlex" (or else "T") goes; class
// names of at most five characters lose only a leading "T".
QString NameBase(const QString& className)
{
    if (className.size() <= 5)
        return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
    if (className.startsWith(QLatin1String("TFlex")))
        return className.mid(5);
    if (className.startsWith(QLatin1Char('T')))
        return className.mid(1);
    return className;
}

} // namespace

// The objects that hear when their owner's load ends, per load (a load
// started while the end of another one is told has a frame of its own).
// They are held by pointer, not by a guard (a guard opened in the middle of
// an object's own calls would not nest with theirs): an object that goes, or
// goes to another owner, empties its slot first (ForgetHeldLoadEnd).
struct TLoadEndFrame {
    std::vector<TFlexControl*> Controls;
    std::unordered_map<const TFlexControl*, size_t> Slots;
    bool Telling = false; // the end is being told: nothing more joins
};

struct TLoadEndFrames {
    std::vector<std::unique_ptr<TLoadEndFrame>> Frames;
};

TFlexControlOwner::TFlexControlOwner() = default;

TFlexControlOwner::~TFlexControlOwner()
{
    EndHoldingLinkPoints(false);
    // Objects still held by a load that never ended hear nothing of it.
    if (FHeldLoadEnd)
        for (const auto& frame : FHeldLoadEnd->Frames)
            for (TFlexControl* control : frame->Controls)
                if (control)
                    control->FLoadEndHeld = false;
    // Objects that outlive their owner keep no word of its index.
    for (const auto& [id, control] : FIdIndex)
        control->FIndexedId = 0;
}

// ---------------------------------------------------------------------------
// IDs and names

void TFlexControlOwner::AssignControlID(TFlexControl* control)
{
    if (FAssigningIdControl || !control || control->Props().IsReadOnly(control->IDProp))
        return;
    TValueRestorer<TFlexControl*> guard(FAssigningIdControl, control);
    const auto id = static_cast<uint32_t>(FIdPool.AllocId());
    control->SetID(id);
}

bool TFlexControlOwner::ChangeControlID(TFlexControl* control, uint32_t oldId)
{
    // The ID being put back after a refusal: nothing to check, nothing to tell.
    if (FRestoringIdControl == control)
        return false;
    const uint32_t newId = control->GetID();
    const auto asPoolId = [](uint32_t id) { return static_cast<int32_t>(id); };
    if (newId == 0) {
        if (oldId != 0)
            FIdPool.FreeId(asPoolId(oldId));
        if (IsLoading())
            FIdClearedWhileLoading = true;
        UnfileControlId(control);
        return true;
    }
    // A fresh ID taken from the pool for this very change (AssignControlID, ClaimControlID).
    if (FAssigningIdControl == control) {
        FileControlId(control);
        return true;
    }
    const bool readOnly = control->Props().IsReadOnly(control->IDProp);
    uint32_t held = newId;
    bool accepted = true;
    if (newId <= static_cast<uint32_t>(INT32_MAX) && FIdPool.ClaimId(asPoolId(newId))) {
        if (oldId != 0)
            FIdPool.FreeId(asPoolId(oldId));
    } else {
        // Taken (or outside the pool's range): the old ID (or a fresh one) is
        // put back. Two objects never share an ID, whatever the property's style.
        held = oldId != 0 ? oldId : static_cast<uint32_t>(FIdPool.AllocId());
        // A handler told of the ID put back may free the object.
        TLiveGuard alive(control->LiveTracker());
        TValueRestorer<TFlexControl*> guard(FRestoringIdControl, control);
        const bool noUndo = control->IDProp->NoUndo;
        control->IDProp->NoUndo = true;
        TScopeGuard restore([&] {
            if (alive)
                control->IDProp->NoUndo = noUndo;
        });
        const uint8_t style = control->IDProp->Style();
        control->IDProp->SetStyle(style & ~psReadOnly);
        TScopeGuard restyle([&] {
            if (alive)
                control->IDProp->SetStyle(style);
        });
        control->IDProp->SetValue(held);
        if (!alive)
            return false;
        accepted = !readOnly;
    }
    FileControlId(control);
    if (IsLoading() && newId != 0) {
        if (held != newId)
            if (TFlexLoadReport* report = ActiveLoadReport()) {
                if (newId <= static_cast<uint32_t>(INT32_MAX))
                    report->DuplicateId(control->GetName(), newId, held);
                else
                    report->RefusedValue(QStringLiteral("ID"), QString::number(newId),
                        QStringLiteral("ID больше %1").arg(INT32_MAX), QString::number(held));
            }
        control->Props().AddIdTranslation(static_cast<int32_t>(newId), static_cast<int32_t>(held));
    }
    return accepted;
}

void TFlexControlOwner::ClaimControlID(TFlexControl* control)
{
    if (control->GetID() != 0 && FIdPool.ClaimId(static_cast<int32_t>(control->GetID()))) {
        FileControlId(control);
        return;
    }
    // Taken (or none yet): a fresh one, set without undo or ID checks.
    TLiveGuard alive(control->LiveTracker());
    const bool noUndo = control->IDProp->NoUndo;
    control->IDProp->NoUndo = true;
    TScopeGuard restore([&] {
        if (alive)
            control->IDProp->NoUndo = noUndo;
    });
    const uint32_t id = static_cast<uint32_t>(FIdPool.AllocId());
    TValueRestorer<TFlexControl*> guard(FAssigningIdControl, control);
    control->IDProp->SetValue(id);
}

TFlexControl* TFlexControlOwner::FindControlByID(uint32_t id, TFlexControl* inControl) const
{
    if (id == 0 || id > static_cast<uint32_t>(INT32_MAX) || !FIdPool.IdInUse(static_cast<int32_t>(id)))
        return nullptr;
    if (TFlexControl* filed = IndexedControl(id); filed && filed->GetID() == id) {
        if (InDocument(filed, inControl))
            return filed;
        // Filed elsewhere: two objects never share an ID of the pool.
        if (!inControl)
            return nullptr;
    }
    // Not filed: the walk, which files what it finds.
    TFlexControl* found = nullptr;
    if (inControl) {
        found = inControl->FindByID(id);
    } else {
        for (TFlexControl* root : {static_cast<TFlexControl*>(Schemes()), static_cast<TFlexControl*>(Layers())})
            if (root && !found)
                found = root->FindByID(id);
        for (size_t i = 0; !found && i < FRootControls.size(); ++i)
            found = FRootControls[i]->FindByID(id);
    }
    if (found && found->Owner() == this)
        FileControlId(found);
    return found;
}

TFlexControl* TFlexControlOwner::IndexedControl(uint32_t id) const
{
    const auto it = FIdIndex.find(id);
    return it == FIdIndex.end() ? nullptr : it->second;
}

bool TFlexControlOwner::InDocument(const TFlexControl* control, const TFlexControl* inControl) const
{
    const TFlexControl* top = control;
    for (; top; top = top->Parent()) {
        if (top == inControl)
            return true;
        if (!top->Parent())
            break;
    }
    if (inControl)
        return false;
    if (top == static_cast<const TFlexControl*>(Schemes()) || top == static_cast<const TFlexControl*>(Layers()))
        return true;
    return std::find(FRootControls.begin(), FRootControls.end(), top) != FRootControls.end();
}

void TFlexControlOwner::FileControlId(TFlexControl* control) const
{
    const uint32_t id = control->IDProp ? control->GetID() : 0;
    if (control->FIndexedId == id && (id == 0 || IndexedControl(id) == control))
        return;
    const_cast<TFlexControlOwner*>(this)->UnfileControlId(control);
    if (id == 0)
        return;
    TFlexControl*& entry = FIdIndex[id];
    if (entry && entry != control)
        entry->FIndexedId = 0; // filed under an ID it no longer holds
    entry = control;
    control->FIndexedId = id;
}

void TFlexControlOwner::UnfileControlId(TFlexControl* control)
{
    if (!control || control->FIndexedId == 0)
        return;
    if (const auto it = FIdIndex.find(control->FIndexedId); it != FIdIndex.end() && it->second == control)
        FIdIndex.erase(it);
    control->FIndexedId = 0;
}

QString TFlexControlOwner::MakeUniqueName(TFlexControl* control, TFlexControl* parent, bool withNumber)
{
    // Objects are mostly made in runs of one class: the last class's base is kept.
    if (control->ControlClass() != FNameBaseClass) {
        FNameBase = NameBase(QLatin1String(control->ClassName()));
        FNameBaseClass = control->ControlClass();
    }
    const QString base = FNameBase;
    if (!withNumber || IsLoading())
        return base;
    std::vector<int> numbers;
    auto collect = [&](TFlexControl* root) {
        if (!root)
            return;
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec)) {
            if (c == control || !c->NameProp)
                continue;
            const QString name = c->GetName();
            if (!name.startsWith(base, Qt::CaseInsensitive))
                continue;
            bool ok = false;
            const int n = name.mid(base.size()).toInt(&ok);
            if (ok && n > 0)
                numbers.push_back(n);
        }
    };
    if (parent) {
        collect(parent);
    } else {
        collect(Schemes());
        collect(Layers());
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    int next = 1;
    for (int n : numbers) {
        if (n != next)
            break;
        ++next;
    }
    return base + QString::number(next);
}

// ---------------------------------------------------------------------------
// Objects without a parent

int TFlexControlOwner::AddRootControl(TFlexControl* control)
{
    if (!control || control == Schemes() || control == Layers())
        return -1;
    if (dynamic_cast<TFlexSchemes*>(control) || dynamic_cast<TFlexLayers*>(control) ||
        dynamic_cast<TFlexGrid*>(control))
        return -1;
    if (std::find(FRootControls.begin(), FRootControls.end(), control) != FRootControls.end())
        return -1;
    FRootControls.push_back(control);
    return static_cast<int>(FRootControls.size()) - 1;
}

bool TFlexControlOwner::RemoveRootControl(TFlexControl* control)
{
    auto it = std::find(FRootControls.begin(), FRootControls.end(), control);
    if (it == FRootControls.end())
        return false;
    if (control->HasState(fsCreating) && !control->HasState(fsDestroying))
        return false;
    FRootControls.erase(it);
    return true;
}

void TFlexControlOwner::ForgetControl(TFlexControl* control)
{
    if (!control)
        return;
    if (control->FLoadEndHeld) {
        control->FLoadEndHeld = false;
        ForgetHeldLoadEnd(control);
    }
    if (TFlexPanelHistory* history = History())
        history->ControlGone(control);
    if (FAssigningIdControl == control)
        FAssigningIdControl = nullptr;
}

// ---------------------------------------------------------------------------
// Loading and notifications

bool TFlexControlOwner::HoldLinkPointsNotice(TFlexControl* control)
{
    if (!FHeldLinkPoints || !control)
        return false;
    if (!control->FLinkPointsHeld) {
        control->FLinkPointsHeld = true;
        FHeldLinkPoints->Add(control);
    }
    return true;
}

void TFlexControlOwner::ForgetHeldLoadEnd(const TFlexControl* control)
{
    if (!FHeldLoadEnd)
        return;
    for (const auto& frame : FHeldLoadEnd->Frames)
        if (const auto slot = frame->Slots.find(control); slot != frame->Slots.end()) {
            frame->Controls[slot->second] = nullptr;
            frame->Slots.erase(slot);
        }
}

bool TFlexControlOwner::HoldUntilLoadEnds(TFlexControl* control)
{
    if (!control || control->HasState(fsDestroying) || control->Owner() != this)
        return false;
    if (control->FLoadEndHeld)
        return true;
    if (!FHeldLoadEnd || FHeldLoadEnd->Frames.empty() || FHeldLoadEnd->Frames.back()->Telling)
        return false;
    TLoadEndFrame& frame = *FHeldLoadEnd->Frames.back();
    frame.Slots.emplace(control, frame.Controls.size());
    frame.Controls.push_back(control);
    control->FLoadEndHeld = true;
    return true;
}

void TFlexControlOwner::BeginHoldingLoadEnd()
{
    if (!FHeldLoadEnd)
        FHeldLoadEnd = std::make_unique<TLoadEndFrames>();
    auto& frames = FHeldLoadEnd->Frames;
    if (frames.empty() || frames.back()->Telling)
        frames.push_back(std::make_unique<TLoadEndFrame>());
}

void TFlexControlOwner::EndHoldingLoadEnd(bool tell)
{
    if (!FHeldLoadEnd || FHeldLoadEnd->Frames.empty() || FHeldLoadEnd->Frames.back()->Telling)
        return;
    TLoadEndFrame* frame = FHeldLoadEnd->Frames.back().get();
    frame->Telling = true;
    // The frame stays while its objects are told: one that a handler frees
    // meanwhile empties its slot (each slot is read when its turn comes).
    for (size_t i = 0; i < frame->Controls.size(); ++i) {
        TFlexControl* control = frame->Controls[i];
        if (!control)
            continue;
        frame->Controls[i] = nullptr;
        frame->Slots.erase(control);
        control->FLoadEndHeld = false;
        if (tell && !control->HasState(fsDestroying))
            control->LoadEnded();
    }
    auto& frames = FHeldLoadEnd->Frames;
    frames.erase(std::find_if(frames.begin(), frames.end(), [frame](const auto& f) { return f.get() == frame; }));
}

void TFlexControlOwner::BeginHoldingLinkPoints()
{
    if (!FHeldLinkPoints)
        FHeldLinkPoints = std::make_unique<TWatchedControls>();
}

void TFlexControlOwner::EndHoldingLinkPoints(bool tell)
{
    std::unique_ptr<TWatchedControls> held = std::move(FHeldLinkPoints);
    if (!held)
        return;
    for (size_t i = 0; i < held->Size(); ++i)
        if (held->Alive(i))
            (*held)[i]->FLinkPointsHeld = false;
    // A handler told may free any object of the list: the guards tell.
    for (size_t i = 0; tell && i < held->Size(); ++i)
        if (held->Alive(i))
            (*held)[i]->DoNotify(fnLinkPoints);
}

TFlexControl* TFlexControlOwner::CreateControlFromHeader(TFlexFiler& filer, TFlexControl*, bool, const QString&)
{
    filer.SkipBlock();
    return nullptr;
}

void TFlexControlOwner::DoPropBeforeChanged(TFlexControl* control, TCustomProp* prop)
{
    // The change's end is told to the history by the object's hook (also
    // when a handler raises).
    if (TFlexPanelHistory* history = History())
        history->PropChanging(control, prop);
}

void TFlexControlOwner::DoPropChanged(TFlexControl*, TCustomProp*) { Modified = true; }

// ---------------------------------------------------------------------------
// Coordinates

TPoint TFlexControlOwner::DocToClient(const TPoint& point) const
{
    return {MulDiv(point.X, FScale, 100000) - FScrollOrigin.X, MulDiv(point.Y, FScale, 100000) - FScrollOrigin.Y};
}

TPoint TFlexControlOwner::ClientToDoc(const TPoint& point) const
{
    return {MulDiv(point.X + FScrollOrigin.X, 100000, FScale), MulDiv(point.Y + FScrollOrigin.Y, 100000, FScale)};
}

} // namespace varnex
