// Hostile inputs to the element families: every input of every family typed
// as a value no rating has (negative, tiny, huge). A run either refuses (an
// error line, or the singular-matrix error) or calculates a network that
// could exist: no negative resistance, and finite, non-negative results.

#include "switching_test_classes.h"

#include "scheme/vx_reaktor.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

VARNEX_TEST_BOX(THostileReaktor, TVxReaktor0, "THostileReaktor", 10, 14);
VARNEX_TEST_BOX(THostileReaktorDouble, TVxReaktorDouble0, "THostileReaktorDouble", 10, 14);
VARNEX_TEST_BOX(THostileShearer, TVxDestTwo0, "THostileShearer", 13, 8);

void SetAll(TFlexControl* e, std::initializer_list<std::pair<const char*, const char*>> values,
            const char* suffix = "")
{
    for (const auto& [prop, text] : values)
        TDrawnScheme::Set(e, (QString::fromUtf8(prop) + QString::fromUtf8(suffix)).toUtf8().constData(),
                          QString::fromUtf8(text));
}

// Source - cable - the element with sound inputs - cable(s) - coupling(s);
// consumers hang on the source through their cables.
TFlexControl* DrawFamily(TDrawnScheme& s, const QString& family)
{
    const bool lowVoltage = family == "motor" || family == "shearer";
    auto* g = s.Source("G", lowVoltage ? "0.69" : "6", "100", 0, 0);
    auto* k = s.Place<TVxCabelMufta>("K", 300000, 0);
    TFlexControl* e = nullptr;
    if (family == "reactor") {
        e = s.Place<THostileReaktor>("L", 100000, 0);
        SetAll(e, {{"U ном", "6000"}, {"I ном", "630"}, {"P кз", "4.5"}, {"X", "0.4"}});
    } else if (family == "double reactor") {
        e = s.Place<THostileReaktorDouble>("LR", 100000, 0);
        SetAll(e, {{"U ном", "6000"}, {"I ном", "1000"}, {"P кз", "8"}, {"X", "0.2"}, {"Kсв", "0.5"}});
    } else if (family == "transformer" || family == "transformer with switching") {
        if (family == "transformer")
            e = s.Place<TTestTransformator>("T", 100000, 0);
        else
            e = s.Place<TTestTransCom>("T", 100000, 0);
        SetTransformer(e, "630", "6000", "690", "4.9", "3.5");
        SetAll(e, {{"I ном (НН)", "527"}, {"I уст", "1000"}});
    } else if (family == "switch" || family == "converter") {
        if (family == "switch")
            e = s.Place<TTestCommutator>("Q", 100000, 0);
        else
            e = s.Place<TTestInvertor>("Q", 100000, 0);
        SetAll(e, {{"U ном", "6000"}, {"I ном", "630"}});
    } else if (family == "motor") {
        e = s.Place<TTestMotor>("M", 100000, 0);
        SetMotor(e, "55", "660", "0.85", "92", "61", "400");
    } else {
        e = s.Place<THostileShearer>("S", 100000, 0);
        for (const char* set : {" (1)", " (2)"})
            SetAll(e,
                   {{"P ном", "55"}, {"U ном", "660"}, {"cos ф", "0.85"}, {"кпд", "92"}, {"K спр", "1"},
                    {"I ном", "61"}, {"I пуск", "400"}},
                   set);
    }
    if (family == "motor") {
        s.Cable("W1", g, 1, e, 1, "100", "0.3", "0.08");
    } else if (family == "shearer") {
        s.Cable("W1", g, 1, e, 0, "100", "0.3", "0.08");
        s.Cable("W2", g, 1, e, 2, "100", "0.3", "0.08");
    } else if (family == "double reactor") {
        auto* k2 = s.Place<TVxCabelMufta>("K2", 300000, 100000);
        s.Cable("W1", g, 1, e, 2, "100", "0.3", "0.08");
        s.Cable("W2", e, 0, k, 0, "100", "0.3", "0.08");
        s.Cable("W3", e, 1, k2, 0, "100", "0.3", "0.08");
    } else {
        s.Cable("W1", g, 1, e, 1, "100", "0.3", "0.08");
        s.Cable("W2", e, 4, k, 0, "100", "0.3", "0.08");
    }
    return e;
}

QStringList InputNames(TFlexControl* e)
{
    QStringList names;
    for (int i = 0; i < e->Props().Count(); ++i)
        if (auto* p = dynamic_cast<TPhysProp*>(e->Props().GetProp(i)); p && !p->IsResult())
            names << p->Name();
    return names;
}

// What of the calculated network and of the element's results no real
// network has.
QStringList Unphysical(TFlexControl* e)
{
    QStringList bad;
    for (const TVirtBranch* b : VirtMash().Branches)
        if (!std::isfinite(b->Z.Re) || !std::isfinite(b->Z.Im) || b->Z.Re < 0 || !std::isfinite(CAbs(b->I)))
            bad << QStringLiteral("branch of %1: Z = %2 %3j")
                       .arg(b->Owner ? b->Owner->GetName() : QString())
                       .arg(b->Z.Re)
                       .arg(b->Z.Im);
    for (const TVirtNode* n : VirtMash().Nodes)
        if (!std::isfinite(n->I3) || n->I3 < 0 || !std::isfinite(n->I2) || !std::isfinite(CAbs(n->ULine)))
            bad << QStringLiteral("node of %1: I3 = %2").arg(n->Owner ? n->Owner->GetName() : QString()).arg(n->I3);
    for (int i = 0; i < e->Props().Count(); ++i)
        if (auto* p = dynamic_cast<TPhysProp*>(e->Props().GetProp(i));
            p && p->IsResult() && !(std::isfinite(p->GetValue()) && p->GetValue() >= 0))
            bad << QStringLiteral("%1 = %2").arg(p->Name()).arg(p->GetValue());
    return bad;
}

TEST(FamilyHostileInputs, RunRefusesOrCalculatesAPassiveNetwork)
{
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    for (const char* family : {"reactor", "double reactor", "transformer", "transformer with switching", "switch",
                               "converter", "motor", "shearer"}) {
        QStringList inputs;
        {
            TDrawnScheme sound;
            inputs = InputNames(DrawFamily(sound, QString::fromUtf8(family)));
            ASSERT_TRUE(sound.Run()) << family << ": " << sound.Errors().join('|').toStdString();
            EXPECT_EQ(Unphysical(sound.Panel.Schemes()->GetScheme(0)->FindChildByName(QStringLiteral("K")))
                          .join(" | ")
                          .toStdString(),
                      "");
        }
        for (const QString& input : inputs)
            for (const char* text : {"-5", "1e-9", "1e9"}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 = %3").arg(QString::fromUtf8(family), input,
                                                              QString::fromUtf8(text)).toStdString());
                TDrawnScheme s;
                TFlexControl* e = DrawFamily(s, QString::fromUtf8(family));
                e->Props().GetPropByName(input)->SetDisplayValue(QString::fromUtf8(text));
                bool calculated = false;
                bool refused = false;
                try {
                    calculated = s.Run();
                } catch (const EMatrix&) {
                    refused = true; // a branch beyond any number: the run says the matrix is singular
                }
                if (calculated)
                    EXPECT_EQ(Unphysical(e).join(" | ").toStdString(), "");
                else
                    EXPECT_TRUE(refused || !s.Errors().isEmpty());
            }
    }
}

// Losses may be left at 0, never negative: a negative resistance raised every
// fault current behind the element without a word.
TEST(FamilyHostileInputs, NegativeLossesAreRefused)
{
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    const struct {
        const char* Family;
        const char* Losses;
        QStringList Errors;
    } cases[] = {
        {"reactor", "-5", {QStringLiteral("e00Не верно указана мощность активных потерь Pкз=-5 кВт")}},
        {"reactor", "0", {}},
        {"transformer", "-4.9", {QStringLiteral("e00Не верно указана мощность активных потерь Pкз=-4.9 кВт")}},
        {"transformer", "0", {}},
        {"transformer with switching", "-1",
         {QStringLiteral("e00Не верно указана мощность активных потерь Pкз=-1 кВт")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Family) + " " + c.Losses);
        TDrawnScheme s;
        TFlexControl* e = DrawFamily(s, QString::fromUtf8(c.Family));
        TDrawnScheme::Set(e, "P кз", QString::fromUtf8(c.Losses));
        EXPECT_EQ(s.Run(), c.Errors.isEmpty());
        EXPECT_EQ(s.Errors().join(" | ").toStdString(), c.Errors.join(" | ").toStdString());
        if (c.Errors.isEmpty())
            continue;
        EXPECT_EQ(s.Params.Errors.Count(), 1);
        // The element takes no part: nothing of it is in the network.
        for (const TVirtBranch* b : VirtMash().Branches)
            EXPECT_NE(b->Owner, dynamic_cast<IVxElement*>(e));
    }
}

} // namespace
