/*
 * Builds the test document and provides save, load and copy helpers, each using a memory stream
 * with a filer around it.
 */
#include "tests/support/vector/test_document.h"

#include "platform/streams.h"
#include "vector/flex_filer.h"

#include <QImage>

namespace varnex::test {

TTestDocument::TTestDocument(TRect client)
{
    RegisterTestControlClasses();
    // The panel is told of a resize only when the requested client differs from the host's
    // default.
    if (client != Host.Client) {
        Host.Client = client;
        Panel.ClientResized();
    }
}

void TTestDocument::ClientOfThePagesSize()
{
    // Document sizes are divided by 1000: for example, a DocWidth of 210000 gives a client 210
    // wide.
    Host.Client = {0, 0, Panel.DocWidth() / 1000, Panel.DocHeight() / 1000};
    Panel.ClientResized();
}

QImage TTestDocument::PaintClient()
{
    const TRect client = Host.Client;
    return Panel.PaintWindow(client).copy(0, 0, client.Width(), client.Height());
}

void CopyDocument(TFlexPanel& from, TFlexPanel& to)
{
    TMemoryStream stream;
    {
        // The saving filer's scope ends before the stream is rewound and read by a second filer.
        TFlexFiler filer(stream);
        from.SaveToFiler(filer, false);
    }
    stream.SetPosition(0);
    TFlexFiler filer(stream);
    to.LoadFromFiler(filer, 0);
}

QByteArray SaveDocumentBytes(TFlexPanel& panel, bool binary)
{
    TMemoryStream stream;
    auto filer = panel.CreateFiler(stream, ppSave, binary);
    panel.SaveToFiler(*filer, false);
    return stream.ToByteArray();
}

void LoadDocumentBytes(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    auto filer = panel.CreateFiler(stream, ppLoad, false);
    panel.LoadFromFiler(*filer, 0);
}

} // namespace varnex::test
