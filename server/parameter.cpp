// CParameter: the parameters, their reply and the hand-over of the rank
// tables; see parameter.h.
#include "server/parameter.h"

#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/ServerRecord.h"
#include "reminders/assessInfo.h"

#include <cwchar>
#include <iterator>

CParameter* g_pParameter = nullptr;

namespace {

const int kNoDataReturn = -99999;
const wchar_t kAssessOrderPrefix[] = L"assessPoint_";

using R = struParameter;

// The reply carries the six columns in table order; the update writes all
// but the key.
const CRecordColumns<R>& ParameterColumns() {
    const unsigned BOTH = COLUMN_TABLE | COLUMN_UPDATE;
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"parameterNo", &R::parameterNo, 0, COLUMN_TABLE),
        TextColumn<R>(L"parameterID", &R::parameterID, 1, BOTH),
        TextColumn<R>(L"value", &R::value, 2, BOTH),
        IntColumn<R>(L"syncNo", &R::syncNo, 3, BOTH),
        TextColumn<R>(L"status", &R::status, 4, BOTH),
        TextColumn<R>(L"note", &R::note, 5, BOTH),
    };
    return s_columns;
}

// Lowest numbers first: the heartbeat pairs its versions with the
// parameters by position in that order.
const std::wstring& SelectParameterSQL() {
    static const std::wstring s_sql = L"select " + ParameterColumns().NameList(COLUMN_TABLE) +
                                      L" from tParameter where status='1' order by parameterNo ;";
    return s_sql;
}

const std::wstring& UpdateParameterSQL() {
    static const std::wstring s_sql = L"update tParameter set " +
                                      ParameterColumns().Assignments(COLUMN_UPDATE) +
                                      L"modifyTime=datetime('now','localtime') where parameterNo=?;";
    return s_sql;
}

int DefaultAssessOrderSink(const struParameter& record) {
    return g_pAssessInfo ? g_pAssessInfo->SetAssessOrderTable(record) : 0;
}

} // namespace

bool IsAssessOrderParameter(const std::wstring& strParameterID) {
    return strParameterID.compare(0, wcslen(kAssessOrderPrefix), kAssessOrderPrefix) == 0;
}

CParameter::CParameter() : m_fnAssessOrder(&DefaultAssessOrderSink) {}

void CParameter::SetAssessOrderSink(AssessOrderSink fnSink) {
    m_fnAssessOrder = fnSink ? std::move(fnSink) : AssessOrderSink(&DefaultAssessOrderSink);
}

void CParameter::HandToAssessment(const struParameter& record) {
    if (IsAssessOrderParameter(record.parameterID))
        m_fnAssessOrder(record);
}

int CParameter::ReadParameterFromDB() {
    SQLResultTable table;
    int nRead = g_pMyDatabase ? g_pMyDatabase->SelectTableWithReturn(SelectParameterSQL(), table) : -1;
    if (nRead != 0)
        HLOG(LOG_LEVEL_MESSAGE, L"ReadParameterFromDB: the table could not be read whole");
    for (size_t i = 0; i < table.size() && i < static_cast<size_t>(kMaxParameters); ++i) {
        struParameter record;
        ParameterColumns().ReadRow(record, table[i], COLUMN_TABLE);
        {
            std::lock_guard<std::mutex> lock(m_csParameter);
            m_mapParameter[record.parameterNo] = record;
        }
        HandToAssessment(record);
    }
    return nRead == 0 ? 1 : 0;
}

bool CParameter::GetAt(int i, struParameter& record) const {
    std::lock_guard<std::mutex> lock(m_csParameter);
    if (i < 0 || i >= static_cast<int>(m_mapParameter.size()))
        return false;
    auto it = m_mapParameter.begin();
    std::advance(it, i);
    record = it->second;
    return true;
}

int CParameter::GetCount() const {
    std::lock_guard<std::mutex> lock(m_csParameter);
    return static_cast<int>(m_mapParameter.size());
}

int CParameter::UpdateParameter(const struParameter& record) {
    std::lock_guard<std::mutex> lock(m_csParameter);
    auto it = m_mapParameter.find(record.parameterNo);
    if (it != m_mapParameter.end())
        it->second = record;
    return 0;
}

int CParameter::BussDataProc(const std::wstring& strReply) {
    std::vector<std::wstring> fields = SplitServerRecord(strReply, ParameterColumns().WireFieldCount());
    if (TextToInt(fields[0]) == kNoDataReturn) {
        HLOG(LOG_LEVEL_ERROR, L"BussDataProc_parameter err: NODATA_RETURN!\n");
        return 0;
    }
    struParameter record;
    ParameterColumns().ReadFields(record, fields);
    SQLParams params = ParameterColumns().Params(record, COLUMN_UPDATE);
    params.push_back(record.parameterNo);
    int nChanged =
        g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(UpdateParameterSQL(), params) : -1;
    if (nChanged != 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged,
             UpdateParameterSQL().c_str());
        return 0;
    }
    HandToAssessment(record);
    UpdateParameter(record);
    return 1;
}
