// CAlert: loading the four alert tables into their maps, and the two writes
// that record a firing. Each loader reads its table on a connection of its
// own without any lock, builds the new map, and swaps it in under the map's
// lock, so an evaluation sees the old rules or the new ones, never a
// half-loaded map.
#include "reminders/Alert.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/TextToInt.h"
#include "core/global.h"

#include <algorithm>
#include <new>

namespace {

const wchar_t kSelectItem[] = L"select * from tAlertConfigItem order by alertNo,no,duraMinute desc;";
const wchar_t kSelectList[] =
    L"select * from tAlertList where alertDate=? and alertType = '1' order by alertMinute desc;";
const wchar_t kInsertList[] = L"insert into tAlertList values (?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
const wchar_t kStampDetail[] =
    L"update tAlertConfigDetail set lastAlertTime=?,modifyTime=? where alertNo=? and no=?;";
const wchar_t kStampConfig[] = L"update tAlertConfig set lastAlertTime=?,modifyTime=? where alertNo=?;";

// The columns a rule and its parts share, alertType to note, in column
// order: one description drives the config and the detail loader.
typedef struAlertRuleFields F;
const CRecordColumns<F> kRuleColumns = {
    TextColumn<F>(L"alertType", &F::alertType, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"alertLevel", &F::alertLevel, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"alertMode", &F::alertMode, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"procMode", &F::procMode, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"execNo", &F::execNo, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"message", &F::message, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"summary", &F::summary, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"duraMinute", &F::duraMinute, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"lastAlertTime", &F::lastAlertTime, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"lastResponseTime", &F::lastResponseTime, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"lastResponseType", &F::lastResponseType, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"actionNo", &F::actionNo, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"actionRuleFlag", &F::actionRuleFlag, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"startDate", &F::startDate, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"endDate", &F::endDate, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"cycleFlag", &F::cycleFlag, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"cycleType", &F::cycleType, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"cycleIntervalNum", &F::cycleIntervalNum, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"repeatFlag", &F::repeatFlag, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"repeatIntervalTime", &F::repeatIntervalTime, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"repeatNumber", &F::repeatNumber, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"aheadTime", &F::aheadTime, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"aheadTimeType", &F::aheadTimeType, NO_WIRE_FIELD, COLUMN_TABLE),
    IntColumn<F>(L"alertMinute", &F::alertMinute, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"status", &F::status, NO_WIRE_FIELD, COLUMN_TABLE),
    TextColumn<F>(L"note", &F::note, NO_WIRE_FIELD, COLUMN_TABLE),
};

std::wstring SelectConfigSQL() {
    return L"select alertNo," + kRuleColumns.NameList(COLUMN_TABLE) + L" from tAlertConfig order by alertNo;";
}

std::wstring SelectDetailSQL() {
    return L"select alertNo,no," + kRuleColumns.NameList(COLUMN_TABLE) +
           L" from tAlertConfigDetail order by alertNo,no;";
}

const std::wstring& Column(const std::vector<std::wstring>& row, size_t i) {
    static const std::wstring s_strEmpty;
    return i < row.size() ? row[i] : s_strEmpty;
}

// A time text into its record; a text the parser refuses leaves it zeroed.
SYSTEMTIME ParseTime(const std::wstring& strText) {
    SYSTEMTIME st{};
    ParseDateTimeStr(WideToCodePage(strText).c_str(), st);
    return st;
}

// The shared columns from position nFirst of a row, and the two times.
void FillRuleFields(F& fields, const std::vector<std::wstring>& row, size_t nFirst) {
    std::vector<std::wstring> shared(row.begin() + std::min(nFirst, row.size()), row.end());
    kRuleColumns.ReadRow(fields, shared, COLUMN_TABLE);
    fields.stLastAlertTime = ParseTime(fields.lastAlertTime);
    fields.stLastResponseTime = ParseTime(fields.lastResponseTime);
}

// Runs a loader's query; false after a failure (logged here with the
// loader's name; the rows read before it stay in rows).
bool SelectRows(const std::wstring& strSQL, const SQLParams& params, const wchar_t* szLoader,
                SQLResultTable& rows) {
    if (g_pMyDatabase && g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) == 0)
        return true;
    HLOG(LOG_LEVEL_ERROR, L"CppSQLite3Exception[%ls]", szLoader);
    return false;
}

} // namespace

int CAlert::ReadAlertFormDB() {
    int nDate = GetCurDateInt();
    if (!ReadAlertConfigFormDB() || !ReadAlertConfigDetailFormDB() || !ReadAlertConfigItemFormDB() ||
        !ReadAlertListType1FormDB())
        return 0;
    m_nLoadedDate = nDate;
    g_nAlertLastMinute = -1;
    return 1;
}

int CAlert::ReadAlertConfigFormDB() {
    SQLResultTable rows;
    SelectRows(SelectConfigSQL(), {}, L"ReadAlertConfigFormDB", rows);
    AlertConfigMap map;
    for (const std::vector<std::wstring>& row : rows) {
        std::unique_ptr<struAlertConfig> p(new (std::nothrow) struAlertConfig());
        if (!p) {
            HLOG(LOG_LEVEL_ERROR, L"new struAlertConfig fail!!!");
            return 0;
        }
        p->alertNo = TextToInt(Column(row, 0));
        FillRuleFields(*p, row, 1);
        int nKey = p->alertNo;
        if (!map.emplace(nKey, std::move(p)).second)
            HLOG(LOG_LEVEL_ERROR, L"_mapAlertConfig.insert[%d] fail!!!", nKey);
    }
    std::lock_guard<std::mutex> lock(m_csMap);
    _mapAlertConfig.swap(map);
    return 1;
}

int CAlert::ReadAlertConfigDetailFormDB() {
    SQLResultTable rows;
    SelectRows(SelectDetailSQL(), {}, L"ReadAlertConfigDetailFormDB", rows);
    AlertDetailMap map;
    for (const std::vector<std::wstring>& row : rows) {
        std::unique_ptr<struAlertConfigDetail> p(new (std::nothrow) struAlertConfigDetail());
        if (!p) {
            HLOG(LOG_LEVEL_ERROR, L"new struAlertConfigDetail fail!!!");
            return 0;
        }
        p->alertNo = TextToInt(Column(row, 0));
        p->no = TextToInt(Column(row, 1));
        FillRuleFields(*p, row, 2);
        AlertPartKey key(p->alertNo, p->no);
        if (!map.emplace(key, std::move(p)).second)
            HLOG(LOG_LEVEL_ERROR, L"_mapAlertConfigDetail.insert[%d,%d] fail!!!", key.first, key.second);
    }
    std::lock_guard<std::mutex> lock(m_csMap);
    _mapAlertConfigDetail.swap(map);
    return 1;
}

// seq counts the rows of one part in query order, from 1.
int CAlert::ReadAlertConfigItemFormDB() {
    SQLResultTable rows;
    bool bRead = SelectRows(kSelectItem, {}, L"ReadAlertConfigItemFormDB", rows);
    AlertItemMap map;
    int nSeq = 0;
    AlertPartKey previous(0, 0);
    for (const std::vector<std::wstring>& row : rows) {
        std::unique_ptr<struAlertConfigItem> p(new (std::nothrow) struAlertConfigItem());
        if (!p) {
            HLOG(LOG_LEVEL_ERROR, L"new struAlertConfigItem fail!!!");
            bRead = false;
            break;
        }
        p->alertNo = TextToInt(Column(row, 0));
        p->no = TextToInt(Column(row, 1));
        p->itemName = Column(row, 2);
        p->itemOperator = Column(row, 3);
        p->itemValue = Column(row, 4);
        AlertPartKey part(p->alertNo, p->no);
        nSeq = (nSeq > 0 && part == previous) ? nSeq + 1 : 1;
        previous = part;
        AlertItemKey key(p->alertNo, p->no, nSeq);
        std::wstring strName = p->itemName;
        if (!map.emplace(key, std::move(p)).second)
            HLOG(LOG_LEVEL_ERROR, L"_mapAlertConfigItem.insert[%d,%d,%d][%ls] fail!!!", part.first,
                 part.second, nSeq, strName.c_str());
    }
    std::lock_guard<std::mutex> lock(m_csMap);
    _mapAlertConfigItem.swap(map);
    return bRead ? 1 : 0;
}

int CAlert::ReadAlertListType1FormDB() {
    int nToday = GetCurDateInt();
    SQLResultTable rows;
    SelectRows(kSelectList, {nToday}, L"ReadAlertListFormDB", rows);
    AlertListMap map;
    for (const std::vector<std::wstring>& row : rows) {
        std::unique_ptr<struAlertList> p(new (std::nothrow) struAlertList());
        if (!p) {
            HLOG(LOG_LEVEL_ERROR, L"new struAlertList fail!!!");
            return 0;
        }
        p->alertDate = TextToInt(Column(row, 0));
        p->alertNo = TextToInt(Column(row, 1));
        p->no = TextToInt(Column(row, 2));
        p->alertType = Column(row, 3);
        p->message = Column(row, 4);
        p->summary = Column(row, 5);
        p->duraMinute = TextToInt(Column(row, 6));
        p->alertMinute = TextToInt(Column(row, 7));
        p->lastAlertTime = Column(row, 8);
        p->actionNo = TextToInt(Column(row, 9));
        p->actionRuleFlag = Column(row, 10);
        p->status = Column(row, 11);
        p->note = Column(row, 12);
        p->stLastAlertTime = ParseTime(p->lastAlertTime);
        int nKey = p->alertDate;
        map.emplace(nKey, std::move(p));
    }
    std::lock_guard<std::mutex> lock(m_csList);
    _mapAlertList.swap(map);
    return 1;
}

void CAlert::ClearAlertConfig() {
    std::lock_guard<std::mutex> lock(m_csMap);
    _mapAlertConfig.clear();
}

void CAlert::ClearAlertConfigDetail() {
    std::lock_guard<std::mutex> lock(m_csMap);
    _mapAlertConfigDetail.clear();
}

void CAlert::ClearAlertConfigItem() {
    std::lock_guard<std::mutex> lock(m_csMap);
    _mapAlertConfigItem.clear();
}

void CAlert::ClearAlertList() {
    std::lock_guard<std::mutex> lock(m_csList);
    _mapAlertList.clear();
}

bool CAlert::WriteAlertList(const struAlertConfigDetail* pDetail) {
    if (!pDetail)
        return false;
    std::unique_ptr<struAlertList> p(new (std::nothrow) struAlertList());
    if (!p) {
        HLOG(LOG_LEVEL_ERROR, L"new struAlertList fail!!!");
        return false;
    }
    const struAlertConfigDetail& d = *pDetail;
    p->alertDate = GetCurDateInt();
    p->alertNo = d.alertNo;
    p->no = d.no;
    p->alertType = d.alertType;
    p->message = d.message;
    p->summary = d.summary;
    p->duraMinute = d.duraMinute;
    p->alertMinute = d.alertMinute;
    p->lastAlertTime = d.lastAlertTime;
    p->actionNo = d.actionNo;
    p->actionRuleFlag = d.actionRuleFlag;
    p->status = d.status;
    p->note = d.note;
    p->stLastAlertTime = d.stLastAlertTime;
    SQLParams params = {p->alertDate,
                        p->alertNo,
                        p->no,
                        d.alertType,
                        d.message,
                        d.summary,
                        d.duraMinute,
                        d.alertMinute,
                        d.lastAlertTime,
                        d.actionNo,
                        d.actionRuleFlag,
                        L"1",
                        d.note,
                        FormatSysTime(GetClock()->LocalTime())};
    {
        std::lock_guard<std::mutex> lock(m_csList);
        int nKey = p->alertDate;
        _mapAlertList.emplace(nKey, std::move(p));
    }
    if (g_pMyDatabase)
        g_pMyDatabase->ExecuteSQLCommandWithReturn(kInsertList, params);
    return true;
}

int CAlert::WriteLastAlertTime(int nAlertNo, int nNo, const std::wstring& strTime) {
    if (!g_pMyDatabase)
        return -1;
    g_pMyDatabase->ExecuteSQLCommandWithReturn(kStampDetail, {strTime, strTime, nAlertNo, nNo});
    return g_pMyDatabase->ExecuteSQLCommandWithReturn(kStampConfig, {strTime, strTime, nAlertNo});
}
