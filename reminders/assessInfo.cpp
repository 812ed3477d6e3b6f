// CAssessInfo; see assessInfo.h. The rank of a score keeps a small random
// jitter (the ranks the pages show are not meant to repeat exactly), clamped
// to the ranks 0 to 99 rather than wrapped, so a top score never shows as a
// bottom rank.
#include "reminders/assessInfo.h"

#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/ScriptClassBinder.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "reminders/AssessReportColumns.h"
#include "reminders/ReminderLink.h"
#include "server/parameter.h"

#include <algorithm>
#include <cstdlib>

CAssessInfo* g_pAssessInfo = nullptr;

namespace {

const wchar_t* const kOrderTables[CAssessInfo::ASSESS_ORDER_TABLES] = {
    L"assessPoint_all",   L"assessPoint_type0", L"assessPoint_type1", L"assessPoint_type2",
    L"assessPoint_type3", L"assessPoint_type4", L"assessPoint_type5", L"assessPoint_type6",
    L"assessPoint_type7", L"assessPoint_type8", L"assessPoint_type9"};

const int kRankMax = 99;
const int kJitterRange = 5;
const int kReportsOfAdvice = 10;
// The score column (from 0) of a report row.
const size_t kScoreColumn = 2;

const wchar_t kFirstNote[] = L"最近您的健康评估得分稳步提升，请继续保持。";

// The newest reports first; reports of one date newest row first.
std::wstring SelectReportsSQL(int nLimit) {
    return L"select " + AssessReportColumns().NameList(COLUMN_TABLE) +
           L" from tUserAssessReport order by assessDate desc, rowid desc limit " + std::to_wstring(nLimit) +
           L";";
}

// The advice for the scores of the newest reports, newest first.
const wchar_t* AssessNoteOf(const std::vector<int>& scores) {
    if (scores.empty())
        return L"您还没有做过健康评估，建议您立即进行健康评估的体验。";
    if (scores.size() == 1) {
        if (scores[0] < 60)
            return L"您最近的健康评估得分不理想，希望您能积极改善哦。";
        return scores[0] <= 80 ? L"您上次的健康评估得分良好，希望您继续保持。"
                               : L"您上次的健康评估得分非常好，希望您继续保持。";
    }
    if (scores.size() == 2)
        return scores[1] < scores[0] ? L"您最近的健康评估得分上升，希望您继续保持。"
                                     : L"您最近的健康评估得分下降，希望您能积极改善。";
    int x1 = scores[2], x2 = scores[1], x3 = scores[0];
    if (x1 == x2 && x2 == x3)
        return x1 < 60 ? L"最近您的健康评估得分持续低分，希望您能积极改善。"
                       : L"最近您的健康评估得分比较稳定，请继续保持。";
    if (x1 < x2 && x2 < x3)
        return kFirstNote;
    if (x1 > x2 && x2 > x3)
        return L"最近您的健康评估得分持续下降，希望您能积极改善。";
    if (x2 < x3)
        return L"最近您的健康评估得分正在提升，请继续保持。";
    return L"最近您的健康评估得分正在下降，希望您能积极改善。";
}

// A map value as text: texts as they are, numbers written out, anything else empty.
std::wstring MapText(const CScriptValue& m, const wchar_t* szKey) {
    const CScriptValue& v = m.GetItem(szKey);
    if (v.IsString())
        return v.GetString();
    return v.IsNumber() ? v.ToString() : std::wstring();
}

struAssessItem AssessItemFromRow(const std::vector<std::wstring>& row) {
    struAssessItem item;
    auto text = [&row](size_t i) { return i < row.size() ? row[i] : std::wstring(); };
    item.assessItemNo = TextToInt(text(0));
    item.assessItemID = text(1);
    item.assessItemName = text(2);
    item.assessType = TextToInt(text(3));
    item.assessPage = text(4);
    item.assessIcon = text(5);
    item.assessNote = text(6);
    return item;
}

} // namespace

CAssessInfo::CAssessInfo() : m_strLastAssessNote(kFirstNote) {}

int CAssessInfo::LoadFromDB() {
    return ReadLastAssessReportFromDB() == 1 && ReadAssessItemFormDB() == 1 ? 1 : 0;
}

int CAssessInfo::ReadLastAssessReportFromDB() {
    SQLResultTable rows;
    bool bRead = g_pMyDatabase && g_pMyDatabase->SelectTableWithReturn(SelectReportsSQL(1), rows) == 0;
    std::lock_guard<std::mutex> lock(m_csAssess);
    if (bRead && !rows.empty()) {
        AssessReportColumns().ReadRow(m_LastAssessReport, rows[0], COLUMN_TABLE);
        return 1;
    }
    m_LastAssessReport.userNo = -1;
    m_LastAssessReport.assessDate = -1;
    m_LastAssessReport.syncNo = -1;
    if (!bRead)
        HLOG(LOG_LEVEL_MESSAGE, L"ReadLastAssessReportFromDB: tUserAssessReport cannot be read");
    return bRead ? 1 : 0;
}

// Items beyond the counted rows are left out; counted rows that did not
// come back stay value-initialised.
int CAssessInfo::ReadAssessItemFormDB() {
    if (!g_pMyDatabase)
        return 0;
    int n = g_pMyDatabase->ReadRecordCount(L"tAssessItem", L"");
    if (n < 0) {
        HLOG(LOG_LEVEL_MESSAGE, L"ReadAssessItemFormDB1: tAssessItem cannot be counted");
        return 0;
    }
    SQLResultTable rows;
    if (n > 0 &&
        g_pMyDatabase->SelectTableWithReturn(L"select * from tAssessItem order by assessItemNo;", rows) < 0) {
        HLOG(LOG_LEVEL_MESSAGE, L"ReadAssessItemFormDB2: tAssessItem cannot be read");
        std::lock_guard<std::mutex> lock(m_csAssess);
        m_pAssessItem.clear();
        m_nAssessItemNum = m_nAssessItemSize = 0;
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_csAssess);
    m_pAssessItem.assign(n > 0 ? n : 0, struAssessItem());
    for (int i = 0; i < n && static_cast<size_t>(i) < rows.size(); ++i)
        m_pAssessItem[i] = AssessItemFromRow(rows[i]);
    m_nAssessItemNum = n;
    m_nAssessItemSize = std::max(m_nAssessItemSize, n);
    return 1;
}

int CAssessInfo::RefashLastAssessInfo() {
    SQLResultTable rows;
    if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(SelectReportsSQL(kReportsOfAdvice), rows) < 0)
        return 1;
    MakeLastAssessNote(rows);
    CReminderLink* pLink = GetReminderLink();
    if (!pLink->HasAssessGraph())
        return 1;
    std::wstring strXML;
    if (rows.size() >= 2 && pLink->BuildAssessGraphXML(rows, strXML)) {
        std::lock_guard<std::mutex> lock(m_csAssess);
        m_strLastAssessGraphData = strXML;
    }
    pLink->PostHomePageFlashTrend();
    return 1;
}

int CAssessInfo::MakeLastAssessNote(const std::vector<std::vector<std::wstring>>& rows) {
    std::vector<int> scores;
    for (const std::vector<std::wstring>& row : rows)
        scores.push_back(row.size() > kScoreColumn ? TextToInt(row[kScoreColumn]) : 0);
    std::lock_guard<std::mutex> lock(m_csAssess);
    m_strLastAssessNote = AssessNoteOf(scores);
    return 0;
}

int CAssessInfo::AssessAfterProc(const CScriptValue& m) {
    const CRecordColumns<struUserAssessReport>& columns = AssessReportColumns();
    std::vector<std::wstring> texts;
    for (const auto& column : columns.Columns(COLUMN_FROM_PAGE))
        texts.push_back(MapText(m, column.szName));
    GetReminderLink()->SetUserAssess(TextToInt(MapText(m, L"assessPoint_all")),
                                     TextToInt(MapText(m, L"assessRank_all")));
    {
        std::lock_guard<std::mutex> lock(m_csAssess);
        columns.ReadRow(m_LastAssessReport, texts, COLUMN_FROM_PAGE);
    }
    ReadLastAssessReportFromDB();
    RefashLastAssessInfo();
    GetReminderLink()->PostAssessDone();
    return 0;
}

int CAssessInfo::OrderTableIndex(const std::wstring& strTable) const {
    for (int i = 0; i < ASSESS_ORDER_TABLES; ++i)
        if (strTable == kOrderTables[i])
            return i;
    return -1;
}

int CAssessInfo::SetAssessOrder(const std::wstring& strTable, const std::wstring& strValue) {
    int nTable = OrderTableIndex(strTable);
    if (nTable < 0)
        return -1;
    int ranks[ASSESS_SCORE_MAX + 1];
    for (int i = 0; i <= ASSESS_SCORE_MAX; ++i)
        ranks[i] = TextToInt(GetValue(strValue, i + 1, L','));
    std::lock_guard<std::mutex> lock(m_csAssess);
    std::copy(ranks, ranks + ASSESS_SCORE_MAX + 1, m_nAssessOrder[nTable]);
    return 0;
}

void CAssessInfo::SetRandomSource(std::function<int()> fnRand) {
    std::lock_guard<std::mutex> lock(m_csAssess);
    m_fnRand = std::move(fnRand);
}

// Two draws: the first's parity gives the sign, the second the size (0 to 4).
int CAssessInfo::DrawJitter() {
    std::function<int()> fnRand;
    {
        std::lock_guard<std::mutex> lock(m_csAssess);
        fnRand = m_fnRand;
    }
    int nSign = fnRand ? fnRand() : std::rand();
    int nSize = fnRand ? fnRand() : std::rand();
    int nJitter = std::abs(nSize % kJitterRange);
    return nSign % 2 != 0 ? nJitter : -nJitter;
}

int CAssessInfo::GetAssessOrder(const std::wstring& strTable, int nScore) {
    int nTable = OrderTableIndex(strTable);
    if (nScore < 0 || nScore > ASSESS_SCORE_MAX || nTable < 0)
        return -1;
    int nJitter = DrawJitter();
    int nEntry;
    {
        std::lock_guard<std::mutex> lock(m_csAssess);
        nEntry = m_nAssessOrder[nTable][nScore];
    }
    return std::clamp(nEntry + nJitter, 0, kRankMax);
}

struUserAssessReport CAssessInfo::GetLastAssessReport() const {
    std::lock_guard<std::mutex> lock(m_csAssess);
    return m_LastAssessReport;
}

std::wstring CAssessInfo::GetLastAssessNote() const {
    std::lock_guard<std::mutex> lock(m_csAssess);
    return m_strLastAssessNote;
}

std::wstring CAssessInfo::GetLastAssessGraphData() const {
    std::lock_guard<std::mutex> lock(m_csAssess);
    return m_strLastAssessGraphData;
}

int CAssessInfo::GetAssessItemNum() const {
    std::lock_guard<std::mutex> lock(m_csAssess);
    return m_nAssessItemNum;
}

bool CAssessInfo::GetAssessItem(int i, struAssessItem& item) const {
    std::lock_guard<std::mutex> lock(m_csAssess);
    if (i < 0 || i >= m_nAssessItemNum || static_cast<size_t>(i) >= m_pAssessItem.size())
        return false;
    item = m_pAssessItem[i];
    return true;
}

int CAssessInfo::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}

namespace {

CAssessInfo& Assess() {
    if (!g_pAssessInfo)
        throw CScriptError("the assessment is not loaded");
    return *g_pAssessInfo;
}

// One read-only property of the newest report.
ScriptHandler ReportProperty(const struRecordColumn<struUserAssessReport>& column) {
    return [column](struScriptCall&) {
        return CRecordColumns<struUserAssessReport>::ScriptValueOf(Assess().GetLastAssessReport(), column);
    };
}

ScriptClassPtr BuildAssessClass() {
    CScriptClassBinder binder("assess");
    binder
        .Method("GetAssessOrder",
                [](struScriptCall& call) {
                    std::wstring strTable = ScriptArgString(call, 0);
                    return CScriptValue(Assess().GetAssessOrder(strTable, ScriptArgInt(call, 1)));
                })
        .Method("AssessAfterProc",
                [](struScriptCall& call) {
                    return CScriptValue(Assess().AssessAfterProc(ScriptArgMap(call, 0)));
                })
        .Method("GetLastAssessNote",
                [](struScriptCall&) { return CScriptValue(Assess().GetLastAssessNote()); })
        .Method("GetLastAssessGraphData",
                [](struScriptCall&) { return CScriptValue(Assess().GetLastAssessGraphData()); })
        .Property("lastAssessNote",
                  [](struScriptCall&) { return CScriptValue(Assess().GetLastAssessNote()); });
    for (const auto& column : AssessReportColumns().Columns(COLUMN_SCRIPT))
        binder.Property(WideToCodePage(column.szName).c_str(), ReportProperty(column));
    return binder.Build();
}

} // namespace

int CAssessInfo::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildAssessClass();
    return BindScriptClass(vm, s_pClass);
}

// A score-to-rank table handed over by the parameters ("assessPoint_...").
int CAssessInfo::SetAssessOrderTable(const struParameter& record) {
    return SetAssessOrder(record.parameterID, record.value);
}
