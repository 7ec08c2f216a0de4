#include "scheme/calc/solver.h"
#include "vector/flex_panel.h" // a test of the calculation reaching vector/: refused
#include <gtest/gtest.h>
