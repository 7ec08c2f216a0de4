/*
 * Tests the typed properties of a TPropList: integer, unsigned, double, boolean, enumeration,
 * string, string list and binary data. TEventLog counts the list's before- and after-change
 * events, which show whether a set counted as a change. TDataHolder keeps binary data outside the
 * property, reached only through its get and set handlers. KindCases pairs a constructor with edge
 * values per kind for the round trip through the text and binary stream forms. The other tests
 * cover text layout, display and entry parsing, read-only rules and computed values.
 */
#include "platform/exceptions.h"
#include "prop_test_util.h"

#include <functional>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Counts the change notifications of a list.
struct TEventLog {
    int Before = 0;
    int After = 0;
    // Assigning replaces any handlers the list had; the log must outlive the list's use of them,
    // as they capture this.
    explicit TEventLog(TPropList& list)
    {
        list.OnPropBeforeChanged = [this](TPropList*, TCustomProp*) { ++Before; };
        list.OnPropChanged = [this](TPropList*, TCustomProp*) { ++After; };
    }
};

// Binary data held outside the property, as owners keep it.
struct TDataHolder {
    QByteArray Bytes;
    void Attach(TDataProp* p)
    {
        p->OnGetData = [this](TDataProp*, TVariant& v) {
            // Empty bytes leave v untouched, so a blob that is empty reads back as an empty
            // variant rather than an empty array.
            if (!Bytes.isEmpty())
                v = TVariant(Bytes);
        };
        p->OnSetData = [this](TDataProp*, const TVariant& v) { Bytes = v.AsByteArray(); };
    }
};

// A kind, a way to create it in a list under the name "P", and values to carry.
struct TKindCase {
    const char* Label;
    std::function<TCustomProp*(TPropList&, TDataHolder&)> Create;
    std::vector<TVariant> Values;
};

// Values sit at edges: 32-bit limits, unsigned values at and above the sign bit, and tiny and huge
// doubles. Strings carry quotes, brackets, outer spaces, tabs, line breaks and Cyrillic, and list
// entries hold brackets and quotes. Blobs of 32 and 33 bytes fall either side of the 32 bytes per
// text line, plus one of 1000 zero bytes.
std::vector<TKindCase> KindCases()
{
    return {
        {"int", [](TPropList& l, TDataHolder&) { return l.Add<TIntProp>("P"); },
            {TVariant(-7), TVariant(1), TVariant(INT32_MAX), TVariant(INT32_MIN), TVariant(123456)}},
        {"longword", [](TPropList& l, TDataHolder&) { return l.Add<TLongWordProp>("P"); },
            {TVariant::LongWord(4294967295u), TVariant::LongWord(2147483648u), TVariant::LongWord(5)}},
        {"double", [](TPropList& l, TDataHolder&) { return l.Add<TDoubleProp>("P"); },
            {TVariant(2.5), TVariant(-0.1), TVariant(1e-7), TVariant(1e20), TVariant(123456.789)}},
        {"bool", [](TPropList& l, TDataHolder&) { return l.Add<TBoolProp>("P"); }, {TVariant(true)}},
        {"enum",
            [](TPropList& l, TDataHolder&) {
                auto* p = l.Add<TEnumProp>("P");
                p->AddItem("Медь");
                p->AddItem("Алюминий");
                p->AddItem("(special) item");
                return p;
            },
            {TVariant("Алюминий"), TVariant("(special) item")}},
        {"string", [](TPropList& l, TDataHolder&) { return l.Add<TStrProp>("P"); },
            {TVariant("plain"), TVariant("(x"), TVariant("{x"), TVariant("a b"), TVariant("a'b"), TVariant("'"),
                TVariant("Кириллица и пробел"), TVariant(" lead"), TVariant("tail "), TVariant("tab\there"),
                TVariant("line1\r\nline2"), TVariant("a\nb\rc"), TVariant("x = y"), TVariant("end"),
                TVariant("property X"), TVariant("15"), TVariant("Да")}},
        {"strlist", [](TPropList& l, TDataHolder&) { return l.Add<TStrListProp>("P"); },
            {TVariant(QStringList{"a"}), TVariant(QStringList{"a b", "(c)", "'q'", " x )", "", "Юникод"}),
                TVariant(QStringList{"a\nb", "c\r\nd )"})}},
        {"data",
            [](TPropList& l, TDataHolder& h) {
                auto* p = l.Add<TDataProp>("P");
                h.Attach(p);
                return p;
            },
            {TVariant(QByteArray("\x01", 1)), TVariant(QByteArray(32, '\xAB')), TVariant(QByteArray(33, '\x7F')),
                TVariant(QByteArray(1000, '\0'))}},
    };
}

} // namespace

// Every kind's value survives a save and load in the text and the binary form.
TEST(ValueProps, StreamRoundTripOfEveryKindInBothForms)
{
    for (const TKindCase& kind : KindCases()) {
        for (const TVariant& value : kind.Values) {
            for (const bool binary : {false, true}) {
                // The trace names a blob by its size and a string list by its entries joined with
                // |, keeping failures readable.
                SCOPED_TRACE(std::string(kind.Label) + (binary ? " binary " : " text ") +
                             VarToStr(value.VarType() == varByteArray
                                          ? TVariant(static_cast<int32_t>(value.AsByteArray().size()))
                                      : value.VarType() == varStringArray ? TVariant(value.AsStringArray().join('|'))
                                                                          : value)
                                 .toStdString());
                TPropList source;
                TDataHolder sourceData;
                TCustomProp* p = kind.Create(source, sourceData);
                p->SetPropValue(QString(), value);
                // The expectation is what the source reports after the set, not the value passed
                // in, so only the stream is tested and not the conversion on entry.
                const TVariant stored = p->GetPropValue(QString());

                TPropList target;
                TDataHolder targetData;
                TCustomProp* q = kind.Create(target, targetData);
                LoadStream(target, SaveStream(source, binary));
                EXPECT_EQ(q->GetPropValue(QString()), stored);
            }
        }
    }
}

TEST(ValueProps, TextFormOfEachKind)
{
    TPropList list;
    TDataHolder data;
    (list.Add<TIntProp>("I"))->SetValue(-12);
    (list.Add<TLongWordProp>("U"))->SetValue(4294967295u);
    (list.Add<TDoubleProp>("D"))->SetValue(2.5);
    (list.Add<TBoolProp>("B"))->SetValue(true);
    (list.Add<TBoolProp>("B0"))->SetValue(false);
    (list.Add<TStrProp>("S"))->SetValue("(x");
    list.Add<TStrProp>("Empty");
    (list.Add<TStrProp>("Ru"))->SetValue("Медь");
    auto* lines = list.Add<TStrListProp>("L");
    lines->SetText("one\r\ntwo");
    list.Add<TStrListProp>("L0");
    auto* d = list.Add<TDataProp>("H");
    data.Attach(d);
    QByteArray bytes;
    for (int i = 0; i < 33; ++i)
        bytes.append(static_cast<char>(i));
    data.Bytes = bytes;

    // Each property gives one name = value line. Booleans appear as their item names, a string
    // starting with ( is quoted, and an empty string leaves nothing after the equals sign. A list
    // goes in brackets with one quoted entry per line and ) closing the last; an empty list is (
    // ). Data is upper-case hex in braces, 32 bytes per line, so the 33rd byte, 32, is written
    // alone as 20.
    const QStringList expected{
        "I = -12",
        "U = 4294967295",
        "D = 2.5",
        "B = Да",
        "B0 = Нет",
        "S = '(x'",
        "Empty = ",
        "Ru = Медь",
        "L = (",
        "  'one'",
        "  'two' )",
        "L0 = ( )",
        "H = {",
        "  000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
        "  20 }",
    };
    EXPECT_EQ(SaveTextLines(list), expected);
}

TEST(ValueProps, ScaledIntegerDisplayAndEntry)
{
    TPropList list;
    TEventLog log(list);
    auto* p = list.Add<TIntProp>("Left");
    p->SetStyle(p->Style() | psScaled);
    p->SetValue(1500);
    // psScaled shows the stored value divided by 1000 with three decimals, so 1500 is 1.500.
    // Entered text is read with a dot and multiplied back, so -2.25 gives -2250 and 2147483.647
    // reaches INT32_MAX exactly.
    EXPECT_EQ(p->GetDisplayValue(), "1.500");
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"1.5", 1500}, {"0.0004", 0}, {"-2.25", -2250}, {"0.0025", 2}, {"2147483.647", INT32_MAX}};
    for (const auto& c : cases) {
        p->SetDisplayValue(QString::fromLatin1(c.text));
        EXPECT_EQ(p->GetValue(), c.expected) << c.text;
    }
    // Not a number, or beyond the 32-bit range: an error, the value and events untouched.
    p->SetValue(777);
    const int before = log.Before;
    // Each entry is refused: not a number, 3000000 × 1000 beyond 32 bits, a comma for the decimal,
    // and one below INT32_MIN.
    for (const char* bad : {"abc", "3000000", "1,5", "-2147483.649"}) {
        EXPECT_THROW(p->SetDisplayValue(QString::fromLatin1(bad)), EConvertError) << bad;
        EXPECT_EQ(p->GetValue(), 777);
    }
    EXPECT_EQ(log.Before, before);
}

TEST(ValueProps, IntegerLinkedAndComputed)
{
    TPropList list;
    auto* p = list.Add<TIntProp>("X");
    int32_t outside = 5;
    // With LinkedValue set, reads and writes go to the outside variable, so changes made there
    // show at once.
    p->LinkedValue = &outside;
    EXPECT_EQ(p->GetValue(), 5);
    p->SetValue(9);
    EXPECT_EQ(outside, 9);
    outside = 11;
    EXPECT_EQ(p->GetPropValue(QString()), TVariant(11));
    p->OnGetValue = [](TIntProp*, int32_t& v) { v += 100; };
    EXPECT_EQ(p->GetValue(), 100); // computed from 0
    // The comparison uses the stored value, not the computed one.
    TEventLog log(list);
    // outside still holds 11, so setting 11 is no change even though GetValue now reports 100.
    p->SetValue(11);
    EXPECT_EQ(log.Before, 0);
    EXPECT_THROW(p->SetDisplayValue("12a"), EConvertError);
}

TEST(ValueProps, DoubleTakesTextWithDotAndRefusesNaN)
{
    TPropList list;
    TEventLog log(list);
    auto* p = list.Add<TDoubleProp>("R");
    p->SetDisplayValue("2.5");
    EXPECT_EQ(p->GetValue(), 2.5);
    // 12500 as currency becomes 1.25, a factor of 10000; an integer variant is converted to 3.0.
    p->SetPropValue(QString(), TVariant::Currency(12500));
    EXPECT_EQ(p->GetValue(), 1.25);
    p->SetPropValue(QString(), TVariant(3));
    EXPECT_EQ(p->GetValue(), 3.0);
    EXPECT_EQ(log.Before, 3);
    // Setting the same 3.0 is no change and NaN is refused, so the count stays at three and the
    // value at 3.0.
    p->SetValue(3.0);
    p->SetValue(std::nan(""));
    EXPECT_EQ(log.Before, 3);
    EXPECT_EQ(p->GetValue(), 3.0);
    // A comma decimal is refused; 3.0 is shown without decimals.
    EXPECT_THROW(p->SetDisplayValue("2,5"), EConvertError);
    EXPECT_EQ(p->GetDisplayValue(), "3");
}

TEST(ValueProps, EnumerationByNameAndIndex)
{
    TPropList list;
    TEventLog log(list);
    auto* p = list.Add<TEnumProp>("Material");
    p->AddItem("Медь");
    p->AddItem("Алюминий");
    EXPECT_TRUE(p->Enumeration);
    // Names match regardless of case, so the upper-case spelling selects index 1. An unknown name
    // leaves the index unchanged and raises no event, so only one change is logged.
    p->SetPropValue(QString(), TVariant("АЛЮМИНИЙ"));
    EXPECT_EQ(p->EnumIndex(), 1);
    p->SetDisplayValue("unknown");
    EXPECT_EQ(p->EnumIndex(), 1);
    EXPECT_EQ(log.Before, 1);
    QStringList items;
    p->GetEnumList(items);
    EXPECT_EQ(items, (QStringList{"Медь", "Алюминий"}));
}

// An index that names no item shows nothing and writes nothing; the document
// stays savable.
TEST(ValueProps, EnumerationIndexOutOfRangeKeepsTheDocumentSavable)
{
    TPropList list;
    auto* p = list.Add<TEnumProp>("Material");
    p->AddItem("Медь");
    (list.Add<TIntProp>("After"))->SetValue(3);
    p->SetEnumIndex(5);
    EXPECT_EQ(p->GetDisplayValue(), "");
    EXPECT_TRUE(p->GetPropValue(QString()).IsEmpty());
    // Only After is written: the enumeration with no valid item is left out of the text.
    EXPECT_EQ(SaveTextLines(list), QStringList{"After = 3"});
    p->SetEnumIndex(-1);
    EXPECT_NO_THROW(SaveStream(list, true));
}

TEST(ValueProps, BooleanFromWordsAndValues)
{
    TPropList list;
    auto* p = list.Add<TBoolProp>("Visible");
    p->SetPropValue(QString(), TVariant("Да"));
    EXPECT_TRUE(p->GetValue());
    p->SetPropValue(QString(), TVariant(false));
    EXPECT_EQ(p->EnumIndex(), 0);
    p->SetPropValue(QString(), TVariant("True")); // not an item name
    EXPECT_FALSE(p->GetValue());
    EXPECT_EQ(p->GetPropValue(QString()), TVariant(false));
    EXPECT_EQ(p->GetDisplayValue(), "Нет");
}

// Booleans share their items; an item added to one is its own.
TEST(ValueProps, BooleanItemsAddedToOneStayWithIt)
{
    TPropList list;
    auto* a = list.Add<TBoolProp>("A");
    auto* b = list.Add<TBoolProp>("B");
    // AddItem on a changes only a's items: b and a new C keep the two shared ones, and a's third
    // item is matched regardless of case.
    a->AddItem("Может быть");
    EXPECT_EQ(a->Items(), QStringList({"Нет", "Да", "Может быть"}));
    EXPECT_EQ(b->Items(), QStringList({"Нет", "Да"}));
    EXPECT_EQ(list.Add<TBoolProp>("C")->GetItemCount(), 2);
    a->SetPropValue(QString(), TVariant("может быть"));
    EXPECT_EQ(a->EnumIndex(), 2);
    EXPECT_EQ(a->GetDisplayValue(), "Может быть");
    b->SetPropValue(QString(), TVariant("Может быть")); // no such item here
    EXPECT_EQ(b->EnumIndex(), 0);
    QStringList shown;
    b->GetEnumList(shown);
    EXPECT_EQ(shown, QStringList({"Нет", "Да"}));
}

TEST(ValueProps, StringIsCaseSensitiveAndComputed)
{
    TPropList list;
    TEventLog log(list);
    auto* p = list.Add<TStrProp>("Name");
    // Comparison is case-sensitive: the repeated abc raises no event but ABC does, so two in all.
    p->SetValue("abc");
    p->SetValue("abc");
    p->SetValue("ABC");
    EXPECT_EQ(log.Before, 2);
    // The handler's value starts empty rather than from the stored ABC, so only x is shown.
    p->OnGetValue = [](TStrProp*, QString& v) { v += "x"; };
    EXPECT_EQ(p->GetDisplayValue(), "x");
}

TEST(ValueProps, StringListChanges)
{
    TPropList list;
    TEventLog log(list);
    auto* p = list.Add<TStrListProp>("Hint");
    EXPECT_TRUE(p->GetPropValue(QString()).IsEmpty());
    p->SetPropValue(QString(), TVariant(QStringList{"a", "b", "c"}));
    EXPECT_EQ(log.Before, 1);
    EXPECT_EQ(log.After, 1);
    EXPECT_EQ(p->GetText(), "a\r\nb\r\nc");
    p->SetPropValue(QString(), TVariant(42)); // ignored
    EXPECT_EQ(p->GetCount(), 3);
    // An empty variant clears the list and counts as a change.
    p->SetPropValue(QString(), TVariant());
    EXPECT_EQ(p->GetCount(), 0);
    EXPECT_EQ(log.After, 2);
    // Lines split at LF or CRLF, and a trailing break adds no empty line.
    p->SetText("x\ny\r\n");
    EXPECT_EQ(p->Lines(), (QStringList{"x", "y"}));
    p->SetText("x\r\ny"); // the same text still counts as a change
    EXPECT_EQ(log.After, 4);
    // The list shows a fixed marker rather than its lines.
    EXPECT_EQ(p->GetDisplayValue(), "----->");
    EXPECT_EQ((list.Add<TUserDataProp>("User"))->PropType(), ptStrList);
}

TEST(ValueProps, DataWithoutHandlersIsEmptyAndHidden)
{
    TPropList list;
    auto* p = list.Add<TDataProp>("Blob");
    // A data property starts hidden, so the list has no visible ones. Without OnSetData a set is
    // dropped. Without OnGetData it reads empty, is shown as (Data) and is saved as empty braces.
    EXPECT_FALSE(p->HasStyle(psVisible));
    EXPECT_EQ(list.GetVisibleCount(), 0);
    p->SetPropValue(QString(), TVariant(QByteArray("abc")));
    EXPECT_TRUE(p->GetPropValue(QString()).IsEmpty());
    EXPECT_EQ(p->GetDisplayValue(), "(Data)");
    EXPECT_EQ(SaveTextLines(list), QStringList{"Blob = { }"});
}

TEST(ValueProps, ReadOnlyRefusesChanges)
{
    TPropList list;
    TEventLog log(list);
    auto* i = list.Add<TIntProp>("I");
    auto* s = list.Add<TStrProp>("S");
    auto* l = list.Add<TStrListProp>("L");
    for (TCustomProp* p : std::initializer_list<TCustomProp*>{i, s, l})
        p->SetStyle(p->Style() | psReadOnly);
    // With psReadOnly, sets on all three kinds are dropped without an event.
    i->SetValue(5);
    s->SetValue("x");
    l->SetText("x");
    EXPECT_EQ(log.Before, 0);
    // The owner's event may make a property read-only too.
    i->SetStyle(i->Style() & ~psReadOnly);
    // OnPropReadOnly can force read-only even without the style, so i keeps 0.
    list.OnPropReadOnly = [](TPropList*, TCustomProp*, bool& readOnly) { readOnly = true; };
    i->SetValue(5);
    EXPECT_EQ(i->GetValue(), 0);
}

// What the inspector shows after the user enters a text, per kind.
TEST(ValueProps, DisplayAfterEntry)
{
    // Numbers are trimmed but strings keep their spaces, and -1 for a longword wraps to
    // 4294967295. A scaled longword's maximum shows three decimals, and doubles echo plain or
    // exponent form. Booleans and enum items match regardless of case and show the item's own
    // spelling.
    struct Case {
        const char* Label;
        std::function<TCustomProp*(TPropList&)> Create;
        const char* Entered;
        const char* Shown;
    } cases[] = {
        {"int", [](TPropList& l) { return l.Add<TIntProp>("P"); }, "  42 ", "42"},
        {"int", [](TPropList& l) { return l.Add<TIntProp>("P"); }, "-2147483648", "-2147483648"},
        {"longword", [](TPropList& l) { return l.Add<TLongWordProp>("P"); }, "4294967295", "4294967295"},
        {"longword", [](TPropList& l) { return l.Add<TLongWordProp>("P"); }, "-1", "4294967295"},
        {"longword scaled",
            [](TPropList& l) {
                auto* p = l.Add<TLongWordProp>("P");
                p->SetStyle(p->Style() | psScaled);
                return p;
            },
            "4294967.295", "4294967.295"},
        {"double", [](TPropList& l) { return l.Add<TDoubleProp>("P"); }, "1E-7", "1E-7"},
        {"double", [](TPropList& l) { return l.Add<TDoubleProp>("P"); }, " -0.5 ", "-0.5"},
        {"double", [](TPropList& l) { return l.Add<TDoubleProp>("P"); }, "100", "100"},
        {"bool", [](TPropList& l) { return l.Add<TBoolProp>("P"); }, "да", "Да"},
        {"enum",
            [](TPropList& l) {
                auto* p = l.Add<TEnumProp>("P");
                p->AddItem("Медь");
                p->AddItem("Алюминий");
                return p;
            },
            "алюминий", "Алюминий"},
        {"string", [](TPropList& l) { return l.Add<TStrProp>("P"); }, " x ", " x "},
    };
    // A fresh list per case keeps one entry from affecting the next.
    for (const auto& c : cases) {
        TPropList list;
        TCustomProp* p = c.Create(list);
        p->SetDisplayValue(QString::fromUtf8(c.Entered));
        EXPECT_EQ(p->GetDisplayValue(), QString::fromUtf8(c.Shown)) << c.Label << " " << c.Entered;
    }
}
