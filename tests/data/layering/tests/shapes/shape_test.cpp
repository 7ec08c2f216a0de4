#include "platform/canvas.h"
#include "scheme/calc.h" // a test of shapes/ reaching scheme/: refused
#include "shapes/shape.h"
#include "test_files.h"
