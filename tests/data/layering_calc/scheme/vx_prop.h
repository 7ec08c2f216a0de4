#pragma once
#include "vector/value_props.h"
