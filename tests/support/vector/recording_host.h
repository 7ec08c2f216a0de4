#pragma once

// The screen side of an editor panel for tests, benchmarks and fuzz targets: a
// window of a given client size that keeps what the panel asks of it (the
// rects to repaint, full invalidations, the clipboard) and ignores the rest.
#include "platform/geometry.h"
#include "vector/flex_panel.h"

#include <QByteArray>
#include <vector>

namespace varnex::test {

class TRecordingHost : public IFlexPanelHost {
public:
    TRecordingHost() = default;
    explicit TRecordingHost(TRect client) : Client(client) {}

    TRect Client{0, 0, 640, 480};
    bool Window = true;
    std::vector<TRect> Invalidated;
    int InvalidatedAll = 0;
    QByteArray Clipboard;
    QByteArray ClipboardEmf;

    TRect ClientRect() override { return Client; }
    bool HasWindow() override { return Window; }
    void InvalidateRect(const TRect& rect) override { Invalidated.push_back(rect); }
    void InvalidateAll() override { ++InvalidatedAll; }
    void SetScrollBar(int, int32_t, int32_t, int32_t, int32_t) override {}
    void SetFocus() override {}
    bool Focused() override { return true; }
    void SetCursor(int) override {}
    TPoint CursorPos() override { return {}; }
    void StartDrag() override {}
    void SetClipboardData(const QByteArray& ownFormat, const QImage&, const QByteArray& emf) override
    {
        Clipboard = ownFormat;
        ClipboardEmf = emf;
    }
    QByteArray ClipboardOwnFormat() override { return Clipboard; }
    void ShowHint(const QString&, const TRect&) override {}
};

} // namespace varnex::test
