// Request text building; see RequestText.h.
#include "server/RequestText.h"

#include "core/CxLog.h"
#include "server/CommContext.h"

#include <windows.h>

#include <cstring>

std::wstring CRequestText::Clean(const std::wstring& strText) {
    std::wstring out;
    out.reserve(strText.size());
    for (wchar_t c : strText)
        if (c != COMM_FIELD_SEPW && c != COMM_RECORD_SEPW && c != L'\0')
            out += c;
    return out;
}

CRequestText& CRequestText::Add(int nValue) {
    return Add(std::to_wstring(nValue));
}

CRequestText& CRequestText::Add(const std::wstring& strText) {
    if (m_bCut)
        return *this;
    m_strWide += Clean(strText);
    m_strWide += COMM_FIELD_SEPW;
    if (m_nWideLimit > 0 && static_cast<int>(m_strWide.size()) > m_nWideLimit - 1) {
        m_strWide.resize(m_nWideLimit - 1);
        m_bCut = true;
        if (m_eTexts == REQUEST_TEXTS_PRIVATE)
            HLOG(LOG_LEVEL_ERROR, L"_snwprintf: cut at [%d] characters", static_cast<int>(m_strWide.size()));
        else
            HLOG(LOG_LEVEL_ERROR, L"_snwprintf:[%ls]", m_strWide.c_str());
    }
    return *this;
}

std::string CRequestText::Narrow() const {
    if (m_strWide.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, m_strWide.c_str(), static_cast<int>(m_strWide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, m_strWide.c_str(), static_cast<int>(m_strWide.size()), &out[0], n,
                            nullptr, nullptr);
    return out;
}

bool CRequestText::CopyTo(struCommContext& context) const {
    std::string strText = Narrow();
    if (strText.size() + 1 > sizeof context.szRequest) {
        HLOG(LOG_LEVEL_ERROR, L"strcpy err!!!");
        return false;
    }
    memcpy(context.szRequest, strText.c_str(), strText.size() + 1);
    context.nRequestLen = static_cast<int>(strText.size()) + 1;
    return true;
}
