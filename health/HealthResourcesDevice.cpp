// USB devices and device change: which device sources are present.
//
// At the watch thread's start the main frame is registered for device
// notifications, the present USB devices are listed once into m_mapUSBDevice
// and every device source is marked present or absent (its module loaded
// when present). Afterwards the main frame hands each arrival and removal to
// DevChange on its own thread; an arrival starts one detached device-data
// thread that loads the module when needed and imports the device's stored
// history for the monitor page.
//
// Threads and locks: m_csUSBDevice guards the device map (written by the
// start-up check, read by IsUSBDevicePresent). Source-type status and module
// are atomic fields set through their catalogue; element fields are read
// under the element lock. The device-data threads hold the source-type record
// by shared ownership and count themselves in m_nDevDataThreads.
#include "core/ThreadStart.h"
#include "health/HealthResources.h"

#include "core/CxLog.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementType.h"
#include "health/HealthLink.h"
#include "health/HealthTable.h"
#include "health/ModuleBinder.h"
#include "health/UsbDeviceList.h"

#include <cwctype>

namespace {

enum { HISTORY_FIELD_LIMIT = 260, HISTORY_VALUE_CHARS = 200 };

const wchar_t kSourceTypeDevice[] = L"3";

// True when text begins with prefix, letters compared without case: both
// "Vid_" and "VID_" occur in hardware ids.
bool StartsWithNoCase(const std::wstring& strText, const wchar_t* szPrefix) {
    size_t n = wcslen(szPrefix);
    if (strText.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (towlower(strText[i]) != towlower(szPrefix[i]))
            return false;
    return true;
}

// Reads "Vid_xxxx" and "Pid_xxxx" parts of a hardware id, split at '\', '#'
// and '&'; an id without them keeps 0.
void ReadHardwareIds(const std::wstring& strHardwareID, USHORT& nVID, USHORT& nPID) {
    nVID = nPID = 0;
    size_t nStart = 0;
    while (nStart <= strHardwareID.size()) {
        size_t nEnd = strHardwareID.find_first_of(L"\\#&", nStart);
        if (nEnd == std::wstring::npos)
            nEnd = strHardwareID.size();
        std::wstring strPart = strHardwareID.substr(nStart, nEnd - nStart);
        unsigned int nValue = 0;
        if (StartsWithNoCase(strPart, L"Vid_") && swscanf(strPart.c_str() + 4, L"%04X", &nValue) == 1)
            nVID = static_cast<USHORT>(nValue);
        else if (StartsWithNoCase(strPart, L"Pid_") && swscanf(strPart.c_str() + 4, L"%04X", &nValue) == 1)
            nPID = static_cast<USHORT>(nValue);
        nStart = nEnd + 1;
    }
}

void SetSourceStatusEverywhere(int nSourceNo, int nStatus) {
    if (g_pHealthElementSourceType)
        g_pHealthElementSourceType->SetSourceTypeStatus(nSourceNo, nStatus);
    if (g_pHealthElementSource)
        g_pHealthElementSource->SetSourceStatus(nSourceNo, nStatus);
    else if (g_pHealthResources)
        g_pHealthResources->SetElementSourceStatus(nSourceNo, nStatus);
}

// A device source type with these ids; other kinds of source never match, so
// an unreadable device name cannot mark the computer's own source absent.
HealthElementSourceTypePtr FindDeviceSource(int nVendorID, int nProductID) {
    if (!g_pHealthElementSourceType)
        return nullptr;
    // Filtered in the lookup: a lower-numbered source of another kind with
    // the same ids must not hide the device.
    return g_pHealthElementSourceType->FindByVidPid(nVendorID, nProductID, kSourceTypeDevice);
}

struct struDevDataStart {
    CHealthResources* pThis;
    HealthElementSourceTypePtr pSourceType;
};

DWORD WINAPI DevDataThread(LPVOID pParam) {
    BeginThisThread(L"device data");
    std::unique_ptr<struDevDataStart> pStart(static_cast<struDevDataStart*>(pParam));
    pStart->pThis->threadDevDataProc(pStart->pSourceType);
    return 0;
}

// One history object of an imported value.
CScriptValue HistoryObject(const struHealthElementW& r, const struHealthElementTypeW& type,
                           const struHealthElementSourceTypeW& source, int nValueNo,
                           const std::wstring& strValue, const std::wstring& strTime) {
    CScriptValue v = CScriptValue::MakeMap();
    v.SetItem(L"valueNo", nValueNo);
    v.SetItem(L"value", strValue);
    v.SetItem(L"valueGeneratedTime", strTime);
    v.SetItem(L"healthElementID", r.healthElementID);
    v.SetItem(L"healthElementName", r.healthElementName);
    v.SetItem(L"healthElementType", r.healthElementType);
    v.SetItem(L"healthElementTypeName", type.healthElementTypeName);
    v.SetItem(L"sourceNo", source.sourceNo);
    v.SetItem(L"sourceName", source.sourceName);
    v.SetItem(L"unitName", r.unitName);
    return v;
}

} // namespace

int CHealthResources::RegisterUSBNotification() {
    HWND hFrame = GetHealthLink()->GetMainFrameWindow();
    if (!hFrame)
        return 0;
    return GetUsbDeviceList()->RegisterNotification(hFrame) ? 1 : 0;
}

int CHealthResources::list_USB_devices() {
    std::vector<struUsbDeviceInfo> devices;
    if (!GetUsbDeviceList()->ListDevices(devices))
        return -1;
    std::lock_guard<std::mutex> lock(m_csUSBDevice);
    for (const struUsbDeviceInfo& info : devices) {
        // Hubs and composite parents carry no device of a source.
        if (info.service == L"usbhub" || info.service == L"usbccgp")
            continue;
        struUSBDevice& device = m_mapUSBDevice[info.hardwareID];
        device.service = info.service;
        device.hardwareID = info.hardwareID;
        ReadHardwareIds(info.hardwareID, device.VID, device.PID);
    }
    return 0;
}

int CHealthResources::IsUSBDevicePresent(int nVendorID, int nProductID) const {
    std::lock_guard<std::mutex> lock(m_csUSBDevice);
    for (const auto& entry : m_mapUSBDevice)
        if (entry.second.VID == nVendorID && entry.second.PID == nProductID)
            return SOURCE_STATUS_PRESENT;
    return SOURCE_STATUS_ABSENT;
}

int CHealthResources::CheckDevSourceStatus() {
    list_USB_devices();
    for (const HealthElementPtr& p : GetHealthElementList()) {
        int nSourceNo;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            nSourceNo = p->sourceNo;
        }
        if (nSourceNo < 0 || !g_pHealthElementSourceType)
            continue;
        HealthElementSourceTypePtr pSource = g_pHealthElementSourceType->FindBySourceNo(nSourceNo);
        if (pSource)
            CheckListedDevSource(pSource);
    }
    return 0;
}

int CHealthResources::CheckDevSource(const HealthElementSourceTypePtr& pSource) {
    if (!pSource || !IsCheckedDevice(*pSource))
        return 0;
    list_USB_devices();
    CheckListedDevSource(pSource);
    return 0;
}

bool CHealthResources::IsCheckedDevice(const struHealthElementSourceTypeW& source) {
    return TextToInt(source.sourceType) == 3 && source.vendorID != -1 && source.productID != -1;
}

void CHealthResources::CheckListedDevSource(const HealthElementSourceTypePtr& pSource) {
    if (!IsCheckedDevice(*pSource))
        return;
    int nStatus = IsUSBDevicePresent(pSource->vendorID, pSource->productID);
    if (nStatus == SOURCE_STATUS_PRESENT && !pSource->interfaceName.empty() && !pSource->module &&
        g_pModuleBinder)
        g_pModuleBinder->InitModuleInterface(pSource);
    SetSourceStatusEverywhere(pSource->sourceNo, nStatus);
}

bool CHealthResources::DevChange(int nVendorID, int nProductID, bool bArrival) {
    if (nVendorID == -1 && nProductID == -1)
        return false;
    HealthElementSourceTypePtr pSource = FindDeviceSource(nVendorID, nProductID);
    if (!pSource) {
        HLOG(LOG_LEVEL_MESSAGE, L"DevChange[%d][%d]...pHealthElementSourceType==NULL", nVendorID, nProductID);
        return false;
    }
    int nStatus = bArrival ? SOURCE_STATUS_PRESENT : SOURCE_STATUS_ABSENT;
    SetSourceStatusEverywhere(pSource->sourceNo, nStatus);
    RefashAllElementList(pSource->sourceNo);
    if (!bArrival)
        return false;
    auto* pStart = new (std::nothrow) struDevDataStart{this, pSource};
    if (!pStart)
        return false;
    ++m_nDevDataThreads;
    HANDLE hThread = CreateThread(nullptr, 0, DevDataThread, pStart, 0, nullptr);
    if (!hThread) {
        --m_nDevDataThreads;
        delete pStart;
        HLOG(LOG_LEVEL_ERROR, L"CreateThread threadDevDataProc fail!!!");
        return false;
    }
    CloseHandle(hThread);
    return true;
}

int CHealthResources::threadDevDataProc(const HealthElementSourceTypePtr& pSourceType) {
    struct CountGuard {
        std::atomic<int>& n;
        ~CountGuard() { --n; }
    } guard{m_nDevDataThreads};
    if (!pSourceType)
        return 0;
    if (!pSourceType->module && !pSourceType->interfaceName.empty() && g_pModuleBinder)
        g_pModuleBinder->InitModuleInterface(pSourceType);
    if (!pSourceType->module) {
        HLOG(LOG_LEVEL_MESSAGE, L"DevChange...pModuleDll == NULL");
        return 0;
    }
    CScriptValue list = CScriptValue::MakeArray();
    for (const HealthElementPtr& p : GetHealthElementList()) {
        struHealthElementW r;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            if (p->sourceNo != pSourceType->sourceNo)
                continue;
            r = *p;
        }
        std::wstring strHistory;
        int n = g_pModuleBinder->ReadModuleHistory(r.healthElementID, L"", &strHistory);
        if (n < 1) {
            HLOG(LOG_LEVEL_MESSAGE, L"DevChange...rec:[%d]", n < 0 ? 0 : n);
            continue;
        }
        HealthElementTypePtr pType =
            g_pHealthElementType ? g_pHealthElementType->FindByType(r.healthElementType) : nullptr;
        for (int k = 1;; ++k) {
            std::wstring strRecord = GetValue(strHistory, k, L'`', HISTORY_FIELD_LIMIT);
            if (strRecord.empty())
                break;
            for (int f = 2;; f += 3) {
                std::wstring strValueNo = GetValue(strRecord, f, L'|', HISTORY_FIELD_LIMIT);
                if (strValueNo.empty() || strValueNo.size() > HISTORY_VALUE_CHARS || !pType)
                    break;
                int nValueNo = TextToInt(strValueNo);
                std::wstring strTime = GetValue(strRecord, f + 1, L'|', HISTORY_FIELD_LIMIT);
                list.Append(
                    HistoryObject(r, *pType, *pSourceType, nValueNo, FormatValueNo(p, nValueNo), strTime));
            }
        }
    }
    HLOG(LOG_LEVEL_MESSAGE, L"DevChange...jsonData[%d]", list.Length());
    if (list.Length() >= 1)
        PushDevHisDataList(std::move(list));
    return 0;
}
