// Elements and lines placed in a document window get their default labels,
// in a new document and in one read from a file: every class of the palette
// placed by a click on the canvas, and the copies that paste, duplicate and
// the assembly make. Each creation, with its labels, is one step that undo
// takes back and redo brings back.

#include "main_window_fixture.h"

#include "app/common/document_panel.h"
#include "app/forms/sborka_form.h"
#include "app/shell/document_window.h"
#include "app/shell/inspector_frame.h"
#include "app/shell/main_window.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "shapes/flex_connector.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

class MainWindowLabelsTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    MainWindowLabelsTest()
    {
        // Every class of the palette has a prefix: a new element has a
        // designation, and with it a designation label.
        for (size_t tag = 1; tag < TfmMain20091225::PaletteGroups().size(); ++tag)
            for (const QString& name : TfmMain20091225::PaletteGroups()[tag])
                if (TFlexControlClass cls = FindControlClass(name))
                    DesignationPrefixes.SetValues(PaletteCaption(cls), QStringLiteral("E"));
        AppOptions.FormWidth = 1280;
        AppOptions.FormHeight = 900;
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Errors << text; };
        ShowWindow();
    }
    void Trigger(QAction* action)
    {
        Window->UpdateInterface();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }
    QByteArray Bytes(TFlexPanel* panel) { return WithoutViewSettings(SaveDocumentBytes(*panel, false)); }
    static std::set<TFlexControl*> Objects(TFlexPanel* panel)
    {
        const auto& children = panel->ActiveScheme()->Children();
        return {children.begin(), children.end()};
    }
    // The objects (not labels) that are in panel and not in before.
    static std::vector<TFlexControl*> NewOnes(TFlexPanel* panel, const std::set<TFlexControl*>& before)
    {
        std::vector<TFlexControl*> made;
        for (TFlexControl* c : panel->ActiveScheme()->Children())
            if (!before.count(c) && !dynamic_cast<TVxLabelText*>(c))
                made.push_back(c);
        return made;
    }
    // The names of the properties the object's labels show, each with the
    // label's text when that differs from the bare value expected.
    static QStringList LabelsOf(TFlexControl* c)
    {
        std::vector<TFlexControl*> labels;
        GetLinkedLabels(c, labels);
        QStringList shown;
        for (TFlexControl* l : labels) {
            auto* label = dynamic_cast<TVxLabelText*>(l);
            if (!label || !label->LinkedProp()) {
                shown << QStringLiteral("?");
                continue;
            }
            shown << label->LinkedProp()->Name();
            // The designation label reads the designation.
            if (label->LinkedProp() == c->NameProp) {
                EXPECT_EQ(label->GetText(), c->GetName());
            }
        }
        shown.sort();
        return shown;
    }
    // What the class's default labels show.
    static QStringList ExpectedLabels(TFlexControl* c)
    {
        const QString name = QString::fromLatin1(c->ClassName());
        static const QSet<QString> none{"TVxPeremych", "TVxArmaturaZeml", "TVxArmaturaRazr"};
        if (none.contains(name))
            return {};
        if (name == QLatin1String("TVxCable")) {
            // The type's label only when the catalogue gave a type.
            auto* cable = dynamic_cast<TVxLineBase*>(c);
            QStringList l{"L"};
            if (cable && !cable->TypeProp->GetDisplayValue().trimmed().isEmpty())
                l << QStringLiteral("Тип");
            l.sort();
            return l;
        }
        return {QStringLiteral("Name")};
    }
    // Runs make (one step of the history), then checks that the step made the
    // expected objects with their labels, and that undo and redo give the
    // documents before and after back.
    void OneStep(TFlexPanel* panel, const std::function<void()>& make, size_t expected)
    {
        // (The history keeps 20 steps: a step of its own.)
        panel->History()->DeleteActions();
        const std::set<TFlexControl*> before = Objects(panel);
        const QByteArray bytesBefore = Bytes(panel);
        const int steps = panel->History()->ActionIndex();
        make();
        Settle();
        std::vector<TFlexControl*> made = NewOnes(panel, before);
        EXPECT_EQ(made.size(), expected);
        EXPECT_EQ(panel->History()->ActionIndex(), steps + 1);
        for (TFlexControl* c : made) {
            SCOPED_TRACE(c->ClassName());
            EXPECT_FALSE(c->GetName().isEmpty());
            EXPECT_EQ(LabelsOf(c), ExpectedLabels(c)) << LabelsOf(c).join(", ").toStdString();
        }
        const QByteArray bytesAfter = Bytes(panel);
        Trigger(Window->acEditUndo);
        EXPECT_EQ(Bytes(panel), bytesBefore) << "undone";
        Trigger(Window->acEditRedo);
        EXPECT_EQ(Bytes(panel), bytesAfter) << "redone";
    }
};

// One element of every class of the palette placed by a click on the canvas
// (a line drawn from a press to a release), in a new document and in one
// read from a file.
TEST_F(MainWindowLabelsTest, EveryClassOfThePalettePlacedOnTheCanvasGetsItsLabels)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("opened.vxm"));
    {
        TfmChild* made = Window->OpenDocument(QString());
        ASSERT_NE(made, nullptr);
        made->Panel()->SaveToFile(file);
        made->close();
        Settle();
    }
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "new");
        TfmChild* child = Window->OpenDocument(opened ? file : QString());
        ASSERT_NE(child, nullptr);
        Settle();
        TFlexPanel* panel = child->Panel();
        panel->SetScale(50);
        QWidget* viewport = child->Canvas()->viewport();
        const int columns = std::max(1, (viewport->width() - 60) / 80);
        int slot = 0;
        std::set<QString> placed;
        for (int tag = 1; tag <= 10; ++tag) {
            QTest::mouseClick(Window->PaletteButton(tag), Qt::LeftButton);
            Settle();
            for (int i = 0; i < Window->ClassBox()->count(); ++i) {
                Window->ClassBox()->setCurrentIndex(i);
                emit Window->ClassBox()->activated(i);
                Settle();
                TFlexControlClass cls = Window->CreatingClass();
                ASSERT_NE(cls, nullptr);
                SCOPED_TRACE(cls->ClassName());
                const QPoint at(40 + (slot % columns) * 80, 40 + (slot / columns) * 60);
                ++slot;
                ASSERT_LT(at.y() + 40, viewport->height()) << "no room left on the canvas";
                const QString name = QString::fromLatin1(cls->ClassName());
                const bool line = name == QLatin1String("TVxCable") || name == QLatin1String("TVxPeremych");
                OneStep(
                    panel,
                    [&] {
                        if (line) {
                            QTest::mousePress(viewport, Qt::LeftButton, {}, at);
                            QTest::mouseMove(viewport, at + QPoint(60, 0));
                            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(60, 0));
                            Settle();
                            QTest::keyClick(child->Canvas(), Qt::Key_Escape);
                        } else {
                            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
                        }
                    },
                    1);
                placed.insert(name);
            }
        }
        // Every element class of the program was among them.
        EXPECT_GE(placed.size(), 40u);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        if (!opened) {
            const QImage shot = Window->grab().toImage();
            QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
            EXPECT_TRUE(shot.save(QStringLiteral(VARNEX_TEST_OUTPUT "/main_window_placed_labels.png")));
        }
        panel->Modified = false;
        child->close();
        Settle();
    }
}

// The copies of an element that paste, duplicate and the assembly make carry
// labels of their own, each command one step.
TEST_F(MainWindowLabelsTest, PastedDuplicatedAndAssembledCopiesHaveTheirLabels)
{
    TfmChild* child = Window->OpenDocument(QString());
    ASSERT_NE(child, nullptr);
    Settle();
    TFlexPanel* panel = child->Panel();
    TFlexControl* feeder = panel->CreateControl(FindControlClass(QStringLiteral("TVxFider")), 80000, 80000);
    ASSERT_NE(feeder, nullptr);
    ASSERT_EQ(LabelsOf(feeder), QStringList{QStringLiteral("Name")});
    panel->History()->DeleteActions();
    const auto only = [&](TFlexControl* c) {
        panel->UnselectAll();
        panel->Select(c);
        Settle();
    };

    only(feeder);
    Trigger(Window->acEditCopy);
    OneStep(
        panel, [&] { Trigger(Window->acEditPaste); }, 1);
    only(feeder);
    OneStep(
        panel, [&] { Trigger(Window->acEditDubl); }, 1);
    only(feeder);
    // Three in a row: two copies and the two jumpers between them.
    OneStep(
        panel,
        [&] {
            WhenModal<TfmSborka>([](TfmSborka& dialog) {
                dialog.spnCount->setValue(3);
                dialog.spnWidth->setValue(5);
                dialog.cmdOK->click();
            });
            Trigger(Window->acToolsSborka);
        },
        4);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A small scheme placed as a user places it and calculated: the designation
// and length labels beside the symbols, the short-circuit point with its
// currents; then the inspector on a value label and on the point.
TEST_F(MainWindowLabelsTest, ScreenshotsOfACalculatedSchemeWithItsLabels)
{
    TfmChild* child = Window->OpenDocument(QString());
    ASSERT_NE(child, nullptr);
    Settle();
    TFlexPanel* panel = child->Panel();
    const auto place = [&](const char* cls, int32_t x, int32_t y) {
        TFlexControl* c = panel->CreateControl(FindControlClass(QString::fromLatin1(cls)), x, y);
        EXPECT_NE(c, nullptr) << cls;
        return c;
    };
    const auto set = [](TFlexControl* c, const char* prop, const char* text) {
        TCustomProp* p = c->Props().GetPropByName(QString::fromUtf8(prop));
        ASSERT_NE(p, nullptr) << prop;
        p->SetDisplayValue(QString::fromUtf8(text));
    };
    const auto link = [&](TFlexControl* a, int pa, TFlexControl* b, int pb, const char* length) {
        auto* w = dynamic_cast<TFlexConnector*>(place("TVxCable", 0, 0));
        const TRect ra = a->GetDocRect(), rb = b->GetDocRect();
        const TPoint la = a->GetLinkPoint(pa), lb = b->GetLinkPoint(pb);
        w->LinkAProp->SetLinkedControl(a);
        w->LinkAProp->SetLinkPoint({ra.Left + la.X, ra.Top + la.Y});
        w->LinkBProp->SetLinkedControl(b);
        w->LinkBProp->SetLinkPoint({rb.Left + lb.X, rb.Top + lb.Y});
        w->Reroute();
        set(w, "L", length);
        set(w, "Ro", "0.2");
        set(w, "Xo", "0.08");
        return w;
    };
    TFlexControl* g = place("TVxSource", 150000, 20000);
    set(g, "U ист", "6");
    set(g, "S ист", "100");
    set(g, "I кз", "10");
    TFlexControl* q = place("TVxFider", 150000, 120000);
    set(q, "U ном", "6000");
    set(q, "I ном", "250");
    set(q, "I уст", "1500");
    TFlexControl* m = place("TVxMotor", 158000, 230000);
    for (const auto& [prop, text] : {std::pair{"P ном", "250"}, {"U ном", "6000"}, {"cos ф", "0.85"}, {"кпд", "92"},
             {"K спр", "1"}, {"I ном", "31"}, {"I пуск", "190"}})
        set(m, prop, text);
    link(g, 1, q, 2, "500");
    link(q, 6, m, 1, "120");
    ASSERT_TRUE(AddShortCircuitPoint(m));
    panel->SetScale(150);
    Settle();
    Trigger(Window->acToolsRun);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    TVxPointKZ* point = nullptr;
    TVxLabelText* label = nullptr;
    for (TFlexControl* c : panel->ActiveScheme()->Children()) {
        if (auto* p = dynamic_cast<TVxPointKZ*>(c))
            point = p;
        if (auto* l = dynamic_cast<TVxLabelText*>(c); l && l->LinkedControl() == q)
            label = l;
    }
    ASSERT_TRUE(point && label);
    EXPECT_GT(point->I3Prop->GetValue(), 0);
    EXPECT_EQ(label->GetText(), q->GetName());
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    panel->UnselectAll();
    Settle();
    EXPECT_TRUE(Window->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/main_window_calculated_labels.png")));

    // The inspector on the label and on the point: their own properties.
    for (TFlexControl* shown : {static_cast<TFlexControl*>(label), static_cast<TFlexControl*>(point)}) {
        panel->UnselectAll();
        shown->SetSelectable(true);
        panel->Select(shown);
        Settle();
        ASSERT_EQ(Window->Inspector()->Control(), shown);
        QStringList rows;
        for (int i = 0; i < Window->Inspector()->RowCount(); ++i)
            rows << Window->Inspector()->RowCaption(i);
        EXPECT_FALSE(rows.contains(QStringLiteral("Кисть")) || rows.contains(QStringLiteral("Brush")))
            << rows.join(", ").toStdString();
        EXPECT_FALSE(rows.contains(QStringLiteral("Left"))) << rows.join(", ").toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("dx"))) << rows.join(", ").toStdString();
        const QString name = shown == label ? QStringLiteral("inspector_value_label.png")
                                            : QStringLiteral("inspector_short_circuit_point.png");
        EXPECT_TRUE(Window->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/") + name));
    }
    panel->UnselectAll();
    label->SetSelectable(false);
}

} // namespace
