// The general script class "share" with "RemoteCall".
#pragma once

#include "engine/nimboUI.h"

// Registers the script class "share" on vm; answers 1.
int RegisterShareScriptClass(HVM vm);
