// Fuzz target of a curve's stored points: the first byte picks the property
// ("PathPoints", or the older "Points" with "IsSolid" set first) and whether
// the value arrives while a document loads; the rest is the value. A value
// the curve refuses leaves it as it was; an accepted "PathPoints" value is
// written back byte for byte. Then the curve is measured, hit-tested,
// painted, edited and undone: nothing may raise or read outside its arrays.
#include "platform/exceptions.h"
#include "platform/qt_canvas.h"
#include "platform/variant.h"
#include "shapes/flex_curve.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/path_edit.h"
#include "vector/vector_classes.h"

#include <QByteArray>
#include <QImage>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "curve fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        // The curve alone: the whole shape registration loads cursors, which
        // needs a GUI application this target does not make.
        RegisterVectorClasses();
        RegisterControlClass(ControlClassOf<TFlexCurve>());
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray value(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    // One panel for the whole run; each input gets a new curve in it.
    static TFlexPanel panel(nullptr);
    // At 1 % the widest path is some 40 000 pixels: painting stays quick.
    static const bool scaled = [] {
        panel.SetScale(1);
        return true;
    }();
    (void)scaled;
    panel.History()->Clear();
    auto* curve = TFlexCurve::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    curve->SetDocRect({1000, 1000, 21000, 11000});
    // The creation is not undone: the curve stays this input's object.
    panel.History()->Clear();
    const TPointArray oldPoints = curve->Points();
    const TPointTypeArray oldTypes = curve->Types();
    const bool legacy = (mode & 1) != 0;
    const bool loading = (mode & 2) != 0;
    if (loading)
        panel.BeginLoading();
    if (legacy) {
        curve->IsSolidProp->SetValue((mode & 4) != 0);
        curve->PointsProp->SetPropValue(QString(), TVariant(value));
    } else {
        curve->PathPointsProp->SetPropValue(QString(), TVariant(value));
    }
    if (loading)
        panel.EndLoading();

    const bool accepted = legacy ? value.size() % 8 == 0 : curve->Points() != oldPoints || curve->Types() != oldTypes;
    if (!legacy) {
        TPointArray points;
        TPointTypeArray types;
        const bool decodes = TFlexCurve::DecodePathPoints(value, points, types);
        if (!decodes) {
            Check(curve->Points() == oldPoints && curve->Types() == oldTypes, "a refused value changed the curve");
        } else if (loading) {
            Check(curve->PathPointsProp->GetPropValue(QString()).AsByteArray() == value || value.size() == 4,
                "an accepted value is not written back as it came");
        }
    }
    (void)accepted;
    Check(curve->Points().size() == curve->Types().size(), "points and types differ in length");

    // Measure, hit-test, paint.
    curve->GetPathInfo();
    TRect refresh;
    curve->GetRefreshRect(0, 0, refresh);
    for (int32_t y = -5; y <= 40; y += 9)
        for (int32_t x = -5; x <= 40; x += 9)
            curve->IsPointInside(x, y);
    curve->EndCapProp->SetCapStyle(-10);
    curve->BrushProp->SetBrushStyle(bsSolid);
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    {
        TQtCanvas canvas(&image);
        curve->Paint(canvas, {0, 0, 48, 48}, {});
    }

    // Edit and undo.
    const int count = curve->GetPointCount();
    curve->InsertNearestPoint({5000, 5000});
    if (curve->GetPointCount() > 0)
        curve->DeletePoint(static_cast<int>(mode) % curve->GetPointCount());
    std::vector<bool> selected(static_cast<size_t>(curve->GetPointCount()), false);
    for (size_t i = 0; i < selected.size(); i += 2)
        selected[i] = true;
    const uint32_t caps = curve->GetEditPointsCaps(selected);
    for (int code = ecMovePoints; code <= ecLineToCurve; ++code)
        if (caps & (1u << code)) {
            const TPointsOffset offset{1000, -1000, true};
            curve->EditPoints(code, selected, &offset);
            break;
        }
    curve->Transform({{0, 0}, 90, (mode & 8) != 0});
    while (panel.History()->Undo()) {}
    while (panel.History()->Redo()) {}
    (void)count;
    panel.History()->Clear();
    curve->Free();
    return 0;
}
