/*
 * Tests the property list: its naming rules, deletion, the change protocol with history and notify
 * links, load and save modes, text and binary saving, tolerant loading, deferred references, edit
 * forms, and handlers that free the owning object in the middle of a change. Each test builds
 * lists from the test property classes and drives them through the helpers in prop_test_util.
 * Those helpers save to and load from memory streams. The tests then compare saved lines, property
 * values or a log of call order. Some input streams are built by hand, as binary records or filer
 * lines, to reach cases a normal save never writes.
 */
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "prop_test_util.h"
#include "vector/flex_binary_data.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Returns the message of the Exception thrown when an integer property named name is added, or an
// empty string when the add succeeds. A successful call really adds the property, which is why the
// first test ends with four properties.
QString AddError(TPropList& list, const QString& name)
{
    try {
        list.Add<TIntProp>(name);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Every line gets a CRLF, including the last, so the bytes look like a saved text stream. For
// example, {"A = 1", "B = 2"} becomes "A = 1\r\nB = 2\r\n" in UTF-8.
QByteArray Text(const QStringList& lines) { return (lines.join("\r\n") + "\r\n").toUtf8(); }

// A filled complex property.
void Fill(TOuterTestProp& p)
{
    // Each value goes in through SetPropValue, so text forms such as "bmBitmap" and
    // "[fsBold,fsUnderline]" are parsed by the property and not written straight into fields.
    p.SetPropValue("Width", TVariant(2000));
    p.SetPropValue("Visible", TVariant(false));
    p.SetPropValue("Method", TVariant("bmBitmap"));
    p.SetPropValue("Options", TVariant("[fsBold,fsUnderline]"));
    p.SetPropValue("Mask", TVariant::LongWord(4294967295u));
    p.SetPropValue("Ratio", TVariant(2.5));
    p.SetPropValue("Caption", TVariant("a b"));
    p.SetPropValue("Data", TVariant(QByteArray("\x01\x02\x03")));
    p.Inner.SetPropValue("Size", TVariant(100));
}

void ExpectFilled(const TOuterTestProp& p)
{
    EXPECT_EQ(p.Width, 2000);
    EXPECT_FALSE(p.Visible);
    // The stored forms follow the Items tables of the outer test property: Method 2 is the third
    // item, bmBitmap. Options 5 is bit 0 (fsBold) plus bit 2 (fsUnderline), that is 1 + 4.
    EXPECT_EQ(p.Method, 2);
    EXPECT_EQ(p.Options, 5);
    EXPECT_EQ(p.Mask, 4294967295u);
    EXPECT_EQ(p.Ratio, 2.5);
    EXPECT_EQ(p.Caption, "a b");
    EXPECT_EQ(p.Data, QByteArray("\x01\x02\x03"));
    EXPECT_EQ(p.Inner.Size, 100);
}

} // namespace

// Names are refused with one message whether they are a stream keyword or an existing name. The
// duplicate check ignores case, including for Cyrillic letters.
TEST(PropList, RefusesStreamKeywordsAndDuplicateNames)
{
    TPropList list;
    list.Add<TIntProp>("Name");
    list.Add<TIntProp>("U ист");
    // Each keyword of the stream format gets the same "already exist" message as a real duplicate.
    for (const char* kw : {"document", "clipboard", "library", "object", "property", "end", "flexbinary"})
        EXPECT_EQ(AddError(list, QString::fromLatin1(kw)), QStringLiteral("Property %1 already exist").arg(kw));
    EXPECT_EQ(AddError(list, "NAME"), "Property NAME already exist");
    EXPECT_EQ(AddError(list, "U ИСТ"), "Property U ИСТ already exist");
    // The keyword test is exact: other letter cases and longer names are names.
    EXPECT_EQ(AddError(list, "End"), "");
    EXPECT_EQ(AddError(list, "endpoint"), "");
    // Lookup ignores case and gives back the property with the spelling it was added under.
    TCustomProp* p = list.GetPropByName("name");
    // Four properties: the first two, plus the accepted End and endpoint. Refused adds left
    // nothing behind.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(p->Owner(), &list);
    EXPECT_EQ(p->Name(), "Name");
}

TEST(PropList, DeletingAPropertyFreesItAndTakesItOut)
{
    TPropList list;
    auto* a = list.Add<TIntProp>("A");
    list.Add<TIntProp>("B");
    // Delete takes an index, so the pointer is turned into one with IndexOf.
    list.Delete(list.IndexOf(a));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetPropName(0), "B");
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    // An index past the end throws EListError rather than being ignored.
    EXPECT_THROW(list.Delete(0), EListError);
}

// The order of a change: undo record, the owner's event, the list's "before"
// link, the property's own "before" link, the store, then the "after" trio.
TEST(PropList, ChangeProtocolOrder)
{
    TObject owner;
    TPropList list(&owner);
    THistory history;
    history.SetActive(true);
    list.SetHistory(&history);
    auto* p = list.Add<TIntProp>("Width");
    // Each handler and listener logs p's value at the moment it runs. The log therefore shows both
    // the call order and whether the new value has been stored yet.
    QStringList log;
    history.OnSetActionSource = [&](THistory*, THistoryAction* a, TObject*) {
        if (auto* id = dynamic_cast<TIdHistoryAction*>(a))
            id->SourceId = 1;
        log << QStringLiteral("record %1").arg(p->GetValue());
    };
    list.OnPropBeforeChanged = [&](TPropList*, TCustomProp*) {
        log << QStringLiteral("event before %1").arg(p->GetValue());
    };
    list.OnPropChanged = [&](TPropList*, TCustomProp*) { log << QStringLiteral("event after %1").arg(p->GetValue()); };
    TNotifyLink listListener(&owner), propListener(&owner);
    list.NotifyLink()->LinkTo(&listListener);
    p->NotifyLink()->LinkTo(&propListener);
    auto listen = [&](const char* who) {
        return [&, who](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
            // info.Code is logged as a number. Here 2 comes before the store and 3 after it.
            log << QStringLiteral("%1 %2 %3").arg(who).arg(info.Code).arg(p->GetValue());
        };
    };
    listListener.OnNotify = listen("list");
    propListener.OnNotify = listen("prop");

    p->SetValue(7);
    // Everything before the store still sees 0. The after event and both after notices see 7.
    EXPECT_EQ(log,
        (QStringList{"record 0", "event before 0", "list 2 0", "prop 2 0", "event after 7", "list 3 7", "prop 3 7"}));
    EXPECT_EQ(history.GetActionCount(), 1);

    log.clear();
    p->SetValue(7); // equal: nothing at all
    EXPECT_TRUE(log.isEmpty());

    // NoUndo keeps this change out of the history, so the action count stays at one.
    p->NoUndo = true;
    p->SetValue(8);
    EXPECT_EQ(history.GetActionCount(), 1);
    EXPECT_FALSE(log.contains("record 7"));
}

TEST(PropList, HistoryActionClassCanBeClearedOrReplaced)
{
    TPropList list;
    THistory history;
    history.SetActive(true);
    list.SetHistory(&history);
    history.OnSetActionSource = [](THistory*, THistoryAction* a, TObject*) {
        if (auto* id = dynamic_cast<TIdHistoryAction*>(a))
            id->SourceId = 1;
    };
    auto* p = list.Add<TIntProp>("Width");
    // When the handler sets the class to nullptr, the change is not recorded at all.
    list.OnPropHistoryAction = [](TPropList*, TCustomProp*, THistoryActionClass& c) { c = nullptr; };
    p->SetValue(1);
    EXPECT_EQ(history.GetActionCount(), 0);
    list.OnPropHistoryAction = [](TPropList*, TCustomProp*, THistoryActionClass& c) {
        c = ActionClassOf<TPropHistoryGroup>();
    };
    p->SetValue(2);
    ASSERT_EQ(history.GetActionCount(), 0); // an empty group that destroys itself
    // Without the handler, the default action class is a TPropHistoryAction descendant.
    list.OnPropHistoryAction = nullptr;
    p->SetValue(3);
    ASSERT_EQ(history.GetActionCount(), 1);
    EXPECT_TRUE(history.GetAction(0)->InheritsFrom(TPropHistoryAction::StaticClass()));
}

TEST(PropList, LoadingAndSavingModesDoNotMix)
{
    TPropList list;
    // BeginLoading nests. Two calls need two EndLoadSave calls before the mode returns to plmNone.
    list.BeginLoading();
    list.BeginLoading();
    try {
        list.BeginSaving();
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Can't switch to saving mode");
    }
    // The refused switch to saving left the loading depth untouched, so one EndLoadSave still
    // leaves plmLoading.
    list.EndLoadSave();
    EXPECT_EQ(list.Mode(), plmLoading);
    list.EndLoadSave();
    EXPECT_EQ(list.Mode(), plmNone);
    list.BeginSaving();
    try {
        list.BeginLoading();
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Can't switch to loading mode");
    }
    list.EndLoadSave();
    EXPECT_EQ(list.Mode(), plmNone);
}

TEST(PropList, StoredRules)
{
    TPropList list;
    (list.Add<TIntProp>("A"))->SetValue(1);
    auto* b = list.Add<TIntProp>("B");
    b->SetValue(2);
    // B is kept out of a normal save by its psDontStore style, and C by the OnPropStored handler
    // below.
    b->SetStyle(b->Style() | psDontStore);
    (list.Add<TIntProp>("C"))->SetValue(3);
    list.OnPropStored = [](TPropList* l, TCustomProp* p, const QString&, bool& stored) {
        if (l->GetPropName(l->IndexOf(p)) == "C")
            stored = false;
    };
    EXPECT_EQ(SaveTextLines(list), QStringList{"A = 1"});
    // With saveAll set, both psDontStore and the handler are bypassed, and all three are written.
    EXPECT_EQ(SaveTextLines(list, true), (QStringList{"A = 1", "B = 2", "C = 3"}));
}

TEST(PropList, ComplexBlockWithNestedBlock)
{
    TPropList list;
    auto* brush = list.Add<TOuterTestProp>("Brush");
    // All at their defaults: no block at all.
    EXPECT_TRUE(SaveTextLines(list).isEmpty());
    Fill(*brush);
    // With indent 2, the header starts at two spaces and each nested level adds two more. The
    // boolean is written as its display text, data as hex inside braces, and 'a b' comes out
    // quoted.
    const QStringList expected{
        "  property Brush",
        "    Width = 2000",
        "    Visible = Нет",
        "    Method = bmBitmap",
        "    Options = [fsBold,fsUnderline]",
        "    Mask = 4294967295",
        "    Ratio = 2.5",
        "    Caption = 'a b'",
        "    Data = {",
        "      010203 }",
        "    property Inner",
        "      Size = 100",
        "    end",
        "  end",
    };
    EXPECT_EQ(SaveTextLines(list, false, 2), expected);

    // Only a nested sub-property differs from its default: both headers.
    TPropList other;
    auto* o = other.Add<TOuterTestProp>("Brush");
    o->Inner.SetPropValue("Title", TVariant("T"));
    // Brush and Inner both get a header and an end line even though every other Brush value is at
    // its default.
    EXPECT_EQ(
        SaveTextLines(other), (QStringList{"property Brush", "  property Inner", "    Title = T", "  end", "end"}));

    // The filled list is saved in each form and loaded into a fresh list, which must give back
    // every value Fill set.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TPropList target;
        auto* t = target.Add<TOuterTestProp>("Brush");
        LoadStream(target, SaveStream(list, binary));
        ExpectFilled(*t);
    }
}

// Saving everything (as the undo record does) writes defaults too, and empty
// data as "{ }", so that "no value" comes back as no value.
TEST(PropList, SaveAllWritesEveryPublishedSubProperty)
{
    TPropList list;
    list.Add<TOuterTestProp>("Brush");
    const QStringList lines = SaveTextLines(list, true);
    // Sub-properties with a Default write that default. Those with only a Stored rule write their
    // zero or empty value, so Caption has nothing after "= ".
    EXPECT_EQ(lines, (QStringList{"property Brush", "  Width = 1000", "  Visible = Да", "  Method = bmHatch",
                         "  Options = []", "  Mask = 0", "  Ratio = 0", "  Caption = ", "  Data = { }",
                         "  property Inner", "    Size = 8000", "    Title = ", "  end", "end"}));
    // Loading those lines over a filled property gives the defaults back.
    for (const bool binary : {false, true}) {
        TPropList target;
        auto* t = target.Add<TOuterTestProp>("Brush");
        Fill(*t);
        // saveAll is true here, so the defaults actually reach the stream and overwrite the filled
        // values.
        LoadStream(target, SaveStream(list, binary, true));
        EXPECT_EQ(t->Width, 1000);
        EXPECT_TRUE(t->Visible);
        EXPECT_EQ(t->Options, 0);
        EXPECT_EQ(t->Caption, "");
        // The "{ }" line loads as empty data and clears the three bytes Fill set.
        EXPECT_TRUE(t->Data.isEmpty()) << (binary ? "binary" : "text");
        EXPECT_EQ(t->Inner.Size, 8000);
    }
}

TEST(PropList, LoadingTolerantText)
{
    TPropList list;
    auto* brush = list.Add<TOuterTestProp>("Brush");
    auto* spaced = list.Add<TOuterTestProp>("Fill Style");
    auto* text = list.Add<TStrProp>("Text");
    auto* after = list.Add<TIntProp>("After");
    // An unknown block is skipped together with everything nested in it. An "end = 1" value line
    // and "endpoint" do not close it; only a line that is exactly "end" does. Inside a known
    // block, unknown sub-properties, lines without "=" and unknown nested blocks are passed over.
    // The multi-line value of the unknown "Missing" is read through its closing ")" so that After
    // still loads.
    LoadStream(list, Text({
                         "property Unknown",
                         "  A = 1",
                         "  property Deeper",
                         "    end = 1",
                         "  end",
                         "  endpoint = 1",
                         "end",
                         "Text = a = b",
                         "property Brush",
                         "  visible = Нет",
                         "  RATIO = 2.5",
                         "  Method = BMGRADIENT",
                         "  Options = [fsItalic]",
                         "  NoSuchSub = 5",
                         "  a line without an equals sign",
                         "  property NoSuchBlock",
                         "    X = 1",
                         "  end",
                         "  Data = {",
                         "    0A0B",
                         "    0C }",
                         "end",
                         "property Fill Style",
                         "  Width = 5",
                         "end",
                         "Missing = (",
                         "  'a'",
                         "  'b' )",
                         "After = 42",
                     }));
    // Only the first " = " splits the name from the value, so the rest of the line, "a = b", is
    // the value.
    EXPECT_EQ(text->GetValue(), "a = b");
    EXPECT_FALSE(brush->Visible);
    EXPECT_EQ(brush->Ratio, 2.5);
    // Names and enum identifiers match without regard to case: BMGRADIENT is item 1.
    EXPECT_EQ(brush->Method, 1);
    // fsItalic is item 1, so the set value is bit 1, which is 2.
    EXPECT_EQ(brush->Options, 2);
    // Hex pieces spread over several lines are joined until the closing brace.
    EXPECT_EQ(brush->Data, QByteArray("\x0A\x0B\x0C"));
    EXPECT_EQ(spaced->Width, 5); // a block name with a blank
    EXPECT_EQ(after->GetValue(), 42);
}

// An integer property loads a value line as it takes the text itself: the
// same value, or the same error, for plain decimals at and past the limits
// and for texts that are no plain decimal.
TEST(PropList, IntegerValueLinesLoadAsTheirTextIsTaken)
{
    // The cases cover zero and signed zero, leading zeros, the values at and one past the signed
    // and unsigned 32-bit limits, and texts that are not plain decimals: a lone sign, a fraction,
    // a leading plus, an exponent, trailing letters and non-ASCII digits.
    const char* const texts[] = {"0", "-0", "7", "007", "-12", "2147483647", "2147483648", "-2147483648", "-2147483649",
        "4294967295", "4294967296", "12345678901", "-", "1.5", "+5", "1e3", "12a", "١٢"};
    // What the property makes of the text: its value, or the error's message.
    auto outcome = [](TCustomProp* prop, auto get, auto&& set) {
        // If set throws, get is never called. Two outcomes are equal only when they give the same
        // number or the same message.
        try {
            set();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString::number(get(prop));
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        // Both lists are made fresh for each text, so a value left by an earlier text cannot hide
        // a failure to load.
        TPropList loaded, direct;
        auto* li = loaded.Add<TIntProp>("Int");
        auto* lw = loaded.Add<TLongWordProp>("Word");
        auto* di = direct.Add<TIntProp>("Int");
        auto* dw = direct.Add<TLongWordProp>("Word");
        auto intOf = [](TCustomProp* p) { return static_cast<TIntProp*>(p)->GetValue(); };
        auto wordOf = [](TCustomProp* p) { return static_cast<TLongWordProp*>(p)->GetValue(); };
        // The loaded side goes through a full text stream. The direct side hands the same text to
        // SetPropValue with an empty sub-property name.
        EXPECT_EQ(outcome(li, intOf, [&] { LoadStream(loaded, Text({"Int = " + text})); }),
            outcome(di, intOf, [&] { di->SetPropValue(QString(), TVariant(text)); }));
        EXPECT_EQ(outcome(lw, wordOf, [&] { LoadStream(loaded, Text({"Word = " + text})); }),
            outcome(dw, wordOf, [&] { dw->SetPropValue(QString(), TVariant(text)); }));
    }
}

TEST(PropList, UnknownEnumerationIdentifierIsAnError)
{
    TPropList list;
    auto* brush = list.Add<TOuterTestProp>("Brush");
    // An unknown identifier throws EConvertError naming that identifier.
    try {
        brush->SetPropValue("Method", TVariant("bmNone"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid property element: bmNone");
    }
    // A set with a single unknown element is refused as a whole.
    EXPECT_THROW(brush->SetPropValue("Options", TVariant("[fsBold,fsNone]")), EConvertError);
    // Both refused values left their fields at zero.
    EXPECT_EQ(brush->Method, 0);
    EXPECT_EQ(brush->Options, 0);
}

TEST(PropList, SameValuesInTextAndBinary)
{
    TPropList source;
    Fill(*source.Add<TOuterTestProp>("Brush"));
    (source.Add<TIntProp>("I"))->SetValue(-5);
    (source.Add<TStrProp>("S"))->SetValue("x\r\ny 'z'");
    (source.Add<TStrListProp>("L"))->SetText("a\r\n(b)");
    (source.Add<TBoolProp>("B"))->SetValue(true);
    const QByteArray text = SaveStream(source, false);
    const QByteArray binary = SaveStream(source, true);
    EXPECT_NE(text, binary);
    // A binary stream opens with the "flexbinary" line, the same word the list refuses as a
    // property name.
    EXPECT_TRUE(binary.startsWith("flexbinary\r\n"));
    TPropList a, b;
    for (TPropList* l : {&a, &b}) {
        l->Add<TOuterTestProp>("Brush");
        l->Add<TIntProp>("I");
        l->Add<TStrProp>("S");
        l->Add<TStrListProp>("L");
        l->Add<TBoolProp>("B");
    }
    LoadStream(a, text);
    LoadStream(b, binary);
    // Both loaded lists are compared through their text saves. This checks that the two forms
    // carry the same values, including a string with CRLF and quotes and a list line in
    // parentheses.
    EXPECT_EQ(SaveTextLines(a), SaveTextLines(source));
    EXPECT_EQ(SaveTextLines(b), SaveTextLines(source));
}

TEST(PropList, DeferredReferences)
{
    TPropList list;
    auto* ref = list.Add<TIntProp>("Link");
    // psReference makes LoadPropertyWithRefs hold this property's value back instead of setting
    // it.
    ref->SetStyle(ref->Style() | psReference);
    auto* plain = list.Add<TIntProp>("Plain");
    auto* ref2 = list.Add<TIntProp>("Link2");
    ref2->SetStyle(ref2->Style() | psReference);
    QStringList order;
    list.OnPropChanged = [&](TPropList* l, TCustomProp* p) {
        order << l->GetPropName(l->IndexOf(p)) + (l->HasRefList() ? "+refs" : "");
    };

    TPropRefList refs;
    TMemoryStream stream;
    stream.LoadFromBytes(Text({"Link = 12", "Plain = 3", "Link2 = 14"}));
    TFlexFiler filer(stream);
    QString line;
    while (filer.ReadLine(line))
        list.LoadPropertyWithRefs(filer, line, &refs);
    EXPECT_EQ(plain->GetValue(), 3);
    EXPECT_EQ(ref->GetValue(), 0);
    EXPECT_EQ(refs.Count(), 2);
    EXPECT_FALSE(list.HasRefList());

    // An id of 0 and a second mapping for an id that is already mapped are both refused. Mapping 7
    // to itself is accepted.
    EXPECT_FALSE(refs.AddIdTranslation(0, 5));
    EXPECT_TRUE(refs.AddIdTranslation(7, 7));
    EXPECT_TRUE(refs.AddIdTranslation(8, 20));
    EXPECT_FALSE(refs.AddIdTranslation(8, 21));
    EXPECT_EQ(refs.TranslateId(7), 7);
    EXPECT_EQ(refs.TranslateId(8), 20);
    // An id with no mapping translates to 0.
    EXPECT_EQ(refs.TranslateId(9), 0);

    refs.ResolveAll();
    // Plain's event fired during the load, and the references were resolved in reverse order of
    // reading. Every event saw HasRefList true, so the list holds the ref list while loading with
    // refs and while resolving, and drops it afterwards.
    EXPECT_EQ(order, (QStringList{"Plain+refs", "Link2+refs", "Link+refs"}));
    EXPECT_EQ(ref->GetValue(), 12);
    EXPECT_EQ(ref2->GetValue(), 14);
    // ResolveAll empties the queue and forgets the id translations too.
    EXPECT_EQ(refs.Count(), 0);
    EXPECT_EQ(refs.TranslateId(8), 0);
    EXPECT_FALSE(list.HasRefList());
}

TEST(PropList, EditForms)
{
    int shown = 0;
    RegisterPropEditForm(TStrListProp::StaticClass(), [&](TCustomProp&) {
        ++shown;
        return false;
    });
    // A second registration for the same class replaces the first: Edit runs only this one, and
    // shown ends at 10, not 11.
    RegisterPropEditForm(TStrListProp::StaticClass(), [&](TCustomProp&) {
        shown += 10;
        return true;
    });
    TPropList list;
    auto* withForm = list.Add<TStrListProp>("Lines");
    auto* without = list.Add<TIntProp>("I");
    auto* derived = list.Add<TUserDataProp>("User"); // a form belongs to its class only
    EXPECT_TRUE(withForm->HasStyle(psHasEditForm));
    EXPECT_FALSE(without->HasStyle(psHasEditForm));
    EXPECT_FALSE(derived->HasStyle(psHasEditForm));
    // Edit returns the result of the registered form.
    EXPECT_TRUE(withForm->Edit());
    EXPECT_EQ(shown, 10);
    // With no form registered for the class, Edit returns false.
    EXPECT_FALSE(without->Edit());
    // Registration is global and outlives the list, so it is removed here so that other tests do
    // not see it.
    FreePropEditForms();
    EXPECT_EQ(FindPropEditForm(TStrListProp::StaticClass()), nullptr);
}

TEST(PropList, VisibleProperties)
{
    TPropList list;
    list.Add<TIntProp>("A");
    list.Add<TDataProp>("Hidden");
    auto* c = list.Add<TIntProp>("C");
    // The TDataProp is not visible. GetVisibleProp counts only visible properties, so index 1 is C
    // and index 2 is past the end.
    EXPECT_EQ(list.GetVisibleCount(), 2);
    EXPECT_EQ(list.GetVisibleProp(1), c);
    EXPECT_EQ(list.GetVisibleProp(2), nullptr);
    EXPECT_EQ(c->GetPropType(QString()), ptSimple);
    // Sub-property names match without regard to case: "data" finds Data, which is hex data.
    EXPECT_EQ((list.Add<TOuterTestProp>("Brush"))->GetPropType("data"), ptHexData);
    // A bare TCustomProp displays its class name in parentheses.
    EXPECT_EQ(TCustomProp().GetDisplayValue(), "(TCustomProp)");
}

namespace {

// A binary stream of property records whose values carry typeCode (with four
// bytes of payload): Int, Dbl and L at the top, and Width and Ratio inside the
// block Brush.
QByteArray RecordsWithTypeCode(int32_t typeCode)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        filer.SetBinaryMode(true);
        TFlexBinaryData& data = *filer.BinaryData();
        // The value is eight bytes: the type code, least significant byte first, in the first
        // four, then a payload whose first byte is 9 followed by zeros.
        QByteArray value(8, '\0');
        for (int i = 0; i < 4; ++i)
            value[i] = static_cast<char>((static_cast<uint32_t>(typeCode) >> (8 * i)) & 0xFF);
        value[4] = 9;
        for (const char* name : {"Int", "Dbl", "L"})
            data.WriteCommandWithData(fbcProperty, 1, name, QString(), value.constData(), value.size());
        // The Brush block opened here is closed by the fbcEnd record after its two values.
        data.WriteCommand(fbcComplex, 1, "Brush");
        for (const char* name : {"Width", "Ratio"})
            data.WriteCommandWithData(fbcProperty, 1, name, QString(), value.constData(), value.size());
        data.WriteCommand(fbcEnd);
        filer.SetBinaryMode(false);
    }
    return stream.ToByteArray();
}

} // namespace

// A value record whose type code the stream does not carry sets nothing, at the
// top and inside a block, as an unreadable value line of the text form.
TEST(PropList, BinaryRecordOfUnknownTypeCodeSetsNothing)
{
    // The codes include varEmpty, varNull, a negative code and the largest int32 value.
    for (const int32_t code : {int32_t(varEmpty), int32_t(varNull), 8, 9, 14, 21, 257, 514, -5, 0x7FFFFFFF}) {
        SCOPED_TRACE(code);
        TPropList list;
        list.Add<TIntProp>("Int")->SetValue(5);
        list.Add<TDoubleProp>("Dbl")->SetValue(2.5);
        list.Add<TStrListProp>("L")->SetText("a\r\nb");
        auto* brush = list.Add<TOuterTestProp>("Brush");
        brush->SetPropValue("Width", TVariant(2000));
        brush->SetPropValue("Ratio", TVariant(0.5));
        // Loading must not throw. Every property, at the top and inside Brush, keeps the value set
        // just above.
        EXPECT_NO_THROW(LoadStream(list, RecordsWithTypeCode(code)));
        EXPECT_EQ(static_cast<TIntProp*>(list.GetPropByName("Int"))->GetValue(), 5);
        EXPECT_EQ(static_cast<TDoubleProp*>(list.GetPropByName("Dbl"))->GetValue(), 2.5);
        EXPECT_EQ(static_cast<TStrListProp*>(list.GetPropByName("L"))->GetText(), "a\r\nb");
        EXPECT_EQ(brush->Width, 2000);
        EXPECT_EQ(brush->Ratio, 0.5);
    }
}

namespace {

// A document object on the heap whose property list holds one property of
// each kind that changes through the change protocol.
struct TFreeableObject : TObject {
    // Members are initialised in declaration order, so List exists before the Add calls below.
    // Passing this makes the object the list's owner.
    TPropList List{this};
    TIntProp* Int = List.Add<TIntProp>("Int");
    TLongWordProp* Word = List.Add<TLongWordProp>("Word");
    TDoubleProp* Dbl = List.Add<TDoubleProp>("Dbl");
    TStrProp* Str = List.Add<TStrProp>("Str");
    TBoolProp* Bool = List.Add<TBoolProp>("Bool");
    TStrListProp* Lines = List.Add<TStrListProp>("Lines");
    TOuterTestProp* Brush = List.Add<TOuterTestProp>("Brush");
};

struct TChangeCase {
    // Name labels the case. Prop picks the property whose link a watcher may join. Change makes
    // the change.
    const char* Name;
    std::function<TCustomProp*(TFreeableObject&)> Prop;
    std::function<void(TFreeableObject&)> Change;
};

} // namespace

// A handler told of a property change may free the object that owns the
// property (a linked object that goes with the one it follows): the change
// stops touching the property and its list, before and after the store, for
// every kind of property and wherever the handler sits.
TEST(PropList, HandlerMayFreeThePropertysObjectDuringAChange)
{
    // The three list cases change the same property through its text, through a variant holding a
    // string list, and through an empty variant.
    const TChangeCase changes[] = {
        {"integer", [](TFreeableObject& o) { return o.Int; }, [](TFreeableObject& o) { o.Int->SetValue(5); }},
        {"long word", [](TFreeableObject& o) { return o.Word; }, [](TFreeableObject& o) { o.Word->SetValue(5); }},
        {"double", [](TFreeableObject& o) { return o.Dbl; }, [](TFreeableObject& o) { o.Dbl->SetValue(0.5); }},
        {"string", [](TFreeableObject& o) { return o.Str; }, [](TFreeableObject& o) { o.Str->SetValue("x"); }},
        {"enumeration", [](TFreeableObject& o) { return o.Bool; }, [](TFreeableObject& o) { o.Bool->SetValue(true); }},
        {"list text", [](TFreeableObject& o) { return o.Lines; }, [](TFreeableObject& o) { o.Lines->SetText("a"); }},
        {"list value", [](TFreeableObject& o) { return o.Lines; },
            [](TFreeableObject& o) { o.Lines->SetPropValue(QString(), TVariant(QStringList{"a"})); }},
        {"list cleared", [](TFreeableObject& o) { return o.Lines; },
            [](TFreeableObject& o) { o.Lines->SetPropValue(QString(), TVariant()); }},
        {"sub-property", [](TFreeableObject& o) { return o.Brush; },
            [](TFreeableObject& o) { o.Brush->SetPropValue("Width", TVariant(7)); }},
    };
    enum TWhere { wListEvent, wListLink, wPropLink };
    for (const TChangeCase& c : changes) {
        for (const TWhere where : {wListEvent, wListLink, wPropLink}) {
            for (const bool before : {true, false}) {
                SCOPED_TRACE(::testing::Message() << c.Name << (before ? ", before" : ", after") << ", in "
                                                  << (where == wListEvent     ? "the list's event"
                                                         : where == wListLink ? "the list's link"
                                                                              : "the property's link"));
                // The object lives on the heap so that a handler can delete it. A new one is made
                // each round because each round frees it.
                auto* object = new TFreeableObject;
                int told = 0;
                // freeObject counts its calls and nulls the pointer. The checks can then see a
                // single call, and the final delete has nothing left to free.
                auto freeObject = [&] {
                    ++told;
                    delete object;
                    object = nullptr;
                };
                TObject watcherOwner;
                TNotifyLink watcher(&watcherOwner);
                if (where == wListEvent) {
                    (before ? object->List.OnPropBeforeChanged
                            : object->List.OnPropChanged) = [&](TPropList*, TCustomProp*) { freeObject(); };
                } else {
                    // The property is picked by the case's own Prop, so the watcher joins the same
                    // property that Change touches.
                    TNotifyLink* link = where == wListLink ? object->List.NotifyLink() : c.Prop(*object)->NotifyLink();
                    link->LinkTo(&watcher);
                    watcher.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
                        // The watcher reacts only to the notice on the side under test and ignores
                        // the other one.
                        if (info.Code == (before ? nlcPropBefore : nlcPropAfter))
                            freeObject();
                    };
                }
                c.Change(*object);
                // Exactly one call shows that the change did not reach any later handler once the
                // object was gone.
                EXPECT_EQ(told, 1);
                EXPECT_EQ(object, nullptr);
                // After a passing round this deletes nullptr. After a failing one it frees the
                // object that was never deleted.
                delete object;
            }
        }
    }
}

namespace {

// The lines "property Brush" (two values) "end", "Int = 3", in either form.
QByteArray BrushThenInt(bool binary)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        filer.SetBinaryMode(binary);
        // WriteLine takes the text lines in both forms, and in binary mode they go out as binary
        // records.
        for (const char* line : {"property Brush", "  Width = 7", "  Caption = 'x'", "end", "Int = 3"})
            filer.WriteLine(line);
        // Binary mode is switched off before the filer's scope ends, in the same way SaveStream
        // does it.
        filer.SetBinaryMode(false);
    }
    return stream.ToByteArray();
}

} // namespace

// The same while a value is loaded or restored by undo: the load stops
// touching the freed list and reads past the rest of the block, so the next
// line is the one after it.
TEST(PropList, HandlerMayFreeThePropertysObjectWhileAValueIsLoadedOrRestored)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        auto* object = new TFreeableObject;
        auto freeObject = [&] {
            delete object;
            object = nullptr;
        };
        // Loading the first Brush value fires OnPropChanged, which frees the object while the
        // block is still half read.
        object->List.OnPropChanged = [&](TPropList*, TCustomProp*) { freeObject(); };
        TMemoryStream stream;
        stream.LoadFromBytes(BrushThenInt(binary));
        TFlexFiler filer(stream);
        QString line;
        // Lines are read up to the block header, because LoadProperty is handed a line that has
        // already been read.
        while (filer.ReadLine(line) && !line.startsWith("property")) {}
        object->List.LoadProperty(filer, line);
        EXPECT_EQ(object, nullptr);
        // The rest of the block, Caption and its "end", has been consumed, so the next line read
        // is the one after the block.
        ASSERT_TRUE(filer.ReadLine(line));
        EXPECT_EQ(line, "Int = 3");
        delete object;
    }

    for (const bool complex : {false, true}) {
        SCOPED_TRACE(complex ? "undo of a sub-property" : "undo of a value");
        THistory history;
        history.SetActive(true);
        auto* object = new TFreeableObject;
        object->List.SetHistory(&history);
        // Every action recorded in this history is given SourceId 1.
        history.OnSetActionSource = [](THistory*, THistoryAction* action, TObject*) {
            static_cast<TIdHistoryAction*>(action)->SourceId = 1;
        };
        TCustomProp* changed = complex ? static_cast<TCustomProp*>(object->Brush) : object->Int;
        // While the object lives, the action's source is the changed property. After the object is
        // freed there is no source, and the action is disabled.
        history.OnGetActionSource = [&](THistory*, THistoryAction*, bool& enabled, TObject*& source) {
            source = object ? changed : nullptr;
            enabled = source != nullptr;
        };
        if (complex)
            object->Brush->SetPropValue("Width", TVariant(7));
        else
            object->Int->SetValue(7);
        ASSERT_EQ(history.GetActionCount(), 1);
        auto freeObject = [&] {
            delete object;
            object = nullptr;
        };
        // The freeing handler is installed only after the change has been recorded, so it is the
        // undo's restore that triggers it.
        object->List.OnPropChanged = [&](TPropList*, TCustomProp*) { freeObject(); };
        EXPECT_TRUE(history.Undo());
        EXPECT_EQ(object, nullptr);
        // Undo finishes and leaves the history idle even though the object went away during the
        // restore.
        EXPECT_EQ(history.State(), hsIdle);
        EXPECT_FALSE(history.Redo()); // the source is gone
        delete object;
    }
}
