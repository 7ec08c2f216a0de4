#pragma once
#include "platform/colors.h"
#include "vector/paint.h" // upward: refused
