// Whole documents freed and loaded again, into the same panel and into a new
// one: the objects' property lists are made and freed by the thousand.
#include "flex_test_util.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"

#include <gtest/gtest.h>
#include <memory>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexDocumentReloadTest : public FlexPanelTest {
protected:
    QByteArray Save(bool binary)
    {
        Panel.SaveAsBinary = binary;
        TMemoryStream stream;
        TFlexFiler filer(stream);
        Panel.SaveToFiler(filer, false);
        return stream.ToByteArray();
    }
    void Load(TFlexPanel& panel, const QByteArray& bytes)
    {
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        TFlexFiler filer(stream);
        panel.LoadFromFiler(filer, 0);
    }
};

} // namespace

// A document of groups on two layers, with hints, freed and
// loaded again into the same panel several times and into a new one: every
// load gives the same document, in both forms.
TEST_F(FlexDocumentReloadTest, AWholeDocumentFreedAndLoadedAgain)
{
    TFlexLayer* upper = Panel.Layers()->NewLayer();
    upper->SetName("Upper");
    for (int g = 0; g < 12; ++g) {
        TFlexControl* group = TFlexGroup::Create(&Panel, Scheme(), g % 3 ? Layer() : upper);
        group->SetName(QStringLiteral("Group%1").arg(g));
        for (int i = 0; i < 6; ++i) {
            // On the group's layer: a group's layer is its members' when loaded.
            auto* box = TTestBox::Create(&Panel, group, group->Layer());
            box->SetDocRect({i * 20000, g * 20000, i * 20000 + 15000, g * 20000 + 9000});
            box->SetName(QStringLiteral("Box%1_%2").arg(g).arg(i));
            box->SetTag(g * 10 + i);
            if (i % 2)
                box->SetHint(QStringLiteral("Фидер %1\nвторая строка").arg(i));
        }
    }
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray first = Save(binary);
        for (int round = 0; round < 3; ++round) {
            Load(Panel, first);
            ASSERT_EQ(Save(binary), first) << "load " << round;
        }
        ASSERT_EQ(Scheme()->GetChildCount(), 12);
        TFlexControl* box = Scheme()->GetChild(9)->FindChildByName(QStringLiteral("Box9_5"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetLayerName(), QStringLiteral("Upper"));
        EXPECT_EQ(box->GetHint(), QStringLiteral("Фидер 5\r\nвторая строка"));

        Panel.ClearDocument();
        Load(Panel, first);
        EXPECT_EQ(Save(binary), first);

        auto fresh = std::make_unique<TFlexPanel>();
        Load(*fresh, first);
        fresh->SaveAsBinary = binary;
        TMemoryStream stream;
        {
            TFlexFiler filer(stream);
            fresh->SaveToFiler(filer, false);
        }
        EXPECT_EQ(stream.ToByteArray(), first);
        fresh.reset();
        EXPECT_EQ(Save(binary), first); // the other panel's going left this one whole
    }
}

// A reference whose value is no name (a list where a layer's name belongs)
// raises when the load ends; in a document that fails before that, the
// reference is dropped unresolved instead of raising a second time while the
// first failure unwinds. Either way the load raises, leaves a new document,
// and a good document loads after it.
TEST_F(FlexDocumentReloadTest, AReferenceThatCannotBeSetFailsTheLoadCleanly)
{
    auto* box = NewObject();
    box->SetName("Box");
    const QByteArray good = Save(false);
    QByteArray bad = good;
    const QByteArray layerLine = "Layer = " + Layer()->GetName().toUtf8() + "\r\n";
    ASSERT_TRUE(bad.contains(layerLine));
    bad.replace(layerLine, "Layer = (\r\n      'x'\r\n      'y')\r\n");
    QByteArray cut = bad;
    cut.chop(QByteArray("end\r\n").size()); // the document's closing line
    for (const QByteArray* bytes : {&bad, &cut}) {
        SCOPED_TRACE(bytes == &bad ? "whole" : "cut short");
        EXPECT_THROW(Load(Panel, *bytes), Exception);
        EXPECT_FALSE(Panel.IsLoading());
        EXPECT_EQ(Panel.RefList()->Count(), 0);
        ASSERT_EQ(Panel.Schemes()->GetChildCount(), 1);
        EXPECT_EQ(Scheme()->GetChildCount(), 0);
        Load(Panel, good);
        EXPECT_EQ(Save(false), good);
    }
}
