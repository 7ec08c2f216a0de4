#include "scheme/vx_element_classes.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_palette_switching.h"
#include "scheme/vx_symbol_svg.h"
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
    RegisterElementClass<TVxPeredPodst>();
    RegisterElementClass<TVxTransformator>();
    RegisterElementClass<TVxTransformatorDouble>();
    RegisterElementClass<TVxRaspredUstr>();
    RegisterElementClass<TVxFider>();
    RegisterElementClass<TVxPuskApparat>();
    RegisterElementClass<TVxPuskRuchn>();
    RegisterElementClass<TVxMagnPusk>();
    RegisterElementClass<TVxInvertor>();
    RegisterElementClass<TVxCable>();
    RegisterElementClass<TVxPeremych>();
    RegisterElementClass<TVxCabelMufta>();
    RegisterElementClass<TVxTrMufta>();
    RegisterElementClass<TVx4Mufta>();
    RegisterElementClass<TVxKabYaschik>();
    RegisterElementClass<TVxKabKorobka99>();
    RegisterElementClass<TVxSalazk>();
    // Value labels and short-circuit points: a document that holds them must
    // be able to make them again when it is read.
    RegisterSchemeClass<TVxLabelText>();
    RegisterSchemeClass<TVxPointKZ>();
    // The symbol primitives and the drawing-frame shapes.
    RegisterPrimitiveClasses();
    RegisterFrameShapeClasses();
    RegisterElementSvgWriter();
}

} // namespace varnex
