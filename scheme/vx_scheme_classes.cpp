#include "scheme/vx_bus_bar.h"
#include "scheme/vx_cable.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_fittings.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_node.h"
#include "scheme/vx_source.h"
#include "shapes/shape_classes.h"

namespace varnex {

void RegisterSchemeElementClasses()
{
    RegisterShapeClasses();
    // The palette's classes in its order.
    RegisterElementClass<TVxSource>();
    RegisterElementClass<TVxCable>();
    RegisterElementClass<TVxCabelMufta>();
    // The symbol primitives, the drawing-frame shapes, the fittings and the bus bar.
    RegisterPrimitiveClasses();
    RegisterFrameShapeClasses();
    RegisterFittingClasses();
    RegisterElementClass<TVxShina>();
}

} // namespace varnex
