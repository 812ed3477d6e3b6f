// Placeholder of CParameter; see parameter.h.
#include "server/parameter.h"

CParameter* g_pParameter = nullptr;

int CParameter::ReadParameterFromDB() { return 1; }

int CParameter::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
