#include "vector/flex_containers.h"

#include "platform/canvas.h"
#include "platform/scope_guard.h"
#include "vector/flex_grid.h"
#include "vector/flex_paint_index.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "platform/scope_guard.h"

#include <algorithm>
#include <vector>

namespace varnex {

namespace {

// The name check of layers and schemes: an invalid new name (empty, or not
// unique among the siblings) is replaced by the previous one.
void KeepPrevName(TFlexControl* control, TCustomProp* prop, QString& prevName)
{
    if (prop == control->NameProp && prevName.isEmpty())
        prevName = control->GetName();
}

// Objects whose name is being put back: the set re-enters the check, which
// then accepts what it gets (the previous name may be invalid too, when a
// file held two siblings of one name, and the two would take turns forever).
std::vector<const TFlexControl*>& NamesBeingRestored()
{
    static std::vector<const TFlexControl*> controls;
    return controls;
}

void CheckNewName(TFlexControl* control, TCustomProp* prop, QString& prevName)
{
    if (prop != control->NameProp)
        return;
    auto& restoring = NamesBeingRestored();
    if (std::find(restoring.begin(), restoring.end(), control) != restoring.end()) {
        prevName.clear();
        return;
    }
    if (!control->IsValidName(true, true)) {
        const QString prev = prevName;
        prevName.clear();
        restoring.push_back(control);
        TScopeGuard done([&restoring] { restoring.pop_back(); });
        // A handler told of the name put back may free the object (and
        // prevName with it): nothing of it is touched after.
        control->SetName(control->GetName() != prev ? prev : QString());
        return;
    }
    prevName.clear();
}

} // namespace

// ---------------------------------------------------------------------------
// TFlexLayer

void TFlexLayer::CreateProperties()
{
    TFlexServiceControl::CreateProperties();
    MoveableProp = AddProp<TBoolProp>(QStringLiteral("Moveable"));
    MoveableProp->SetStyle(psVisible | psNoRepaint);
    ResizableProp = AddProp<TBoolProp>(QStringLiteral("Resizable"));
    ResizableProp->SetStyle(psVisible | psNoRepaint);
    ReadOnlyProp = AddProp<TBoolProp>(QStringLiteral("ReadOnly"));
    ReadOnlyProp->SetStyle(psVisible | psNoRepaint);
    for (TCustomProp* prop : {static_cast<TCustomProp*>(LeftProp), static_cast<TCustomProp*>(TopProp),
             static_cast<TCustomProp*>(WidthProp), static_cast<TCustomProp*>(HeightProp),
             static_cast<TCustomProp*>(LayerProp), static_cast<TCustomProp*>(ReferenceProp)})
        HideProp(prop);
    VisibleProp->SetStyle(psVisible);
}

void TFlexLayer::InitControl()
{
    SetSelectable(true);
    SetMoveable(true);
    SetResizable(true);
    if (Owner() && !Owner()->IsLoading())
        SetName(Owner()->MakeUniqueName(this, nullptr, true));
    TFlexServiceControl::InitControl();
    SetVisible(true);
}

void TFlexLayer::NotifyDestroying()
{
    if (TFlexControlOwner* panel = Owner(); panel && panel->Schemes()) {
        for (TFlexControl* scheme : std::vector<TFlexControl*>(panel->Schemes()->Children()))
            for (int i = scheme->GetChildCount() - 1; i >= 0; --i)
                if (TFlexControl* child = scheme->GetChild(i); child && child->Layer() == this)
                    child->Free();
        // Objects left (nested ones on a layer other than their parent's, parentless
        // ones, ones a file put inside a layer) keep no pointer to a layer that goes.
        std::vector<TFlexControl*> roots(panel->RootControls());
        roots.push_back(panel->Schemes());
        if (panel->Layers())
            roots.push_back(panel->Layers());
        TPassControlRec rec;
        for (TFlexControl* root : roots)
            for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
                if (c->Layer() == this) {
                    c->FLayer = nullptr;
                    NoteTreeChange();
                }
    }
    TFlexServiceControl::NotifyDestroying();
}

void TFlexLayer::PropBeforeChanged(TPropList* props, TCustomProp* prop)
{
    KeepPrevName(this, prop, FPrevName);
    TFlexServiceControl::PropBeforeChanged(props, prop);
}

void TFlexLayer::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of a name put back may free the layer.
    TLiveGuard alive(LiveTracker());
    CheckNewName(this, prop, FPrevName);
    if (alive)
        TFlexServiceControl::PropChanged(props, prop);
}

void TFlexLayer::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (prop == MoveableProp)
        isStored = !GetMoveable();
    else if (prop == ResizableProp)
        isStored = !GetResizable();
    else if (prop == SelectableProp)
        isStored = !GetSelectable();
    else if (prop == ReadOnlyProp)
        isStored = GetReadOnly();
    else if (prop == VisibleProp)
        isStored = true; // a hidden layer stays hidden after a reload
    else
        TFlexServiceControl::PropStored(props, prop, subName, isStored);
}

void TFlexLayer::Invalidate()
{
    if (Owner() && UpdateCounter() == 0)
        Owner()->InvalidateAll();
}

// ---------------------------------------------------------------------------
// TFlexLayers

void TFlexLayers::InitControl()
{
    NoOwnPaint = true;
    TFlexServiceControl::InitControl();
    SetVisible(false);
    SetName(QStringLiteral("Layers"));
}

TFlexLayer* TFlexLayers::NewLayer() { return TFlexLayer::Create(Owner(), this, nullptr); }

TFlexLayer* TFlexLayers::GetLayer(int index) const { return static_cast<TFlexLayer*>(GetChild(index)); }

TFlexLayer* TFlexLayers::FindLayer(const QString& name) const
{
    return static_cast<TFlexLayer*>(FindChildByName(name));
}

int TFlexLayers::AddChild(TFlexControl* control)
{
    auto* layer = dynamic_cast<TFlexLayer*>(control);
    if (!layer)
        return -1;
    const int index = TFlexServiceControl::AddChild(control);
    if (index < 0)
        return index;
    DoNotify(fnLayers);
    if (Owner() && !Owner()->ActiveLayer())
        Owner()->SetActiveLayer(layer);
    return index;
}

void TFlexLayers::DeleteChild(int index)
{
    TFlexControl* child = GetChild(index);
    if (!child)
        return;
    const bool wasActive = Owner() && Owner()->ActiveLayer() == child;
    TFlexServiceControl::DeleteChild(index);
    if (wasActive && Owner()) {
        TFlexLayer* next = GetLayer(index < GetChildCount() ? index : GetChildCount() - 1);
        Owner()->SetActiveLayer(next);
    }
    DoNotify(fnLayers);
}

void TFlexLayers::ChangeChildOrder(int curIndex, int newIndex)
{
    TFlexServiceControl::ChangeChildOrder(curIndex, newIndex);
    DoNotify(fnLayers);
}

namespace {

// Asks the memory for what the paint of an object reads first: the start of
// the object (its table of virtual functions, the values its position, size,
// visibility and transparency properties keep there, owner, layer, flags and
// children) and the end of it (where a class's own fields begin). A document
// of thousands of objects does not stay in the cache: asked for a few objects
// ahead, the loads overlap instead of each object waiting for its own.
void PrefetchObject(const TFlexControl* c)
{
    const char* at = reinterpret_cast<const char*>(c);
    constexpr size_t head = 80; // up to and including the list of children
    static_assert(sizeof(TFlexControl) > head + 64);
    __builtin_prefetch(at);
    __builtin_prefetch(at + head - 1);
    __builtin_prefetch(at + sizeof(TFlexControl) + 8);
}

} // namespace

// ---------------------------------------------------------------------------
// TFlexCustomScheme

void TFlexCustomScheme::CreateProperties()
{
    TFlexServiceControl::CreateProperties();
    DefaultProp = AddProp<TBoolProp>(QStringLiteral("Default"));
    DefaultProp->SetStyle(psVisible | psNoRepaint);
    for (TCustomProp* prop : {static_cast<TCustomProp*>(LeftProp), static_cast<TCustomProp*>(TopProp),
             static_cast<TCustomProp*>(WidthProp), static_cast<TCustomProp*>(HeightProp),
             static_cast<TCustomProp*>(LayerProp), static_cast<TCustomProp*>(TransparencyProp)})
        HideProp(prop);
    WidthProp->OnGetValue = [this](TIntProp*, int32_t& value) {
        if (Owner())
            value = Owner()->DocWidth();
    };
    HeightProp->OnGetValue = [this](TIntProp*, int32_t& value) {
        if (Owner())
            value = Owner()->DocHeight();
    };
}

void TFlexCustomScheme::InitControl()
{
    if (Parent() && Parent()->GetChildCount() == 1)
        DefaultProp->SetValue(true);
    if (Owner() && !Owner()->IsLoading())
        SetName(Owner()->MakeUniqueName(this, nullptr, true));
    AlwaysPaint = true;
    TFlexServiceControl::InitControl();
    NoOwnPaint = true;
    SetVisible(true);
}

void TFlexCustomScheme::NotifyDestroying()
{
    // When the whole document goes, the objects that refer to the scheme go
    // too (their references let go of it through its notify link).
    if (TFlexControlOwner* panel = Owner(); FReferenced && panel && panel->Schemes() && !panel->FreeingDocument()) {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(panel->Schemes(), rec); c; c = NextControlInWalk(rec))
            if (c->ReferenceProp && c->ReferenceProp->Value() == this)
                c->SetReference(nullptr);
    }
    TFlexServiceControl::NotifyDestroying();
}

void TFlexCustomScheme::PropChanged(TPropList* props, TCustomProp* prop)
{
    // Handlers told of the changes made here may free this scheme or others.
    TLiveGuard alive(LiveTracker());
    if (prop == DefaultProp && Parent()) {
        if (!GetDefault()) {
            bool other = false;
            for (TFlexControl* c : Parent()->Children())
                if (auto* s = dynamic_cast<TFlexCustomScheme*>(c); s && s != this && s->GetDefault())
                    other = true;
            if (!other)
                DefaultProp->SetValue(true);
        } else {
            for (TFlexControl* c : std::vector<TFlexControl*>(Parent()->Children())) {
                if (!alive || !Parent())
                    break;
                if (Parent()->IndexOfChild(c) < 0)
                    continue; // freed meanwhile
                if (auto* s = dynamic_cast<TFlexCustomScheme*>(c); s && s != this)
                    s->SetDefault(false);
            }
            if (alive && Owner() && !Owner()->ActiveScheme())
                Owner()->SetActiveScheme(this);
        }
    }
    if (alive)
        TFlexServiceControl::PropChanged(props, prop);
}

void TFlexCustomScheme::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (prop == DefaultProp)
        isStored = GetDefault();
    else
        TFlexServiceControl::PropStored(props, prop, subName, isStored);
}

void TFlexCustomScheme::BuildPaintOrder(TPaintOrder& order)
{
    order.LayerRef.clear();
    order.ControlRef.clear();
    TFlexLayers* layers = Owner() ? Owner()->Layers() : nullptr;
    if (!layers)
        return;
    order.LayerRef.assign(static_cast<size_t>(layers->GetChildCount()), {});
    order.ControlRef.assign(static_cast<size_t>(GetChildCount()), {});
    for (int i = 0; i < GetChildCount(); ++i) {
        TFlexControl* child = GetChild(i);
        order.ControlRef[static_cast<size_t>(i)].Control = child;
        const int layerIndex = child->Layer() ? layers->IndexOfChild(child->Layer()) : -1;
        if (layerIndex < 0)
            continue;
        auto& chain = order.LayerRef[static_cast<size_t>(layerIndex)];
        order.ControlRef[static_cast<size_t>(i)].Prev = chain.Last;
        if (chain.Last >= 0)
            order.ControlRef[static_cast<size_t>(chain.Last)].Next = i;
        else
            chain.First = i;
        chain.Last = i;
    }
}

bool TFlexCustomScheme::PaintsOwnBackground(const TPaintContext& context) const
{
    return !NoOwnPaint && Owner() && (!context.Export || context.SchemeBackground);
}

TRect TFlexCustomScheme::BackgroundClientRect(int32_t paintX, int32_t paintY) const
{
    TFlexControlOwner* panel = Owner();
    if (!panel)
        return {};
    TRect r = panel->DocToClientRect({paintX, paintY, paintX + GetWidth(), paintY + GetHeight()});
    if (panel->SchemeBkStretch() && panel->InPaint()) {
        // The background fills the window: widened to the client area and
        // centred on the page (the page is centred when it is smaller).
        const TRect client = panel->ClientRect();
        if (client.Width() > r.Width()) {
            r.Left -= (client.Width() - r.Width()) / 2;
            r.Right = r.Left + client.Width();
        }
        if (client.Height() > r.Height()) {
            r.Top -= (client.Height() - r.Height()) / 2;
            r.Bottom = r.Top + client.Height();
        }
    }
    return r;
}

TRect TFlexCustomScheme::OpaqueBackgroundRect(int32_t, int32_t, const TPaintContext&) { return {}; }

void TFlexCustomScheme::PaintAll(TCanvas& canvas, int32_t paintX, int32_t paintY, const TPaintContext& context)
{
    if (!GetVisible())
        return;
    TFlexControlOwner* panel = Owner();
    if (PaintsOwnBackground(context))
        Paint(canvas, BackgroundClientRect(paintX, paintY), context);
    if (!panel)
        return;
    if (context.ForWindow() && panel->Grid())
        panel->Grid()->PaintAll(canvas, paintX, paintY, context);
    if (GetChildCount() == 0 || !panel->Layers())
        return;
    // The list kept from the last paint (a document of thousands of objects
    // would allocate and free a large block on every repaint), or one of its
    // own for a paint of the scheme inside its paint.
    std::vector<TFlexControl*> nested;
    std::vector<TFlexControl*>& children = FPaintListBusy ? nested : FPaintList;
    TValueRestorer<bool> busy(FPaintListBusy, true);
    TScopeGuard forget([&children] { children.clear(); });
    children.clear();
    if (TFlexPaintIndex* index = panel->PaintIndex())
        index->ChildrenToPaint(this, paintX, paintY, context.ClipRect, children);
    else
        TFlexPaintIndex::PlainOrder(this, children);
    // A few objects ahead, their memory is asked for while this one paints.
    constexpr size_t ahead = 8;
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + ahead < n)
            PrefetchObject(children[i + ahead]);
        TFlexControl* child = children[i];
        child->PaintAll(canvas, paintX + child->GetLeft(), paintY + child->GetTop(), context);
    }
}

TFlexControl* TFlexCustomScheme::FindControlAtPoint(int32_t x, int32_t y)
{
    TFlexControlOwner* panel = Owner();
    if (!panel || !panel->Layers())
        return nullptr;
    // Layers from the last to the first, each from its last child. A hidden
    // layer's objects are not hit: the user cannot see what he would grab.
    std::vector<TFlexControl*> children;
    if (TFlexPaintIndex* index = panel->PaintIndex())
        index->ChildrenToHit(this, x, y, children);
    else
        TFlexPaintIndex::PlainOrder(this, children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TFlexControl* child = *it;
        TFlexLayer* layer = child->Layer();
        if (layer && layer->GetSelectable() && layer->GetVisible() && child->GetVisible() && child->IsPointInside(x, y))
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// TFlexScheme

void TFlexScheme::CreateProperties()
{
    TFlexCustomScheme::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    PictureProp = AddProp<TPictureProp>(QStringLiteral("Picture"));
    BackgroundProp = AddProp<TBackgroundOptionsProp>(QStringLiteral("Background"));
}

void TFlexScheme::InitControl()
{
    TFlexCustomScheme::InitControl();
    BrushProp->SetColor(clWhite);
    NoOwnPaint = false;
}

void TFlexScheme::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    TFlexControlOwner* panel = Owner();
    canvas.SaveState();
    TScopeGuard restore([&canvas] { canvas.RestoreState(); });
    if (panel)
        canvas.IntersectClipRect(context.ClipRect);
    BackgroundProp->Draw(canvas, paintRect, panel ? panel->Scale() : 100, BrushProp, PictureProp);
}

TRect TFlexScheme::OpaqueBackgroundRect(int32_t paintX, int32_t paintY, const TPaintContext& context)
{
    // What Paint does: the brush of one solid colour over the whole rect
    // (under the picture, which only adds to it).
    if (!GetVisible() || !PaintsOwnBackground(context) || !BackgroundProp->BrushEnabled())
        return {};
    const TBrushProp& brush = *BrushProp;
    if (brush.IsPaintAlternate() || brush.BrushStyle() != bsSolid || brush.Color() == clNone ||
        brush.Color() == clDefault)
        return {};
    return BackgroundClientRect(paintX, paintY);
}

void TFlexScheme::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControlOwner* panel = Owner();
    if (panel && panel->SchemeBkStretch() && panel->HasWindow()) {
        const TRect client = panel->ClientRect();
        const TPoint topLeft = panel->ClientToDoc(client.TopLeft());
        const TPoint bottomRight = panel->ClientToDoc(client.BottomRight());
        rect = {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
        return;
    }
    TFlexCustomScheme::GetRefreshRect(paintX, paintY, rect);
}

void TFlexScheme::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (prop == BrushProp && subName.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0)
        isStored = BrushProp->Color() != clWhite;
    else
        TFlexCustomScheme::PropStored(props, prop, subName, isStored);
}

void TFlexScheme::PropBeforeChanged(TPropList* props, TCustomProp* prop)
{
    KeepPrevName(this, prop, FPrevName);
    TFlexCustomScheme::PropBeforeChanged(props, prop);
}

void TFlexScheme::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of a name put back may free the scheme.
    TLiveGuard alive(LiveTracker());
    CheckNewName(this, prop, FPrevName);
    if (alive)
        TFlexCustomScheme::PropChanged(props, prop);
}

// ---------------------------------------------------------------------------
// TFlexSchemes

void TFlexSchemes::CreateProperties()
{
    TFlexServiceControl::CreateProperties();
    VersionProp = AddProp<TIntProp>(QStringLiteral("Version"));
    VersionProp->SetValue(170);
    VersionProp->SetStyle(psReadOnly | psNoRepaint);
    ConnectorsMinGapProp = AddProp<TIntProp>(QStringLiteral("ConnectorsMinGap"));
    ConnectorsMinGapProp->SetStyle(psVisible | psNoRepaint | psScaled);
    ConnectorLinkToPointProp = AddProp<TBoolProp>(QStringLiteral("ConnectorLinkToPoint"));
    ConnectorLinkToPointProp->SetStyle(psVisible | psNoRepaint);
    for (TCustomProp* prop : {static_cast<TCustomProp*>(LeftProp), static_cast<TCustomProp*>(TopProp),
             static_cast<TCustomProp*>(VisibleProp), static_cast<TCustomProp*>(LayerProp),
             static_cast<TCustomProp*>(ReferenceProp), static_cast<TCustomProp*>(TransparencyProp)})
        HideProp(prop);
}

void TFlexSchemes::InitControl()
{
    AlwaysPaint = true;
    SetName(QStringLiteral("Document"));
    // The root always holds ID 1 and never takes one from the pool.
    WithoutOwnUndo(IDProp, [this] { IDProp->SetValue(1); });
    VisibleProp->SetStyle(VisibleProp->Style() & ~psReadOnly);
    SetVisible(true);
    VisibleProp->SetStyle(psReadOnly | psDontStore | psNoRepaint);
    SetShowHint(true);
    SetSelectable(true);
    ConnectorsMinGapProp->SetValue(8000);
    DoNotify(fnCreated);
}

void TFlexSchemes::ResetDocumentSettings()
{
    TLiveGuard alive(LiveTracker()); // a handler told of a change may free the root
    ConnectorsMinGapProp->SetValue(8000);
    if (alive)
        ConnectorLinkToPointProp->SetValue(false);
}

TFlexCustomScheme* TFlexSchemes::GetScheme(int index) const { return static_cast<TFlexCustomScheme*>(GetChild(index)); }

int TFlexSchemes::AddChild(TFlexControl* control)
{
    auto* scheme = dynamic_cast<TFlexCustomScheme*>(control);
    if (!scheme)
        return -1;
    const int index = TFlexServiceControl::AddChild(control);
    if (index < 0)
        return index;
    DoNotify(fnSchemes);
    if (Owner() && !Owner()->ActiveScheme())
        Owner()->SetActiveScheme(scheme);
    return index;
}

void TFlexSchemes::DeleteChild(int index)
{
    TFlexControl* child = GetChild(index);
    if (!child)
        return;
    const bool wasActive = Owner() && Owner()->ActiveScheme() == child;
    TFlexServiceControl::DeleteChild(index);
    if (wasActive && Owner())
        Owner()->SetActiveScheme(GetScheme(index < GetChildCount() ? index : GetChildCount() - 1));
    DoNotify(fnSchemes);
}

void TFlexSchemes::ChangeChildOrder(int curIndex, int newIndex)
{
    TFlexServiceControl::ChangeChildOrder(curIndex, newIndex);
    DoNotify(fnSchemes);
}

void TFlexSchemes::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of the change may free the object (and the property with it).
    TLiveGuard alive(LiveTracker());
    TFlexServiceControl::PropChanged(props, prop);
    TFlexControlOwner* panel = alive ? Owner() : nullptr;
    if (!panel)
        return;
    if (prop == WidthProp && GetWidth() != panel->DocWidth())
        panel->SetDocWidth(GetWidth());
    else if (prop == HeightProp && GetHeight() != panel->DocHeight())
        panel->SetDocHeight(GetHeight());
    else if (prop == ConnectorsMinGapProp && ConnectorsMinGapProp->GetValue() != panel->ConnectorsMinGap()) {
        if (ConnectorsMinGapProp->GetValue() > 0)
            panel->SetConnectorsMinGap(ConnectorsMinGapProp->GetValue());
        else
            ConnectorsMinGapProp->SetValue(1);
    }
}

void TFlexSchemes::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    if (prop == WidthProp || prop == HeightProp)
        isStored = true;
    else if (prop == ConnectorsMinGapProp)
        isStored = ConnectorsMinGapProp->GetValue() != 8000;
    else if (prop == ConnectorLinkToPointProp)
        isStored = ConnectorLinkToPointProp->GetValue();
    else
        TFlexServiceControl::PropStored(props, prop, subName, isStored);
}

} // namespace varnex

#include "vector/flex_clone.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"

namespace varnex {

void RegisterFlexDocumentClasses()
{
    RegisterControlClass(ControlClassOf<TFlexLayer>());
    RegisterControlClass(ControlClassOf<TFlexScheme>());
    RegisterControlClass(ControlClassOf<TFlexControl>());
    RegisterControlClass(ControlClassOf<TFlexGroup>());
    RegisterControlClass(ControlClassOf<TFlexClone>());
    RegisterControlClass(ControlClassOf<TFlexServiceControl>());
    RegisterHistoryActionClass<TDocRectHistoryAction>();
    RegisterHistoryActionClass<TOrderHistoryAction>();
    RegisterHistoryActionClass<TPointsHistoryAction>();
    RegisterHistoryActionClass<TControlCreateHistoryGroup>();
    RegisterHistoryActionClass<TControlDestroyHistoryGroup>();
    RegisterHistoryActionClass<TControlGroupHistoryAction>();
    RegisterHistoryActionClass<TControlUngroupHistoryAction>();
    RegisterHistoryActionClass<TPanelSizeMoveHistoryGroup>();
    RegisterHistoryActionClass<TPanelAlignHistoryGroup>();
    RegisterHistoryActionClass<TPanelCreateControlsHistoryGroup>();
    RegisterHistoryActionClass<TPanelDestroyControlsHistoryGroup>();
    RegisterHistoryActionClass<TPanelUngroupControlsHistoryGroup>();
    RegisterHistoryActionClass<TPanelDuplicateHistoryGroup>();
    RegisterHistoryActionClass<TPanelCloneHistoryGroup>();
    RegisterHistoryActionClass<TPanelOrderHistoryGroup>();
    RegisterHistoryActionClass<TPanelPointsHistoryGroup>();
    RegisterHistoryActionClass<TPanelRerouteHistoryGroup>();
    RegisterHistoryActionClass<TPanelColorHistoryGroup>();
    RegisterHistoryActionClass<TPanelPropsHistoryGroup>();
}

} // namespace varnex
