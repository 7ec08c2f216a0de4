// A panel loads arbitrary bytes as a document and then as a paste (into the
// document just loaded), saves the result in both forms, loads the binary form
// into a second panel and that one's binary form into a third, which must say
// what the second says, and undoes and redoes everything the paste recorded. Besides the document
// classes a box that links to another object and has a connector end is known,
// so that references (missing, cyclic, to itself, in other documents) resolve.
// A second panel, watched by handlers of every kind and a notify link and
// holding a selection, loads and pastes the same bytes: it must end with the
// same document as the unwatched one (loads skip work when nothing watches).
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_filer.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"
#include "vector/vector_classes.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace varnex;

namespace {

class TFuzzLinker : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFuzzLinker, TFlexControl)
public:
    TLinkProp* Target = nullptr;
    TLinkPointProp* End = nullptr;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override
    {
        TFlexControl::CreateProperties();
        Target = AddProp<TLinkProp>(QStringLiteral("Target"));
        End = AddProp<TLinkPointProp>(QStringLiteral("End"), this);
    }
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

QByteArray Save(TFlexPanel& panel, bool binary, bool clipboard)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveAsBinary = binary;
        panel.SaveToFiler(filer, clipboard);
    }
    return stream.ToByteArray();
}

void Load(TFlexPanel& panel, const QByteArray& bytes, int mode)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    try {
        panel.LoadFromFiler(filer, mode);
    } catch (const Exception&) {}
}

// Every pointer the panel keeps names a live object of the panel (ASan
// reports the reads of freed ones).
void CheckPanel(TFlexPanel& panel)
{
    if (panel.IsLoading())
        __builtin_trap();
    std::vector<TFlexControl*> all;
    TPassControlRec rec;
    for (TFlexControl* root : {static_cast<TFlexControl*>(panel.Schemes()), static_cast<TFlexControl*>(panel.Layers())})
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec)) {
            all.push_back(c);
            if (c->Layer())
                (void)c->Layer()->GetVisible();
        }
    for (int i = 0; i < panel.GetSelectedCount(); ++i)
        if (std::find(all.begin(), all.end(), panel.GetSelected(i)) == all.end())
            __builtin_trap();
    for (TFlexControl* c : {static_cast<TFlexControl*>(panel.ActiveLayer()),
             static_cast<TFlexControl*>(panel.ActiveScheme()), panel.EditPointControl()})
        if (c && std::find(all.begin(), all.end(), c) == all.end())
            __builtin_trap();
}

// Handlers of every kind on the panel and a notify link; an object selected
// before the load (the load replaces it).
void Watch(TFlexPanel& panel, int& notices)
{
    panel.OnNotify = [&notices](TFlexPanel*, TFlexControl*, TFlexNotify) { ++notices; };
    panel.OnPropBeforeChanged = [&notices](TFlexPanel*, TFlexControl*, TCustomProp*) { ++notices; };
    panel.OnPropChanged = [&notices](TFlexPanel*, TFlexControl*, TCustomProp*) { ++notices; };
    (void)panel.NotifyLink();
    TFlexControl* selected = TFuzzLinker::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    selected->SetDocRect({0, 0, 1000, 1000});
    panel.Select(selected);
}

void ExpectSame(const QByteArray& quiet, const QByteArray& watched)
{
    if (quiet == watched)
        return;
    if (getenv("DOCUMENT_LOAD_SHOW"))
        fprintf(stderr, "---- quiet\n%s\n---- watched\n%s\n", quiet.constData(), watched.constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterVectorClasses();
    RegisterControlClass(ControlClassOf<TFuzzLinker>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFlexPanel panel;
    panel.Name = QStringLiteral("fuzz");
    Load(panel, bytes, 0);
    CheckPanel(panel);
    int notices = 0;
    TFlexPanel watched;
    watched.Name = panel.Name;
    Watch(watched, notices);
    Load(watched, bytes, 0);
    CheckPanel(watched);
    ExpectSame(Save(panel, false, false), Save(watched, false, false));
    if (!panel.ActiveScheme())
        panel.NewDocument();
    if (!watched.ActiveScheme())
        watched.NewDocument();
    Load(panel, bytes, 1);
    CheckPanel(panel);
    // The paste replaces a selection (and a point edit) of the watched panel.
    if (TFlexControl* scheme = watched.ActiveScheme())
        for (TFlexControl* c : std::vector<TFlexControl*>(scheme->Children().begin(), scheme->Children().end()))
            if (watched.Select(c))
                watched.SetEditPointControl(c);
    Load(watched, bytes, 1);
    CheckPanel(watched);
    ExpectSame(Save(panel, false, false), Save(watched, false, false));
    const QByteArray binary = Save(panel, true, false);
    (void)Save(panel, false, true);
    // A reload may settle things once (a child on no layer under a parent on
    // one takes the parent's); after that, the binary form says what the text
    // form says (names with control characters aside: the binary form's keys
    // end at them).
    TFlexPanel copy;
    Load(copy, binary, 0);
    CheckPanel(copy);
    const QByteArray settled = Save(copy, false, false);
    TFlexPanel again;
    Load(again, Save(copy, true, false), 0);
    CheckPanel(again);
    const bool plain = std::none_of(settled.begin(), settled.end(),
        [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n'; });
    if (plain && Save(again, false, false) != settled) {
        if (getenv("DOCUMENT_LOAD_SHOW"))
            fprintf(stderr, "---- first\n%s\n---- copy\n%s\n", settled.toHex(' ').constData(),
                Save(again, false, false).toHex(' ').constData());
        __builtin_trap();
    }
    for (TFlexPanel* p : {&panel, &watched}) {
        try {
            while (p->History()->Undo())
                CheckPanel(*p);
            while (p->History()->Redo())
                CheckPanel(*p);
        } catch (const Exception&) {}
        CheckPanel(*p);
    }
    ExpectSame(Save(panel, false, false), Save(watched, false, false));
    return 0;
}
