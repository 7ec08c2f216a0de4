// Fuzz target of the title-block template reader: a template file of any
// bytes is checked and placed on the frame layer of a new document as the
// program places one, then moved to the corner of another sheet size. The
// check and the placing agree on whether the file is readable; a placed title
// block saves with its document, and the saved text loads back to the same
// text.
#include "app/common/document_panel.h"
#include "app/printing/frame_layer.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "scheme/vx_element_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_panel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// The font configuration library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace varnex;

namespace {

QTemporaryDir* Folder = nullptr;

void Fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "title block fuzz: %s\n%s\n", what, detail.constData());
    std::abort();
}

QByteArray SaveText(TFlexPanel& panel)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveAsBinary = false;
        panel.SaveToFiler(filer, false);
    }
    return stream.ToByteArray();
}

QByteArray Reloaded(const QByteArray& text)
{
    std::unique_ptr<TFlexPanel> panel = CreateDocumentPanel();
    TMemoryStream stream;
    stream.LoadFromBytes(text);
    TFlexFiler filer(stream);
    try {
        panel->LoadFromFiler(filer, 0);
    } catch (const Exception& e) {
        Fail("the saved document does not load", qUtf8Printable(e.Message()) + QByteArray("\n") + text);
    }
    return SaveText(*panel);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv); // fonts of the captions need it
    RegisterSchemeElementClasses();
    static QTemporaryDir folder;
    Folder = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const QString fileName = QDir(Folder->path()).filePath(QStringLiteral("Fuzz.rmk"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the template");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    bool readable = true;
    try {
        CheckRamkaTemplate(fileName);
    } catch (const Exception&) {
        readable = false;
    }

    // A new document: background, frame and drawing layers on an A3 sheet.
    std::unique_ptr<TFlexPanel> panel = CreateDocumentPanel();
    while (panel->Layers()->GetChildCount() < 3)
        panel->Layers()->NewLayer();
    TFlexLayer* frame = panel->Layers()->GetLayer(FrameLayerIndex);
    TFlexLayer* drawing = panel->Layers()->GetLayer(2);
    frame->SetSelectable(false);
    frame->SetMoveable(false);
    frame->SetResizable(false);
    panel->SetActiveLayer(drawing);
    panel->SetDocWidth(MmToDocUnits(420));
    panel->SetDocHeight(MmToDocUnits(297));
    CreateSheetBorder(panel.get(), frame);

    bool placed = false;
    try {
        placed = LoadRamkaTemplate(panel.get(), frame, fileName);
        if (!readable)
            Fail("the check refused a template that was placed");
    } catch (const Exception&) {
        if (readable)
            Fail("the check passed a template that could not be placed");
        return 0;
    }
    if (panel->ActiveLayer() != drawing || frame->GetMoveable() || frame->GetSelectable())
        Fail("placing the title block left the layers changed");
    if (!placed)
        return 0;

    // A sheet size change: the border again, and the title block to the corner.
    TFlexControl* titleBox = nullptr;
    DeleteFrameControls(panel.get(), frame, false, &titleBox, true);
    panel->SetDocWidth(MmToDocUnits(210));
    panel->SetDocHeight(MmToDocUnits(297));
    CreateSheetBorder(panel.get(), frame);
    MoveTitleBlock(panel.get(), frame, titleBox);

    const QByteArray saved = SaveText(*panel);
    const QByteArray again = Reloaded(saved);
    if (again != saved)
        Fail("the document with the title block loads back differently", saved + "\n----\n" + again);
    return 0;
}
