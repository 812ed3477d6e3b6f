// The program's sound slots: a WAVE resource per slot, played on demand.
#pragma once

#include <windows.h>

// Sets sound slot nSlot to the WAVE resource nResID of module hModule.
void SetSoundInfo(int nResID, HMODULE hModule, int nSlot, bool bAsync);
