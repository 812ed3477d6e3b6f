// The process-wide state every layer reads: the run state that ends every
// loop of every thread, the operating-system code, the program's instance,
// its version text and whether the user's data was loaded. Start-up sets
// them (core/Halvora.cpp); the layers below read them here, without reaching
// start-up itself.
#pragma once

#include <windows.h>

#include <atomic>

enum { RUN_STATE_RUNNING = 1, RUN_STATE_ENDING = 4 };

extern std::atomic<int> g_nRunState;
extern int g_nOSVersion;
extern HINSTANCE g_hInst;
// Scrambled until start-up unscrambles it (UnscrambleVersion).
extern wchar_t g_szVersion[8];
extern bool g_bUserDataLoaded;

// Unscrambles a stored version text in place (once per process).
void UnscrambleVersion(wchar_t* szVersion);
