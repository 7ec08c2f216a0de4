#pragma once
#include "platform/exceptions.h"
#include "scheme/calc/complex_number.h"
#include "vector/flex_control.h" // the calculation reaching the document core: refused
#include "shapes/connector.h"    // reaching the shapes: refused
#include "scheme/vx_prop.h"      // reaching the rest of scheme/ (which uses vector/): refused
#include <vector>
