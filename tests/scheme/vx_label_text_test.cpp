// What the inspector shows of a value label and of a short-circuit point:
// their own properties and, of what they inherit, only their ID, name (and a
// label's font and angle, a point's read-only size). What a document stores
// of them does not depend on what is shown.

#include "document_text.h"
#include "drawn_scheme.h"

#include "scheme/vx_element_classes.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_palette_classes.h"
#include "tests/support/vector/test_document.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// The properties the inspector lists, in order, with "(ro)" after a read-only one.
QStringList Shown(TFlexControl* control)
{
    QStringList names;
    TPropList& props = control->Props();
    for (int i = 0; i < props.GetVisibleCount(); ++i) {
        TCustomProp* prop = props.GetVisibleProp(i);
        names << prop->Name() + (prop->HasStyle(psReadOnly) ? QStringLiteral(" (ro)") : QString());
    }
    return names;
}

TEST(LabelAndPointProperties, TheInspectorShowsTheirOwnAndNoShapeProperties)
{
    RegisterSchemeElementClasses();
    RegisterLabelAndPointClasses();
    TDrawnScheme s;
    auto* box = s.Place<TVxKabYaschik>(QStringLiteral("XS-1"), 100000, 100000);
    auto* other = s.Place<TVxKabYaschik>(QStringLiteral("XS-2"), 300000, 100000);
    TVxCable* w = s.Cable(
        QStringLiteral("W-1"), box, 4, other, 0, QStringLiteral("120"), QStringLiteral("0.2"), QStringLiteral("0.08"));
    TVxLabelText* label = CreateLabelText(box, box->NameProp, -11000, nullptr, false, false, false, true, -1, -16000);
    TVxLabelText* length = CreateLabelText(w, w->LProp, 10000, nullptr, true, false, false, true, 1, 1000);
    TVxPointKZ* point = box->AddPointKZ();
    ASSERT_TRUE(label && length && point);

    const QStringList labelShows{
        "ID", "Name", "Font", "Angle", "dx", "dy", "OffsetFixed", "NumPoint", "ShowName", "ShowUnit", "Link"};
    EXPECT_EQ(Shown(label), labelShows) << Shown(label).join(", ").toStdString();
    EXPECT_EQ(Shown(length), labelShows) << Shown(length).join(", ").toStdString();
    const QStringList pointShows{"ID", "Name", "Width (ro)", "Height (ro)", "dx", "dy", "Элемент (ro)", "Владелец (ro)",
        "Место КЗ (ro)", "I кз 3ф", "I кз 2ф"};
    EXPECT_EQ(Shown(point), pointShows) << Shown(point).join(", ").toStdString();

    // A label read back from a document shows the same.
    const QByteArray saved = SaveDocumentBytes(s.Panel, false);
    TDrawnScheme loaded;
    LoadDocumentBytes(loaded.Panel, saved);
    for (TFlexControl* c : loaded.Panel.ActiveScheme()->Children()) {
        if (dynamic_cast<TVxLabelText*>(c)) {
            EXPECT_EQ(Shown(c), labelShows);
        } else if (dynamic_cast<TVxPointKZ*>(c)) {
            EXPECT_EQ(Shown(c), pointShows);
        }
    }

    // Showing every property again stores nothing more and nothing less.
    for (TFlexControl* c :
        {static_cast<TFlexControl*>(label), static_cast<TFlexControl*>(length), static_cast<TFlexControl*>(point)})
        for (int i = 0; i < c->Props().Count(); ++i) {
            TCustomProp* prop = c->Props().GetProp(i);
            prop->SetStyle(static_cast<uint8_t>(prop->Style() | psVisible));
        }
    EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), saved, "all shown");
}

} // namespace
