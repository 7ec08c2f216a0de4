// A class of the class table that exists only in this test: one row and its
// symbol's drawing, registered once, and then offered by the palette, placed,
// painted, saved, loaded and calculated like the program's own classes. It
// runs in a program of its own, so that no other test sees the extra class.

#include "scheme/drawn_scheme.h"

#include "app/shell/main_window.h"
#include "platform/cursors.h"
#include "platform/qt_canvas.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_dest.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_palette_consumers.h"
#include "scheme/vx_symbol_svg.h"
#include "scheme/vx_symbols.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <array>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// "Электронагреватель": a box crossed by its diagonals.
void PaintHeaterSymbol(TCanvas& canvas, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    canvas.Rectangle(r);
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Bottom);
    canvas.MoveTo(r.Right, r.Top);
    canvas.LineTo(r.Left, r.Bottom);
}

class TVxTestHeater : public TVxPaletteElement<TVxTestHeater, TVxDest0> {
    VARNEX_VX_ELEMENT(TVxTestHeater, TVxDest0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

// Its own link points: the middle of the top and of the bottom edge.
constexpr std::array<TVxLinkPointRule, 2> HeaterPoints{{{1, 2, 0, 1}, {1, 2, 1, 1}}};

const TVxClassDescription& HeaterRow()
{
    static const TVxClassDescription& row = RegisterVxClass(VxElementRow<TVxTestHeater>(
        "Электронагреватель", pgConsumers, 8, 6, {HeaterPoints.data(), HeaterPoints.size()}, true, PaintHeaterSymbol));
    return row;
}

const QString HeaterName = QStringLiteral("TVxTestHeater");

// A source feeding the consumer of class T ("H") through a cable, typed as a
// user types it.
template <class T>
T* FeedConsumer(TDrawnScheme& s)
{
    auto* g = s.Source(QStringLiteral("G"), QStringLiteral("0.69"), QStringLiteral("20"), 0, 0);
    auto* h = s.Place<T>(QStringLiteral("H"), 0, 200000);
    const QStringList values{"55", "660", "0.85", "92", "0.8", "61", "400"};
    const char* names[] = {"P ном", "U ном", "cos ф", "кпд", "K спр", "I ном", "I пуск"};
    for (int i = 0; i < values.size(); ++i)
        TDrawnScheme::Set(h, names[i], values[i]);
    auto* w = s.Cable(
        QStringLiteral("W1"), g, 1, h, 0, QStringLiteral("120"), QStringLiteral("0.153"), QStringLiteral("0.0596"));
    TDrawnScheme::Set(w, "I д", QStringLiteral("2000"));
    return h;
}

// The result properties of an object, by name.
std::map<QString, double> Results(TFlexControl* c)
{
    std::map<QString, double> results;
    for (int i = 0; i < c->Props().Count(); ++i)
        if (auto* p = dynamic_cast<TPhysProp*>(c->Props().GetProp(i)); p && p->IsResult())
            results[p->Name()] = p->GetValue();
    return results;
}

TEST(ElementClassFromATest, OneRowRegistersTheClassEverywhere)
{
    const TVxClassDescription& row = HeaterRow();
    const TFlexControlClass cls = ControlClassOf<TVxTestHeater>();
    // The table, the class registry and the element classes know it; its
    // family gives the group caption and the reference table.
    EXPECT_EQ(FindVxClassDescription(HeaterName), &row);
    EXPECT_EQ(&RegisterVxClass(VxElementRow<TVxTestHeater>("другая", pgNone, 1, 1, {}, false, nullptr)), &row)
        << "a class is registered once";
    EXPECT_EQ(FindControlClass(HeaterName), cls);
    const TVxElementClassInfo* info = FindElementClassInfo(cls);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Caption, QStringLiteral("Электронагреватель"));
    EXPECT_EQ(info->GroupCaption, QStringLiteral("Приемники"));
    EXPECT_EQ(info->TableName, QStringLiteral("tblDest"));
    EXPECT_EQ(TVxTestHeater::ClassCaption(), QStringLiteral("Электронагреватель"));
    QStringList captions;
    ListElementCaptions(captions);
    EXPECT_TRUE(captions.contains(QStringLiteral("Электронагреватель")));

    // The palette offers it at the end of its group, the shell's class box
    // reads the same.
    ASSERT_FALSE(PaletteClasses(pgConsumers).empty());
    EXPECT_EQ(PaletteClasses(pgConsumers).back(), cls);
    EXPECT_EQ(TfmMain20091225::PaletteGroups()[pgConsumers].last(), HeaterName);
    for (int group = 1; group <= PaletteGroupCount; ++group) {
        if (group != pgConsumers) {
            EXPECT_FALSE(TfmMain20091225::PaletteGroups()[static_cast<size_t>(group)].contains(HeaterName));
        }
    }

    // Its icon and its create cursor are drawn from its symbol.
    const QImage icon = ElementClassImage(HeaterName, 15);
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(ElementClassIcon(HeaterName).isNull());
    const int cursorId = ElementCreateCursor(row.ClassName);
    EXPECT_GE(cursorId, FirstElementCursor);
    const QImage cursor = TScreenCursors::Get(cursorId).pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(cursor.size(), QSize(32, 32));
    int strokes = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) >= 96) {
                ++strokes;
                EXPECT_EQ(cursor.pixel(16 + x, 16 + y), qRgba(0, 0, 0, 255)) << x << "," << y;
            }
    EXPECT_GT(strokes, 20);
    // The diagonals cross at the icon's centre.
    EXPECT_GE(qAlpha(icon.pixel(7, 7)), 96);
}

TEST(ElementClassFromATest, PlacedPaintedSavedLoadedAndCalculated)
{
    HeaterRow();
    TDrawnScheme s;
    TVxTestHeater* heater = FeedConsumer<TVxTestHeater>(s);
    ASSERT_NE(heater, nullptr);
    // The row's size and link points.
    EXPECT_EQ(heater->GetWidth(), 8 * 4000);
    EXPECT_EQ(heater->GetHeight(), 6 * 4000);
    EXPECT_EQ(heater->GetLinkPointCount(), 2);
    EXPECT_EQ(heater->GetLinkPoint(1), (TPoint{16000, 24000}));
    EXPECT_EQ(heater->GetCaption(), QStringLiteral("Электронагреватель"));
    EXPECT_EQ(heater->GetSborkaLineClass(), JumperLineClass());

    // Painted in the window with its own symbol, within its refresh rectangle.
    const TPaintedInk ink = PaintedInk(s, heater, 400);
    EXPECT_GT(ink.Inside, 0);
    EXPECT_EQ(ink.Outside, 0);
    const QImage window = s.Panel.PaintWindow(s.Host.Client);
    const TRect box = s.Panel.DocToClientRect(heater->GetDocRect());
    EXPECT_GT(InkIn(window, QRect((box.Left + box.Right) / 2 - 1, (box.Top + box.Bottom) / 2 - 1, 3, 3)), 0)
        << "the diagonals cross at the centre";
    // The SVG export draws the same symbol.
    QStringList svg;
    EXPECT_TRUE(WriteElementSvg(heater, svg));
    EXPECT_FALSE(svg.isEmpty());

    // Saved under its class name and loaded back as the same bytes.
    const QByteArray bytes = SaveBytes(s.Panel);
    EXPECT_TRUE(bytes.contains("TVxTestHeater"));
    TDrawnScheme loaded;
    LoadBytes(loaded.Panel, bytes);
    auto* back = Find<TVxTestHeater>(loaded, QStringLiteral("H"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(SaveBytes(loaded.Panel), bytes);

    // Calculated as the program's own consumer of the family with the same
    // values ("Участок").
    ASSERT_TRUE(loaded.Run()) << loaded.Errors().join('|').toStdString();
    TDrawnScheme own;
    TVxUchastok* reference = FeedConsumer<TVxUchastok>(own);
    ASSERT_TRUE(own.Run()) << own.Errors().join('|').toStdString();
    const std::map<QString, double> results = Results(back);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results, Results(reference));
    EXPECT_GT(results.at(QStringLiteral("I р")), 0);
}

} // namespace
