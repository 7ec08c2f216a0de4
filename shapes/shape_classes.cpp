#include "shapes/shape_classes.h"

#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "vector/flex_control.h"

namespace varnex {

void RegisterShapeClasses()
{
    // The standard shapes in the order documents and libraries know them:
    // TFlexBox, TFlexEllipse, TFlexArc (a second name of the ellipse),
    // TFlexPicture, TFlexText, TFlexCurve, TFlexConnector, TFlexRegularPolygon.
    // One line per class that exists, kept in that order.
    RegisterControlClass(ControlClassOf<TFlexCurve>());
    RegisterControlClass(ControlClassOf<TFlexConnector>());
}

} // namespace varnex
