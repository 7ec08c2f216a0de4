#include "app/window.h"
#include "controls/grid.h"
#include "platform/canvas.h"
#include "scheme/calc.h"
#include "shapes/shape.h"
#include "vector/paint.h"
#include <gtest/gtest.h>
