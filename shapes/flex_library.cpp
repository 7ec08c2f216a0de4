/*
 * Implements item libraries. The anchor property publishes Enabled, PosX and PosY. Items hide
 * their position and identity properties. A library scheme reads and writes its own "library ...
 * end" block, and adding a child to it strips outside references. TFlexLibraries keeps every open
 * library as a scheme of one hidden panel, with history recording off while libraries are made or
 * read. A load goes through a trial library before the real one is cleared. InsertLibItem copies
 * an item's parts through a memory stream into a group on the target panel, then ungroups them so
 * they land as separate, selected objects.
 */
#include "shapes/flex_library.h"

#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/streams.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"
#include "vector/graphic_props_publish.h"
#include "vector/link_props.h"
#include "vector/prop_binder.h"

#include <QFileInfo>

namespace varnex {

// ---------------------------------------------------------------------------
// TLibItemAnchorProp

TLibItemAnchorProp::TLibItemAnchorProp() { SetPropType(ptComplex); }

void TLibItemAnchorProp::SetEnabled(bool value) { ChangePropField(*this, FEnabled, value); }
void TLibItemAnchorProp::SetPosX(int32_t value) { ChangePropField(*this, FPosX, value); }
void TLibItemAnchorProp::SetPosY(int32_t value) { ChangePropField(*this, FPosY, value); }

// The display text is fixed; the three values are edited through the published table below, not
// shown here.
QString TLibItemAnchorProp::GetDisplayValue() { return QStringLiteral("(Anchor)"); }

const TPublishedProps* TLibItemAnchorProp::Published() const
{
    using C = TLibItemAnchorProp;
    // Built once and shared by every anchor property; each entry has a default of 0 (false for
    // Enabled).
    static const TPublishedProps table = {
        WithDefault(PublishAccessors("Enabled", pkBoolean, &C::Enabled, &C::SetEnabled), 0),
        WithDefault(PublishAccessors("PosX", pkInteger, &C::PosX, &C::SetPosX), 0),
        WithDefault(PublishAccessors("PosY", pkInteger, &C::PosY, &C::SetPosY), 0),
    };
    return &table;
}

// ---------------------------------------------------------------------------
// TFlexLibItem

void TFlexLibItem::CreateProperties()
{
    TFlexControl::CreateProperties();
    AnchorProp = AddProp<TLibItemAnchorProp>(QStringLiteral("Anchor"));
}

void TFlexLibItem::InitControl()
{
    // Only an item made outside loading is named at once with a unique name; while loading, its
    // name comes from the file's property lines.
    if (Owner() && !Owner()->IsLoading())
        SetName(Owner()->MakeUniqueName(this, nullptr, true));
    // The base must run before AssignControlID below, so the ID the base sets up is replaced
    // rather than kept.
    TFlexControl::InitControl();
    // An item read from a file has no stored ID: it gets a new one as well.
    if (Owner() && Owner()->IsLoading())
        Owner()->AssignControlID(this);
    SetVisible(true);
    // An item has no position of its own: hidden once the ID and ShowHint are set.
    for (TCustomProp* prop : {static_cast<TCustomProp*>(LeftProp), static_cast<TCustomProp*>(TopProp),
             static_cast<TCustomProp*>(IDProp), static_cast<TCustomProp*>(ShowHintProp),
             static_cast<TCustomProp*>(LayerProp), static_cast<TCustomProp*>(ReferenceProp)})
        HideProp(prop);
}

// ---------------------------------------------------------------------------
// TFlexLibrary

void TFlexLibrary::InitControl()
{
    SetShowHint(true);
    TFlexCustomScheme::InitControl();
    for (TCustomProp* prop : {static_cast<TCustomProp*>(ShowHintProp), static_cast<TCustomProp*>(IDProp),
             static_cast<TCustomProp*>(ReferenceProp)})
        HideProp(prop);
}

// The item's owner is the library's owner panel and its parent is this library; it gets no layer.
TFlexLibItem* TFlexLibrary::NewItem() { return TFlexLibItem::Create(Owner(), this, nullptr); }

TFlexLibItem* TFlexLibrary::GetItem(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    // A child that is not a TFlexLibItem yields none, just as an index out of range does.
    return dynamic_cast<TFlexLibItem*>(GetChild(index));
}

int TFlexLibrary::AddChild(TFlexControl* control)
{
    if (!control)
        return TFlexCustomScheme::AddChild(control);
    // A handler told of the new child, or of a reference let go, may free
    // the child (with the subtree being walked) or this library.
    TLiveGuard alive(LiveTracker());
    // Tracks the child separately: a handler may free it while the library survives, and then -1
    // is returned.
    TLiveGuard added(LiveTrackerOf(control));
    const int index = TFlexCustomScheme::AddChild(control);
    // The library itself is gone, so no member, not even FModified, may be touched.
    if (!alive)
        return -1;
    FModified = true;
    // An item refers to nothing outside it. Each reference let go may change
    // the subtree: the walk starts again from the top after each, at most
    // once for each reference there was.
    auto firstReferring = [control] {
        TPassControlRec rec;
        TScopeGuard end([&rec] { EndControlWalk(rec); });
        for (TFlexControl* c = BeginControlWalk(control, rec); c; c = NextControlInWalk(rec))
            if (c->ReferenceProp && c->GetReference())
                return c;
        return static_cast<TFlexControl*>(nullptr);
    };
    // Counting first bounds the loop. With 3 referring controls there are at most 3 walks, even if
    // a handler keeps setting references again.
    int referring = 0;
    if (added) {
        TPassControlRec rec;
        TScopeGuard end([&rec] { EndControlWalk(rec); });
        for (TFlexControl* c = BeginControlWalk(control, rec); c; c = NextControlInWalk(rec))
            if (c->ReferenceProp && c->GetReference())
                ++referring;
    }
    // The loop stops when the count runs out, when no referring control is left, or when the child
    // or the library has been freed.
    for (; referring > 0 && added && alive; --referring) {
        TFlexControl* c = firstReferring();
        if (!c)
            break;
        c->SetReference(nullptr);
    }
    if (!alive)
        return -1;
    // A child freed by a handler reports -1, although the base did add it.
    return added ? index : -1;
}

void TFlexLibrary::DeleteChild(int index)
{
    TFlexCustomScheme::DeleteChild(index);
    FModified = true;
}

void TFlexLibrary::LoadFromFiler(TFlexFiler& filer)
{
    QString line;
    // An optional flexbinary first line is passed over, so the header is the next line in either
    // form.
    bool got = filer.ReadLine(line);
    if (got && IsKeywordLine(QStringView(line).trimmed(), fkFlexBinary))
        got = filer.ReadLine(line);
    const QString header = line.trimmed();
    // The header is tested as a prefix: "library" and "libraryX" both open a library.
    if (!header.startsWith(QStringView(fkLibrary)))
        throw EDataError(QStringLiteral("Data format error"));
    // The name is the text after the first blank. "library Shapes" gives "Shapes", while a bare
    // "library" keeps the current name.
    const int blank = header.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        const QString name = header.mid(blank + 1).trimmed();
        if (!name.isEmpty())
            SetName(name);
    }
    TFlexControlOwner* panel = Owner();
    if (panel)
        panel->BeginLoading();
    // Both loading marks are set before any line is read; the guard clears them in reverse order,
    // on a throw as well.
    SetStateBits(fsLoading);
    TScopeGuard end([&] {
        ClearStateBits(fsLoading);
        if (panel)
            panel->EndLoading();
    });
    bool closed = false;
    while (got) {
        got = filer.ReadLine(line);
        // Reading stops only when ReadLine fails with nothing read; a last line without a line end
        // is still handled.
        if (!got && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (IsKeywordLine(trimmed, fkEnd)) {
            closed = true;
            break;
        }
        // An object header makes the panel create the control under this library; with no panel,
        // the whole block is skipped.
        if (IsKeywordLine(trimmed, fkObject)) {
            if (panel)
                panel->CreateControlFromHeader(filer, this, false, trimmed);
            else
                filer.SkipBlock();
        } else if (filer.Binary() && filer.BinaryData() && filer.BinaryData()->Command() != fbcProperty &&
                   filer.BinaryData()->Command() != fbcComplex) {
            // In the binary form, a record other than a property or complex property is skipped as
            // a whole block.
            filer.SkipKeywordBlock(trimmed);
        } else {
            // References are resolved through the panel's reference list, or without one when
            // there is no panel.
            Props().LoadPropertyWithRefs(filer, trimmed, panel ? panel->RefList() : nullptr);
        }
    }
    // A library cut short is not a library.
    if (!closed)
        throw EReadError(QStringLiteral("Data format error"));
}

// Mirrors LoadFromFiler. It writes the header with the name, then properties and children at two
// more spaces, then "end"; no flexbinary line is written.
void TFlexLibrary::SaveToFiler(TFlexFiler& filer, int indent)
{
    const QString pad(indent, QLatin1Char(' '));
    filer.WriteLine(pad + QStringLiteral("library ") + GetName());
    Props().SaveToFiler(filer, indent + 2);
    for (TFlexControl* child : Children())
        child->SaveToFiler(filer, indent + 2);
    filer.WriteLine(pad + QStringLiteral("end"));
}

// ---------------------------------------------------------------------------
// TFlexLibraries

TFlexLibraries::TFlexLibraries()
{
    // Classes are registered before the panel exists, so TFlexLibItem headers can be created when
    // libraries load.
    RegisterItemLibraryClasses();
    FPanel = std::make_unique<TFlexPanel>(nullptr);
    FPanel->Name = QStringLiteral("FlexLibraries");
    FPanel->ClearDocument();
    FPanel->SetShowDocFrame(false);
}

TFlexLibraries::~TFlexLibraries() = default;

int TFlexLibraries::GetCount() const { return FPanel->Schemes()->GetChildCount(); }

TFlexLibrary* TFlexLibraries::GetLibrary(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return dynamic_cast<TFlexLibrary*>(FPanel->Schemes()->GetChild(index));
}

bool TFlexLibraries::IsOwnLibrary(TFlexLibrary* library) const
{
    // Both the owner and the parent are checked: a library of another panel, or one not directly
    // under this panel's schemes, is refused.
    return library && library->Owner() == FPanel.get() && library->Parent() == FPanel->Schemes();
}

TFlexLibrary* TFlexLibraries::New(const QString& fileName, TFlexControlClass libClass)
{
    // A missing class, or one not derived from TFlexLibrary, falls back to TFlexLibrary.
    if (!libClass || !libClass->Class->InheritsFrom(TFlexLibrary::StaticClass()))
        libClass = ControlClassOf<TFlexLibrary>();
    // Opening a library is no step to undo.
    FPanel->History()->DisableRecording();
    TScopeGuard enable([this] { FPanel->History()->EnableRecording(); });
    // The library stays held in the pointer until release, so one whose load or save raises is not
    // kept.
    TFlexControlPtr<TFlexLibrary> library(
        static_cast<TFlexLibrary*>(::varnex::CreateControl(libClass, FPanel.get(), FPanel->Schemes(), nullptr)));
    if (!library)
        return nullptr; // a handler of the panel freed it while it was made
    if (!fileName.isEmpty()) {
        library->SetLibFileName(fileName);
        // An existing file is read; a missing one is created at once with the empty library.
        if (QFileInfo::exists(fileName))
            LoadLibrary(library.get());
        else
            SaveLibrary(library.get());
    }
    // A library just made or loaded starts unmodified, even though adding its items set the flag.
    library->SetModified(false);
    TFlexLibrary* result = library.release();
    // OnChange fires only once the library is kept.
    DoChange();
    return result;
}

void TFlexLibraries::DoChange()
{
    if (OnChange)
        OnChange(this);
}

bool TFlexLibraries::LoadLibrary(TFlexLibrary* library)
{
    if (!IsOwnLibrary(library))
        return false;
    return LoadLibraryFromBytes(library, ReadFileBytes(library->LibFileName()));
}

bool TFlexLibraries::LoadLibraryFromBytes(TFlexLibrary* library, const QByteArray& bytes)
{
    if (!IsOwnLibrary(library))
        return false;
    // Reading a file is no step to undo.
    FPanel->History()->DisableRecording();
    TScopeGuard enable([this] { FPanel->History()->EnableRecording(); });
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    // The file is read into a stand-in first: a file that fails leaves the
    // library as it was.
    {
        // The trial library has no parent and is freed at the end of the block. Because
        // LoadFromFiler raises on bad data, a broken file never reaches the line that clears the
        // real library.
        TFlexControlPtr<TFlexLibrary> trial(TFlexLibrary::Create(FPanel.get(), nullptr, nullptr));
        TFlexFiler filer(stream);
        trial->LoadFromFiler(filer);
    }
    // The same bytes are read a second time, now into the real library.
    stream.Seek(0, TSeekOrigin::soBeginning);
    // The items are removed first, since LoadFromFiler adds items to what is already there.
    library->ClearChildren();
    TFlexFiler filer(stream);
    library->LoadFromFiler(filer);
    library->SetModified(false);
    return true;
}

bool TFlexLibraries::SaveLibrary(TFlexLibrary* library)
{
    if (!IsOwnLibrary(library))
        return false;
    // The whole library is written to memory first, and the file is written once from those bytes.
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        library->SaveToFiler(filer, 0);
    }
    WriteFileBytes(library->LibFileName(), stream.ToByteArray());
    library->SetModified(false);
    return true;
}

TFlexLibraries& FlexLibraries()
{
    // Made on first call and destroyed at program exit.
    static TFlexLibraries libraries;
    return libraries;
}

// ---------------------------------------------------------------------------
// Placing an item

bool InsertLibItem(TFlexControl* item, TFlexPanel* panel, int32_t x, int32_t y)
{
    // Only a TFlexLibItem with at least one part is placed; nothing is changed before these checks
    // and the scheme and layer checks pass.
    if (!dynamic_cast<TFlexLibItem*>(item) || !panel || item->GetChildCount() == 0)
        return false;
    TFlexCustomScheme* scheme = panel->ActiveScheme();
    TFlexLayer* layer = panel->ActiveLayer();
    if (!scheme || !layer)
        return false;

    // The parts travel through the document stream, as a copy does.
    TMemoryStream stream;
    TFlexFiler filer(stream);
    for (TFlexControl* child : item->Children())
        child->SaveToFiler(filer, 0);
    // Rewound so the group below reads the parts from the start.
    filer.Rewind();

    // The drop is one step of the panel's history.
    const THistoryActionClass historyGroup = ActionClassOf<TPanelCreateControlsHistoryGroup>();
    // Ending the group is tied to whether it opened, since BeginPanelGroup may return none.
    const bool opened = panel->History()->BeginPanelGroup(historyGroup) != nullptr;
    TScopeGuard endHistory([&] {
        if (opened)
            panel->History()->EndPanelGroup(historyGroup);
    });
    panel->BeginSelectionUpdate();
    TScopeGuard endSelection([panel] { panel->EndSelectionUpdate(); });
    // A temporary group in the active scheme and layer receives the parts, so they can be moved
    // together.
    TFlexControlPtr<> group(TFlexGroup::Create(panel, scheme, layer));
    if (!group)
        return false; // a handler freed it while it was made
    {
        // LoadMode is 1 only while the group reads, and its earlier value is restored afterward.
        TValueRestorer<int> loadMode(panel->LoadMode, 1);
        group->LoadFromFiler(filer);
    }
    // With nothing read, the group is never released from the pointer, so it is not kept.
    if (group->GetChildCount() == 0)
        return false;
    // Moving the group moves every part, so each keeps its offset from (x, y).
    group->SetLeft(x);
    group->SetTop(y);
    // The group alone is selected, so Ungroup splits only it, and its parts end up as the whole
    // selection.
    panel->UnselectAll();
    TFlexControl* placed = group.release();
    panel->Select(placed);
    panel->Ungroup();
    // Parts whose names are taken in the scheme get new ones.
    for (int i = 0; i < panel->GetSelectedCount(); ++i) {
        TFlexControl* part = panel->GetSelected(i);
        // Only named parts are checked; an empty name is left empty.
        if (!part->GetName().isEmpty() && !part->IsValidName(false, true))
            part->SetName(panel->MakeUniqueName(part, nullptr, true));
    }
    return true;
}

void RegisterItemLibraryClasses() { RegisterControlClass(ControlClassOf<TFlexLibItem>()); }

} // namespace varnex
