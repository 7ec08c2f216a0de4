#pragma once

// Helpers of the shape tests: a document saved to bytes and loaded back in
// either form, an object's points in document units, and the document painted
// into an image at a zoom.

#include "vector/flex_paint_test_util.h"
#include "vector/flex_test_util.h"

#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_panel.h"

#include <QDir>
#include <QImage>

namespace varnex::test {

inline QByteArray SaveDocumentBytes(TFlexPanel& panel, bool binary)
{
    TMemoryStream stream;
    auto filer = panel.CreateFiler(stream, ppSave, binary);
    panel.SaveToFiler(*filer, false);
    return stream.ToByteArray();
}

inline void LoadDocumentBytes(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    auto filer = panel.CreateFiler(stream, ppLoad, false);
    panel.LoadFromFiler(*filer, 0);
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
// export (no page frame, no selection).
inline QImage RenderDocument(TFlexPanel& panel, int32_t scale, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    panel.PaintDocument(canvas, {0, 0, width, height}, false, false, true, false, false, true, nullptr, scale,
                        {0, 0});
    return image;
}

inline void SaveScreenshot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    image.save(QStringLiteral(VARNEX_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
}

} // namespace varnex::test
