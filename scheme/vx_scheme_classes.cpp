#include "scheme/vx_element_classes.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_palette_classes.h"
#include "shapes/shape_classes.h"

namespace varnex {

void RegisterSchemeElementClasses()
{
    RegisterShapeClasses();
    // The palette's classes in its order.
    RegisterElementClass<TVxPodst>();
    RegisterElementClass<TVxSource>();
    RegisterElementClass<TVxReaktor>();
    RegisterElementClass<TVxReaktorDouble>();
    RegisterElementClass<TVxCable>();
    RegisterElementClass<TVxPeremych>();
    RegisterElementClass<TVxCabelMufta>();
    RegisterElementClass<TVxTrMufta>();
    RegisterElementClass<TVx4Mufta>();
    RegisterElementClass<TVxKabYaschik>();
    RegisterElementClass<TVxKabKorobka99>();
    RegisterElementClass<TVxSalazk>();
    // The symbol primitives and the drawing-frame shapes.
    RegisterPrimitiveClasses();
    RegisterFrameShapeClasses();
}

} // namespace varnex
