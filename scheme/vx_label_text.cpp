/*
 * Implements value labels (TVxLabelText), which show one property of a linked object as text and
 * stay at an offset dx, dy from an anchor on that object, and short-circuit points (TVxPointKZ),
 * which stay at an offset from their owner's top-left and draw an arrow with their name and two
 * currents. Following runs both ways: when the followed object moves or its property changes, the
 * label moves or its text is redone; when the user moves the label or point, its dx and dy are
 * rewritten. Neither direction runs while both objects are selected, because then they move
 * together. Each object counts its own changes in FUpdating so its handlers ignore them. Live
 * guards are checked after every call that may free the object.
 */
#include "scheme/vx_label_text.h"

#include "platform/float_text.h"
#include "platform/format_float.h"
#include "platform/live_guard.h"
#include "platform/scope_guard.h"
#include "scheme/vx_link_prop.h"
#include "scheme/vx_units.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/notify_link.h"
#include "vector/units.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace varnex {

namespace {

// Runs change as a consequence of another change of the document: it records
// no undo step of its own (undoing the cause brings it back) and leaves
// Modified as the cause left it.
template <class F>
void RunDerived(TFlexControl* control, int& updating, F&& change)
{
    TFlexControlOwner* owner = control->Owner();
    THistory* history = owner ? owner->History() : nullptr;
    const bool modified = owner && owner->Modified;
    // Modified is captured before the change and written back afterwards, so the derived change
    // leaves it as the cause set it.
    if (history)
        history->DisableRecording();
    ++updating;
    // If change frees the control, the counter belongs to a destroyed object, so the guard below
    // leaves it alone.
    TLiveGuard alive(control->LiveTracker());
    TScopeGuard back([&] {
        if (history)
            history->EnableRecording();
        if (owner)
            owner->Modified = modified;
        if (alive)
            --updating;
    });
    change();
}

// Sums and differences of document coordinates stop at the ends of their
// range: an offset typed or read at an end of the range places the object at
// the edge instead of wrapping round to the other side.
int32_t ClampedCoord(int64_t value)
{
    // Example: X = 2147483600 shifted by 100 gives 2147483647 instead of wrapping to a negative
    // coordinate.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TPoint Shifted(TPoint p, int64_t dx, int64_t dy) { return {ClampedCoord(p.X + dx), ClampedCoord(p.Y + dy)}; }

// The document origin of the parent a control's Left and Top are relative to.
TPoint ParentOrigin(TFlexControl* control)
{
    TFlexControl* parent = control->Parent();
    // With no parent, or with a scheme as parent, Left and Top are document coordinates already,
    // so the origin is (0, 0).
    if (!parent || dynamic_cast<TFlexCustomScheme*>(parent))
        return {};
    return parent->GetDocRect().TopLeft();
}

void MoveDocTo(TFlexControl* control, TPoint doc)
{
    const TPoint origin = ParentOrigin(control);
    // Example: parent at (100, 50) and a target of (130, 70) give Left 30 and Top 20.
    control->SetLeft(ClampedCoord(int64_t(doc.X) - origin.X));
    control->SetTop(ClampedCoord(int64_t(doc.Y) - origin.Y));
}

bool BothSelected(TFlexControl* a, TFlexControl* b)
{
    TFlexControlOwner* owner = a->Owner();
    // With no owner the answer is false, so following still runs.
    return owner && owner->IsSelected(a) && owner->IsSelected(b);
}

void ApplyFont(TFontProp* prop, const TVxLabelFont& font)
{
    prop->SetFontName(font.Name);
    prop->SetSize(font.Size);
    prop->SetFontStyle(font.Style);
    prop->SetCharset(204);
}

// The inspector shows of the inherited properties only those in keep: a
// label or point is placed, sized and styled through its object, not by hand.
// (Visibility only: what is stored stays as it was.)
void ShowOnlyOfInherited(TFlexControl* control, std::initializer_list<const TCustomProp*> keep)
{
    TPropList& props = control->Props();
    // Every property present at the call is affected, so it must run before the class adds its own
    // properties or those would be hidden as well.
    for (int i = 0; i < props.Count(); ++i) {
        TCustomProp* prop = props.GetProp(i);
        const bool shown = std::find(keep.begin(), keep.end(), prop) != keep.end();
        prop->SetStyle(static_cast<uint8_t>(shown ? prop->Style() | psVisible : prop->Style() & ~psVisible));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TVxLabelText

bool TVxLabelText::GetPaletteCaption(int index, QString& caption)
{
    // Any other index returns false and leaves caption untouched.
    if (index == 0)
        caption = QString::fromUtf8("Обозначение");
    else if (index == 1)
        caption = QString::fromUtf8("Метка");
    else
        return false;
    return true;
}

void TVxLabelText::CreateProperties()
{
    TVxLinkTextBase::CreateProperties();
    // Of the text shape's properties the label shows its name, ID, font and angle.
    ShowOnlyOfInherited(this, {NameProp, IDProp, FontProp, AngleProp});
    // The label's own properties are added after the filter, so they keep their visibility.
    DxProp = AddProp<TIntProp>(QStringLiteral("dx"));
    DyProp = AddProp<TIntProp>(QStringLiteral("dy"));
    OffsetFixedProp = AddProp<TBoolProp>(QStringLiteral("OffsetFixed"));
    NumPointProp = AddProp<TIntProp>(QStringLiteral("NumPoint"));
    ShowNameProp = AddProp<TBoolProp>(QStringLiteral("ShowName"));
    ShowUnitProp = AddProp<TBoolProp>(QStringLiteral("ShowUnit"));
    LinkProp = AddProp<TLinkProp>(QStringLiteral("Link"));
    // The text is made from the linked property: neither shown nor stored.
    TextProp->SetStyle(psDontStore);
}

void TVxLabelText::InitControl()
{
    // FUpdating stays raised for the whole initialisation, so the property writes below do not
    // start following or offset updates in PropChanged.
    ++FUpdating;
    TScopeGuard done([this] { --FUpdating; });
    TVxLinkTextBase::InitControl();
    DxProp->SetValue(0);
    DyProp->SetValue(0);
    OffsetFixedProp->SetValue(false);
    SetSelectable(false);
    // A label read from a stream (a load, a paste, an undo) takes its stored
    // size with its stored auto size: fitting it to a text not read yet
    // would lock the size first.
    const THistory* history = Owner() ? Owner()->History() : nullptr;
    // History in undo or redo state, or an owner that is loading, counts as restoring.
    const bool restoring =
        (Owner() && Owner()->IsLoading()) || (history && (history->State() == hsUndo || history->State() == hsRedo));
    if (!restoring)
        SetAutoSize(true);
    ApplyFont(FontProp, TVxLabelFont{});
    // A NumPoint of -1 anchors the label at the target's top-left (see AnchorPoint).
    NumPointProp->SetValue(-1);
    BindFollow();
}

void TVxLabelText::NotifyDestroying()
{
    // The link is dropped before the base class is destroyed, so no notification reaches a
    // half-destroyed label.
    FFollow.reset();
    FFollowed = nullptr;
    TVxLinkTextBase::NotifyDestroying();
}

template <class F>
void TVxLabelText::Derived(F&& change)
{
    RunDerived(this, FUpdating, std::forward<F>(change));
}

void TVxLabelText::BindFollow()
{
    TFlexControl* target = LinkedControl();
    if (target && target->HasState(fsDestroying))
        target = nullptr;
    // Nothing to do when already bound to this target, or when there is no target and nothing
    // bound; a same target whose link was dropped is bound again.
    if (target == FFollowed && (FFollow || !target))
        return;
    FFollow.reset();
    FFollowed = target;
    if (!target || HasState(fsDestroying))
        return;
    FFollow = std::make_unique<TNotifyLink>(this);
    FFollow->OnNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { FollowNotify(info); };
    // When the target goes away, FFollowed is cleared and AnchorPoint falls back on LinkedControl.
    FFollow->OnFreeNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { FFollowed = nullptr; };
    target->GetNotifyLink()->LinkTo(FFollow.get());
}

void TVxLabelText::FollowNotify(const TNotifyLinkInfo& info)
{
    // Changes the label makes itself, and any change while it is being destroyed, are ignored.
    if (FUpdating > 0 || !FFollowed || HasState(fsDestroying))
        return;
    if (info.Code == nlcPropAfter) {
        // Only a change of the linked property redoes the text; other properties of the target are
        // ignored.
        if (info.Prop && info.Prop == LinkedProp() && !FFollowed->HasState(fsDestroying))
            UpdateText();
    } else if (info.Code == nlcControlNotify) {
        // A change of the target's rectangle or of its points moves the label.
        if (info.Notify == fnRect || info.Notify == fnEditPoints)
            FollowLink();
    }
}

TPoint TVxLabelText::AnchorPoint()
{
    // The bound target is preferred; LinkedControl is used only while nothing is bound.
    TFlexControl* target = FFollowed ? FFollowed : LinkedControl();
    if (!target)
        return GetDocRect().TopLeft();
    TPoint anchor = target->GetDocRect().TopLeft();
    const int32_t n = NumPointProp->GetValue();
    // The point is treated as an offset from the target's top-left, and n is capped at the last
    // point. Example: n = 5 with 3 points uses point 2; top-left (100, 200) and point (30, 40)
    // give an anchor of (130, 240).
    if (n >= 0) {
        const int count = target->GetPointCount();
        if (count > 0) {
            const TPoint p = target->GetPoint(std::min(n, count - 1));
            anchor = Shifted(anchor, p.X, p.Y);
        }
    }
    return anchor;
}

void TVxLabelText::FollowLink()
{
    TFlexControl* target = LinkedControl();
    // When both are selected they move together, so the offset already holds.
    if (!target || BothSelected(this, target))
        return;
    const TPoint anchor = AnchorPoint();
    const TPoint to = Shifted(anchor, DxProp->GetValue(), DyProp->GetValue());
    // Returning early when the label is already in place avoids a derived change and its
    // notifications.
    if (GetDocRect().TopLeft() == to)
        return;
    Derived([&] { MoveDocTo(this, to); });
}

void TVxLabelText::UpdateOffset()
{
    if (!LinkedControl())
        return;
    const TPoint anchor = AnchorPoint();
    const TPoint at = GetDocRect().TopLeft();
    // Example: label at (150, 210) and anchor (130, 240) give dx 20 and dy -30.
    const int32_t dx = ClampedCoord(int64_t(at.X) - anchor.X);
    const int32_t dy = ClampedCoord(int64_t(at.Y) - anchor.Y);
    // FUpdating keeps the dx write from reaching FollowLink, which would otherwise move the label
    // using the new dx and the old dy. These writes do not go through Derived, so history
    // recording and Modified are not suspended.
    ++FUpdating;
    TLiveGuard alive(LiveTracker());
    TScopeGuard done([&] {
        if (alive)
            --FUpdating;
    });
    DxProp->SetValue(dx);
    if (alive)
        DyProp->SetValue(dy);
}

void TVxLabelText::UpdateText()
{
    QString text;
    // Without a linked control the linked property is not consulted and the text becomes the
    // placeholder.
    TCustomProp* p = LinkedControl() ? LinkedProp() : nullptr;
    if (p) {
        const QString prefix =
            ShowNameProp->GetValue() ? TranslatePropName(p->Name()) + QStringLiteral(" = ") : QString();
        QString value;
        // With ShowUnit the display value is used; without it integers, doubles and strings show
        // their bare value, with doubles formatted invariantly.
        if (ShowUnitProp->GetValue())
            value = p->GetDisplayValue();
        else if (auto* i = dynamic_cast<TIntProp*>(p))
            value = QString::number(i->GetValue());
        else if (auto* d = dynamic_cast<TDoubleProp*>(p))
            value = FormatInvariantFloat(d->GetValue());
        else if (auto* s = dynamic_cast<TStrProp*>(p))
            value = s->GetValue();
        else
            value = p->GetDisplayValue();
        text = prefix + value;
    } else {
        text = QStringLiteral("<NO PROPERTY>");
    }
    // The text is set only when it differs, which avoids a derived change that would alter
    // nothing.
    if (GetText() != text)
        Derived([&] { SetText(text); });
}

void TVxLabelText::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    TVxLinkTextBase::PropChanged(props, prop);
    // The base handler may free the label, and the label's own writes are ignored.
    if (!alive || FUpdating > 0 || HasState(fsDestroying))
        return;
    if (prop == LinkProp) {
        // The label is rebound first, then its offset is taken from where it stands now, and only
        // then is its text redone.
        BindFollow();
        UpdateOffset();
        if (alive)
            UpdateText();
    } else if (prop == NumPointProp || prop == DxProp || prop == DyProp) {
        // A new point or offset moves the label to match it.
        FollowLink();
    } else if (prop == ShowNameProp || prop == ShowUnitProp) {
        UpdateText();
    }
}

void TVxLabelText::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // Besides the rules in the comment below, the link, offset and display properties are forced
    // to be stored whatever the base class decided, and the text is never stored because it is
    // rebuilt from the link.
    TVxLinkTextBase::PropStored(props, prop, subName, isStored);
    // A label is selectable only while the panel carries it along.
    if (prop == SelectableProp || prop == TextProp)
        isStored = false;
    else if (subName.isEmpty() &&
             (prop == DxProp || prop == DyProp || prop == OffsetFixedProp || prop == NumPointProp ||
                 prop == ShowNameProp || prop == ShowUnitProp || prop == LinkProp))
        isStored = true;
}

void TVxLabelText::DoNotify(TFlexNotify notify)
{
    TLiveGuard alive(LiveTracker());
    // No offset update happens while loading or while references are resolved, since the position
    // then comes from the stream.
    TVxLinkTextBase::DoNotify(notify);
    // Moved by the user: the offset follows (moved together with its
    // object, it keeps its offset).
    if (alive && notify == fnRect && FUpdating == 0 && !HasState(fsDestroying) && Owner() && !Owner()->IsLoading() &&
        !Owner()->ResolvingReferences() && !(LinkedControl() && BothSelected(this, LinkedControl())))
        UpdateOffset();
}

TVxLabelText* CreateLabelText(TFlexControl* control, TCustomProp* prop, int32_t dx, const TVxLabelFont* font,
    bool showUnit, bool showName, bool vertical, bool movable, int32_t numPoint, int32_t dy)
{
    // No label is made for a property whose display value is blank.
    if (!control || !prop || prop->GetDisplayValue().trimmed().isEmpty())
        return nullptr;
    TVxLabelText* label = TVxLabelText::Create(control->Owner(), control->Parent(), control->Layer());
    if (!label)
        return nullptr;
    TLiveGuard alive(label->LiveTracker());
    {
        // The counter is raised while the label is set up, so its setters start no following; it
        // is lowered before BindFollow so the calls below can act.
        ++label->FUpdating;
        TScopeGuard done([&] {
            if (alive)
                --label->FUpdating;
        });
        label->ShowNameProp->SetValue(showName);
        label->ShowUnitProp->SetValue(showUnit);
        const TRect at = control->GetDocRect();
        // With no point the label starts right of the object. Example: left 100, width 40 and dx 5
        // give x 145. With a point it starts at top-left plus (dx, dy), and UpdateOffset below
        // then rewrites the offset relative to that point.
        if (numPoint < 0) {
            MoveDocTo(label, Shifted({at.Left, at.Top}, int64_t(at.Width()) + dx, dy));
        } else {
            label->NumPointProp->SetValue(numPoint);
            MoveDocTo(label, Shifted({at.Left, at.Top}, dx, dy));
        }
        label->LinkProp->SetLinkedControl(control);
        label->LinkProp->SetLinkedProp(prop);
        // A movable label has OffsetFixed false.
        label->OffsetFixedProp->SetValue(!movable);
        label->SetSelectable(false);
        if (font)
            ApplyFont(label->FontProp, *font);
        if (vertical)
            label->SetAngle(270);
        if (!alive)
            return nullptr;
    }
    // The label is bound to its target, its offset is taken from the placed position, its text is
    // made, and it is aligned, with each step checked for survival.
    label->BindFollow();
    label->UpdateOffset();
    if (!alive)
        return nullptr;
    label->UpdateText();
    if (!alive)
        return nullptr;
    label->FollowLink();
    return alive ? label : nullptr;
}

void ApplyLabelStyle(TVxLabelText* label, int32_t numPoint, bool movable, const TVxLabelFont* font, bool showUnit,
    bool showName, bool vertical)
{
    if (!label)
        return;
    TLiveGuard alive(label->LiveTracker());
    {
        ++label->FUpdating;
        TScopeGuard done([&] {
            if (alive)
                --label->FUpdating;
        });
        label->OffsetFixedProp->SetValue(!movable);
        // The angle is set on every call: 90 when vertical and 0 otherwise.
        label->SetAngle(vertical ? 90 : 0);
        label->ShowNameProp->SetValue(showName);
        label->ShowUnitProp->SetValue(showUnit);
        if (font)
            ApplyFont(label->FontProp, *font);
        // numPoint is applied only to a label that already follows a point; a label anchored at
        // the top-left keeps -1.
        if (label->NumPointProp->GetValue() >= 0)
            label->NumPointProp->SetValue(numPoint);
        if (!alive)
            return;
    }
    label->UpdateText();
    if (alive)
        label->FollowLink();
}

// ---------------------------------------------------------------------------
// The owner and the place of a point

namespace {

// The property's object is being read from a stream: its values, or the
// references resolved after the stream's objects exist.
bool ReadingStream(TCustomProp* prop)
{
    // A property list with a reference list is taken as resolving references after a read, and a
    // control in fsLoading as being read.
    TPropList* list = prop->Owner();
    if (!list)
        return false;
    if (list->HasRefList())
        return true;
    auto* control = dynamic_cast<TFlexControl*>(list->Owner());
    return control && control->HasState(fsLoading);
}

// Runs set with the property's read-only bit lifted, and puts the bit back
// (unless a handler freed the property meanwhile).
template <class F>
void WhileWritable(TCustomProp* prop, TLiveTracker& live, F&& set)
{
    // A writable property is set directly, without touching its style.
    const uint8_t style = prop->Style();
    if (!(style & psReadOnly)) {
        set();
        return;
    }
    TLiveGuard alive(live);
    prop->SetStyle(static_cast<uint8_t>(style & ~psReadOnly));
    // The style is put back on every exit, unless the property was freed meanwhile.
    TScopeGuard back([&] {
        if (alive)
            prop->SetStyle(style);
    });
    set();
}

} // namespace

void TVxPointOwnerProp::SetPropValue(const QString& name, const TVariant& value)
{
    // The read-only bit is lifted only while the value comes from a stream, so the owner survives
    // a load or paste.
    if (ReadingStream(this))
        WhileWritable(this, LiveTracker(), [&] { TVxLinkProp::SetPropValue(name, value); });
    else
        TVxLinkProp::SetPropValue(name, value);
}

void TVxPointOwnerProp::SetOwnerControl(TFlexControl* control)
{
    // Code sets the owner through this call, even though the property is read-only in the
    // inspector.
    WhileWritable(this, LiveTracker(), [&] { SetLinkedControl(control); });
}

void TVxPointPlaceProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (ReadingStream(this))
        WhileWritable(this, LiveTracker(), [&] { TPlacePointKZProp::SetPropValue(name, value); });
    else
        TPlacePointKZProp::SetPropValue(name, value);
}

void TVxPointPlaceProp::SetPlace(int32_t place)
{
    WhileWritable(this, LiveTracker(), [&] { SetValue(place); });
}

// ---------------------------------------------------------------------------
// TVxPointKZ

bool TVxPointKZ::GetPaletteCaption(int index, QString& caption)
{
    if (index == 0)
        caption = QString::fromUtf8("Обозначение");
    else if (index == 1)
        caption = QString::fromUtf8("Точка КЗ");
    else
        return false;
    return true;
}

void TVxPointKZ::CreateProperties()
{
    TVxPointKZBase::CreateProperties();
    // Of the inherited properties the point shows its name and ID (and its
    // size, read-only, from InitControl).
    ShowOnlyOfInherited(this, {NameProp, IDProp});
    DxProp = AddProp<TIntProp>(QStringLiteral("dx"));
    DyProp = AddProp<TIntProp>(QStringLiteral("dy"));
    ClassProp = AddProp<TClassProp>(QString::fromUtf8("Элемент"));
    ClassProp->OnGetPaletteCaption = [](int32_t index, QString& caption) {
        return TVxPointKZ::GetPaletteCaption(index, caption);
    };
    OwnerProp = AddProp<TVxPointOwnerProp>(QString::fromUtf8("Владелец"));
    PlaceProp = AddProp<TVxPointPlaceProp>(QString::fromUtf8("Место КЗ"));
    // The owner and the place are read-only in the inspector.
    for (TCustomProp* prop : {static_cast<TCustomProp*>(OwnerProp), static_cast<TCustomProp*>(PlaceProp)})
        prop->SetStyle(static_cast<uint8_t>(prop->Style() | psReadOnly));
    I3Prop = AddProp<T_A_Prop>(QString::fromUtf8("I кз 3ф"), true);
    I2Prop = AddProp<T_A_Prop>(QString::fromUtf8("I кз 2ф"), true);
    // Notifications arriving over the owner link drive FollowOwner.
    OwnerProp->OnLinkNotify = [this](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { OwnerNotify(info); };
}

void TVxPointKZ::InitControl()
{
    ++FUpdating;
    TLiveGuard alive(LiveTracker());
    TScopeGuard done([&] {
        if (alive)
            --FUpdating;
    });
    // The base initialisation may free the point, so the guard is checked before anything else is
    // set.
    TVxPointKZBase::InitControl();
    if (!alive)
        return;
    DxProp->SetValue(0);
    DyProp->SetValue(0);
    // The size is fixed, read-only and not stored, so every point, including one read from a
    // stream, gets PointWidth by PointHeight.
    WidthProp->SetValue(PointWidth);
    HeightProp->SetValue(PointHeight);
    WidthProp->SetStyle(psReadOnly | psDontStore | psVisible);
    HeightProp->SetStyle(psReadOnly | psDontStore | psVisible);
    SetVisible(true);
}

template <class F>
void TVxPointKZ::Derived(F&& change)
{
    RunDerived(this, FUpdating, std::forward<F>(change));
}

void TVxPointKZ::OwnerNotify(const TNotifyLinkInfo& info)
{
    if (FUpdating > 0 || HasState(fsDestroying))
        return;
    // Only a change of the owner's rectangle moves the point, since its anchor is always the
    // owner's top-left.
    if (info.Code == nlcControlNotify && info.Notify == fnRect)
        FollowOwner();
}

QString TVxPointKZ::GetParamsText()
{
    // The result is the owner, the place in parentheses, five spaces, then the three-phase and
    // two-phase currents separated by a slash.
    return OwnerProp->GetDisplayValue() + QLatin1Char('(') + PlaceProp->GetDisplayValue() + QStringLiteral(")     ") +
           I3Prop->GetDisplayValue() + QLatin1Char('/') + I2Prop->GetDisplayValue();
}

void TVxPointKZ::FollowOwner()
{
    TFlexControl* owner = OwnerControl();
    // A point whose owner is being destroyed, or that is selected together with its owner, stays
    // where it is.
    if (!owner || owner->HasState(fsDestroying) || BothSelected(this, owner))
        return;
    const TPoint anchor = owner->GetDocRect().TopLeft();
    const TPoint to = Shifted(anchor, DxProp->GetValue(), DyProp->GetValue());
    if (GetDocRect().TopLeft() == to)
        return;
    Derived([&] { MoveDocTo(this, to); });
}

void TVxPointKZ::UpdateOffset()
{
    TFlexControl* owner = OwnerControl();
    if (!owner)
        return;
    const TPoint anchor = owner->GetDocRect().TopLeft();
    const TPoint at = GetDocRect().TopLeft();
    ++FUpdating;
    TLiveGuard alive(LiveTracker());
    TScopeGuard done([&] {
        if (alive)
            --FUpdating;
    });
    // The counter stops the dx write from calling FollowOwner with the old dy, as in the label's
    // UpdateOffset.
    DxProp->SetValue(ClampedCoord(int64_t(at.X) - anchor.X));
    if (alive)
        DyProp->SetValue(ClampedCoord(int64_t(at.Y) - anchor.Y));
}

void TVxPointKZ::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    TVxPointKZBase::PropChanged(props, prop);
    if (!alive || FUpdating > 0 || HasState(fsDestroying))
        return;
    // A new owner rewrites the offset from the current position; a new offset moves the point.
    if (prop == OwnerProp)
        UpdateOffset();
    else if (prop == DxProp || prop == DyProp)
        FollowOwner();
}

void TVxPointKZ::DoNotify(TFlexNotify notify)
{
    TLiveGuard alive(LiveTracker());
    TVxPointKZBase::DoNotify(notify);
    // No offset update happens while loading, while references are resolved, or while the point
    // and its owner are selected together.
    if (alive && notify == fnRect && FUpdating == 0 && !HasState(fsDestroying) && Owner() && !Owner()->IsLoading() &&
        !Owner()->ResolvingReferences() && !(OwnerControl() && BothSelected(this, OwnerControl())))
        UpdateOffset();
}

TRect TVxPointKZ::ArrowRect() const
{
    const TRect r = GetDocRect();
    const int32_t left = r.Left + ArrowPenWidth;
    const int32_t top = r.Top + ArrowPenWidth;
    // Example: a 150 by 200 rectangle gives an arrow 20 wide and 130 high, inset by the pen width,
    // with integer division.
    return {left, top, left + 2 * r.Width() / 15, top + 65 * r.Height() / 100};
}

bool TVxPointKZ::IsPointInside(int32_t x, int32_t y)
{
    // (x, y) are client pixels, as for every object's hit test.
    const TRect arrow = Owner() ? Owner()->DocToClientRect(ArrowRect()) : ArrowRect();
    return x >= arrow.Left && x < arrow.Right && y >= arrow.Top && y < arrow.Bottom;
}

void TVxPointKZ::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    const int32_t scale = Owner() ? Owner()->Scale() : 100;
    // The pen is scaled to the zoom and is at least one pixel wide.
    const int32_t pw = std::max(1, ApplyScale(ArrowPenWidth, scale));
    const TColor color = context.Monochrome ? TColor(clBlack) : PenProp->Color();
    const int32_t w = paintRect.Width();
    const int32_t h = paintRect.Height();
    // The arrow uses the same proportions as ArrowRect, but is measured on paintRect and inset by
    // the scaled pen.
    const TRect arrow{
        paintRect.Left + pw, paintRect.Top + pw, paintRect.Left + pw + 2 * w / 15, paintRect.Top + pw + 65 * h / 100};
    const int32_t midX = (arrow.Left + arrow.Right) / 2;
    const int32_t midY = (arrow.Top + arrow.Bottom) / 2;

    TPen pen;
    pen.Color = color;
    pen.Width = pw;
    pen.Style = psSolid;
    canvas.SetPen(pen);
    canvas.SetBrush({clWhite, bsClear, {}});
    // Three segments: from the top middle to the left middle, across to the right middle, then
    // down to the bottom middle.
    canvas.MoveTo(midX, arrow.Top);
    canvas.LineTo(arrow.Left, midY);
    canvas.LineTo(arrow.Right, midY);
    canvas.LineTo(midX, arrow.Bottom);

    TFont font;
    font.Name = QStringLiteral("Arial");
    // The font height follows 37% of the painted height and never drops below 1 in size.
    font.Height = -std::max(1, 37 * h / 100);
    font.Style = 0;
    font.Color = color;
    canvas.SetFont(font);
    // The canvas state is saved so the clear brush set next is undone on return, the guard
    // restoring it on every exit.
    const int level = canvas.SaveState();
    TScopeGuard back([&] { canvas.RestoreState(level); });
    canvas.Brush().Style = bsClear;
    // The name goes right of the arrow at the top; the two currents go below the arrow, starting
    // at the left edge.
    canvas.TextOut(arrow.Right + pw, paintRect.Top, GetName());
    const QString currents = FormatFloat(QStringLiteral("0"), I3Prop->GetValue()) + QLatin1Char('/') +
                             FormatFloat(QStringLiteral("0"), I2Prop->GetValue());
    canvas.TextOut(paintRect.Left, arrow.Bottom + pw, currents);
}

void RegisterLabelAndPointClasses()
{
    // The label class is registered before the point class.
    RegisterControlClass(ControlClassOf<TVxLabelText>());
    RegisterControlClass(ControlClassOf<TVxPointKZ>());
}

} // namespace varnex
