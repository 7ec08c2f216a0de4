#pragma once
#include "platform/canvas.h"
#  include "vector/paint.h" // controls/ may use only platform/: refused
