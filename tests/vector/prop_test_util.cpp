#include "prop_test_util.h"

#include "platform/streams.h"

namespace varnex::test {

QByteArray SaveStream(TPropList& list, bool binary, bool saveAll)
{
    TMemoryStream stream;
    {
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
        const bool more = filer.ReadLine(line);
        if (!line.isEmpty())
            list.LoadProperty(filer, line);
        if (!more)
            break;
    }
    list.EndLoadSave();
}

TInnerTestProp::TInnerTestProp(TPropList* owner, const QString& name) : TCustomProp(owner, name)
{
    SetPropType(ptComplex);
}

const TPublishedProps* TInnerTestProp::Published() const
{
    static const TPublishedProps table = [] {
        TPublishedProps t;
        TPublishedProp size;
        size.Name = "Size";
        size.Kind = pkInteger;
        size.Default = 8000;
        size.Get = [](const TCustomProp& p) { return TVariant(static_cast<const TInnerTestProp&>(p).Size); };
        size.Set = [](TCustomProp& p, const TVariant& v) {
            auto& self = static_cast<TInnerTestProp&>(p);
            if (self.Size == v.AsInt64().value_or(0) || self.IsReadOnly())
                return;
            self.DoBeforeChanged();
            self.Size = static_cast<int32_t>(*v.AsInt64());
            self.DoChanged();
        };
        t.push_back(size);
        TPublishedProp title;
        title.Name = "Title";
        title.Kind = pkString;
        title.Stored = [](const TCustomProp& p) { return !static_cast<const TInnerTestProp&>(p).Title.isEmpty(); };
        title.Get = [](const TCustomProp& p) { return TVariant(static_cast<const TInnerTestProp&>(p).Title); };
        title.Set = [](TCustomProp& p, const TVariant& v) {
            auto& self = static_cast<TInnerTestProp&>(p);
            if (self.Title == v.AsString() || self.IsReadOnly())
                return;
            self.DoBeforeChanged();
            self.Title = v.AsString();
            self.DoChanged();
        };
        t.push_back(title);
        return t;
    }();
    return &table;
}

TOuterTestProp::TOuterTestProp(TPropList* owner, const QString& name) : TCustomProp(owner, name)
{
    SetPropType(ptComplex);
}

namespace {
template <class F>
TPublishedProp Sub(const char* name, TPublishedKind kind, F field)
{
    TPublishedProp p;
    p.Name = QString::fromLatin1(name);
    p.Kind = kind;
    p.Get = [field](const TCustomProp& prop) {
        const auto& self = static_cast<const TOuterTestProp&>(prop);
        using T = std::decay_t<decltype(self.*field)>;
        if constexpr (std::is_same_v<T, int64_t>)
            return TVariant::Int64(self.*field);
        else if constexpr (std::is_same_v<T, uint32_t>)
            return TVariant::LongWord(self.*field);
        else
            return TVariant(self.*field);
    };
    p.Set = [field](TCustomProp& prop, const TVariant& v) {
        auto& self = static_cast<TOuterTestProp&>(prop);
        using T = std::decay_t<decltype(self.*field)>;
        T value{};
        if constexpr (std::is_same_v<T, bool>)
            value = v.AsBoolean();
        else if constexpr (std::is_integral_v<T>)
            value = static_cast<T>(v.AsInt64().value_or(0));
        else if constexpr (std::is_same_v<T, double>)
            value = v.AsDouble().value_or(0);
        else if constexpr (std::is_same_v<T, QString>)
            value = v.AsString();
        else
            value = v.AsByteArray();
        self.Change(self.*field, value);
    };
    return p;
}
} // namespace

const TPublishedProps* TOuterTestProp::Published() const
{
    static const TPublishedProps table = [] {
        TPublishedProps t;
        auto width = Sub("Width", pkInteger, &TOuterTestProp::Width);
        width.Default = 1000;
        t.push_back(width);
        auto visible = Sub("Visible", pkBoolean, &TOuterTestProp::Visible);
        visible.Default = 1;
        t.push_back(visible);
        auto method = Sub("Method", pkEnum, &TOuterTestProp::Method);
        method.Items = QStringList{"bmHatch", "bmGradient", "bmBitmap"};
        method.Default = 0;
        t.push_back(method);
        auto options = Sub("Options", pkSet, &TOuterTestProp::Options);
        options.Items = QStringList{"fsBold", "fsItalic", "fsUnderline"};
        options.Default = 0;
        t.push_back(options);
        auto mask = Sub("Mask", pkLongWord, &TOuterTestProp::Mask);
        mask.Default = 0;
        t.push_back(mask);
        auto ratio = Sub("Ratio", pkFloat, &TOuterTestProp::Ratio);
        ratio.Stored = [](const TCustomProp& p) { return static_cast<const TOuterTestProp&>(p).Ratio != 0; };
        t.push_back(ratio);
        auto caption = Sub("Caption", pkString, &TOuterTestProp::Caption);
        caption.Stored = [](const TCustomProp& p) { return !static_cast<const TOuterTestProp&>(p).Caption.isEmpty(); };
        t.push_back(caption);
        auto data = Sub("Data", pkData, &TOuterTestProp::Data);
        data.Stored = [](const TCustomProp& p) { return !static_cast<const TOuterTestProp&>(p).Data.isEmpty(); };
        t.push_back(data);
        TPublishedProp inner;
        inner.Name = "Inner";
        inner.Kind = pkComplex;
        inner.Object = [](const TCustomProp& p) -> TCustomProp* {
            return const_cast<TInnerTestProp*>(&static_cast<const TOuterTestProp&>(p).Inner);
        };
        t.push_back(inner);
        return t;
    }();
    return &table;
}

} // namespace varnex::test
