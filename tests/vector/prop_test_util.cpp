/*
 * Provides the helpers behind the property list tests and the published tables of the two complex
 * test properties. SaveStream and SaveTextLines write a list through a TFlexFiler into a memory
 * stream. LoadStream reads one back inside BeginLoading and EndLoadSave. Each Published table is
 * built once in a function-local static and describes name, kind, default or stored rule, and
 * items per sub-property. The outer table nests the inner property as an object, which gives the
 * nested block.
 */
#include "prop_test_util.h"

#include "platform/streams.h"

namespace varnex::test {

QByteArray SaveStream(TPropList& list, bool binary, bool saveAll)
{
    TMemoryStream stream;
    {
        // The filer lives in its own scope and is destroyed before ToByteArray reads the stream.
        TFlexFiler filer(stream);
        if (binary)
            filer.SetBinaryMode(true);
        list.SaveToFiler(filer, 0, saveAll);
        filer.SetBinaryMode(false);
    }
    return stream.ToByteArray();
}

QStringList SaveTextLines(TPropList& list, bool saveAll, int indent)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        list.SaveToFiler(filer, indent, saveAll);
    }
    QString text = QString::fromUtf8(stream.ToByteArray());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The closing CRLF leaves an empty last entry, which is dropped. An empty save splits into a
    // single empty string, so it ends up as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void LoadStream(TPropList& list, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    list.BeginLoading();
    QString line;
    for (;;) {
        // ReadLine's result is checked only after the line is handled, so a non-empty line left by
        // the final call is still loaded. Empty lines are skipped.
        const bool more = filer.ReadLine(line);
        if (!line.isEmpty())
            list.LoadProperty(filer, line);
        if (!more)
            break;
    }
    list.EndLoadSave();
}

// Making the property complex makes it save as a property block rather than as a value line.
TInnerTestProp::TInnerTestProp() { SetPropType(ptComplex); }

const TPublishedProps* TInnerTestProp::Published() const
{
    static const TPublishedProps table = [] {
        TPublishedProps t;
        auto size = PublishAccessors("Size", pkInteger, &TInnerTestProp::GetSize, &TInnerTestProp::SetSize);
        // With a Default set, Size is written only when it differs, unless everything is saved.
        size.Default = 8000;
        t.push_back(size);
        auto title = PublishField("Title", pkString, &TInnerTestProp::Title);
        // Title has no default. It is stored only when non-empty.
        title.Stored = [](const TCustomProp& p) { return !static_cast<const TInnerTestProp&>(p).Title.isEmpty(); };
        t.push_back(title);
        return t;
    }();
    return &table;
}

TOuterTestProp::TOuterTestProp() { SetPropType(ptComplex); }

const TPublishedProps* TOuterTestProp::Published() const
{
    static const TPublishedProps table = [] {
        TPublishedProps t;
        auto width = PublishField("Width", pkInteger, &TOuterTestProp::Width);
        width.Default = 1000;
        t.push_back(width);
        auto visible = PublishField("Visible", pkBoolean, &TOuterTestProp::Visible);
        // The boolean default of 1 means true.
        visible.Default = 1;
        t.push_back(visible);
        auto method = PublishField("Method", pkEnum, &TOuterTestProp::Method);
        // Item positions give the stored numbers: bmHatch is 0, bmGradient 1, bmBitmap 2. For the
        // Options set, item i is bit i.
        method.Items = QStringList{"bmHatch", "bmGradient", "bmBitmap"};
        method.Default = 0;
        t.push_back(method);
        auto options = PublishField("Options", pkSet, &TOuterTestProp::Options);
        options.Items = QStringList{"fsBold", "fsItalic", "fsUnderline"};
        options.Default = 0;
        t.push_back(options);
        auto mask = PublishField("Mask", pkLongWord, &TOuterTestProp::Mask);
        mask.Default = 0;
        t.push_back(mask);
        auto ratio = PublishField("Ratio", pkFloat, &TOuterTestProp::Ratio);
        ratio.Stored = [](const TCustomProp& p) { return static_cast<const TOuterTestProp&>(p).Ratio != 0; };
        t.push_back(ratio);
        auto caption = PublishField("Caption", pkString, &TOuterTestProp::Caption);
        caption.Stored = [](const TCustomProp& p) { return !static_cast<const TOuterTestProp&>(p).Caption.isEmpty(); };
        t.push_back(caption);
        auto data = PublishField("Data", pkData, &TOuterTestProp::Data);
        data.Stored = [](const TCustomProp& p) { return !static_cast<const TOuterTestProp&>(p).Data.isEmpty(); };
        t.push_back(data);
        // Inner is published as an object, so it is written as a nested block.
        t.push_back(PublishObject("Inner", &TOuterTestProp::Inner));
        return t;
    }();
    return &table;
}

} // namespace varnex::test
