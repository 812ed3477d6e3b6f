// The server exchange state of a server-fed table; see ServerTableVersion.h.
#include "core/ServerTableVersion.h"

#include "core/Clock.h"
#include "core/MyDatabase.h"

void CServerTableVersion::LoadFromDB() {
    m_nLocalVersion = ReadMaxRecNoFromDB();
    SetLastQuestTick();
}

int CServerTableVersion::ReadMaxRecNoFromDB() const {
    return g_pMyDatabase ? g_pMyDatabase->ReadFieldValueField(m_szOpListTable, L"max(recNo)", L"", 0) : 0;
}

void CServerTableVersion::RaiseLocalVersion(int nRecNo) {
    int nVersion = m_nLocalVersion.load();
    while (nRecNo > nVersion && !m_nLocalVersion.compare_exchange_weak(nVersion, nRecNo)) {
    }
}

uint64_t CServerTableVersion::SetLastQuestTick() {
    uint64_t nTick = GetClock()->Tick64();
    m_dwLastQuestTick = nTick;
    return nTick;
}
