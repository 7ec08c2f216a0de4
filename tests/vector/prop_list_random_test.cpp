// Random sequences of property changes, undos, redos, saves and loads on a list
// with a property of every kind, checked against a model: after an undo or a
// redo the list's binary image is the one it had at that step, and a save in
// either form loads into a fresh list that saves the same again.
#include "platform/streams.h"
#include "prop_test_util.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// A list holding one property of each kind (plus a compound and a data one), tied to an active
// history whose capacity far exceeds the 120 changes a seed can make.
struct TBag : TObject {
    TBag()
    {
        History.SetActive(true);
        History.SetCapacity(100000);
        List.SetHistory(&History);
        // An action records its property by name rather than by pointer; SourceId is set to 1 as a
        // fixed value.
        History.OnSetActionSource = [](THistory*, THistoryAction* action, TObject* source) {
            auto* propAction = dynamic_cast<TPropHistoryAction*>(action);
            auto* prop = dynamic_cast<TCustomProp*>(source);
            if (propAction && prop) {
                propAction->SourceId = 1;
                propAction->PropName = prop->Name();
            }
        };
        // On undo or redo the stored name is looked up again in List. An action whose name is not
        // found there, or that is not a property action and comes with no source, is reported
        // disabled.
        History.OnGetActionSource = [this](THistory*, THistoryAction* action, bool& enabled, TObject*& source) {
            if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action))
                source = List.GetPropByName(propAction->PropName);
            enabled = source != nullptr;
        };
        // The blob's bytes live outside the property. An empty array leaves v as it came in, so
        // the property reports no data rather than empty bytes.
        Blob->OnGetData = [this](TDataProp*, TVariant& v) {
            if (!BlobBytes.isEmpty())
                v = TVariant(BlobBytes);
        };
        // Equal bytes return before any notification, so no history action is recorded. Otherwise
        // the store is bracketed by the before and after calls the change protocol expects.
        Blob->OnSetData = [this](TDataProp* p, const TVariant& v) {
            if (BlobBytes == v.AsByteArray())
                return;
            p->DoBeforeChanged();
            BlobBytes = v.AsByteArray();
            p->DoChanged();
        };
        Method->AddItem("pmOne");
        Method->AddItem("pmTwo");
        Method->AddItem("pmThree");
    }
    // Members initialise in declaration order, so History and List exist before the Add calls
    // below. Every property pointer is set before the constructor body uses Blob and Method.
    THistory History{nullptr};
    TPropList List{this};
    TStrProp* Str = List.Add<TStrProp>("Str");
    TStrListProp* Lines = List.Add<TStrListProp>("Lines");
    TIntProp* Int = List.Add<TIntProp>("Int");
    TLongWordProp* Word = List.Add<TLongWordProp>("Word");
    TDoubleProp* Dbl = List.Add<TDoubleProp>("Dbl");
    TBoolProp* Bool = List.Add<TBoolProp>("Bool");
    TEnumProp* Method = List.Add<TEnumProp>("Method");
    TOuterTestProp* Outer = List.Add<TOuterTestProp>("Outer");
    TDataProp* Blob = List.Add<TDataProp>("Blob");
    QByteArray BlobBytes;
};

// The binary snapshot of the whole list, compared after each undo, redo and load.
QByteArray Image(TBag& b) { return SaveStream(b.List, true, true); }

class TValueSource {
public:
    explicit TValueSource(unsigned seed) : FRng(seed) {}

    int Pick(int n) { return static_cast<int>(FRng() % static_cast<unsigned>(n)); }

    QString Text()
    {
        // Quotes, hash, equals, brackets, line breaks, tab, byte-order mark, no-break space, line
        // separator and control characters, including 0, all of which a text form may have to
        // quote or escape.
        static const char16_t alphabet[] = {u'a', u'Z', u'0', u' ', u'\'', u'#', u'=', u'(', u')', u'{', u'}', u'\r',
            u'\n', u'\t', 0xFEFF, u'Ж', u'ё', 0xA0, 0x2028, 1, 0};
        // In 1 of 40 draws a string of 70000 to 70999 characters. Kind 1 appends a character
        // outside the basic plane, stored as a surrogate pair. Kind 2 becomes "end", the word that
        // closes a property block in the text form.
        const int kind = Pick(40);
        int n = kind == 0 ? 70000 + Pick(1000) : Pick(12);
        QString s;
        s.reserve(n);
        for (int i = 0; i < n; ++i)
            s += QChar(alphabet[Pick(static_cast<int>(std::size(alphabet)))]);
        if (kind == 1)
            s += QString::fromUtf8("😀");
        if (kind == 2)
            s = QStringLiteral("end");
        return s;
    }

    double Double()
    {
        static const double special[] = {0.0, -0.0, 0.1 + 0.2, std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min() / 3,
            std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(), 1e15, 123456789012345678.0};
        if (Pick(2))
            return special[Pick(static_cast<int>(std::size(special)))];
        // A 32-bit draw shifted to the range [-2^31, 2^31) and scaled by 2^-100 to 2^99. For
        // example, a draw of 2147483648 gives 0. Dividing by 3 makes most results inexact in
        // decimal.
        return std::ldexp(static_cast<double>(FRng()) - 2147483648.0, Pick(200) - 100) / 3.0;
    }

    int32_t Int()
    {
        static const int32_t special[] = {
            0, -1, 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1000, 8000};
        // Half the time an edge value; otherwise the raw 32-bit draw read as signed.
        return Pick(2) ? special[Pick(static_cast<int>(std::size(special)))] : static_cast<int32_t>(FRng());
    }

    QByteArray Bytes()
    {
        // A quarter of the time empty, otherwise 0 to 99 random bytes.
        const int n = Pick(4) == 0 ? 0 : Pick(100);
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(static_cast<char>(FRng()));
        return b;
    }

private:
    std::mt19937 FRng;
};

// One random change of one property (or sub-property) through its setters.
void Change(TBag& b, TValueSource& v)
{
    switch (v.Pick(15)) {
    case 0: b.Str->SetValue(v.Text()); break;
    case 1: {
        QStringList lines;
        for (int n = v.Pick(4); n > 0; --n)
            lines << v.Text();
        // An empty list is sometimes passed as an empty variant, so both empty forms are
        // exercised.
        b.Lines->SetPropValue(QString(), lines.isEmpty() && v.Pick(2) ? TVariant() : TVariant(lines));
        break;
    }
    case 2: b.Int->SetValue(v.Int()); break;
    // Word takes the int's bits, so a negative draw such as -1 becomes 4294967295.
    case 3: b.Word->SetValue(static_cast<uint32_t>(v.Int())); break;
    case 4: b.Dbl->SetValue(v.Double()); break;
    case 5: b.Bool->SetValue(v.Pick(2)); break;
    case 6: b.Method->SetEnumIndex(v.Pick(3)); break;
    case 7: b.Blob->SetPropValue(QString(), v.Pick(4) == 0 ? TVariant() : TVariant(v.Bytes())); break;
    case 8: b.Outer->SetPropValue("Width", TVariant(v.Int())); break;
    case 9: b.Outer->SetPropValue("Visible", TVariant(static_cast<bool>(v.Pick(2)))); break;
    case 10: b.Outer->SetPropValue("Method", TVariant(v.Pick(3))); break;
    case 11: b.Outer->SetPropValue("Options", TVariant::Int64(v.Pick(8))); break;
    case 12: b.Outer->SetPropValue("Mask", TVariant::LongWord(static_cast<uint32_t>(v.Int()))); break;
    case 13: b.Outer->SetPropValue("Ratio", TVariant(v.Double())); break;
    case 14:
        if (v.Pick(2))
            b.Outer->SetPropValue("Caption", TVariant(v.Text()));
        else
            b.Outer->SetPropValue("Data", TVariant(v.Bytes()));
        break;
    }
}

} // namespace

// images[i] is the image after the i-th recorded action, and at is the list's current position in
// images.
TEST(PropListRandom, ChangesUndoRedoSaveAndLoadAgreeWithTheModel)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TValueSource v(seed);
        TBag b;
        std::vector<QByteArray> images{Image(b)};
        size_t at = 0;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(::testing::Message() << "step " << step);
            // Pick 0 undoes, pick 1 redoes and pick 2 saves and loads; the other five of eight
            // picks change a property.
            switch (v.Pick(8)) {
            case 0:
                if (at > 0) {
                    ASSERT_TRUE(b.History.Undo());
                    --at;
                    ASSERT_EQ(Image(b), images[at]);
                }
                break;
            case 1:
                if (at + 1 < images.size()) {
                    ASSERT_TRUE(b.History.Redo());
                    ++at;
                    ASSERT_EQ(Image(b), images[at]);
                }
                break;
            case 2: {
                const bool binary = v.Pick(2);
                SCOPED_TRACE(binary ? "binary" : "text");
                // A negative zero loads as the zero already there (an equal value).
                auto negativeZero = [](double d) { return d == 0 && std::signbit(d); };
                if (negativeZero(b.Dbl->GetValue()) || negativeZero(b.Outer->Ratio))
                    break;
                // A fresh bag must read the save and write it back byte for byte. The text form is
                // checked only this way, while the binary form is also matched against the model.
                const QByteArray saved = SaveStream(b.List, binary, true);
                TBag fresh;
                LoadStream(fresh.List, saved);
                ASSERT_EQ(SaveStream(fresh.List, binary, true), saved);
                if (binary) {
                    ASSERT_EQ(Image(fresh), images[at]);
                }
                break;
            }
            default: {
                // A recorded change must add exactly one action.
                const int before = b.History.ActionIndex();
                Change(b, v);
                if (b.History.ActionIndex() != before) {
                    ASSERT_EQ(b.History.ActionIndex(), before + 1);
                    // A new action discards the redo branch. For example, with at 2 of 5 images,
                    // images is cut to 3 and the new one becomes images[3].
                    images.resize(at + 1);
                    images.push_back(Image(b));
                    ++at;
                } else {
                    // A change of equal value records nothing and must leave the image as it was.
                    ASSERT_EQ(Image(b), images[at]);
                }
                break;
            }
            }
        }
    }
}
