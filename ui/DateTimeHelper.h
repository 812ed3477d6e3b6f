// The date and time helpers are a core service (core/DateTimeHelper.h), used
// by the layers below the windows. This name stays for the code that still
// includes it from here.
#pragma once

#include "core/DateTimeHelper.h"
