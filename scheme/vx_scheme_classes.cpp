#include "scheme/vx_bus_bar.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_fittings.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_palette_classes.h"
#include "scheme/vx_palette_consumers.h"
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
    RegisterElementClass<TVxLebManevr>();
    RegisterElementClass<TVxLebScreb>();
    RegisterElementClass<TVxLebKab>();
    RegisterElementClass<TVxKonveer>();
    RegisterElementClass<TVxKobain>();
    RegisterElementClass<TVxSamohVagon>();
    RegisterElementClass<TVxVent>();
    RegisterElementClass<TVxBunkPeregr>();
    RegisterElementClass<TVxElektroSverlo>();
    RegisterElementClass<TVxBur>();
    RegisterElementClass<TVxMotor>();
    RegisterElementClass<TVxPump>();
    RegisterElementClass<TVxLamp>();
    RegisterElementClass<TVxLineOsv>();
    RegisterElementClass<TVxSpeaker>();
    RegisterElementClass<TVxPogrNagrMsh>();
    RegisterElementClass<TVxElPriemnik1>();
    RegisterElementClass<TVxUchastok>();
    RegisterElementClass<TVxKondens>();
    RegisterElementClass<TVxCabelMufta>();
    RegisterElementClass<TVxTrMufta>();
    RegisterElementClass<TVx4Mufta>();
    RegisterElementClass<TVxKabYaschik>();
    RegisterElementClass<TVxKabKorobka99>();
    RegisterElementClass<TVxSalazk>();
    // The symbol primitives, the drawing-frame shapes, the fittings and the bus bar.
    RegisterPrimitiveClasses();
    RegisterFrameShapeClasses();
    RegisterFittingClasses();
    RegisterElementClass<TVxShina>();
    // The SVG export draws the elements' symbols.
    RegisterElementSvgWriter();
}

} // namespace varnex
