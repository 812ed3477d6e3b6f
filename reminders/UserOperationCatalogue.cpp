// The computer-use monitor's application catalogue and day record: the type
// catalogue (tAppType) and the program catalogue (tApplication), the shares
// and type sums of the day, the ranking of the six most used programs, the
// restore of a stored day, the classification a 4241 reply sends and the
// rows of the pie chart. The tables are read and written with the monitor's
// lock released; memory changes under it (see UserOperation.h).
#include "reminders/UserOperation.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/ServerRecord.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "reminders/UserOpDataColumns.h"
#include "reminders/UserOpLink.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace {

const wchar_t kOtherTypeName[] = L"其他软件";
const wchar_t kAppListSeparator = L'|';
enum { APP_ENTRY_FIELDS = 4 };

const wchar_t kSelectAppTypes[] =
    L"select appType, appTypeName, ratio, status, note from tAppType where status = '1' order by appType;";
const wchar_t kSelectAppFileType[] = L"select appType from tApplication where appFile=?;";
const wchar_t kAppFileCondition[] = L"where appFile=?";
const wchar_t kAppTypeCondition[] = L"where appType=?";
const wchar_t kInsertApplication[] =
    L"insert into tApplication (appFile,appPath,appName,appType,note,modifyTime) "
    L"values (?,?,?,?,?,datetime('now','localtime'));";
const wchar_t kUpdateApplication[] = L"update tApplication set appPath=?,appName=?,appType=?,note=?,"
                                     L"modifyTime=datetime('now','localtime') where appFile=?;";
const wchar_t kInsertAppType[] = L"insert into tAppType (appType,appTypeName,ratio,note,modifyTime) "
                                 L"values (?,?,?,?,datetime('now','localtime'));";
const wchar_t kUpdateAppType[] = L"update tAppType set appTypeName=?,ratio=?,note=?,"
                                 L"modifyTime=datetime('now','localtime') where appType=?;";
const wchar_t kDeleteAppType[] = L"delete from tAppType where appType=?;";

int PercentOf(uint64_t nPart, uint64_t nWhole) {
    return nWhole == 0 ? 0 : static_cast<int>(static_cast<double>(nPart) / nWhole * 100 + 0.5);
}

// Runs one catalogue statement as a batch of one; a failure is logged.
int ExecCatalogueStatement(const struSQLStatement& statement) {
    int nResult = g_pMyDatabase ? g_pMyDatabase->ExecSQLSet({statement}) : -1;
    if (nResult < 0)
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statement.strSQL.c_str());
    return nResult;
}

} // namespace

// ---------------------------------------------------------------- catalogue

int CUserOperation::ReadAppTypeFromDB() {
    SQLResultTable table;
    if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(kSelectAppTypes, table) < 0) {
        std::lock_guard<std::mutex> lock(m_cs);
        m_mapAppType.clear();
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_cs);
    m_mapAppType.clear();
    for (const auto& row : table) {
        if (row.size() < 3)
            continue;
        struAppType type;
        type.appType = TextToInt(row[0]);
        type.appTypeName = row[1];
        type.ratio = TextToInt(row[2]);
        m_mapAppType.emplace(type.appType, type);
    }
    return static_cast<int>(m_mapAppType.size());
}

int CUserOperation::GetAppTypeByAppFile(std::wstring strFileName) {
    SQLResultTable table;
    if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(kSelectAppFileType, table, {strFileName}) < 0)
        return APP_TYPE_OTHER;
    return table.empty() || table.back().empty() ? APP_TYPE_OTHER : TextToInt(table.back()[0]);
}

std::wstring CUserOperation::GetAppTypeName(int nAppType) {
    std::lock_guard<std::mutex> lock(m_cs);
    return AppTypeNameLocked(nAppType);
}

std::wstring CUserOperation::AppTypeNameLocked(int nAppType) const {
    if (nAppType == APP_TYPE_OTHER)
        return kOtherTypeName;
    auto it = m_mapAppType.find(nAppType);
    return it == m_mapAppType.end() ? std::wstring() : it->second.appTypeName;
}

int CUserOperation::SplitAppPath(const std::wstring& strPath, std::wstring& strFolder,
                                 std::wstring& strFileName) {
    if (strPath.empty())
        return 0;
    size_t nSlash = strPath.rfind(L'\\');
    if (nSlash == std::wstring::npos) {
        strFolder.clear();
        strFileName = strPath;
    } else {
        strFolder = strPath.substr(0, nSlash + 1);
        strFileName = strPath.substr(nSlash + 1);
    }
    return 0;
}

// ---------------------------------------------------------------- shares and ranking

void CUserOperation::CalcAppTypeUse(std::vector<const PROCESSINFO*>* pRanking) {
    for (auto& entry : m_mapAppTypeUse) {
        entry.second.useMs = 0;
        entry.second.useSecond = 0;
        entry.second.usePercent = 0;
    }
    for (auto& entry : m_mapProcessInfo) {
        PROCESSINFO& info = entry.second;
        info.usePercent = PercentOf(info.useMs, m_dwMskbUseMs);
        if (pRanking)
            pRanking->push_back(&info);
        auto it = m_mapAppTypeUse.find(info.appType);
        if (it != m_mapAppTypeUse.end()) {
            it->second.useMs += info.useMs;
            it->second.useSecond = UserOpSeconds(it->second.useMs);
            it->second.usePercent = PercentOf(it->second.useMs, m_dwMskbUseMs);
            continue;
        }
        try {
            struAppTypeUse use;
            use.appType = info.appType;
            use.appTypeName = AppTypeNameLocked(info.appType);
            use.useMs = info.useMs;
            use.useSecond = UserOpSeconds(info.useMs);
            use.usePercent = info.usePercent;
            m_mapAppTypeUse.emplace(use.appType, use);
        } catch (const std::bad_alloc&) {
            HLOG(LOG_LEVEL_ERROR, L"new struAppTypeUse fail!!!");
        }
    }
    // Most used first; among equal times the later path (added later) first.
    if (pRanking) {
        std::stable_sort(pRanking->begin(), pRanking->end(),
                         [](const PROCESSINFO* a, const PROCESSINFO* b) { return a->useMs < b->useMs; });
        std::reverse(pRanking->begin(), pRanking->end());
    }
}

// Programs beyond the ranking's end leave their entries as they were.
void CUserOperation::FillTopSixLocked(const std::vector<const PROCESSINFO*>& ranking) {
    for (size_t i = 0; i < ranking.size() && i < USEROP_TOP_PROGRAMS; ++i) {
        const struUserOpProgramFields& f = UserOpProgramFields(static_cast<int>(i));
        m_UserOpData.*f.pName = ranking[i]->fullName;
        m_UserOpData.*f.pFileName = ranking[i]->fileName;
        m_UserOpData.*f.pType = ranking[i]->appType;
        m_UserOpData.*f.pUseSecond = UserOpSeconds(ranking[i]->useMs);
        m_UserOpData.*f.pUsePercent = ranking[i]->usePercent;
    }
}

// ---------------------------------------------------------------- the stored day

int CUserOperation::ReadLastUserOperation() {
    struUserOpData key = GetUserOpData();
    static const std::wstring s_sql = L"select " + UserOpDataColumns().NameList(COLUMN_TABLE) +
                                      L" from tUserOpData where userNo=? and recDate=?;";
    SQLResultTable table;
    int nRead =
        g_pMyDatabase ? g_pMyDatabase->SelectTableWithReturn(s_sql, table, {key.userNo, key.recDate}) : -1;
    if (nRead < 0)
        return nRead;
    std::lock_guard<std::mutex> lock(m_cs);
    int nResult = 0;
    if (!table.empty()) {
        struUserOpData stored = m_UserOpData;
        UserOpDataColumns().ReadRow(stored, table[0], COLUMN_TABLE);
        try {
            RestoreLocked(stored);
        } catch (const std::bad_alloc&) {
            HLOG(LOG_LEVEL_ERROR, L"new PROCESSINFO fail!!!");
            nResult = -1;
        }
    }
    CalcAppTypeUse(nullptr);
    return nResult;
}

// The restored day knows its six ranked programs; the time of the others
// stays in the totals only.
void CUserOperation::RestoreLocked(const struUserOpData& stored) {
    UserOpDataColumns().Copy(stored, m_UserOpData, COLUMN_UPDATE);
    m_UserOpData.modifyTime = stored.modifyTime;
    m_UserOpData.baseComputerUseSecond = m_UserOpData.computerUseSecond;
    m_nClockTick = GetClock()->Tick64();
    m_nClockRunMs = 0;
    m_dwComputerUseMs = static_cast<uint64_t>(std::max(0, m_UserOpData.baseComputerUseSecond)) * 1000;
    m_dwMskbUseMs = static_cast<uint64_t>(std::max(0, m_UserOpData.mskbUseSecond)) * 1000;
    m_nBrowerUseMs = static_cast<uint64_t>(std::max(0, m_UserOpData.browerUseSecond)) * 1000;
    UpdateFiguresLocked();
    for (int i = 0; i < USEROP_TOP_PROGRAMS; ++i) {
        const struUserOpProgramFields& f = UserOpProgramFields(i);
        const std::wstring& strName = m_UserOpData.*f.pName;
        if (strName.empty())
            continue;
        PROCESSINFO info;
        info.fullName = strName;
        info.fileName = strName;
        std::wstring strFolder;
        SplitAppPath(strName, strFolder, info.fileName);
        info.appType = m_UserOpData.*f.pType;
        info.useMs = static_cast<uint64_t>(std::max(0, m_UserOpData.*f.pUseSecond)) * 1000;
        info.usePercent = m_UserOpData.*f.pUsePercent;
        if (!m_mapProcessInfo.emplace(strName, info).second)
            HLOG(LOG_LEVEL_ERROR, L"m_mapProcessInfo.insert[%ls] fail!!!", strName.c_str());
    }
}

// ---------------------------------------------------------------- catalogue writers

int CUserOperation::WriteApplicationToDB(const std::wstring& strOpCode, const std::wstring& strAppFile,
                                         const std::wstring& strAppPath, const std::wstring& strAppName,
                                         int nAppType, const std::wstring& strNote) {
    int nCount =
        g_pMyDatabase ? g_pMyDatabase->ReadRecordCount(L"tApplication", kAppFileCondition, {strAppFile}) : -1;
    if (nCount < 0) {
        HLOG(LOG_LEVEL_ERROR, L"tApplication ReadRecordCount error [%ls][%d]", kAppFileCondition, nCount);
        return nCount;
    }
    if (strOpCode != L"0" && strOpCode != L"1") {
        HLOG(LOG_LEVEL_ERROR, L"WriteApplicationToDB:无效的opCode值[%ls]", strOpCode.c_str());
        return 0;
    }
    if (ChooseServerRecordOp(strOpCode, nCount > 0) == SERVER_OP_INSERT)
        return ExecCatalogueStatement(
            {kInsertApplication, {strAppFile, strAppPath, strAppName, nAppType, strNote}});
    return ExecCatalogueStatement(
        {kUpdateApplication, {strAppPath, strAppName, nAppType, strNote, strAppFile}});
}

int CUserOperation::WriteAppTypeToDB(const std::wstring& strOpCode, int nAppType,
                                     const std::wstring& strAppTypeName, int nRatio,
                                     const std::wstring& strNote) {
    int nCount =
        g_pMyDatabase ? g_pMyDatabase->ReadRecordCount(L"tAppType", kAppTypeCondition, {nAppType}) : -1;
    if (nCount < 0) {
        HLOG(LOG_LEVEL_ERROR, L"tAppType ReadRecordCount error [%ls][%d]", kAppTypeCondition, nCount);
        return nCount;
    }
    switch (ChooseServerRecordOp(strOpCode, nCount > 0)) {
    case SERVER_OP_INSERT:
        return ExecCatalogueStatement({kInsertAppType, {nAppType, strAppTypeName, nRatio, strNote}});
    case SERVER_OP_UPDATE:
        return ExecCatalogueStatement({kUpdateAppType, {strAppTypeName, nRatio, strNote, nAppType}});
    case SERVER_OP_DELETE:
        return ExecCatalogueStatement({kDeleteAppType, {nAppType}});
    case SERVER_OP_NONE:
        return 0;
    case SERVER_OP_INVALID:
        break;
    }
    HLOG(LOG_LEVEL_ERROR, L"WriteAppTypeToDB:无效的opCode值[%ls]", strOpCode.c_str());
    return 0;
}

// ---------------------------------------------------------------- the reply's classification

// Only the entries the list holds are applied, whatever count the reply
// names; an unfinished last entry is left out.
void CUserOperation::ApplyAppList(const std::wstring& strList) {
    if (strList.empty())
        return;
    const int nLimit = static_cast<int>(strList.size()) + 1;
    const int nFields = static_cast<int>(std::count(strList.begin(), strList.end(), kAppListSeparator)) + 1;
    for (int i = 0; i < nFields / APP_ENTRY_FIELDS; ++i) {
        GetClock()->SleepMs(1);
        int n = i * APP_ENTRY_FIELDS;
        std::wstring strPath = GetValue(strList, n + 1, kAppListSeparator, nLimit);
        int nType = TextToInt(GetValue(strList, n + 2, kAppListSeparator, nLimit));
        std::wstring strName = GetValue(strList, n + 3, kAppListSeparator, nLimit);
        int nRatio = TextToInt(GetValue(strList, n + 4, kAppListSeparator, nLimit));
        ApplyAppEntry(strPath, nType, strName, nRatio);
    }
}

void CUserOperation::ApplyAppEntry(const std::wstring& strPath, int nAppType, const std::wstring& strName,
                                   int nRatio) {
    if (nAppType == APP_TYPE_OTHER)
        return;
    if (nAppType < 0) {
        // A withdrawn type; the programs keep theirs.
        bool bKnown;
        {
            std::lock_guard<std::mutex> lock(m_cs);
            bKnown = m_mapAppType.erase(-nAppType) > 0;
        }
        if (bKnown)
            WriteAppTypeToDB(L"2", -nAppType, strName, nRatio, L"");
        return;
    }
    const wchar_t* szOpCode = nullptr;
    const wchar_t* szNote = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        auto it = m_mapAppType.find(nAppType);
        if (it == m_mapAppType.end()) {
            m_mapAppType[nAppType] = struAppType{nAppType, strName, nRatio};
            szOpCode = L"0";
            szNote = L"新增";
        } else if (it->second.appTypeName != strName || it->second.ratio != nRatio) {
            it->second.appTypeName = strName;
            it->second.ratio = nRatio;
            szOpCode = L"1";
            szNote = L"更新";
        }
    }
    if (szOpCode)
        WriteAppTypeToDB(szOpCode, nAppType, strName, nRatio, szNote);
    ApplyProgramType(strPath, nAppType);
}

// Only programs used today get a catalogue row.
void CUserOperation::ApplyProgramType(const std::wstring& strPath, int nAppType) {
    std::wstring strKey = strPath;
    LowerPathAtoZ(strKey);
    const wchar_t* szOpCode = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        auto it = m_mapProcessInfo.find(strKey);
        if (it == m_mapProcessInfo.end() || it->second.appType == nAppType)
            return;
        PROCESSINFO& info = it->second;
        szOpCode = info.appType == APP_TYPE_OTHER ? L"0" : L"1";
        if (info.appType == APP_TYPE_BROWSER)
            m_nBrowerUseMs = m_nBrowerUseMs > info.useMs ? m_nBrowerUseMs - info.useMs : 0;
        info.appType = nAppType;
        if (nAppType == APP_TYPE_BROWSER)
            m_nBrowerUseMs = std::min(m_nBrowerUseMs + info.useMs, m_dwMskbUseMs);
    }
    std::wstring strFolder, strFileName = strPath;
    SplitAppPath(strPath, strFolder, strFileName);
    WriteApplicationToDB(szOpCode, strFileName, strFolder, strPath, nAppType,
                         szOpCode[0] == L'0' ? L"新增" : L"更新");
}

// ---------------------------------------------------------------- pie chart

int CUserOperation::MakeUserOpGraphData() {
    CUserOpLink* pLink = GetUserOpLink();
    if (!pLink->IsChartShown())
        return 0;
    std::vector<std::vector<std::wstring>> rows;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        if (m_mapAppTypeUse.empty())
            return 0;
        for (const auto& entry : m_mapAppTypeUse) {
            const struAppTypeUse& use = entry.second;
            if (use.usePercent > 0)
                rows.push_back(
                    {use.appTypeName, std::to_wstring(use.usePercent), std::to_wstring(use.useSecond)});
        }
    }
    std::wstring strXML;
    if (!pLink->BuildUserOpGraphXML(rows, strXML))
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        m_strUserOpGraphData = strXML;
    }
    pLink->PostUserOpGraph();
    return 0;
}
