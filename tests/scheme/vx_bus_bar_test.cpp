// The bus bar and the fittings: length and link points from the count, a
// shorter bar that lets go of the line ends whose points went (one undo step
// brings them back), the count kept in range, no stored width, a network fed
// through a bar as the records give it, the fittings' properties and
// directions, and a picture of bars and fittings for a person to look at.

#include "drawn_scheme.h"

#include "platform/qt_canvas.h"
#include "scheme/vx_bus_bar.h"
#include "scheme/vx_dest.h"
#include "scheme/vx_fittings.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "shapes/shape_test_util.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_history.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

using namespace varnex;
using namespace varnex::test;

namespace {

constexpr int32_t Mm = 4000;

// A motor on the consumer family: 6 x 6 mm.
class TBusBarMotor : public TVxDest0 {
    VARNEX_VX_ELEMENT(TBusBarMotor, TVxDest0)
public:
    static QString ClassCaption() { return QStringLiteral("Двигатель"); }

protected:
    using TVxDest0::TVxDest0;
    void InitControl() override
    {
        WidthProp->SetValue(6 * Mm);
        HeightProp->SetValue(6 * Mm);
        TVxDest0::InitControl();
    }
};

class BusBar : public ::testing::Test {
protected:
    BusBar()
    {
        RegisterSchemeElementClasses();
        RegisterControlClass(ControlClassOf<TBusBarMotor>());
    }
    TVxShina* Bar(int count, int32_t left = 40 * Mm, int32_t top = 40 * Mm)
    {
        auto* bar = S.Place<TVxShina>(QStringLiteral("Ш1"), left, top);
        bar->CountProp->SetDisplayValue(QString::number(count));
        return bar;
    }
    // A cable from the bar's point to a free end below or above it.
    TVxCable* CableAt(TVxShina* bar, int point, const QString& name)
    {
        auto* w = S.Link(name, bar, point, nullptr, 0);
        const TPoint p = TDrawnScheme::LinkPointOf(bar, point);
        w->LinkBProp->SetLinkPoint({p.X, p.Y + (p.Y > bar->GetTop() ? 20 * Mm : -20 * Mm)});
        w->Reroute();
        return w;
    }
    static TPoint EndA(TVxCable* w) { return w->LinkAProp->LinkPoint(); }
    TDrawnScheme S;
};

TEST_F(BusBar, LengthAndLinkPointsFollowTheCountAndTheWidthIsNotStored)
{
    auto* bar = S.Place<TVxShina>(QStringLiteral("Ш1"), 0, 0);
    EXPECT_EQ(bar->CountProp->GetValue(), 3);
    EXPECT_EQ(bar->GetWidth(), 33 * Mm);
    EXPECT_EQ(bar->GetHeight(), 2 * Mm);
    bar->CountProp->SetDisplayValue(QStringLiteral("4"));
    EXPECT_EQ(bar->GetWidth(), 44 * Mm);
    EXPECT_EQ(bar->GetWidth(), 176000);
    ASSERT_EQ(bar->GetLinkPointCount(), 8);
    const TPoint expected[] = {
        {22000, 0}, {66000, 0}, {110000, 0}, {154000, 0}, {22000, 8000}, {66000, 8000}, {110000, 8000}, {154000, 8000}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bar->GetLinkPoint(i), expected[i]) << i;
    EXPECT_TRUE(bar->WidthProp->HasStyle(psReadOnly));
    EXPECT_FALSE(bar->CountProp->HasStyle(psNoRepaint));

    // The document has the count, not the width; loaded, the bar is as long.
    const QByteArray saved = SaveDocumentBytes(S.Panel, false);
    EXPECT_TRUE(saved.contains(QStringLiteral("Количество = 4").toUtf8())) << saved.toStdString();
    const QByteArray block = saved.mid(saved.indexOf(QStringLiteral("TVxShina").toUtf8()));
    EXPECT_FALSE(block.left(block.indexOf("end")).contains("Width")) << saved.toStdString();
    for (bool binary : {false, true}) {
        TDrawnScheme loaded;
        LoadDocumentBytes(loaded.Panel, SaveDocumentBytes(S.Panel, binary));
        auto* back = dynamic_cast<TVxShina*>(FindNamed(loaded.Panel, QStringLiteral("Ш1")));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetWidth(), 176000);
        EXPECT_EQ(back->GetLinkPointCount(), 8);
    }
    EXPECT_EQ(FindElementClassInfo(ControlClassOf<TVxShina>())->Caption, QStringLiteral("Шина"));
}

TEST_F(BusBar, ACountOutOfRangeIsPutRightInTheSameStep)
{
    TVxShina* bar = Bar(4);
    THistory* history = S.Panel.History();
    history->Clear();
    struct TCase {
        const char* Typed;
        int32_t Count;
    };
    for (const TCase& c : {TCase{"0", 1}, TCase{"-5", 1}, TCase{"1000", 1000}, TCase{"2000000000", 1000}}) {
        SCOPED_TRACE(c.Typed);
        const int steps = history->GetActionCount();
        bar->CountProp->SetDisplayValue(QString::fromLatin1(c.Typed));
        EXPECT_EQ(bar->CountProp->GetValue(), c.Count);
        EXPECT_EQ(bar->GetWidth(), c.Count * 11 * Mm);
        EXPECT_EQ(bar->GetLinkPointCount(), 2 * c.Count);
        EXPECT_EQ(history->GetActionCount(), steps + 1);
    }
    // Undo goes back through the corrected values, redo forward again.
    history->Undo();
    EXPECT_EQ(bar->CountProp->GetValue(), 1000);
    history->Undo();
    history->Undo();
    EXPECT_EQ(bar->CountProp->GetValue(), 1);
    EXPECT_EQ(bar->GetWidth(), 11 * Mm);
    history->Undo();
    EXPECT_EQ(bar->CountProp->GetValue(), 4);
    EXPECT_EQ(bar->GetWidth(), 44 * Mm);
    history->Redo();
    EXPECT_EQ(bar->CountProp->GetValue(), 1);
    EXPECT_EQ(bar->GetWidth(), 11 * Mm);
}

// Shortening from 4 to 2 with cables on points 7 and 1: the end on 7 (bottom,
// fourth column) has no point any more and is left free where it was; the
// end on 1 stays linked; undo brings both links back in one step.
TEST_F(BusBar, AShorterBarLetsGoOfEndsWhosePointsWentAndUndoBringsThemBack)
{
    TVxShina* bar = Bar(4);
    TVxCable* on7 = CableAt(bar, 7, QStringLiteral("W7"));
    TVxCable* on1 = CableAt(bar, 1, QStringLiteral("W1"));
    TVxCable* on5 = CableAt(bar, 5, QStringLiteral("W5"));
    const TPoint at7 = EndA(on7), at1 = EndA(on1), at5 = EndA(on5);
    ASSERT_EQ(on7->LinkAProp->LinkedControl(), bar);
    THistory* history = S.Panel.History();
    history->Clear();

    bar->CountProp->SetDisplayValue(QStringLiteral("2"));
    EXPECT_EQ(bar->GetWidth(), 22 * Mm);
    EXPECT_EQ(history->GetActionCount(), 1);
    EXPECT_EQ(on7->LinkAProp->LinkedControl(), nullptr);
    EXPECT_EQ(EndA(on7), at7);
    EXPECT_EQ(DocPoints(on7).front(), at7);
    EXPECT_EQ(on1->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(EndA(on1), at1);
    EXPECT_EQ(TDrawnScheme::LinkPointOf(bar, 1), at1);
    // Point 5 (bottom, second column) is point 3 of the shorter bar.
    EXPECT_EQ(on5->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(EndA(on5), at5);
    EXPECT_EQ(TDrawnScheme::LinkPointOf(bar, 3), at5);
    // Held by the bar for real: in its list of attached ends, or not.
    EXPECT_GE(bar->IndexOfLink(on1->LinkAProp->LinkPointRef()), 0);
    EXPECT_GE(bar->IndexOfLink(on5->LinkAProp->LinkPointRef()), 0);
    EXPECT_LT(bar->IndexOfLink(on7->LinkAProp->LinkPointRef()), 0);

    history->Undo();
    EXPECT_EQ(bar->CountProp->GetValue(), 4);
    EXPECT_EQ(bar->GetWidth(), 44 * Mm);
    EXPECT_EQ(on7->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(on1->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(on5->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(EndA(on7), at7);
    EXPECT_EQ(EndA(on1), at1);
    EXPECT_EQ(TDrawnScheme::LinkPointOf(bar, 7), at7);
    EXPECT_EQ(bar->GetLinkCount(), 3);
    EXPECT_GE(bar->IndexOfLink(on7->LinkAProp->LinkPointRef()), 0);

    history->Redo();
    EXPECT_EQ(bar->GetWidth(), 22 * Mm);
    EXPECT_EQ(on7->LinkAProp->LinkedControl(), nullptr);
    EXPECT_EQ(on1->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(EndA(on7), at7);

    // Longer again: the free end stays free (it was let go), the others linked.
    bar->CountProp->SetDisplayValue(QStringLiteral("6"));
    EXPECT_EQ(bar->GetWidth(), 66 * Mm);
    EXPECT_EQ(on1->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(EndA(on1), at1);
    EXPECT_EQ(on5->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(EndA(on5), at5);
    EXPECT_EQ(on7->LinkAProp->LinkedControl(), nullptr);

    // Saved and loaded: the free end loads free, the linked ones linked.
    TDrawnScheme loaded;
    LoadDocumentBytes(loaded.Panel, SaveDocumentBytes(S.Panel, false));
    auto* back7 = dynamic_cast<TVxCable*>(FindNamed(loaded.Panel, QStringLiteral("W7")));
    auto* back1 = dynamic_cast<TVxCable*>(FindNamed(loaded.Panel, QStringLiteral("W1")));
    ASSERT_TRUE(back7 && back1);
    EXPECT_EQ(back7->LinkAProp->LinkedControl(), nullptr);
    EXPECT_NE(back1->LinkAProp->LinkedControl(), nullptr);
}

// A bar taken away and brought back by undo (deleted, cut) comes back as long
// as its count, with the line on its last terminal linked again; redo takes
// it away again. A cut bar pastes as long as it was.
TEST_F(BusBar, ABarBroughtBackByUndoIsAsLongAsItsCount)
{
    struct TCase {
        int Count;
        bool Cut;
    };
    for (const TCase& c : {TCase{1, false}, TCase{2, false}, TCase{5, false}, TCase{2, true}, TCase{6, true}}) {
        SCOPED_TRACE(std::to_string(c.Count) + (c.Cut ? " cut" : " deleted"));
        TDrawnScheme s;
        auto* bar = s.Place<TVxShina>(QStringLiteral("Ш1"), 40 * Mm, 40 * Mm);
        bar->CountProp->SetDisplayValue(QString::number(c.Count));
        const int last = 2 * c.Count - 1;
        auto* w = s.Link(QStringLiteral("W"), bar, last, nullptr, 0);
        const TPoint end = EndA(w);
        w->LinkBProp->SetLinkPoint({end.X, end.Y + 20 * Mm});
        w->Reroute();
        THistory* history = s.Panel.History();
        history->Clear();
        const QByteArray before = SaveDocumentBytes(s.Panel, false);

        s.Panel.UnselectAll();
        s.Panel.Select(bar);
        if (c.Cut)
            s.Panel.CutSelection();
        else
            s.Panel.DeleteSelection();
        ASSERT_EQ(FindNamed(s.Panel, QStringLiteral("Ш1")), nullptr);
        EXPECT_EQ(w->LinkAProp->LinkedControl(), nullptr);
        const QByteArray gone = SaveDocumentBytes(s.Panel, false);
        ASSERT_TRUE(history->Undo());
        auto* back = dynamic_cast<TVxShina*>(FindNamed(s.Panel, QStringLiteral("Ш1")));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->CountProp->GetValue(), c.Count);
        EXPECT_EQ(back->GetWidth(), c.Count * 11 * Mm);
        EXPECT_EQ(back->GetLinkPointCount(), 2 * c.Count);
        EXPECT_EQ(w->LinkAProp->LinkedControl(), back);
        EXPECT_EQ(EndA(w), end);
        EXPECT_EQ(TDrawnScheme::LinkPointOf(back, last), end);
        EXPECT_EQ(SaveDocumentBytes(s.Panel, false), before);
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(SaveDocumentBytes(s.Panel, false), gone);
        ASSERT_TRUE(history->Undo());
        back = dynamic_cast<TVxShina*>(FindNamed(s.Panel, QStringLiteral("Ш1")));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetWidth(), c.Count * 11 * Mm);
        if (c.Cut) {
            s.Panel.UnselectAll();
            s.Panel.PasteSelection();
            ASSERT_EQ(s.Panel.GetSelectedCount(), 1);
            auto* pasted = dynamic_cast<TVxShina*>(s.Panel.GetSelected(0));
            ASSERT_NE(pasted, nullptr);
            EXPECT_EQ(pasted->CountProp->GetValue(), c.Count);
            EXPECT_EQ(pasted->GetWidth(), c.Count * 11 * Mm);
        }
    }
}

// A line with both ends on the bar; a label of the bar; the bar deleted after.
TEST_F(BusBar, BothEndsOfOneLineAndTheBarGoingAfterwards)
{
    TVxShina* bar = Bar(4);
    auto* loop = S.Link(QStringLiteral("W"), bar, 0, bar, 7);
    ASSERT_EQ(loop->LinkAProp->LinkedControl(), bar);
    ASSERT_EQ(loop->LinkBProp->LinkedControl(), bar);
    const TPoint b = loop->LinkBProp->LinkPoint();
    bar->CountProp->SetDisplayValue(QStringLiteral("1"));
    EXPECT_EQ(loop->LinkAProp->LinkedControl(), bar);
    EXPECT_EQ(loop->LinkBProp->LinkedControl(), nullptr);
    EXPECT_EQ(loop->LinkBProp->LinkPoint(), b);
    S.Panel.History()->Undo();
    EXPECT_EQ(loop->LinkBProp->LinkedControl(), bar);
    bar->Free();
    EXPECT_EQ(loop->LinkAProp->LinkedControl(), nullptr);
    EXPECT_EQ(loop->LinkBProp->LinkedControl(), nullptr);
    S.Panel.History()->Undo();
}

// A source feeding three motors through one bar: the bar's node and every
// consumer's results as the same network built as records gives them.
TEST_F(BusBar, ASourceFeedingThreeMotorsThroughOneBarCalculatesAsTheRecords)
{
    struct TMotorData {
        const char* Name;
        double PKw, Cos, Eta, INom, IPusk;
    };
    const TMotorData data[] = {
        {"M1", 250, 0.86, 94, 28, 170}, {"M2", 400, 0.88, 95, 45, 280}, {"M3", 630, 0.9, 96, 70, 420}};
    TVxSource* g = S.Source(QStringLiteral("G"), QStringLiteral("6"), QStringLiteral("100"), 0, 0);
    TVxShina* bar = Bar(3, 0, 60 * Mm);
    std::vector<TBusBarMotor*> motors;
    for (int i = 0; i < 3; ++i) {
        auto* m = S.Place<TBusBarMotor>(QString::fromLatin1(data[i].Name), i * 20 * Mm, 120 * Mm);
        TDrawnScheme::Set(m, "P ном", QString::number(data[i].PKw));
        TDrawnScheme::Set(m, "U ном", QStringLiteral("6000"));
        TDrawnScheme::Set(m, "cos ф", QString::number(data[i].Cos));
        TDrawnScheme::Set(m, "кпд", QString::number(data[i].Eta));
        TDrawnScheme::Set(m, "K спр", QStringLiteral("0.8"));
        TDrawnScheme::Set(m, "I ном", QString::number(data[i].INom));
        TDrawnScheme::Set(m, "I пуск", QString::number(data[i].IPusk));
        motors.push_back(m);
    }
    S.Cable(QStringLiteral("W0"), g, 1, bar, 1, QStringLiteral("500"), QStringLiteral("0.15"), QStringLiteral("0.07"));
    const double lengths[] = {120, 300, 80};
    for (int i = 0; i < 3; ++i)
        S.Cable(QStringLiteral("W%1").arg(i + 1), bar, 3 + i, motors[i], 0, QString::number(lengths[i]),
            QStringLiteral("0.32"), QStringLiteral("0.08"));
    ASSERT_TRUE(S.Run()) << S.Errors().join('|').toStdString();
    // No cable was given its "I д": each carries a real current above that 0.
    const QStringList protections = S.Params.Protections.ToStringList();
    const auto overRating = [](const QString& line) {
        return line.startsWith(QStringLiteral("w00Расчетный ток больше допустимого ")) &&
               line.endsWith(QStringLiteral(" > 0 А")) && !line.contains(QStringLiteral("допустимого 0 А"));
    };
    EXPECT_EQ(std::count_if(protections.begin(), protections.end(), overRating), 4)
        << protections.join('|').toStdString();

    TTestNet net;
    TTestOwner* rg = net.Source(QStringLiteral("G"), 6300, 100);
    TTestOwner* rb = net.Coupling(QStringLiteral("Ш1"));
    std::vector<TTestOwner*> rm;
    for (const TMotorData& d : data)
        rm.push_back(net.Motor(QString::fromLatin1(d.Name), d.PKw, 6300, d.Cos, d.Eta, d.INom, d.IPusk, 0.8));
    TTestOwner* rw0 = net.Cable(QStringLiteral("W0"), rg, 0, rb, 0, 500, 0.15, 0.07);
    for (int i = 0; i < 3; ++i)
        net.Cable(QStringLiteral("W%1").arg(i + 1), rb, 0, rm[i], 0, lengths[i], 0.32, 0.08);
    TVirtMash records;
    TVirtMashParams params;
    ASSERT_TRUE(records.Run(&net, params));
    ExpectSameNetwork(VirtMash(), records, 1e-12);

    // The bar's node: its voltage and fault currents.
    TVirtNode* node = rb->Node();
    EXPECT_GT(node->I3, 0);
    EXPECT_TRUE(NearRel(TDrawnScheme::Value(bar, "U вх"), CAbs(node->ULine), 1e-12));
    EXPECT_LT(CAbs(node->ULine), 6300);
    // Every consumer's results.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(motors[i], "U вх"), CAbs(rm[i]->Node()->ULine), 1e-12));
        EXPECT_TRUE(NearRel(TDrawnScheme::Value(motors[i], "I р"), CAbs(rm[i]->Branch()->I), 1e-12));
        EXPECT_GT(TDrawnScheme::Value(motors[i], "I р"), 0);
    }
    // The feeding cable carries the three motors' currents.
    TComplex sum = CMake(0, 0);
    for (TTestOwner* m : rm)
        sum = CAdd(sum, m->Branch()->I);
    EXPECT_TRUE(NearRel(CAbs(rw0->Branch()->I), CAbs(sum), 1e-9));
}

// ---------------------------------------------------------------------------
// Fittings

TEST(Fittings, PropertiesCaptionsDirectionsAndRegistration)
{
    RegisterSchemeElementClasses();
    TDrawnScheme s;
    auto* zeml = s.Place<TVxArmaturaZeml>(QStringLiteral("QS1"), 0, 0);
    auto* razr = s.Place<TVxArmaturaRazr>(QStringLiteral("FV1"), 40 * Mm, 0);
    EXPECT_EQ(zeml->GetWidth(), 7 * Mm);
    EXPECT_EQ(zeml->GetHeight(), 6 * Mm);
    EXPECT_EQ(razr->GetWidth(), 4 * Mm);
    EXPECT_EQ(razr->GetHeight(), 6 * Mm);
    for (TVxArmatura* a : {static_cast<TVxArmatura*>(zeml), static_cast<TVxArmatura*>(razr)}) {
        SCOPED_TRACE(a->ClassType()->ClassName);
        QStringList shown;
        for (int i = 0; i < a->Props().Count(); ++i)
            if (a->Props().GetProp(i)->HasStyle(psVisible))
                shown << a->Props().GetPropName(i);
        shown.sort();
        QStringList expected{"Name", "ID", "Группа", "Элемент", "Тип", "Обозначение", "Метки", "Направление"};
        expected.sort();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(a->GroupProp->GetDisplayValue(), QStringLiteral("Арматура"));
        EXPECT_EQ(a->GetLinkPointCount(), 0);
        EXPECT_EQ(a->PenProp->Color(), VxNormalColor);
        // No default label, no catalogue values; no element of the calculation.
        std::vector<TFlexControl*> labels;
        GetLinkedLabels(a, labels);
        EXPECT_TRUE(labels.empty());
        EXPECT_EQ(dynamic_cast<IVxSchemeElement*>(static_cast<TFlexControl*>(a)), nullptr);
        EXPECT_EQ(FindElementClassInfo(a->ControlClass()), nullptr);
        EXPECT_TRUE(IsControlClassRegistered(a->ControlClass()));
        // Their own create cursors.
        EXPECT_GE(a->ControlClass()->GetCreateCursor(), FirstElementCursor);
    }
    EXPECT_EQ(zeml->ClassProp->GetDisplayValue(), QStringLiteral("Заземлитель"));
    EXPECT_EQ(razr->ClassProp->GetDisplayValue(), QStringLiteral("Разрядник"));
    EXPECT_EQ(zeml->DirectionProp->Items(), (QStringList{"Нет", "Слево", "Справо"}));

    // Documents store the direction's name and the texts.
    razr->DirectionProp->SetDisplayValue(QStringLiteral("Справо"));
    zeml->TypeProp->SetDisplayValue(QStringLiteral("ЗР-10"));
    zeml->DesignationProp->SetDisplayValue(QStringLiteral("QSG1"));
    const QByteArray saved = SaveDocumentBytes(s.Panel, false);
    EXPECT_TRUE(saved.contains(QStringLiteral("Направление = 'Справо'").toUtf8()) ||
                saved.contains(QStringLiteral("Направление = Справо").toUtf8()))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("property Pen"));
    TDrawnScheme loaded;
    LoadDocumentBytes(loaded.Panel, saved);
    auto* z = dynamic_cast<TVxArmaturaZeml*>(FindNamed(loaded.Panel, QStringLiteral("QS1")));
    auto* r = dynamic_cast<TVxArmaturaRazr*>(FindNamed(loaded.Panel, QStringLiteral("FV1")));
    ASSERT_TRUE(z && r);
    EXPECT_EQ(r->GetDirection(), adRight);
    EXPECT_EQ(z->GetDirection(), adNone);
    EXPECT_EQ(z->TypeProp->GetDisplayValue(), QStringLiteral("ЗР-10"));
    EXPECT_EQ(z->DesignationProp->GetDisplayValue(), QStringLiteral("QSG1"));

    // Selected: blue, no step.
    s.Panel.History()->Clear();
    s.Panel.Modified = false;
    s.Panel.Select(zeml);
    EXPECT_EQ(zeml->PenProp->Color(), VxHighlightColor);
    EXPECT_EQ(s.Panel.History()->GetActionCount(), 0);
    EXPECT_FALSE(s.Panel.Modified);

    // Registered in their order, after the frame shapes.
    std::vector<QString> order;
    for (TFlexControlClass cls : FlexControlClasses())
        for (const char* name : {"TRLineTemp", "TVxArmaturaZeml", "TVxArmaturaRazr", "TVxShina"})
            if (QString::fromLatin1(cls->ClassName()) == QString::fromLatin1(name))
                order.push_back(QString::fromLatin1(name));
    EXPECT_EQ(order, (std::vector<QString>{"TRLineTemp", "TVxArmaturaZeml", "TVxArmaturaRazr", "TVxShina"}));
}

// ---------------------------------------------------------------------------
// A picture of bars with cables, a shortened one, and the fittings in their
// three directions, selected and not.

TEST_F(BusBar, PictureOfBarsAndFittings)
{
    TVxShina* one = Bar(1, 10 * Mm, 10 * Mm);
    one->SetName(QStringLiteral("Ш1"));
    TVxShina* three = Bar(3, 30 * Mm, 10 * Mm);
    TVxShina* five = Bar(5, 70 * Mm, 10 * Mm);
    TVxShina* shortened = Bar(4, 30 * Mm, 40 * Mm);
    CableAt(five, 0, QStringLiteral("Wa"));
    CableAt(five, 7, QStringLiteral("Wb"));
    CableAt(shortened, 7, QStringLiteral("Wc"));
    CableAt(shortened, 4, QStringLiteral("Wd"));
    shortened->CountProp->SetDisplayValue(QStringLiteral("2"));
    S.Panel.Select(three);
    int32_t x = 10 * Mm;
    for (bool selected : {false, true})
        for (int32_t direction : {adNone, adLeft, adRight}) {
            auto* z = S.Place<TVxArmaturaZeml>(QStringLiteral("QS"), x, 80 * Mm);
            z->SetDirection(direction);
            auto* r = S.Place<TVxArmaturaRazr>(QStringLiteral("FV"), x + 10 * Mm, 80 * Mm);
            r->SetDirection(direction);
            if (selected) {
                S.Panel.Select(z);
                S.Panel.Select(r);
            }
            x += 22 * Mm;
        }
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    TPaintContext context = TPaintContext::Picture({0, 0, 600, 400}, 100);
    S.Panel.PaintDocument(canvas, context);
    SaveScreenshot(image, QStringLiteral("scheme_bus_bars_fittings"));
    // At 300 %: the strokes of the symbols.
    QImage zoomed(900, 300, QImage::Format_RGB32);
    zoomed.fill(Qt::white);
    TQtCanvas zoomedCanvas(&zoomed);
    TPaintContext zoomedContext = TPaintContext::Picture({0, 0, 900, 300}, 300, {0, 70 * 3 * 4});
    S.Panel.PaintDocument(zoomedCanvas, zoomedContext);
    SaveScreenshot(zoomed, QStringLiteral("scheme_fittings_300"));

    // The bar of one is drawn with strokes 2800 units wide: about 3 pixels of ink across its top.
    int ink = 0;
    for (int y = 39; y <= 45; ++y)
        ink += qRed(image.pixel(60, y)) < 128 ? 1 : 0;
    EXPECT_GE(ink, 2);
    // The selected bar is blue.
    const QRgb selectedInk = image.pixel(30 * 4 + 30, 10 * 4 + 1);
    EXPECT_GT(qBlue(selectedInk), 200);
    EXPECT_LT(qRed(selectedInk), 100);
}

} // namespace
