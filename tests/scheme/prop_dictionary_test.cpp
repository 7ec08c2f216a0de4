/*
 * Tests the property dictionary. The dictionary begins with a copied table of rows, each row
 * holding a caption, a description and an optional field name. Lookups go from place to caption,
 * caption to place, caption to description and unit, and field to caption, and registration
 * appends new captions after the table. Text turns the table's UTF-8 literals into QString,
 * ScriptMask reduces a text to a pattern of letter scripts so Latin and Cyrillic look-alikes can
 * be told apart, and Strings reads a TStringList back for comparison. The registration test adds
 * to the shared dictionary, so it uses captions no other test touches.
 */
#include "platform/exceptions.h"
#include "platform/string_list.h"
#include "scheme/prop_dictionary.h"
#include "scheme/vx_prop.h"
#include "scheme/vx_prop_tables.h"

#include <QCryptographicHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// The table holds char8_t literals; reinterpreting them as char is what lets fromUtf8 read the
// bytes.
QString Text(const char8_t* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

// 'L' for a Latin letter, 'C' for a Cyrillic one, '.' for anything else.
std::string ScriptMask(const QString& s)
{
    std::string mask;
    for (QChar ch : s) {
        // Works per UTF-16 unit: ASCII letters are Latin, the range 0x0400 to 0x04FF is Cyrillic,
        // and digits, blanks and signs are '.'. For example "U ист" gives "L.CCC".
        const char16_t u = ch.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            mask += 'L';
        else if (u >= 0x0400 && u <= 0x04FF)
            mask += 'C';
        else
            mask += '.';
    }
    return mask;
}

// Copies the list's strings in order, leaving the objects aside.
QStringList Strings(const TStringList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

} // namespace

// Fields are joined with 0x1F and each row is ended with 0x1E, so text moved from one field or row
// to another also changes the SHA-1 of the joined UTF-8 bytes.
TEST(PropDictionary, TableIsTheCopiedOne)
{
    // A fingerprint of every character of the copied table: any retyped or
    // edited text changes it.
    QByteArray all;
    for (const TPropDictionaryRow& row : PropDictionaryRows)
        all += (Text(row.Caption) + QChar(0x1F) + Text(row.Description) + QChar(0x1F) + Text(row.Field) + QChar(0x1E))
                   .toUtf8();
    EXPECT_EQ(QCryptographicHash::hash(all, QCryptographicHash::Sha1).toHex(),
        QByteArray("5082f67d26965be2f82bffed0b0b26052d02bdb8"));

    // The dictionary starts with the table, in its order.
    ASSERT_GE(PropDictionaryCount(), PropDictionaryRowCount);
    // For each place i, the caption at i is the row's, that caption looks back up to i, and its
    // description matches the row's.
    for (int i = 0; i < PropDictionaryRowCount; ++i) {
        const TPropDictionaryRow& row = PropDictionaryRows[i];
        EXPECT_EQ(PropCaptionAt(i), Text(row.Caption)) << i;
        EXPECT_EQ(PropOrder(Text(row.Caption)), i) << i;
        EXPECT_EQ(PropDescription(Text(row.Caption)), Text(row.Description)) << i;
    }
}

TEST(PropDictionary, LatinAndCyrillicLettersByCodePoint)
{
    // Samples by place: each letter's script.
    struct Case {
        int order;
        const char* caption;
    } cases[] = {
        {0, "CCC"},
        {1, "LLLL"},
        {8, "L.CCC"},
        {10, "L.CC"},
        {15, "LL"},
        {16, "LL"},
        {17, "L.C"},
        {25, "LLL.C"},
        {32, "LLL.C...."},
        {42, "L.CCC..CC."},
        {49, "L.CCC..CC.."},
        {50, "L..CCC"},
        {53, "LCC."},
        {58, "L."},
        {60, "LCC"},
        {63, "L.CCC.LLL"},
        {64, "L.CCC.LLL"},
        {75, "LC"},
        {77, "LCC"},
        {86, "LL"},
        {88, "L.CC..C"},
        {101, "L.CC..C..CC.."},
        {104, "L.C"},
        {108, "LL"},
        {109, "CCCCC"},
    };
    // Each sampled caption must reduce to exactly the expected mask.
    for (const Case& c : cases)
        EXPECT_EQ(ScriptMask(Text(PropDictionaryRows[c.order].Caption)), c.caption) << c.order;

    // Every caption: Latin letters only in the leading symbol of its first word
    // ("I", "U", "cos", "Kсв" ...) and in the words "min" and "max"; every other
    // letter Cyrillic.
    const QSet<QString> symbols = {
        "Name", "U", "S", "I", "L", "F", "N", "Ro", "Xo", "P", "Q", "cos", "K", "X", "C", "dU", "ID"};
    int latin = 0;
    for (int i = 0; i < PropDictionaryRowCount; ++i) {
        const QString caption = Text(PropDictionaryRows[i].Caption);
        SCOPED_TRACE(i);
        const std::string mask = ScriptMask(caption);
        // The leading run of Latin letters must be a known symbol. For "cos ф" the run is "cos",
        // and a caption that is all Latin, such as one with mask "LLLL", counts whole.
        const size_t lead = mask.find_first_not_of('L');
        const size_t leadLength = lead == std::string::npos ? mask.size() : lead;
        if (leadLength > 0) {
            ++latin;
            EXPECT_TRUE(symbols.contains(caption.left(static_cast<qsizetype>(leadLength)))) << caption.toStdString();
        }
        // The rest is split at blanks, and apart from "min" and "max" each letter in it must be
        // Cyrillic.
        const QStringList words = caption.mid(static_cast<qsizetype>(leadLength)).split(u' ');
        for (const QString& word : words) {
            if (word == QLatin1String("min") || word == QLatin1String("max"))
                continue;
            for (QChar ch : word) {
                if (ch.isLetter()) {
                    EXPECT_EQ(ScriptMask(QString(ch)), "C") << caption.toStdString();
                }
            }
        }
    }
    // The number of captions that start with a Latin symbol.
    EXPECT_EQ(latin, 91);

    // Descriptions are Cyrillic but for "cosф" and the Latin M of "Mатериал кабеля".
    for (int i = 0; i < PropDictionaryRowCount; ++i) {
        const std::string mask = ScriptMask(Text(PropDictionaryRows[i].Description));
        const bool hasLatin = mask.find('L') != std::string::npos;
        EXPECT_EQ(hasLatin, i == 11 || i == 25 || i == 32 || i == 39) << i;
    }
    EXPECT_EQ(ScriptMask(Text(PropDictionaryRows[11].Description)), "LCCCCCCC.CCCCCC");
    EXPECT_EQ(ScriptMask(Text(PropDictionaryRows[25].Description)), "LLLC");
}

TEST(PropDictionary, FieldsAndTheirCaptions)
{
    struct Case {
        const char* field;
        int order;
    } cases[] = {
        {"UIST", 8},
        {"SIST", 9},
        {"IKZ", 10},
        {"MATERIAL", 11},
        {"F", 13},
        {"R0", 15},
        {"X0", 16},
        {"ID", 17},
        {"CONNMOT", 18},
        {"SNOM", 19},
        {"PNOM", 20},
        {"QNOM", 21},
        {"UNOM", 22},
        {"INOM", 23},
        {"IPUSK", 24},
        {"COSF", 25},
        {"KPD", 26},
        {"KSPR", 27},
        {"PNOM1", 28},
        {"UNOM1", 29},
        {"INOM1", 30},
        {"IPUSK1", 31},
        {"COSF1", 32},
        {"KPD1", 33},
        {"KSPR1", 34},
        {"PNOM2", 35},
        {"UNOM2", 36},
        {"INOM2", 37},
        {"IPUSK2", 38},
        {"COSF2", 39},
        {"KPD2", 40},
        {"KSPR2", 41},
        {"UNOMVN", 42},
        {"INOMVN", 43},
        {"UNOMNN", 44},
        {"INOMNN", 45},
        {"UNOMNN1", 46},
        {"INOMNN1", 47},
        {"UNOMNN2", 48},
        {"INOMNN2", 49},
        {"PKZ", 52},
        {"UKZ", 53},
        {"UNN", 54},
        {"IUST", 55},
        {"IPRED", 57},
        {"X", 59},
        {"KSV", 60},
    };
    int withField = 0;
    for (const TPropDictionaryRow& row : PropDictionaryRows)
        withField += Text(row.Field).isEmpty() ? 0 : 1;
    // The count ties the case list to the table, so a row that gains a field the list lacks fails
    // here.
    EXPECT_EQ(withField, static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        EXPECT_EQ(Text(PropDictionaryRows[c.order].Field), c.field);
        EXPECT_EQ(PropCaptionByField(c.field), PropCaptionAt(c.order)) << c.field;
    }
    // Exact match only; no caption answers for an empty field ("Имя" has none).
    EXPECT_EQ(PropCaptionByField("uist"), QString());
    EXPECT_EQ(PropCaptionByField("UIST "), QString());
    EXPECT_EQ(PropCaptionByField(""), QString());
    EXPECT_EQ(PropCaptionByField("NOPE"), QString());
}

TEST(PropDictionary, LookupsByCaption)
{
    // Places come from the table order; caption lookup ignores letter case but not script, and an
    // unknown or empty caption gives UnknownPropOrder.
    EXPECT_EQ(PropOrder(QString::fromUtf8("I кз 2ф")), 88);
    EXPECT_EQ(PropOrder(QString::fromUtf8("Имя")), 0);
    EXPECT_EQ(PropOrder(QString::fromUtf8("Ветвь")), 109);
    EXPECT_EQ(PropOrder(QString::fromUtf8("name")), 1); // names ignore letter case
    EXPECT_EQ(PropOrder(QString::fromUtf8("unknown caption")), UnknownPropOrder);
    EXPECT_EQ(PropOrder(QString()), UnknownPropOrder);
    // A Cyrillic "І"-like look-alike is another caption: "I кз 2ф" with a Cyrillic "І" is unknown.
    EXPECT_EQ(PropOrder(QString::fromUtf16(u"\u0406 кз 2ф")), UnknownPropOrder);

    EXPECT_EQ(PropDescription(QString::fromUtf8("U ист")), QString::fromUtf8("Напряжение источника (кВ)"));
    EXPECT_EQ(PropDescription(QString::fromUtf8("нет такого")), QString());

    // The unit is the description's text in parentheses plus one blank, as "Напряжение источника
    // (кВ)" gives "кВ ". A description without parentheses, or an unknown caption, gives an empty
    // text.
    struct Case {
        const char* caption;
        const char* unit;
    } cases[] = {
        {"U ист", "кВ "},
        {"S ист", "МВА "},
        {"Ro", "Ом / км "},
        {"F", "мм2 "},
        {"I кз 3ф", "А "},
        {"C", "мкФ "},
        {"Материал", ""},
        {"cos ф", ""},
        {"Uкз%", ""},
        {"K ч", ""},
        {"нет такого", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropUnitText(QString::fromUtf8(c.caption)), QString::fromUtf8(c.unit)) << c.caption;
}

// A duplicate throws Exception and adds nothing. New captions go to the end: the first at the old
// count, the next at count plus one.
TEST(PropDictionary, RegistrationAppendsAndRefusesDuplicates)
{
    const int before = PropDictionaryCount();
    try {
        RegisterPropCaption(QString::fromUtf8("Имя"), "again");
        FAIL() << "duplicate accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Дублирование свойства Имя"));
    }
    // No row has the field NAME, yet this registration is refused as well.
    EXPECT_THROW(RegisterPropField("NAME", "again", "NAME"), Exception);
    EXPECT_EQ(PropDictionaryCount(), before);

    // Captions no other test uses.
    RegisterPropField("Test T1", QString::fromUtf8("Проверка (кА)  "), "TESTFIELD1");
    RegisterPropCaption("Test T2", "Plain");
    EXPECT_EQ(PropDictionaryCount(), before + 2);
    EXPECT_EQ(PropOrder("Test T1"), before);
    EXPECT_EQ(PropOrder("Test T2"), before + 1);
    EXPECT_EQ(PropCaptionByField("TESTFIELD1"), "Test T1");
    EXPECT_EQ(PropUnitText("Test T1"), QString::fromUtf8("кА ")); // the description is trimmed first
    EXPECT_EQ(PropUnitText("Test T2"), QString());
    EXPECT_EQ(PropOrder(QString::fromUtf8("Ветвь")), 109); // earlier places unchanged
}

// Known captions come first by place: Имя 0, U ном 22, then I кз 2ф and i кз 2ф, both at 88, in
// their original order. Unknown captions follow in theirs, and each object moves with its string.
TEST(PropDictionary, SortCaptionsIsStableAndMovesObjects)
{
    TObject a, b, c, d, e, f;
    TStringList list;
    list.AddObject("unknown 1", &a);
    list.AddObject(QString::fromUtf8("I кз 2ф"), &b);
    list.AddObject(QString::fromUtf8("U ном"), &c);
    list.AddObject("unknown 2", &d);
    list.AddObject(QString::fromUtf8("Имя"), &e);
    list.AddObject(QString::fromUtf8("i кз 2ф"), &f); // the same place as "I кз 2ф"
    SortCaptionsByOrder(list);
    EXPECT_EQ(
        Strings(list), QStringList({QString::fromUtf8("Имя"), QString::fromUtf8("U ном"), QString::fromUtf8("I кз 2ф"),
                           QString::fromUtf8("i кз 2ф"), "unknown 1", "unknown 2"}));
    const TObject* objects[] = {&e, &c, &b, &f, &a, &d};
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Objects(i), objects[i]) << i;

    // An empty list is left as it is.
    TStringList empty;
    SortCaptionsByOrder(empty);
    EXPECT_EQ(empty.Count(), 0);
}

// The key is the name of the property held as each row's object, not the row text. Name (1), Тип,
// U ном (22) and I ном (23) come in place order. A row whose object is no property (b), one with
// an unknown name (d) and a null row (f) follow in their original order.
TEST(PropDictionary, SortPropsKeysOnThePropertyName)
{
    TPropList props;
    TObject notAProp;
    TStringList rows;
    // The row texts are inspector texts; the order comes from the properties' names.
    rows.AddObject("row a", props.Add<T_A_Prop>(QString::fromUtf8("I ном")));
    rows.AddObject("row b", &notAProp);
    rows.AddObject("row c", props.Add<TTypeProp>(QString::fromUtf8("Тип")));
    rows.AddObject("row d", props.Add<TIntProp>("Custom"));
    rows.AddObject("row e", props.Add<T_V_Prop>(QString::fromUtf8("U ном")));
    rows.AddObject("row f", nullptr);
    rows.AddObject("row g", props.Add<TStrProp>("Name"));
    SortPropsByOrder(rows);
    EXPECT_EQ(Strings(rows), QStringList({"row g", "row c", "row e", "row a", "row b", "row d", "row f"}));
}
