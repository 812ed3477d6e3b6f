// Placeholder of CHealthNote; see healthNote.h.
#include "server/healthNote.h"

CHealthNote* g_pHealthNote = nullptr;

int CHealthNote::LoadFromDB() { return 0; }

int CHealthNote::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
