/*
 * Implements the simple property kinds on top of TCustomProp. Every SetPropValue and GetPropValue
 * handles the unnamed value itself and passes a named one to its parent class. Most setters return
 * early when the value is unchanged or the property is read-only, and otherwise make the write
 * inside ApplyChange. Scaled integers are shown and entered in thousandths through
 * ThousandthsToInt. TBoolProp is an enumeration over a shared list of two items, and some kinds
 * can be redirected through OnGetValue hooks, linked integers or data events.
 */
#include "vector/value_props.h"

#include "platform/exceptions.h"
#include "platform/float_text.h"
#include "platform/win_math.h"

#include <cmath>
#include <limits>

namespace varnex {

namespace {

// Text in thousandths ("1.5") to the integer it stands for (1500), rounded half
// to even; raises EConvertError when not a number or out of range.
int64_t ThousandthsToInt(const QString& text, int64_t low, int64_t high)
{
    // For example, "1.5" gives 1500.0.
    const double v = ParseInvariantFloatOrThrow(text) * 1000.0;
    if (std::isnan(v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // The range is checked before rounding, so a double far outside int64 is never rounded. Such a
    // value gets 0 and is rejected by the checks that follow.
    const int64_t r = v < static_cast<double>(low) - 0.5 || v > static_cast<double>(high) + 0.5 ? 0 : Round(v);
    // For the int32 maximum the message shows "2147483.647".
    const auto shown = [](int64_t bound) { return QString::asprintf("%.3f", static_cast<double>(bound) / 1000.0); };
    // Rounding a value up to 0.5 past a bound can step over it, so the rounded result is checked
    // as well as the double.
    if (v > static_cast<double>(high) + 0.5 || r > high)
        throw EConvertError(QStringLiteral("'%1' is too large for this property: at most %2").arg(text, shown(high)));
    if (v < static_cast<double>(low) - 0.5 || r < low)
        throw EConvertError(QStringLiteral("'%1' is too small for this property: at least %2").arg(text, shown(low)));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// TEnumProp

TEnumProp::TEnumProp() { Enumeration = true; }

void TEnumProp::AddItem(const QString& name)
{
    // The shared list is copied before the first append, so the static list that other properties
    // use is never changed.
    if (FSharedItems) {
        FItems = *FSharedItems;
        FSharedItems = nullptr;
    }
    FItems.append(name);
}

void TEnumProp::SetEnumIndex(int32_t index)
{
    // An equal index or a read-only property produces no change at all.
    if (index == EnumIndex() || IsReadOnly())
        return;
    ApplyChange([&] {
        // Both the linked integer and the own field are written, so EnumIndex returns the new
        // index whether or not a link is set.
        if (LinkedIndex)
            *LinkedIndex = index;
        FEnumIndex = index;
    });
}

QString TEnumProp::GetDisplayValue()
{
    const QStringList& items = Items();
    const int32_t index = EnumIndex();
    if (index < 0 || index >= items.size())
        return QString();
    return items[index];
}

void TEnumProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        // A named sub-value is handled by the base class.
        TCustomProp::SetPropValue(name, value);
        return;
    }
    const QString text = VarToStr(value);
    const QStringList& items = Items();
    // Letter case is folded one unit at a time: only an item of the text's
    // length can match, and one spelled as the text needs no folding.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].size() == text.size() && (items[i] == text || items[i].compare(text, Qt::CaseInsensitive) == 0)) {
            SetEnumIndex(i);
            return;
        }
}

TVariant TEnumProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    const QStringList& items = Items();
    const int32_t index = EnumIndex();
    if (index < 0 || index >= items.size())
        return TVariant(); // nothing to write for an index that names no item
    return TVariant(items[index]);
}

// The list receives a copy of the items, whether they are shared or the property's own.
void TEnumProp::GetEnumList(QStringList& list) { list = Items(); }

// ---------------------------------------------------------------------------
// TBoolProp

TBoolProp::TBoolProp()
{
    // Every Boolean shares one list of items: an object holds several.
    static const QStringList items{QStringLiteral("Нет"), QStringLiteral("Да")};
    // Items start empty and point at the static list; a later AddItem copies it first.
    ShareItems(&items);
}

void TBoolProp::SetPropValue(const QString& name, const TVariant& value)
{
    // Any other value, including text, is matched against the item names, so index 1 stands for
    // true.
    if (name.isEmpty() && value.VarType() == varBoolean)
        SetEnumIndex(value.AsBoolean() ? 1 : 0); // an exact Boolean
    else
        TEnumProp::SetPropValue(name, value);
}

TVariant TBoolProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TEnumProp::GetPropValue(name);
    // The Boolean is returned, not the item name that TEnumProp would return.
    return TVariant(GetValue());
}

// ---------------------------------------------------------------------------
// TIntProp

TIntProp::TIntProp() {}

int32_t TIntProp::HookedValue()
{
    // A hook that does not assign its argument yields 0.
    int32_t v = 0;
    OnGetValue(this, v);
    return v;
}

void TIntProp::SetValue(int32_t value)
{
    // The test compares against the stored or linked value, not the value from OnGetValue.
    const int32_t current = LinkedValue ? *LinkedValue : FValue;
    if (value == current || IsReadOnly())
        return;
    ApplyChange([&] {
        if (LinkedValue)
            *LinkedValue = value;
        FValue = value;
    });
}

QString TIntProp::GetDisplayValue()
{
    if (HasStyle(psScaled))
        return QString::asprintf("%.3f", GetValue() / 1000.0);
    return QString::number(GetValue());
}

void TIntProp::SetDisplayValue(const QString& text)
{
    if (HasStyle(psScaled)) {
        // The text is checked against the full int32 range, so "2147483.648" raises EConvertError.
        const int64_t v =
            ThousandthsToInt(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        // The new value goes through SetPropValue, so any override of it sees the entry.
        SetPropValue(QString(), TVariant(static_cast<int32_t>(v)));
    } else {
        TCustomProp::SetDisplayValue(text);
    }
}

void TIntProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    SetValue(VarAsInteger(value));
}

TVariant TIntProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    return TVariant(GetValue());
}

// ---------------------------------------------------------------------------
// TLongWordProp

TLongWordProp::TLongWordProp() {}

void TLongWordProp::SetValue(uint32_t value)
{
    if (value == FValue || IsReadOnly())
        return;
    ApplyChange([&] { FValue = value; });
}

QString TLongWordProp::GetDisplayValue()
{
    if (HasStyle(psScaled))
        return QString::asprintf("%.3f", FValue / 1000.0);
    return QString::number(FValue);
}

void TLongWordProp::SetDisplayValue(const QString& text)
{
    if (HasStyle(psScaled)) {
        // The range starts at 0, so "-0.0004" rounds to 0 and is accepted, while "-0.001" is
        // rejected as too small.
        const int64_t v = ThousandthsToInt(text, 0, std::numeric_limits<uint32_t>::max());
        SetPropValue(QString(), TVariant::LongWord(static_cast<uint32_t>(v)));
    } else {
        TCustomProp::SetDisplayValue(text);
    }
}

void TLongWordProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    SetValue(VarAsLongWord(value));
}

TVariant TLongWordProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    return TVariant::LongWord(FValue);
}

// ---------------------------------------------------------------------------
// TDoubleProp

TDoubleProp::TDoubleProp() {}

void TDoubleProp::SetValue(double value)
{
    // A NaN is dropped without a change and without an error.
    if (std::isnan(value) || value == FValue || IsReadOnly())
        return;
    ApplyChange([&] { FValue = value; });
}

QString TDoubleProp::GetDisplayValue() { return FormatInvariantFloat(FValue); }

void TDoubleProp::SetDisplayValue(const QString& text)
{
    // The parsed number arrives as a float variant, so SetPropValue takes its IsFloat branch.
    SetPropValue(QString(), TVariant(ParseInvariantFloatOrThrow(text)));
}

void TDoubleProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    if (value.IsFloat()) {
        SetValue(VarAsDouble(value));
        return;
    }
    // No property holds NaN, so none is ever written: a "NAN" read back is
    // damage, refused as any other text that is no number.
    const QString text = VarToStr(value);
    const double parsed = ParseInvariantFloatOrThrow(text);
    if (std::isnan(parsed))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    SetValue(parsed);
}

TVariant TDoubleProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    return TVariant(FValue);
}

// ---------------------------------------------------------------------------
// TStrProp

TStrProp::TStrProp() {}

void TStrProp::SetValue(const QString& value)
{
    // The test compares against the stored value, even when OnGetValue supplies a different one.
    if (value == FValue || IsReadOnly())
        return;
    ApplyChange([&] { FValue = value; });
}

QString TStrProp::GetValue()
{
    // When set, the hook replaces the stored value for every reader, including GetDisplayValue and
    // GetPropValue.
    if (OnGetValue) {
        QString v;
        OnGetValue(this, v);
        return v;
    }
    return FValue;
}

QString TStrProp::GetDisplayValue() { return GetValue(); }

void TStrProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    SetValue(VarToStr(value));
}

TVariant TStrProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    return TVariant(GetValue());
}

// ---------------------------------------------------------------------------
// TStrListProp

TStrListProp::TStrListProp() { SetPropType(ptStrList); }

QString TStrListProp::GetText() const { return FLines.join(QStringLiteral("\r\n")); }

void TStrListProp::SetText(const QString& text)
{
    if (IsReadOnly())
        return;
    ApplyChange([&] {
        FLines.clear();
        // Lines end at CR LF, CR or LF; a break after the last line adds no empty line.
        qsizetype start = 0;
        const qsizetype n = text.size();
        qsizetype i = 0;
        // "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "" and "b".
        while (i < n) {
            const char16_t c = text[i].unicode();
            if (c == u'\r' || c == u'\n') {
                FLines.append(text.mid(start, i - start));
                ++i;
                if (c == u'\r' && i < n && text[i] == u'\n')
                    ++i;
                start = i;
            } else {
                ++i;
            }
        }
        if (start < n)
            FLines.append(text.mid(start));
    });
}

// A fixed marker is shown in place of the lines.
QString TStrListProp::GetDisplayValue() { return QStringLiteral("----->"); }

void TStrListProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    // An empty or null value clears the lines and a string array replaces them. A value of any
    // other type is ignored.
    if (value.IsEmptyOrNull()) {
        if (IsReadOnly())
            return;
        ApplyChange([&] { FLines.clear(); });
    } else if (value.VarType() == varStringArray) {
        if (IsReadOnly())
            return;
        ApplyChange([&] { FLines = value.AsStringArray(); });
    }
}

TVariant TStrListProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    // A property with no lines returns an empty variant.
    if (FLines.isEmpty())
        return TVariant();
    return TVariant(FLines);
}

// ---------------------------------------------------------------------------
// TDataProp

TDataProp::TDataProp()
{
    SetPropType(ptHexData);
    // Data is kept out of the visible properties.
    ExcludeStyle(psVisible);
}

QString TDataProp::GetDisplayValue() { return QStringLiteral("(Data)"); }

void TDataProp::SetPropValue(const QString& name, const TVariant& value)
{
    if (!name.isEmpty()) {
        TCustomProp::SetPropValue(name, value);
        return;
    }
    // Without a handler the value is dropped.
    if (OnSetData)
        OnSetData(this, value);
}

TVariant TDataProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TCustomProp::GetPropValue(name);
    TVariant v;
    // Without a handler the result is an empty variant.
    if (OnGetData)
        OnGetData(this, v);
    return v;
}

} // namespace varnex
