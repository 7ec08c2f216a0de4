#include "flex_test_util.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_paint_index.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexControlLayerTest : public FlexPanelTest {};

// A watcher of the object frees it when it hears of the layer change: the
// layer change stops there (run under ASan: no use of the freed object).
TEST_F(FlexControlLayerTest, AHandlerThatFreesTheObjectEndsTheLayerChange)
{
    auto* second = Panel.Layers()->NewLayer();
    for (int code : {nlcPropBefore, nlcPropAfter}) {
        SCOPED_TRACE(code);
        auto* box = NewObject();
        NewObject(box);
        const uint32_t id = box->GetID();
        TNotifyLink watcher(&Panel);
        box->GetNotifyLink()->LinkTo(&watcher);
        watcher.OnNotify = [&, box, code](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) {
            if (info.Code == code && info.Prop == box->LayerProp)
                box->Free();
        };
        box->SetLayer(box->Layer() == second ? Layer() : second);
        EXPECT_EQ(Panel.FindControlByID(id), nullptr);
    }
}

TEST_F(FlexControlLayerTest, ALayerChangeReachesTheWholeSubtree)
{
    auto* second = Panel.Layers()->NewLayer();
    auto* box = NewObject();
    auto* child = NewObject(box);
    auto* grandchild = NewObject(child);
    box->SetLayer(second);
    EXPECT_EQ(child->Layer(), second);
    EXPECT_EQ(grandchild->Layer(), second);
}

} // namespace

namespace {

// Clicking where an object of a hidden layer lies finds the object drawn below
// it (or nothing), never the object the user cannot see.
TEST_F(FlexControlLayerTest, AHiddenLayersObjectsAreNotHit)
{
    ClientOfThePagesSize();
    auto* upper = Panel.Layers()->NewLayer();
    auto* below = NewObject(nullptr, {0, 0, 10000, 10000});
    auto* above = NewObject(nullptr, {0, 0, 10000, 10000});
    above->SetLayer(upper);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), above);
    upper->SetVisible(false);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), below);
    Layer()->SetVisible(false);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), nullptr);
    upper->SetVisible(true);
    EXPECT_EQ(Scheme()->FindControlAtPoint(5, 5), above);
}

} // namespace

namespace {

// The layers of a loaded document are set when everything is there: quietly
// for the objects the load made when no one watches, through the whole change
// protocol when someone does, and always with a repaint for an object that
// was there before the load.
class FlexLoadedLayerTest : public FlexPanelTest {
protected:
    static QByteArray Document()
    {
        return "document D\r\n"
               "  object Lower: TFlexLayer\r\n"
               "  end\r\n"
               "  object Upper: TFlexLayer\r\n"
               "  end\r\n"
               "  object Scheme1: TFlexScheme\r\n"
               "    object top: TTestBox\r\n"
               "      Left = 1000\r\n"
               "      Width = 5000\r\n"
               "      Height = 5000\r\n"
               "      Layer = Upper\r\n"
               "      object inner: TTestBox\r\n"
               "        Width = 1000\r\n"
               "        Height = 1000\r\n"
               "        Layer = Upper\r\n"
               "      end\r\n"
               "    end\r\n"
               "    object bottom: TTestBox\r\n"
               "      Left = 1000\r\n"
               "      Width = 5000\r\n"
               "      Height = 5000\r\n"
               "      Layer = Lower\r\n"
               "    end\r\n"
               "  end\r\n"
               "end\r\n";
    }
    void Load(const QByteArray& bytes)
    {
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        TFlexFiler filer(stream);
        Panel.LoadFromFiler(filer, 0);
    }
};

TEST_F(FlexLoadedLayerTest, ObjectsComeOnTheirLayersInPaintOrderWithOrWithoutWatchers)
{
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        std::vector<QString> told;
        if (watched)
            Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* p) {
                if (p == c->LayerProp)
                    told.push_back(c->GetName());
            };
        Load(Document());
        Panel.OnPropChanged = nullptr;
        auto* top = Scheme()->FindChildByName("top");
        auto* bottom = Scheme()->FindChildByName("bottom");
        ASSERT_TRUE(top && bottom);
        EXPECT_EQ(top->GetLayerName(), "Upper");
        EXPECT_EQ(top->GetChild(0)->GetLayerName(), "Upper");
        EXPECT_EQ(bottom->GetLayerName(), "Lower");
        EXPECT_FALSE(Panel.Modified);
        // The lower layer's object is painted first, whatever the child order.
        ClientOfThePagesSize();
        std::vector<TFlexControl*> order;
        Panel.PaintIndex()->ChildrenToPaint(Scheme(), 0, 0, {0, 0, 100, 100}, order);
        ASSERT_EQ(order.size(), 2u);
        EXPECT_EQ(order[0], bottom);
        EXPECT_EQ(order[1], top);
        // A watcher hears of every layer the load sets.
        if (watched) {
            EXPECT_EQ(told, (std::vector<QString>{"bottom", "inner", "top"}));
        }
    }
}

TEST_F(FlexLoadedLayerTest, AnObjectThatWasThereBeforeTheLoadIsRepaintedOnItsNewLayer)
{
    Load(Document());
    auto* bottom = Scheme()->FindChildByName("bottom");
    ASSERT_TRUE(bottom);
    ClientOfThePagesSize();
    Host.Invalidated.clear();
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        filer.WriteLine("Layer = Upper");
        filer.WriteLine("end");
    }
    stream.SetPosition(0);
    TFlexFiler reader(stream);
    bottom->LoadFromFiler(reader);
    EXPECT_EQ(bottom->GetLayerName(), "Upper");
    EXPECT_FALSE(Host.Invalidated.empty());
}

// A document loaded into a window is repainted as a whole, not object by object.
TEST_F(FlexLoadedLayerTest, ADocumentLoadedIntoAWindowIsRepaintedWhole)
{
    ClientOfThePagesSize();
    Host.Invalidated.clear();
    Host.InvalidatedAll = 0;
    Load(Document());
    EXPECT_TRUE(Host.Invalidated.empty());
    EXPECT_GE(Host.InvalidatedAll, 1);
    // Once loaded, its objects are repainted one by one again.
    Scheme()->FindChildByName("top")->SetLeft(2000);
    EXPECT_FALSE(Host.Invalidated.empty());
}

// A new object's defaults are its own: the same with or without watchers, who
// hear of them as of any change.
TEST_F(FlexLoadedLayerTest, ANewObjectsDefaultsAreSetWhetherOrNotAnyoneWatches)
{
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        int told = 0;
        int layerTold = 0;
        if (watched)
            Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* p) {
                told += p == c->ShowHintProp || p == c->SelectableProp;
                layerTold += p == c->LayerProp;
            };
        Panel.Modified = false;
        auto* box = TTestBox::Create(&Panel, Scheme(), Layer());
        auto* loose = TTestBox::Create(nullptr, nullptr, nullptr);
        Panel.OnPropChanged = nullptr;
        EXPECT_TRUE(box->GetShowHint());
        EXPECT_TRUE(box->GetSelectable());
        EXPECT_TRUE(loose->GetShowHint());
        EXPECT_TRUE(loose->GetSelectable());
        EXPECT_TRUE(Panel.Modified);
        EXPECT_EQ(told, watched ? 2 : 0);
        loose->Free();
        // A child made in an object on a layer comes on that layer, and is repainted there.
        auto* upper = Panel.Layers()->NewLayer();
        box->SetLayer(upper);
        box->SetDocRect({0, 0, 10000, 10000});
        ClientOfThePagesSize();
        Host.Invalidated.clear();
        if (watched)
            Panel.OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* p) { layerTold += p == c->LayerProp; };
        auto* child = TTestBox::Create(&Panel, box, upper);
        Panel.OnPropChanged = nullptr;
        EXPECT_EQ(child->Layer(), upper);
        EXPECT_FALSE(Host.Invalidated.empty());
        EXPECT_EQ(layerTold, watched ? 1 : 0);
        box->Free();
        upper->Free();
    }
}

// A member is on its group's layer. Asked for another (by code or through the
// property the inspector sets) it stays; made with another it comes on the
// group's; a change of the group's layer takes it along. What a document
// holds then comes back the same after a save and a load, in both forms.
TEST_F(FlexControlLayerTest, AMemberStaysOnItsGroupsLayer)
{
    auto* other = Panel.Layers()->NewLayer();
    other->SetName(QStringLiteral("Other"));
    auto* group = NewObject();
    auto* member = NewObject(group);
    ASSERT_EQ(member->Layer(), Layer());
    member->SetLayer(other);
    EXPECT_EQ(member->Layer(), Layer());
    member->SetLayer(nullptr);
    EXPECT_EQ(member->Layer(), Layer());
    member->LayerProp->SetValue(QStringLiteral("Other"));
    EXPECT_EQ(member->GetLayerName(), Layer()->GetName());
    auto* madeElsewhere = TTestBox::Create(&Panel, group, other);
    EXPECT_EQ(madeElsewhere->Layer(), Layer());

    group->SetLayer(other);
    EXPECT_EQ(member->Layer(), other);
    EXPECT_EQ(madeElsewhere->Layer(), other);
    Panel.History()->Undo();
    EXPECT_EQ(group->Layer(), Layer());
    EXPECT_EQ(member->Layer(), Layer());
    // Out of the group it goes where it is put.
    member->SetParent(Scheme());
    member->SetLayer(other);
    EXPECT_EQ(member->Layer(), other);
    member->SetParent(group);
    EXPECT_EQ(member->Layer(), Layer());

    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray saved = SaveDocumentBytes(Panel, binary);
        TRecordingHost otherHost;
        TFlexPanel loaded(&otherHost);
        LoadDocumentBytes(loaded, saved);
        EXPECT_TRUE(loaded.LoadReport().IsEmpty()) << loaded.LoadReport().Lines().join('\n').toStdString();
        EXPECT_EQ(SaveDocumentBytes(loaded, binary), saved);
    }
}

} // namespace

namespace {

// A document that puts a member on another layer than its group's, in the
// text form and in the binary one: the member comes on the group's layer, the
// load report says so, and the document saves as it now stands.
TEST_F(FlexLoadedLayerTest, AFileThatPutsAMemberOnAnotherLayerLoadsItOnTheGroupsLayer)
{
    QByteArray hostile = Document();
    const qsizetype inner = hostile.indexOf("object inner");
    ASSERT_GT(inner, 0);
    hostile.replace(hostile.indexOf("Layer = Upper", inner), 13, "Layer = Lower");
    // The binary form of the same: its text lines written as binary records.
    TMemoryStream textIn;
    textIn.LoadFromBytes(hostile);
    TFlexFiler reader(textIn);
    TMemoryStream binaryOut;
    {
        TFlexFiler writer(binaryOut);
        writer.SetBinaryMode(true);
        QString line;
        for (bool more = true; more;) {
            more = reader.ReadLine(line);
            if (!line.isEmpty())
                writer.WriteLine(line);
        }
        writer.SetBinaryMode(false);
    }
    const QByteArray binary = binaryOut.ToByteArray();
    // Where each form gives the member's layer: its line, its record's first byte.
    const int line = static_cast<int>(hostile.left(hostile.indexOf("Layer = Lower")).count('\n')) + 1;
    int64_t record = -1;
    {
        TMemoryStream binaryIn;
        binaryIn.LoadFromBytes(binary);
        TFlexFiler filer(binaryIn);
        QString read;
        for (bool more = true; more && record < 0;) {
            more = filer.ReadLine(read);
            if (read.trimmed() == QLatin1String("Layer = Lower"))
                record = filer.RecordOffset();
        }
        ASSERT_GT(record, 0);
    }

    // The group's layer given after its member's block: the group's is set first.
    QByteArray groupLast = hostile;
    const QByteArray groupLayer = "      Layer = Upper\r\n";
    groupLast.remove(groupLast.indexOf(groupLayer), groupLayer.size());
    groupLast.insert(groupLast.indexOf("      end\r\n") + 11, groupLayer);
    const int lineGroupLast = static_cast<int>(groupLast.left(groupLast.indexOf("Layer = Lower")).count('\n')) + 1;

    const struct {
        const char* Case;
        QByteArray Bytes;
        QString Place;
    } cases[] = {
        {"text", hostile, QStringLiteral("строка %1").arg(line)},
        {"binary", binary, QStringLiteral("байт %1").arg(record)},
        {"group's layer last", groupLast, QStringLiteral("строка %1").arg(lineGroupLast)},
    };
    for (const auto& c : cases) {
        const QByteArray& bytes = c.Bytes;
        const bool isBinary = !bytes.startsWith("document");
        SCOPED_TRACE(c.Case);
        Load(bytes);
        auto* top = Scheme()->FindChildByName("top");
        ASSERT_TRUE(top && top->GetChildCount() == 1);
        EXPECT_EQ(top->GetLayerName(), "Upper");
        EXPECT_EQ(top->GetChild(0)->GetLayerName(), "Upper");
        EXPECT_EQ(Panel.LoadReport().Lines(),
            QStringList{
                QStringLiteral("объект «inner» (%1) перенесён со слоя «Lower» на слой «Upper» своей группы «top»")
                    .arg(c.Place)});
        const QByteArray saved = SaveDocumentBytes(Panel, isBinary);
        TRecordingHost otherHost;
        TFlexPanel again(&otherHost);
        LoadDocumentBytes(again, saved);
        EXPECT_TRUE(again.LoadReport().IsEmpty());
        EXPECT_EQ(SaveDocumentBytes(again, isBinary), saved);
    }
}

} // namespace

namespace {

// A layer the user hid stays hidden after a save and a load, in both forms of
// the stream; a shown one stays shown.
TEST_F(FlexControlLayerTest, ALayersVisibilitySurvivesASaveAndLoad)
{
    auto* hidden = Panel.Layers()->NewLayer();
    hidden->SetName(QStringLiteral("Hidden"));
    hidden->SetVisible(false);
    NewObject()->SetLayer(hidden);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        Panel.SaveAsBinary = binary;
        TRecordingHost otherHost;
        TFlexPanel other(&otherHost);
        CopyDocument(Panel, other);
        auto* loadedHidden = other.Layers()->FindLayer(QStringLiteral("Hidden"));
        auto* loadedShown = other.Layers()->FindLayer(Layer()->GetName());
        ASSERT_TRUE(loadedHidden && loadedShown);
        EXPECT_FALSE(loadedHidden->GetVisible());
        EXPECT_TRUE(loadedShown->GetVisible());
    }
}

} // namespace
