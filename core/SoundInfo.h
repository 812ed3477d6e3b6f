// The program's two sound slots: what to play (a copied file name or a
// resource id of a module) and the flags to play it with. Slot 0 holds the
// program's panel sound (set at start-up, played by the floating bar); slot
// 1 is spare. Slots are set on the main thread before the windows that play
// them exist.
#pragma once

#include <windows.h>

struct struSoundInfo {
    wchar_t szFileName[MAX_PATH]; // the file name when the slot plays a file
    LPCWSTR pszSound;             // szFileName, or a resource id (MAKEINTRESOURCE)
    HMODULE hModule;              // the resource's module; null for a file
    UINT nFlags;                  // PlaySound flags
};

extern struSoundInfo g_SoundInfo[2];

// Fills the slot (1 when nSlot is nonzero, else 0) with a sound: a file name
// when hModule is null, else a resource id of hModule. A null pszSound
// clears the slot. Always 1.
int SetSoundInfo(LPCWSTR pszSound, HMODULE hModule, int nSlot, bool bAsync);
// The slot plays WAVE resource nResID of hModule.
int SetSoundInfo(int nResID, HMODULE hModule, int nSlot, bool bAsync);
