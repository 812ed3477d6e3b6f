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
#include "health/HealthLink.h"
#include "ui/DateTimeHelper.h"
#include "ui/MainFrame.h"

#include <cwchar>

namespace {

// The element whose valueNo holds the user's birth date as yyyymmdd.
const wchar_t kAgeElementID[] = L"age";

HealthElementSourceTypePtr SourceTypeOf(int nSourceNo) {
    return g_pHealthElementSourceType ? g_pHealthElementSourceType->FindBySourceNo(nSourceNo) : nullptr;
}

// The full element object: the record's fields under their column names.
CScriptValue FullElementObject(const struHealthElementW& r) {
    CScriptValue v = CScriptValue::MakeMap();
    v.SetItem(L"healthElementID", r.healthElementID);
    v.SetItem(L"healthElementName", r.healthElementName);
    v.SetItem(L"healthElementType", r.healthElementType);
    v.SetItem(L"valueNo", r.valueNo);
    v.SetItem(L"value", r.value);
    v.SetItem(L"defaultValueNo", r.defaultValueNo);
    v.SetItem(L"minValue", r.minValue);
    v.SetItem(L"maxValue", r.maxValue);
    v.SetItem(L"unitName", r.unitName);
    v.SetItem(L"dataType", r.dataType);
    v.SetItem(L"decLen", r.decLen);
    v.SetItem(L"charSet", r.charSet);
    v.SetItem(L"ctrlType", r.ctrlType);
    v.SetItem(L"ctrlShow", r.ctrlShow);
    v.SetItem(L"saveValue", r.saveValue);
    v.SetItem(L"basicFlag", r.basicFlag);
    v.SetItem(L"defaultChangeCycle", r.defaultChangeCycle);
    v.SetItem(L"changeCycle", r.changeCycle);
    v.SetItem(L"alertFlag", r.alertFlag);
    v.SetItem(L"defaultReDispCycle", r.defaultReDispCycle);
    v.SetItem(L"reDispCycle", r.reDispCycle);
    v.SetItem(L"sourceNo", r.sourceNo);
    v.SetItem(L"sourceStatus", r.sourceStatus);
    v.SetItem(L"updateFlag", r.updateFlag);
    v.SetItem(L"valueTransFunc", r.valueTransFunc);
    v.SetItem(L"elementManageFunc", r.elementManageFunc);
    v.SetItem(L"refreshFunc", r.refreshFunc);
    v.SetItem(L"healthElementNote", r.healthElementNote);
    v.SetItem(L"valueGeneratedTime", r.valueGeneratedTime);
    v.SetItem(L"dispNo", r.dispNo);
    v.SetItem(L"nodeIconFileName", r.nodeIconFileName);
    v.SetItem(L"lastRecNo", r.lastRecNo);
    v.SetItem(L"lastOpCode", r.lastOpCode);
    v.SetItem(L"syncFlag", r.syncFlag);
    v.SetItem(L"syncNo", r.syncNo);
    v.SetItem(L"status", r.status);
    v.SetItem(L"note", r.note);
    return v;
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
        HealthElementSourceTypePtr pSource = SourceTypeOf(r.sourceNo);
        if (!pSource)
            continue;
        CScriptValue value;
        MakeElementValue(r, *pSource, value);
        list.Append(value);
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
        if (!GetHealthElementCopy(items.GetItem(i).GetItem(L"healthElementID").GetString(), r))
            continue;
        HealthElementSourceTypePtr pSource = SourceTypeOf(r.sourceNo);
        if (!pSource)
            continue;
        CScriptValue value;
        MakeElementValue(r, *pSource, value);
        list.Append(value);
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
        nShown = _wtoi(p->value.c_str());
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

// The page call carries itself to the main frame's thread (or runs at once
// when already there) and gives up after the page-call time limit with an
// undefined answer; anything but a text or number counts as no text.
bool CHealthResources::CallMonitorValueTransFunc(const std::wstring& strFunc, int nValueNo,
                                                 std::wstring& strText) {
    CMainFrame* pFrame = g_pMainFrame;
    if (strFunc.empty() || !pFrame || pFrame->GetWinState() == 0)
        return false;
    HELEMENT heMonitor = pFrame->GetTarget(TARGET_MONITOR);
    if (!heMonitor)
        return false;
    CScriptValue result =
        CSciterWindow::CallScriptFunctionArgW(heMonitor, strFunc.c_str(), CScriptValue(nValueNo));
    if (!result.IsString() && !result.IsNumber())
        return false;
    strText = result.IsString() ? result.GetString() : result.ToString();
    if (strText.size() > 259)
        strText.resize(259);
    return true;
}
