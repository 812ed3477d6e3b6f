// The program's server-fed tables as the dispatcher sees them: the version
// and hand-over lookups read the main object table (core/MainObjectTable.h),
// whose rows name each object's sync table and reply command. See
// SyncTables.h.
#include "server/SyncTables.h"

#include "core/Clock.h"
#include "core/MainObjectTable.h"
#include "health/HealthResources.h"
#include "reminders/AssessReportColumns.h"
#include "server/CommProtocol.h"
#include "server/Communication.h"
#include "server/healthNote.h"
#include "server/parameter.h"
#include "server/userAction.h"
#include "server/userExInfo.h"
#include "server/userInfo.h"

namespace {

// The table's row: the object whose sync table is nTable; null when none is.
const struMainObjectRow* RowOfTable(int nTable) {
    int count = 0;
    const struMainObjectRow* rows = GetMainObjectTable(count);
    for (int i = 0; i < count; ++i)
        if (rows[i].nSyncTable != NO_SYNC_TABLE && rows[i].nSyncTable == nTable) return &rows[i];
    return nullptr;
}

CUserDataObject* DataOf(const struMainObjectRow* pRow) {
    return pRow && pRow->pfnData ? pRow->pfnData() : nullptr;
}

} // namespace

int CSyncTables::GetLocalVersion(int nTable) {
    CUserDataObject* object = DataOf(RowOfTable(nTable));
    return object ? object->GetLocalVersion() : 0;
}

int CSyncTables::ApplyReply(int nCommand, const std::wstring& strReply) {
    int count = 0;
    const struMainObjectRow* rows = GetMainObjectTable(count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].nReplyCommand == 0 || rows[i].nReplyCommand != nCommand) continue;
        CUserDataObject* object = DataOf(&rows[i]);
        return object ? object->BussDataProc(strReply) : -1;
    }
    const struReplyRoute* routes = GetExtraReplyRoutes(count);
    for (int i = 0; i < count; ++i)
        if (routes[i].nCommand == nCommand) return routes[i].pfnApply(strReply);
    return 0;
}

uint64_t CSyncTables::GetLastQuestTick(int nTable) {
    const struMainObjectRow* row = RowOfTable(nTable);
    CUserDataObject* object = row && row->bOwnQuestTick ? DataOf(row) : nullptr;
    if (object) return object->GetLastQuestTick();
    return nTable >= 0 && nTable < SYNC_TABLE_COUNT ? m_nLastQuestTick[nTable].load() : 0;
}

void CSyncTables::SetLastQuestTick(int nTable) {
    if (nTable < 0 || nTable >= SYNC_TABLE_COUNT) return;
    m_nLastQuestTick[nTable] = GetClock()->Tick64();
    const struMainObjectRow* row = RowOfTable(nTable);
    CUserDataObject* object = row && row->bOwnQuestTick ? DataOf(row) : nullptr;
    if (object) object->SetLastQuestTick();
}

int CSyncTables::GetUserNo() {
    return g_pCommunication ? g_pCommunication->m_nLoginRetUserNo.load() : -1;
}
std::wstring CSyncTables::GetUserType() {
    return g_pUserInfo ? g_pUserInfo->GetUserInfo().userType : std::wstring();
}
int CSyncTables::GetUserGroupNo() {
    return g_pUserInfo ? g_pUserInfo->GetUserInfo().userGroupNo : 0;
}
int CSyncTables::GetUserArticleGroupNo() {
    return g_pUserInfo ? g_pUserInfo->GetUserInfo().userArticleGroupNo : 0;
}
int CSyncTables::GetUserExpUserNo() {
    return g_pUserExInfo ? g_pUserExInfo->GetUserExp().userNo : GetUserNo();
}
int CSyncTables::GetParameterCount() {
    return g_pParameter ? g_pParameter->GetCount() : 0;
}
bool CSyncTables::GetParameter(int nIndex, int& nParameterNo, int& nLocalVersion) {
    struParameter record;
    if (!g_pParameter || !g_pParameter->GetAt(nIndex, record))
        return false;
    nParameterNo = record.parameterNo;
    nLocalVersion = record.syncNo;
    return true;
}
void CSyncTables::StartUploadQueues() {
    if (g_pUserAction)
        g_pUserAction->StartDrain();
    if (g_pHealthNote)
        g_pHealthNote->StartDrain();
}
void CSyncTables::UploadEnded(int nCommand, int nNumber) {
    if (nCommand == COMMAND_USERACTIONOP_DATA && g_pUserAction)
        g_pUserAction->UploadEnded(nNumber);
    if (nCommand == COMMAND_HEALTHNOTEOP_DATA && g_pHealthNote)
        g_pHealthNote->UploadEnded(nNumber);
}
int CSyncTables::GetAssessMark() {
    return g_pAssessInfo ? AssessMarkOf(g_pAssessInfo->GetLastAssessReport()) : -1;
}
int CSyncTables::GetAssessSyncNo() {
    return g_pAssessInfo ? g_pAssessInfo->GetLastAssessReport().syncNo : -1;
}
bool CSyncTables::GetAssessReportFields(std::vector<std::wstring>& vecFields) {
    return g_pAssessInfo && AssessReportFields(g_pAssessInfo->GetLastAssessReport(), vecFields);
}
void CSyncTables::UserInfoUpFailed(const std::wstring& strMsg) {
    if (g_pUserInfo)
        g_pUserInfo->UserInfoUpFailed(strMsg);
}
int CSyncTables::MarkElementValueSynced(const std::wstring& strHealthElementID) {
    return g_pHealthResources ? g_pHealthResources->MarkElementValueSynced(strHealthElementID) : -1;
}
