#include "vector/link_props.h"

#include "platform/class_cast.h"
#include "platform/exceptions.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_utils.h"
#include "vector/notify_link.h"

namespace varnex {

namespace {

// The document object whose property list holds prop, if the list has one for
// its owner. Asked for every layer and link a load sets: the class test walks
// the class chain, which costs a fraction of a dynamic_cast.
TFlexControl* ControlOwning(const TCustomProp& prop)
{
    TObject* owner = prop.Owner() ? prop.Owner()->Owner() : nullptr;
    TFlexControl* control =
        owner && owner->InheritsFrom(TFlexControl::StaticClass()) ? static_cast<TFlexControl*>(owner) : nullptr;
    Q_ASSERT(control == dynamic_cast<TFlexControl*>(owner));
    return control;
}

} // namespace

// ---------------------------------------------------------------------------
// TLayerProp

TLayerProp::TLayerProp() { Enumeration = true; }

TFlexControl* TLayerProp::OwnerControl() const { return ControlOwning(*this); }

QString TLayerProp::GetValue()
{
    if (TFlexControl* control = OwnerControl())
        return control->GetLayerName();
    return TStrProp::GetValue();
}

void TLayerProp::SetValue(const QString& value)
{
    TFlexControl* control = OwnerControl();
    if (!control || !control->Owner()) {
        TStrProp::SetValue(value);
        return;
    }
    TFlexControlOwner* panel = control->Owner();
    if (value.isEmpty()) {
        control->SetLayer(nullptr);
        return;
    }
    if (TFlexLayer* layer = panel->Layers() ? panel->Layers()->FindLayer(value) : nullptr) {
        control->SetLayer(layer);
        return;
    }
    // An unknown name puts an object of a scheme on the active layer.
    if (dynamic_cast<TFlexCustomScheme*>(control->Parent()))
        control->SetLayer(panel->ActiveLayer());
}

void TLayerProp::GetEnumList(QStringList& list)
{
    list.clear();
    TFlexControl* control = OwnerControl();
    if (!control || !control->Owner() || !control->Owner()->Layers())
        return;
    for (TFlexControl* layer : control->Owner()->Layers()->Children())
        list.append(layer->GetName());
}

// ---------------------------------------------------------------------------
// TSchemeRefProp

TSchemeRefProp::TSchemeRefProp() { Enumeration = true; }

TSchemeRefProp::~TSchemeRefProp() = default;

TFlexSchemes* TSchemeRefProp::GetSchemes()
{
    TFlexControl* control = ControlOwning(*this);
    return control && control->Owner() ? control->Owner()->Schemes() : nullptr;
}

void TSchemeRefProp::SchemeFree(TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info)
{
    if (info.Code != nlcFree || !FValue)
        return;
    // The scheme goes: nothing to point at. The cleared reference is recorded
    // with the scheme's destroy in one step, so that undo gives back both.
    TFlexCustomScheme* going = FValue;
    TFlexPanelHistory* history = going->Owner() ? going->Owner()->History() : nullptr;
    THistoryAction* last = history ? history->GetAction(history->GetActionCount() - 1) : nullptr;
    if (ApplyChange([this] { FValue = nullptr; }) && history)
        history->JoinFree(last, going);
}

void TSchemeRefProp::SetValue(TFlexCustomScheme* value)
{
    // The list's rule decides, so that undo and redo put a read-only reference back.
    if (value == FValue || IsReadOnly())
        return;
    // A handler told of the change may free the property with its object.
    ApplyChange([&] {
        if (FLink && FValue)
            FLink->UnlinkFrom(FValue->GetNotifyLink());
        FValue = value;
        if (FValue) {
            FValue->NoteReferenced();
            if (!FLink) {
                FLink = std::make_unique<TNotifyLink>(this);
                FLink->OnFreeNotify = [this](TNotifyLink* s, TNotifyLink* src, const TNotifyLinkInfo& i) {
                    SchemeFree(s, src, i);
                };
            }
            if (TNotifyLink* target = FValue->GetNotifyLink())
                target->LinkTo(FLink.get());
        }
    });
}

QString TSchemeRefProp::GetDisplayValue() { return FValue ? FValue->GetName() : QString(); }

void TSchemeRefProp::SetDisplayValue(const QString& text)
{
    if (text.isEmpty()) {
        SetValue(nullptr);
        return;
    }
    TFlexSchemes* schemes = GetSchemes();
    if (!schemes)
        return;
    for (TFlexControl* c : schemes->Children())
        if (c->GetName() == text) {
            SetValue(dynamic_cast<TFlexCustomScheme*>(c));
            return;
        }
}

void TSchemeRefProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    SetDisplayValue(VarToStr(value));
}

TVariant TSchemeRefProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    return TVariant(GetDisplayValue());
}

void TSchemeRefProp::GetEnumList(QStringList& list)
{
    list.clear();
    list.append(QString());
    if (TFlexSchemes* schemes = GetSchemes())
        for (TFlexControl* c : schemes->Children())
            list.append(c->GetName());
}

// ---------------------------------------------------------------------------
// TLinkProp

TLinkProp::TLinkProp()
{
    SetStyle(Style() | psReference);
    FLink = std::make_unique<TNotifyLink>(this);
    FLink->OnNotify = [this](TNotifyLink* s, TNotifyLink* src, const TNotifyLinkInfo& i) { LinkNotify(s, src, i); };
    FLink->OnFreeNotify = [this](TNotifyLink* s, TNotifyLink* src, const TNotifyLinkInfo& i) { LinkFree(s, src, i); };
}

TLinkProp::~TLinkProp() { Unlink(); }

TFlexControl* TLinkProp::OwnerControl() const { return ControlOwning(*this); }

void TLinkProp::Unlink()
{
    if (FTarget && FLink)
        FTarget->UnlinkFrom(FLink.get());
    FTarget = nullptr;
    FLinkedControl = nullptr;
    FLinkedProp = nullptr;
}

bool TLinkProp::Link(TFlexControl* control, TCustomProp* prop)
{
    if (FTarget)
        FTarget->UnlinkFrom(FLink.get());
    FTarget = nullptr;
    FLinkedControl = control;
    FLinkedProp = control ? prop : nullptr;
    if (FLinkedProp)
        FTarget = FLinkedProp->NotifyLink();
    else if (FLinkedControl)
        FTarget = FLinkedControl->GetNotifyLink();
    if (FTarget)
        FTarget->LinkTo(FLink.get());
    TFlexControl* owner = OwnerControl();
    FWithDocument = control && owner && control->Owner() != owner->Owner();
    return true;
}

void TLinkProp::LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)
{
    // The text names the object by its ID and its name: either one changed, it is made anew.
    if (info.Code == nlcControlNotify && (info.Notify == fnID || info.Notify == fnName))
        FTextInvalid = true;
    if (OnLinkNotify)
        OnLinkNotify(sender, source, info);
}

void TLinkProp::LinkFree(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)
{
    if (FLinkedControl || FLinkedProp) {
        // A handler told of the change may free the property with its object.
        if (!ApplyChange([this] {
                // The target is going: its link is already being taken down.
                FTarget = nullptr;
                FLinkedControl = nullptr;
                FLinkedProp = nullptr;
                FTextInvalid = true;
            }))
            return;
    }
    if (OnLinkFree)
        OnLinkFree(sender, source, info);
}

void TLinkProp::SetLinkedControl(TFlexControl* control)
{
    if (control == FLinkedControl && !FLinkedProp)
        return;
    if (IsReadOnly())
        return;
    ApplyChange([&] {
        Link(control, nullptr);
        FTextInvalid = true;
    });
}

void TLinkProp::SetLinkedProp(TCustomProp* prop)
{
    if (prop == FLinkedProp)
        return;
    if (IsReadOnly())
        return;
    TFlexControl* control = prop && prop->Owner() ? dynamic_cast<TFlexControl*>(prop->Owner()->Owner()) : nullptr;
    if (!control)
        control = FLinkedControl;
    ApplyChange([&] {
        Link(control, prop);
        FTextInvalid = true;
    });
}

QString TLinkProp::GetDisplayValue()
{
    // A link to a property hears nothing of its object's ID changes: its text
    // is made anew each time, so a saved reference never names an old ID.
    if (FTextInvalid || FLinkedProp) {
        FText = BuildRefPath(FLinkedControl, FLinkedProp, FWithDocument);
        FTextInvalid = false;
    }
    return FText;
}

void TLinkProp::SetFromText(const QString& text)
{
    TFlexControl* owner = OwnerControl();
    if (!owner)
        return;
    TFlexControlOwner* panel = owner->Owner();
    TFlexControl* control = nullptr;
    TCustomProp* prop = nullptr;
    TPropRefList* translate = Owner() && Owner()->HasRefList() ? Owner()->RefList() : nullptr;
    if (!ResolveRefPath(text, panel, control, owner, translate, prop))
        return; // an unresolved reference keeps the link
    if (control == FLinkedControl && prop == FLinkedProp)
        return;
    if (IsReadOnly())
        return;
    // A handler told of the change may free the property with its object.
    ApplyChange([&] {
        Link(control, prop);
        FText = text;
        FTextInvalid = true;
    });
}

void TLinkProp::SetDisplayValue(const QString& text)
{
    // A bare id, or an id with ":" and a name, may be typed without the "\".
    // A text that begins as a reference does (with the "\" or with a quoted
    // document name) is taken as it is.
    QString path = text;
    const int colon = text.indexOf(QLatin1Char(':'));
    const int slash = text.indexOf(QLatin1Char('\\'));
    const bool hasPath = (colon >= 0 && slash >= 0 && slash < colon) || text.startsWith(QLatin1Char('\\')) ||
                         text.startsWith(QLatin1Char('"'));
    if (!hasPath && !text.isEmpty())
        path = QLatin1Char('\\') + text;
    SetFromText(path);
}

void TLinkProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    SetFromText(VarToStr(value));
}

TVariant TLinkProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    return TVariant(GetDisplayValue());
}

// ---------------------------------------------------------------------------
// TLinkPointProp

namespace {
TFlexControl* CheckedControl(TFlexControl* control)
{
    if (!control)
        throw EInvalidOperation(QStringLiteral("Can't create link prop"));
    return control;
}
} // namespace

TLinkPointProp::TLinkPointProp(TFlexControl* control) : FControl(CheckedControl(control)) {}

TLinkPointProp::~TLinkPointProp()
{
    if (LinkedControl())
        LinkedControl()->RemoveLink(&FLinkPoint);
}

bool TLinkPointProp::Link(TFlexControl* control, TCustomProp* prop)
{
    if (control == FControl)
        return false;
    if (TFlexControl* previous = LinkedControl())
        previous->RemoveLink(&FLinkPoint);
    FLinkIndex = -1;
    TLinkProp::Link(control, prop);
    if (control) {
        // Joining the object moves no point: the object's word of its new
        // link is no news for this end.
        FNotifiedPoint = FLinkPoint;
        FHasNotifiedPoint = true;
        FLinkIndex = control->AddLink(&FLinkPoint);
    }
    return true;
}

void TLinkPointProp::SetLinkPoint(const TPoint& point)
{
    if (point == FLinkPoint || IsReadOnly())
        return;
    const bool noUndo = NoUndo;
    NoUndo = true;
    // Handlers told of the change or of the new link point may free the
    // property with its object.
    ApplyChange([&] {
        NoUndo = noUndo;
        FLinkPoint = point;
        if (TFlexControl* control = LinkedControl()) {
            control->DoNotify(fnLinkPoints);
        } else {
            TNotifyLinkInfo info;
            info.Code = nlcControlNotify;
            info.Control = FControl;
            info.Notify = fnLinkPoints;
            LinkNotify(OwnLink(), OwnLink(), info);
        }
    });
}

void TLinkPointProp::LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)
{
    if (info.Code == nlcControlNotify && info.Notify == fnLinkPoints) {
        if (FHasNotifiedPoint && FNotifiedPoint == FLinkPoint)
            return;
        FNotifiedPoint = FLinkPoint;
        FHasNotifiedPoint = true;
    }
    TLinkProp::LinkNotify(sender, source, info);
}

void ForEachLinkTo(TFlexControl* target, const std::function<void(TLinkProp& link, TFlexControl& owner)>& visit)
{
    TNotifyLink* notify = target ? target->GetNotifyLink() : nullptr;
    for (int i = 0; notify && i < notify->GetLinkCount(); ++i) {
        TNotifyLink* other = notify->GetLink(i);
        // Asked of every link of every element at every calculation: the walk
        // up the class chain, not a dynamic_cast.
        auto* link = other ? ClassCast<TLinkProp>(other->Owner()) : nullptr;
        TPropList* props = link ? link->Owner() : nullptr;
        auto* owner = props ? ClassCast<TFlexControl>(props->Owner()) : nullptr;
        if (owner && owner != target && link->LinkedControl() == target)
            visit(*link, *owner);
    }
}

} // namespace varnex
