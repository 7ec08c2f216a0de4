// A library loads arbitrary bytes. A load that fails leaves the library as it
// was (the same saved text); one that succeeds saves a text that loads again
// into the same text. Every item is then placed on a document panel, twice,
// and the placed objects must carry distinct IDs.
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "shapes/flex_library.h"
#include "shapes/shape_classes.h"
#include "vector/flex_containers.h"
#include "vector/flex_filer.h"
#include "vector/flex_panel.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <set>

// The font configuration library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using namespace varnex;

namespace {

QByteArray SaveText(TFlexLibrary* library)
{
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        library->SaveToFiler(filer, 0);
    }
    return stream.ToByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv); // cursors and fonts need it
    RegisterShapeClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFlexLibraries libraries;
    TFlexLibrary* library = libraries.New();
    library->NewItem();
    const QByteArray before = SaveText(library);
    bool loaded = false;
    try {
        loaded = libraries.LoadLibraryFromBytes(library, bytes);
    } catch (const Exception&) {
        if (SaveText(library) != before)
            __builtin_trap();
        return 0;
    }
    if (!loaded)
        __builtin_trap();
    const QByteArray saved = SaveText(library);
    TFlexLibraries other;
    TFlexLibrary* again = other.New();
    try {
        other.LoadLibraryFromBytes(again, saved);
    } catch (const Exception&) {
        __builtin_trap();
    }
    if (SaveText(again) != saved)
        __builtin_trap();

    TFlexPanel panel;
    panel.NewDocument();
    for (int i = 0; i < library->GetItemCount() && i < 8; ++i)
        for (int k = 0; k < 2; ++k)
            try {
                InsertLibItem(library->GetItem(i), &panel, 1000 * k, 2000 * k);
            } catch (const Exception&) {}
    std::set<uint32_t> ids;
    for (TFlexControl* c : panel.ActiveScheme()->Children())
        if (c->GetID() != 0 && !ids.insert(c->GetID()).second)
            __builtin_trap();
    return 0;
}
