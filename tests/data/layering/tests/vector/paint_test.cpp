#include "tests/support/platform/recording_canvas.h"
#include "vector/paint.h"
#include "comma_locale.h"
