// The rows of the main object table (see MainObjectTable.h), in the order
// start-up creates the objects. Each row's loading step carries its place in
// the loading order, which differs from the creation order; the step list
// and the object list that start-up runs are both read from these rows.
#include "core/MainObjectTable.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/Halvora.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthResources.h"
#include "health/UserEnv.h"
#include "reminders/Alert.h"
#include "reminders/Testing.h"
#include "reminders/UserOperation.h"
#include "reminders/assessInfo.h"
#include "server/Article.h"
#include "server/ArticleNavigation.h"
#include "server/CommProtocol.h"
#include "server/Communication.h"
#include "server/FocusArticle.h"
#include "server/SyncTables.h"
#include "server/UserDatabaseFile.h"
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
#include "ui/MainFrame.h"

#include <new>

namespace {

template <class T, T** ppObject> bool Exists() {
    return *ppObject != nullptr;
}

template <class T, T** ppObject> bool Create() {
    if (!*ppObject)
        *ppObject = new (std::nothrow) T();
    return *ppObject != nullptr;
}

template <class T, T** ppObject> CUserDataObject* DataOf() {
    return *ppObject;
}

int AreaCodeNo() {
    return g_pCommunication ? g_pCommunication->GetAreaCodeNo() : -1;
}

// The parameters' step also loads the function switches, which have no step
// of their own.
int LoadParameters() {
    int result = g_pParameter->ReadParameterFromDB();
    if (g_pFuncOp)
        g_pFuncOp->ReadFuncOpFromDB();
    return result;
}

// The main frame's step: its window started on its own thread and its page
// loaded (state 2). -1 when its thread ended without, or the page did not
// come within the limit, so that the loading stops on this step's text.
int StartMainFrame() {
    const int kWaitMs = 30000, kPollMs = 10;
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame->StartWin() != 0)
        return -1;
    uint64_t nEnd = GetClock()->Tick64() + kWaitMs;
    while (pFrame->GetWinState() != 2 && !pFrame->IsThreadEnded() && g_nRunState.load() != RUN_STATE_ENDING &&
           GetClock()->Tick64() < nEnd)
        GetClock()->SleepMs(kPollMs);
    if (pFrame->GetWinState() == 2 || g_nRunState.load() == RUN_STATE_ENDING)
        return 0;
    HLOG(LOG_LEVEL_ERROR, L"main frame [%ls] did not start", pFrame->m_strPagePath.c_str());
    return -1;
}

#define OBJECT(cls, global)                                                                                  \
    { #cls, reinterpret_cast < void**>(&global), &Create < cls, &global> }
#define LOAD(text, cls, global, call, stop)                                                                  \
    {                                                                                                        \
        text, &Exists<cls, &global>, [] { return global->call; }, stop                                       \
    }
#define NO_LOAD                                                                                              \
    { nullptr, nullptr, nullptr, LOAD_STOP_NEVER }

// A data object with its own loading step.
#define DATA_ROW(cls, global, step, text, call, stop, table, command, ownTick)                               \
    {                                                                                                        \
        OBJECT(cls, global), step, LOAD(text, cls, global, call, stop), table, command, ownTick,             \
            &DataOf<cls, &global>                                                                            \
    }

const struMainObjectRow kRows[] = {
    DATA_ROW(CUserInfo, g_pUserInfo, 0, L"加载用户基本信息", ReadUserFromDB(), LOAD_STOP_ON_ZERO,
             SYNC_USERINFO, COMMAND_QUEST_USERINFO, false),
    DATA_ROW(CUserExInfo, g_pUserExInfo, 1, L"加载用户扩展信息", ReadUserExFromDB(), LOAD_STOP_ON_ZERO,
             SYNC_USEREXP, COMMAND_QUEST_USEREXPINFO, false),
    DATA_ROW(CUserOperation, g_pUserOperation, 6, L"加载用户操作信息", StartWork(), LOAD_STOP_ON_NEGATIVE,
             NO_SYNC_TABLE, COMMAND_USEROP_DATA, false),
    DATA_ROW(CWeatherForecast, g_pWeatherForecast, 7, L"加载天气预报信息", LoadFromDB(AreaCodeNo()),
             LOAD_STOP_NEVER, SYNC_WEATHERFORECAST, COMMAND_QUEST_WEATHERFORECAST, false),
    DATA_ROW(CRealWeather, g_pRealWeather, 8, L"加载天气实况信息", LoadFromDB(AreaCodeNo()), LOAD_STOP_NEVER,
             SYNC_REALWEATHER, COMMAND_QUEST_WEATHERLIVE, false),
    DATA_ROW(CLifeIndex, g_pLifeIndex, 9, L"加载生活指数信息", LoadFromDB(AreaCodeNo()), LOAD_STOP_NEVER,
             SYNC_LIFEINDEX, COMMAND_QUEST_LIFEINDEX, false),
    DATA_ROW(CPublicMess, g_pPublicMess, 10, L"加载公共消息", LoadFromDB(), LOAD_STOP_NEVER, SYNC_PUBLICMESS,
             COMMAND_QUEST_PUBLICMESS, false),
    DATA_ROW(CUserTypeMess, g_pUserTypeMess, 11, L"加载用户分类消息", LoadFromDB(), LOAD_STOP_NEVER,
             SYNC_USERTYPEMESS, COMMAND_QUEST_USERTYPEMESS, false),
    DATA_ROW(CUserGroupMess, g_pUserGroupMess, 12, L"加载用户组消息", LoadFromDB(), LOAD_STOP_NEVER,
             SYNC_USERGROUPMESS, COMMAND_QUEST_USERGROUPMESS, false),
    DATA_ROW(CUserMess, g_pUserMess, 13, L"加载用户消息", LoadFromDB(), LOAD_STOP_NEVER, SYNC_USERMESS,
             COMMAND_QUEST_USERMESS, false),
    DATA_ROW(CUserEnv, g_pUserEnv, 16, L"加载用户环境信息", LoadFromDB(), LOAD_STOP_ON_NEGATIVE,
             NO_SYNC_TABLE, 0, false),
    DATA_ROW(CAssessInfo, g_pAssessInfo, 17, L"加载评估信息", LoadFromDB(), LOAD_STOP_ON_ZERO, NO_SYNC_TABLE,
             0, false),
    DATA_ROW(CArticleNavigation, g_pArticleNavigation, 18, L"加载资讯导航信息", LoadFromDB(), LOAD_STOP_NEVER,
             SYNC_ARTICLENAVIGATION, COMMAND_QUEST_ARTICLENAVIGATION, true),
    DATA_ROW(CFocusArticle, g_pFocusArticle, 19, L"加载今日资讯信息", LoadFromDB(), LOAD_STOP_NEVER,
             SYNC_FOCUSARTICLE, COMMAND_QUEST_FOCUSARTICLE, true),
    DATA_ROW(CArticle, g_pArticle, 20, L"加载资讯订阅信息", LoadFromDB(), LOAD_STOP_NEVER, SYNC_ARTICLE,
             COMMAND_QUEST_ARTICLE, true),
    {OBJECT(CParameter, g_pParameter),
     21,
     {L"加载系统参数信息", &Exists<CParameter, &g_pParameter>, &LoadParameters, LOAD_STOP_ON_ZERO},
     NO_SYNC_TABLE,
     COMMAND_QUEST_PARAMETER,
     false,
     &DataOf<CParameter, &g_pParameter>},
    {OBJECT(CFuncOp, g_pFuncOp), NO_LOAD_STEP, NO_LOAD, NO_SYNC_TABLE, COMMAND_FUNCOP_DATA, false,
     &DataOf<CFuncOp, &g_pFuncOp>},
    DATA_ROW(CUserAction, g_pUserAction, 22, L"加载用户活动信息", LoadFromDB(), LOAD_STOP_NEVER,
             NO_SYNC_TABLE, COMMAND_USERACTIONOP_DATA, false),
    DATA_ROW(CHealthNote, g_pHealthNote, 23, L"加载健康笔记信息", LoadFromDB(), LOAD_STOP_NEVER,
             NO_SYNC_TABLE, COMMAND_HEALTHNOTEOP_DATA, false),
    DATA_ROW(CAlert, g_pAlert, 14, L"加载提醒信息", StartWork(), LOAD_STOP_ON_ZERO, NO_SYNC_TABLE, 0, false),
    DATA_ROW(CTesting, g_pTesting, 15, L"加载提醒信息222", StartWork(), LOAD_STOP_ON_ZERO, NO_SYNC_TABLE, 0,
             false),
    DATA_ROW(CHealthElementSourceType, g_pHealthElementSourceType, 2, L"加载健康来源类型信息", LoadFromDB(),
             LOAD_STOP_ON_NEGATIVE, SYNC_HEALTHELEMENTSOURCETYPE, COMMAND_QUEST_HEALTHELEMENTSOURCETYPE,
             true),
    DATA_ROW(CHealthElementSource, g_pHealthElementSource, 3, L"加载健康来源信息", LoadFromDB(),
             LOAD_STOP_ON_NEGATIVE, SYNC_HEALTHELEMENTSOURCE, COMMAND_QUEST_HEALTHELEMENTSOURCE, true),
    DATA_ROW(CHealthElementType, g_pHealthElementType, 4, L"加载健康元素类型信息", LoadFromDB(),
             LOAD_STOP_ON_NEGATIVE, NO_SYNC_TABLE, 0, false),
    DATA_ROW(CHealthResources, g_pHealthResources, 5, L"加载健康元素信息", LoadFromDB(),
             LOAD_STOP_ON_NEGATIVE, SYNC_DICTHEALTHELEMENT, COMMAND_QUEST_DICTHEALTHELEMENT, true),
    {OBJECT(CMainFrame, g_pMainFrame),
     24,
     {L"加载主界面框架", &Exists<CMainFrame, &g_pMainFrame>, &StartMainFrame, LOAD_STOP_ON_NEGATIVE},
     NO_SYNC_TABLE,
     0,
     false,
     nullptr},
};

int ApplyUserInfoUp(const std::wstring& strReply) {
    return g_pUserInfo ? g_pUserInfo->UserInfoUp_BussDataProc(strReply) : -1;
}

// The element values; once applied they complete a first login's work.
int ApplyHealthElementValue(const std::wstring& strReply) {
    if (!g_pHealthResources)
        return -1;
    int nResult = g_pHealthResources->BussDataProc_HealthElementValue(strReply);
    if (nResult >= 0)
        CUserDatabaseFile::OnElementValuesApplied();
    return nResult;
}

const struReplyRoute kExtraRoutes[] = {
    {COMMAND_USERINFO_DATA, &ApplyUserInfoUp},
    {COMMAND_QUEST_HEALTHELEMENTVALUE, &ApplyHealthElementValue},
};

} // namespace

const struMainObjectRow* GetMainObjectTable(int& nCount) {
    nCount = sizeof kRows / sizeof kRows[0];
    return kRows;
}

const struReplyRoute* GetExtraReplyRoutes(int& nCount) {
    nCount = sizeof kExtraRoutes / sizeof kExtraRoutes[0];
    return kExtraRoutes;
}
