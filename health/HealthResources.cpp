// The health element store: loading, lookups and the element maps; see
// HealthResources.h. Recording lives in HealthResourcesRecord.cpp, the
// element lists and formatting in HealthResourcesList.cpp, the watch thread
// in HealthResourcesWatch.cpp.
#include "health/HealthResources.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "health/HealthElementColumns.h"
#include "health/HealthTable.h"

CHealthResources* g_pHealthResources = nullptr;

namespace {

// The active elements, every table column in the description's order.
const std::wstring& SelectElementsSQL() {
    static const std::wstring s_sql = L"select " + HealthElementColumns().NameList(COLUMN_TABLE) +
                                      L" from tHealthElement where status='1' order by healthElementType,dispNo;";
    return s_sql;
}

HealthElementPtr ElementFromRow(const std::vector<std::wstring>& c) {
    auto p = std::make_shared<struHealthElementW>();
    struHealthElementW& r = *p;
    HealthElementColumns().ReadRow(r, c, COLUMN_TABLE);
    r.sourceStatus = 1;
    r.lastRecordTick = r.lastDispTick = GetClock()->Tick64();
    return p;
}

} // namespace

int CHealthResources::LoadFromDB() {
    m_version.LoadFromDB();
    // A table that cannot be read stops the loading.
    return InitHealthElement() < 0 ? -1 : 1;
}

int CHealthResources::InitHealthElement() {
    int nRead = ReadHealthElementFromDB();
    StartWork();
    return nRead < 0 ? -1 : 1;
}

bool CHealthResources::InsertLocked(const HealthElementPtr& pRecord) {
    // A repeated id keeps its first row, in both maps, so the two never disagree.
    if (!m_mapHealthElement.emplace(pRecord->healthElementID, pRecord).second)
        return false;
    m_mapHealthElementOrder[++m_nLastOrderIndex] = pRecord;
    return true;
}

void CHealthResources::InsertLoadedLocked(const HealthElementPtr& pRecord) {
    if (!InsertLocked(pRecord))
        HLOG(LOG_LEVEL_WARNING, L"tHealthElement repeats healthElementID[%ls]; the first row is kept",
             pRecord->healthElementID.c_str());
}

int CHealthResources::ReadHealthElementFromDB() {
    ClearHealthElement();
    int nResult = HealthReadRows(SelectElementsSQL().c_str(), L"ReadHealthElementFromDB",
                                 HealthElementColumns().Count(COLUMN_TABLE),
                                 [this](const std::vector<std::wstring>& row) {
                                     HealthElementPtr p = ElementFromRow(row);
                                     std::lock_guard<std::mutex> lock(m_csHealthElement);
                                     InsertLoadedLocked(p);
                                 });
    if (nResult < 0)
        return -1;
    return GetCount();
}

void CHealthResources::ClearHealthElement() {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    m_mapHealthElement.clear();
    m_mapHealthElementOrder.clear();
    m_nLastOrderIndex = 0;
}

int CHealthResources::StartWork() {
    std::lock_guard<std::mutex> lock(m_csStartWork);
    if (m_hThread)
        return 1;
    m_hThread = CreateThread(nullptr, 0, RunHealthResourcesWatch, this, 0, nullptr);
    if (!m_hThread)
        HLOG(LOG_LEVEL_ERROR, L"CreateThread RunHealthResourcesWatch fail!!!");
    return 1;
}

int CHealthResources::ReadMaxRecNoFromDB() {
    return m_version.ReadMaxRecNoFromDB();
}

HealthElementPtr CHealthResources::FindHealthElement(const std::wstring& strID) const {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    auto it = m_mapHealthElement.find(strID);
    return it == m_mapHealthElement.end() ? nullptr : it->second;
}

bool CHealthResources::GetHealthElementCopy(const std::wstring& strID, struHealthElementW& copy) const {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    auto it = m_mapHealthElement.find(strID);
    if (it == m_mapHealthElement.end())
        return false;
    copy = *it->second;
    return true;
}

int CHealthResources::GetElementSourceNo(const std::wstring& strID) const {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    auto it = m_mapHealthElement.find(strID);
    return it == m_mapHealthElement.end() ? -1 : it->second->sourceNo;
}

int CHealthResources::GetHealthElementValueNo(const std::wstring& strID) const {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    auto it = m_mapHealthElement.find(strID);
    return it == m_mapHealthElement.end() ? NODATA_VALUE : it->second->valueNo;
}

std::wstring CHealthResources::GetHealthElementValue(const std::wstring& strID) const {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    auto it = m_mapHealthElement.find(strID);
    return it == m_mapHealthElement.end() ? std::wstring() : it->second->value;
}

std::vector<HealthElementPtr> CHealthResources::GetHealthElementList() const {
    std::vector<HealthElementPtr> list;
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    for (const auto& entry : m_mapHealthElement)
        list.push_back(entry.second);
    return list;
}

std::vector<HealthElementPtr> CHealthResources::GetHealthElementOrderList() const {
    std::vector<HealthElementPtr> list;
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    for (const auto& entry : m_mapHealthElementOrder)
        list.push_back(entry.second);
    return list;
}

int CHealthResources::GetCount() const {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    return static_cast<int>(m_mapHealthElement.size());
}

bool CHealthResources::AddHealthElement(const HealthElementPtr& pRecord) {
    if (!pRecord)
        return false;
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    return InsertLocked(pRecord);
}

bool CHealthResources::RemoveHealthElement(const std::wstring& strID) {
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    auto it = m_mapHealthElement.find(strID);
    if (it == m_mapHealthElement.end())
        return false;
    HealthElementPtr p = it->second;
    m_mapHealthElement.erase(it);
    for (auto o = m_mapHealthElementOrder.begin(); o != m_mapHealthElementOrder.end(); ++o) {
        if (o->second != p)
            continue;
        m_mapHealthElementOrder.erase(o);
        break;
    }
    return true;
}

int CHealthResources::SetElementSourceStatus(int nSourceNo, int nStatus) {
    int nChanged = 0;
    std::lock_guard<std::mutex> lock(m_csHealthElement);
    for (auto& entry : m_mapHealthElement) {
        if (entry.second->sourceNo != nSourceNo)
            continue;
        entry.second->sourceStatus = nStatus;
        ++nChanged;
    }
    return nChanged;
}

int CHealthResources::BussDataProc(const std::wstring& strReply) {
    return BussDataProc_DictHealthElement(strReply);
}
