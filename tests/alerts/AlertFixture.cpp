// The alert tests' fixture; see AlertFixture.h.
#include "tests/alerts/AlertFixture.h"

#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"

struAlertFigures CRecordingAlertLink::ReadFigures() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecEvaluations.push_back(GetCurTimeInt());
    return m_figures;
}

void CRecordingAlertLink::ShowPopup(const CScriptValue& info) {
    if (m_fnInSink)
        m_fnInSink();
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecPopups.push_back(info);
}

void CRecordingAlertLink::ShowToast(const CScriptValue& message) {
    if (m_fnInSink)
        m_fnInSink();
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecToasts.push_back(message);
}

void CRecordingAlertLink::SetFlicker(bool bFlicker) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecFlickers.push_back(bFlicker ? "on" : "off");
}

void CRecordingAlertLink::RefreshPages() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecRefreshes.push_back(GetCurTimeInt());
}

void CRecordingAlertLink::HideExpiredWindow() {
    std::lock_guard<std::mutex> lock(m_cs);
    ++m_nHides;
}

std::vector<CScriptValue> CRecordingAlertLink::Popups() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecPopups;
}

std::vector<CScriptValue> CRecordingAlertLink::Toasts() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecToasts;
}

std::vector<std::string> CRecordingAlertLink::Flickers() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecFlickers;
}

std::vector<int> CRecordingAlertLink::Refreshes() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecRefreshes;
}

std::vector<int> CRecordingAlertLink::Evaluations() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecEvaluations;
}

int CRecordingAlertLink::Hides() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_nHides;
}

void CRecordingAlertLink::Clear() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecPopups.clear();
    m_vecToasts.clear();
    m_vecFlickers.clear();
    m_vecRefreshes.clear();
    m_vecEvaluations.clear();
    m_nHides = 0;
}

void CRecordingAlertLink::SetFigures(const struAlertFigures& figures) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_figures = figures;
}

void AlertTest::SetUp() {
    SetTime(20120305, 800);
    ASSERT_TRUE(m_userDB.Open(m_folder.File(L"Nimbo10_test.db")));
    m_link.m_pList = &m_list;
    SetAlertLink(&m_link);
    m_pAlert = std::make_unique<CAlert>();
    g_pAlert = m_pAlert.get();
}

void AlertTest::TearDown() {
    if (m_pAlert)
        m_pAlert->StopThread(5000);
    g_pAlert = nullptr;
    m_pAlert.reset();
    SetAlertLink(nullptr);
    m_userDB.Close();
}

void AlertTest::SetTime(int nDate, int nHhmm, int nSecond) {
    m_clock->SetLocalTime(
        LocalTimeOf(nDate / 10000, nDate / 100 % 100, nDate % 100, nHhmm / 100, nHhmm % 100, nSecond));
}

void AlertTest::AddPart(int nAlertNo, int nNo, int nAlertMinute, const std::wstring& strMessage,
                        const std::wstring& strExtraSet) {
    Exec(L"insert into tAlertConfig (alertNo,alertType,alertLevel,alertMode,procMode,execNo,message,summary,"
         L"duraMinute,lastAlertTime,actionNo,actionRuleFlag,startDate,endDate,repeatFlag,alertMinute,status,"
         L"note)"
         L" select ?,'0',2,1,0,0,?,'s',0,'',9,'0',0,0,'0',?,'1','' "
         L"where not exists (select 1 from tAlertConfig where alertNo=?);",
         {nAlertNo, strMessage, nAlertMinute, nAlertNo});
    Exec(L"insert into tAlertConfigDetail (alertNo,no,alertType,alertLevel,alertMode,procMode,execNo,message,"
         L"summary,duraMinute,lastAlertTime,actionNo,actionRuleFlag,startDate,endDate,repeatFlag,alertMinute,"
         L"status,note) values (?,?,'0',2,1,0,0,?,'s',0,'',9,'0',0,0,'0',?,'1','');",
         {nAlertNo, nNo, strMessage, nAlertMinute});
    if (!strExtraSet.empty())
        Exec(L"update tAlertConfigDetail set " + strExtraSet + L" where alertNo=? and no=?;",
             {nAlertNo, nNo});
}

void AlertTest::AddItem(int nAlertNo, int nNo, const std::wstring& strName, const std::wstring& strOperator,
                        const std::wstring& strValue, int nDuraMinute) {
    Exec(L"insert into tAlertConfigItem (alertNo,no,itemName,itemOperator,itemValue,duraMinute) "
         L"values (?,?,?,?,?,?);",
         {nAlertNo, nNo, strName, strOperator, strValue, nDuraMinute});
}

void AlertTest::AddTimedPart(int nAlertNo, int nNo, int nAlertMinute, const std::wstring& strMessage) {
    AddPart(nAlertNo, nNo, nAlertMinute, strMessage);
    AddItem(nAlertNo, nNo, L"Time", L"=", L"");
}

void AlertTest::Load() {
    ASSERT_EQ(m_pAlert->ReadAlertFormDB(), 1);
}

void AlertTest::Evaluate() {
    ASSERT_TRUE(m_pAlert->CalcAndRefash());
}

std::vector<std::wstring> AlertTest::Today() {
    std::vector<std::wstring> lines;
    CScriptValue list = m_pAlert->GetToDayShowAlertInfo();
    for (int i = 0; i < list.Length(); ++i) {
        const CScriptValue& e = list.GetItem(i);
        lines.push_back(std::to_wstring(e.GetItem(L"alertNo").GetInt()) + L"." +
                        std::to_wstring(e.GetItem(L"no").GetInt()) + L":" +
                        std::to_wstring(e.GetItem(L"alertFlag").GetInt()) + L":" +
                        std::to_wstring(e.GetItem(L"alertComeDownMinute").GetInt()) + L":" +
                        std::to_wstring(e.GetItem(L"alertMinute").GetInt()) + L":" +
                        e.GetItem(L"message").GetString());
    }
    return lines;
}

struAlertConfigDetail AlertTest::Detail(int nAlertNo, int nNo) {
    struAlertConfigDetail d;
    EXPECT_TRUE(m_pAlert->GetDetail(nAlertNo, nNo, d));
    return d;
}

void AlertTest::Exec(const std::wstring& strSQL, const SQLParams& params) {
    ASSERT_GE(g_pMyDatabase->ExecuteSQLCommandWithReturn(strSQL, params), 0)
        << std::string(strSQL.begin(), strSQL.end());
}

int AlertTest::QueryInt(const std::wstring& strSQL, const SQLParams& params) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) != 0 || rows.empty() || rows[0].empty())
        return -12345;
    return _wtoi(rows[0][0].c_str());
}

std::wstring AlertTest::QueryText(const std::wstring& strSQL, const SQLParams& params) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) != 0 || rows.empty() || rows[0].empty())
        return L"<none>";
    return rows[0][0];
}

std::wstring MessageOf(const CScriptValue& value) {
    const CScriptValue& map = value.IsArray() ? value.GetItem(0) : value;
    return map.GetItem(L"message").GetString();
}
