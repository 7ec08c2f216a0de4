#include "vector/flex_panel.h"
#include "vector/flex_tool_states.h"

#include "platform/exceptions.h"
#include "platform/end_request.h"
#include "platform/user_messages.h"
#include "platform/live_guard.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "platform/bitmap.h"
#include "platform/metafile_canvas.h"
#include "platform/qt_canvas.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_containers.h"
#include "vector/flex_drag_object.h"
#include "vector/flex_group.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"
#include "vector/flex_paint_index.h"
#include "vector/flex_utils.h"
#include "vector/graphic_props.h"
#include "vector/value_props.h"
#include "vector/link_props.h"
#include "vector/text_utils.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>

namespace varnex {

namespace {

// The stored class name of an object header: the trimmed text after the last ":".
bool SplitHeader(const QString& header, QString& name, QString& className)
{
    const int colon = header.lastIndexOf(QLatin1Char(':'));
    if (colon < 1)
        return false;
    // Views into the header: only the two results become strings.
    const QStringView text(header);
    className = text.mid(colon + 1).trimmed().toString();
    QStringView head = text.left(colon).trimmed();
    if (head.startsWith(QLatin1String("object"), Qt::CaseInsensitive))
        head = head.mid(6);
    name = head.trimmed().toString();
    return true;
}

} // namespace

TFlexPanel::TFlexPanel(IFlexPanelHost* host) : FHost(host)
{
    FTool = std::make_shared<TFlexSelectTool>(*this);
    FPaintIndex = std::make_unique<TFlexPaintIndex>(this);
    FHistory = std::make_unique<TFlexPanelHistory>(this);
    FHistory->SetActive(true);
    FHistory->OnBeginPlay = [this] { BeginSelectionUpdate(); };
    FHistory->OnEndPlay = [this] { EndSelectionUpdate(); };
    FRefList = std::make_unique<TPropRefList>();
    // The schemes root first, so that it holds ID 1.
    FSchemes = TFlexSchemes::Create(this, nullptr, nullptr);
    // The root holds the page's size, which a document stores.
    FSchemes->SetWidth(FDocWidth);
    FSchemes->SetHeight(FDocHeight);
    FLayers = TFlexLayers::Create(this, nullptr, nullptr);
    FGrid = TFlexGrid::Create(this, nullptr, nullptr);
    FGrid->SetHSize(10000);
    FGrid->SetVSize(10000);
    NewDocument();
    Modified = false;
    UpdateScrollRanges();
}

TFlexPanel::~TFlexPanel()
{
    // A drag of this panel's objects still in flight ends with the panel.
    FAutoDrag.reset();
    FCurrentDragObject = nullptr;
    FDestroying = true;
    // The history's changes go unheard while the panel goes.
    FHistory->OnChange = nullptr;
    FNotifyLink.reset();
    ClearDocument();
    FHistory->Clear();
    OnNotify = nullptr;
    OnPropChanged = nullptr;
    OnPropBeforeChanged = nullptr;
    OnControlCreate = nullptr;
    OnProgress = nullptr;
    FHistory->DisableRecording();
    while (!FRootControls.empty())
        FRootControls.back()->Free();
    TFlexControl* schemes = FSchemes;
    TFlexControl* layers = FLayers;
    TFlexControl* grid = FGrid;
    FSchemes = nullptr;
    FLayers = nullptr;
    FGrid = nullptr;
    schemes->Free();
    layers->Free();
    grid->Free();
    FHistory.reset();
}

// ---------------------------------------------------------------------------
// Document

void TFlexPanel::SetActiveLayer(TFlexLayer* layer)
{
    if (layer == FActiveLayer)
        return;
    FActiveLayer = layer;
    DoNotify(nullptr, fnLayers);
}

void TFlexPanel::SetActiveScheme(TFlexCustomScheme* scheme)
{
    if (scheme == FActiveScheme)
        return;
    UnselectAll();
    FActiveScheme = scheme;
    DoNotify(nullptr, fnSchemes);
    InvalidateAll();
}

void TFlexPanel::SetDocWidth(int32_t value)
{
    if (value == FDocWidth)
        return;
    FDocWidth = value;
    if (FSchemes && FSchemes->GetWidth() != value)
        FSchemes->SetWidth(value);
    UpdateScrollRanges();
    InvalidateAll();
}

void TFlexPanel::SetDocHeight(int32_t value)
{
    if (value == FDocHeight)
        return;
    FDocHeight = value;
    if (FSchemes && FSchemes->GetHeight() != value)
        FSchemes->SetHeight(value);
    UpdateScrollRanges();
    InvalidateAll();
}

void TFlexPanel::SetConnectorsMinGap(int32_t value)
{
    if (value < 1 || value == FConnectorsMinGap)
        return;
    FConnectorsMinGap = value;
    if (FSchemes)
        FSchemes->ConnectorsMinGapProp->SetValue(value);
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(FSchemes, rec); c; c = NextControlInWalk(rec))
        if (c->IsConnector())
            c->UpdateRoute();
}

void TFlexPanel::ClearDocument()
{
    FHistory->DisableRecording();
    TScopeGuard enable([this] { FHistory->EnableRecording(); });
    FHistory->Clear();
    UnselectAll();
    FActiveScheme = nullptr;
    {
        // Everything goes at once: one repaint instead of one per object.
        TValueRestorer<bool> freeing(FFreeingDocument, true);
        if (FSchemes)
            FSchemes->ClearChildren();
        if (FLayers)
            FLayers->ClearChildren();
    }
    FActiveLayer = nullptr;
    InvalidateAll();
}

void TFlexPanel::NewDocument()
{
    FHistory->DisableRecording();
    TScopeGuard enable([this] { FHistory->EnableRecording(); });
    ClearDocument();
    FSchemes->ResetDocumentSettings();
    TFlexCustomScheme* scheme =
        FSchemes->GetChildCount() > 0 ? FSchemes->GetScheme(0) : TFlexScheme::Create(this, FSchemes, nullptr);
    TFlexLayer* layer = FLayers->GetChildCount() > 0 ? FLayers->GetLayer(0) : FLayers->NewLayer();
    SetActiveScheme(scheme);
    SetActiveLayer(layer);
}

// ---------------------------------------------------------------------------
// Selection

bool TFlexPanel::Select(TFlexControl* control)
{
    if (!control || IsSelected(control) || !control->IsSelectable())
        return false;
    TFlexControl* parent = control->Parent();
    if (!parent || parent->Parent() != FSchemes || !dynamic_cast<TFlexCustomScheme*>(parent))
        return false;
    FSelected.push_back(control);
    FSelectedSet.insert(control);
    if (!(FSelected.size() == 1 && FEditPointControl == control))
        SetEditPointControl(nullptr);
    DoNotify(control, fnSelect);
    return true;
}

bool TFlexPanel::Unselect(TFlexControl* control)
{
    if (!FSelectedSet.erase(control))
        return false;
    // From the end: a whole selection is let go from its end.
    auto it = std::find(FSelected.rbegin(), FSelected.rend(), control);
    FSelected.erase(std::next(it).base());
    if (!(FSelected.size() == 1 && FEditPointControl == FSelected.front()))
        SetEditPointControl(nullptr);
    DoNotify(control, fnSelect);
    ModeAfterUnselect();
    return true;
}

void TFlexPanel::UnselectAll()
{
    if (FSelected.empty())
        return;
    BeginSelectionUpdate();
    TScopeGuard end([this] { EndSelectionUpdate(); });
    while (!FSelected.empty())
        Unselect(FSelected.back());
}

bool TFlexPanel::SizingWithShift() const
{
    return (FToolMode == ftmResizing || FToolMode == ftmCreating) && (FShift & ssShift);
}

void TFlexPanel::SetEditPointControl(TFlexControl* control)
{
    if (control && control->GetPointCount() < 1)
        control = nullptr;
    if (control == FEditPointControl)
        return;
    if (FEditPointControl)
        InvalidateControl(FEditPointControl);
    FEditPointControl = control;
    if (control)
        InvalidateControl(control);
}

void TFlexPanel::BeginSelectionUpdate(bool callObjects, THistoryActionClass groupClass)
{
    if (FSelectionUpdateCounter == 0) {
        FSelectionRectPending = false;
        if (callObjects)
            for (TFlexControl* c : std::vector<TFlexControl*>(FSelected))
                c->BeginSelectionUpdate();
    }
    ++FSelectionUpdateCounter;
    if (FSelectionUpdateCounter == 1 && groupClass)
        FHistory->BeginPanelGroup(groupClass);
    if (OnBeginSelectionUpdate)
        OnBeginSelectionUpdate(this);
}

void TFlexPanel::EndSelectionUpdate(bool callObjects, THistoryActionClass groupClass)
{
    if (FSelectionUpdateCounter <= 0)
        return;
    --FSelectionUpdateCounter;
    if (FSelectionUpdateCounter == 0) {
        if (callObjects)
            for (TFlexControl* c : std::vector<TFlexControl*>(FSelected))
                c->EndSelectionUpdate();
        if (FSelectionRectPending)
            UpdateSelectionRect();
    }
    if (OnEndSelectionUpdate)
        OnEndSelectionUpdate(this);
    if (FSelectionUpdateCounter == 0 && groupClass)
        FHistory->EndPanelGroup(groupClass);
}

void TFlexPanel::UpdateSelectionRect()
{
    if (FSelectionUpdateCounter > 0) {
        FSelectionRectPending = true;
        return;
    }
    FSelectionRectPending = false;
    TRect rect;
    bool first = true;
    for (TFlexControl* c : FSelected) {
        const TRect r = c->GetDocRect();
        rect = first ? r : UnionRect(rect, r);
        first = false;
    }
    if (rect != FSelectionRect) {
        // The markers lie around the rect: the old and the new places are repainted.
        if (FHost && FHost->HasWindow() && !FDestroying) {
            if (!FSelectionRect.IsEmpty())
                FHost->InvalidateRect(InflateRect(DocToClientRect(FSelectionRect), 8, 8));
            if (!rect.IsEmpty())
                FHost->InvalidateRect(InflateRect(DocToClientRect(rect), 8, 8));
        }
        FSelectionRect = rect;
    }
    SetEditPointControl(FSelected.size() == 1 ? FSelected.front() : nullptr);
}

bool TFlexPanel::IsSelected(const TFlexControl* control) const { return FSelectedSet.contains(control); }

TFlexControl* TFlexPanel::GetSelected(int index) const
{
    if (index < 0 || index >= GetSelectedCount())
        return nullptr;
    return FSelected[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------
// Notifications

void TFlexPanel::ForgetControl(TFlexControl* control)
{
    if (!control)
        return;
    if (FPaintIndex)
        FPaintIndex->StructureChanged();
    TFlexControlOwner::ForgetControl(control);
    const bool wasSelected = FSelectedSet.erase(control) > 0;
    if (wasSelected)
        FSelected.erase(std::remove(FSelected.begin(), FSelected.end(), control), FSelected.end());
    if (FEditPointControl == control)
        FEditPointControl = nullptr;
    if (FMouseControl == control)
        FMouseControl = nullptr;
    if (FMouseSubControl == control)
        FMouseSubControl = nullptr;
    if (FHintControl == control)
        FHintControl = nullptr;
    if (FLinkTargetControl == control)
        FLinkTargetControl = nullptr;
    if (FActiveLayer == control)
        FActiveLayer = nullptr;
    if (FActiveScheme == control)
        FActiveScheme = nullptr;
    if (wasSelected && !FDestroying)
        UpdateSelectionRect();
}

void TFlexPanel::DoNotify(TFlexControl* control, TFlexNotify notify)
{
    if (notify == fnOrder || (notify >= fnLayers && notify <= fnDestroyed))
        Modified = true;
    if (FPaintIndex) {
        if (notify == fnOrder || notify == fnParent || notify == fnLoaded || notify == fnLayers ||
            notify == fnSchemes || notify == fnCreated || notify == fnDestroyed)
            FPaintIndex->StructureChanged();
        else
            FPaintIndex->ControlChanged(control);
    }
    switch (notify) {
    case fnRect:
    case fnEditPoints:
        if (control && IsSelected(control))
            UpdateSelectionRect();
        break;
    case fnAnchorPoints:
        if (control && control == FEditPointControl)
            InvalidateControl(control);
        break;
    case fnDestroyed:
        if (control) {
            if (FMouseControl == control)
                FMouseControl = nullptr;
            if (FMouseSubControl == control)
                FMouseSubControl = nullptr;
            if (FEditPointControl == control)
                FEditPointControl = nullptr;
        }
        break;
    case fnSelect: UpdateSelectionRect(); break;
    default: break;
    }
    if (OnNotify) {
        bool inDocument = true;
        if (control) {
            TFlexControl* top = control;
            while (top->Parent())
                top = top->Parent();
            inDocument = top == FSchemes || top == FLayers;
        }
        if (inDocument || notify == fnDestroyed)
            OnNotify(this, control, notify);
    }
    if (FNotifyLink)
        FNotifyLink->ControlNotify(control, notify);
}

void TFlexPanel::DoPropBeforeChanged(TFlexControl* control, TCustomProp* prop)
{
    // What the base does, without asking for the history through the owner
    // interface (every value a load sets comes here).
    if (FHistory)
        FHistory->PropChanging(control, prop);
    if (OnPropBeforeChanged)
        OnPropBeforeChanged(this, control, prop);
}

void TFlexPanel::DoPropChanged(TFlexControl* control, TCustomProp* prop)
{
    if (FPaintIndex) {
        if (control && prop == control->LayerProp)
            FPaintIndex->StructureChanged();
        else
            FPaintIndex->ControlChanged(control);
    }
    if (OnPropChanged)
        OnPropChanged(this, control, prop);
    Modified = true; // what the base does
}

void TFlexPanel::LayerSetQuietly(TFlexControl* control)
{
    if (FPaintIndex)
        FPaintIndex->StructureChanged();
    TFlexControlOwner::LayerSetQuietly(control);
}

bool TFlexPanel::InvalidateControl(TFlexControl* control)
{
    // Whatever is repainted may have changed its refresh rect.
    if (FPaintIndex)
        FPaintIndex->ControlChanged(control);
    if (!FHost || !FHost->HasWindow() || !control || FDestroying)
        return false;
    // Inside an update bracket the object is repainted when the bracket ends;
    // objects of other schemes are not on the screen (objects of no scheme,
    // such as the grid, belong to the whole panel).
    if (control->UpdateCounter() > 0)
        return false;
    // A document being loaded is repainted whole when it is there.
    if (FLoadingDocument)
        return false;
    if (TFlexControl* scheme = control->GetParentScheme(); scheme && scheme != FActiveScheme)
        return false;
    if (control->NoOwnPaint)
        return true;
    TRect refresh;
    const TRect doc = control->GetDocRect();
    control->GetRefreshRect(doc.Left, doc.Top, refresh);
    TRect r = DocToClientRect(refresh);
    FHost->InvalidateRect(InflateRect(r, 2, 2));
    return true;
}

void TFlexPanel::InvalidateAll()
{
    if (FHost && FHost->HasWindow() && !FDestroying)
        FHost->InvalidateAll();
}

TNotifyLink* TFlexPanel::NotifyLink()
{
    if (!FNotifyLink && !FDestroying)
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

// ---------------------------------------------------------------------------
// Loading and saving

void TFlexPanel::BeginLoading()
{
    static std::atomic<uint32_t> loads{0};
    if (FLoadingCounter++ == 0) {
        FLoadNumber = loads.fetch_add(1, std::memory_order_relaxed) + 1;
        if (FLoadNumber == 0) // wrapped: 0 names no load
            FLoadNumber = loads.fetch_add(1, std::memory_order_relaxed) + 1;
        BeginHoldingLoadEnd();
    }
}

void TFlexPanel::EndLoading()
{
    if (FLoadingCounter <= 0)
        return;
    if (--FLoadingCounter > 0)
        return;
    // Nothing queued outlives the load: references of a load that failed are
    // dropped unresolved (setting one may raise again, and this runs while
    // the failure unwinds), and so is what a reference that raised left.
    TScopeGuard drop([this] {
        FRefList->Clear();
        EndHoldingLoadEnd(false);
    });
    if (std::uncaught_exceptions() == 0) {
        TValueRestorer<bool> resolving(FResolvingReferences, true);
        // An object many lines end on hears of its new link ends once, not
        // once per line (each telling every line before it).
        BeginHoldingLinkPoints();
        TScopeGuard dropHeld([this] { EndHoldingLinkPoints(false); });
        FRefList->ResolveAll();
        // What objects work out from their values once the references are
        // set (a text's fit to its text) comes before the link ends' notices:
        // the ends follow the sizes it gives.
        EndHoldingLoadEnd(true);
        dropHeld.Dismiss();
        EndHoldingLinkPoints(true);
    }
}

TFlexControl* TFlexPanel::CreateControlFromHeader(
    TFlexFiler& filer, TFlexControl* parent, bool allowParentless, const QString& header)
{
    if (FlexControlClasses().empty()) {
        filer.SkipBlock();
        return nullptr;
    }
    FHistory->DisableRecording();
    TScopeGuard enable([this] { FHistory->EnableRecording(); });
    BeginLoading();
    TScopeGuard endLoading([this] { EndLoading(); });

    QString name;
    QString className;
    if (filer.Binary() && filer.BinaryData() && filer.BinaryData()->Command() == fbcObject) {
        name = filer.BinaryData()->GetKeyText(0).trimmed();
        className = filer.BinaryData()->GetKeyText(1).trimmed();
    } else if (!SplitHeader(header, name, className)) {
        if (TFlexLoadReport* report = ActiveLoadReport())
            report->MalformedObject(header);
        filer.SkipBlock();
        return nullptr;
    }
    // A document holds runs of objects of one class: the last class found is
    // kept (a name not found is looked up again: its class may come later).
    if (!FLastClass || className != FLastClassName) {
        FLastClass = FindControlClass(className);
        FLastClassName = className;
    }
    TFlexControlClass cls = FLastClass;
    if (!cls) {
        if (TFlexLoadReport* report = ActiveLoadReport())
            report->UnknownClass(className, name);
        filer.SkipBlock();
        return nullptr;
    }
    if (parent && parent->Owner() != this)
        parent = nullptr;
    // Nesting deeper than the limit is refused before anything is made.
    if (parent) {
        int depth = 1;
        for (TFlexControl* p = parent; p; p = p->Parent())
            ++depth;
        if (depth > MaxControlDepth)
            throw EReadError(QStringLiteral("Objects are nested deeper than %1 levels").arg(MaxControlDepth));
    }

    TFlexControlPtr<> control(::varnex::CreateControl(cls, this, parent, nullptr));
    if (!control) {
        // A handler freed it while it was made: its block is passed over.
        filer.SkipBlock();
        return nullptr;
    }
    const bool madeWithoutId = control->GetID() == 0;
    // A handler of the panel may free the object while it is named or loaded:
    // then it is no longer the pointer's to free.
    TLiveGuard created(control->LiveTracker());
    TScopeGuard forget([&] {
        if (!created)
            (void)control.release();
    });
    control->SetName(name);
    if (!created) {
        filer.SkipBlock();
        return nullptr;
    }
    const bool isLayer = dynamic_cast<TFlexLayer*>(control.get()) != nullptr;
    const bool isScheme = dynamic_cast<TFlexCustomScheme*>(control.get()) != nullptr;
    bool refused = false;
    if (isLayer) {
        if (!parent)
            FLayers->AddChild(control.get());
        else
            refused = parent != FLayers;
    } else if (isScheme) {
        if (!parent)
            FSchemes->AddChild(control.get());
        else
            refused = parent != FSchemes;
    } else if (!parent) {
        refused = !allowParentless;
    }
    // A handler told of the new child may have freed it.
    if (!created) {
        filer.SkipBlock();
        return nullptr;
    }
    if (refused) {
        if (TFlexLoadReport* report = ActiveLoadReport())
            report->MisplacedObject(name, isLayer    ? QStringLiteral("слой")
                                          : isScheme ? QStringLiteral("лист")
                                                     : QStringLiteral("объект"));
        control.reset();
        filer.SkipBlock();
        return nullptr;
    }
    try {
        TFlexLoadReport::TObjectScope reportScope(ActiveLoadReport(), name);
        control->LoadFromFiler(filer);
    } catch (...) {
        // The object goes with its properties: references they wait for are
        // dropped (a failed load keeps nothing of its stream).
        FRefList->Clear();
        throw;
    }
    if (!created)
        return nullptr;
    TFlexControl* result = control.release();
    if (madeWithoutId && result->Owner() == this && result->GetID() != 0)
        --FMadeWithoutId; // its block gave it one
    // A handler of the layer or of the selection may free the object.
    TLiveGuard alive(result->LiveTracker());
    if (LoadMode == 1) {
        // The history and a paste that fails find what the paste made by its IDs.
        AssignMissingIds({result}, true);
        if (!alive)
            return nullptr;
        if (!result->Layer() && result->LayerProp && result->Props().IsStored(result->LayerProp))
            result->SetLayer(FActiveLayer);
        if (alive && result->Parent() && dynamic_cast<TFlexCustomScheme*>(result->Parent()))
            Select(result);
    }
    endLoading.Dismiss();
    EndLoading();
    enable.Dismiss();
    FHistory->EnableRecording();
    if (!alive)
        return nullptr;
    FHistory->RecordAction(ActionClassOf<TControlCreateHistoryGroup>(), result);
    return result;
}

TFlexControl* TFlexPanel::CreateControl(TFlexControlClass cls, int32_t left, int32_t top, bool snapIt,
    TFlexLayer* layer, TFlexCustomScheme* scheme, int32_t width, int32_t height)
{
    if (!scheme)
        scheme = FActiveScheme;
    if (!layer)
        layer = FActiveLayer;
    if (!scheme)
        throw EInvalidOperation(QStringLiteral("Scheme must exist"));
    if (!layer)
        throw EInvalidOperation(QStringLiteral("Layer must exist"));
    if (!layer->GetVisible() || !layer->GetSelectable() || layer->GetReadOnly() || !layer->GetMoveable())
        throw EInvalidOperation(QStringLiteral("Can't create control on invisible or disabled layer"));
    TFlexControl* control = ::varnex::CreateControl(cls, this, scheme, layer);
    if (!control)
        return nullptr; // a handler freed it while it was made
    // A handler told of it, or of its rect, may still free it.
    TLiveGuard alive(control->LiveTracker());
    // The rect joins the object's create step: only that step is reopened (a
    // refused create step leaves another object's step last).
    bool reopened = false;
    if (FHistory->GetActionCount() > 0)
        if (auto* last = dynamic_cast<TControlCreateHistoryGroup*>(FHistory->GetAction(FHistory->GetActionCount() - 1));
            last && last->SourceId() != 0 && last->SourceId() == control->GetID())
            reopened = FHistory->ReopenLastGroup() != nullptr;
    TScopeGuard end([&] {
        if (reopened)
            FHistory->EndAction();
    });
    TRect rect{left, top, left + (width ? width : control->GetWidth()), top + (height ? height : control->GetHeight())};
    if (snapIt && SnapToGrid()) {
        TPoint delta;
        SnapDelta(rect, delta, 0);
        rect = OffsetRect(rect, delta.X, delta.Y);
    }
    if (OnControlCreate)
        OnControlCreate(this, control, rect);
    if (!alive)
        return nullptr;
    control->SetDocRect(rect);
    return alive ? control : nullptr;
}

bool TFlexPanel::SaveToFiler(TFlexFiler& filer, bool clipboardMode, bool childrenOnly, TFlexControl* control)
{
    if (clipboardMode && FSelected.empty())
        return false;
    // Objects written, for the progress of the filer (counted only when there
    // is progress to report: the walk touches every object once more).
    auto countObjects = [&filer](TFlexControl* root) {
        int64_t count = 0;
        if (!filer.OnProgress)
            return count;
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
            ++count;
        return count;
    };
    if (SaveAsBinary)
        filer.SetBinaryMode(true);
    if (clipboardMode) {
        auto* scheme = dynamic_cast<TFlexCustomScheme*>(FSelected.front()->Parent());
        std::vector<TFlexControl*> blocks;
        if (scheme) {
            TFlexCustomScheme::TPaintOrder order;
            scheme->BuildPaintOrder(order);
            for (const auto& layer : order.LayerRef)
                for (int i = layer.First; i >= 0; i = order.ControlRef[static_cast<size_t>(i)].Next) {
                    TFlexControl* c = order.ControlRef[static_cast<size_t>(i)].Control;
                    if (IsSelected(c))
                        blocks.push_back(c);
                }
        }
        int64_t total = 0;
        for (TFlexControl* c : blocks)
            total += countObjects(c);
        if (filer.OnProgress)
            filer.SetTotal(total);
        filer.WriteLine(QStringLiteral("clipboard"));
        for (TFlexControl* c : blocks)
            c->SaveToFiler(filer, 2);
        filer.WriteLine(QStringLiteral("end"));
    } else {
        std::vector<TFlexControl*> blocks(FLayers->Children().begin(), FLayers->Children().end());
        if (!control)
            blocks.insert(blocks.end(), FSchemes->Children().begin(), FSchemes->Children().end());
        else if (childrenOnly)
            blocks.insert(blocks.end(), control->Children().begin(), control->Children().end());
        else
            blocks.push_back(control);
        int64_t total = 0;
        for (TFlexControl* c : blocks)
            total += countObjects(c);
        if (filer.OnProgress)
            filer.SetTotal(total);
        filer.WriteLine(QStringLiteral("document ") + FSchemes->GetName());
        FSchemes->Props().SaveToFiler(filer, 2);
        for (TFlexControl* c : blocks)
            c->SaveToFiler(filer, 2);
        filer.WriteLine(QStringLiteral("end"));
    }
    // Left only after everything was written: the binary end record is a write
    // too, and a failed stream is not written to again.
    if (filer.Binary())
        filer.SetBinaryMode(false);
    if (!clipboardMode && !control)
        Modified = false;
    return true;
}

void TFlexPanel::LoadFromFiler(TFlexFiler& filer, int mode)
{
    // Nothing of a stream that fails is kept: a document gives way to a new
    // empty one, a paste takes back the objects it made.
    std::vector<uint32_t> pasted;
    try {
        LoadStream(filer, mode, pasted);
    } catch (...) {
        if (mode == 0) {
            NewDocumentAfterFailedLoad();
        } else {
            for (auto it = pasted.rbegin(); it != pasted.rend(); ++it)
                if (TFlexControl* c = FindControlByID(*it))
                    c->Free();
        }
        throw;
    }
}

void TFlexPanel::NewDocumentAfterFailedLoad()
{
    FHistory->DisableRecording();
    TScopeGuard enable([this] { FHistory->EnableRecording(); });
    ClearDocument();
    NewDocument();
    Modified = false;
}

void TFlexPanel::LoadStream(TFlexFiler& filer, int mode, std::vector<uint32_t>& pasted)
{
    const bool document = mode == 0;
    BeginSelectionUpdate();
    TScopeGuard endSelection([this] { EndSelectionUpdate(); });
    if (document)
        FHistory->DisableRecording();
    TScopeGuard enable([&] {
        if (document)
            FHistory->EnableRecording();
    });
    BeginLoading();
    TScopeGuard endLoading([this] { EndLoading(); });
    // What this load leaves without an ID is counted from here (a load inside
    // another one looks at every object).
    const bool outermost = FLoadingCounter == 1;
    if (outermost) {
        FMadeWithoutId = 0;
        FIdClearedWhileLoading = false;
    }
    TValueRestorer<int> loadMode(LoadMode, mode);
    filer.SetTotal(filer.GetStreamSize());
    // What a document load passes over or puts right is noted for the reader
    // of the document (until the references are set, at the load's end).
    const bool reporting = document && outermost;
    if (reporting) {
        FLoadReport.Clear();
        FLoadReport.SetFiler(&filer);
        filer.Report = &FLoadReport;
        FRefList->Report = &FLoadReport;
        FReporting = true;
    }
    TScopeGuard stopReporting([this, reporting, &filer] {
        if (!reporting)
            return;
        FReporting = false;
        FRefList->Report = nullptr;
        filer.Report = nullptr;
        FLoadReport.SetFiler(nullptr);
    });

    TFlexControl* parent = nullptr;
    TValueRestorer<bool> loadingDocument(FLoadingDocument, FLoadingDocument || document);
    TScopeGuard repaint([this, document] {
        if (document)
            InvalidateAll();
    });
    // A handler told of a pasted object may free the scheme pasted into.
    std::optional<TLiveGuard> parentAlive;
    if (document) {
        ClearDocument();
        FSchemes->ResetDocumentSettings();
    } else {
        parent = FActiveScheme;
        if (parent)
            parentAlive.emplace(parent->LiveTracker());
        UnselectAll();
    }
    QString line;
    bool got = filer.ReadLine(line);
    if (got && IsKeywordLine(line, fkFlexBinary))
        got = filer.ReadLine(line);
    if (document)
        SaveAsBinary = filer.Binary();
    const QString first = line.trimmed();
    const bool isDocument = IsKeywordLine(first, fkDocument);
    if (!isDocument && !(mode == 1 && IsKeywordLine(first, fkClipboard)))
        throw EDataError(QStringLiteral("Data format error"));
    if (isDocument && document) {
        const int blank = first.indexOf(QLatin1Char(' '));
        if (blank > 0)
            FSchemes->SetName(first.mid(blank + 1).trimmed());
    }
    // A pasted document keeps the name and the properties of this one: its
    // top-level properties are read into a stand-in and dropped.
    TFlexControlPtr<> pastedRoot;
    bool closed = false;
    while (true) {
        got = filer.ReadLine(line);
        if (!got && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (IsKeywordLine(trimmed, fkEnd)) {
            closed = true;
            break;
        }
        if (IsKeywordLine(trimmed, fkObject)) {
            if (parentAlive && !*parentAlive)
                filer.SkipBlock(); // the scheme pasted into went
            else if (TFlexControl* c = CreateControlFromHeader(filer, parent, false, trimmed); c && !document)
                pasted.push_back(c->GetID());
        } else if (!trimmed.isEmpty()) {
            if (document) {
                FSchemes->Props().LoadPropertyWithRefs(filer, trimmed, FRefList.get());
            } else {
                if (!pastedRoot)
                    pastedRoot.reset(
                        ::varnex::CreateControl(ControlClassOf<TFlexSchemes>(), nullptr, nullptr, nullptr));
                pastedRoot->Props().LoadPropertyWithRefs(filer, trimmed, nullptr);
            }
        }
        if (!got)
            break;
    }
    // A stream cut short (its closing line missing) is not a document.
    if (!closed)
        filer.ReadError();
    if (document && (!outermost || FMadeWithoutId > 0 || FIdClearedWhileLoading))
        AssignMissingIds({FSchemes, FLayers}, false);
    if (document && FSchemes->GetChildCount() > 0 && !FActiveScheme)
        SetActiveScheme(FSchemes->GetScheme(0));
    if (document && FLayers->GetChildCount() > 0 && !FActiveLayer)
        SetActiveLayer(FLayers->GetLayer(0));
    endSelection.Dismiss();
    EndSelectionUpdate();
    endLoading.Dismiss();
    EndLoading();
    if (document) {
        enable.Dismiss();
        FHistory->EnableRecording();
        Modified = false;
    }
}

void TFlexPanel::AssignMissingIds(std::initializer_list<TFlexControl*> roots, bool rootsToo)
{
    // Objects of a stream without IDs (one this program did not write) take
    // fresh ones once the stream's own IDs are held: the history finds what
    // it undoes by ID. A handler told of a new ID may free objects.
    TWatchedControls missing;
    for (TFlexControl* root : roots) {
        if (!root)
            continue;
        TPassControlRec rec;
        TFlexControl* c = BeginControlWalk(root, rec);
        if (c && !rootsToo)
            c = NextControlInWalk(rec);
        for (; c; c = NextControlInWalk(rec))
            if (c->GetID() == 0)
                missing.Add(c);
        EndControlWalk(rec);
    }
    for (size_t i = 0; i < missing.Size(); ++i)
        if (missing.Alive(i))
            AssignControlID(missing[i]);
}

std::unique_ptr<TFlexFiler> TFlexPanel::CreateFiler(TStream& stream, TFlexFilerProcess process, bool binary)
{
    auto filer = std::make_unique<TFlexFiler>(stream);
    if (binary && (process == ppSave || process == ppCopy))
        filer->SetBinaryMode(true);
    // Without a handler of the panel the filer reports nothing (and a save
    // then counts no objects for it).
    if (!OnProgress)
        return filer;
    filer->OnProgress = [this, process](TFlexFiler&, int progress, TFlexFilerProcess reported) {
        if (!OnProgress)
            return;
        if (process == ppCopy) {
            // A copy saves, then loads: each half is half of the way.
            if (reported == ppSave)
                OnProgress(this, progress / 2, ppCopy);
            else if (reported == ppLoad)
                OnProgress(this, progress / 2 + 50, ppCopy);
        } else if (reported == process) {
            OnProgress(this, progress, process);
        }
    };
    return filer;
}

void TFlexPanel::LoadFromFile(const QString& fileName)
{
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    std::unique_ptr<TFlexFiler> filer = CreateFiler(stream, ppLoad, false);
    try {
        LoadFromFiler(*filer, 0);
    } catch (const EEndRequested&) {
        throw; // the program ends: not a fault of the file
    } catch (const Exception& e) {
        // Where the reading stopped: the file, the object being read and the
        // line (the text form) or byte (the binary form).
        QStringList where;
        if (!FLoadReport.FailedObject().isEmpty())
            where.append(QStringLiteral("объект «%1»").arg(FLoadReport.FailedObject()));
        if (const QString at = filer->PositionText(); !at.isEmpty())
            where.append(at);
        QString reason = RussianReason(e.Message());
        if (reason.isEmpty())
            reason = e.Message();
        // After the colon a sentence goes on in lower case ("Строка" but not "МБ").
        if (reason.size() > 1 && reason[0].isUpper() && reason[1].isLower())
            reason[0] = reason[0].toLower();
        QString text = QStringLiteral("Не удалось прочитать документ «%1»: %2").arg(fileName, reason);
        if (!where.isEmpty())
            text += QStringLiteral(" (") + where.join(QStringLiteral(", ")) + u')';
        throw EReadError(text);
    }
}

void TFlexPanel::SaveToFile(const QString& fileName)
{
    const bool wasModified = Modified;
    TScopeGuard keepModified([&] { Modified = wasModified; });
    TMemoryStream stream;
    {
        std::unique_ptr<TFlexFiler> filer = CreateFiler(stream, ppSave, SaveAsBinary);
        SaveToFiler(*filer, false);
    }
    WriteFileBytes(fileName, stream.ToByteArray());
    keepModified.Dismiss();
    Modified = false;
}

void TFlexPanel::Assign(TFlexPanel& source)
{
    if (&source == this)
        return;
    TMemoryStream stream;
    TFlexFiler filer(stream);
    {
        // Copying a document does not save it: the source stays as modified as it was.
        TValueRestorer<bool> keepModified(source.Modified);
        TValueRestorer<bool> keepBinary(source.SaveAsBinary, false);
        source.SaveToFiler(filer, false);
    }
    filer.Rewind();
    LoadFromFiler(filer, 0);
}

// ---------------------------------------------------------------------------
// Commands on the whole selection

void TFlexPanel::MoveSelected(int32_t dx, int32_t dy)
{
    // The selection moves as a whole and stops at the ends of the coordinate range.
    int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {INT64_MIN, INT64_MIN};
    for (TFlexControl* c : FSelected) {
        const int64_t at[2] = {c->GetLeft(), c->GetTop()};
        const int64_t size[2] = {c->GetWidth(), c->GetHeight()};
        for (int axis = 0; axis < 2; ++axis) {
            lo[axis] = std::min({lo[axis], at[axis], at[axis] + size[axis]});
            hi[axis] = std::max({hi[axis], at[axis], at[axis] + size[axis]});
        }
    }
    int32_t* delta[2] = {&dx, &dy};
    for (int axis = 0; axis < 2 && !FSelected.empty(); ++axis) {
        const int64_t least = int64_t(INT32_MIN) - lo[axis], most = int64_t(INT32_MAX) - hi[axis];
        *delta[axis] = least > most ? 0 : int32_t(std::clamp<int64_t>(*delta[axis], least, most));
    }
    if (dx == 0 && dy == 0)
        return;
    // A gesture that already records (a mouse move) holds the steps itself.
    THistoryActionClass group = FHistory->OpenGroup() ? nullptr : ActionClassOf<TPanelSizeMoveHistoryGroup>();
    BeginSelectionUpdate(false, group);
    TScopeGuard end([&] { EndSelectionUpdate(false, group); });
    for (TFlexControl* c : std::vector<TFlexControl*>(FSelected)) {
        if (!IsSelected(c) || !dynamic_cast<TFlexCustomScheme*>(c->Parent()))
            continue;
        c->BeginUpdate();
        TScopeGuard endUpdate([c] { c->EndUpdate(); });
        c->SetLeft(c->GetLeft() + dx);
        c->SetTop(c->GetTop() + dy);
    }
}

void TFlexPanel::TransformSelected(const TTransformInfo& info)
{
    TTransformInfo rounded = info;
    rounded.Rotate = static_cast<int32_t>(Round(static_cast<double>(info.Rotate % 360) / 90.0)) * 90;
    const THistoryActionClass group = ActionClassOf<TPanelSizeMoveHistoryGroup>();
    BeginSelectionUpdate(true, group);
    TScopeGuard end([&] { EndSelectionUpdate(true, group); });
    // An object whose layer locks what the transform changes stays as it is
    // (done in part, it was left with its points outside its rectangle): a
    // transform moves it, and a quarter turn swaps its width and height.
    const auto locked = [&rounded](const TFlexLayer* layer) {
        return layer &&
               (layer->GetReadOnly() || !layer->GetMoveable() || (!layer->GetResizable() && rounded.Rotate % 180 != 0));
    };
    for (TFlexControl* c : std::vector<TFlexControl*>(FSelected)) {
        if (!IsSelected(c) || locked(c->Layer()))
            continue;
        c->TransformAll(rounded);
    }
}

void TFlexPanel::DeleteSelected()
{
    if (FSelected.empty())
        return;
    const THistoryActionClass group = ActionClassOf<TPanelDestroyControlsHistoryGroup>();
    BeginSelectionUpdate(false, group);
    TScopeGuard end([&] { EndSelectionUpdate(false, group); });
    const std::vector<TFlexControl*> selected(FSelected);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (IsSelected(*it))
            (*it)->Free();
}

void TFlexPanel::Duplicate(int32_t dx, int32_t dy)
{
    if (FSelected.empty())
        return;
    const THistoryActionClass group = ActionClassOf<TPanelDuplicateHistoryGroup>();
    const bool opened = FHistory->BeginPanelGroup(group) != nullptr;
    TScopeGuard end([&] {
        if (opened)
            FHistory->EndPanelGroup(group);
    });
    TMemoryStream stream;
    std::unique_ptr<TFlexFiler> filer = CreateFiler(stream, ppCopy, false);
    SaveToFiler(*filer, true);
    filer->Rewind();
    LoadFromFiler(*filer, 1);
    MoveSelected(dx, dy);
}

// ---------------------------------------------------------------------------
// Grouping

TFlexControl* TFlexPanel::Group(TFlexControlClass groupClass)
{
    if (FSelected.size() < 2)
        return nullptr;
    TFlexControl* parent = FSelected.front()->Parent();
    TFlexLayer* layer = FSelected.front()->Layer();
    // The group takes its members' place and size, and they take new places in it:
    // a layer that locks places or sizes refuses them.
    if (!parent || !layer || layer->GetReadOnly() || !layer->GetMoveable() || !layer->GetResizable())
        return nullptr;
    // Connectors after the first selected object do not count (nor go into the group).
    int counted = 0;
    for (size_t i = 0; i < FSelected.size(); ++i) {
        TFlexControl* c = FSelected[i];
        if (c->Parent() != parent || c->Layer() != layer)
            return nullptr;
        if (i == 0 || !c->IsConnector())
            ++counted;
    }
    if (counted < 2)
        return nullptr;
    // The members go one level deeper: one that would pass the deepest
    // nesting a document holds refuses the whole group.
    for (TFlexControl* c : FSelected)
        if (!c->IsConnector() && DeepestLevelOf(c) + 1 > MaxControlDepth)
            return nullptr;
    if (!groupClass)
        groupClass = ControlClassOf<TFlexGroup>();
    TValueRestorer<int> regrouping(FRegrouping, FRegrouping + 1);

    TRect rect = FSelected.front()->GetDocRect();
    for (TFlexControl* c : FSelected)
        rect = UnionRect(rect, c->GetDocRect());
    // The members' places are kept from the group's corner: objects farther
    // apart than the coordinate range holds are not grouped.
    if (int64_t(rect.Right) - rect.Left > INT32_MAX || int64_t(rect.Bottom) - rect.Top > INT32_MAX)
        return nullptr;
    // The members in their order among the parent's children (one pass over
    // them: every selected object is one of them), and the highest place of
    // the selection, which the group takes.
    std::vector<TFlexControl*> members;
    std::vector<int> places;
    int highest = -1;
    const std::vector<TFlexControl*>& siblings = parent->Children();
    for (size_t i = 0; i < siblings.size(); ++i) {
        TFlexControl* c = siblings[i];
        if (!IsSelected(c))
            continue;
        highest = static_cast<int>(i);
        if (!c->IsConnector()) {
            members.push_back(c);
            places.push_back(static_cast<int>(i));
        }
    }

    // The whole selection in its order, so that a redo groups the same way.
    std::vector<uint32_t> selectionIds;
    for (TFlexControl* c : FSelected)
        selectionIds.push_back(c->GetID());

    TFlexControl* group = nullptr;
    // Handlers told of the members' move may free members or the new group:
    // what went is touched no more.
    const TWatchedControls watched(members);
    std::optional<TLiveGuard> alive;
    {
        FHistory->DisableRecording();
        TScopeGuard enable([this] { FHistory->EnableRecording(); });
        BeginSelectionUpdate();
        TScopeGuard endSelection([this] { EndSelectionUpdate(); });
        group = ::varnex::CreateControl(groupClass, this, parent, layer);
        if (!group)
            return nullptr; // a handler freed it while it was made: the members stay where they are
        alive.emplace(group->LiveTracker());
        group->SetDocRect(rect);
        if (*alive)
            parent->ChangeChildOrder(parent->IndexOfChild(group), highest);
        if (*alive)
            UnselectAll();
        if (*alive)
            Select(group);
        // A handler freed the new group: the members stay where they are.
        if (!*alive)
            return nullptr;
        group->BeginGroupUpdate();
        TScopeGuard endGroup([group, &alive] {
            if (*alive)
                group->EndGroupUpdate();
        });
        for (size_t i = 0; i < watched.Size() && *alive; ++i) {
            const TLiveGuard& memberAlive = watched.Alive(i);
            if (!memberAlive)
                continue;
            TFlexControl* c = watched[i];
            c->BeginUpdate();
            TScopeGuard endUpdate([c, &memberAlive] {
                if (memberAlive)
                    c->EndUpdate();
            });
            const int32_t left = c->GetLeft() - group->GetLeft();
            const int32_t top = c->GetTop() - group->GetTop();
            c->SetParent(group);
            // A member the group did not take keeps its place.
            if (memberAlive && c->Parent() == group)
                c->SetLeft(left);
            if (memberAlive && c->Parent() == group)
                c->SetTop(top);
        }
    }
    if (!*alive)
        return nullptr;
    group->SetVisible(true);
    if (!*alive)
        return nullptr;
    if (FHistory->RecordAction(ActionClassOf<TControlGroupHistoryAction>(), group)) {
        // Undone, the members go back to where they were, not only to the group's place.
        THistoryGroup* open = FHistory->OpenGroup();
        THistoryAction* last =
            open ? open->GetAction(open->GetActionCount() - 1) : FHistory->GetAction(FHistory->GetActionCount() - 1);
        if (auto* action = dynamic_cast<TControlGroupHistoryAction*>(last);
            action && action->SourceId == static_cast<int32_t>(group->GetID())) {
            action->SetMemberPlaces(places);
            action->SetSelectionIds(std::move(selectionIds));
        }
    }
    return group;
}

void TFlexPanel::Ungroup()
{
    const THistoryActionClass historyGroup = ActionClassOf<TPanelUngroupControlsHistoryGroup>();
    TValueRestorer<int> regrouping(FRegrouping, FRegrouping + 1);
    BeginSelectionUpdate(false, historyGroup);
    TScopeGuard end([&] { EndSelectionUpdate(false, historyGroup); });
    for (TFlexControl* group : std::vector<TFlexControl*>(FSelected)) {
        if (!IsSelected(group) || !group->IsGroup())
            continue;
        // The children keep their place only by taking new coordinates: a
        // group with a child on a layer that locks them (read-only, or not
        // moveable) stays whole rather than throw its children off their places.
        const auto locked = [](TFlexControl* child) {
            const TFlexLayer* layer = child->Layer();
            return layer && (layer->GetReadOnly() || !layer->GetMoveable());
        };
        if (std::any_of(group->Children().begin(), group->Children().end(), locked))
            continue;
        FHistory->RecordAction(ActionClassOf<TControlUngroupHistoryAction>(), group);
        TFlexControl* parent = group->Parent();
        TFlexLayer* layer = group->Layer();
        // A group without a place to put its children keeps them (it is not freed).
        if (!parent || !layer)
            continue;
        FHistory->DisableRecording();
        TScopeGuard enable([this] { FHistory->EnableRecording(); });
        // Handlers of the selection may free the group or a child put out of it.
        TLiveGuard groupAlive(group->LiveTracker());
        {
            // The children keep their place in the document: put into the
            // parent, a child group passes through its old relative place,
            // which is no move for the connector ends linked inside it.
            TLiveGuard parentAlive(parent->LiveTracker());
            parent->BeginGroupUpdate();
            TScopeGuard endParent([parent, &parentAlive] {
                if (parentAlive)
                    parent->EndGroupUpdate();
            });
            group->BeginGroupUpdate();
            TScopeGuard endGroup([group, &groupAlive] {
                if (groupAlive)
                    group->EndGroupUpdate();
            });
            const int index = parent->IndexOfChild(group);
            const int32_t dx = group->GetLeft();
            const int32_t dy = group->GetTop();
            // Last child first, each put at the group's place: their order stays.
            while (groupAlive && group->GetChildCount() > 0) {
                TFlexControl* child = group->GetChild(group->GetChildCount() - 1);
                TLiveGuard childAlive(child->LiveTracker());
                child->BeginUpdate();
                TScopeGuard endUpdate([child, &childAlive] {
                    if (childAlive)
                        child->EndUpdate();
                });
                // A place past the ends of the range is held at them.
                const auto held = [](int64_t v) {
                    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
                };
                const int32_t left = held(int64_t{child->GetLeft()} + dx);
                const int32_t top = held(int64_t{child->GetTop()} + dy);
                child->SetParent(parent);
                if (child->Parent() != parent)
                    break;
                child->SetLeft(left);
                child->SetTop(top);
                child->SetLayer(layer);
                parent->ChangeChildOrder(parent->IndexOfChild(child), index);
                Select(child);
            }
        }
        if (groupAlive && group->GetChildCount() == 0)
            group->Free();
    }
}

// ---------------------------------------------------------------------------
// Clipboard

void TFlexPanel::PaintSelectionOn(const std::function<TCanvas&(int width, int height)>& canvasOfSize)
{
    if (FSelected.empty())
        return;
    const TRect docRect = FSelectionRect.IsEmpty() ? [this] {
        TRect r = FSelected.front()->GetDocRect();
        for (TFlexControl* c : FSelected)
            r = UnionRect(r, c->GetDocRect());
        return r;
    }()
                                                   : FSelectionRect;
    // At 100 %, with the selection's top-left corner at the picture's origin.
    const TPoint origin{MulDiv(docRect.Left, 100, 100000), MulDiv(docRect.Top, 100, 100000)};
    TRect pixels;
    {
        TValueRestorer<int32_t> scale(FScale, 100);
        TValueRestorer<TPoint> at(FScrollOrigin, origin);
        pixels = DocToClientRect(docRect);
    }
    const int width = std::clamp(pixels.Right - pixels.Left, 1, 8192);
    const int height = std::clamp(pixels.Bottom - pixels.Top, 1, 8192);
    // Painted for export: no window colour, page frame, grid or markers.
    TPaintContext context = TPaintContext::Picture({0, 0, width, height}, 100, origin);
    context.SelectedOnly = true;
    PaintDocument(canvasOfSize(width, height), context);
}

QImage TFlexPanel::PaintSelectionPicture()
{
    QImage image;
    std::optional<TQtCanvas> canvas;
    PaintSelectionOn([&](int width, int height) -> TCanvas& {
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return canvas.emplace(&image);
    });
    canvas.reset(); // the painter lets go of the image
    return image;
}

QByteArray TFlexPanel::PaintSelectionMetafile()
{
    std::optional<TMetafileCanvas> recorder;
    PaintSelectionOn([&](int width, int height) -> TCanvas& { return recorder.emplace(width, height); });
    return recorder ? recorder->EmfBytes() : QByteArray();
}

bool TFlexPanel::CopyToClipboard()
{
    if (FSelected.empty() || !FHost)
        return false;
    TMemoryStream stream;
    {
        std::unique_ptr<TFlexFiler> filer = CreateFiler(stream, ppSave, false);
        if (!SaveToFiler(*filer, true))
            return false;
    }
    FHost->SetClipboardData(stream.ToByteArray(), PaintSelectionPicture(), PaintSelectionMetafile());
    return true;
}

bool TFlexPanel::CanPaste(bool ownFormatOnly)
{
    if (!FHost)
        return false;
    if (!FHost->ClipboardOwnFormat().isEmpty())
        return true;
    if (ownFormatOnly)
        return false;
    // Pictures and text become objects of the classes that show them, when they are registered.
    if (FindControlClass(QStringLiteral("TFlexPicture")) && !FHost->ClipboardPicture().isNull())
        return true;
    return FindControlClass(QStringLiteral("TFlexText")) && !FHost->ClipboardText().isEmpty();
}

bool TFlexPanel::PasteFromClipboard(bool ownFormatOnly)
{
    if (!FHost)
        return false;
    const THistoryActionClass group = ActionClassOf<TPanelCreateControlsHistoryGroup>();
    THistoryAction* const opened = FHistory->BeginPanelGroup(group);
    const int count = FHistory->GetActionCount();
    const int unwinding = std::uncaught_exceptions();
    TScopeGuard end([&] {
        if (!opened)
            return;
        FHistory->EndPanelGroup(group);
        // A paste that fails took back what it made: its step would undo nothing.
        if (std::uncaught_exceptions() > unwinding && FHistory->GetActionCount() == count &&
            FHistory->GetAction(count - 1) == opened)
            FHistory->DeleteLastAction();
    });
    const QByteArray own = FHost->ClipboardOwnFormat();
    if (!own.isEmpty()) {
        TMemoryStream stream;
        stream.LoadFromBytes(own);
        std::unique_ptr<TFlexFiler> filer = CreateFiler(stream, ppLoad, false);
        LoadFromFiler(*filer, 1);
        return true;
    }
    if (ownFormatOnly)
        return false;
    return PasteTextOrPicture();
}

bool TFlexPanel::PasteTextOrPicture()
{
    TFlexControl* control = nullptr;
    if (TFlexControlClass cls = FindControlClass(QStringLiteral("TFlexPicture"))) {
        const QImage picture = FHost->ClipboardPicture();
        if (!picture.isNull()) {
            control = CreateControl(cls, 0, 0);
            if (!control)
                return false; // a handler freed it while it was made
            if (auto* prop = dynamic_cast<TPictureProp*>(control->Props().GetPropByName(QStringLiteral("Picture")))) {
                const TBitmap bitmap(picture);
                prop->SetGraphic(&bitmap);
            }
        }
    }
    if (!control)
        if (TFlexControlClass cls = FindControlClass(QStringLiteral("TFlexText"))) {
            const QString text = FHost->ClipboardText();
            if (!text.isEmpty()) {
                control = CreateControl(cls, 0, 0);
                if (!control)
                    return false; // a handler freed it while it was made
                // A list of lines takes the text split at its line breaks (a
                // plain text value would not be taken by it at all).
                TCustomProp* prop = control->Props().GetPropByName(QStringLiteral("Text"));
                if (auto* lines = dynamic_cast<TStrListProp*>(prop))
                    lines->SetText(text);
                else if (auto* str = dynamic_cast<TStrProp*>(prop))
                    str->SetValue(text);
                else if (prop)
                    prop->SetDisplayValue(text);
            }
        }
    if (!control)
        return false;
    // Sized once to what it shows, then free to be resized.
    if (auto* autoSize = dynamic_cast<TBoolProp*>(control->Props().GetPropByName(QStringLiteral("AutoSize")))) {
        autoSize->SetValue(true);
        autoSize->SetValue(false);
    }
    const TRect client = FHost->ClientRect();
    const TPoint centre = ClientToDoc({(client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2});
    control->BeginUpdate();
    TScopeGuard end([control] { control->EndUpdate(); });
    control->SetLeft(centre.X - control->GetWidth() / 2);
    control->SetTop(centre.Y - control->GetHeight() / 2);
    UnselectAll();
    Select(control);
    return true;
}

} // namespace varnex
