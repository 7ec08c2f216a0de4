#include "platform/recording_canvas_fixture.h"
#include "vector/paint.h"
#include "comma_locale.h"
