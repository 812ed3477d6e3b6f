// The engine's entry points; see nimboUI.h.
#include "engine/nimboUI.h"
