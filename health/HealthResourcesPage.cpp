// The element lists the monitor page is given, besides the one-element push
// of HealthResourcesList.cpp: the list refreshes by source and by item, the
// cache-only value and source changes a page asks for, the full element
// objects of the page's element table, the device history queue, and the
// value-formatting page function.
//
// Threads: every function here may run on any thread. Record fields are read
// and changed under the element lock; lists are built from copies, and no
// lock of this object is held while a page is called or a command posted.
// The history queue has its own lock, held only around push and pop.
#include "health/HealthResources.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/TextToInt.h"
#include "health/HealthElementColumns.h"
#include "health/HealthLink.h"

#include <cwchar>

namespace {

// The element whose valueNo holds the user's birth date as yyyymmdd.
const wchar_t kAgeElementID[] = L"age";

// The full element object: the record's fields under their column names.
CScriptValue FullElementObject(const struHealthElementW& r) {
    return HealthElementColumns().ScriptObject(r, COLUMN_SCRIPT);
}

} // namespace

int CHealthResources::RefashAllElementList(int nSourceNo) {
    HLOG(LOG_LEVEL_MESSAGE, L"RefashAllElementList");
    CScriptValue list = CScriptValue::MakeArray();
    for (const HealthElementPtr& p : GetHealthElementList()) {
        struHealthElementW r;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            if (nSourceNo != -1 && p->sourceNo != nSourceNo)
                continue;
            r = *p;
        }
        AppendElementValue(r, list);
    }
    if (list.Length() < 1)
        return 0;
    HLOG(LOG_LEVEL_MESSAGE, L"RefashAllElementList:%d", list.Length());
    PushList(std::move(list));
    return 0;
}

int CHealthResources::RefashElementValueList(const CScriptValue& items) {
    CScriptValue list = CScriptValue::MakeArray();
    for (int i = 0; i < items.Length(); ++i) {
        struHealthElementW r;
        if (GetHealthElementCopy(items.GetItem(i).GetItem(L"healthElementID").GetString(), r))
            AppendElementValue(r, list);
    }
    PushList(std::move(list));
    return 0;
}

int CHealthResources::UpdateElementValueList(const CScriptValue& items) {
    CScriptValue updated = CScriptValue::MakeArray();
    for (int i = 0; i < items.Length(); ++i) {
        const CScriptValue& item = items.GetItem(i);
        std::wstring strID = item.GetItem(L"healthElementID").GetString();
        HealthElementPtr p = FindHealthElement(strID);
        if (!p)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            p->valueNo = item.GetItem(L"valueNo").GetInt(-1);
            p->value = item.GetItem(L"value").GetString();
        }
        CScriptValue entry = CScriptValue::MakeMap();
        entry.SetItem(L"healthElementID", strID);
        updated.Append(entry);
    }
    return RefashElementValueList(updated);
}

int CHealthResources::UpdateElementValue(const HealthElementPtr& pRecord, int nValueNo,
                                         const std::wstring& strValue) {
    if (!pRecord)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        pRecord->valueNo = nValueNo;
        pRecord->value = strValue;
    }
    PushElementList(pRecord);
    return 0;
}

int CHealthResources::UpdateElementSourceNo(const CScriptValue& items) {
    for (int i = 0; i < items.Length(); ++i) {
        const CScriptValue& item = items.GetItem(i);
        HealthElementPtr p = FindHealthElement(item.GetItem(L"healthElementID").GetString());
        if (!p)
            continue;
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        p->sourceNo = item.GetItem(L"sourceNo").GetInt(-1);
    }
    return RefashElementValueList(items);
}

CScriptValue CHealthResources::MakeHealthElementList(const std::wstring& strID) const {
    CScriptValue list = CScriptValue::MakeArray();
    for (const HealthElementPtr& p : GetHealthElementOrderList()) {
        struHealthElementW r;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            if (!strID.empty() && p->healthElementID != strID)
                continue;
            r = *p;
        }
        list.Append(FullElementObject(r));
        if (!strID.empty())
            break;
    }
    return list;
}

std::wstring CHealthResources::GetElementValueByValueNo(const std::wstring& strID, int nValueNo) {
    HealthElementPtr p = FindHealthElement(strID);
    return p ? FormatValueNo(p, nValueNo) : std::wstring();
}

int CHealthResources::RefashAgeValue() {
    HealthElementPtr p = FindHealthElement(kAgeElementID);
    if (!p)
        return 1;
    int nBirthDate, nShown, nValueNo;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        nBirthDate = nValueNo = p->valueNo;
        nShown = TextToInt(p->value);
    }
    // No birth date stored yet (-29999 or 0): an age from it would be the
    // current year, so the text stays as it is.
    if (nBirthDate <= 0)
        return 1;
    int nAge = GetAgeByIntDate(nBirthDate, GetCurDateInt());
    if (nShown != nAge)
        UpdateElementValue(p, nValueNo, std::to_wstring(nAge));
    return 1;
}

// As with element lists (PushList): the post under the queue's lock ties it
// to its own list, so a failed post takes back exactly that list.
bool CHealthResources::PushDevHisDataList(CScriptValue&& list) {
    std::lock_guard<std::mutex> lock(m_csHisDataList);
    m_dequeHisDataList.push_back(std::move(list));
    if (GetHealthLink()->PostDevHisDataList())
        return true;
    m_dequeHisDataList.pop_back();
    return false;
}

CScriptValue CHealthResources::PopDevHisDataList() {
    std::lock_guard<std::mutex> lock(m_csHisDataList);
    if (m_dequeHisDataList.empty())
        return CScriptValue();
    CScriptValue list = std::move(m_dequeHisDataList.front());
    m_dequeHisDataList.pop_front();
    return list;
}

size_t CHealthResources::GetDevHisDataQueueSize() const {
    std::lock_guard<std::mutex> lock(m_csHisDataList);
    return m_dequeHisDataList.size();
}

