// The switching families (switching devices, converters, transformers with
// switching): their data and state, their records switched on and off, the
// results they write and check; a drawn feeder against the same network as
// records, switched off and on again.

#include "switching_test_classes.h"

#include "platform/streams.h"
#include "scheme/vx_linked.h"
#include "vector/flex_filer.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Collects every property name in order and returns count of them, starting at the first one named
// from. A count past the end returns what remains, so 100 means the rest of the list.
QStringList PropNames(TFlexControl* c, const char* from, int count)
{
    QStringList names;
    for (int i = 0; i < c->Props().Count(); ++i)
        names << c->Props().GetProp(i)->Name();
    return names.mid(names.indexOf(QString::fromUtf8(from)), count);
}

// True only for a physical property marked as a result. A missing name, or a property of another
// kind, gives false.
bool IsResult(TFlexControl* c, const char* name)
{
    auto* p = dynamic_cast<TPhysProp*>(c->Props().GetPropByName(QString::fromUtf8(name)));
    return p && p->IsResult();
}

TEST(Switching, FamilyData)
{
    // The other tests in this file place these classes without registering them again.
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    TDrawnScheme s;
    auto* q = s.Place<TTestCommutator>("QF", 0, 0);
    auto* u = s.Place<TTestInvertor>("UZ", 100000, 0);
    auto* k = s.Place<TTestTransCom>("KM", 200000, 0);

    // Each list pins the order of properties from the first named one to the end, not just their
    // presence.
    EXPECT_EQ(PropNames(q, "U ном", 100), (QStringList{"U ном", "I ном", "I уст", "Состояние", "I пред", "U вх",
                                              "U вых", "I р", "I кз 3ф", "I кз 2ф", "I авар", "K ч"}));
    EXPECT_EQ(
        PropNames(u, "P ном", 100), (QStringList{"P ном", "U ном", "I ном", "Состояние", "U вх", "U вых", "I р"}));
    // For KM the switching properties close the list after K ч, and S ном is present earlier.
    EXPECT_EQ(PropNames(k, "K ч", 100), (QStringList{"K ч", "Состояние", "I пред"}));
    EXPECT_EQ(PropNames(k, "S ном", 1), QStringList{"S ном"});
    // Values the calculation writes are results; ratings and settings typed by the user are not.
    for (const char* r : {"U вх", "U вых", "I р", "I кз 3ф", "I кз 2ф", "I авар", "K ч"})
        EXPECT_TRUE(IsResult(q, r)) << r;
    for (const char* i : {"U ном", "I ном", "I уст", "I пред"})
        EXPECT_FALSE(IsResult(q, i)) << i;
    EXPECT_TRUE(IsResult(u, "I р"));
    EXPECT_FALSE(IsResult(u, "P ном"));
    EXPECT_EQ(u->PNomProp->Unit(), QStringLiteral("кВт"));
    EXPECT_FALSE(IsResult(k, "I пред"));

    // QF and KM have Ports 0x10001 and UZ has 0. With no ports, AddPointKZ refuses and returns
    // null.
    EXPECT_EQ(q->Ports, 0x10001u);
    EXPECT_EQ(u->Ports, 0u); // a converter has no terminals for short-circuit points
    EXPECT_EQ(k->Ports, 0x10001u);
    EXPECT_EQ(u->AddPointKZ(), nullptr);
    EXPECT_EQ(q->GetGroupCaption(), QStringLiteral("Коммутаторы"));
    EXPECT_EQ(k->GetGroupCaption(), QStringLiteral("Коммутаторы"));
    EXPECT_EQ(u->GetGroupCaption(), QStringLiteral("Полупроводн. преобразователи"));
    EXPECT_EQ(q->GetTableName(), QStringLiteral("TBLCOMMUTATOR"));
    EXPECT_EQ(u->GetTableName(), QStringLiteral("TBLINVERTOR"));
    EXPECT_EQ(k->GetTableName(), QStringLiteral("TBLTRANSCOM"));
    EXPECT_TRUE(q->CanSborka());

    // Values are typed as texts, as in the inspector. The params text joins the state, then I
    // ном/I уст with a slash for QF and KM, or P ном in кВт and I ном for UZ, with four spaces
    // between parts.
    TDrawnScheme::Set(q, "I ном", "630");
    TDrawnScheme::Set(q, "I уст", "1500");
    TDrawnScheme::Set(u, "P ном", "250");
    TDrawnScheme::Set(u, "I ном", "280");
    TDrawnScheme::Set(k, "I ном (НН)", "250");
    TDrawnScheme::Set(k, "I уст", "1200");
    EXPECT_EQ(q->GetParamsText(), QStringLiteral("Включено    630 А/1500 А"));
    EXPECT_EQ(u->GetParamsText(), QStringLiteral("Включено    250 кВт    280 А"));
    EXPECT_EQ(k->GetParamsText(), QStringLiteral("Включено    250 А/1200 А"));
    struct TParams {
        TVxElementBase* Element;
        QStringList Texts;
    } params[] = {
        {q, {"Включено", "630 А", "1500 А", ""}},
        {u, {"Включено", "250 кВт", "280 А", ""}},
        {k, {"Включено", "250 А", "1200 А", ""}},
    };
    // Each device reports three params. Index 3, one past them, gives an empty text.
    for (const TParams& p : params) {
        EXPECT_EQ(p.Element->GetParamCount(), 3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.Element->GetParamText(i), p.Texts[i]) << i;
    }
    // Switching off changes only the state word.
    q->SetSwitchState(false);
    EXPECT_EQ(q->GetParamsText(), QStringLiteral("Отключено    630 А/1500 А"));
}

TEST(Switching, StateIsStoredOnlyWhenOff)
{
    TDrawnScheme s;
    std::vector<TVxElementBase*> devices{s.Place<TTestCommutator>("QF", 0, 0), s.Place<TTestInvertor>("UZ", 100000, 0),
        s.Place<TTestTransCom>("KM", 200000, 0)};
    for (TVxElementBase* d : devices) {
        auto* c = dynamic_cast<IVxCommutator*>(d);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->GetSwitchedOn()) << d->GetName().toStdString();
    }
    // A new device is on and its document text carries no state.
    const QByteArray on = SaveBytes(s.Panel);
    // The word Состояние is nowhere in the saved bytes while every device is on.
    EXPECT_FALSE(on.contains(QByteArray("Состояние")));

    dynamic_cast<IVxCommutator*>(devices[0])->SetSwitchState(false);
    dynamic_cast<IVxCommutator*>(devices[2])->SetSwitchState(false);
    EXPECT_FALSE(dynamic_cast<IVxCommutator*>(devices[0])->GetSwitchedOn());
    // EnumIndex 0 is the off value of the state.
    EXPECT_EQ(dynamic_cast<TVxCommutator0*>(devices[0])->StateProp->EnumIndex(), 0);
    const QByteArray off = SaveBytes(s.Panel);
    // Two devices off give two state lines. Включено appears nowhere, so the device left on writes
    // no state.
    EXPECT_EQ(off.count(QByteArray("Состояние = Отключено")), 2);
    EXPECT_FALSE(off.contains(QByteArray("Включено")));

    TDrawnScheme loaded;
    LoadBytes(loaded.Panel, off);
    EXPECT_FALSE(Find<TTestCommutator>(loaded, "QF")->GetSwitchedOn());
    // UZ was never switched, and with no stored state it loads on.
    EXPECT_TRUE(Find<TTestInvertor>(loaded, "UZ")->GetSwitchedOn());
    EXPECT_FALSE(Find<TTestTransCom>(loaded, "KM")->GetSwitchedOn());

    // Switching back on is a change that undo takes back.
    auto* q = Find<TTestCommutator>(loaded, "QF");
    q->SetSwitchState(true);
    EXPECT_TRUE(q->GetSwitchedOn());
    // Undo takes back the switching on. QF is then found again by name rather than through q.
    loaded.Panel.History()->Undo();
    EXPECT_FALSE(Find<TTestCommutator>(loaded, "QF")->GetSwitchedOn());
}

TEST(Switching, RecordsOnAndOff)
{
    TDrawnScheme s;
    auto* q = s.Place<TTestCommutator>("QF", 0, 0);
    auto* u = s.Place<TTestInvertor>("UZ", 100000, 0);
    auto* k = s.Place<TTestTransCom>("KM", 200000, 0);
    // U ном is typed in volts, and the nodes below stand at levels derived from it: 6000 gives
    // 6300, 660 gives 690, and KM's 1140 and 133 give 1200 and 133.
    TDrawnScheme::Set(q, "U ном", "6000");
    TDrawnScheme::Set(u, "U ном", "660");
    SetTransformer(k, "100", "1140", "133", "1", "3.5");
    // The same build runs first with all three devices on, then with all off.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        for (IVxCommutator* c :
            {static_cast<IVxCommutator*>(q), static_cast<IVxCommutator*>(u), static_cast<IVxCommutator*>(k)})
            c->SetSwitchState(on);
        TVirtBranchStore b;
        TVirtNodeStore n;
        // All three calls add to shared stores, two nodes per device in call order: n[0..1] for
        // QF, n[2..3] for UZ, n[4..5] for KM. The CalcNode checks below confirm this mapping.
        q->BuildCircuit(b, n, nullptr);
        u->BuildCircuit(b, n, nullptr);
        k->BuildCircuit(b, n, nullptr);
        ASSERT_EQ(n.size(), 6u);
        // Inputs carry nfInput and outputs carry nfOutput and nfSwitchOutput. KM's low side also
        // has nfOwnLevel, at its set 133.
        const uint32_t flags[] = {nfInput, nfOutput | nfSwitchOutput, nfInput, nfOutput | nfSwitchOutput, nfInput,
            nfOutput | nfOwnLevel | nfSwitchOutput};
        const double levels[] = {6300, 6300, 690, 690, 1200, 133};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(n[i]->Flags, flags[i]) << i;
            EXPECT_EQ(n[i]->UNom, levels[i]) << i;
        }
        EXPECT_EQ(q->CalcNode(1), n[1]);
        EXPECT_EQ(u->CalcNode(0), n[2]);
        // Switched on, QF and UZ each add a protective pass-through branch of 0.0054+j0.0011 from
        // input node to output node. KM adds a protective transformer branch with factor 1140/133,
        // about 8.57.
        if (on) {
            ASSERT_EQ(b.size(), 3u);
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(b[i]->Flags, bfProtective | bfPassThrough) << i;
                EXPECT_EQ(b[i]->Z.Re, 0.0054) << i;
                EXPECT_EQ(b[i]->Z.Im, 0.0011) << i;
                EXPECT_EQ(b[i]->Node1, n[2 * i]) << i;
                EXPECT_EQ(b[i]->Node2, n[2 * i + 1]) << i;
            }
            EXPECT_EQ(b[2]->Flags, bfTransformer | bfProtective);
            EXPECT_EQ(b[2]->Factor, 1140.0 / 133.0);
        } else {
            // Off, a device joins nothing: its branch stays out of the run.
            EXPECT_EQ(b.size(), 0u);
            // Nodes are built either way, so CalcNode still answers while CalcBranch(0) is null.
            EXPECT_EQ(q->CalcBranch(0), nullptr);
            EXPECT_EQ(k->CalcBranch(0), nullptr);
        }
    }
}

TEST(Switching, MissingRatedVoltageIsReported)
{
    // Without "U ном" a device would stand at the lowest standard level (6 V)
    // and the run would fail on the voltage of everything beside it.
    TDrawnScheme s;
    auto* q = s.Place<TTestCommutator>("QF", 0, 0);
    auto* u = s.Place<TTestInvertor>("UZ", 100000, 0);
    TVirtMashParams p;
    // CheckParams returns true when it reports a problem. Each e00 error carries the element's ID,
    // in the order the elements were checked.
    EXPECT_TRUE(q->CheckParams(p));
    EXPECT_TRUE(u->CheckParams(p));
    EXPECT_EQ(p.Errors.ToStringList(), (QStringList{"e00Не указано U ном", "e00Не указано U ном"}));
    EXPECT_EQ(p.Errors.ElementIDs(0), q->GetID());
    EXPECT_EQ(p.Errors.ElementIDs(1), u->GetID());
    TDrawnScheme::Set(q, "U ном", "6000");
    TDrawnScheme::Set(u, "U ном", "660");
    TVirtMashParams p2;
    // With U ном set, both checks return false and add no error.
    EXPECT_FALSE(q->CheckParams(p2));
    EXPECT_FALSE(u->CheckParams(p2));
    EXPECT_EQ(p2.Errors.Count(), 0);
}

TEST(Switching, ResultsAndChecks)
{
    TDrawnScheme s;
    auto* q = s.Place<TTestCommutator>("QF", 0, 0);
    auto* u = s.Place<TTestInvertor>("UZ", 100000, 0);
    TDrawnScheme::Set(q, "U ном", "6000");
    TDrawnScheme::Set(q, "I ном", "40");
    TDrawnScheme::Set(q, "I уст", "50");
    TDrawnScheme::Set(u, "U ном", "660");
    TDrawnScheme::Set(u, "I ном", "100");
    TVirtBranchStore b;
    TVirtNodeStore n;
    q->BuildCircuit(b, n, nullptr);
    u->BuildCircuit(b, n, nullptr);
    // Currents and voltages are set directly on the built branches and nodes, so WriteResults is
    // seen copying them. I р is the branch current's modulus (|0+j61.5| = 61.5), U вх and U вых
    // come from the input and output nodes, the fault currents from the output node, and I авар
    // from IZoneMin.
    b[0]->I = CMake(0, 61.5);
    b[0]->IZoneMin = 55.25;
    n[0]->ULine = CMake(6290, 0);
    n[1]->ULine = CMake(6288, 0);
    n[1]->I3 = 9100;
    n[1]->I2 = 7130;
    b[1]->I = CMake(120, 0);
    n[2]->ULine = CMake(680, 0);
    n[3]->ULine = CMake(679, 0);
    q->WriteResults();
    u->WriteResults();
    EXPECT_EQ(q->IProp->GetValue(), 61.5);
    EXPECT_EQ(q->UInProp->GetValue(), 6290);
    EXPECT_EQ(q->UOutProp->GetValue(), 6288);
    EXPECT_EQ(q->I3Prop->GetValue(), 9100);
    EXPECT_EQ(q->I2Prop->GetValue(), 7130);
    EXPECT_EQ(q->IZoneProp->GetValue(), 55.25);
    // K ч is IZoneMin over I уст: 55.25 / 50 = 1.105, printed in the warning below as 1.11.
    EXPECT_EQ(q->KchProp->GetValue(), 55.25 / 50);
    EXPECT_EQ(u->IProp->GetValue(), 120);
    EXPECT_EQ(u->UInProp->GetValue(), 680);
    EXPECT_EQ(u->UOutProp->GetValue(), 679);

    // Current above the rating and the setting, low sensitivity: the device
    // checks sensitivity, setting, rating in this order.
    TVirtMashParams p;
    p.KCh = 1.2;
    q->CheckResults(p);
    u->CheckResults(p);
    // QF gives three warnings in a fixed order: K ч 1.11 below 1.2, I уст 50 below the calculated
    // 61.5, and 61.5 above I ном 40. UZ gives only the rating one, 120 above 100.
    EXPECT_EQ(p.Protections.ToStringList(), (QStringList{"w00Не верно выбран ток уставки Кч=1.11  < 1.2",
                                                "w00Не верно выбран ток уставки Iуст=50 А <  Iрасч=61.5 А",
                                                "w00Расчетный ток больше номинального 61.5 А > 40 А",
                                                "w00Расчетный ток больше номинального 120 А > 100 А"}));
    EXPECT_EQ(p.Protections.ElementIDs(2), q->GetID());
    EXPECT_EQ(p.Protections.ElementIDs(3), u->GetID());

    // Without a setting "K ч" is 0 and adds nothing; the setting still warns.
    // Without a zone minimum (-1) neither "I авар" nor "K ч" goes negative.
    TDrawnScheme::Set(q, "I уст", "0");
    // An IZoneMin of -1 is written as 0 for both I авар and K ч.
    b[0]->IZoneMin = -1;
    q->WriteResults();
    EXPECT_EQ(q->KchProp->GetValue(), 0);
    EXPECT_EQ(q->IZoneProp->GetValue(), 0);
    TVirtMashParams p2;
    p2.KCh = 1.2;
    // With I уст 0 there is no sensitivity warning; the setting and rating warnings remain.
    q->CheckResults(p2);
    EXPECT_EQ(p2.Protections.ToStringList(), (QStringList{"w00Не верно выбран ток уставки Iуст=0 А <  Iрасч=61.5 А",
                                                 "w00Расчетный ток больше номинального 61.5 А > 40 А"}));

    // Not energised: nothing.
    q->ClearResults();
    u->ClearResults();
    // After ClearResults the outputs read 0, and CheckResults adds nothing for either device.
    EXPECT_EQ(q->UInProp->GetValue(), 0);
    TVirtMashParams p3;
    p3.KCh = 1.2;
    q->CheckResults(p3);
    u->CheckResults(p3);
    EXPECT_EQ(p3.Protections.Count(), 0);
}

// ---------------------------------------------------------------------------
// A feeder: source G - cable W1 - switch QF - cable W2 - transformer T - cable
// W3 - motor M (55 kW, 660 V, I ном 61 A, I пуск 400 A).

void DrawFeeder(TDrawnScheme& s)
{
    // QF's I уст of 1000 is the divisor of K ч checked in DrawnFeederCalculatesAsRecords.
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* q = s.Place<TTestCommutator>("QF", 100000, 0);
    TDrawnScheme::Set(q, "U ном", "6000");
    TDrawnScheme::Set(q, "I ном", "630");
    TDrawnScheme::Set(q, "I уст", "1000");
    auto* t = s.Place<TTestTransformator>("T", 200000, 0);
    SetTransformer(t, "630", "6000", "690", "4.9", "3.5");
    TDrawnScheme::Set(t, "I ном (НН)", "527");
    TDrawnScheme::Set(t, "I уст", "1000");
    auto* m = s.Place<TTestMotor>("M", 300000, 0);
    SetMotor(m, "55", "660", "0.85", "92", "61", "400");
    // Every cable gets I д 700.
    for (TVxCable* w : {s.Cable("W1", g, 1, q, 1, "10", "0.5", "0.08"),
             s.Cable("W2", q, 4, t, 1, "500", "0.32", "0.08"), s.Cable("W3", t, 4, m, 1, "200", "0.265", "0.078")})
        TDrawnScheme::Set(w, "I д", "700");
}

// Short-circuit points at both terminals of the switch and the transformer.
void AddFeederPoints(TDrawnScheme& s)
{
    // QF and T each take exactly two points, and a third is refused.
    for (const char* name : {"QF", "T"}) {
        auto* e = Find<TVxElementBase>(s, name);
        ASSERT_NE(e->AddPointKZ(), nullptr);
        ASSERT_NE(e->AddPointKZ(), nullptr);
        EXPECT_EQ(e->AddPointKZ(), nullptr);
    }
}

// Each point shows the fault currents of its terminal's node.
void ExpectFeederPoints(TDrawnScheme& s)
{
    std::vector<TFlexControl*> linked;
    for (const char* name : {"QF", "T"})
        GetLinkedPointsKZ(Find<TVxElementBase>(s, name), linked, false);
    int points = 0;
    for (TFlexControl* c : linked) {
        auto* point = dynamic_cast<TVxPointKZ*>(c);
        ASSERT_NE(point, nullptr);
        ++points;
        auto* owner = dynamic_cast<TVxElementBase*>(point->OwnerControl());
        ASSERT_NE(owner, nullptr);
        const int32_t place = point->PlaceProp->GetValue();
        // Place 1 maps to the owner's node 0 and any other place to node 1.
        TVirtNode* node = owner->CalcNode(place == 1 ? 0 : 1);
        ASSERT_NE(node, nullptr) << place;
        EXPECT_GT(node->I3, 0);
        EXPECT_TRUE(NearRel(point->I3Prop->GetValue(), node->I3, 1e-12)) << owner->GetName().toStdString() << place;
        EXPECT_TRUE(NearRel(point->I2Prop->GetValue(), node->I2, 1e-12)) << owner->GetName().toStdString() << place;
    }
    // Two points on each of the two devices.
    EXPECT_EQ(points, 4);
}

// The same as records; the switch off builds its nodes only.
void FeederRecords(TTestNet& net, bool on)
{
    TTestOwner* g = net.Source("G", 6300, 100);
    // Off, the switch is a custom owner with the same two nodes and flags as the drawn switch off
    // in RecordsOnAndOff, and no branch, so nothing past it is reached.
    TTestOwner* q = on ? net.Switch("QF", 6300) : net.Custom("QF", [](TTestNet::TBuild& b, TTestOwner* o) {
        TTestNet::MakeNode(b, o, nfInput, 6300);
        TTestNet::MakeNode(b, o, nfOutput | nfSwitchOutput, 6300);
    });
    TTestOwner* t = net.Transformer("T", 630, 6000, 690, 6300, 690, 4.9, 3.5);
    TTestOwner* m = net.Motor("M", 55, 690, 0.85, 92, 61, 400);
    net.Cable("W1", g, 0, q, 0, 10, 0.5, 0.08);
    net.Cable("W2", q, 1, t, 0, 500, 0.32, 0.08);
    net.Cable("W3", t, 1, m, 0, 200, 0.265, 0.078);
}

TEST(Switching, DrawnFeederCalculatesAsRecords)
{
    ASSERT_TRUE(RegisterSwitchingTestClasses());
    // The first pass calculates the drawn scheme itself. The second calculates a saved and loaded
    // copy, so a stored document calculates the same.
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        TDrawnScheme drawn;
        DrawFeeder(drawn);
        AddFeederPoints(drawn);
        TDrawnScheme loaded;
        if (reload)
            LoadBytes(loaded.Panel, SaveBytes(drawn.Panel));
        TDrawnScheme& s = reload ? loaded : drawn;
        s.Params.KCh = 1.2;
        ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();

        TTestNet net;
        FeederRecords(net, true);
        TVirtMash records;
        TVirtMashParams p;
        p.KCh = 1.2;
        ASSERT_TRUE(records.Run(&net, p));
        // VirtMash() is the drawn run's calculation, separate from records. It must match the
        // network built from records, and its three-phase currents must agree with the independent
        // reference to 1e-9 relative.
        ExpectSameNetwork(VirtMash(), records);
        const TReferenceResult ref = TVirtReference(VirtMash(), false).Run();
        for (size_t i = 0; i < VirtMash().Nodes.size(); ++i)
            EXPECT_TRUE(NearRel(VirtMash().Nodes[i]->I3, ref.I3[i], 1e-9)) << i;

        // The results reach the properties.
        auto* q = Find<TTestCommutator>(s, "QF");
        auto* t = Find<TTestTransformator>(s, "T");
        auto* m = Find<TTestMotor>(s, "M");
        ASSERT_TRUE(q && t && m);
        // Owners are in the order FeederRecords made them: 0 source, 1 QF, 2 T, 3 M.
        TTestOwner* rq = net.Owners[1].get();
        TTestOwner* rt = net.Owners[2].get();
        TTestOwner* rm = net.Owners[3].get();
        EXPECT_EQ(q->IProp->GetValue(), CAbs(rq->Branch()->I));
        EXPECT_TRUE(NearRel(q->I3Prop->GetValue(), rq->Node(1)->I3, 1e-12));
        EXPECT_TRUE(NearRel(q->IZoneProp->GetValue(), rq->Branch()->IZoneMin, 1e-12));
        EXPECT_GT(q->IZoneProp->GetValue(), 0);
        // K ч is the zone minimum over QF's I уст of 1000.
        EXPECT_TRUE(NearRel(q->KchProp->GetValue(), rq->Branch()->IZoneMin / 1000, 1e-12));
        // Ktr is the ratio of the set voltages, 6000/690, about 8.70.
        EXPECT_EQ(t->KtrProp->GetValue(), 6000.0 / 690.0);
        EXPECT_TRUE(NearRel(t->I1Prop->GetValue(), CAbs(rt->Branch()->I), 1e-12));
        EXPECT_TRUE(NearRel(t->I2Prop->GetValue(), CAbs(rt->Branch()->I2Side), 1e-12));
        // The transformer's low-side current is the motor's input current.
        EXPECT_TRUE(NearRel(t->I2Prop->GetValue(), m->Input.I->GetValue(), 1e-9));
        EXPECT_TRUE(NearRel(t->I3LowProp->GetValue(), rt->Node(1)->I3, 1e-12));
        EXPECT_TRUE(NearRel(t->UInProp->GetValue(), CAbs(rt->Node(0)->ULine), 1e-12));
        EXPECT_TRUE(NearRel(m->Input.UIn->GetValue(), CAbs(rm->Node()->ULine), 1e-12));
        // The motor voltage stays above 594 V, which is 90% of its 660 V rating.
        EXPECT_GT(m->Input.UIn->GetValue(), 660 * 0.9);
        ExpectFeederPoints(s);
        // Ratings and settings chosen right: the run warns of nothing.
        EXPECT_EQ(s.Params.Protections.ToStringList(), QStringList{});
        EXPECT_EQ(s.Params.Losses.ToStringList(), QStringList{});
    }
}

TEST(Switching, SwitchedOffBreakerDeenergisesWhatItFeeds)
{
    TDrawnScheme s;
    DrawFeeder(s);
    s.Params.KCh = 1.2;
    ASSERT_TRUE(s.Run());
    auto* q = Find<TTestCommutator>(s, "QF");
    auto* t = Find<TTestTransformator>(s, "T");
    auto* m = Find<TTestMotor>(s, "M");
    auto* w3 = Find<TVxCable>(s, "W3");
    // Results while fed, kept for comparison after switching back on.
    const double uMotor = m->Input.UIn->GetValue();
    const double i3Motor = m->CalcNode(0)->I3;
    ASSERT_GT(uMotor, 0);
    // A motor rated too small warns while it is fed.
    TDrawnScheme::Set(m, "I ном", "50");
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(s.Params.Protections.Count(), 1);

    q->SetSwitchState(false);
    ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
    TTestNet net;
    FeederRecords(net, false);
    TVirtMash records;
    TVirtMashParams p;
    ASSERT_TRUE(records.Run(&net, p));
    ExpectSameNetwork(VirtMash(), records);
    // Only the source, its cable and the switch's input are left.
    EXPECT_EQ(VirtMash().Nodes.size(), 2u);
    EXPECT_EQ(VirtMash().Branches.size(), 2u);
    EXPECT_GT(q->UInProp->GetValue(), 6000);
    // QF's own output results and every result behind it read 0, down to the far cable W3's
    // current.
    for (TPhysProp* r : std::initializer_list<TPhysProp*>{q->UOutProp, q->IProp, q->I3Prop, q->IZoneProp, q->KchProp,
             t->UInProp, t->I1Prop, t->I3HighProp, t->KtrProp, m->Input.UIn, m->Input.I, w3->IProp})
        EXPECT_EQ(r->GetValue(), 0) << r->Name().toStdString();
    // The motor takes no part in the calculation, so it has no node.
    EXPECT_EQ(m->CalcNode(0), nullptr);
    // Nothing behind it is checked: no warning of the motor's rating or voltage.
    EXPECT_EQ(s.Params.Protections.ToStringList(), QStringList{});
    EXPECT_EQ(s.Params.Losses.ToStringList(), QStringList{});
    EXPECT_EQ(s.Errors(), QStringList{});

    // On again: the same results as before.
    q->SetSwitchState(true);
    // With nothing else changed, switching back on gives exactly the same motor voltage and fault
    // current, and the rating warning returns.
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(m->Input.UIn->GetValue(), uMotor);
    EXPECT_EQ(m->CalcNode(0)->I3, i3Motor);
    EXPECT_EQ(s.Params.Protections.Count(), 1);
}

TEST(Switching, SwitchedOffConverterAndTransformerDeenergise)
{
    // G - W1 - converter UZ - W2 - coupling K1; G - W3 - transformer with
    // switching KM - W4 - coupling K2.
    for (int off : {0, 1}) {
        SCOPED_TRACE(off);
        TDrawnScheme s;
        auto* g = s.Source("G", "6", "100", 0, 0);
        auto* u = s.Place<TTestInvertor>("UZ", 100000, 0);
        TDrawnScheme::Set(u, "U ном", "6000");
        auto* k = s.Place<TTestTransCom>("KM", 100000, 100000);
        SetTransformer(k, "250", "6000", "690", "3", "4");
        auto* k1 = s.Place<TVxCabelMufta>("K1", 200000, 0);
        auto* k2 = s.Place<TVxCabelMufta>("K2", 200000, 100000);
        s.Cable("W1", g, 1, u, 1, "100", "0.3", "0.08");
        s.Cable("W2", u, 4, k1, 0, "100", "0.3", "0.08");
        s.Cable("W3", g, 2, k, 1, "100", "0.3", "0.08");
        s.Cable("W4", k, 4, k2, 0, "100", "0.3", "0.08");
        (off == 0 ? static_cast<IVxCommutator*>(u) : static_cast<IVxCommutator*>(k))->SetSwitchState(false);
        ASSERT_TRUE(s.Run()) << s.Errors().join('|').toStdString();
        auto* m1 = Find<TVxCabelMufta>(s, "K1");
        auto* m2 = Find<TVxCabelMufta>(s, "K2");
        EXPECT_EQ(m1->UInProp->GetValue() == 0, off == 0);
        EXPECT_EQ(m2->UInProp->GetValue() == 0, off == 1);
        EXPECT_EQ(m1->CalcNode(0) == nullptr, off == 0);
        EXPECT_EQ(m2->CalcNode(0) == nullptr, off == 1);
        // KM's ratio reads 0 only when KM itself is off.
        EXPECT_EQ(k->KtrProp->GetValue() == 0, off == 1);
        // Both inputs stay fed above 6000 V from the source in either case.
        EXPECT_GT(u->UInProp->GetValue(), 6000);
        EXPECT_GT(k->UInProp->GetValue(), 6000);
    }
}

} // namespace
