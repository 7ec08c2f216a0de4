#include "vector/flex_panel.h"

#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_containers.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "vector/text_utils.h"

#include <algorithm>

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

// The stored class name of an object header: the trimmed text after the last ":".
bool SplitHeader(const QString& header, QString& name, QString& className)
{
    const int colon = header.lastIndexOf(QLatin1Char(':'));
    if (colon < 1)
        return false;
    className = header.mid(colon + 1).trimmed();
    QString head = header.left(colon).trimmed();
    if (head.startsWith(QLatin1String("object"), Qt::CaseInsensitive))
        head = head.mid(6);
    name = head.trimmed();
    return true;
}

} // namespace

TFlexPanel::TFlexPanel(IFlexPanelHost* host) : FHost(host)
{
    FHistory = std::make_unique<TFlexPanelHistory>(this);
    FHistory->SetActive(true);
    FRefList = std::make_unique<TPropRefList>();
    // The schemes root first, so that it holds ID 1.
    FSchemes = TFlexSchemes::Create(this, nullptr, nullptr);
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
    FDestroying = true;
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
    if (FSchemes)
        FSchemes->ClearChildren();
    if (FLayers)
        FLayers->ClearChildren();
    FActiveLayer = nullptr;
}

void TFlexPanel::NewDocument()
{
    FHistory->DisableRecording();
    TScopeGuard enable([this] { FHistory->EnableRecording(); });
    ClearDocument();
    TFlexCustomScheme* scheme =
        FSchemes->GetChildCount() > 0 ? FSchemes->GetScheme(0) : TFlexScheme::Create(this, FSchemes, nullptr);
    TFlexLayer* layer = FLayers->GetChildCount() > 0 ? FLayers->GetLayer(0) : FLayers->NewLayer();
    SetActiveScheme(scheme);
    SetActiveLayer(layer);
}

// ---------------------------------------------------------------------------
// Names and IDs

QString TFlexPanel::MakeUniqueName(TFlexControl* control, TFlexControl* parent, bool withNumber)
{
    const QString base = NameBase(QLatin1String(control->ClassName()));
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
        collect(FSchemes);
        collect(FLayers);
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

void TFlexPanel::AssignControlID(TFlexControl* control)
{
    if (FAssigningIdControl || !control || control->Props().IsReadOnly(control->IDProp))
        return;
    TValueRestorer<TFlexControl*> guard(FAssigningIdControl, control);
    const auto id = static_cast<uint32_t>(FIdPool.AllocId());
    control->SetID(id);
}

bool TFlexPanel::ChangeControlID(TFlexControl* control, uint32_t oldId)
{
    // The ID being put back after a refusal: nothing to check, nothing to tell.
    if (FRestoringIdControl == control)
        return false;
    const uint32_t newId = control->GetID();
    const auto asPoolId = [](uint32_t id) { return static_cast<int32_t>(id); };
    if (newId == 0) {
        if (oldId != 0)
            FIdPool.FreeId(asPoolId(oldId));
        return true;
    }
    // A fresh ID taken from the pool for this very change (AssignControlID, SetOwner).
    if (FAssigningIdControl == control)
        return true;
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
        if (oldId == 0) {
            // The fresh ID is already claimed above.
        }
        TValueRestorer<TFlexControl*> guard(FRestoringIdControl, control);
        const bool noUndo = control->IDProp->NoUndo;
        control->IDProp->NoUndo = true;
        TScopeGuard restore([&] { control->IDProp->NoUndo = noUndo; });
        const uint8_t style = control->IDProp->Style();
        control->IDProp->SetStyle(style & ~psReadOnly);
        TScopeGuard restyle([&] { control->IDProp->SetStyle(style); });
        control->IDProp->SetValue(held);
        accepted = !readOnly;
    }
    if (IsLoading() && newId != 0)
        control->Props().AddIdTranslation(static_cast<int32_t>(newId), static_cast<int32_t>(held));
    return accepted;
}

TFlexControl* TFlexPanel::FindControlByID(uint32_t id, TFlexControl* inControl) const
{
    if (id == 0 || id > static_cast<uint32_t>(INT32_MAX) || !const_cast<TIdPool&>(FIdPool).IdInUse(static_cast<int32_t>(id)))
        return nullptr;
    if (inControl)
        return inControl->FindByID(id);
    for (TFlexControl* root : {static_cast<TFlexControl*>(FSchemes), static_cast<TFlexControl*>(FLayers)})
        if (root)
            if (TFlexControl* found = root->FindByID(id))
                return found;
    for (TFlexControl* root : FRootControls)
        if (TFlexControl* found = root->FindByID(id))
            return found;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Parentless objects

int TFlexPanel::AddRootControl(TFlexControl* control)
{
    if (!control || control == FSchemes || control == FLayers)
        return -1;
    if (dynamic_cast<TFlexSchemes*>(control) || dynamic_cast<TFlexLayers*>(control) ||
        dynamic_cast<TFlexGrid*>(control))
        return -1;
    if (std::find(FRootControls.begin(), FRootControls.end(), control) != FRootControls.end())
        return -1;
    FRootControls.push_back(control);
    return static_cast<int>(FRootControls.size()) - 1;
}

bool TFlexPanel::RemoveRootControl(TFlexControl* control)
{
    auto it = std::find(FRootControls.begin(), FRootControls.end(), control);
    if (it == FRootControls.end())
        return false;
    if (control->HasState(fsCreating) && !control->HasState(fsDestroying))
        return false;
    FRootControls.erase(it);
    return true;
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
    if (!(FSelected.size() == 1 && FEditPointControl == control))
        FEditPointControl = FSelected.size() == 1 ? control : nullptr;
    DoNotify(control, fnSelect);
    return true;
}

bool TFlexPanel::Unselect(TFlexControl* control)
{
    auto it = std::find(FSelected.begin(), FSelected.end(), control);
    if (it == FSelected.end())
        return false;
    FSelected.erase(it);
    if (!(FSelected.size() == 1 && FEditPointControl == FSelected.front()))
        FEditPointControl = FSelected.size() == 1 ? FSelected.front() : nullptr;
    DoNotify(control, fnSelect);
    return true;
}

void TFlexPanel::UnselectAll()
{
    while (!FSelected.empty())
        Unselect(FSelected.back());
}

bool TFlexPanel::IsSelected(const TFlexControl* control) const
{
    return std::find(FSelected.begin(), FSelected.end(), control) != FSelected.end();
}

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
    FSelected.erase(std::remove(FSelected.begin(), FSelected.end(), control), FSelected.end());
    if (FEditPointControl == control)
        FEditPointControl = nullptr;
    if (FMouseControl == control)
        FMouseControl = nullptr;
    if (FHintControl == control)
        FHintControl = nullptr;
    if (FLinkTargetControl == control)
        FLinkTargetControl = nullptr;
    if (FAssigningIdControl == control)
        FAssigningIdControl = nullptr;
    if (FActiveLayer == control)
        FActiveLayer = nullptr;
    if (FActiveScheme == control)
        FActiveScheme = nullptr;
}

void TFlexPanel::DoNotify(TFlexControl* control, TFlexNotify notify)
{
    if (notify == fnOrder || (notify >= fnLayers && notify <= fnDestroyed))
        Modified = true;
    if (notify == fnDestroyed && control) {
        if (FMouseControl == control)
            FMouseControl = nullptr;
        if (FEditPointControl == control)
            FEditPointControl = nullptr;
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
    if (OnPropBeforeChanged)
        OnPropBeforeChanged(this, control, prop);
}

void TFlexPanel::DoPropChanged(TFlexControl* control, TCustomProp* prop)
{
    if (OnPropChanged)
        OnPropChanged(this, control, prop);
    Modified = true;
}

bool TFlexPanel::InvalidateControl(TFlexControl* control)
{
    if (!FHost || !FHost->HasWindow() || !control || FDestroying)
        return false;
    // Inside an update bracket the object is repainted when the bracket ends;
    // objects of other schemes are not on the screen (objects of no scheme,
    // such as the grid, belong to the whole panel).
    if (control->UpdateCounter() > 0)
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
// Coordinates

TRect TFlexPanel::DocToClientRect(const TRect& rect) const
{
    return {MulDiv(rect.Left, FScale, 100000) - FScrollOrigin.X, MulDiv(rect.Top, FScale, 100000) - FScrollOrigin.Y,
            MulDiv(rect.Right, FScale, 100000) - FScrollOrigin.X,
            MulDiv(rect.Bottom, FScale, 100000) - FScrollOrigin.Y};
}

TPoint TFlexPanel::DocToClient(const TPoint& point) const
{
    return {MulDiv(point.X, FScale, 100000) - FScrollOrigin.X, MulDiv(point.Y, FScale, 100000) - FScrollOrigin.Y};
}

TPoint TFlexPanel::ClientToDoc(const TPoint& point) const
{
    return {MulDiv(point.X + FScrollOrigin.X, 100000, FScale), MulDiv(point.Y + FScrollOrigin.Y, 100000, FScale)};
}

// ---------------------------------------------------------------------------
// Loading and saving

void TFlexPanel::BeginLoading() { ++FLoadingCounter; }

void TFlexPanel::EndLoading()
{
    if (FLoadingCounter <= 0)
        return;
    if (--FLoadingCounter == 0)
        FRefList->ResolveAll();
}

TFlexControl* TFlexPanel::CreateControlFromHeader(TFlexFiler& filer, TFlexControl* parent, bool allowParentless,
                                                  const QString& header)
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
        filer.SkipBlock();
        return nullptr;
    }
    TFlexControlClass cls = FindControlClass(className);
    if (!cls) {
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
    control->SetName(name);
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
    if (refused) {
        control.reset();
        filer.SkipBlock();
        return nullptr;
    }
    control->LoadFromFiler(filer);
    TFlexControl* result = control.release();
    if (LoadMode == 1) {
        if (!result->Layer() && result->LayerProp && result->Props().IsStored(result->LayerProp))
            result->SetLayer(FActiveLayer);
        if (result->Parent() && dynamic_cast<TFlexCustomScheme*>(result->Parent()))
            Select(result);
    }
    endLoading.Dismiss();
    EndLoading();
    enable.Dismiss();
    FHistory->EnableRecording();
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
    const bool reopened = FHistory->ReopenLastGroup() != nullptr;
    TScopeGuard end([&] {
        if (reopened)
            FHistory->EndAction();
    });
    (void)snapIt; // snapping to the grid arrives with the grid
    TRect rect{left, top, left + (width ? width : control->GetWidth()), top + (height ? height : control->GetHeight())};
    if (OnControlCreate)
        OnControlCreate(this, control, rect);
    control->SetDocRect(rect);
    return control;
}

bool TFlexPanel::SaveToFiler(TFlexFiler& filer, bool clipboardMode, bool childrenOnly, TFlexControl* control)
{
    if (SaveAsBinary)
        filer.SetBinaryMode(true);
    TScopeGuard text([&] {
        if (SaveAsBinary)
            filer.SetBinaryMode(false);
    });
    if (clipboardMode) {
        if (FSelected.empty())
            return false;
        auto* scheme = dynamic_cast<TFlexCustomScheme*>(FSelected.front()->Parent());
        filer.WriteLine(QStringLiteral("clipboard"));
        if (scheme) {
            TFlexCustomScheme::TPaintOrder order;
            scheme->BuildPaintOrder(order);
            for (const auto& layer : order.LayerRef)
                for (int i = layer.First; i >= 0; i = order.ControlRef[static_cast<size_t>(i)].Next) {
                    TFlexControl* c = order.ControlRef[static_cast<size_t>(i)].Control;
                    if (IsSelected(c))
                        c->SaveToFiler(filer, 2);
                }
        }
        filer.WriteLine(QStringLiteral("end"));
        return true;
    }
    filer.WriteLine(QStringLiteral("document ") + FSchemes->GetName());
    FSchemes->Props().SaveToFiler(filer, 2);
    for (TFlexControl* layer : FLayers->Children())
        layer->SaveToFiler(filer, 2);
    if (!control) {
        for (TFlexControl* scheme : FSchemes->Children())
            scheme->SaveToFiler(filer, 2);
    } else if (childrenOnly) {
        for (TFlexControl* child : control->Children())
            child->SaveToFiler(filer, 2);
    } else {
        control->SaveToFiler(filer, 2);
    }
    filer.WriteLine(QStringLiteral("end"));
    if (!control)
        Modified = false;
    return true;
}

void TFlexPanel::LoadFromFiler(TFlexFiler& filer, int mode)
{
    const bool document = mode == 0;
    if (document)
        FHistory->DisableRecording();
    TScopeGuard enable([&] {
        if (document)
            FHistory->EnableRecording();
    });
    BeginLoading();
    TScopeGuard endLoading([this] { EndLoading(); });
    TValueRestorer<int> loadMode(LoadMode, mode);

    TFlexControl* parent = nullptr;
    if (document) {
        ClearDocument();
    } else {
        parent = FActiveScheme;
        UnselectAll();
    }
    QString line;
    bool got = filer.ReadLine(line);
    if (got && IsKeywordLine(line, fkFlexBinary))
        got = filer.ReadLine(line);
    SaveAsBinary = filer.Binary();
    const QString first = line.trimmed();
    const bool isDocument = IsKeywordLine(first, u"document");
    if (!isDocument && !(mode == 1 && IsKeywordLine(first, u"clipboard")))
        throw EDataError(QStringLiteral("Data format error"));
    if (isDocument) {
        const int blank = first.indexOf(QLatin1Char(' '));
        if (blank > 0 && mode == 0)
            FSchemes->SetName(first.mid(blank + 1).trimmed());
    }
    while (true) {
        got = filer.ReadLine(line);
        if (!got && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (IsKeywordLine(trimmed, u"end"))
            break;
        if (IsKeywordLine(trimmed, u"object"))
            CreateControlFromHeader(filer, parent, false, trimmed);
        else if (!trimmed.isEmpty())
            FSchemes->Props().LoadPropertyWithRefs(filer, trimmed, FRefList.get());
        if (!got)
            break;
    }
    if (document && FSchemes->GetChildCount() > 0 && !FActiveScheme)
        SetActiveScheme(FSchemes->GetScheme(0));
    if (document && FLayers->GetChildCount() > 0 && !FActiveLayer)
        SetActiveLayer(FLayers->GetLayer(0));
    endLoading.Dismiss();
    EndLoading();
    if (document) {
        enable.Dismiss();
        FHistory->EnableRecording();
        Modified = false;
    }
}

} // namespace varnex
