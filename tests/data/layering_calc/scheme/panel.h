#pragma once
#include "scheme/calc/solver.h"
#include "scheme/vx_prop.h"
#include "shapes/connector.h"
#include "vector/flex_control.h"
