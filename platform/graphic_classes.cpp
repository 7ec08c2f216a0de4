/*
 * Registers each of the four graphic classes through RegisterGraphicClass, one call per type.
 */
#include "platform/graphic_classes.h"

#include "platform/bitmap.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/metafile.h"
#include "platform/picture_stream.h"

namespace varnex {

void RegisterGraphicClasses()
{
    RegisterGraphicClass<TBitmap>();
    RegisterGraphicClass<TJPEGImage>();
    RegisterGraphicClass<TIcon>();
    RegisterGraphicClass<TMetafile>();
}

} // namespace varnex
