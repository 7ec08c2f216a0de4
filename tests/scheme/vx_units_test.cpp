#include "scheme/vx_units.h"

#include <QString>
#include <gtest/gtest.h>
#include <limits>

using namespace varnex;

namespace {
QString U(const char* text) { return QString::fromUtf8(text); }
} // namespace

TEST(SchemeUnits, MillimetresMicronsAndBack)
{
    EXPECT_EQ(MmToFlex(0), 0);
    EXPECT_EQ(MmToFlex(11), 44000);
    EXPECT_EQ(MmToFlex(-2), -8000);
    // Pen widths of the options are micrometres.
    EXPECT_EQ(MicronToFlex(500), 2000);
    EXPECT_EQ(MicronToFlex(700), 2800);
    EXPECT_EQ(MicronToFlex(1), 4);
    EXPECT_EQ(MicronToFlex(-250), -1000);
    // Truncated towards zero.
    EXPECT_EQ(FlexToMm(7999), 1);
    EXPECT_EQ(FlexToMm(8000), 2);
    EXPECT_EQ(FlexToMm(-3999), 0);
    EXPECT_EQ(FlexToMm(-8001), -2);
    // Out of the 32-bit range: the nearest value, never a wrapped one.
    EXPECT_EQ(MmToFlex(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MmToFlex(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(MicronToFlex(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

TEST(SchemeUnits, LeadingInt)
{
    const struct {
        const char* Text;
        int32_t Expected;
    } cases[] = {
        {"75%", 75}, {"%", -1}, {"250", 250}, {"", -1}, {" 5", -1}, {"007x", 7}, {"2147483647%", 2147483647},
        {"2147483648%", -1},                     // does not fit
        {"99999999999999999999", -1}, {"٣", -1}, // a digit of another script is no leading digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInt(U(c.Text), -1), c.Expected) << c.Text;
}

TEST(SchemeUnits, DesignationPrefix)
{
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"QF-12", "QF"},
        {"QF 3", "QF"},
        {"M—2", "M"},
        {"-5", ""},
        {"ABC", "ABC"},
        {"T/1", "T"},
        {"КТПВ-630/6", "КТПВ"},
        {"  QF.7  ", "QF"},
        {"QF-x", "QF-x"},   // no digit after the separator
        {"QF12", "QF12"},   // a digit without a separator before it
        {"QF - 3", "QF -"}, // the text before the separator that stands before the digit
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesignationPrefix(U(c.Text)), U(c.Expected)) << c.Text;
}

TEST(SchemeUnits, TranslatePropName)
{
    const struct {
        const char* Name;
        const char* Caption;
    } cases[] = {
        {"Name", "Имя"},
        {"Alignment", "Выравнивание"},
        {"Layout", "Размещение"},
        {"Angle", "Угол наклона"},
        {"Font", "Шрифт"},
        {"BeginAngle", "Начальный угол"},
        {"EndAngle", "Конечный угол"},
        {"Direction", "Направление"},
        {"WordWrap", "Переносить строки"},
        {"AutoSize", "Подогнать размер"},
        {"AutoScaleFontSize", "Подогнать шрифт"},
        {"Text", "Текст"},
        {"Transparency", "Прозрачность%"},
        {"Picture", "Изображение"},
        {"IsSolid", "Замыкать"},
        // Anything else comes back as it is (letter case counts).
        {"name", "name"},
        {"U ном", "U ном"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslatePropName(U(c.Name)), U(c.Caption)) << c.Name;
}
