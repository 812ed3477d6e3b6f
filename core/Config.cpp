// The configuration; see Config.h.
#include "core/Config.h"

CConfig g_Config;

int CConfig::InitConfig() { return 0; }
