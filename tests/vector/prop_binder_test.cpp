#include "prop_test_util.h"

#include "vector/prop_binder.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

enum class TFillStyle : uint8_t { fsSolid, fsClear, fsCross };

// Members of the types graphic properties hold, bound by the product binder.
class TFillTestProp : public TCustomProp {
    VARNEX_CLASS(TFillTestProp, TCustomProp)
public:
    TFillTestProp() { SetPropType(ptComplex); }
    const TPublishedProps* Published() const override
    {
        static const TPublishedProps table = [] {
            TPublishedProps t;
            t.push_back(PublishField("Color", pkInteger, &TFillTestProp::Color));
            auto style = PublishField("Style", pkEnum, &TFillTestProp::FillStyle);
            style.Items = QStringList{"fsSolid", "fsClear", "fsCross"};
            t.push_back(style);
            auto options = PublishField("Options", pkSet, &TFillTestProp::Options);
            options.Items = QStringList{"foA", "foB", "foC"};
            t.push_back(options);
            t.push_back(PublishAccessors("Scale", pkFloat, &TFillTestProp::GetScale, &TFillTestProp::SetScale));
            t.push_back(PublishField("Visible", pkBoolean, &TFillTestProp::Visible));
            return t;
        }();
        return &table;
    }
    double GetScale() const { return Scale; }
    void SetScale(double value)
    {
        ++ScaleSets;
        ChangePropField(*this, Scale, value);
    }

    uint32_t Color = 0;
    TFillStyle FillStyle = TFillStyle::fsSolid;
    uint8_t Options = 0;
    double Scale = 1;
    bool Visible = true;
    int ScaleSets = 0;
};

} // namespace

// The kind decides the stored form of a member: an unsigned colour published
// as an integer is the signed 32-bit number, a scoped enumeration its item, a
// byte mask its set; all come back into their members.
TEST(PropBinder, MembersRoundTripInTheFormOfTheirKind)
{
    TPropList list;
    auto* fill = list.Add<TFillTestProp>("Fill");
    fill->SetPropValue("Color", TVariant(static_cast<int32_t>(0x800000FFu)));
    fill->SetPropValue("Style", TVariant("fsCross"));
    fill->SetPropValue("Options", TVariant("[foA,foC]"));
    fill->SetPropValue("Scale", TVariant(0.1 + 0.2));
    fill->SetPropValue("Visible", TVariant(false));
    EXPECT_EQ(fill->Color, 0x800000FFu);
    EXPECT_EQ(fill->FillStyle, TFillStyle::fsCross);
    EXPECT_EQ(fill->Options, 5);
    EXPECT_EQ(fill->ScaleSets, 1);
    EXPECT_EQ(SaveTextLines(list), (QStringList{"property Fill", "  Color = -2147483393", "  Style = fsCross",
                                       "  Options = [foA,foC]", "  Scale = 0.3", "  Visible = Нет", "end"}));

    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TPropList back;
        auto* copy = back.Add<TFillTestProp>("Fill");
        LoadStream(back, SaveStream(list, binary));
        EXPECT_EQ(copy->Color, 0x800000FFu);
        EXPECT_EQ(copy->FillStyle, TFillStyle::fsCross);
        EXPECT_EQ(copy->Options, 5);
        EXPECT_FALSE(copy->Visible);
        if (binary) {
            EXPECT_EQ(copy->Scale, 0.1 + 0.2);
        }
    }
}

// A bound field keeps the change protocol: equal values and a read-only
// property change nothing and tell nobody.
TEST(PropBinder, FieldsKeepTheChangeProtocol)
{
    TPropList list;
    auto* fill = list.Add<TFillTestProp>("Fill");
    int changes = 0;
    list.OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    fill->SetPropValue("Color", TVariant(5));
    fill->SetPropValue("Color", TVariant(5));
    EXPECT_EQ(changes, 1);
    fill->SetStyle(fill->Style() | psReadOnly);
    fill->SetPropValue("Color", TVariant(6));
    fill->SetPropValue("Style", TVariant("fsClear"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fill->Color, 5u);
    EXPECT_EQ(fill->FillStyle, TFillStyle::fsSolid);
}
