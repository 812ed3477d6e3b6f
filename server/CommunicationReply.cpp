// The reply dispatcher of CCommunication: every good reply to a queued
// request arrives here on the send-queue thread, becomes wide text and goes
// to the class that owns its data. The heartbeat reply carries the server's
// version of every synchronised table; a request is queued for each table
// that is behind, and again after a reply while the table is still behind
// and that reply moved its local version on (a reply that changes nothing
// never loops).
#include "server/Communication.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/TextToInt.h"
#include "core/global.h"

#include <algorithm>
#include <cwchar>

namespace {

const int kQuestIntervalMs = 10000;

// Field n (from 1) of the reply's first record.
std::wstring FieldOf(const std::wstring& strReply, int n) {
    return GetValue(GetValue(strReply, 1, RECORD_SEPARATOR, COMM_MAX_FRAME + 1), n, FIELD_SEPARATOR);
}

int IntFieldOf(const std::wstring& strReply, int n) {
    return TextToInt(FieldOf(strReply, n));
}

std::wstring ToWide(const char* pszText) {
    int n = MultiByteToWideChar(CP_ACP, 0, pszText, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, pszText, -1, &out[0], n);
    out.resize(n - 1);
    return out;
}

// The tables whose replies may be asked again, with the heartbeat field that
// holds the server's version.
struct struReAskRule {
    int nCommand;
    int nTable;
    int nServerField;
};
const struReAskRule kReAskRules[] = {
    {COMMAND_QUEST_PUBLICMESS, SYNC_PUBLICMESS, 7},
    {COMMAND_QUEST_USERMESS, SYNC_USERMESS, 9},
    {COMMAND_QUEST_USERTYPEMESS, SYNC_USERTYPEMESS, 8},
    {COMMAND_QUEST_USERGROUPMESS, SYNC_USERGROUPMESS, 10},
    {COMMAND_QUEST_ARTICLENAVIGATION, SYNC_ARTICLENAVIGATION, 11},
    {COMMAND_QUEST_FOCUSARTICLE, SYNC_FOCUSARTICLE, 12},
    {COMMAND_QUEST_ARTICLE, SYNC_ARTICLE, 13},
    {COMMAND_QUEST_DICTHEALTHELEMENT, SYNC_DICTHEALTHELEMENT, 20},
    {COMMAND_QUEST_HEALTHELEMENTSOURCE, SYNC_HEALTHELEMENTSOURCE, 19},
    {COMMAND_QUEST_HEALTHELEMENTSOURCETYPE, SYNC_HEALTHELEMENTSOURCETYPE, 17},
};

} // namespace

int CCommunication::GetServerVersion(int nField) const {
    return nField >= PLUSE_FIELD_FIRST && nField <= PLUSE_FIELD_LAST ? m_nServerVersion[nField].load() : 0;
}

int CCommunication::BussProc(struCommContext* pContext) {
    const char* pszText = pContext->ReplyText();
    if (pContext->nReplyLen <= COMM_HEAD_LEN || pszText[0] == '\0')
        return 0;
    std::wstring strReply = ToWide(pszText);
    int nCommand = GetCommHead(pContext->szReply).nCommand;
    switch (nCommand) {
    case COMMAND_PLUSECHECK:
        return PluseCheckBussProc(strReply);
    case COMMAND_USERLOGIN:
        return LoginBussProc(strReply, 2);
    case COMMAND_USERLOGOUT:
        return 0;
    case COMMAND_USERASSESSREPORT_DATA:
        return AssessReportBussProc(strReply);
    case COMMAND_ELEMENTVALUE_DATA:
        return ElementValueBussProc(strReply);
    default:
        break;
    }
    for (const struReAskRule& rule : kReAskRules) {
        if (rule.nCommand != nCommand)
            continue;
        int nBefore = m_pTables->GetLocalVersion(rule.nTable);
        int nRet = m_pTables->ApplyReply(nCommand, strReply);
        int nAfter = m_pTables->GetLocalVersion(rule.nTable);
        int nServer = GetServerVersion(rule.nServerField);
        if (nCommand == COMMAND_QUEST_HEALTHELEMENTSOURCE)
            HLOG(LOG_LEVEL_MESSAGE, L"nRet[%d] = g_pHealthElementSource->BussDataProc[%d][%d]", nRet, nAfter,
                 nServer);
        if (nRet >= 0 && nAfter > nBefore && nAfter < nServer) {
            if (nCommand == COMMAND_QUEST_HEALTHELEMENTSOURCE)
                HLOG(LOG_LEVEL_MESSAGE, L"连续发起QuestHealthElementSource_asyn[%d][%d]", nAfter, nServer);
            ReAsk(rule.nTable);
        }
        return nRet;
    }
    return m_pTables->ApplyReply(nCommand, strReply);
}

void CCommunication::ReAsk(int nTable) {
    int nServer = 0;
    for (const struReAskRule& rule : kReAskRules)
        if (rule.nTable == nTable)
            nServer = GetServerVersion(rule.nServerField);
    int nLocal = m_pTables->GetLocalVersion(nTable);
    switch (nTable) {
    case SYNC_PUBLICMESS:
        QuestPublicMess_asyn(-1, nServer, nLocal);
        break;
    case SYNC_USERMESS:
        QuestUserMess_asyn(-1, nServer, nLocal);
        break;
    case SYNC_USERTYPEMESS:
        QuestUserTypeMess_asyn(0, nServer, nLocal);
        break;
    case SYNC_USERGROUPMESS:
        QuestUserGroupMess_asyn(0, nServer, nLocal);
        break;
    case SYNC_ARTICLENAVIGATION:
        QuestArticleNavigation_asyn(-1, nServer, nLocal);
        break;
    case SYNC_FOCUSARTICLE:
        QuestFocusArticle_asyn(-1, nServer, nLocal);
        break;
    case SYNC_ARTICLE:
        QuestArticle_asyn(-1, nServer, nLocal);
        break;
    case SYNC_DICTHEALTHELEMENT:
        QuestDictHealthElement_asyn(-1, nServer, nLocal);
        break;
    case SYNC_HEALTHELEMENTSOURCE:
        QuestHealthElementSource_asyn(-1, nServer, nLocal);
        break;
    case SYNC_HEALTHELEMENTSOURCETYPE:
        QuestHealthElementSourceType_asyn(-1, nServer, nLocal);
        break;
    default:
        break;
    }
}

bool CCommunication::QuestDue(int nTable) const {
    return GetClock()->Tick64() - m_pTables->GetLastQuestTick(nTable) >
           static_cast<uint64_t>(kQuestIntervalMs);
}

int CCommunication::PluseCheckBussProc(const std::wstring& strReply) {
    int nCode = IntFieldOf(strReply, 1);
    if (nCode < 0) {
        if (nCode == -1 || nCode == -2)
            UserLogin_asyn(GetLoginAccount(), GetLoginPassword());
        if (nCode == -4)
            m_pHost->EndForUpdate(m_strUpdateHtml);
        return 0;
    }
    std::vector<int> vecVersions(PLUSE_FIELD_LAST + 1, 0);
    for (int n = PLUSE_FIELD_FIRST; n <= PLUSE_FIELD_LAST; ++n) {
        vecVersions[n] = IntFieldOf(strReply, n);
        m_nServerVersion[n] = vecVersions[n];
    }
    PluseCheckTables(vecVersions, strReply);
    m_pTables->StartUploadQueues();
    return 0;
}

void CCommunication::PluseCheckTables(const std::vector<int>& v, const std::wstring& strReply) {
    CSyncTables& t = *m_pTables;
    if (v[2] != t.GetLocalVersion(SYNC_USERINFO))
        QuestUserInfo_asyn(m_nLoginRetUserNo.load(), v[2], t.GetLocalVersion(SYNC_USERINFO));
    if (v[3] >= 1 && v[3] != t.GetLocalVersion(SYNC_USEREXP))
        QuestUserExpInfo_asyn(t.GetUserExpUserNo(), v[3], t.GetLocalVersion(SYNC_USEREXP));
    if (v[4] >= 0 && v[4] != t.GetLocalVersion(SYNC_WEATHERFORECAST))
        QuestWeatherForecast_asyn(-1, -1, v[4], t.GetLocalVersion(SYNC_WEATHERFORECAST));
    if (v[5] >= 0 && v[5] != t.GetLocalVersion(SYNC_REALWEATHER))
        QuestWeatherLive_asyn(-1, -1, v[5], t.GetLocalVersion(SYNC_REALWEATHER));
    if (v[6] >= 0 && v[6] != t.GetLocalVersion(SYNC_LIFEINDEX))
        QuestLifeIndex_asyn(-1, -1, v[6], t.GetLocalVersion(SYNC_LIFEINDEX));
    if (m_pHost->GetMainFrameState() != 0) {
        if (v[7] >= 1 && v[7] > t.GetLocalVersion(SYNC_PUBLICMESS))
            QuestPublicMess_asyn(-1, v[7], t.GetLocalVersion(SYNC_PUBLICMESS));
        if (v[8] >= 1 && v[8] > t.GetLocalVersion(SYNC_USERTYPEMESS))
            QuestUserTypeMess_asyn(0, v[8], t.GetLocalVersion(SYNC_USERTYPEMESS));
        if (v[9] >= 1 && v[9] > t.GetLocalVersion(SYNC_USERMESS))
            QuestUserMess_asyn(-1, v[9], t.GetLocalVersion(SYNC_USERMESS));
        if (v[10] >= 1 && v[10] > t.GetLocalVersion(SYNC_USERGROUPMESS))
            QuestUserGroupMess_asyn(0, v[10], t.GetLocalVersion(SYNC_USERGROUPMESS));
    }
    if (m_pHost->GetMainFrameState() != 0) {
        if (v[11] >= 1 && v[11] > t.GetLocalVersion(SYNC_ARTICLENAVIGATION) &&
            QuestDue(SYNC_ARTICLENAVIGATION))
            QuestArticleNavigation_asyn(-1, v[11], t.GetLocalVersion(SYNC_ARTICLENAVIGATION));
        if (v[12] >= 1 && v[12] > t.GetLocalVersion(SYNC_FOCUSARTICLE) && QuestDue(SYNC_FOCUSARTICLE))
            QuestFocusArticle_asyn(-1, v[12], t.GetLocalVersion(SYNC_FOCUSARTICLE));
        if (v[13] >= 1 && v[13] > t.GetLocalVersion(SYNC_ARTICLE) && QuestDue(SYNC_ARTICLE))
            QuestArticle_asyn(-1, v[13], t.GetLocalVersion(SYNC_ARTICLE));
    }
    if (v[16] != -1 && v[16] < t.GetAssessMark())
        UserAssessReportUpLoad_asyn();
    int nLocal = t.GetLocalVersion(SYNC_DICTHEALTHELEMENT);
    if (v[20] >= 1 && v[20] > nLocal && QuestDue(SYNC_DICTHEALTHELEMENT))
        QuestDictHealthElement_asyn(-1, v[20], nLocal);
    nLocal = t.GetLocalVersion(SYNC_HEALTHELEMENTSOURCETYPE);
    if (v[17] >= 1 && v[17] > nLocal && QuestDue(SYNC_HEALTHELEMENTSOURCETYPE)) {
        HLOG(LOG_LEVEL_MESSAGE, L"心跳发起QuestHealthElementSourceType_asyn[%d][%d]", nLocal, v[17]);
        QuestHealthElementSourceType_asyn(-1, v[17], nLocal);
    }
    nLocal = t.GetLocalVersion(SYNC_HEALTHELEMENTSOURCE);
    if (v[19] >= 1 && v[19] > nLocal && QuestDue(SYNC_HEALTHELEMENTSOURCE)) {
        HLOG(LOG_LEVEL_MESSAGE, L"心跳发起QuestHealthElementSource_asyn[%d][%d]", nLocal, v[19]);
        QuestHealthElementSource_asyn(-1, v[19], nLocal);
    }
    // The count comes from the peer: never more entries than the parameters hold.
    int nCount = std::min(IntFieldOf(strReply, PLUSE_FIELD_PARAM_COUNT), t.GetParameterCount());
    for (int i = 0; i < nCount; ++i) {
        int nParameterNo = 0, nParamLocal = 0;
        int nVersion = IntFieldOf(strReply, PLUSE_FIELD_PARAM_COUNT + 1 + i);
        if (t.GetParameter(i, nParameterNo, nParamLocal) && nVersion >= 1 && nVersion > nParamLocal)
            QuestParameter_asyn(-1, nParameterNo, nVersion);
    }
}

int CCommunication::AssessReportBussProc(const std::wstring& strReply) {
    int nCode = IntFieldOf(strReply, 1);
    if (nCode != 0) {
        HLOG(LOG_LEVEL_WARNING, L"COMMAND_USERASSESSREPORT_DATA retun %d:[%ls]", nCode, strReply.c_str());
        return nCode;
    }
    int nServerMark = IntFieldOf(strReply, 4);
    if (nServerMark >= 1 && nServerMark < m_pTables->GetAssessSyncNo())
        UserAssessReportUpLoad_asyn();
    return 0;
}

int CCommunication::ElementValueBussProc(const std::wstring& strReply) {
    if (IntFieldOf(strReply, 1) == 0)
        m_pTables->MarkElementValueSynced(FieldOf(strReply, 4));
    return 0;
}
