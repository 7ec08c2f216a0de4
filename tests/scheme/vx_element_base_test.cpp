// The element and line bases: properties and their storage, terminals, link
// points, the branch text and the class registry.

#include "drawn_scheme.h"

#include "scheme/vx_element_classes.h"
#include "scheme/vx_link_prop.h"
#include "scheme/vx_linked.h"

#include "platform/cursors.h"

#include <gtest/gtest.h>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

QStringList VisibleProps(TFlexControl* control)
{
    QStringList names;
    for (int i = 0; i < control->Props().GetVisibleCount(); ++i)
        names.append(control->Props().GetPropName(control->Props().IndexOf(control->Props().GetVisibleProp(i))));
    return names;
}

QString Saved(TFlexPanel& panel)
{
    TMemoryStream stream;
    auto filer = panel.CreateFiler(stream, ppSave, false);
    panel.SaveToFiler(*filer, false);
    return QString::fromUtf8(stream.ToByteArray());
}

class ElementBase : public ::testing::Test {
protected:
    TDrawnScheme S;
};

// A coupling shows the descriptive properties first and then its parameters, in exactly this order
// and no others.
TEST_F(ElementBase, NewElementShowsOnlyItsDescriptiveAndParameterProperties)
{
    auto* m = S.Place<TVxCabelMufta>("M", 0, 0);
    EXPECT_EQ(VisibleProps(m),
        (QStringList{"ID", "Name", "Группа", "Элемент", "Тип", "Обозначение", "Метки", "U вх", "Положение"}));
    auto* w = S.Link("W", nullptr, 0, nullptr, 0);
    // Only the first nine entries of the line are compared; whatever the line shows after its two
    // ends is not fixed here.
    EXPECT_EQ(VisibleProps(w).mid(0, 9),
        (QStringList{"ID", "Name", "Группа", "Элемент", "Тип", "Обозначение", "Метки", "Начало", "Конец"}));
    EXPECT_EQ(m->GroupProp->GetValue(), QStringLiteral("Узловые элементы"));
    EXPECT_EQ(m->ClassProp->GetValue(), QStringLiteral("Кабельная муфта"));
    EXPECT_EQ(w->GroupProp->GetValue(), QStringLiteral("Соединители"));
    EXPECT_EQ(w->ClassProp->GetValue(), QStringLiteral("Кабель"));
}

TEST_F(ElementBase, StoredOnlyWhatIsSet)
{
    auto* g = S.Place<TVxSource>("G", 0, 0);
    auto* m = S.Place<TVxCabelMufta>("M", 100000, 0);
    S.Link("W", g, 1, m, 0);
    // The branch text is set by hand here to show that even a non-empty value is left out of the
    // save.
    g->BranchTextProp->SetValue(QStringLiteral("Ветвь=1"));
    QString text = Saved(S.Panel);
    // A physical property at 0, an empty type or designation, the branch text
    // and results are never written.
    for (const char* absent : {"U ист", "S ист", "Тип", "Обозначение", "Ветвь", "U вых", "I кз 3ф", "\"N\"", "Pen"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // Once a physical value is non-zero and the type is non-empty, both appear in the saved text.
    S.Set(g, "U ист", "6");
    g->TypeProp->SetValue(QStringLiteral("ПС-6"));
    // A designation of blanks only counts as empty, so the save below still holds no designation.
    g->DesignationProp->SetValue(QStringLiteral("  "));
    text = Saved(S.Panel);
    EXPECT_TRUE(text.contains(QStringLiteral("U ист")));
    EXPECT_TRUE(text.contains(QStringLiteral("ПС-6")));
    EXPECT_FALSE(text.contains(QStringLiteral("Обозначение")));
}

TEST_F(ElementBase, TerminalsAndLinkPoints)
{
    // The base's rule on a coupling-sized object: below 6/10 of the height is the output side.
    auto* m = S.Place<TVxCabelMufta>("M", 0, 100);
    // The coupling is 12000 high, so the border lies at doc.Top + 7200. One unit below it, the
    // base's rule gives terminal 1, and the border itself still gives 0. The base method is called
    // by its qualified name to bypass the coupling's own override.
    const int32_t h = m->GetHeight();
    const TRect doc = m->GetDocRect();
    EXPECT_EQ(m->TVxElementBase::GetTerminalAt(0, doc.Top + 6 * h / 10 + 1), 1);
    EXPECT_EQ(m->TVxElementBase::GetTerminalAt(0, doc.Top + 6 * h / 10), 0);
    // Through its own override, the coupling answers 0 even at its very bottom edge.
    EXPECT_EQ(m->GetTerminalAt(0, doc.Bottom), 0); // couplings have one terminal
    EXPECT_EQ(m->TVxElementBase::GetTerminalName(0), QStringLiteral("Вход"));
    EXPECT_EQ(m->TVxElementBase::GetTerminalName(1), QStringLiteral("Выход"));
    // Any terminal past the two named ones has an empty name.
    EXPECT_EQ(m->TVxElementBase::GetTerminalName(2), QString());
    // Sizes of the classes, and their link points.
    auto* g = S.Place<TVxSource>("G", 0, 0);
    EXPECT_EQ(g->GetWidth(), 40000);
    EXPECT_EQ(g->GetHeight(), 40000);
    EXPECT_EQ(g->GetLinkPointCount(), 3);
    EXPECT_EQ(g->GetLinkPoint(0), (TPoint{10000, 37324}));
    EXPECT_EQ(g->GetLinkPoint(1), (TPoint{20000, 40000}));
    EXPECT_EQ(g->GetLinkPoint(2), (TPoint{30000, 37324}));
    // On the source, terminal 5 names the output side.
    EXPECT_EQ(g->GetTerminalName(5), QStringLiteral("Выход"));
    EXPECT_EQ(m->GetWidth(), 24000);
    EXPECT_EQ(m->GetHeight(), 12000);
    EXPECT_EQ(m->GetLinkPoint(0), (TPoint{0, 6000}));
    EXPECT_EQ(m->GetLinkPoint(1), (TPoint{24000, 6000}));
    // The base's six points: three on the top edge, three on the bottom one.
    for (int i = 0; i < 6; ++i) {
        // mul runs 1, 2, 3 for the top points and again 1, 2, 3 for the bottom ones. X is
        // therefore 6000, 12000 and 18000 on each edge, the quarters of the 24000 width.
        const int mul = i < 3 ? i + 1 : i - 2;
        EXPECT_EQ(m->TVxElementBase::GetLinkPoint(i), (TPoint{24000 * mul / 4, i < 3 ? 0 : 12000})) << i;
    }
    // Width and Height are fixed.
    m->SetWidth(1000);
    // The width set above is ignored; the class keeps its own size.
    EXPECT_EQ(m->GetWidth(), 24000);
}

TEST_F(ElementBase, StandingCouplingSwapsItsSizeAndPoints)
{
    auto* m = S.Place<TVxCabelMufta>("M", 0, 0);
    // Enum index 1 makes the coupling stand. Its width and height swap, and its two link points
    // move from the side centres to the top and bottom centres.
    m->OrientationProp->SetEnumIndex(1);
    EXPECT_EQ(m->GetWidth(), 12000);
    EXPECT_EQ(m->GetHeight(), 24000);
    EXPECT_EQ(m->GetLinkPoint(0), (TPoint{6000, 0}));
    EXPECT_EQ(m->GetLinkPoint(1), (TPoint{6000, 24000}));
    EXPECT_EQ(m->GetWidth(), 12000);
    m->SetHeight(5);
    // The height is just as fixed in this orientation.
    EXPECT_EQ(m->GetHeight(), 24000);
    // Saved standing, it loads standing.
    const QString text = Saved(S.Panel);
    // The saved text is loaded into a separate fresh scheme, so the size found there comes from
    // the document and not from the object still in memory.
    TDrawnScheme loaded;
    TMemoryStream stream;
    stream.LoadFromBytes(text.toUtf8());
    auto filer = loaded.Panel.CreateFiler(stream, ppLoad, false);
    loaded.Panel.LoadFromFiler(*filer, 0);
    auto* back = dynamic_cast<TVxCabelMufta*>(loaded.Panel.Schemes()->GetScheme(0)->FindChildByName("M"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 12000);
    EXPECT_EQ(back->GetHeight(), 24000);
}

TEST_F(ElementBase, BranchTextNamesTheRecords)
{
    auto* g = S.Source("G", "6", "100");
    auto* m = S.Place<TVxCabelMufta>("M", 200000, 0);
    auto* w = S.Cable("W1", g, 1, m, 0, "1000", "0.2", "0.08");
    // The run numbers branches and nodes and writes them into each element's branch text; the
    // texts are compared with their exact spacing.
    ASSERT_TRUE(S.Run());
    // The source: branch 1, node 1; the cable: branch 2 from node 1 to node 2.
    EXPECT_EQ(g->BranchTextProp->GetValue(), QStringLiteral("Ветвь=1,   Узел=1,"));
    EXPECT_EQ(m->BranchTextProp->GetValue(), QStringLiteral("Ветвь=  Узел=2,"));
    EXPECT_EQ(w->BranchTextProp->GetValue(), QStringLiteral("Ветвь=2 Узел=1, 2"));
}

TEST_F(ElementBase, ClassRegistry)
{
    // The registry is keyed by control class; each entry carries the group caption, the class
    // caption and a table name.
    const TVxElementClassInfo* info = FindElementClassInfo(ControlClassOf<TVxSource>());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GroupCaption, QStringLiteral("Источники"));
    EXPECT_EQ(info->Caption, QStringLiteral("Источник"));
    EXPECT_EQ(info->TableName, QStringLiteral("TBLSOURCE"));
    info = FindElementClassInfo(ControlClassOf<TVxCable>());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->TableName, QStringLiteral("TBLCable"));
    info = FindElementClassInfo(ControlClassOf<TVxCabelMufta>());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GroupCaption, QStringLiteral("Узловые элементы"));
    EXPECT_EQ(info->TableName, QStringLiteral("tblNode"));
    // A class that is not in the registry yields a null entry.
    EXPECT_EQ(FindElementClassInfo(ControlClassOf<TVxSource0>()), nullptr);
    EXPECT_EQ(FindControlClass(QStringLiteral("TVxCabelMufta")), ControlClassOf<TVxCabelMufta>());

    QStringList captions{QStringLiteral("старое")};
    // With false, the list keeps the entry it already had first.
    ListElementCaptions(captions, false);
    EXPECT_EQ(captions.first(), QStringLiteral("старое"));
    // With the default argument, the short-circuit point's caption comes last and the captions
    // follow the order source, cable, coupling.
    ListElementCaptions(captions);
    ASSERT_GE(captions.size(), 4);
    EXPECT_EQ(captions.last(), QStringLiteral("Точка КЗ"));
    EXPECT_LT(captions.indexOf(QStringLiteral("Источник")), captions.indexOf(QStringLiteral("Кабель")));
    EXPECT_LT(captions.indexOf(QStringLiteral("Кабель")), captions.indexOf(QStringLiteral("Кабельная муфта")));

    QString caption;
    // Index 0 gives the palette group and index 1 the class caption; any other index returns
    // false.
    EXPECT_TRUE(TVxCable::GetPaletteCaption(0, caption));
    EXPECT_EQ(caption, QStringLiteral("Соединители"));
    EXPECT_TRUE(TVxCable::GetPaletteCaption(1, caption));
    EXPECT_EQ(caption, QStringLiteral("Кабель"));
    EXPECT_FALSE(TVxCable::GetPaletteCaption(2, caption));
    // Every class has a create cursor: its own or the standard one.
    std::set<int> cursors;
    for (const TVxElementClassInfo& c : ElementClasses()) {
        EXPECT_EQ(c.Cursor, c.Class->GetCreateCursor()) << c.Class->ClassName();
        EXPECT_TRUE(TScreenCursors::Has(c.Cursor)) << c.Class->ClassName();
        cursors.insert(c.Cursor);
    }
    // Ours, each its own.
    EXPECT_GE(TVxSource::GetCreateCursor(), FirstElementCursor);
    EXPECT_GE(TVxCable::GetCreateCursor(), FirstElementCursor);
    EXPECT_GE(TVxCabelMufta::GetCreateCursor(), FirstElementCursor);
    // Every class's cursor went into the set, so a set as large as the registry shows that no two
    // classes share a cursor.
    EXPECT_EQ(cursors.size(), ElementClasses().size());
    // A name that is not in the registry gets cursor 7.
    EXPECT_EQ(ElementCreateCursor("TNoSuchClass"), 7);
}

} // namespace

namespace {

TEST_F(ElementBase, LinkPropShowsCaptionAndName)
{
    auto* g = S.Place<TVxSource>("G1", 0, 0);
    auto* w = S.Link("W", nullptr, 0, nullptr, 0);
    // A link property added on its own shows "- x -" while nothing is linked, and "caption / name"
    // once something is.
    TVxLinkProp* link = w->Props().Add<TVxLinkProp>(QStringLiteral("Владелец"));
    EXPECT_EQ(link->GetDisplayValue(), QStringLiteral("- x -"));
    link->SetLinkedControl(g);
    EXPECT_EQ(link->GetDisplayValue(), QStringLiteral("Источник / G1"));
    // The line's ends show the linked element and its terminal; the inspector
    // hears of "Начало" when the begin is linked.
    std::vector<TCustomProp*> changed;
    // Records every property the panel reports as changed, to see which end property the begin
    // link announces.
    S.Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl*, TCustomProp* prop) { changed.push_back(prop); };
    w->LinkAProp->SetLinkedControl(g);
    EXPECT_NE(std::find(changed.begin(), changed.end(), w->BeginProp), changed.end());
    EXPECT_EQ(std::find(changed.begin(), changed.end(), w->EndProp), changed.end());
    // The handler is cleared before the vector it captures goes out of scope, because the
    // fixture's scheme outlives the test body.
    S.Panel.OnPropChanged = nullptr;
    // The begin end shows the element's name with the name of the terminal at link point 1, the
    // output; the unlinked end keeps "- x -".
    w->LinkAProp->SetLinkPoint(TDrawnScheme::LinkPointOf(g, 1));
    EXPECT_EQ(w->BeginProp->GetDisplayValue(), QStringLiteral("G1 (Выход)"));
    EXPECT_EQ(w->EndProp->GetDisplayValue(), QStringLiteral("- x -"));
    // Freeing the element clears every property that pointed to it, so both displays fall back to
    // "- x -".
    g->Free();
    EXPECT_EQ(link->GetDisplayValue(), QStringLiteral("- x -"));
    EXPECT_EQ(w->BeginProp->GetDisplayValue(), QStringLiteral("- x -"));
}

} // namespace

namespace {

// Two inputs and one output.
class TTestTerminals : public TVxElementBase {
    VARNEX_VX_ELEMENT(TTestTerminals, TVxElementBase)
public:
    static QString ClassCaption() { return QStringLiteral("Выводы"); }

protected:
    using TVxElementBase::TVxElementBase;
    // Width and height are set before the base's own InitControl runs; Ports is set after it.
    void InitControl() override
    {
        WidthProp->SetValue(20000);
        HeightProp->SetValue(30000);
        TVxElementBase::InitControl();
        Ports = 0x10002;
    }
};

TEST_F(ElementBase, PointsAtTheFirstFreeTerminal)
{
    // Offsets are relative to the element's top-left at (100000, 100000). Both input points sit at
    // (21000, -40000) and the output point at (21000, 35000), and the place codes run 1, 2, then
    // 0x10000.
    auto* e = S.Place<TTestTerminals>("E", 100000, 100000);
    const struct {
        int32_t Code;
        TPoint Offset;
    } expected[] = {{1, {21000, -40000}}, {2, {21000, -40000}}, {0x10000, {21000, 35000}}};
    for (const auto& x : expected) {
        // Each call makes a point at the first terminal that has none; the point is owned by the
        // element and sits on its layer.
        TVxPointKZ* p = e->AddPointKZ();
        ASSERT_NE(p, nullptr) << x.Code;
        EXPECT_EQ(p->PlaceProp->GetValue(), x.Code);
        EXPECT_EQ(p->OwnerControl(), e);
        EXPECT_EQ(p->GetLeft(), 100000 + x.Offset.X) << x.Code;
        EXPECT_EQ(p->GetTop(), 100000 + x.Offset.Y) << x.Code;
        EXPECT_EQ(p->Layer(), e->Layer());
    }
    // With all three terminals taken, a further call makes nothing.
    EXPECT_EQ(e->AddPointKZ(), nullptr);
    // Input 1's point goes: the next one takes its place again.
    std::vector<TFlexControl*> points;
    // Only the point with place code 1 is freed, so terminals 2 and 0x10000 stay taken and the
    // next point must land on 1.
    GetLinkedPointsKZ(e, points);
    for (TFlexControl* p : points)
        if (static_cast<TVxPointKZ*>(p)->PlaceProp->GetValue() == 1)
            p->Free();
    TVxPointKZ* again = e->AddPointKZ();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PlaceProp->GetValue(), 1);
    // Without terminals, no point.
    auto* bare = S.Place<TTestTerminals>("B", 0, 0);
    // With Ports at 0, the element has no terminal to put a point on.
    bare->Ports = 0;
    EXPECT_EQ(bare->AddPointKZ(), nullptr);
}

// A point's owner and place come from the element that made it and from
// documents, never by hand: both are read-only, also in the inspector.
TEST_F(ElementBase, PointOwnerAndPlaceAreReadOnlyAndComeBackFromDocuments)
{
    RegisterLabelAndPointClasses(); // a loaded document finds the point's class
    auto* m = S.Place<TVxCabelMufta>("M", 100000, 100000);
    auto* other = S.Place<TVxCabelMufta>("M2", 200000, 100000);
    TVxPointKZ* p = m->AddPointKZ();
    ASSERT_NE(p, nullptr);
    p->SetName(QStringLiteral("K1"));
    // Both properties must be shown and stored but not editable.
    for (TCustomProp* prop : {static_cast<TCustomProp*>(p->OwnerProp), static_cast<TCustomProp*>(p->PlaceProp)}) {
        EXPECT_TRUE(prop->HasStyle(psReadOnly)) << prop->Name().toStdString();
        EXPECT_TRUE(prop->HasStyle(psVisible)) << prop->Name().toStdString();
        EXPECT_FALSE(prop->HasStyle(psDontStore)) << prop->Name().toStdString();
    }
    // Writes through the display value, the value and the link are all ignored: the place stays 1
    // and the owner stays the coupling that made the point.
    p->PlaceProp->SetDisplayValue(QStringLiteral("65536"));
    p->PlaceProp->SetValue(2);
    p->OwnerProp->SetLinkedControl(other);
    p->OwnerProp->SetDisplayValue(QString::number(other->GetID()));
    EXPECT_EQ(p->PlaceProp->GetValue(), 1);
    EXPECT_EQ(p->OwnerControl(), m);

    const QString text = Saved(S.Panel);
    TDrawnScheme loaded;
    {
        TMemoryStream stream;
        stream.LoadFromBytes(text.toUtf8());
        auto filer = loaded.Panel.CreateFiler(stream, ppLoad, false);
        loaded.Panel.LoadFromFiler(*filer, 0);
    }
    TFlexControl* scheme = loaded.Panel.Schemes()->GetScheme(0);
    // The point is found by the name it was given, so the loaded point and the loaded coupling are
    // matched through the document alone.
    auto* back = dynamic_cast<TVxPointKZ*>(scheme->FindChildByName(p->GetName()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->OwnerControl(), scheme->FindChildByName(QStringLiteral("M")));
    EXPECT_EQ(back->PlaceProp->GetValue(), 1);
    EXPECT_TRUE(back->OwnerProp->HasStyle(psReadOnly));
    EXPECT_TRUE(back->PlaceProp->HasStyle(psReadOnly));
    // The loaded point follows its loaded owner.
    auto* mb = dynamic_cast<TVxCabelMufta*>(scheme->FindChildByName(QStringLiteral("M")));
    ASSERT_NE(mb, nullptr);
    const TPoint before = back->GetDocRect().TopLeft();
    // Moving the loaded owner 8000 to the right moves the point by the same 8000 and leaves its
    // top unchanged.
    mb->SetLeft(mb->GetLeft() + 8000);
    EXPECT_EQ(back->GetDocRect().TopLeft(), (TPoint{before.X + 8000, before.Y}));
}

TEST_F(ElementBase, DefaultLabels)
{
    auto* g = S.Place<TVxSource>("G1", 100000, 100000);
    // The source's default label shows its name. The source is 40000 wide, so the label sits at dx
    // 29000 and dy -16000.
    g->CreateDefaultLabel();
    std::vector<TFlexControl*> labels;
    GetLinkedLabels(g, labels);
    ASSERT_EQ(labels.size(), 1u);
    auto* name = static_cast<TVxLabelText*>(labels[0]);
    EXPECT_EQ(name->LinkedProp(), g->NameProp);
    EXPECT_EQ(name->GetText().trimmed(), QStringLiteral("G1"));
    EXPECT_EQ(name->DxProp->GetValue(), g->GetWidth() - 11000);
    EXPECT_EQ(name->DyProp->GetValue(), -16000);
    EXPECT_TRUE(name->IsMovable());
    // A cable without a type: only its length, with the unit, at its second point.
    auto* m = S.Place<TVxCabelMufta>("M", 300000, 100000);
    auto* w = S.Link("W1", g, 1, m, 0);
    w->CreateDefaultLabel();
    GetLinkedLabels(w, labels);
    ASSERT_EQ(labels.size(), 1u);
    auto* length = static_cast<TVxLabelText*>(labels[0]);
    EXPECT_EQ(length->LinkedProp(), w->LProp);
    // The cable made by Link has a length of 100, shown with its unit.
    EXPECT_EQ(length->GetText().trimmed(), QStringLiteral("100 м"));
    // Point numbers count from 0, so 1 puts the label at the cable's second point.
    EXPECT_EQ(length->NumPointProp->GetValue(), 1);
    EXPECT_TRUE(length->IsMovable());
    // With a type, its label comes first.
    w->TypeProp->SetValue(QStringLiteral("КГЭШ 3x25"));
    // This second call adds to the label already there. Three labels in all are expected, one of
    // them linked to the type.
    w->CreateDefaultLabel();
    GetLinkedLabels(w, labels);
    ASSERT_EQ(labels.size(), 3u);
    bool typeLabel = false;
    for (TFlexControl* l : labels)
        typeLabel = typeLabel || static_cast<TVxLabelText*>(l)->LinkedProp() == w->TypeProp;
    EXPECT_TRUE(typeLabel);
}

} // namespace

namespace {

// Adding a short-circuit point is one command: one undo step takes the whole
// point away and one redo brings it back as it was.
TEST_F(ElementBase, AddingAPointIsOneUndoStep)
{
    RegisterLabelAndPointClasses();
    auto* m = S.Place<TVxCabelMufta>("M", 100000, 100000);
    const QString before = Saved(S.Panel);
    // The history index before the add, to show that the add takes exactly one step.
    const int index = S.Panel.History()->ActionIndex();
    ASSERT_NE(m->AddPointKZ(), nullptr);
    const QString after = Saved(S.Panel);
    EXPECT_EQ(S.Panel.History()->ActionIndex(), index + 1);
    ASSERT_TRUE(S.Panel.History()->Undo());
    // Undo returns the saved text to the very bytes from before the add, and redo returns it to
    // those from after.
    EXPECT_EQ(Saved(S.Panel), before);
    ASSERT_TRUE(S.Panel.History()->Redo());
    EXPECT_EQ(Saved(S.Panel), after);
}

} // namespace
