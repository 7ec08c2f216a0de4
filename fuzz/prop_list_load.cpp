// Loads arbitrary bytes as the properties of one object, in text or binary
// form: every value kind, a complex property with a nested block, the graphic
// properties (brush, line cap, pen, font, picture, background options),
// deferred references, then saves the result in both forms, paints with the
// graphic properties and restores everything from undo records.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/custom_prop.h"
#include "platform/qt_canvas.h"
#include "vector/flex_filer.h"
#include "vector/graphic_props.h"
#include "vector/value_props.h"
#include "vector/vector_classes.h"

#include <QByteArray>
#include <QString>

using namespace varnex;

namespace {

// This is the nested block of the complex property: one published integer, Size, whose default of
// 8000 matches the field's initial value.
class TInnerProp : public TCustomProp {
    VARNEX_CLASS(TInnerProp, TCustomProp)
public:
    TInnerProp() { SetPropType(ptComplex); }
    const TPublishedProps* Published() const override
    {
        // The table is built once, on first use, by the static initialiser, and all instances
        // share it.
        static const TPublishedProps table = [] {
            TPublishedProp p;
            p.Name = "Size";
            p.Kind = pkInteger;
            p.Default = 8000;
            p.Get = [](const TCustomProp& c) { return TVariant::Int64(static_cast<const TInnerProp&>(c).Size); };
            p.Set = [](TCustomProp& c, const TVariant& v) {
                // A value that does not read as an integer sets Size to 0.
                static_cast<TInnerProp&>(c).Size = v.AsInt64().value_or(0);
            };
            return TPublishedProps{p};
        }();
        return &table;
    }
    int64_t Size = 8000;
};

// Holds eight scalar entries, one of each published kind and each named by a single letter, stored
// in Values at the entry's index, plus the complex Inner entry.
class TOuterProp : public TCustomProp {
    VARNEX_CLASS(TOuterProp, TCustomProp)
public:
    TOuterProp() { SetPropType(ptComplex); }
    const TPublishedProps* Published() const override
    {
        static const TPublishedProps table = [] {
            TPublishedProps t;
            const TPublishedKind kinds[] = {pkInteger, pkLongWord, pkBoolean, pkEnum, pkSet, pkString, pkFloat, pkData};
            const char* names[] = {"I", "U", "B", "E", "S", "T", "F", "D"};
            for (int i = 0; i < 8; ++i) {
                TPublishedProp p;
                p.Name = QString::fromLatin1(names[i]);
                p.Kind = kinds[i];
                p.Items = QStringList{"a", "b", "c"};
                // The loop index is captured by value, so each entry's getter and setter reach its
                // own slot of Values.
                p.Get = [i](const TCustomProp& c) { return static_cast<const TOuterProp&>(c).Values[i]; };
                p.Set = [i](TCustomProp& c, const TVariant& v) { static_cast<TOuterProp&>(c).Values[i] = v; };
                t.push_back(p);
            }
            TPublishedProp inner;
            inner.Name = "Inner";
            inner.Kind = pkComplex;
            // The getter is given a const owner but must return a modifiable object, hence the
            // cast back to the Inner member.
            inner.Object = [](const TCustomProp& c) -> TCustomProp* {
                return const_cast<TInnerProp*>(&static_cast<const TOuterProp&>(c).Inner);
            };
            t.push_back(inner);
            return t;
        }();
        return &table;
    }
    TVariant Values[8];
    TInnerProp Inner;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterVectorClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    THistory history;
    history.SetActive(true);
    // Every id-based action the history records gets source id 1.
    history.OnSetActionSource = [](THistory*, THistoryAction* a, TObject*) {
        if (auto* id = dynamic_cast<TIdHistoryAction*>(a))
            id->SourceId = 1;
    };
    TPropList list;
    list.SetHistory(&history);
    list.Add<TIntProp>("Int");
    list.Add<TLongWordProp>("Word");
    list.Add<TDoubleProp>("Dbl");
    list.Add<TBoolProp>("Bool");
    auto* e = list.Add<TEnumProp>("Enum");
    e->AddItem("a");
    list.Add<TStrProp>("Str");
    list.Add<TStrListProp>("List");
    QByteArray blob;
    auto* d = list.Add<TDataProp>("Data");
    // The data property keeps no value itself: reads and writes go through these callbacks to the
    // local blob.
    d->OnGetData = [&](TDataProp*, TVariant& v) { v = TVariant(blob); };
    d->OnSetData = [&](TDataProp*, const TVariant& v) { blob = v.AsByteArray(); };
    list.Add<TOuterProp>("Outer");
    auto* brush = list.Add<TBrushProp>("Brush");
    list.Add<TLineCapProp>("Cap");
    auto* pen = list.Add<TPenProp>("Pen");
    auto* font = list.Add<TFontProp>("Font");
    auto* picture = list.Add<TPictureProp>("Picture");
    auto* background = list.Add<TBackgroundOptionsProp>("Background");
    auto* ref = list.Add<TIntProp>("Ref");
    // Marked as a reference, so its loading may go through refs and is finished by ResolveAll
    // below.
    ref->SetStyle(ref->Style() | psReference);

    TMemoryStream stream;
    stream.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TPropRefList refs;
    try {
        TFlexFiler filer(stream);
        QString line;
        // The cap of 100000 lines bounds the loop. Only text input stops early, at the end of the
        // stream; binary input runs until an exception or the cap.
        for (int i = 0; i < 100000; ++i) {
            const bool more = filer.ReadLine(line);
            if (!line.isEmpty())
                list.LoadPropertyWithRefs(filer, line, &refs);
            if (!more && !filer.Binary() && stream.Position() >= stream.Size())
                break;
        }
        // References are resolved only when loading ends without an exception.
        refs.ResolveAll();
    } catch (const Exception&) {}
    // Saved once as text and once as binary; the output is dropped. Binary mode is switched off
    // before each filer ends.
    for (const bool binary : {false, true}) {
        TMemoryStream out;
        TFlexFiler filer(out);
        filer.SetBinaryMode(binary);
        list.SaveToFiler(filer, 0, binary);
        filer.SetBinaryMode(false);
    }
    // Painting with what was loaded, on a small picture (large sizes are clipped;
    // no text: the font library's caches would count as leaks).
    try {
        QImage image(64, 48, QImage::Format_RGB32);
        TQtCanvas canvas(&image);
        background->Draw(canvas, {0, 0, 64, 48}, 100, brush, picture);
        pen->Setup(&canvas, 100);
        font->Setup(&canvas, 100);
        canvas.Rectangle(4, 4, 60, 44);
        brush->Transform(90, true);
        picture->Draw(canvas, true, {2, 2, 30, 30}, nullptr, true, 3);
    } catch (const Exception&) {}
    // An undo record of every property, restored.
    try {
        // Each property that gets an undo record has the action at the current index undone onto
        // that same property.
        for (int i = 0; i < list.Count(); ++i) {
            if (!history.RecordAction(ActionClassOf<TPropHistoryAction>(), list.GetProp(i)))
                continue;
            if (auto* action = dynamic_cast<THistoryStreamAction*>(history.GetAction(history.ActionIndex())))
                action->Undo(list.GetProp(i));
        }
    } catch (const Exception&) {}
    return 0;
}
