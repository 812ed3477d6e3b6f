// The server exchange state of a health table; see HealthTableVersion.h.
#include "health/HealthTableVersion.h"

#include "core/Clock.h"
#include "health/HealthTable.h"

void CHealthTableVersion::LoadFromDB() {
    m_nLocalVersion = ReadMaxRecNoFromDB();
    SetLastQuestTick();
}

int CHealthTableVersion::ReadMaxRecNoFromDB() const {
    return HealthReadMaxRecNo(m_szOpListTable);
}

void CHealthTableVersion::RaiseLocalVersion(int nRecNo) {
    int nVersion = m_nLocalVersion.load();
    while (nRecNo > nVersion && !m_nLocalVersion.compare_exchange_weak(nVersion, nRecNo)) {
    }
}

uint64_t CHealthTableVersion::SetLastQuestTick() {
    uint64_t nTick = GetClock()->Tick64();
    m_dwLastQuestTick = nTick;
    return nTick;
}
