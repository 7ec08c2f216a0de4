// The property encoding of the document stream: how a property list saves its
// properties to a filer and loads them back, in the text and the binary form,
// and the property undo action, which keeps a property's stream image.

#include "vector/custom_prop.h"

#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "vector/flex_binary_data.h"
#include "vector/flex_control.h"
#include "vector/flex_filer.h"
#include "vector/flex_load_report.h"
#include "vector/prop_value.h"
#include "vector/refused_value.h"
#include "vector/text_utils.h"
#include "vector/value_props.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace varnex {

namespace {

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

QString Trimmed(const QString& s) { return TrimBlanks(s).toString(); }

QString TrimmedRight(const QString& s) { return TrimBlanksRight(s).toString(); }

// The name of a block line "property <name>": the rest of the line after the
// keyword (a name may hold blanks).
QString BlockName(const QString& line) { return Trimmed(line.mid(QStringView(fkProperty).size())); }

bool IsQuoted(QStringView s) { return s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\''); }

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Appends the bytes of the hex digits of a line (other characters are passed
// over; an odd last digit is dropped).
void AppendHex(QByteArray& out, const QString& line)
{
    int high = -1;
    for (QChar c : line) {
        const int d = HexDigit(c);
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
        } else {
            out.append(static_cast<char>(high * 16 + d));
            high = -1;
        }
    }
}

// The decimal of a plain integer text: an optional minus and one to ten digits.
std::optional<int64_t> PlainDecimal(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text[0] == u'-' ? 1 : 0;
    if (i == n || n - i > 10)
        return std::nullopt;
    int64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return text[0] == u'-' ? -v : v;
}

bool BinaryReading(const TFlexFiler& filer)
{
    return filer.Binary() && filer.BinaryData() && filer.BinaryData()->Direction() == 1;
}

// The binary coder has turned a multi-line value into queued text lines as well;
// once the typed value is taken, those lines are read past.
void SkipQueuedLines(TFlexFiler& filer, int code, const TVariant& value)
{
    int lines = 0;
    if (code == varStringArray)
        lines = static_cast<int>(value.AsStringArray().size());
    else if (code == varByteArray && !value.AsByteArray().isEmpty())
        lines = 1;
    QString line;
    for (int i = 0; i < lines; ++i)
        filer.ReadLine(line);
}

} // namespace

// ---------------------------------------------------------------------------
// Saving

void TPropList::SaveToFiler(TFlexFiler& filer, int indent, bool saveAll)
{
    BeginSaving();
    TScopeGuard end([this] { EndLoadSave(); });
    for (int i = 0; i < Count(); ++i)
        SaveProperty(filer, GetProp(i), saveAll, GetPropName(i), indent);
}

void TPropList::SaveProperty(TFlexFiler& filer, TCustomProp* prop, bool saveAll, const QString& name, int indent)
{
    if (!prop)
        return;
    if (!saveAll && (prop->HasStyle(psDontStore) || !IsStored(prop)))
        return;
    const QString propName = name.isEmpty() ? GetPropName(IndexOf(prop)) : name;
    switch (prop->PropType()) {
    case ptComplex: SaveComplex(filer, prop, saveAll, propName, indent); break;
    case ptStrList: SaveStrList(filer, propName, prop->GetPropValue(QString()).AsStringArray(), indent); break;
    case ptHexData: SaveData(filer, propName, prop->GetPropValue(QString()).AsByteArray(), indent); break;
    default: SaveSimple(filer, propName, prop->GetPropValue(QString()), false, indent); break;
    }
}

void TPropList::SaveSimple(TFlexFiler& filer, const QString& name, const TVariant& value, bool isSet, int indent)
{
    if (value.IsEmptyOrNull())
        return;
    if (value.VarType() == varStringArray) {
        SaveStrList(filer, name, value.AsStringArray(), indent);
        return;
    }
    if (value.VarType() == varByteArray) {
        SaveData(filer, name, value.AsByteArray(), indent);
        return;
    }
    if (filer.Binary()) {
        if (isSet) {
            filer.BinaryData()->WritePropValue(name, TVariant(QStringLiteral("[%1]").arg(VarToStr(value))));
            return;
        }
        switch (value.VarType()) {
        case varSmallint:
        case varInteger:
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
        case varBoolean:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varString: filer.BinaryData()->WritePropValue(name, value); break;
        default: filer.BinaryData()->WritePropValue(name, TVariant(VarToStr(value))); break;
        }
        return;
    }
    // The line is built in the filer's line buffer, sized once (a document
    // writes one per value); an integer's digits need no text of their own.
    QString text;
    char digits[24];
    qsizetype digitCount = -1;
    if (!isSet && value.VarType() != varBoolean && value.IsOrdinal())
        digitCount = std::to_chars(digits, digits + sizeof digits, *value.AsInt64()).ptr - digits;
    else if (value.VarType() == varBoolean)
        text = value.AsBoolean() ? kYes : kNo;
    else
        text = VarToStr(value);
    const bool quoted = digitCount < 0 && !isSet && ValueNeedsQuotes(text);
    const bool brackets = isSet || quoted;
    const qsizetype pad = std::max(indent, 0);
    const qsizetype valueSize = digitCount >= 0 ? digitCount : text.size();
    QString& line = filer.LineBuffer();
    line.resize(pad + name.size() + 3 + valueSize + (brackets ? 2 : 0));
    QChar* d = line.data();
    d = std::fill_n(d, pad, u' ');
    d = std::copy(name.cbegin(), name.cend(), d);
    *d++ = u' ';
    *d++ = u'=';
    *d++ = u' ';
    if (brackets)
        *d++ = isSet ? u'[' : u'\'';
    if (digitCount >= 0)
        d = std::transform(digits, digits + digitCount, d, [](char c) { return QChar(QLatin1Char(c)); });
    else
        d = std::copy(text.cbegin(), text.cend(), d);
    if (brackets)
        *d = isSet ? u']' : u'\'';
    filer.WriteLine(line);
}

void TPropList::SaveStrList(TFlexFiler& filer, const QString& name, const QStringList& lines, int indent)
{
    if (filer.Binary()) {
        filer.BinaryData()->WritePropValue(name, TVariant(lines));
        return;
    }
    const QString pad(indent, u' ');
    if (lines.isEmpty()) {
        filer.WriteLine(pad + name + QStringLiteral(" = ( )"));
        return;
    }
    filer.WriteLine(pad + name + QStringLiteral(" = ("));
    const QString inner(indent + 2, u' ');
    for (qsizetype i = 0; i < lines.size(); ++i)
        filer.WriteLine(
            inner + u'\'' + lines[i] + (i + 1 < lines.size() ? QStringLiteral("'") : QStringLiteral("' )")));
}

void TPropList::SaveData(TFlexFiler& filer, const QString& name, const QByteArray& data, int indent)
{
    if (filer.Binary()) {
        filer.BinaryData()->WritePropValue(name, varByteArray, TVariant(data));
        return;
    }
    const QString pad(indent, u' ');
    if (data.isEmpty()) {
        filer.WriteLine(pad + name + QStringLiteral(" = { }"));
        return;
    }
    filer.WriteLine(pad + name + QStringLiteral(" = {"));
    const QString inner(indent + 2, u' ');
    for (qsizetype at = 0; at < data.size(); at += 32) {
        const QByteArray hex = data.mid(at, 32).toHex().toUpper();
        QString line = inner + QString::fromLatin1(hex);
        if (at + 32 >= data.size())
            line += QStringLiteral(" }");
        filer.WriteLine(line);
    }
}

void TPropList::SaveComplex(TFlexFiler& filer, TCustomProp* prop, bool saveAll, const QString& name, int indent)
{
    // The header is written before the first sub-property that is written, so a
    // block with nothing in it leaves no trace; nested blocks ask their parents'
    // headers first.
    struct TBlock {
        TFlexFiler& Filer;
        QString Name;
        int Indent;
        TBlock* Parent;
        bool Open = false;
        void Begin()
        {
            if (Open)
                return;
            if (Parent)
                Parent->Begin();
            if (Filer.Binary())
                Filer.BinaryData()->WriteCommand(fbcComplex, 1, Name);
            else
                Filer.WriteLine(QString(Indent, u' ') + QStringLiteral("property ") + Name);
            Open = true;
        }
        void End()
        {
            if (!Open)
                return;
            if (Filer.Binary())
                Filer.BinaryData()->WriteCommand(fbcEnd);
            else
                Filer.WriteLine(QString(Indent, u' ') + QStringLiteral("end"));
        }
    };

    std::function<void(TCustomProp*, const QString&, int, TBlock*)> save =
        [&](TCustomProp* owner, const QString& blockName, int blockIndent, TBlock* parent) {
            TBlock block{filer, blockName, blockIndent, parent};
            const TPublishedProps* table = owner->Published();
            if (table) {
                for (const TPublishedProp& d : *table) {
                    if (!saveAll && !IsStored(owner, d.Name))
                        continue;
                    if (d.Kind == pkComplex) {
                        TCustomProp* sub = d.Object ? d.Object(*owner) : nullptr;
                        if (sub && sub->PropType() == ptComplex)
                            save(sub, d.Name, blockIndent + 2, &block);
                        continue;
                    }
                    const TVariant value = owner->GetPropValue(d.Name);
                    if (owner->GetPropType(d.Name) == ptHexData) {
                        block.Begin();
                        SaveData(filer, d.Name, value.AsByteArray(), blockIndent + 2);
                    } else if (!value.IsEmptyOrNull()) {
                        block.Begin();
                        SaveSimple(filer, d.Name, value, d.Kind == pkSet, blockIndent + 2);
                    }
                }
            }
            block.End();
        };
    save(prop, name, indent, nullptr);
}

// ---------------------------------------------------------------------------
// Loading

void TPropList::LoadPropertyWithRefs(TFlexFiler& filer, const QString& line, TPropRefList* refList)
{
    // The reference list is current for this one call (without the attach
    // count); a list attached for resolving stays, and values are set at once.
    if (FRefListAttachCount > 0) {
        LoadProperty(filer, line);
        return;
    }
    // A handler told of the loaded value may free this list (with its object).
    TLiveGuard alive(FLive);
    TPropRefList* const previous = FRefList;
    FRefList = refList;
    TScopeGuard restore([this, previous, &alive] {
        if (alive)
            FRefList = previous;
    });
    LoadProperty(filer, line);
}

void TPropList::LoadProperty(TFlexFiler& filer, const QString& line)
{
    if (BinaryReading(filer)) {
        TFlexBinaryData& data = *filer.BinaryData();
        if (data.Command() == fbcComplex) {
            TCustomProp* prop = GetPropByName(data.GetKeyText(0));
            if (!prop && filer.Report)
                filer.Report->UnknownProperty(data.GetKeyText(0));
            if (!prop || prop->PropType() != ptComplex)
                filer.SkipBlock();
            else
                LoadBlock(filer, prop);
            return;
        }
        if (data.Command() == fbcProperty) {
            TVariant value;
            const int code = data.ReadPropValue(value);
            // Found before the queued lines are read past (the record's keys stay).
            TCustomProp* prop = GetPropByName(data.GetKeyView(0));
            if (!prop && filer.Report)
                filer.Report->UnknownProperty(data.GetKeyText(0));
            if (code >= 0)
                SkipQueuedLines(filer, code, value);
            if (prop && TFlexBinaryData::IsCarriedValue(code, value))
                SetLoadedValue(filer, prop, QString(), value);
            return;
        }
    }
    if (IsKeywordLine(line, fkProperty)) {
        TCustomProp* prop = GetPropByName(BlockName(line));
        if (!prop && filer.Report)
            filer.Report->UnknownProperty(BlockName(line));
        if (!prop || prop->PropType() != ptComplex)
            filer.SkipBlock();
        else
            LoadBlock(filer, prop);
        return;
    }
    LoadValueLine(filer, line, nullptr);
}

bool TPropList::LoadBlock(TFlexFiler& filer, TCustomProp* prop)
{
    // The property (or this list) freed by a handler: the rest of the block is
    // read past without touching either.
    auto gone = [&filer] {
        filer.SkipBlock();
        return false;
    };

    auto subObject = [&](const QString& name) -> TCustomProp* {
        const TPublishedProp* d = prop->FindPublished(name);
        if (!d || d->Kind != pkComplex || !d->Object)
            return nullptr;
        TCustomProp* sub = d->Object(*prop);
        return sub && sub->PropType() == ptComplex ? sub : nullptr;
    };

    if (BinaryReading(filer)) {
        TFlexBinaryData& data = *filer.BinaryData();
        while (data.ReadCommandHeader()) {
            switch (data.Command()) {
            case fbcEnd: return true;
            case fbcComplex:
                if (TCustomProp* sub = subObject(data.GetKeyText(0))) {
                    if (!LoadBlock(filer, sub))
                        return gone();
                } else {
                    filer.SkipBlock();
                }
                break;
            case fbcProperty: {
                TVariant value;
                const int code = data.ReadPropValue(value);
                if (TFlexBinaryData::IsCarriedValue(code, value) &&
                    !SetLoadedValue(filer, prop, data.GetKeyText(0), value))
                    return gone();
                break;
            }
            case fbcObject: filer.SkipBlock(); break;
            default: break;
            }
        }
        return true;
    }

    QString line;
    for (;;) {
        const bool more = filer.ReadLine(line);
        if (!more && line.isEmpty())
            return true; // end of the data
        if (IsKeywordLine(line, fkEnd))
            return true;
        if (IsKeywordLine(line, fkProperty)) {
            if (TCustomProp* sub = subObject(BlockName(line))) {
                if (!LoadBlock(filer, sub))
                    return gone();
            } else {
                filer.SkipBlock();
            }
        } else if (IsKeywordLine(line, fkObject)) {
            filer.SkipBlock();
        } else if (!LoadValueLine(filer, line, prop)) {
            return gone();
        }
        if (!more)
            return true;
    }
}

bool TPropList::LoadValueLine(TFlexFiler& filer, const QString& line, TCustomProp* parent)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return true; // not a value line
    // Views into the line: only the value itself becomes a string.
    const QStringView nameView = TrimBlanks(QStringView(line).left(eq));
    const QStringView text = TrimBlanks(QStringView(line).mid(eq + 1));

    TVariant value;
    if (text.startsWith(u'(')) {
        if (!text.endsWith(u')')) {
            QStringList items;
            QString next;
            int64_t size = 0;
            for (;;) {
                const bool more = filer.ReadLine(next);
                if (!more && next.isEmpty())
                    break;
                QString item = Trimmed(next);
                size += item.size();
                if (size > TFlexFiler::MaxLineBytes)
                    ValueTooLarge(filer, nameView);
                const bool last = item.endsWith(u')');
                if (last)
                    item = TrimmedRight(item.chopped(1));
                if (IsQuoted(item))
                    items.append(item.mid(1, item.size() - 2));
                if (last || !more)
                    break;
            }
            value = TVariant(items);
        }
        // a list on one line ("( )") is no value
    } else if (text.startsWith(u'{')) {
        if (!text.endsWith(u'}')) {
            QByteArray bytes;
            QString next;
            for (;;) {
                const bool more = filer.ReadLine(next);
                if (!more && next.isEmpty())
                    break;
                QString hex = Trimmed(next);
                const bool last = hex.endsWith(u'}');
                if (last)
                    hex.chop(1);
                AppendHex(bytes, hex);
                if (bytes.size() > TFlexFiler::MaxLineBytes)
                    ValueTooLarge(filer, nameView);
                if (last || !more)
                    break;
            }
            value = TVariant(bytes);
        }
        // data on one line ("{ }") is no value
    } else if (IsQuoted(text)) {
        value = TVariant(text.mid(1, text.size() - 2).toString());
    } else if (!parent) {
        TCustomProp* prop = GetPropByName(nameView);
        if (!prop) {
            if (filer.Report)
                filer.Report->UnknownProperty(nameView.toString());
            return true;
        }
        // An integer property takes its decimal as a number (what it would
        // make of the text), without a text of its own; any other text, and
        // a number out of the property's range, goes as text.
        const TClass cls = prop->ClassType();
        if (cls == TIntProp::StaticClass() || cls == TLongWordProp::StaticClass()) {
            const int64_t low = std::numeric_limits<int32_t>::min();
            const int64_t high = cls == TIntProp::StaticClass() ? std::numeric_limits<int32_t>::max()
                                                                : std::numeric_limits<uint32_t>::max();
            if (const std::optional<int64_t> n = PlainDecimal(text); n && *n >= low && *n <= high)
                return SetValue(prop, QString(), TVariant::Int64(*n));
        }
        return SetLoadedValue(filer, prop, QString(), TVariant(text.toString()));
    } else {
        value = TVariant(text.toString());
    }

    if (parent) {
        // The table's name serves when the line spells it the same: no text of its own.
        const TPublishedProp* d = parent->FindPublished(nameView);
        if (!d) {
            if (filer.Report)
                filer.Report->UnknownProperty(nameView.toString());
            return true;
        }
        return SetLoadedValue(filer, parent, d->Name == nameView ? d->Name : nameView.toString(), value);
    }
    if (TCustomProp* prop = GetPropByName(nameView))
        return SetLoadedValue(filer, prop, QString(), value);
    if (filer.Report)
        filer.Report->UnknownProperty(nameView.toString());
    return true;
}

bool TPropList::SetLoadedValue(TFlexFiler& filer, TCustomProp* prop, const QString& name, const TVariant& value)
{
    // A value the property cannot take leaves it as it was: a document's load
    // goes on and its report names the value; any other load (a paste) ends
    // with the property and the value named.
    TLiveGuard listAlive(FLive);
    TLiveGuard propAlive(prop->FLive);
    try {
        return SetValue(prop, name, value);
    } catch (const ERefusedValue&) {
        throw;
    } catch (const EConvertError& e) {
        if (!listAlive || !propAlive)
            throw;
        QString propName = name.isEmpty() ? GetPropName(IndexOf(prop)) : name;
        QString valueText;
        try {
            valueText = VarToStr(value);
        } catch (const Exception&) {}
        if (!filer.Report)
            throw ERefusedValue(e.Message(), propName, valueText);
        QString kept;
        try {
            kept = name.isEmpty() ? prop->GetDisplayValue() : VarToStr(prop->GetPropValue(name));
        } catch (const Exception&) {}
        filer.Report->RefusedValue(propName, valueText, e.Message(), kept);
        if (auto* control = dynamic_cast<TFlexControl*>(Owner()); control && name.isEmpty())
            control->NoteUnreadValue(propName);
        return true;
    }
}

void TPropList::ValueTooLarge(TFlexFiler& filer, QStringView name)
{
    const QString text = QStringLiteral("Значение свойства «%1» длиннее %2 МБ: файл повреждён")
                             .arg(name.toString())
                             .arg(TFlexFiler::MaxLineBytes / (1024 * 1024));
    filer.ReadError(text);
    throw EReadError(text); // an override that returned
}

// ---------------------------------------------------------------------------
// TPropHistoryAction

void TPropHistoryAction::SaveRestoreState(TStream& stream, TObject* source, bool restore)
{
    auto* prop = dynamic_cast<TCustomProp*>(source);
    if (!prop || !prop->Owner())
        return;
    TPropList* list = prop->Owner();
    // Restoring may end in a handler that frees the list with its object.
    TLiveGuard listAlive(list->FLive);
    TScopeGuard restoreState([&listAlive, list, saved = list->HistoryState()] {
        if (listAlive)
            list->SetHistoryState(saved);
    });
    list->SetHistoryState(History() ? History()->State() : hsIdle);

    // The record is the property's image in the binary form, which keeps every
    // value exactly (a double to its last bit).
    TFlexFiler filer(stream, false);
    if (!restore) {
        filer.SetBinaryMode(true);
        list->SaveProperty(filer, prop, true, list->GetPropName(list->IndexOf(prop)), 0);
        filer.SetBinaryMode(false);
    } else {
        QString line;
        filer.ReadLine(line); // "flexbinary"
        if (filer.Binary() && filer.ReadLine(line))
            list->LoadProperty(filer, line);
    }
}

} // namespace varnex
