/*
 * Tests the physical-quantity properties, each of which holds a value in its own unit and a
 * decimal exponent that takes it to SI. UnitCases is a table of rows, each giving one property
 * class with its parent class, unit text, exponent and the display of 1.23456. The typed-input
 * test reuses the table to create a property by its kind. The other tests cover conversion to and
 * from SI, the change notice from FromSI, parsing of typed text that may end in the unit, and
 * result properties. Each case builds its own TPropList, so no property outlives its case.
 */
#include "platform/exceptions.h"
#include "scheme/vx_prop.h"

#include <QChar>
#include <functional>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// One row of the unit table; create adds a property of the row's class to the list it is given,
// and that list holds it for the case.
struct TUnitCase {
    const char* kind;
    std::function<TPhysProp*(TPropList&)> create;
    TClass parent;
    const char* unit;
    int32_t exponent;
    const char* shown; // 1.23456 on display
};

// Wraps a property class in a factory of one signature so rows of different classes fit in one
// table; the property is always named "P".
template <class T>
std::function<TPhysProp*(TPropList&)> Make()
{
    return [](TPropList& list) { return list.Add<T>("P"); };
}

// Built anew on each call, so every caller gets its own factories and rows.
std::vector<TUnitCase> UnitCases()
{
    return {
        {"V", Make<T_V_Prop>(), TPhysProp::StaticClass(), "В", 0, "1.23 В"},
        {"kV", Make<T_kV_Prop>(), T_V_Prop::StaticClass(), "кВ", 3, "1.23 кВ"},
        {"A", Make<T_A_Prop>(), TPhysProp::StaticClass(), "А", 0, "1.23 А"},
        {"kA", Make<T_kA_Prop>(), T_A_Prop::StaticClass(), "кА", 3, "1.23 кА"},
        {"Vt", Make<T_Vt_Prop>(), TPhysProp::StaticClass(), "Вт", 0, "1.23 Вт"},
        {"kVt", Make<T_kVt_Prop>(), T_Vt_Prop::StaticClass(), "кВт", 3, "1.23 кВт"},
        {"Var", Make<T_Var_Prop>(), TPhysProp::StaticClass(), "Вар", 0, "1.23 Вар"},
        {"kVar", Make<T_kVar_Prop>(), T_Var_Prop::StaticClass(), "кВар", 3, "1.23 кВар"},
        {"VA", Make<T_VA_Prop>(), TPhysProp::StaticClass(), "ВА", 0, "1.23 ВА"},
        {"kVA", Make<T_kVA_Prop>(), T_VA_Prop::StaticClass(), "кВА", 3, "1.23 кВА"},
        {"MVA", Make<T_MVA_Prop>(), T_VA_Prop::StaticClass(), "МВА", 6, "1.23 МВА"},
        {"pers", Make<T_pers_Prop>(), TPhysProp::StaticClass(), "%", 0, "1.23 %"},
        {"Om", Make<T_Om_Prop>(), TPhysProp::StaticClass(), "Ом", 0, "1.235 Ом"},
        {"OmM", Make<T_OmM_Prop>(), TPhysProp::StaticClass(), "Ом/м", 0, "1.235 Ом/м"},
        {"OmKm", Make<T_OmKm_Prop>(), T_OmM_Prop::StaticClass(), "Ом/км", -3, "1.235 Ом/км"},
        {"mt", Make<T_mt_Prop>(), TPhysProp::StaticClass(), "м", 0, "1.23 м"},
        {"Trigonom", Make<T_Trigonom_Prop>(), TPhysProp::StaticClass(), "", 0, "1.23 "}, // trailing blank kept
    };
}

// A quantity with an exponent that FromSI does not know.
class TOddUnitProp : public TPhysProp {
public:
    // Exponent 2 makes ToSI multiply by 100, while FromSI leaves the value as it is (checked in
    // SiConversions).
    TOddUnitProp() { SetUnit(QStringLiteral("x"), 2); }
};

} // namespace

TEST(PhysProp, UnitTable)
{
    for (const TUnitCase& c : UnitCases()) {
        SCOPED_TRACE(c.kind);
        TPropList list;
        TPhysProp* p = c.create(list);
        // The prefixed classes derive from their base unit: kV from V, kVA and MVA from VA, OmKm
        // from OmM; the others derive from TPhysProp itself.
        EXPECT_EQ(p->ClassType()->Parent, c.parent);
        EXPECT_EQ(p->Unit(), QString::fromUtf8(c.unit));
        EXPECT_EQ(p->Exponent(), c.exponent);
        // Unit letters are Cyrillic (a Latin look-alike would break typed input).
        for (QChar ch : p->Unit()) {
            if (ch.isLetter()) {
                EXPECT_EQ(ch.script(), QChar::Script_Cyrillic) << int(ch.unicode());
            }
        }
        // Most units show two decimals (1.23), the Om family three (1.235). The display is number,
        // blank, unit, so the empty Trigonom unit still leaves the blank.
        p->SetValue(1.23456);
        EXPECT_EQ(p->GetDisplayValue(), QString::fromUtf8(c.shown));
        // An ordinary quantity is visible and stored and is not a result.
        EXPECT_TRUE(p->HasStyle(psVisible));
        EXPECT_FALSE(p->HasStyle(psDontStore));
        EXPECT_FALSE(p->IsResult());
    }
}

TEST(PhysProp, SiConversions)
{
    TPropList list;
    auto* kv = list.Add<T_kV_Prop>("U");
    kv->SetValue(6);
    EXPECT_EQ(kv->GetDisplayValue(), QString::fromUtf8("6 кВ"));
    // Value times ten to the exponent: 6 kV with exponent 3 gives 6000 V, and its square gives
    // 36e6.
    EXPECT_EQ(kv->ToSI(), 6000);
    EXPECT_EQ(kv->ToSISquared(), 36e6);
    // The reverse step: 400 V over 10^3 gives 0.4 kV.
    kv->FromSI(400);
    EXPECT_EQ(kv->GetValue(), 0.4);
    EXPECT_EQ(kv->GetDisplayValue(), QString::fromUtf8("0.4 кВ"));

    auto* omkm = list.Add<T_OmKm_Prop>("R");
    omkm->SetValue(0.443);
    EXPECT_EQ(omkm->ToSI(), 0.000443); // divided by 1000, not multiplied by an inexact 0.001
    omkm->FromSI(0.000443);
    EXPECT_EQ(omkm->GetValue(), 0.443);

    auto* mva = list.Add<T_MVA_Prop>("S");
    // 2.5e6 VA over 10^6 gives 2.5 MVA.
    mva->FromSI(2.5e6);
    EXPECT_EQ(mva->GetValue(), 2.5);

    // An exponent outside those in use: FromSI changes nothing.
    auto* odd = list.Add<TOddUnitProp>("X");
    // With exponent 2 the value 7 goes to SI as 700, but FromSI(100) leaves 7 in place.
    odd->SetValue(7);
    odd->FromSI(100);
    EXPECT_EQ(odd->GetValue(), 7);
    EXPECT_EQ(odd->ToSI(), 700);
}

TEST(PhysProp, FromSiNotifiesTheChange)
{
    TPropList list;
    int changes = 0;
    list.OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    auto* kv = list.Add<T_kV_Prop>("U");
    // 6300 V arrives as 6.3 kV, a new value, so the list is told once.
    kv->FromSI(6300);
    EXPECT_EQ(changes, 1);
    kv->FromSI(6300); // equal: nothing
    EXPECT_EQ(changes, 1);
}

// Typed text parses with a comma or a point as decimal mark. Surrounding blanks are dropped, and
// the unit text is dropped only when it stands whole at the end. Anything else, including an empty
// text or a bare unit, throws EConvertError.
TEST(PhysProp, TypedTextDropsOnlyATrailingUnit)
{
    struct Case {
        const char* kind;
        const char* typed;
        std::optional<double> value; // empty: refused
    } cases[] = {
        {"kV", "0,4 кВ", 0.4},
        {"kV", "0.4кВ", 0.4},
        {"kV", "  6,3  ", 6.3},
        {"kV", "6 кВ ", 6},
        {"V", "0,4 кВ", {}}, // "В" occurs inside "кВ": the number would be "0,4 к"
        {"V", "400 В", 400},
        {"V", "380", 380},
        {"VA", "10 кВА", {}},
        {"VA", "10 МВА", {}},
        {"kVA", "10 кВА", 10},
        {"mt", "5 мм2", {}}, // "м" inside "мм2"
        {"mt", "120 м", 120},
        {"OmM", "3 Ом/км", {}},
        {"OmKm", "0,443 Ом/км", 0.443},
        {"Trigonom", "0,85", 0.85},
        {"kV", "кВ", {}},
        {"kV", "", {}},
        {"kV", "6 кВ 3", {}},
        {"kV", "1,5,0 кВ", {}},
        {"kV", "INF кВ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " <" + c.typed + ">");
        TPropList list;
        TPhysProp* p = nullptr;
        // Picks the property class by the case's kind from the unit table.
        for (const TUnitCase& u : UnitCases())
            if (std::string(u.kind) == c.kind)
                p = u.create(list);
        ASSERT_TRUE(p);
        // Sets a known value first, so a refused text can be seen to leave the value untouched.
        p->SetValue(-1);
        if (c.value) {
            p->SetDisplayValue(QString::fromUtf8(c.typed));
            EXPECT_EQ(p->GetValue(), *c.value);
        } else {
            EXPECT_THROW(p->SetDisplayValue(QString::fromUtf8(c.typed)), EConvertError);
            EXPECT_EQ(p->GetValue(), -1);
        }
    }
}

// The second argument to Add makes a result: not stored, yet visible and editable, and a SetValue
// on it still reaches OnPropChanged.
TEST(PhysProp, ResultIsNotStoredButStillChangesThroughTheProtocol)
{
    TPropList list;
    int changes = 0;
    list.OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    auto* r = list.Add<T_A_Prop>("I р", true);
    EXPECT_TRUE(r->IsResult());
    EXPECT_TRUE(r->HasStyle(psDontStore));
    EXPECT_TRUE(r->HasStyle(psVisible));
    EXPECT_FALSE(r->HasStyle(psReadOnly));
    r->SetValue(5);
    EXPECT_EQ(changes, 1);
}
