// The device module binder; see ModuleBinder.h.
#include "health/ModuleBinder.h"

#include "core/CxLog.h"
#include "health/HealthElementSource.h"
#include "health/HealthResources.h"

#include <cstring>
#include <cwctype>
#include <vector>

namespace {

CModuleBinder g_moduleBinder;

// The folder of the running program, without a trailing separator.
std::wstring ProgramFolder() {
    wchar_t szPath[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath(szPath, n);
    size_t nSlash = strPath.find_last_of(L"\\/");
    return nSlash == std::wstring::npos ? std::wstring(L".") : strPath.substr(0, nSlash);
}

std::wstring Lower(std::wstring str) {
    for (wchar_t& c : str)
        c = static_cast<wchar_t>(std::towlower(c));
    return str;
}

// The element id in the system code page; false when it does not fit the
// request's 50-byte field with its NUL.
bool NarrowElementID(const std::wstring& strID, std::string* pNarrow) {
    if (strID.empty())
        return false;
    int n = WideCharToMultiByte(CP_ACP, 0, strID.c_str(), static_cast<int>(strID.size()), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0 || n >= MODULE_REQUEST_ID_SIZE)
        return false;
    pNarrow->assign(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, strID.c_str(), static_cast<int>(strID.size()), &(*pNarrow)[0], n, nullptr,
                        nullptr);
    return true;
}

// A narrow text of at most nWidth bytes (its NUL may be missing) as wide text.
std::wstring WidenField(const char* p, size_t nWidth) {
    size_t n = strnlen(p, nWidth);
    if (n == 0)
        return std::wstring();
    int nWide = MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), nullptr, 0);
    std::wstring str(nWide > 0 ? nWide : 0, L'\0');
    if (nWide > 0)
        MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), &str[0], nWide);
    return str;
}

template <typename T> bool BindExport(HMODULE hModule, const char* pszName, T* pEntry) {
    *pEntry = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
    return *pEntry != nullptr;
}

} // namespace

CModuleBinder* g_pModuleBinder = &g_moduleBinder;

CModuleBinder::CModuleBinder(const std::wstring& strInstallDir)
    : m_strInterfaceDir((strInstallDir.empty() ? ProgramFolder() : strInstallDir) + L"\\interface\\") {}

bool CModuleBinder::IsModuleFileName(const std::wstring& strName) {
    if (strName.size() <= 4 || strName.size() >= MAX_PATH)
        return false;
    if (strName.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos)
        return false;
    if (strName.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : strName)
        if (c < 0x20)
            return false;
    return Lower(strName.substr(strName.size() - 4)) == L".dll";
}

int CModuleBinder::BindModuleFunc(struModuleDll* pModule) {
    HMODULE h = pModule->hModule;
    if (!BindExport(h, "InitModule", &pModule->InitModule))
        return BIND_NO_InitModule;
    if (!BindExport(h, "StartWork", &pModule->StartWork))
        return BIND_NO_StartWork;
    if (!BindExport(h, "StopWork", &pModule->StopWork))
        return BIND_NO_StopWork;
    if (!BindExport(h, "GetModuleState", &pModule->GetModuleState))
        return BIND_NO_GetModuleState;
    if (!BindExport(h, "GetElementAttribute", &pModule->GetElementAttribute))
        return BIND_NO_GetElementAttribute;
    if (!BindExport(h, "ReadModuleData", &pModule->ReadModuleData))
        return BIND_NO_ReadModuleData;
    if (!BindExport(h, "ReadModuleHisData", &pModule->ReadModuleHisData))
        return BIND_NO_ReadModuleHisData;
    if (!BindExport(h, "CloseModule", &pModule->CloseModule))
        return BIND_NO_CloseModule;
    return 0;
}

// Loads and binds one library by its full path; null on failure (logged,
// nothing stays loaded).
struModuleDll* CModuleBinder::LoadModule(const std::wstring& strPath) {
    HMODULE hModule = LoadLibraryExW(strPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hModule) {
        HLOG(LOG_LEVEL_MESSAGE, L"加载dll[%ls]失败", strPath.c_str());
        return nullptr;
    }
    struModuleDll* pModule = new (std::nothrow) struModuleDll;
    if (!pModule) {
        FreeLibrary(hModule);
        return nullptr;
    }
    pModule->path = strPath;
    pModule->hModule = hModule;
    int nCode = BindModuleFunc(pModule);
    if (nCode < 0) {
        HLOG(LOG_LEVEL_MESSAGE, L"加载func[%ls]:[%d]失败", strPath.c_str(), nCode);
        FreeLibrary(hModule);
        delete pModule;
        return nullptr;
    }
    return pModule;
}

int CModuleBinder::InitModuleInterface(const HealthElementSourceTypePtr& pSourceType) {
    if (!pSourceType)
        return -1;
    std::lock_guard<std::mutex> lock(m_csBind);
    if (pSourceType->module.load())
        return 0;
    if (!IsModuleFileName(pSourceType->interfaceName)) {
        HLOG(LOG_LEVEL_ERROR, L"拒绝加载dll[%ls]: 只加载interface目录中的dll文件名",
             pSourceType->interfaceName.c_str());
        return -1;
    }
    std::wstring strPath = m_strInterfaceDir + pSourceType->interfaceName;
    std::wstring strKey = Lower(strPath);
    struModuleDll* pModule = nullptr;
    bool bNew = false;
    auto it = m_mapLoaded.find(strKey);
    if (it != m_mapLoaded.end()) {
        pModule = it->second; // already serving another source type
    } else {
        pModule = LoadModule(strPath);
        if (!pModule)
            return -1;
        m_mapLoaded[strKey] = pModule;
        bNew = true;
    }
    ApplyElementAttributes(pSourceType, pModule);
    if (bNew)
        pModule->InitModule();
    pSourceType->module.store(pModule);
    if (g_pHealthElementSourceType)
        g_pHealthElementSourceType->SetModule(pSourceType->sourceNo, pModule);
    return 0;
}

int CModuleBinder::ReadModuleElementAttribute(const HealthElementSourceTypePtr& pSourceType) {
    struModuleDll* pModule = pSourceType ? pSourceType->module.load() : nullptr;
    if (pModule)
        ApplyElementAttributes(pSourceType, pModule);
    return 0;
}

// Attribute 1 other than 1 re-applies the source's presence to its links and
// elements; a negative attribute 2 or 3 turns the element's display or record
// poll off. A failed call ends the reading for that element.
void CModuleBinder::ApplyElementAttributes(const HealthElementSourceTypePtr& pSourceType,
                                           struModuleDll* pModule) {
    if (!g_pHealthResources)
        return;
    int nSourceNo = pSourceType->sourceNo;
    std::vector<std::pair<HealthElementPtr, std::wstring>> elements;
    std::vector<HealthElementPtr> all = g_pHealthResources->GetHealthElementList();
    {
        std::lock_guard<std::mutex> lock(g_pHealthResources->ElementLock());
        for (const HealthElementPtr& pElement : all)
            if (pElement->sourceNo == nSourceNo)
                elements.emplace_back(pElement, pElement->healthElementID);
    }
    bool bReapplyStatus = false;
    for (const auto& element : elements) {
        std::string strID;
        if (!NarrowElementID(element.second, &strID))
            continue;
        int attributes[3];
        int nRead = 0;
        for (; nRead < 3; ++nRead) {
            char szOut[MODULE_ATTRIBUTE_SIZE] = {};
            if (pModule->GetElementAttribute(strID.c_str(), nRead + 1, szOut) < 0)
                break;
            szOut[MODULE_ATTRIBUTE_SIZE - 1] = '\0';
            attributes[nRead] = atoi(szOut);
        }
        if (nRead >= 1 && attributes[0] != 1)
            bReapplyStatus = true;
        std::lock_guard<std::mutex> lock(g_pHealthResources->ElementLock());
        if (nRead >= 2 && attributes[1] < 0)
            element.first->reDispCycle = -1;
        if (nRead >= 3 && attributes[2] < 0)
            element.first->changeCycle = -1;
    }
    if (bReapplyStatus && g_pHealthElementSource)
        g_pHealthElementSource->SetSourceStatus(nSourceNo, pSourceType->sourceStatus.load());
}

struModuleDll* CModuleBinder::ModuleOfElement(const std::wstring& strElementID) {
    if (!g_pHealthResources || !g_pHealthElementSourceType)
        return nullptr;
    int nSourceNo = g_pHealthResources->GetElementSourceNo(strElementID);
    if (nSourceNo == -1)
        return nullptr;
    HealthElementSourceTypePtr pSourceType = g_pHealthElementSourceType->FindBySourceNo(nSourceNo);
    return pSourceType ? pSourceType->module.load() : nullptr;
}

int CModuleBinder::GetModuleValue(const std::wstring& strElementID, std::wstring* pValue) {
    return ReadModuleValue(strElementID, MODULE_MODE_LATEST, pValue, nullptr);
}

int CModuleBinder::ReadModuleValue(const std::wstring& strElementID, char cMode, std::wstring* pValue,
                                   std::wstring* pTime) {
    struModuleDll* pModule = ModuleOfElement(strElementID);
    std::string strID;
    if (!pModule || !NarrowElementID(strElementID, &strID))
        return -1;
    char request[MODULE_REQUEST_SIZE + 10] = {};
    memcpy(request, strID.data(), strID.size());
    request[MODULE_REQUEST_MODE_OFFSET] = cMode;
    char answer[MODULE_ANSWER_SIZE] = {};
    if (pModule->ReadModuleData(request, answer) < 0)
        return -1;
    if (pValue)
        *pValue = WidenField(answer + MODULE_ANSWER_VALUE_OFFSET, MODULE_ANSWER_VALUE_WIDTH);
    if (pTime)
        *pTime = WidenField(answer + MODULE_ANSWER_TIME_OFFSET, MODULE_ANSWER_TIME_WIDTH);
    return 0;
}

int CModuleBinder::ReadModuleHistory(const std::wstring& strElementID, const std::wstring& strFromDate,
                                     std::wstring* pText) {
    struModuleDll* pModule = ModuleOfElement(strElementID);
    std::string strID, strFrom;
    if (!pModule || !NarrowElementID(strElementID, &strID))
        return -1;
    if (!strFromDate.empty() && !NarrowElementID(strFromDate, &strFrom))
        return -1;
    std::vector<char> buffer(MODULE_HISTORY_SIZE, '\0');
    int n = pModule->ReadModuleHisData(strID.c_str(), strFrom.c_str(), buffer.data(), MODULE_HISTORY_SIZE);
    if (n < 0)
        return -1;
    if (pText)
        *pText = WidenField(buffer.data(), MODULE_HISTORY_SIZE);
    return n;
}

int CModuleBinder::StartModuleWork(const std::wstring& strElementID) {
    struModuleDll* pModule = ModuleOfElement(strElementID);
    std::string strID;
    if (!pModule || !NarrowElementID(strElementID, &strID))
        return -1;
    return pModule->StartWork(strID.c_str());
}

int CModuleBinder::StopModuleWork(const std::wstring& strElementID) {
    struModuleDll* pModule = ModuleOfElement(strElementID);
    std::string strID;
    if (!pModule || !NarrowElementID(strElementID, &strID))
        return -1;
    return pModule->StopWork(strID.c_str());
}
