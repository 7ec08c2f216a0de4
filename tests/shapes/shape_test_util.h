#pragma once

// A panel for the shape tests: a recording host with a window, painting into
// an image, saving and loading through a memory stream, and the PNG files
// painting tests leave under the build tree.

#include "vector/flex_test_util.h"

#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_utils.h"

#include <QDir>
#include <QImage>
#include <QString>

namespace varnex::test {

class ShapeTest : public ::testing::Test {
protected:
    ShapeTest()
    {
        Host.Client = {0, 0, 400, 300};
        Panel.ClientResized();
    }

    TRecordingHost Host;
    TFlexPanel Panel{&Host};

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
    // The window's client area as the panel paints it.
    QImage PaintClient()
    {
        const TRect client = Host.Client;
        return Panel.PaintWindow(client).copy(0, 0, client.Width(), client.Height());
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

inline QByteArray SaveDocument(TFlexPanel& panel)
{
    TMemoryStream stream;
    TFlexFiler filer(stream);
    panel.SaveToFiler(filer, false);
    return stream.ToByteArray();
}

inline void LoadDocument(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    panel.LoadFromFiler(filer, 0);
}

// The first object of the active scheme.
inline TFlexControl* FirstShape(TFlexPanel& panel)
{
    TFlexControl* scheme = panel.ActiveScheme();
    return scheme && scheme->GetChildCount() > 0 ? scheme->GetChild(0) : nullptr;
}

} // namespace varnex::test
