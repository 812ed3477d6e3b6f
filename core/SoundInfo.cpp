// The sound slots; see SoundInfo.h.
#include "core/SoundInfo.h"

#include <mmsystem.h>

#include <cstring>
#include <cwchar>

struSoundInfo g_SoundInfo[2];

int SetSoundInfo(LPCWSTR pszSound, HMODULE hModule, int nSlot, bool bAsync) {
    struSoundInfo& slot = g_SoundInfo[nSlot ? 1 : 0];
    memset(&slot, 0, sizeof slot);
    if (!pszSound)
        return 1;
    slot.hModule = hModule;
    if (hModule) {
        slot.pszSound = pszSound;
    } else {
        wcsncpy(slot.szFileName, pszSound, MAX_PATH - 1);
        slot.pszSound = slot.szFileName;
    }
    slot.nFlags =
        SND_NOWAIT | SND_NODEFAULT | (hModule ? SND_RESOURCE : SND_FILENAME) | (bAsync ? SND_ASYNC : 0);
    return 1;
}

int SetSoundInfo(int nResID, HMODULE hModule, int nSlot, bool bAsync) {
    return SetSoundInfo(nResID ? MAKEINTRESOURCEW(nResID) : nullptr, hModule, nSlot, bAsync);
}
