// Fuzz target of the metafile import (seeds in fuzz/corpus/metafile_import):
// any bytes either raise or become objects of the page, each of which saves;
// the page then exports as SVG and as a metafile again.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "shapes/flex_metafile_format.h"
#include "shapes/flex_svg_format.h"
#include "shapes/shape_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_panel.h"

#include <QGuiApplication>
#include <cstdlib>

// The font configuration library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace varnex;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv); // fonts need it
    RegisterShapeClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    TFlexPanel panel;
    TMemoryStream stream;
    stream.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const TFlexFileExtension* emf = FileFormatRegistry().Find(QStringLiteral("emf"), skImport);
    try {
        ImportDocument(stream, panel, *emf);
    } catch (const Exception&) {}
    TMemoryStream saved;
    TFlexFiler filer(saved);
    panel.SaveToFiler(filer, false);
    (void)ExportSvg(panel);
    // A page of up to 2000 x 2000 pixels exports again.
    if (panel.DocWidth() <= 2000000 && panel.DocHeight() <= 2000000)
        try {
            (void)ExportDocumentEmf(panel);
        } catch (const Exception&) {}
    return 0;
}
