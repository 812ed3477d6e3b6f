// The sound slots; see SoundInfo.h.
#include "core/SoundInfo.h"

void SetSoundInfo(int nResID, HMODULE hModule, int nSlot, bool bAsync) {
    (void)nResID;
    (void)hModule;
    (void)nSlot;
    (void)bAsync;
}
