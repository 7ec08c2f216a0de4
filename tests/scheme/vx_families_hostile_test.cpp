// Hostile inputs to the element families: every input of every family typed
// as a value no rating has (negative, tiny, huge). A run either refuses (an
// error line, or the singular-matrix error) or calculates a network that
// could exist: no negative resistance, and finite, non-negative results.

#include "random_edits.h"
#include "switching_test_classes.h"

#include "scheme/vx_reaktor.h"

#include <gtest/gtest.h>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Test classes on the reactor, double reactor and TVxDestTwo0 bases. The shared test macro makes
// each one under the class name given as text.
VARNEX_TEST_BOX(THostileReaktor, TVxReaktor0, "THostileReaktor", 10, 14);
VARNEX_TEST_BOX(THostileReaktorDouble, TVxReaktorDouble0, "THostileReaktorDouble", 10, 14);
VARNEX_TEST_BOX(THostileShearer, TVxDestTwo0, "THostileShearer", 13, 8);

// A loaded document finds the classes by name.
const bool HostileClassesRegistered = [] {
    // The lambda runs once during static initialisation; the bool only exists so that it runs.
    RegisterControlClass(ControlClassOf<THostileReaktor>());
    RegisterControlClass(ControlClassOf<THostileReaktorDouble>());
    RegisterControlClass(ControlClassOf<THostileShearer>());
    return true;
}();

// Appends the suffix to each property name before setting it: "P ном" with " (1)" sets "P ном
// (1)". An empty suffix sets the names as given.
void SetAll(TFlexControl* e, std::initializer_list<std::pair<const char*, const char*>> values, const char* suffix = "")
{
    for (const auto& [prop, text] : values)
        TDrawnScheme::Set(
            e, (QString::fromUtf8(prop) + QString::fromUtf8(suffix)).toUtf8().constData(), QString::fromUtf8(text));
}

// Source - cable - the element with sound inputs - cable(s) - coupling(s);
// consumers hang on the source through their cables.
TFlexControl* DrawFamily(TDrawnScheme& s, const QString& family)
{
    // The motor and shearer families are rated 660 V, so their source gets 0.69 instead of 6.
    const bool lowVoltage = family == "motor" || family == "shearer";
    auto* g = s.Source("G", lowVoltage ? "0.69" : "6", "100", 0, 0);
    // The coupling K is always placed; the motor and shearer families leave it unconnected.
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
                {{"P ном", "55"}, {"U ном", "660"}, {"cos ф", "0.85"}, {"кпд", "92"}, {"K спр", "1"}, {"I ном", "61"},
                    {"I пуск", "400"}},
                set);
    }
    // The feeding side uses link point 1 for most families, 0 and 2 for the shearer's two feeds,
    // and 2 for the double reactor. The fed side uses point 4, or points 0 and 1 for the double
    // reactor's two arms.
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

// Names of the physical properties that are not results, in property order: every input that a
// hostile value is typed into.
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
    // Reads the network of the last run from the shared VirtMash. A branch fails on a non-finite
    // impedance or current, or on a negative resistance. A node fails on a non-finite or negative
    // I3, a non-finite I2 or a non-finite line voltage. The given element's results must then be
    // finite and non-negative. An empty list means every check passed.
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
    // The switching test classes must be registered before any family is drawn.
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    for (const char* family : {"reactor", "double reactor", "transformer", "transformer with switching", "switch",
             "converter", "motor", "shearer"}) {
        QStringList inputs;
        {
            // The scheme with sound inputs must calculate and be physical first, so any later
            // failure comes from the typed value alone. It sits in its own block so it is gone
            // before the hostile runs.
            TDrawnScheme sound;
            inputs = InputNames(DrawFamily(sound, QString::fromUtf8(family)));
            ASSERT_TRUE(sound.Run()) << family << ": " << sound.Errors().join('|').toStdString();
            // K is passed only for its own results; the branch and node checks cover the whole
            // network anyway.
            EXPECT_EQ(Unphysical(sound.Panel.Schemes()->GetScheme(0)->FindChildByName(QStringLiteral("K")))
                          .join(" | ")
                          .toStdString(),
                "");
        }
        for (const QString& input : inputs)
            for (const char* text : {"-5", "1e-9", "1e9"}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 = %3")
                                 .arg(QString::fromUtf8(family), input, QString::fromUtf8(text))
                                 .toStdString());
                // Each hostile value gets a fresh scheme, so no earlier value or error carries
                // over.
                TDrawnScheme s;
                TFlexControl* e = DrawFamily(s, QString::fromUtf8(family));
                e->Props().GetPropByName(input)->SetDisplayValue(QString::fromUtf8(text));
                bool calculated = false;
                bool refused = false;
                // A run either returns false with error lines or throws EMatrix, and both count as
                // refusing. Only a run that returned true is checked for physical results.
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
    // Each case gives the losses typed and the exact error lines expected; an empty list means the
    // run must calculate.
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
        // The run calculates exactly when no error is expected, and the error lines must match in
        // order.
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

// ---------------------------------------------------------------------------
// Random edits of a scheme of every family (place, link, switch, type values,
// delete, undo, redo), calculated after each: a run changes neither the
// document nor its history; it calculates a passive network or refuses; the
// document saved and loaded in either form calculates to the same results
// and messages; switching a device over and undoing that gives the results
// before.

// What a run leaves: whether it calculated, its messages, and every result
// of every object (short-circuit points included), in document order.
struct TRunOutcome {
    // Stays false when the run throws.
    bool Calculated = false;
    QStringList Messages;
    std::vector<std::pair<QString, double>> Results;
};

// Runs the scheme and catches EMatrix, so a singular matrix becomes the first message instead of a
// test failure. Errors, protection messages and loss messages follow in that order. Each result is
// keyed by the object's name, a dot and the property name, so two outcomes can be compared entry
// by entry.
TRunOutcome RunOutcome(TDrawnScheme& s)
{
    TRunOutcome o;
    try {
        o.Calculated = s.Run();
    } catch (const EMatrix& e) {
        o.Messages << QString::fromUtf8(e.what());
    }
    o.Messages << s.Params.Errors.ToStringList() << s.Params.Protections.ToStringList()
               << s.Params.Losses.ToStringList();
    for (TFlexControl* c : DocumentObjects(s.Panel))
        for (int i = 0; i < c->Props().Count(); ++i)
            if (auto* p = dynamic_cast<TPhysProp*>(c->Props().GetProp(i)); p && p->IsResult())
                o.Results.emplace_back(c->GetName() + QStringLiteral(".") + p->Name(), p->GetValue());
    return o;
}

// Describes the first difference found, or returns an empty string when the outcomes agree. The
// checks run in order: the calculated flag, the messages, the result count, then each result by
// name and by value to a relative 1e-12.
std::string Difference(const TRunOutcome& a, const TRunOutcome& b)
{
    if (a.Calculated != b.Calculated)
        return "calculated " + std::to_string(a.Calculated) + " vs " + std::to_string(b.Calculated);
    if (a.Messages != b.Messages)
        return "messages\n  " + a.Messages.join("\n  ").toStdString() + "\nvs\n  " +
               b.Messages.join("\n  ").toStdString();
    if (a.Results.size() != b.Results.size())
        return "result counts " + std::to_string(a.Results.size()) + " vs " + std::to_string(b.Results.size());
    for (size_t i = 0; i < a.Results.size(); ++i)
        if (a.Results[i].first != b.Results[i].first || !NearRel(a.Results[i].second, b.Results[i].second, 1e-12))
            return a.Results[i].first.toStdString() + " = " + std::to_string(a.Results[i].second) + " vs " +
                   b.Results[i].first.toStdString() + " = " + std::to_string(b.Results[i].second);
    return "";
}

class TFamilyFuzz : public TRandomEdits {
public:
    explicit TFamilyFuzz(uint32_t seed) : TRandomEdits(seed, 16)
    {
        // KCh is fixed at 1.2, and UseMotor follows the seed's parity, so even and odd seeds cover
        // both motor settings.
        S.Params.KCh = 1.2;
        S.Params.UseMotor = seed % 2 == 0;
    }

    // One counter numbers both elements (E) and cables (W), so every new name differs from every
    // earlier one, even after deletes and undos.
    int Serial = 0;

    // A terminal that a new element may be fed from: the element, its link
    // point and the standard level there (6300, 1200 or 690 V). Kept by name:
    // undo and delete take elements away and bring them back.
    struct TPort {
        QString Element;
        int Point;
        int Level;
    };
    // Filled by PlaceElement; entries whose element is gone stay in the list and are skipped when
    // read.
    std::vector<TPort> Ports;
    // The last run was refused: the next step mostly takes the last edit back.
    bool Refused = false;

    TVxElementBase* Element(const QString& name)
    {
        // Looks the name up in the first scheme; the result is null once the element has been
        // deleted or undone.
        return dynamic_cast<TVxElementBase*>(S.Panel.Schemes()->GetScheme(0)->FindChildByName(name));
    }

    TVxCable* Feed(TFlexControl* from, int fromPoint, TFlexControl* to, int toPoint)
    {
        // Every cable gets a random length, one of two resistances per length, the same reactance,
        // and an "I д" of 300.
        auto* w = S.Cable(QStringLiteral("W%1").arg(++Serial), from, fromPoint, to, toPoint,
            QString::number(5 + Rand(300)), Rand(2) ? "0.3" : "1.37", "0.08");
        TDrawnScheme::Set(w, "I д", "300");
        return w;
    }

    // A new element of a random family with inputs a user could type, fed by
    // a cable from a terminal of its level; a first source when there is none.
    void PlaceElement()
    {
        const QString name = QStringLiteral("E%1").arg(++Serial);
        const int32_t left = Rand(60) * 10000, top = Rand(40) * 10000;
        // Only ports whose element still exists can feed.
        std::vector<TPort> live;
        for (const TPort& port : Ports)
            if (Element(port.Element))
                live.push_back(port);
        // A source is placed when nothing can feed, when no source is left, or on one draw in 25.
        if (live.empty() || All<TVxSource>().empty() || Rand(25) == 0) {
            auto* g = S.Source(name, "6", Rand(2) ? "100" : "50", left, top);
            Ports.push_back({name, 1, 6300});
            Log << QStringLiteral("source %1").arg(name);
            // A further source joins the network somewhere (a mesh).
            if (!live.empty()) {
                const TPort& to = live[size_t(Rand(int(live.size())))];
                // A further source is joined only to a 6300 V port, through its link point 0; at
                // other levels it stands alone.
                if (to.Level == 6300)
                    Feed(g, 0, Element(to.Element), to.Point);
            }
            return;
        }
        const TPort from = live[size_t(Rand(int(live.size())))];
        const bool hv = from.Level == 6300;
        // The rated voltage typed follows the port's standard level: 6300 gives 6000, 1200 gives
        // 1140 and 690 gives 660.
        const char* u = from.Level == 6300 ? "6000" : from.Level == 1200 ? "1140" : "660";
        TVxElementBase* e = nullptr;
        int input = 1;
        std::vector<TPort> outputs;
        // A 6300 V port draws from all nine cases. Lower levels draw only from the first five:
        // switch, converter, motor or shearer, and coupling.
        switch (Rand(hv ? 9 : 5)) {
        case 0:
            e = S.Place<TTestCommutator>(name, left, top);
            SetAll(e, {{"U ном", u}, {"I ном", "630"}, {"I уст", Rand(2) ? "1000" : "0"}});
            outputs.push_back({name, 4, from.Level});
            break;
        case 1:
            e = S.Place<TTestInvertor>(name, left, top);
            SetAll(e, {{"U ном", u}, {"I ном", "200"}, {"P ном", "100"}});
            outputs.push_back({name, 4, from.Level});
            break;
        case 2:
            // The shearer is placed only at the 1200 V level. Elsewhere case 2 is a motor, at 6000
            // V on 6300 V ports and at 660 V otherwise.
            if (from.Level == 1200) {
                e = S.Place<THostileShearer>(name, left, top);
                SetAll(e,
                    {{"P ном", "200"}, {"U ном", "1140"}, {"cos ф", "0.85"}, {"кпд", "93"}, {"K спр", "1"},
                        {"I ном", "128"}, {"I пуск", "700"}},
                    " (1)");
                if (Rand(2)) {
                    SetAll(e,
                        {{"P ном", "110"}, {"U ном", "1140"}, {"cos ф", "0.8"}, {"кпд", "90"}, {"K спр", "0.7"},
                            {"I ном", "77"}, {"I пуск", "0"}},
                        " (2)");
                    // Feed 2 from the same terminal or, later, from another.
                    outputs.push_back({name, 2, -1});
                    Feed(Element(from.Element), from.Point, e, 2);
                }
                // The shearer's first feed goes to its link point 0 instead of the default 1.
                input = 0;
            } else {
                e = S.Place<TTestMotor>(name, left, top);
                if (hv)
                    SetMotor(e, "630", "6000", "0.88", "95", "73", "450");
                else
                    SetMotor(e, "55", "660", "0.85", "92", "61", Rand(2) ? "400" : "0");
            }
            break;
        case 3:
        case 4:
            e = S.Place<TVxCabelMufta>(name, left, top);
            outputs.push_back({name, 0, from.Level});
            break;
        case 5:
        case 6: {
            if (Rand(2))
                e = S.Place<TTestTransformator>(name, left, top);
            else
                e = S.Place<TTestTransCom>(name, left, top);
            // One transformer in three has a 1200 V secondary, which is how the shearer's level
            // comes about; its output port carries that level.
            const bool shearerLevel = Rand(3) == 0;
            SetTransformer(e, Rand(2) ? "630" : "400", "6000", shearerLevel ? "1200" : "690", "4.9", "3.5");
            SetAll(e, {{"I ном (НН)", "527"}, {"I уст", Rand(2) ? "1000" : "0"}});
            outputs.push_back({name, 4, shearerLevel ? 1200 : 690});
            break;
        }
        case 7:
            e = S.Place<THostileReaktor>(name, left, top);
            SetAll(e, {{"U ном", "6000"}, {"I ном", "630"}, {"P кз", Rand(2) ? "4.5" : "0"}, {"X", "0.4"}});
            outputs.push_back({name, 4, 6300});
            break;
        default:
            e = S.Place<THostileReaktorDouble>(name, left, top);
            SetAll(e, {{"U ном", "6000"}, {"I ном", "1000"}, {"P кз", "8"}, {"X", "0.2"}, {"Kсв", "0.5"}});
            // The double reactor is fed at point 2 and offers two 6300 V outputs, at points 0 and
            // 1.
            input = 2;
            outputs.push_back({name, 0, 6300});
            outputs.push_back({name, 1, 6300});
            break;
        }
        // The input feed is drawn only after all of the element's values are set.
        Feed(Element(from.Element), from.Point, e, input);
        // Only ports with a positive level become feeding points for later elements.
        for (const TPort& port : outputs)
            if (port.Level > 0)
                Ports.push_back(port);
        Log << QStringLiteral("place %1 %2 on %3.%4")
                   .arg(name, QString::fromUtf8(e->ClassName()), from.Element)
                   .arg(from.Point);
    }

    void Step()
    {
        TFlexPanel& p = S.Panel;
        // After a refused run, two draws in three undo between one and eight steps at once.
        if (Refused && Rand(3)) {
            // Back to a scheme that calculated: several steps at once, as an
            // element is placed and its values typed in steps of their own.
            const int steps = 1 + Rand(8);
            Log << QStringLiteral("undo %1").arg(steps);
            for (int i = 0; i < steps; ++i)
                p.History()->Undo();
            return;
        }
        // Past 60 objects on the scheme every step deletes, which keeps the scheme from growing
        // without bound. A kind past 12 edits nothing, so the check that follows runs the scheme
        // unchanged.
        const int kind = p.ActiveScheme()->GetChildCount() > 60 ? 9 : Rand(16);
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3: PlaceElement(); break;
        case 4: {
            // A cable anywhere: across levels, onto itself, with a free end.
            auto* a = Rand(8) ? Any<TVxElementBase>() : nullptr;
            auto* b = Rand(8) ? Any<TVxElementBase>() : nullptr;
            const int pa = Rand(6), pb = Rand(6);
            Log << QStringLiteral("cable %1.%2 %3.%4")
                       .arg(a ? a->GetName() : QStringLiteral("-"))
                       .arg(pa)
                       .arg(b ? b->GetName() : QStringLiteral("-"))
                       .arg(pb);
            Feed(a, pa, b, pb);
            break;
        }
        case 5:
        case 6: {
            auto switches = All<IVxCommutator>();
            if (switches.empty())
                break;
            IVxCommutator* q = switches[size_t(Rand(int(switches.size())))];
            Log << QStringLiteral("switch %1 %2")
                       .arg(dynamic_cast<TFlexControl*>(q)->GetName())
                       .arg(q->GetSwitchedOn() ? "off" : "on");
            // Flips the switch's current state, so repeated picks toggle it back and forth.
            q->SetSwitchState(!q->GetSwitchedOn());
            break;
        }
        case 7:
        case 8: {
            auto* e = Any<TVxElementBase>();
            if (!e)
                break;
            std::vector<TPhysProp*> inputs;
            for (int i = 0; i < e->Props().Count(); ++i)
                if (auto* prop = dynamic_cast<TPhysProp*>(e->Props().GetProp(i)); prop && !prop->IsResult())
                    inputs.push_back(prop);
            if (inputs.empty())
                break;
            // Mostly a value near the typed one; now and then one no rating has.
            static const char* hostile[] = {"0", "-5", "1e-9", "1e9"};
            static const char* factors[] = {"0.5", "0.8", "1.25", "2"};
            TPhysProp* prop = inputs[size_t(Rand(int(inputs.size())))];
            // One edit in ten types a hostile value. The rest scale the current value, so 630
            // times 1.25 gives 787.5.
            const QString text =
                Rand(10) == 0 ? QString::fromUtf8(hostile[Rand(4)])
                              : QString::number(prop->GetValue() * QString::fromUtf8(factors[Rand(4)]).toDouble());
            Log << QStringLiteral("set %1.%2 = %3").arg(e->GetName(), prop->Name(), text);
            prop->SetDisplayValue(text);
            break;
        }
        case 9: {
            p.UnselectAll();
            // Two draws in three delete an element, otherwise a line. The object is selected alone
            // and removed through the panel's selection delete.
            TFlexControl* c = Rand(3) ? static_cast<TFlexControl*>(Any<TVxElementBase>())
                                      : static_cast<TFlexControl*>(Any<TVxLineBase>());
            if (!c)
                break;
            Log << QStringLiteral("delete %1").arg(c->GetName());
            p.Select(c);
            S.Panel.DeleteSelection();
            break;
        }
        case 10:
            // A short-circuit point at the next free terminal.
            if (auto* e = Any<TVxElementBase>()) {
                Log << QStringLiteral("point on %1").arg(e->GetName());
                // Returns null when every terminal already has a point; the result is not needed
                // here.
                e->AddPointKZ();
            }
            break;
        case 11:
            Log << "undo";
            p.History()->Undo();
            break;
        case 12:
            Log << "redo";
            p.History()->Redo();
            break;
        default: Log << "run"; break;
        }
    }

    // The invariants of a run, checked at every step.
    void CheckRun()
    {
        TFlexPanel& p = S.Panel;
        // Both saved forms are taken before the run. The text form then shows the run changed
        // nothing, and both forms are reloaded for comparison.
        const QByteArray text = SaveDocumentBytes(p, false);
        const QByteArray binary = SaveDocumentBytes(p, true);
        const int index = p.History()->ActionIndex();
        const bool modified = p.Modified;
        const TRunOutcome outcome = RunOutcome(S);
        // Read by the next Step, which then mostly undoes.
        Refused = !outcome.Calculated;
        EXPECT_EQ(SaveDocumentBytes(p, false), text) << Trail();
        EXPECT_EQ(p.History()->ActionIndex(), index) << Trail();
        EXPECT_EQ(p.Modified, modified) << Trail();
        // A calculated run must leave a passive network, with finite impedances, non-negative
        // resistances and finite, non-negative results; a refused run must say why.
        if (outcome.Calculated) {
            for (const TVirtBranch* b : VirtMash().Branches)
                EXPECT_TRUE(std::isfinite(b->Z.Re) && std::isfinite(b->Z.Im) && b->Z.Re >= 0) << Trail();
            for (const auto& [name, value] : outcome.Results)
                EXPECT_TRUE(std::isfinite(value) && value >= 0)
                    << Trail() << ": " << name.toStdString() << " = " << value;
        } else {
            EXPECT_FALSE(outcome.Messages.isEmpty()) << Trail();
        }
        // The same document loaded calculates the same.
        for (bool asBinary : {false, true}) {
            TDrawnScheme loaded;
            // A fresh scheme starts with its own parameters, so KCh and UseMotor are copied to
            // match the run it is compared with.
            loaded.Params.KCh = S.Params.KCh;
            loaded.Params.UseMotor = S.Params.UseMotor;
            LoadDocumentBytes(loaded.Panel, asBinary ? binary : text);
            const std::string diff = Difference(RunOutcome(loaded), outcome);
            EXPECT_EQ(diff, "") << Trail() << (asBinary ? " (binary)" : " (text)");
        }
        // A device switched over and back by undo calculates as before.
        auto switches = All<IVxCommutator>();
        if (!switches.empty()) {
            IVxCommutator* q = switches[size_t(Rand(int(switches.size())))];
            const int before = p.History()->ActionIndex();
            q->SetSwitchState(!q->GetSwitchedOn());
            // The switch must record exactly one history step, which the undo below removes again.
            EXPECT_EQ(p.History()->ActionIndex(), before + 1) << Trail();
            // This run's outcome is discarded. It only makes the run after the undo follow a
            // calculation of another switching state.
            RunOutcome(S);
            p.History()->Undo();
            EXPECT_EQ(SaveDocumentBytes(p, false), text) << Trail();
            const std::string diff = Difference(RunOutcome(S), outcome);
            EXPECT_EQ(diff, "") << Trail() << " (switched over and back)";
        }
    }
};

TEST(FamilyHostileInputs, RandomEditsCalculateAsTheirDocument)
{
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    // VARNEX_FAMILY_FUZZ_SEEDS asks for more seeds than the two of every run.
    const uint32_t seeds = std::max(2u, uint32_t(qEnvironmentVariableIntValue("VARNEX_FAMILY_FUZZ_SEEDS")));
    // Stops at the first failure, so the trail reported belongs to the seed that broke.
    for (uint32_t seed = 1; seed <= seeds && !::testing::Test::HasFailure(); ++seed) {
        SCOPED_TRACE(seed);
        TFamilyFuzz f(seed);
        // A network of a dozen elements to start from, below the history.
        for (int i = 0; i < 12; ++i)
            f.PlaceElement();
        // Clearing the history after the starting network means no undo can take it away; the
        // large capacity keeps all 50 steps undoable.
        f.S.Panel.History()->Clear();
        f.S.Panel.History()->SetCapacity(1000000);
        for (int step = 0; step < 50 && !::testing::Test::HasFailure(); ++step) {
            f.Step();
            f.CheckRun();
        }
    }
}

// ---------------------------------------------------------------------------
// Random radial sections of every calculated family, drawn and, element by
// element in the same order, built as records: the same network to 1e-12,
// drawn as is and after a save and load in either form; and the fault
// currents of the drawn network against the reference inversion.

class TTwinSection {
public:
    // One seeded generator drives both the drawn scheme and the records, so a seed always gives
    // the same section.
    explicit TTwinSection(uint32_t seed) : Rng(seed) {}

    std::mt19937 Rng;
    TDrawnScheme Drawn;
    TTestNet Records;
    int Serial = 0;

    // Draws from 0 to n - 1 by taking the generator's output modulo n; n must be positive.
    int Rand(int n) { return int(Rng() % uint32_t(n)); }
    // A number of a few digits, as a user types it.
    double Typed(int lo, int hi, int tenths = 1) { return double(lo * tenths + Rand((hi - lo) * tenths + 1)) / tenths; }
    // Twelve significant digits keep a typed value such as 0.35 as it was typed in the text the
    // scheme parses.
    static QString Text(double v) { return QString::number(v, 'g', 12); }

    // One end to feed from, on both sides: the drawn element with its link point, and the record
    // owner with the index of its matching node.
    struct TEnd {
        TFlexControl* Element;
        int Point;
        TTestOwner* Owner;
        int Node;
        int Level; // standard volts
    };
    std::vector<TEnd> Ends;

    void Feed(const TEnd& from, TFlexControl* to, int point, TTestOwner* owner, int node)
    {
        // Dividing Typed(1, 20, 100) by 10 gives a resistance per length from 0.1 to 2.0.
        const double l = Typed(5, 500), ro = Typed(1, 20, 100) / 10, xo = 0.08;
        auto* w = Drawn.Cable(
            QStringLiteral("W%1").arg(++Serial), from.Element, from.Point, to, point, Text(l), Text(ro), Text(xo));
        TDrawnScheme::Set(w, "I д", "300");
        // Ohms per metre as the cable's own properties convert them (the cable
        // is not what is tested here).
        const double roSI = w->RoProp->ToSI(), xoSI = w->XoProp->ToSI();
        // The feeding owner and node are copied into locals so the lambda captures them by value,
        // because it runs only when the records are built.
        TTestOwner* a = from.Owner;
        const int na = from.Node;
        Records.Custom(
            w->GetName(),
            [=](TTestNet::TBuild& b, TTestOwner* r) {
                // The cable joins the feeding owner's node to the fed owner's node with one branch
                // of resistance ro·l and reactance xo·l.
                r->NodeRefs = {a->NodeRefs.at(size_t(na)), owner->NodeRefs.at(size_t(node))};
                TVirtNode* n1 = r->Node(0);
                TVirtNode* n2 = r->Node(1);
                TTestNet::MakeBranch(b, r, n1, n2, bfCable | bfPassThrough, CMake(roSI * l, xoSI * l));
            },
            true);
    }

    void Build(int elements)
    {
        const double s = Typed(50, 200);
        auto* g = Drawn.Source("G", "6", Text(s), 0, 0);
        // The first end is the source's link point 1, its node 0, at 6300 V.
        Ends.push_back({g, 1, Records.Source("G", 6300, s), 0, 6300});
        for (int i = 0; i < elements; ++i)
            Add();
    }

    void Add()
    {
        const TEnd from = Ends[size_t(Rand(int(Ends.size())))];
        const QString name = QStringLiteral("E%1").arg(++Serial);
        // Places elements on a grid of 20 columns: Serial 23 gives left 180000 and top 80000.
        // Serial also counts cables, so some grid cells stay empty.
        const int32_t left = (Serial % 20) * 60000, top = (Serial / 20) * 80000;
        const bool hv = from.Level == 6300;
        // A 6300 V end picks a case from 0 to 6, where 6 falls to the double reactor. A 690 V end
        // picks the shearer on one draw in four, and otherwise a switch, motor or coupling.
        switch (hv ? Rand(7) : Rand(4) == 3 ? 7 : Rand(3)) {
        case 0: {
            auto* q = Drawn.Place<TTestCommutator>(name, left, top);
            const bool on = Rand(4) != 0;
            SetAll(q, {{"U ном", hv ? "6000" : "660"}, {"I ном", "630"}, {"I уст", "1000"}});
            q->SetSwitchState(on);
            const double u = from.Level;
            // A switched-off switch is recorded as an input node and a switch-output node with no
            // branch between them.
            TTestOwner* o =
                on ? Records.Switch(name, u) : Records.Custom(name, [u](TTestNet::TBuild& b, TTestOwner* r) {
                    TTestNet::MakeNode(b, r, nfInput, u);
                    TTestNet::MakeNode(b, r, nfOutput | nfSwitchOutput, u);
                });
            Feed(from, q, 1, o, 0);
            Ends.push_back({q, 4, o, 1, from.Level});
            break;
        }
        case 1: {
            auto* m = Drawn.Place<TTestMotor>(name, left, top);
            const double p = hv ? Typed(200, 800) : Typed(5, 110), u = hv ? 6000 : 660;
            const double cosf = Typed(75, 92, 1) / 100, eta = Typed(85, 96);
            // Rated current from power, voltage, cos φ and efficiency in percent. 55 kW at 660 V
            // with 0.85 and 92 gives 55000/660/0.85/92/√3·100 ≈ 61.5, rounded to 62.
            const double inom = std::round(p * 1000 / u / cosf / eta / std::sqrt(3.0) * 100);
            // Half the motors get a starting current of six times the rated one; the rest get 0.
            const double ipusk = Rand(2) ? 6 * inom : 0;
            SetMotor(m, Text(p), Text(u), Text(cosf), Text(eta), Text(inom), Text(ipusk));
            TTestOwner* o = Records.Motor(name, p, from.Level, cosf, eta, inom, ipusk);
            Feed(from, m, 1, o, 0);
            break;
        }
        case 2: {
            auto* k = Drawn.Place<TVxCabelMufta>(name, left, top);
            TTestOwner* o = Records.Coupling(name);
            Feed(from, k, 0, o, 0);
            Ends.push_back({k, 0, o, 0, from.Level});
            break;
        }
        case 3:
        case 4: {
            const bool switching = Rand(2);
            // A plain transformer is always on; a switching one is on two times in three.
            const bool on = !switching || Rand(3) != 0;
            TFlexControl* t = switching ? static_cast<TFlexControl*>(Drawn.Place<TTestTransCom>(name, left, top))
                                        : Drawn.Place<TTestTransformator>(name, left, top);
            const double sk = Rand(2) ? 630 : 400, pk = Typed(30, 60) / 10, uk = Typed(35, 55) / 10;
            SetTransformer(t, Text(sk), "6000", "690", Text(pk), Text(uk));
            SetAll(t, {{"I ном (НН)", "527"}, {"I уст", "1000"}});
            if (switching)
                dynamic_cast<IVxCommutator*>(t)->SetSwitchState(on);
            // An off transformer is recorded as an input node at 6300 V and an own-level switch
            // output at 690 V, with nothing between them.
            TTestOwner* o = on ? Records.Transformer(name, sk, 6000, 690, 6300, 690, pk, uk)
                               : Records.Custom(name, [](TTestNet::TBuild& b, TTestOwner* r) {
                                     TTestNet::MakeNode(b, r, nfInput, 6300);
                                     TTestNet::MakeNode(b, r, nfOutput | nfOwnLevel | nfSwitchOutput, 690);
                                 });
            Feed(from, t, 1, o, 0);
            Ends.push_back({t, 4, o, 1, 690});
            break;
        }
        case 5: {
            auto* l = Drawn.Place<THostileReaktor>(name, left, top);
            // Pk runs from 0 to 6.0 kW, so zero losses also appear; X runs from 0.1 to 0.6.
            const double inom = Typed(400, 1000), pk = Typed(0, 60) / 10, x = Typed(1, 6) / 10;
            SetAll(l, {{"U ном", "6000"}});
            TDrawnScheme::Set(l, "I ном", Text(inom));
            TDrawnScheme::Set(l, "P кз", Text(pk));
            TDrawnScheme::Set(l, "X", Text(x));
            TTestOwner* o = Records.Custom(name, [=](TTestNet::TBuild& b, TTestOwner* r) {
                TVirtNode* n0 = TTestNet::MakeNode(b, r, nfInput, 6300);
                TVirtNode* n1 = TTestNet::MakeNode(b, r, nfOutput, 6300);
                // The recorded resistance is the losses over the rated current squared: 4.5 kW at
                // 630 A gives 4500 / 396900 ≈ 0.0113 Ω. X goes in as typed.
                TTestNet::MakeBranch(b, r, n0, n1, bfPassThrough, CMake(pk * 1000 / (inom * inom), x));
            });
            Feed(from, l, 1, o, 0);
            Ends.push_back({l, 4, o, 1, 6300});
            break;
        }
        case 7: {
            // A shearer of 660 V, its second feed (when given) from the same
            // terminal or from another of the level.
            auto* m = Drawn.Place<THostileShearer>(name, left, top);
            struct TSet {
                double P, Cos, Eta, Kspr, INom, IPusk;
            };
            TSet sets[2];
            const bool second = Rand(3) != 0;
            for (int k = 0; k < (second ? 2 : 1); ++k) {
                TSet& f = sets[k];
                f.P = Typed(30, 200);
                f.Cos = Typed(75, 92) / 100;
                f.Eta = Typed(85, 96);
                f.Kspr = Typed(5, 10) / 10;
                f.INom = std::round(f.P * 1000 / 660 / f.Cos / f.Eta / std::sqrt(3.0) * 100);
                f.IPusk = Rand(2) ? 6 * f.INom : 0;
                const char* suffix = k == 0 ? " (1)" : " (2)";
                for (const auto& [prop, v] : {std::pair{"P ном", f.P}, {"U ном", 660.0}, {"cos ф", f.Cos},
                         {"кпд", f.Eta}, {"K спр", f.Kspr}, {"I ном", f.INom}, {"I пуск", f.IPusk}})
                    TDrawnScheme::Set(
                        m, (QString::fromUtf8(prop) + QString::fromUtf8(suffix)).toUtf8().constData(), Text(v));
            }
            TTestOwner* o = Records.Custom(name, [=](TTestNet::TBuild& b, TTestOwner* r) {
                for (int k = 0; k < (second ? 2 : 1); ++k) {
                    const TSet& f = sets[k];
                    // The second set's node is always flagged as a motor start. The first set's
                    // node is flagged only when its starting current exceeds its rated one, and
                    // that starting current then becomes the node's current J.
                    TVirtNode* n = TTestNet::MakeNode(b, r, nfLoad | nfInput | (k == 1 ? nfMotorStart : 0), 690);
                    if (f.INom < f.IPusk) {
                        n->Flags |= nfMotorStart;
                        n->J = CFromReal(f.IPusk);
                    }
                    // p is the power drawn, in W: 100 kW with K спр 1 and efficiency 90 gives
                    // 111111 W. Then z = 690²·cos φ / p, so at 0.8 z is about 3.43 Ω, split into
                    // 2.74 Ω of resistance and 2.06 Ω of reactance.
                    const double p = f.P * 1000 * f.Kspr / f.Eta * 100;
                    const double z = 690.0 * 690.0 * f.Cos / p;
                    TTestNet::MakeBranch(b, r, n, b.Ground, bfLoad | bfMotor | bfNoFault,
                        CMake(z * f.Cos, z * std::sqrt(1 - f.Cos * f.Cos)));
                }
            });
            Feed(from, m, 0, o, 0);
            if (second) {
                std::vector<TEnd> level;
                // The candidate ends include the first feed's own end, so the list is never empty.
                for (const TEnd& end : Ends)
                    if (end.Level == from.Level)
                        level.push_back(end);
                Feed(level[size_t(Rand(int(level.size())))], m, 2, o, 1);
            }
            break;
        }
        default: {
            auto* d = Drawn.Place<THostileReaktorDouble>(name, left, top);
            const double inom = Typed(600, 1600), pk = Typed(20, 100) / 10, x = Typed(1, 4) / 10,
                         ksv = Typed(3, 6) / 10;
            SetAll(d, {{"U ном", "6000"}});
            TDrawnScheme::Set(d, "I ном", Text(inom));
            TDrawnScheme::Set(d, "P кз", Text(pk));
            TDrawnScheme::Set(d, "X", Text(x));
            TDrawnScheme::Set(d, "Kсв", Text(ksv));
            TTestOwner* o = Records.DoubleReactor(name, 6300, inom, pk, ksv, x);
            // Fed at point 2 into node 0; its arms at points 0 and 1 become ends with nodes 1 and
            // 2.
            Feed(from, d, 2, o, 0);
            Ends.push_back({d, 0, o, 1, 6300});
            Ends.push_back({d, 1, o, 2, 6300});
            break;
        }
        }
    }
};

TEST(FamilyHostileInputs, RandomSectionsCalculateAsRecords)
{
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        TTwinSection t(seed);
        // Sections grow with the seed, from 15 elements for seed 1 up to 30 for seed 6.
        t.Build(12 + int(seed) * 3);
        t.Drawn.Params.UseMotor = seed % 2 == 0;
        TVirtMash records;
        TVirtMashParams params;
        params.UseMotor = t.Drawn.Params.UseMotor;
        // The records are calculated once, with the same motor setting, as the reference for all
        // three forms.
        ASSERT_TRUE(records.Run(&t.Records, params));
        // Form 0 runs the drawn scheme itself, form 1 a copy saved and loaded as text, and form 2
        // a copy saved and loaded as binary.
        for (int form : {0, 1, 2}) {
            SCOPED_TRACE(form);
            TDrawnScheme loaded;
            if (form > 0)
                LoadDocumentBytes(loaded.Panel, SaveDocumentBytes(t.Drawn.Panel, form == 2));
            TDrawnScheme& s = form > 0 ? loaded : t.Drawn;
            s.Params.UseMotor = t.Drawn.Params.UseMotor;
            ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
            ExpectSameNetwork(VirtMash(), records);
            // The reference inversion works on the network of the last run, and each node's
            // three-phase current must agree with it to a relative 1e-9.
            const TReferenceResult ref = TVirtReference(VirtMash(), s.Params.UseMotor).Run();
            for (size_t i = 0; i < VirtMash().Nodes.size(); ++i)
                EXPECT_TRUE(NearRel(VirtMash().Nodes[i]->I3, ref.I3[i], 1e-9)) << i;
        }
    }
}

} // namespace
