// The main window at 1280x800 with a scheme of one element of every element
// class, linked as a mining section's supply is drawn (supply, reactors,
// mobile substation, bus bar, switchgear, receivers, cable nodes), written as
// a PNG under the test tree's output folder for a person to look at.
#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/shell/main_window.h"
#include "app/common/dialogs.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "shapes/flex_connector.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/custom_prop.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

using namespace varnex;
using namespace varnex::test;

namespace {

// Where an element goes: its class, its name, the centre of its symbol in
// window pixels at 100 % (a pixel is 1000 document units there).
struct TPlace {
    const char* ClassName;
    const char* Name;
    int X, Y;
};

// Rows from the supply down to the receivers. Each switch or cable node of
// the fifth row feeds a receiver below on its left (sixth row) and one or two
// on its right a row lower, so that no cable crosses a symbol.
const TPlace Places[] = {
    // The supply.
    {"TVxPodst", "ЦПП", 300, 40},
    {"TVxSource", "ГПП", 720, 40},
    {"TVxReaktor", "Р-1", 160, 125},
    {"TVxSalazk", "Я-3", 300, 125},
    {"TVxReaktorDouble", "РС-2", 600, 125},
    {"TVxTransformator", "Т-1", 840, 125},
    {"TVxRaspredUstr", "РУ-6", 160, 215},
    {"TVxPeredPodst", "ПУПП-1", 300, 220},
    {"TVxCabelMufta", "М-1", 600, 215},
    {"TVxTransformatorDouble", "Т-2", 840, 215},
    // The section's bus bar, cable box and converter.
    {"TVxShina", "Ш-0,66", 300, 310},
    {"TVxKabYaschik", "Я-1", 600, 310},
    {"TVxInvertor", "ПЧ-1", 780, 310},
    {"TVxKondens", "БК-1", 900, 310},
    // Switches and cable nodes.
    {"TVxFider", "АВ-1", 75, 410},
    {"TVxPuskApparat", "ПА-1", 220, 410},
    {"TVxPuskRuchn", "ПР-1", 365, 410},
    {"TVxMagnPusk", "ПВ-1", 510, 410},
    {"TVx4Mufta", "М4-1", 655, 410},
    {"TVxTrMufta", "ТМ-1", 800, 410},
    {"TVxKabKorobka99", "КК-1", 945, 410},
    // The receivers.
    {"TVxKobain", "Комбайн", 38, 505},
    {"TVxVent", "ВМП", 183, 505},
    {"TVxSamohVagon", "ВС-1", 328, 505},
    {"TVxBunkPeregr", "БП-1", 473, 505},
    {"TVxElektroSverlo", "ЭР-1", 618, 505},
    {"TVxBur", "БУ-1", 763, 505},
    {"TVxLineOsv", "Осв.", 908, 505},
    {"TVxKonveer", "Конвейер", 115, 600},
    {"TVxLebScreb", "ЛС-1", 235, 600},
    {"TVxLebKab", "ЛК-1", 270, 600},
    {"TVxLebManevr", "Л-1", 380, 600},
    {"TVxPump", "Н-1", 415, 600},
    {"TVxPogrNagrMsh", "ПНМ-1", 545, 600},
    {"TVxMotor", "Д-1", 670, 600},
    {"TVxLamp", "С-1", 705, 600},
    {"TVxSpeaker", "Сир.", 815, 600},
    {"TVxElPriemnik1", "ЭП-1", 850, 600},
    {"TVxUchastok", "Уч-2", 960, 600},
};

// What feeds what: the name of the element above, of the element below, and
// the line's class.
struct TLink {
    const char* From;
    const char* To;
    const char* LineClass = "TVxCable";
};

const TLink Links[] = {
    {"ЦПП", "Р-1"},
    {"ЦПП", "Я-3"},
    {"ГПП", "РС-2"},
    {"ГПП", "Т-1"},
    {"Р-1", "РУ-6"},
    {"Я-3", "ПУПП-1"},
    {"РС-2", "М-1"},
    {"Т-1", "Т-2"},
    {"ПУПП-1", "Ш-0,66"},
    {"М-1", "Я-1"},
    {"Т-2", "ПЧ-1"},
    {"Т-2", "БК-1"},
    {"РУ-6", "АВ-1"},
    {"Ш-0,66", "ПА-1"},
    {"Ш-0,66", "ПР-1"},
    {"Ш-0,66", "ПВ-1"},
    {"Я-1", "М4-1"},
    {"М4-1", "ТМ-1"},
    {"ПЧ-1", "КК-1"},
    {"АВ-1", "Комбайн"},
    {"АВ-1", "Конвейер"},
    {"ПА-1", "ВМП"},
    {"ПА-1", "ЛС-1"},
    {"ПА-1", "ЛК-1"},
    {"ПР-1", "ВС-1"},
    {"ПР-1", "Л-1"},
    {"ПР-1", "Н-1"},
    {"ПВ-1", "БП-1"},
    {"ПВ-1", "ПНМ-1"},
    {"М4-1", "ЭР-1"},
    {"М4-1", "Д-1"},
    {"М4-1", "С-1"},
    {"ТМ-1", "БУ-1"},
    {"ТМ-1", "Сир."},
    {"ТМ-1", "ЭП-1"},
    {"КК-1", "Осв."},
    {"КК-1", "Уч-2"},
    // The switchgear and the mobile substation joined by a jumper.
    {"РУ-6", "ПУПП-1", "TVxPeremych"},
};

TPoint LinkPointInDoc(TFlexControl* c, int i)
{
    const TRect r = c->GetDocRect();
    const TPoint p = c->GetLinkPoint(i);
    return {r.Left + p.X, r.Top + p.Y};
}

// Of the element's lowest (feeding) or highest (fed) link points (of all of
// them, for a jumper between neighbours), the one nearest to a document
// point: cables leave a symbol downwards and enter the next one from above.
int LinkPointToward(TFlexControl* c, TPoint toward, std::optional<bool> lowest)
{
    const int count = c->GetLinkPointCount();
    int32_t edge = lowest.value_or(false) ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    for (int i = 0; i < count; ++i)
        edge = lowest.value_or(false) ? std::max(edge, LinkPointInDoc(c, i).Y) : std::min(edge, LinkPointInDoc(c, i).Y);
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < count; ++i) {
        const TPoint p = LinkPointInDoc(c, i);
        if (lowest && std::abs(p.Y - edge) > 2000)
            continue;
        const double d = std::hypot(double(p.X) - toward.X, double(p.Y) - toward.Y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

TPoint Centre(TFlexControl* c)
{
    const TRect r = c->GetDocRect();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void SetText(TFlexControl* c, const char* prop, const QString& text)
{
    if (TCustomProp* p = c->Props().GetPropByName(QString::fromUtf8(prop)))
        p->SetDisplayValue(text);
}

class MainWindowScreenshotTest : public ::testing::Test {
protected:
    MainWindowScreenshotTest()
    {
        AppOptions.CreateNewDoc = false;
        AppOptions.FormMaximized = false;
        AppOptions.GridShow = true;
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Messages << text; };
    }
    const test::TOptionsReset Reset;
    TDialogAnswers Answers;
    QStringList Messages;
};

TEST_F(MainWindowScreenshotTest, ASchemeOfEveryElementClassAt1280x800)
{
    TfmMain20091225 window;
    window.setGeometry(0, 0, 1280, 800);
    window.show();
    Settle();
    TfmChild* child = window.OpenDocument(QString());
    ASSERT_NE(child, nullptr);
    TFlexPanel* panel = child->Panel();
    // A landscape A4 sheet.
    panel->SetDocWidth(1188000);
    panel->SetDocHeight(840000);

    // Every element class of the registry has its place.
    QSet<QString> placed;
    for (const TPlace& p : Places)
        placed.insert(QString::fromLatin1(p.ClassName));
    for (const TVxElementClassInfo& info : ElementClasses()) {
        const QString name = QString::fromLatin1(info.Class->ClassName());
        const bool line = name == QLatin1String("TVxCable") || name == QLatin1String("TVxPeremych");
        EXPECT_TRUE(line || placed.contains(name)) << name.toStdString() << " has no place";
    }

    // Every class has a designation prefix: a new element gets its
    // designation label, which then reads the name given below.
    for (const TPlace& p : Places)
        if (TFlexControlClass cls = FindControlClass(QString::fromLatin1(p.ClassName)))
            DesignationPrefixes.SetValues(GetControlClassCaption(cls), QStringLiteral("E"));
    std::map<QString, TFlexControl*> byName;
    for (const TPlace& p : Places) {
        const TFlexControlClass cls = FindControlClass(QString::fromLatin1(p.ClassName));
        ASSERT_NE(cls, nullptr) << p.ClassName;
        TFlexControl* c = panel->CreateControl(cls, 0, 0);
        ASSERT_NE(c, nullptr) << p.ClassName;
        const TRect r = c->GetDocRect();
        c->SetLeft(p.X * 1000 - (r.Right - r.Left) / 2);
        c->SetTop(p.Y * 1000 - (r.Bottom - r.Top) / 2);
        c->SetName(QString::fromUtf8(p.Name));
        byName[QString::fromUtf8(p.Name)] = c;
    }
    // No symbol covers another, and every one is linked.
    for (auto a = byName.begin(); a != byName.end(); ++a)
        for (auto b = std::next(a); b != byName.end(); ++b) {
            const TRect ra = a->second->GetDocRect(), rb = b->second->GetDocRect();
            EXPECT_TRUE(ra.Right <= rb.Left || rb.Right <= ra.Left || ra.Bottom <= rb.Top || rb.Bottom <= ra.Top)
                << a->first.toStdString() << " covers " << b->first.toStdString();
        }
    for (const auto& [name, control] : byName)
        EXPECT_TRUE(std::any_of(std::begin(Links), std::end(Links),
            [&](const TLink& l) { return name == QString::fromUtf8(l.From) || name == QString::fromUtf8(l.To); }))
            << name.toStdString() << " is linked to nothing";
    // The supply's parameters, as typed in the inspector.
    for (const char* name : {"ЦПП", "ГПП"}) {
        SetText(byName[QString::fromUtf8(name)], "U ист", QStringLiteral("6"));
        SetText(byName[QString::fromUtf8(name)], "S ист", QStringLiteral("40"));
        SetText(byName[QString::fromUtf8(name)], "I кз", QStringLiteral("10"));
    }

    QSet<QString> lineClasses;
    for (const TLink& l : Links) {
        TFlexControl* a = byName[QString::fromUtf8(l.From)];
        TFlexControl* b = byName[QString::fromUtf8(l.To)];
        ASSERT_TRUE(a && b) << l.From << " - " << l.To;
        auto* line = dynamic_cast<TFlexConnector*>(
            panel->CreateControl(FindControlClass(QString::fromLatin1(l.LineClass)), 0, 0));
        ASSERT_NE(line, nullptr) << l.LineClass;
        lineClasses.insert(QString::fromLatin1(l.LineClass));
        const bool jumper = QLatin1String(l.LineClass) == QLatin1String("TVxPeremych");
        const int pa = LinkPointToward(a, Centre(b), jumper ? std::nullopt : std::optional(true));
        const int pb = LinkPointToward(b, LinkPointInDoc(a, pa), jumper ? std::nullopt : std::optional(false));
        line->LinkAProp->SetLinkedControl(a);
        line->LinkAProp->SetLinkPoint(LinkPointInDoc(a, pa));
        line->LinkBProp->SetLinkedControl(b);
        line->LinkBProp->SetLinkPoint(LinkPointInDoc(b, pb));
        line->Reroute();
        // A cable's length label reads what a user typed.
        if (!jumper)
            SetText(line, "L", QStringLiteral("150"));
    }
    EXPECT_EQ(lineClasses.size(), 2);
    // Each element shows its designation, each cable its length.
    for (const auto& [name, control] : byName) {
        std::vector<TFlexControl*> labels;
        GetLinkedLabels(control, labels);
        EXPECT_EQ(labels.size(), 1u) << name.toStdString();
    }

    // The mobile substation chosen: the inspector shows its properties.
    TFlexControl* chosen = byName[QStringLiteral("ПУПП-1")];
    panel->UnselectAll();
    panel->Select(chosen);
    panel->SetScale(100);
    Settle();
    QTest::mouseClick(window.PaletteButton(3), Qt::LeftButton);
    Settle();

    EXPECT_TRUE(window.StatusText()->text().contains(QStringLiteral("Передвижная подстанция")))
        << window.StatusText()->text().toStdString();
    EXPECT_TRUE(window.ClassBox()->isVisible());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const QImage shot = window.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(shot.save(QStringLiteral(VARNEX_TEST_OUTPUT "/main_window_every_class.png")));
}

} // namespace
