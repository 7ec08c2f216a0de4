#include "shapes/shape_classes.h"

#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_library.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_control.h"

namespace varnex {

void RegisterShapeClasses()
{
    // One line per shape class, in the order the classes are built.
    RegisterControlClass(ControlClassOf<TFlexBox>());
    RegisterControlClass(ControlClassOf<TFlexEllipse>());
    RegisterControlClass(ControlClassOf<TFlexArc>());
    RegisterControlClass(ControlClassOf<TFlexPicture>());
    RegisterControlClass(ControlClassOf<TFlexRegularPolygon>());
    RegisterControlClass(ControlClassOf<TFlexTriangle>());
    LoadTriangleCursor();
    RegisterControlClass(ControlClassOf<TFlexCurve>());
    RegisterItemLibraryClasses();
}

} // namespace varnex
