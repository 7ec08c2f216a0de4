#pragma once
#include "platform/canvas.h"
#include "vector/path.h"
