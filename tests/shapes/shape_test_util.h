#pragma once

// Helpers of the shape tests: a panel with a recording host that paints into
// an image, documents saved to bytes and loaded back in either form, an
// object's points in document units, and the PNG files painting tests leave
// under the build tree.

#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "shapes/flex_connector.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_paint_test_util.h"
#include "vector/flex_panel.h"
#include "vector/flex_test_util.h"
#include "vector/flex_utils.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace varnex::test {

class ShapeTest : public ::testing::Test, public TTestDocument {
protected:
    ShapeTest() : TTestDocument({0, 0, 400, 300}) {}

    template <class T>
    T* New(TRect docRect)
    {
        auto* c = T::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        c->SetDocRect(docRect);
        return c;
    }
    void SetScale(int32_t scale)
    {
        Panel.SetScale(scale);
        Panel.ClientResized();
    }
    TColor Pixel(const QImage& image, TPoint client) const
    {
        if (client.X < 0 || client.Y < 0 || client.X >= image.width() || client.Y >= image.height())
            return clNone;
        const QRgb p = image.pixel(client.X, client.Y);
        return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
    }
    static void SavePng(const QImage& image, const QString& name)
    {
        const QString dir = QStringLiteral(VARNEX_TEST_OUTPUT "/shapes");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// The first object of the active scheme.
inline TFlexControl* FirstShape(TFlexPanel& panel)
{
    TFlexControl* scheme = panel.ActiveScheme();
    return scheme && scheme->GetChildCount() > 0 ? scheme->GetChild(0) : nullptr;
}

// The first object of that name anywhere in the schemes.
inline TFlexControl* FindNamed(TFlexPanel& panel, const QString& name)
{
    std::vector<TFlexControl*> stack(panel.Schemes()->Children().begin(), panel.Schemes()->Children().end());
    while (!stack.empty()) {
        TFlexControl* c = stack.back();
        stack.pop_back();
        if (c->GetName() == name)
            return c;
        stack.insert(stack.end(), c->Children().begin(), c->Children().end());
    }
    return nullptr;
}

inline TPointArray DocPoints(TFlexControl* control)
{
    const TRect doc = control->GetDocRect();
    TPointArray points;
    for (int i = 0; i < control->GetPointCount(); ++i) {
        const TPoint p = control->GetPoint(i);
        points.push_back({p.X + doc.Left, p.Y + doc.Top});
    }
    return points;
}

inline TPointTypeArray PointTypes(TFlexControl* control)
{
    TPointTypeArray types;
    for (int i = 0; i < control->GetPointCount(); ++i)
        types.push_back(control->GetPointType(i));
    return types;
}

// The document from its top-left corner at scale (per cent) on white, for
// export (no page frame, no selection), line caps left out when asked.
inline QImage RenderDocument(TFlexPanel& panel, int32_t scale, int width, int height, bool withoutDecorations = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    TPaintContext context = TPaintContext::Picture({0, 0, width, height}, scale);
    context.ClipToRect = true;
    context.WithoutDecorations = withoutDecorations;
    panel.PaintDocument(canvas, context);
    return image;
}

inline void SaveScreenshot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
}

// Empty when two saved documents are equal, else the first line that differs
// (blanks at the ends of lines aside) with the lines before it.
inline std::string DocumentDifference(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return {};
    const QList<QByteArray> x = a.split('\n');
    const QList<QByteArray> y = b.split('\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QByteArray l = i < x.size() ? x[i].trimmed() : QByteArray("<end>");
        const QByteArray r = i < y.size() ? y[i].trimmed() : QByteArray("<end>");
        if (l != r) {
            std::string before;
            for (qsizetype k = std::max<qsizetype>(0, i - 6); k < i; ++k)
                before += x[k].trimmed().toStdString() + " | ";
            return "line " + std::to_string(i) + " [" + before + "]: " + l.left(200).toStdString() + "  vs  " +
                   r.left(200).toStdString();
        }
    }
    return "bytes differ";
}

// A count a random test takes from the environment (a number from 1 to
// 999 999), else fallback.
inline unsigned EnvNumber(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    const unsigned long value = text ? std::strtoul(text, nullptr, 10) : 0;
    return value > 0 && value < 1000000 ? static_cast<unsigned>(value) : fallback;
}

// Links a connector's end to the first link point of an object (none: the end
// stays free).
inline void LinkEnd(TFlexControl* to, TLinkPointProp* link)
{
    if (!to || to->GetLinkPointCount() <= 0)
        return;
    const TPoint p = to->GetLinkPoint(0);
    const TRect r = to->GetDocRect();
    link->SetLinkPoint({r.Left + p.X, r.Top + p.Y});
    link->SetLinkedControl(to);
}

} // namespace varnex::test
