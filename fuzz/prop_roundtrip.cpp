// Differential round trip of property values: the input chooses values for a
// property of every kind (texts of any characters, integers, doubles, lists,
// data, a complex property with a nested block), the list is saved in the
// text and in the binary form and loaded into a fresh list, and every value
// must come back exactly (a double in the text form as its 15-digit text
// reads). A difference stops the run.
#include "platform/float_text.h"
#include "platform/streams.h"
#include "vector/custom_prop.h"
#include "vector/flex_filer.h"
#include "vector/prop_binder.h"
#include "vector/value_props.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

// A complex property with one published string, nested in TOuterProp so that the round trip
// crosses a block inside a block.
class TInnerProp : public TCustomProp {
    VARNEX_CLASS(TInnerProp, TCustomProp)
public:
    TInnerProp() { SetPropType(ptComplex); }
    const TPublishedProps* Published() const override
    {
        // Built on the first call and shared by every TInnerProp.
        static const TPublishedProps table{PublishField("Title", pkString, &TInnerProp::Title)};
        return &table;
    }
    QString Title;
};

// A complex property covering a string, raw bytes and a nested object.
class TOuterProp : public TCustomProp {
    VARNEX_CLASS(TOuterProp, TCustomProp)
public:
    TOuterProp() { SetPropType(ptComplex); }
    const TPublishedProps* Published() const override
    {
        static const TPublishedProps table{PublishField("Caption", pkString, &TOuterProp::Caption),
            PublishField("Data", pkData, &TOuterProp::Data), PublishObject("Inner", &TOuterProp::Inner)};
        return &table;
    }
    QString Caption;
    QByteArray Data;
    TInnerProp Inner;
};

// Declaration order matters: List is initialised first, so that each Add below has a list to go
// into, and the properties are added in this order with Blob last.
struct TKinds {
    TPropList List;
    TStrProp* Str = List.Add<TStrProp>("Str");
    TStrListProp* Lines = List.Add<TStrListProp>("Lines");
    TIntProp* Int = List.Add<TIntProp>("Int");
    TLongWordProp* Word = List.Add<TLongWordProp>("Word");
    TDoubleProp* Dbl = List.Add<TDoubleProp>("Dbl");
    TBoolProp* Bool = List.Add<TBoolProp>("Bool");
    TOuterProp* Outer = List.Add<TOuterProp>("Outer");
    QByteArray Blob;
    TKinds()
    {
        auto* data = List.Add<TDataProp>("Blob");
        // The lambdas hold this, so a TKinds must stay where it was built. Blob reaches the saved
        // list and comes back from a load only through these two callbacks.
        data->OnGetData = [this](TDataProp*, TVariant& v) { v = TVariant(Blob); };
        data->OnSetData = [this](TDataProp*, const TVariant& v) { Blob = v.AsByteArray(); };
    }
};

// A text of any characters: UTF-16 units from the input, a lone surrogate
// (which no text encoding carries) turned into a Cyrillic letter.
QString FuzzText(FuzzedDataProvider& in)
{
    // 0–40 UTF-16 units, so the empty text is among the cases.
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, 40);
    QString s;
    for (size_t i = 0; i < n; ++i) {
        // Half the units are ASCII (control codes included), half any 16-bit value.
        char16_t c = in.ConsumeBool() ? static_cast<char16_t>(in.ConsumeIntegralInRange<int>(0, 127))
                                      : in.ConsumeIntegral<char16_t>();
        if (c >= 0xD800 && c <= 0xDFFF)
            c = static_cast<char16_t>(0x0400 + (c & 0xFF));
        s += QChar(c);
    }
    return s;
}

// Prints the UTF-16 units in hex so that control and unprintable characters show. Checks that pass
// no values print empty texts.
void Fail(const char* what, bool binary, const QString& was = QString(), const QString& got = QString())
{
    auto units = [](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2).toHex().toStdString();
    };
    std::fprintf(stderr, "round trip changed %s (%s form): %s -> %s\n", what, binary ? "binary" : "text",
        units(was).c_str(), units(got).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TKinds src;
    src.Str->SetValue(FuzzText(in));
    QStringList lines;
    // Up to six lines, each possibly empty, so empty lists and empty lines are both tried.
    const int count = in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < count; ++i)
        lines << FuzzText(in);
    src.Lines->SetPropValue(QString(), TVariant(lines));
    src.Int->SetValue(in.ConsumeIntegral<int32_t>());
    src.Word->SetValue(in.ConsumeIntegral<uint32_t>());
    double d = in.ConsumeFloatingPoint<double>();
    if (in.ConsumeBool())
        d = static_cast<double>(in.ConsumeIntegral<int32_t>()) / 1000.0; // typical values
    src.Dbl->SetValue(d);
    src.Bool->SetValue(in.ConsumeBool());
    src.Outer->Caption = FuzzText(in);
    src.Outer->Inner.Title = FuzzText(in);
    src.Outer->Data = QByteArray::fromStdString(in.ConsumeRandomLengthString(100));
    src.Blob = QByteArray::fromStdString(in.ConsumeRandomLengthString(300));

    // The same source is saved once per form, and each pass reads it back into a new dst.
    for (const bool binary : {false, true}) {
        TMemoryStream stream;
        {
            TFlexFiler filer(stream);
            filer.SetBinaryMode(binary);
            src.List.SaveToFiler(filer, 0, true);
            filer.SetBinaryMode(false);
        }
        // Rewound so that the reading filer starts at the first saved line.
        stream.SetPosition(0);
        TKinds dst;
        // A non-empty start value, so a load that never sets Str fails the check instead of
        // matching an empty source.
        dst.Str->SetValue(QStringLiteral("\x01old"));
        {
            TFlexFiler filer(stream);
            dst.List.BeginLoading();
            QString line;
            for (;;) {
                // ReadLine reports whether more lines follow. The line it has just read is still
                // handled when none do, and empty lines are skipped.
                const bool more = filer.ReadLine(line);
                if (!line.isEmpty())
                    dst.List.LoadProperty(filer, line);
                if (!more)
                    break;
            }
            dst.List.EndLoadSave();
        }
        if (dst.Str->GetValue() != src.Str->GetValue())
            Fail("a string", binary, src.Str->GetValue(), dst.Str->GetValue());
        if (dst.Lines->Lines() != src.Lines->Lines())
            Fail("a string list", binary);
        if (dst.Int->GetValue() != src.Int->GetValue())
            Fail("an integer", binary);
        if (dst.Word->GetValue() != src.Word->GetValue())
            Fail("an unsigned integer", binary);
        // The binary form must give back the exact value. The text form writes 15 digits, so the
        // expected value is whatever formatting and parsing the source yields; a value needing 17
        // digits comes back as its 15-digit reading.
        const double want = binary || std::isnan(d) ? src.Dbl->GetValue()
                                                    : *ParseInvariantFloat(FormatInvariantFloat(src.Dbl->GetValue()));
        if (!(dst.Dbl->GetValue() == want))
            Fail("a double", binary);
        if (dst.Bool->GetValue() != src.Bool->GetValue())
            Fail("a Boolean", binary);
        // Both nested strings, the outer and the inner block, are checked in one test.
        if (dst.Outer->Caption != src.Outer->Caption || dst.Outer->Inner.Title != src.Outer->Inner.Title)
            Fail("a string sub-property", binary);
        if (dst.Outer->Data != src.Outer->Data)
            Fail("a data sub-property", binary);
        if (dst.Blob != src.Blob)
            Fail("data", binary);
    }
    return 0;
}
