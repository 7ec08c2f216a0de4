#include "shapes/shape_classes.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_library.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_text.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_control.h"
#include "vector/vector_classes.h"

#include <QGuiApplication>

namespace varnex {

void RegisterShapeClasses()
{
    RegisterVectorClasses();
    // The standard shapes in the order documents and libraries know them:
    // TFlexBox, TFlexEllipse, TFlexArc (a second name of the ellipse),
    // TFlexPicture, TFlexText, TFlexCurve, TFlexConnector, TFlexRegularPolygon;
    // then the triangle.
    RegisterControlClass(ControlClassOf<TFlexBox>());
    RegisterControlClass(ControlClassOf<TFlexEllipse>());
    RegisterControlClass(ControlClassOf<TFlexArc>());
    RegisterControlClass(ControlClassOf<TFlexPicture>());
    RegisterControlClass(ControlClassOf<TFlexText>());
    RegisterControlClass(ControlClassOf<TFlexCurve>());
    RegisterControlClass(ControlClassOf<TFlexConnector>());
    RegisterControlClass(ControlClassOf<TFlexRegularPolygon>());
    RegisterControlClass(ControlClassOf<TFlexTriangle>());
    // The cursor is a pixmap: only with a GUI application (class registration
    // itself must work without one, as in the fuzz targets).
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        LoadTriangleCursor();
    RegisterItemLibraryClasses();
}

} // namespace varnex
