// CAlertExpiredList; see AlertExpiredList.h.
#include "reminders/AlertExpiredList.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/TextToInt.h"
#include "reminders/AlertEntry.h"

#include <windows.h>

namespace {

const wchar_t kSelectRecent[] =
    L"select alertDate,alertNo,no,alertType,actionNo,message,alertMinute,actionRuleFlag,status,note "
    L"from tAlertExpired where alertDate >= ?;";
const wchar_t kDeleteKey[] = L"delete from tAlertExpired where alertDate=? and alertNo=? and no=?;";
const wchar_t kInsertRow[] =
    L"insert into tAlertExpired (alertDate,alertNo,no,alertType,actionNo,message,alertMinute,actionRuleFlag,"
    L"status,note) values (?,?,?,?,?,?,?,?,?,?);";

// The clock's local date one day back, as yyyymmdd.
int YesterdayDateInt() {
    SYSTEMTIME st = GetClock()->LocalTime();
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER n;
    n.LowPart = ft.dwLowDateTime;
    n.HighPart = ft.dwHighDateTime;
    n.QuadPart -= 24ULL * 3600 * 10000000;
    ft.dwLowDateTime = n.LowPart;
    ft.dwHighDateTime = n.HighPart;
    FileTimeToSystemTime(&ft, &st);
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

bool HasKey(const CScriptValue& entry, int nAlertDate, int nAlertNo, int nNo) {
    return AlertValueInt(entry, L"alertDate", -1) == nAlertDate &&
           AlertValueInt(entry, L"alertNo", -1) == nAlertNo && AlertValueInt(entry, L"no", -1) == nNo;
}

CScriptValue EntryFromRow(const std::vector<std::wstring>& row) {
    static const wchar_t* const kKeys[] = {L"alertDate", L"alertNo", L"no",          L"alertType",
                                           L"actionNo",  L"message", L"alertMinute", L"actionRuleFlag",
                                           L"status",    L"note"};
    static const bool kIsNumber[] = {true, true, true, false, true, false, true, false, false, false};
    CScriptValue entry = CScriptValue::MakeMap();
    for (size_t i = 0; i < 10 && i < row.size(); ++i)
        entry.SetItem(kKeys[i], kIsNumber[i] ? CScriptValue(TextToInt(row[i])) : CScriptValue(row[i]));
    return entry;
}

} // namespace

CAlertExpiredList::CAlertExpiredList() : m_list(CScriptValue::MakeArray()) {}

int CAlertExpiredList::ReadAlertExpiredFromDB() {
    SQLResultTable rows;
    if (!g_pMyDatabase ||
        g_pMyDatabase->SelectTableWithReturn(kSelectRecent, rows, {YesterdayDateInt()}) != 0) {
        HLOG(LOG_LEVEL_MESSAGE, L"CppSQLite3Exception[%ls]", L"ReadAlertExpiredFromDB");
        return 0;
    }
    CScriptValue list = CScriptValue::MakeArray();
    for (const std::vector<std::wstring>& row : rows)
        list.Append(EntryFromRow(row));
    std::lock_guard<std::mutex> lock(m_cs);
    m_list = list;
    return m_list.Length();
}

int CAlertExpiredList::AddAlertExpired(const CScriptValue& list) {
    std::lock_guard<std::mutex> lock(m_cs);
    if (!list.IsArray() || list.Length() != 1 || !list.GetItem(0).IsMap())
        return m_list.Length();
    const CScriptValue& entry = list.GetItem(0);
    int nDate = AlertValueInt(entry, L"alertDate", -1), nAlertNo = AlertValueInt(entry, L"alertNo", -1);
    int nNo = AlertValueInt(entry, L"no", -1);
    for (int i = 0; i < m_list.Length(); ++i)
        if (HasKey(m_list.GetItem(i), nDate, nAlertNo, nNo))
            return m_list.Length();
    m_list.Append(entry);
    return m_list.Length();
}

int CAlertExpiredList::RemoveAlertExpired(int nAlertDate, int nAlertNo, int nNo) {
    std::lock_guard<std::mutex> lock(m_cs);
    CScriptValue kept = CScriptValue::MakeArray();
    for (int i = 0; i < m_list.Length(); ++i)
        if (!HasKey(m_list.GetItem(i), nAlertDate, nAlertNo, nNo))
            kept.Append(m_list.GetItem(i));
    m_list = kept;
    return m_list.Length();
}

int CAlertExpiredList::InsertAlertExpiredToDB(int nAlertDate, int nAlertNo, int nNo) {
    CScriptValue entry;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        for (int i = 0; i < m_list.Length() && entry.IsUndefined(); ++i)
            if (HasKey(m_list.GetItem(i), nAlertDate, nAlertNo, nNo))
                entry = m_list.GetItem(i);
    }
    if (entry.IsUndefined() || !g_pMyDatabase)
        return -1;
    SQLStatementList set;
    set.emplace_back(kDeleteKey, SQLParams{nAlertDate, nAlertNo, nNo});
    set.emplace_back(kInsertRow,
                     SQLParams{nAlertDate, nAlertNo, nNo, AlertValueText(entry, L"alertType"),
                               AlertValueInt(entry, L"actionNo", -1), AlertValueText(entry, L"message"),
                               AlertValueInt(entry, L"alertMinute", -1),
                               AlertValueText(entry, L"actionRuleFlag"), AlertValueText(entry, L"status"),
                               AlertValueText(entry, L"note")},
                     1);
    return g_pMyDatabase->ExecSQLSet(set);
}

int CAlertExpiredList::DeleteAlertExpiredFromDB(int nAlertDate, int nAlertNo, int nNo) {
    if (!g_pMyDatabase)
        return -1;
    return g_pMyDatabase->ExecuteSQLCommandWithReturn(kDeleteKey, {nAlertDate, nAlertNo, nNo});
}

int CAlertExpiredList::GetAlertExpiredCount() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_list.Length();
}

CScriptValue CAlertExpiredList::GetAlertExpiredList() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_list;
}
