// The program's server-fed tables as the dispatcher sees them: each entry
// reads a long-lived object's local version or hands it a reply. See
// SyncTables.h.
#include "server/SyncTables.h"

#include "core/Clock.h"
#include "core/MyDatabase.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthResources.h"
#include "reminders/UserOperation.h"
#include "reminders/assessInfo.h"
#include "server/Article.h"
#include "server/ArticleNavigation.h"
#include "server/CommProtocol.h"
#include "server/Communication.h"
#include "server/FocusArticle.h"
#include "server/funcOp.h"
#include "server/healthNote.h"
#include "server/lifeIndex.h"
#include "server/parameter.h"
#include "server/publicMess.h"
#include "server/realWeather.h"
#include "server/userAction.h"
#include "server/userExInfo.h"
#include "server/userGroupMess.h"
#include "server/userInfo.h"
#include "server/userMess.h"
#include "server/userTypeMess.h"
#include "server/weatherForecast.h"

namespace {

template <class T> int VersionOf(T* pObject) {
    return pObject ? pObject->GetLocalVersion() : 0;
}

template <class T> int Apply(T* pObject, const std::wstring& strReply) {
    return pObject ? pObject->BussDataProc(strReply) : -1;
}

} // namespace

int CSyncTables::GetLocalVersion(int nTable) {
    switch (nTable) {
    case SYNC_USERINFO:
        return VersionOf(g_pUserInfo);
    case SYNC_USEREXP:
        return VersionOf(g_pUserExInfo);
    case SYNC_WEATHERFORECAST:
        return VersionOf(g_pWeatherForecast);
    case SYNC_REALWEATHER:
        return VersionOf(g_pRealWeather);
    case SYNC_LIFEINDEX:
        return VersionOf(g_pLifeIndex);
    case SYNC_PUBLICMESS:
        return VersionOf(g_pPublicMess);
    case SYNC_USERTYPEMESS:
        return VersionOf(g_pUserTypeMess);
    case SYNC_USERMESS:
        return VersionOf(g_pUserMess);
    case SYNC_USERGROUPMESS:
        return VersionOf(g_pUserGroupMess);
    case SYNC_ARTICLENAVIGATION:
        return VersionOf(g_pArticleNavigation);
    case SYNC_FOCUSARTICLE:
        return VersionOf(g_pFocusArticle);
    case SYNC_ARTICLE:
        return VersionOf(g_pArticle);
    case SYNC_HEALTHELEMENTSOURCETYPE:
        return VersionOf(g_pHealthElementSourceType);
    case SYNC_HEALTHELEMENTSOURCE:
        return VersionOf(g_pHealthElementSource);
    case SYNC_DICTHEALTHELEMENT:
        return VersionOf(g_pHealthResources);
    default:
        return 0;
    }
}

int CSyncTables::ApplyReply(int nCommand, const std::wstring& strReply) {
    switch (nCommand) {
    case COMMAND_QUEST_USERINFO:
        return Apply(g_pUserInfo, strReply);
    case COMMAND_USERINFO_DATA:
        return g_pUserInfo ? g_pUserInfo->UserInfoUp_BussDataProc(strReply) : -1;
    case COMMAND_QUEST_HEALTHELEMENTVALUE:
        return g_pHealthResources ? g_pHealthResources->BussDataProc_HealthElementValue(strReply) : -1;
    case COMMAND_QUEST_USEREXPINFO:
        return Apply(g_pUserExInfo, strReply);
    case COMMAND_QUEST_PARAMETER:
        return Apply(g_pParameter, strReply);
    case COMMAND_USEROP_DATA:
        return Apply(g_pUserOperation, strReply);
    case COMMAND_QUEST_WEATHERLIVE:
        return Apply(g_pRealWeather, strReply);
    case COMMAND_QUEST_WEATHERFORECAST:
        return Apply(g_pWeatherForecast, strReply);
    case COMMAND_QUEST_LIFEINDEX:
        return Apply(g_pLifeIndex, strReply);
    case COMMAND_QUEST_PUBLICMESS:
        return Apply(g_pPublicMess, strReply);
    case COMMAND_QUEST_USERMESS:
        return Apply(g_pUserMess, strReply);
    case COMMAND_QUEST_USERTYPEMESS:
        return Apply(g_pUserTypeMess, strReply);
    case COMMAND_QUEST_USERGROUPMESS:
        return Apply(g_pUserGroupMess, strReply);
    case COMMAND_QUEST_ARTICLENAVIGATION:
        return Apply(g_pArticleNavigation, strReply);
    case COMMAND_QUEST_FOCUSARTICLE:
        return Apply(g_pFocusArticle, strReply);
    case COMMAND_QUEST_ARTICLE:
        return Apply(g_pArticle, strReply);
    case COMMAND_FUNCOP_DATA:
        return Apply(g_pFuncOp, strReply);
    case COMMAND_HEALTHNOTEOP_DATA:
        return Apply(g_pHealthNote, strReply);
    case COMMAND_USERACTIONOP_DATA:
        return Apply(g_pUserAction, strReply);
    case COMMAND_QUEST_DICTHEALTHELEMENT:
        return Apply(g_pHealthResources, strReply);
    case COMMAND_QUEST_HEALTHELEMENTSOURCE:
        return Apply(g_pHealthElementSource, strReply);
    case COMMAND_QUEST_HEALTHELEMENTSOURCETYPE:
        return Apply(g_pHealthElementSourceType, strReply);
    default:
        return 0;
    }
}

uint64_t CSyncTables::GetLastQuestTick(int nTable) {
    switch (nTable) {
    case SYNC_HEALTHELEMENTSOURCETYPE:
        if (g_pHealthElementSourceType)
            return g_pHealthElementSourceType->GetLastQuestTick();
        break;
    case SYNC_HEALTHELEMENTSOURCE:
        if (g_pHealthElementSource)
            return g_pHealthElementSource->GetLastQuestTick();
        break;
    case SYNC_DICTHEALTHELEMENT:
        if (g_pHealthResources)
            return g_pHealthResources->GetLastQuestTick();
        break;
    default:
        break;
    }
    return nTable >= 0 && nTable < SYNC_TABLE_COUNT ? m_nLastQuestTick[nTable].load() : 0;
}

void CSyncTables::SetLastQuestTick(int nTable) {
    if (nTable < 0 || nTable >= SYNC_TABLE_COUNT)
        return;
    m_nLastQuestTick[nTable] = GetClock()->Tick64();
    if (nTable == SYNC_HEALTHELEMENTSOURCETYPE && g_pHealthElementSourceType)
        g_pHealthElementSourceType->SetLastQuestTick();
    if (nTable == SYNC_HEALTHELEMENTSOURCE && g_pHealthElementSource)
        g_pHealthElementSource->SetLastQuestTick();
    if (nTable == SYNC_DICTHEALTHELEMENT && g_pHealthResources)
        g_pHealthResources->SetLastQuestTick();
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
    return GetUserNo();
}
int CSyncTables::GetParameterCount() {
    return 0;
}
bool CSyncTables::GetParameter(int, int&, int&) {
    return false;
}
int CSyncTables::GetAssessMark() {
    return -1;
}
int CSyncTables::GetAssessSyncNo() {
    return -1;
}
void CSyncTables::UserInfoUpFailed(const std::wstring& strMsg) {
    if (g_pUserInfo)
        g_pUserInfo->UserInfoUpFailed(strMsg);
}
int CSyncTables::MarkElementValueSynced(const std::wstring& strHealthElementID) {
    return g_pHealthResources ? g_pHealthResources->MarkElementValueSynced(strHealthElementID) : -1;
}
