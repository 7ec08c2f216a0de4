#pragma once

// The canvas with its figures drawn through the painter (their fills and
// outlines not set straight in the image's memory). The tests hold the
// canvas's fast way to it pixel for pixel.

#include "platform/qt_canvas.h"

namespace varnex::test {

class TPainterOnlyCanvas : public TQtCanvas {
public:
    explicit TPainterOnlyCanvas(QImage* image) : TQtCanvas(image) { SetDirectFigures(false); }
    explicit TPainterOnlyCanvas(QPaintDevice* device) : TQtCanvas(device) { SetDirectFigures(false); }
};

} // namespace varnex::test
