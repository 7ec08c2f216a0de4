#pragma once
#include "tests/support/platform/recording_canvas.h"
#include "tests/support/shapes/shape_fixture.h" // vector's test support reaching shapes': refused
#include "vector/paint.h"
