// Every message text the transformer, switching and converter families can
// add to a run, byte for byte: the fixed parts as the users know them, with
// the Latin and Cyrillic look-alike letters where they stand ("Pкз" with a
// Latin P, "Кч" with a Cyrillic К, "Iуст" with a Latin I).

#include "switching_test_classes.h"

#include <gtest/gtest.h>
#include <cstring>
#include <utility>

using namespace varnex;
using namespace varnex::test;

namespace {

// The Latin letters of a text, in order: a look-alike letter of the other
// script changes it.
QString LatinLetters(const QString& text)
{
    // Keeps only letters below 0x80, so Cyrillic letters, digits, spaces and signs drop out. For
    // example, "e00Не указано S ном" gives "eS".
    QString latin;
    for (QChar c : text)
        if (c.isLetter() && c.unicode() < 0x80)
            latin += c;
    return latin;
}

// Selects which message list of the run parameters a case reads and whether CheckParams or
// CheckResults is called.
enum class TList { Errors, Protections };

// One expected message. Latin is checked against Text itself, so a look-alike letter typed in the
// wrong script in Text fails that check before the message is compared.
struct TMessageCase {
    const char* What;
    std::function<TVxElementBase*(TDrawnScheme&)> Make; // element with its inputs and results set
    TList List;
    const char* Text;  // the whole message
    const char* Latin; // its Latin letters
};

// Places either the switching transformer "KM" or the plain one "T" with the same inputs. The
// setting I уст is fixed at 2500, which LoadedTransformer's K ч divides by.
TVxElementBase* Transformer(TDrawnScheme& s, bool switching, const QString& rated)
{
    TVxElementBase* t = switching ? static_cast<TVxElementBase*>(s.Place<TTestTransCom>("KM", 0, 0))
                                  : static_cast<TVxElementBase*>(s.Place<TTestTransformator>("T", 0, 0));
    SetTransformer(t, "630", "6000", "690", "4.9", "3.5");
    TDrawnScheme::Set(t, "I ном (НН)", rated);
    TDrawnScheme::Set(t, "I уст", "2500");
    return t;
}

// A transformer with every required input but Missing.
std::function<TVxElementBase*(TDrawnScheme&)> TransformerWithout(const char* missing)
{
    // Sets each of the four inputs except the one whose name equals `missing` under strcmp, so
    // `missing` must match a listed name exactly to be left out.
    return [missing](TDrawnScheme& s) {
        auto* t = s.Place<TTestTransformator>("T", 0, 0);
        const std::pair<const char*, const char*> inputs[] = {
            {"S ном", "630"}, {"U ном (ВН)", "6000"}, {"U ном (НН)", "690"}, {"Uкз%", "3.5"}};
        for (const auto& [name, value] : inputs)
            if (std::strcmp(name, missing) != 0)
                TDrawnScheme::Set(t, name, QString::fromUtf8(value));
        return t;
    };
}

// Losses of 10 kW at 1000 kVA against uk = 0.5 %: more than the whole
// short-circuit impedance.
std::function<TVxElementBase*(TDrawnScheme&)> OverLossTransformer(bool switching)
{
    return [switching](TDrawnScheme& s) {
        TVxElementBase* t = switching ? static_cast<TVxElementBase*>(s.Place<TTestTransCom>("KM", 0, 0))
                                      : static_cast<TVxElementBase*>(s.Place<TTestTransformator>("T", 0, 0));
        SetTransformer(t, "1000", "6000", "400", "10", "0.5");
        return t;
    };
}

// A transformer of the rated current carrying I р (НН), with the zone
// minimum given (setting 2500 A).
std::function<TVxElementBase*(TDrawnScheme&)> LoadedTransformer(
    bool switching, double rated, double current, double zone)
{
    // K ч is zone / 2500. For example, zone 2817.55 gives 1.12702, reported as "Кч=1.13 < 1.2"
    // against the KCh threshold. Zone 4000 gives 1.6, which passes, so only the current check
    // fires.
    return [=](TDrawnScheme& s) {
        TVxElementBase* t = Transformer(s, switching, QString::number(rated));
        TDrawnScheme::Set(t, "I р (НН)", QString::number(current));
        TDrawnScheme::Set(t, "K ч", QString::number(zone / 2500));
        return t;
    };
}

// A switch of the rated current (setting 1000 A).
std::function<TVxElementBase*(TDrawnScheme&)> LoadedSwitch(double rated, double current, double kch)
{
    // Unlike the transformer, K ч is given directly and the setting is 1000 A. For example,
    // current 1000.01 exceeds the setting, and rated 630 with current 631 exceeds the rating.
    return [=](TDrawnScheme& s) {
        auto* q = s.Place<TTestCommutator>("QF", 0, 0);
        TDrawnScheme::Set(q, "U ном", "6000");
        TDrawnScheme::Set(q, "I ном", QString::number(rated));
        TDrawnScheme::Set(q, "I уст", "1000");
        TDrawnScheme::Set(q, "I р", QString::number(current));
        TDrawnScheme::Set(q, "K ч", QString::number(kch));
        return q;
    };
}

// Each case must produce exactly one message in all lists together. Numbers appear as the element
// formats them, for example 281.257 as "281.26".
const TMessageCase MessageCases[] = {
    // Inputs.
    {"transformer, no rating", TransformerWithout("S ном"), TList::Errors, "e00Не указано S ном", "eS"},
    {"transformer, no HV voltage", TransformerWithout("U ном (ВН)"), TList::Errors, "e00Не указано U ном (ВН)", "eU"},
    {"transformer, no LV voltage", TransformerWithout("U ном (НН)"), TList::Errors, "e00Не указано U ном (НН)", "eU"},
    {"transformer, no uk", TransformerWithout("Uкз%"), TList::Errors, "e00Не указано Uкз%", "eU"},
    {"transformer, losses too high", OverLossTransformer(false), TList::Errors,
        "e00Не верно указана мощность активных потерь Pкз=10 кВт", "eP"},
    {"transformer with switching, losses too high", OverLossTransformer(true), TList::Errors,
        "e00Не верно указана мощность активных потерь Pкз=10 кВт", "eP"},
    {"switch, no voltage", [](TDrawnScheme& s) { return s.Place<TTestCommutator>("QF", 0, 0); }, TList::Errors,
        "e00Не указано U ном", "eU"},
    {"converter, no voltage", [](TDrawnScheme& s) { return s.Place<TTestInvertor>("UZ", 0, 0); }, TList::Errors,
        "e00Не указано U ном", "eU"},
    {"split-winding transformer", [](TDrawnScheme& s) { return s.Place<TTestTransformatorDouble>("T2", 0, 0); },
        TList::Errors, "e00Расчет элемента не поддерживается T2", "eT"},
    // Results.
    {"transformer above rating", LoadedTransformer(false, 527, 600, 4000), TList::Protections,
        "w00Расчетный ток больше номинального 600 А > 527 А", "w"},
    {"transformer above setting", LoadedTransformer(false, 3000, 2600.5, 4000), TList::Protections,
        "w00Не верно выбран ток уставки Iуст=2500 А <  Iрасч=2600.5 А", "wII"},
    {"transformer not sensitive", LoadedTransformer(false, 527, 100, 2817.55), TList::Protections,
        "w00Не верно выбран ток уставки Кч=1.13  < 1.2", "w"},
    {"transformer with switching above rating", LoadedTransformer(true, 527, 600, 4000), TList::Protections,
        "w00Расчетный ток больше номинального 600 А > 527 А", "w"},
    {"transformer with switching above setting", LoadedTransformer(true, 3000, 2600.5, 4000), TList::Protections,
        "w00Не верно выбран ток уставки Iуст=2500 А <  Iрасч=2600.5 А", "wII"},
    {"transformer with switching not sensitive", LoadedTransformer(true, 527, 100, 2817.55), TList::Protections,
        "w00Не верно выбран ток уставки Кч=1.13  < 1.2", "w"},
    {"switch not sensitive", LoadedSwitch(630, 100, 1.1), TList::Protections,
        "w00Не верно выбран ток уставки Кч=1.1  < 1.2", "w"},
    {"switch above setting", LoadedSwitch(1600, 1000.01, 2), TList::Protections,
        "w00Не верно выбран ток уставки Iуст=1000 А <  Iрасч=1000.01 А", "wII"},
    {"switch above rating", LoadedSwitch(630, 631, 2), TList::Protections,
        "w00Расчетный ток больше номинального 631 А > 630 А", "w"},
    {"converter above rating",
        [](TDrawnScheme& s) {
            auto* u = s.Place<TTestInvertor>("UZ", 0, 0);
            TDrawnScheme::Set(u, "U ном", "660");
            TDrawnScheme::Set(u, "I ном", "280");
            TDrawnScheme::Set(u, "I р", "281.257");
            return u;
        },
        TList::Protections, "w00Расчетный ток больше номинального 281.26 А > 280 А", "w"},
};

TEST(MessageTexts, TransformersSwitchesAndConverters)
{
    // The test classes must be registered before any case places them.
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    for (const TMessageCase& c : MessageCases) {
        SCOPED_TRACE(c.What);
        TDrawnScheme s;
        TVxElementBase* e = c.Make(s);
        TVirtMashParams p;
        // 1.2 is the sensitivity threshold that appears as "< 1.2" in the messages.
        p.KCh = 1.2;
        // Input cases expect CheckParams to return true. Result cases ignore what CheckResults
        // returns and are judged only by the list.
        if (c.List == TList::Errors)
            EXPECT_TRUE(e->CheckParams(p));
        else
            e->CheckResults(p);
        const TVirtMessageList& list = c.List == TList::Errors ? p.Errors : p.Protections;
        const QString expected = QString::fromUtf8(c.Text);
        EXPECT_EQ(LatinLetters(expected), QString::fromLatin1(c.Latin));
        ASSERT_EQ(list.Count(), 1) << list.ToStringList().join('|').toStdString();
        EXPECT_EQ(list.Strings(0).toUtf8(), expected.toUtf8());
        EXPECT_EQ(list.ElementIDs(0), e->GetID());
        // The total over errors, protections and losses must be one, so no extra message may
        // appear in another list.
        EXPECT_EQ(p.Errors.Count() + p.Protections.Count() + p.Losses.Count(), 1);
    }
}

} // namespace
