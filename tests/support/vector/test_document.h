#pragma once

// A document to work on: an editor panel on a recording host, with the test
// object classes registered and the panel's one scheme and layer at hand.
// GoogleTest fixtures derive from it; benchmarks and fuzz targets use it as
// it is.
#include "tests/support/vector/recording_host.h"
#include "tests/support/vector/test_controls.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <QByteArray>

namespace varnex::test {

class TTestDocument {
public:
    explicit TTestDocument(TRect client = {0, 0, 640, 480});
    TTestDocument(const TTestDocument&) = delete;
    TTestDocument& operator=(const TTestDocument&) = delete;

    TRecordingHost Host;
    TFlexPanel Panel{&Host};

    TFlexCustomScheme* Scheme() { return Panel.ActiveScheme(); }
    TFlexLayer* Layer() { return Panel.ActiveLayer(); }
    // A window exactly the page's size: client pixels are document pixels.
    void ClientOfThePagesSize();
    // An object of class T in parent (the active scheme when none) on the
    // active layer, with its document rect.
    template <class T = TTestBox>
    T* NewObject(TFlexControl* parent = nullptr, TRect rect = {0, 0, 10000, 10000})
    {
        auto* c = T::Create(&Panel, parent ? parent : Scheme(), Layer());
        c->SetDocRect(rect);
        return c;
    }
    // The window's client area as the panel paints it.
    QImage PaintClient();
};

// Saves the document of one panel (in its SaveAsBinary form) and loads it into another.
void CopyDocument(TFlexPanel& from, TFlexPanel& to);

// The document of the panel in the given form, and back.
QByteArray SaveDocumentBytes(TFlexPanel& panel, bool binary);
void LoadDocumentBytes(TFlexPanel& panel, const QByteArray& bytes);

} // namespace varnex::test
