#pragma once

// A scheme drawn as a user draws it: a panel with the three layers of a new
// document, elements created on the data layer, cables linked between their
// link points, parameters typed as texts; and the comparison of its network
// with the same network built as records.

#include "scheme/calc/virt_mash.h"
#include "scheme/calc/virt_net.h"
#include "scheme/calc/virt_reference.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_calc_scheme.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_node.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_source.h"
#include "platform/scope_guard.h"
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_test_util.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace varnex::test {

using TSchemePanel = TVxFlexPanel;

class TDrawnScheme {
public:
    TDrawnScheme()
    {
        Host.Client = {0, 0, 800, 600};
        Panel.NewDocument();
        TFlexLayers* layers = Panel.Layers();
        while (layers->GetChildCount() < 3)
            layers->NewLayer();
        const char* names[] = {"LAYER_BACKGROUNG", "LAYER_RAMKA", "LAYER_DATA"};
        for (int i = 0; i < 3; ++i)
            layers->GetLayer(i)->SetName(QString::fromLatin1(names[i]));
        Panel.SetActiveLayer(layers->GetLayer(2));
        Panel.History()->Clear();
        Panel.Modified = false;
    }
    TDrawnScheme(const TDrawnScheme&) = delete;
    TDrawnScheme& operator=(const TDrawnScheme&) = delete;

    TFlexLayer* DataLayer() const { return Panel.Layers()->GetLayer(2); }

    template <class T>
    T* Place(const QString& name, int32_t left, int32_t top, TFlexLayer* layer = nullptr)
    {
        auto* control = dynamic_cast<T*>(Panel.CreateControl(ControlClassOf<T>(), left, top, false, layer));
        EXPECT_NE(control, nullptr);
        control->SetName(name);
        return control;
    }
    // Types text into the property as the inspector does.
    static void Set(TFlexControl* control, const char* prop, const QString& text)
    {
        TCustomProp* p = control->Props().GetPropByName(QString::fromUtf8(prop));
        ASSERT_NE(p, nullptr) << prop;
        p->SetDisplayValue(text);
    }
    static double Value(TFlexControl* control, const char* prop)
    {
        auto* p = dynamic_cast<TDoubleProp*>(control->Props().GetPropByName(QString::fromUtf8(prop)));
        EXPECT_NE(p, nullptr) << prop;
        return p ? p->GetValue() : NAN;
    }
    // The document point of the element's link point.
    static TPoint LinkPointOf(TFlexControl* element, int point)
    {
        const TRect doc = element->GetDocRect();
        const TPoint p = element->GetLinkPoint(point);
        return {doc.Left + p.X, doc.Top + p.Y};
    }
    // A line of class T from link point pa of a to link point pb of b (an end
    // without an element stays free at a point of its own).
    template <class T = TVxCable>
    // One undo step, as a line drawn on the canvas is.
    T* Link(const QString& name, TFlexControl* a, int pa, TFlexControl* b, int pb)
    {
        const THistoryActionClass step = ActionClassOf<TPanelCreateControlsHistoryGroup>();
        const bool opened = Panel.History()->BeginPanelGroup(step) != nullptr;
        TScopeGuard end([&] {
            if (opened)
                Panel.History()->EndPanelGroup(step);
        });
        auto* line = Place<T>(name, 0, 0);
        const TPoint freeA{1000, 1000}, freeB{5000, 5000};
        line->LinkAProp->SetLinkedControl(a);
        line->LinkAProp->SetLinkPoint(a ? LinkPointOf(a, pa) : freeA);
        line->LinkBProp->SetLinkedControl(b);
        line->LinkBProp->SetLinkPoint(b ? LinkPointOf(b, pb) : freeB);
        line->Reroute();
        return line;
    }
    TVxSource* Source(const QString& name, const QString& u, const QString& s, int32_t left = 0, int32_t top = 0)
    {
        auto* g = Place<TVxSource>(name, left, top);
        Set(g, "U ист", u);
        Set(g, "S ист", s);
        Set(g, "I кз", QStringLiteral("10"));
        return g;
    }
    TVxCable* Cable(const QString& name, TFlexControl* a, int pa, TFlexControl* b, int pb, const QString& l,
        const QString& ro, const QString& xo, const QString& n = QStringLiteral("1"))
    {
        auto* w = Link(name, a, pa, b, pb);
        Set(w, "L", l);
        Set(w, "Ro", ro);
        Set(w, "Xo", xo);
        Set(w, "N", n);
        return w;
    }

    bool Run()
    {
        Params.Errors.Clear();
        return Calc.Run(Params);
    }
    QStringList Errors() const { return Params.Errors.ToStringList(); }

    TRecordingHost Host;
    TSchemePanel Panel{&Host};
    TVxCalcScheme& Calc = Panel.Calculation();
    TVirtMashParams Params;
};

// An element of the drawn scheme by its name (none when there is none of class T).
template <class T>
T* Find(TDrawnScheme& s, const QString& name)
{
    return dynamic_cast<T*>(s.Panel.Schemes()->GetScheme(0)->FindChildByName(name));
}

// The document as its file holds it, and such bytes loaded into a panel.
inline QByteArray SaveBytes(TFlexPanel& panel)
{
    TMemoryStream stream;
    auto filer = panel.CreateFiler(stream, ppSave, false);
    panel.SaveToFiler(*filer, false);
    return stream.ToByteArray();
}

inline void LoadBytes(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    auto filer = panel.CreateFiler(stream, ppLoad, false);
    panel.LoadFromFiler(*filer, 0);
}

// The pixels an object paints, against its refresh rectangle: the scheme's
// window, size pixels square, painted without the object and with it.
struct TPaintedInk {
    int Inside = 0;  // pixels it changed inside the refresh rectangle
    int Outside = 0; // and outside it
    QRect Allowed;   // the refresh rectangle in window pixels
    QRect Where;     // the pixels outside it, bounded
};

inline TPaintedInk PaintedInk(TDrawnScheme& s, TFlexControl* object, int size)
{
    s.Host.Client = {0, 0, size, size};
    s.Panel.ClientResized();
    object->SetVisible(false);
    const QImage empty = s.Panel.PaintWindow(s.Host.Client).copy(0, 0, size, size);
    object->SetVisible(true);
    const QImage image = s.Panel.PaintWindow(s.Host.Client).copy(0, 0, size, size);
    TRect refresh;
    const TRect doc = object->GetDocRect();
    object->GetRefreshRect(doc.Left, doc.Top, refresh);
    refresh = s.Panel.DocToClientRect(refresh);
    TPaintedInk ink;
    ink.Allowed = QRect(QPoint(refresh.Left, refresh.Top), QPoint(refresh.Right - 1, refresh.Bottom - 1));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (image.pixel(x, y) != empty.pixel(x, y)) {
                if (ink.Allowed.contains(x, y)) {
                    ++ink.Inside;
                } else {
                    ++ink.Outside;
                    ink.Where |= QRect(x, y, 1, 1);
                }
            }
    return ink;
}

// The dark pixels (grey below 128) of the picture in r, clipped to it.
inline int InkIn(const QImage& image, const QRect& r)
{
    int ink = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

// A concrete element class over a family for the tests: a plain box of
// WidthMm x HeightMm millimetres with its own caption. Its name is the class
// name, by which a loaded document finds it once registered.
inline constexpr int32_t TestBoxMm = 4000;

#define VARNEX_TEST_BOX(Name, Family, Caption, WidthMm, HeightMm)                                                      \
    class Name : public Family {                                                                                       \
        VARNEX_VX_ELEMENT(Name, Family)                                                                                \
    public:                                                                                                            \
        static QString ClassCaption() { return QStringLiteral(Caption); }                                              \
                                                                                                                       \
    protected:                                                                                                         \
        using Family::Family;                                                                                          \
        void InitControl() override                                                                                    \
        {                                                                                                              \
            WidthProp->SetValue((WidthMm) * ::varnex::test::TestBoxMm);                                                \
            HeightProp->SetValue((HeightMm) * ::varnex::test::TestBoxMm);                                              \
            Family::InitControl();                                                                                     \
        }                                                                                                              \
    }

inline bool NearRel(double a, double b, double tol)
{
    if (a == b)
        return true;
    return std::fabs(a - b) <= tol * std::max(std::fabs(a), std::fabs(b));
}
inline bool NearRel(TComplex a, TComplex b, double tol)
{
    // Both parts against the modulus: a part that is noise beside the other compares as noise.
    const double scale = std::max(CAbs(a), CAbs(b));
    return scale == 0 || (std::fabs(a.Re - b.Re) <= tol * scale && std::fabs(a.Im - b.Im) <= tol * scale);
}

// The drawn scheme's records against those of the same network built as
// records, position by position.
inline void ExpectSameNetwork(const TVirtMash& drawn, const TVirtMash& records, double tol = 1e-12)
{
    ASSERT_EQ(drawn.Nodes.size(), records.Nodes.size());
    ASSERT_EQ(drawn.Branches.size(), records.Branches.size());
    for (size_t i = 0; i < drawn.Nodes.size(); ++i) {
        const TVirtNode* a = drawn.Nodes[i];
        const TVirtNode* b = records.Nodes[i];
        EXPECT_EQ(a->Flags, b->Flags) << "node " << i;
        EXPECT_EQ(a->U, b->U) << "node " << i;
        EXPECT_EQ(a->UNom, b->UNom) << "node " << i;
        EXPECT_TRUE(NearRel(a->ULine, b->ULine, tol)) << "node " << i;
        EXPECT_TRUE(NearRel(a->I3, b->I3, tol)) << "node " << i << ": " << a->I3 << " vs " << b->I3;
        EXPECT_TRUE(NearRel(a->I2, b->I2, tol)) << "node " << i;
    }
    for (size_t i = 0; i < drawn.Branches.size(); ++i) {
        const TVirtBranch* a = drawn.Branches[i];
        const TVirtBranch* b = records.Branches[i];
        EXPECT_EQ(a->Flags, b->Flags) << "branch " << i;
        EXPECT_EQ(a->Z.Re, b->Z.Re) << "branch " << i;
        EXPECT_EQ(a->Z.Im, b->Z.Im) << "branch " << i;
        EXPECT_TRUE(NearRel(a->I, b->I, tol)) << "branch " << i;
        EXPECT_TRUE(NearRel(a->DU, b->DU, tol)) << "branch " << i;
        EXPECT_TRUE(NearRel(a->IKZ3, b->IKZ3, tol)) << "branch " << i;
        EXPECT_TRUE(NearRel(a->IKZ2, b->IKZ2, tol)) << "branch " << i;
        EXPECT_TRUE(NearRel(a->IZoneMin, b->IZoneMin, tol)) << "branch " << i;
    }
}

} // namespace varnex::test
