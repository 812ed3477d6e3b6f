// The request builders of CCommunication: one per command, each formatting
// the fields of its request in the protocol's order and queueing it on the
// send-queue thread (_asyn) or performing it on the calling thread (_syn).
#include "server/Communication.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/ProcessState.h"
#include "health/HealthResources.h"
#include "server/RequestText.h"
#include "server/SocketThread.h"

namespace {
// Wide-buffer limits of the builders that carry free texts.
const int kUserInfoWideLimit = 2600;
const int kElementValueWideLimit = 1040;
const int kAssessReportWideLimit = 1040;
const size_t kAssessReportFields = 28;
const int kOpWideLimit = 520;
const int kIdleWaitMs = 3000;
} // namespace

int CCommunication::ResolveUserNo(int nUserNo, const wchar_t* pszBuilder, bool bLog) {
    if (nUserNo == -1)
        nUserNo = m_nLoginRetUserNo.load();
    if (nUserNo == -1 && bLog)
        HLOG(LOG_LEVEL_WARNING, L"%ls nUserNo == -1", pszBuilder);
    return nUserNo;
}

int CCommunication::ResolveAreaNo(int nAreaNo, const wchar_t* pszBuilder) {
    if (nAreaNo == -1)
        nAreaNo = m_nLoginRetAreaCodeNo;
    if (nAreaNo == -1)
        HLOG(LOG_LEVEL_WARNING, L"%ls nAreaNo == -1", pszBuilder);
    return nAreaNo;
}

int CCommunication::QueueRequest(int nCommand, const CRequestText& text, int nTickTable) {
    struCommContext* pContext = AllocateContext();
    if (!pContext)
        return -1;
    CSocketThread* pThread = GetSocketThread();
    if (!pThread) {
        FreeContext(pContext);
        return -1;
    }
    if (nTickTable >= 0)
        m_pTables->SetLastQuestTick(nTickTable);
    pContext->nCommand = nCommand;
    pContext->nMode = COMM_MODE_ASYN;
    if (!text.CopyTo(*pContext)) {
        FreeContext(pContext);
        return -1;
    }
    pContext->pOwner = pThread;
    return pThread->PostMsg(pContext);
}

int CCommunication::QuestTable(int nCommand, int nTickTable, int nUserNo, int nServer, int nLocal,
                               const wchar_t* pszBuilder) {
    nUserNo = ResolveUserNo(nUserNo, pszBuilder, true);
    if (nUserNo == -1)
        return -1;
    CRequestText text;
    text.Add(nUserNo).Add(nServer).Add(nLocal);
    return QueueRequest(nCommand, text, nTickTable);
}

// ---------------------------------------------------------------- heartbeat

int CCommunication::PluseCheck_asyn(int nUserNo) {
    if (m_pHost->GetMainFrameState() == 0)
        return -1;
    nUserNo = ResolveUserNo(nUserNo, L"PluseCheck_asyn", true);
    if (nUserNo == -1)
        return -1;
    std::wstring strType = m_pTables->GetUserType();
    CRequestText text;
    text.Add(nUserNo)
        .Add(strType.substr(0, 1))
        .Add(m_pTables->GetUserGroupNo())
        .Add(m_pTables->GetUserArticleGroupNo())
        .Add(m_nLoginRetAreaCodeNo)
        .Add(m_pTables->GetLocalVersion(SYNC_ARTICLE))
        .Add(m_strMacAddress)
        .Add(m_pTables->GetLocalVersion(SYNC_WEATHERFORECAST))
        .Add(m_pTables->GetLocalVersion(SYNC_REALWEATHER))
        .Add(m_pTables->GetLocalVersion(SYNC_LIFEINDEX));
    return QueueRequest(COMMAND_PLUSECHECK, text);
}

// ---------------------------------------------------------------- login, logout

int CCommunication::LoginRequest(const std::wstring& strAccount, const std::wstring& strPassword,
                                 const wchar_t* pszTag, CRequestText& text) {
    text.Add(strAccount)
        .Add(strPassword)
        .Add(m_strVersion)
        .Add(L"0")
        .Add(m_strMacAddress)
        .Add(m_strClientKey)
        .Add(L"Windows[" + std::to_wstring(g_nOSVersion) + L"]")
        .Add(pszTag);
    return 0;
}

int CCommunication::ExchangeSyn(struCommContext* pContext, bool bConnected) {
    CSocketThread* pThread = GetIdleSocketThread(kIdleWaitMs);
    if (!pThread)
        return -2;
    pContext->pOwner = pThread;
    int nResult = bConnected ? SendAndRecv(pContext) : -1;
    pThread->ReleaseClient();
    return nResult;
}

int CCommunication::UserLogin_asyn(const std::wstring& strAccount, const std::wstring& strPassword) {
    CRequestText text;
    LoginRequest(strAccount, strPassword, L"asyn", text);
    return QueueRequest(COMMAND_USERLOGIN, text);
}

int CCommunication::UserLogout_syn() {
    struCommContext* pContext = AllocateContext();
    if (!pContext)
        return -1;
    CRequestText text;
    text.Add(m_nLoginRetUserNo.load())
        .Add(m_strVersion)
        .Add(m_strMacAddress)
        .Add(m_strClientKey)
        .Add(L"Windows[" + std::to_wstring(g_nOSVersion) + L"]")
        .Add(L"note");
    pContext->nCommand = COMMAND_USERLOGOUT;
    pContext->nMode = COMM_MODE_SYN;
    int nResult = -1;
    if (text.CopyTo(*pContext))
        nResult = ExchangeSyn(pContext, m_pHost->IsConnected());
    if (nResult == -2)
        nResult = -1;
    if (nResult < 1)
        HLOG(LOG_LEVEL_WARNING, L"UserLogout_syn:[%d]", nResult);
    FreeContext(pContext);
    return nResult;
}

// ---------------------------------------------------------------- table requests

int CCommunication::QuestUserInfo_asyn(int nUserNo, int nServer, int nLocal) {
    nUserNo = ResolveUserNo(nUserNo, L"QuestUserInfo_asyn", false);
    if (nUserNo == -1)
        return -1;
    CRequestText text;
    text.Add(nUserNo).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_USERINFO, text);
}

int CCommunication::QuestUserExpInfo_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_USEREXPINFO, -1, nUserNo, nServer, nLocal, L"QuestUserExpInfo_asyn");
}

int CCommunication::QuestParameter_asyn(int nUserNo, int nParameterNo, int nServer) {
    if (nUserNo == -1)
        nUserNo = m_pTables->GetUserNo();
    if (nUserNo == -1) {
        HLOG(LOG_LEVEL_WARNING, L"QuestParameter_asyn nUserNo == -1");
        return -1;
    }
    CRequestText text;
    text.Add(nUserNo).Add(nParameterNo).Add(nServer);
    return QueueRequest(COMMAND_QUEST_PARAMETER, text);
}

int CCommunication::QuestHealthElementValue_asyn(int nUserNo) {
    nUserNo = ResolveUserNo(nUserNo, L"QuestHealthElementValue_asyn", false);
    if (nUserNo == -1)
        return -1;
    CRequestText text;
    text.Add(nUserNo);
    return QueueRequest(COMMAND_QUEST_HEALTHELEMENTVALUE, text);
}

int CCommunication::QuestWeatherLive_asyn(int nUserNo, int nAreaNo, int nServer, int nLocal) {
    nUserNo = ResolveUserNo(nUserNo, L"QuestWeatherLive_asyn", true);
    if (nUserNo == -1)
        return -1;
    nAreaNo = ResolveAreaNo(nAreaNo, L"QuestWeatherLive_asyn");
    if (nAreaNo == -1)
        return -1;
    CRequestText text;
    text.Add(nUserNo).Add(nAreaNo).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_WEATHERLIVE, text);
}

int CCommunication::QuestWeatherForecast_asyn(int nUserNo, int nAreaNo, int nServer, int nLocal) {
    nUserNo = ResolveUserNo(nUserNo, L"QuestWeatherForecast_asyn", true);
    if (nUserNo == -1)
        return -1;
    nAreaNo = ResolveAreaNo(nAreaNo, L"QuestWeatherForecast_asyn");
    if (nAreaNo == -1)
        return -1;
    CRequestText text;
    text.Add(nUserNo).Add(nAreaNo).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_WEATHERFORECAST, text);
}

int CCommunication::QuestLifeIndex_asyn(int nUserNo, int nAreaNo, int nServer, int nLocal) {
    nUserNo = ResolveUserNo(nUserNo, L"QuestLifeIndex_asyn", true);
    if (nUserNo == -1)
        return -1;
    nAreaNo = ResolveAreaNo(nAreaNo, L"QuestLifeIndex_asyn");
    if (nAreaNo == -1)
        return -1;
    CRequestText text;
    text.Add(nUserNo).Add(nAreaNo).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_LIFEINDEX, text);
}

int CCommunication::QuestPublicMess_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_PUBLICMESS, -1, nUserNo, nServer, nLocal, L"QuestPublicMess_asyn");
}

int CCommunication::QuestUserMess_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_USERMESS, -1, nUserNo, nServer, nLocal, L"QuestUserMess_asyn");
}

int CCommunication::QuestUserTypeMess_asyn(wchar_t cUserType, int nServer, int nLocal) {
    if (ResolveUserNo(-1, L"QuestUserTypeMess_asyn", true) == -1)
        return -1;
    std::wstring strType = cUserType ? std::wstring(1, cUserType) : m_pTables->GetUserType().substr(0, 1);
    CRequestText text;
    text.Add(strType).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_USERTYPEMESS, text);
}

int CCommunication::QuestUserGroupMess_asyn(int nUserGroupNo, int nServer, int nLocal) {
    if (nUserGroupNo <= 0)
        nUserGroupNo = m_pTables->GetUserGroupNo();
    CRequestText text;
    text.Add(nUserGroupNo).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_USERGROUPMESS, text);
}

int CCommunication::QuestArticleNavigation_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_ARTICLENAVIGATION, SYNC_ARTICLENAVIGATION, nUserNo, nServer, nLocal,
                      L"QuestArticleNavigation_asyn");
}

int CCommunication::QuestFocusArticle_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_FOCUSARTICLE, SYNC_FOCUSARTICLE, nUserNo, nServer, nLocal,
                      L"QuestFocusArticle_asyn");
}

int CCommunication::QuestArticle_asyn(int nUserNo, int nServer, int nLocal) {
    if (ResolveUserNo(nUserNo, L"QuestArticle_asyn", true) == -1)
        return -1;
    CRequestText text;
    text.Add(m_nLoginRetUserNo.load()).Add(m_pTables->GetUserArticleGroupNo()).Add(nServer).Add(nLocal);
    return QueueRequest(COMMAND_QUEST_ARTICLE, text, SYNC_ARTICLE);
}

int CCommunication::QuestDictHealthElement_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_DICTHEALTHELEMENT, SYNC_DICTHEALTHELEMENT, nUserNo, nServer, nLocal,
                      L"QuestDictHealthElement_asyn");
}

int CCommunication::QuestHealthElementSource_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_HEALTHELEMENTSOURCE, SYNC_HEALTHELEMENTSOURCE, nUserNo, nServer, nLocal,
                      L"QuestHealthElementSource_asyn");
}

int CCommunication::QuestHealthElementSourceType_asyn(int nUserNo, int nServer, int nLocal) {
    return QuestTable(COMMAND_QUEST_HEALTHELEMENTSOURCETYPE, SYNC_HEALTHELEMENTSOURCETYPE, nUserNo, nServer,
                      nLocal, L"QuestHealthElementSourceType_asyn");
}

// ---------------------------------------------------------------- uploads

namespace {
// An upload given as its fields: exactly nCount of them, else nothing is sent.
bool AddFields(CRequestText& text, const std::vector<std::wstring>& vecFields, size_t nCount,
               const wchar_t* pszName) {
    if (vecFields.size() != nCount) {
        HLOG(LOG_LEVEL_ERROR, L"%ls: %d fields, %d expected", pszName, (int)vecFields.size(), (int)nCount);
        return false;
    }
    for (const std::wstring& strField : vecFields)
        text.Add(strField);
    return true;
}
} // namespace

int CCommunication::UserInfoUpLoad_asyn(const std::vector<std::wstring>& vecFields) {
    CRequestText text(kUserInfoWideLimit);
    if (!AddFields(text, vecFields, 15, L"UserInfoUpLoad_asyn"))
        return -1;
    return QueueRequest(COMMAND_USERINFO_DATA, text);
}

int CCommunication::HealthNoteOpUpLoad_asyn(const std::vector<std::wstring>& vecFields) {
    CRequestText text(kOpWideLimit, REQUEST_TEXTS_PRIVATE);
    if (!AddFields(text, vecFields, 14, L"HealthNoteOpUpLoad_asyn"))
        return -1;
    return QueueRequest(COMMAND_HEALTHNOTEOP_DATA, text);
}

int CCommunication::UserActionOpUpLoad_asyn(const std::vector<std::wstring>& vecFields) {
    CRequestText text(kOpWideLimit, REQUEST_TEXTS_PRIVATE);
    if (!AddFields(text, vecFields, 11, L"UserActionOpUpLoad_asyn"))
        return -1;
    return QueueRequest(COMMAND_USERACTIONOP_DATA, text);
}

int CCommunication::FuncOpUpLoad_asyn(int nUserNo, const std::wstring& strFuncID, int nRangeValue,
                                      int nRangeOp, const std::wstring& strNote) {
    if (nUserNo == -1)
        nUserNo = m_pTables->GetUserNo();
    CRequestText text(kOpWideLimit);
    text.Add(nUserNo).Add(strFuncID).Add(nRangeValue).Add(nRangeOp).Add(strNote);
    return QueueRequest(COMMAND_FUNCOP_DATA, text);
}

int CCommunication::UploadElementValue_asyn(const struHealthElementW& record) {
    CRequestText text(kElementValueWideLimit);
    text.Add(record.userNo)
        .Add(record.healthElementID)
        .Add(record.valueNo)
        .Add(record.value)
        .Add(record.changeCycle)
        .Add(record.reDispCycle)
        .Add(record.sourceNo)
        .Add(record.valueGeneratedTime)
        .Add(record.syncFlag)
        .Add(L"");
    return QueueRequest(COMMAND_ELEMENTVALUE_DATA, text);
}

int CCommunication::UserAssessReportUpLoad_asyn() {
    std::vector<std::wstring> vecFields;
    if (!m_pTables->GetAssessReportFields(vecFields)) {
        HLOG(LOG_LEVEL_WARNING, L"UserAssessReportUpLoad_asyn: no assessment report");
        return -1;
    }
    CRequestText text(kAssessReportWideLimit);
    if (!AddFields(text, vecFields, kAssessReportFields, L"UserAssessReportUpLoad_asyn"))
        return -1;
    return QueueRequest(COMMAND_USERASSESSREPORT_DATA, text);
}
