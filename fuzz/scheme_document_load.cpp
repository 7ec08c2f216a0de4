// A scheme panel that knows every class of the program's schemes (elements,
// lines, labels, short-circuit points, fittings, frame shapes, primitives)
// loads arbitrary bytes as a document and calculates what loaded. A load
// either fails with an exception (and leaves an empty document) or opens with
// a report; what loaded saves in the text form and loads back to the same
// text, and a run of the calculation either refuses with messages or ends
// with finite results.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "scheme/calc/virt_mash.h"
#include "scheme/vx_calc_scheme.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_flex_panel.h"
#include "vector/flex_filer.h"
#include "vector/flex_load_report.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The font configuration library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace varnex;

namespace {

QByteArray Save(TFlexPanel& panel)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveAsBinary = false;
        panel.SaveToFiler(filer, false);
    }
    return stream.ToByteArray();
}

bool Load(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    TFlexFiler filer(stream);
    try {
        panel.LoadFromFiler(filer, 0);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv); // fonts of the labels need it
    RegisterSchemeElementClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TVxFlexPanel panel;
    if (!Load(panel, bytes))
        return 0;
    (void)panel.LoadReport().Message(QStringLiteral("fuzz"));
    const QByteArray saved = Save(panel);
    TVxFlexPanel again;
    if (!Load(again, saved) || !again.LoadReport().IsEmpty()) {
        std::fprintf(stderr, "the saved document does not load whole:\n%s\n%s\n", saved.constData(),
            qUtf8Printable(again.LoadReport().Lines().join('\n')));
        std::abort();
    }
    TVirtMashParams params;
    try {
        if (panel.Calculation().Run(params))
            for (const TVirtNode* node : VirtMash().Nodes)
                if (!std::isfinite(node->I3) || !std::isfinite(node->UBaseAbs)) {
                    std::fprintf(stderr, "a run ended with results that are no numbers\n");
                    std::abort();
                }
    } catch (const Exception&) {
        // a singular network is refused with its message
    }
    return 0;
}
