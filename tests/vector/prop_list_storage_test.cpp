// The storage of a property list's properties: they live in memory owned by
// the list, are destroyed by it (one at a time or all, last to first), and a
// list stays usable after any of that.
#include "platform/exceptions.h"
#include "prop_test_util.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace varnex;
using namespace varnex::test;

namespace {

// An integer property that notes when it goes.
class TNotedProp : public TIntProp {
    VARNEX_CLASS(TNotedProp, TIntProp)
public:
    TNotedProp(std::vector<int>* gone, int id) : Gone(gone), Id(id) {}
    ~TNotedProp() override { Gone->push_back(Id); }
    std::vector<int>* Gone;
    int Id;
};

QStringList NamesOf(const TPropList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetPropName(i);
    return names;
}

} // namespace

// A property deleted from the middle goes at once; the others keep their
// values, order and names, and the list takes new properties afterwards
// (the deleted one's name among them).
TEST(PropListStorage, APropertyDeletedFromTheMiddleLeavesAUsableList)
{
    std::vector<int> gone;
    {
        TPropList list;
        for (int i = 0; i < 5; ++i)
            list.Add<TNotedProp>(QStringLiteral("P%1").arg(i), &gone, i)->SetValue(100 + i);
        auto* text = list.Add<TStrProp>("Text");
        text->SetValue("kept");

        list.Delete(2);
        EXPECT_EQ(gone, std::vector<int>{2});
        EXPECT_EQ(NamesOf(list), QStringList({"P0", "P1", "P3", "P4", "Text"}));
        EXPECT_EQ(list.GetPropByName(QStringLiteral("P2")), nullptr);
        EXPECT_EQ(static_cast<TIntProp*>(list.GetPropByName(QStringLiteral("P3")))->GetValue(), 103);
        EXPECT_EQ(list.IndexOf(text), 4);
        EXPECT_EQ(text->Owner(), &list);
        EXPECT_EQ(text->Name(), "Text");

        auto* again = list.Add<TNotedProp>("P2", &gone, 20);
        again->SetValue(7);
        EXPECT_EQ(NamesOf(list), QStringList({"P0", "P1", "P3", "P4", "Text", "P2"}));
        EXPECT_EQ(SaveTextLines(list),
            QStringList({"P0 = 100", "P1 = 101", "P3 = 103", "P4 = 104", "Text = kept", "P2 = 7"}));

        // Loaded back into the list: every value lands on its own property.
        for (int i = 0; i < list.Count(); ++i)
            if (auto* p = dynamic_cast<TIntProp*>(list.GetProp(i)))
                p->SetValue(0);
        text->SetValue(QString());
        LoadStream(list, SaveStream(list, false, true));
        LoadStream(list, QByteArray("P0 = 100\r\nP1 = 101\r\nP3 = 103\r\nP4 = 104\r\nText = kept\r\nP2 = 7\r\n"));
        EXPECT_EQ(SaveTextLines(list),
            QStringList({"P0 = 100", "P1 = 101", "P3 = 103", "P4 = 104", "Text = kept", "P2 = 7"}));

        list.Delete(0);
        list.Delete(list.Count() - 1);
        EXPECT_EQ(gone, std::vector<int>({2, 0, 20}));
        EXPECT_EQ(NamesOf(list), QStringList({"P1", "P3", "P4", "Text"}));
        gone.clear();
    }
    // The rest go with the list, last to first.
    EXPECT_EQ(gone, std::vector<int>({4, 3, 1}));
}

// Far more properties than fit in the list's first block of memory, of
// several sizes: every one keeps its own value, they go last to first, and a
// cleared list takes new properties that start from their defaults.
TEST(PropListStorage, ManyPropertiesOfEverySize)
{
    constexpr int Count = 400;
    std::vector<int> gone;
    TPropList list;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new list" : "cleared list");
        for (int i = 0; i < Count; ++i) {
            const QString name = QStringLiteral("P%1").arg(i);
            switch (i % 4) {
            case 0:
                EXPECT_EQ(list.Add<TNotedProp>(name, &gone, i)->GetValue(), 0);
                static_cast<TNotedProp*>(list.GetProp(i))->SetValue(i);
                break;
            case 1:
                EXPECT_EQ(list.Add<TStrProp>(name)->GetValue(), QString());
                static_cast<TStrProp*>(list.GetProp(i))->SetValue(name);
                break;
            case 2: {
                auto* outer = list.Add<TOuterTestProp>(name);
                EXPECT_EQ(outer->Width, 1000);
                outer->SetPropValue("Width", TVariant(i));
                outer->Inner.SetPropValue("Size", TVariant(i + 1));
                break;
            }
            default:
                EXPECT_FALSE(list.Add<TBoolProp>(name)->GetValue());
                static_cast<TBoolProp*>(list.GetProp(i))->SetValue(true);
                break;
            }
        }
        ASSERT_EQ(list.Count(), Count);
        for (int i = 0; i < Count; ++i) {
            TCustomProp* p = list.GetProp(i);
            ASSERT_EQ(p->Owner(), &list);
            EXPECT_EQ(list.GetPropName(i), QStringLiteral("P%1").arg(i));
            EXPECT_EQ(list.IndexOf(p), i);
            switch (i % 4) {
            case 0: EXPECT_EQ(static_cast<TNotedProp*>(p)->GetValue(), i); break;
            case 1: EXPECT_EQ(static_cast<TStrProp*>(p)->GetValue(), list.GetPropName(i)); break;
            case 2:
                EXPECT_EQ(static_cast<TOuterTestProp*>(p)->Width, i);
                EXPECT_EQ(static_cast<TOuterTestProp*>(p)->Inner.Size, i + 1);
                break;
            default: EXPECT_TRUE(static_cast<TBoolProp*>(p)->GetValue()); break;
            }
        }
        // Both forms carry every value through a list of the same properties.
        for (const bool binary : {false, true}) {
            const QByteArray saved = SaveStream(list, binary);
            LoadStream(list, saved);
            EXPECT_EQ(SaveStream(list, binary), saved);
        }
        gone.clear();
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        std::vector<int> expected;
        for (int i = Count - 4; i >= 0; i -= 4)
            expected.push_back(i);
        EXPECT_EQ(gone, expected);
    }
}

// A handler of a property's change deletes that very property, or frees the
// list with it: the change stops there and touches neither again (the
// address sanitizer sees the property's memory as gone), and what remains of
// the list is usable.
TEST(PropListStorage, AHandlerMayDeleteThePropertyWhoseChangeItIsToldOf)
{
    for (const bool before : {true, false}) {
        for (const bool wholeList : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (before ? "before" : "after") << ", "
                                              << (wholeList ? "the list freed" : "the property deleted"));
            std::vector<int> gone;
            auto list = std::make_unique<TPropList>();
            list->Add<TNotedProp>("A", &gone, 1)->SetValue(1);
            auto* b = list->Add<TNotedProp>("B", &gone, 2);
            list->Add<TNotedProp>("C", &gone, 3)->SetValue(3);
            int told = 0;
            (before ? list->OnPropBeforeChanged : list->OnPropChanged) = [&](TPropList* sender, TCustomProp* prop) {
                ++told;
                if (wholeList)
                    list.reset();
                else
                    sender->Delete(sender->IndexOf(prop));
            };
            b->SetValue(5);
            EXPECT_EQ(told, 1);
            if (wholeList) {
                EXPECT_EQ(list, nullptr);
                EXPECT_EQ(gone, std::vector<int>({3, 2, 1}));
                continue;
            }
            EXPECT_EQ(gone, std::vector<int>{2});
            list->OnPropBeforeChanged = nullptr;
            list->OnPropChanged = nullptr;
            EXPECT_EQ(NamesOf(*list), QStringList({"A", "C"}));
            list->Add<TNotedProp>("B", &gone, 4)->SetValue(9);
            EXPECT_EQ(SaveTextLines(*list), QStringList({"A = 1", "C = 3", "B = 9"}));
        }
    }
}

// Names are found whatever their letters' case, Cyrillic ones too; a name
// of another length or spelling is not.
TEST(PropListStorage, NamesAreFoundIgnoringLetterCase)
{
    TPropList list;
    list.Add<TIntProp>("Left");
    list.Add<TIntProp>(QStringLiteral("Ширина"));
    list.Add<TIntProp>("Tag2");
    const struct {
        QString Name;
        int Index;
    } cases[] = {
        {"Left", 0},
        {"LEFT", 0},
        {"left", 0},
        {QStringLiteral("шИРИНА"), 1},
        {"tAG2", 2},
        {"Lefz", -1},
        {"Lef", -1},
        {"Left ", -1},
        {"Tag3", -1},
        {QStringLiteral("Ширин"), -1},
        {"", -1},
        {"[eft", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.IndexOfName(c.Name), c.Index) << c.Name.toStdString();
        EXPECT_EQ(list.IndexOfName(QStringView(c.Name)), c.Index) << c.Name.toStdString();
    }
    EXPECT_THROW(list.Add<TIntProp>(QStringLiteral("шИРИНА")), EListError);
    EXPECT_THROW(list.Add<TIntProp>("TAG2"), EListError);
}
