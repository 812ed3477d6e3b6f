// The element-list queue for the monitor page and the value formatting.
// Worker threads never call a page: they push a list of page objects here and
// post ID_MODULE_ELEMENTLIST_DATA; the main frame pops the list on its own
// thread. m_csElementList is held only around the queue operation itself.
#include "health/HealthResources.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "health/HealthLink.h"
#include "health/HealthTable.h"

#include <cwchar>

namespace {

HealthElementSourceTypePtr SourceTypeOf(int nSourceNo) {
    return g_pHealthElementSourceType ? g_pHealthElementSourceType->FindBySourceNo(nSourceNo) : nullptr;
}

} // namespace

std::wstring CHealthResources::FormatValueNoText(int nDecLen, int nValueNo) {
    wchar_t szText[260];
    if (nDecLen < 1) {
        swprintf(szText, 260, L"%d", nValueNo);
        return szText;
    }
    if (nDecLen > MAX_DEC_LEN)
        nDecLen = MAX_DEC_LEN;
    // In double, so that large values keep every digit.
    double dValue = static_cast<double>(nValueNo) / static_cast<double>(IntPow(10, nDecLen));
    swprintf(szText, 260, L"%.*f", nDecLen, dValue);
    return szText;
}

std::wstring CHealthResources::FormatValueNo(const HealthElementPtr& pRecord, int nValueNo) {
    if (!pRecord)
        return std::wstring();
    std::wstring strFunc;
    int nDecLen;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        strFunc = pRecord->valueTransFunc;
        nDecLen = pRecord->decLen;
    }
    std::wstring strText;
    if (!strFunc.empty() && GetHealthLink()->CallValueTransFunc(strFunc, nValueNo, strText))
        return strText;
    return FormatValueNoText(nDecLen, nValueNo);
}

void CHealthResources::MakeElementValue(const struHealthElementW& r,
                                        const struHealthElementSourceTypeW& source, CScriptValue& v) {
    v = CScriptValue::MakeMap();
    v.SetItem(L"healthElementID", r.healthElementID);
    v.SetItem(L"healthElementName", r.healthElementName);
    v.SetItem(L"value", r.value);
    v.SetItem(L"valueNo", r.valueNo);
    v.SetItem(L"unitName", r.unitName);
    v.SetItem(L"decLen", r.decLen);
    v.SetItem(L"valueTransFunc", r.valueTransFunc);
    v.SetItem(L"elementManageFunc", r.elementManageFunc);
    v.SetItem(L"changeCycle", r.changeCycle);
    v.SetItem(L"sourceNo", source.sourceNo);
    v.SetItem(L"sourceName", source.sourceName);
    v.SetItem(L"sourceStatus", source.sourceStatus.load());
}

bool CHealthResources::AppendElementValue(const struHealthElementW& r, CScriptValue& list) {
    HealthElementSourceTypePtr pSource = SourceTypeOf(r.sourceNo);
    if (!pSource)
        return false;
    CScriptValue value;
    MakeElementValue(r, *pSource, value);
    list.Append(value);
    return true;
}

int CHealthResources::PushElementList(const HealthElementPtr& pRecord) {
    if (!pRecord)
        return -1;
    int nSourceNo;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        nSourceNo = pRecord->sourceNo;
    }
    HealthElementSourceTypePtr pSource = SourceTypeOf(nSourceNo);
    if (!pSource)
        return -1;
    CScriptValue value;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        MakeElementValue(*pRecord, *pSource, value);
    }
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(value);
    PushList(std::move(list));
    return 0;
}

int CHealthResources::RefashElement(const std::wstring& strID) {
    HealthElementPtr p = FindHealthElement(strID);
    if (!p)
        return -1;
    return PushElementList(p);
}

// The post is made under the queue's lock (a post does not wait), so each
// post belongs to the list pushed just before it: a list whose post failed
// is still the last one and is taken back, and every pop meets the list of
// its own post.
bool CHealthResources::PushList(CScriptValue&& list) {
    std::lock_guard<std::mutex> lock(m_csElementList);
    m_dequeElementList.push_back(std::move(list));
    if (GetHealthLink()->PostElementListData())
        return true;
    m_dequeElementList.pop_back();
    return false;
}

CScriptValue CHealthResources::PopElementList() {
    std::lock_guard<std::mutex> lock(m_csElementList);
    if (m_dequeElementList.empty())
        return CScriptValue();
    CScriptValue list = std::move(m_dequeElementList.front());
    m_dequeElementList.pop_front();
    return list;
}

size_t CHealthResources::GetElementListQueueSize() const {
    std::lock_guard<std::mutex> lock(m_csElementList);
    return m_dequeElementList.size();
}
