// CResPlayer; see ResPlayer.h.
#include "ui/ResPlayer.h"

#include "core/Config.h"
#include "core/CxLog.h"
#include "core/global.h"
#include "engine/ScriptValue.h"
#include "ui/ShellServices.h"

#include <tinyxml2.h>

#include <mutex>
#include <new>

CResPlayer* g_pResPlayer = nullptr;

namespace {

const int kCornerSize = 6;
const int kUnknown = -1;

bool IsAbsoluteAddress(const std::wstring& strAddress) {
    return strAddress.compare(0, 5, L"http:") == 0 || strAddress.compare(0, 6, L"https:") == 0;
}

// A relative address under the local head when that file exists, else
// under the remote head.
std::wstring UnderHead(const std::wstring& strRelative) {
    std::wstring strLocal = g_Config.m_strLocalUrlHead + strRelative;
    if (GetFileAttributesW(strLocal.c_str()) != INVALID_FILE_ATTRIBUTES)
        return strLocal;
    return g_Config.m_strRemoteUrlHead + strRelative;
}

// The movie's types 2 and 3 are the other way round from the table's.
std::wstring MovieItemType(const std::wstring& strPlayType) {
    if (strPlayType == L"2")
        return L"3";
    if (strPlayType == L"3")
        return L"2";
    return strPlayType;
}

} // namespace

CResPlayer::CResPlayer() {
    InitWinParam();
}

void CResPlayer::InitWinParam() {
    m_bOwnThread = true;
    m_strWinName = L"ResPlayerWin";
    m_strPagePath = ShellPagePath(g_Config.m_strMediaPage, L"content/media-resource/default.htm");
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0;
    m_bVisible = false;
    m_bAllowRButton = false;
    m_strMoviePath = "../content/graph/ResPlayer/ResPlayer.swf";
    m_strDataPath = "../content/graph/ResPlayer/data.xml";
}

// ---- opening ----

bool CResPlayer::OpenResPlayer(const CScriptValue& settings, const CScriptValue& classes,
                               const CScriptValue& items) {
    std::lock_guard<CScriptCallLock> lock(m_csScriptCall);
    CResPlayer* pPlayer = g_pResPlayer;
    if (!pPlayer) {
        pPlayer = new (std::nothrow) CResPlayer();
        if (!pPlayer) {
            HLOG(LOG_LEVEL_ERROR, L"g_pResPlayer == NULL!!!");
            return false;
        }
        pPlayer->m_bVisible = true;
        g_pResPlayer = pPlayer;
        if (pPlayer->StartWin() != 0) {
            // A thread that was made ends at once and deletes the player;
            // without one, nothing else knows the object.
            if (!pPlayer->m_hThread) {
                g_pResPlayer = nullptr;
                delete pPlayer;
            }
            return false;
        }
    }
    std::wstring strXML;
    if (pPlayer->BuildXMLData(settings, classes, items, strXML) == 0)
        pPlayer->m_strXMLData = strXML;
    pPlayer->ShowFromAnyThread();
    return true;
}

std::wstring CResPlayer::GetOpenXMLData() {
    std::lock_guard<CScriptCallLock> lock(m_csScriptCall);
    return g_pResPlayer ? g_pResPlayer->m_strXMLData : std::wstring();
}

void CResPlayer::ShowFromAnyThread() {
    HWND hWnd = m_hWnd;
    if (hWnd)
        ShowWindowAsync(hWnd, SW_SHOW);
}

// ---- the XML ----

int CResPlayer::BuildXMLData(const CScriptValue& settings, const CScriptValue& classes,
                             const CScriptValue& items, std::wstring& strXML) {
    if (settings.Length() == 0 || classes.Length() == 0 || items.Length() == 0)
        return -1;
    const CScriptValue& setting = settings.GetItem(0);
    int nPlayType = MapInt(setting, L"mediaResourceType", kUnknown);
    int nPlayNo = MapInt(setting, L"mediaResourceNo", kUnknown);
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* pRoot = doc.NewElement("halvora");
    doc.InsertEndChild(pRoot);
    SetAttributes(pRoot, {{"css", MapText(setting, L"css", L"blue")},
                          {"playMode", MapText(setting, L"playMode", L"1")}});
    bool bClassFound = nPlayType == kUnknown;
    bool bItemFound = nPlayNo == kUnknown;
    if (bClassFound)
        SetAttribute(pRoot, "playResourceClassNo", L"1");
    if (bItemFound)
        SetAttribute(pRoot, "playResourceItemNo", L"1");
    for (int c = 0; c < classes.Length(); ++c) {
        const CScriptValue& cls = classes.GetItem(c);
        int nType = MapInt(cls, L"mediaResourceType", 1);
        tinyxml2::XMLElement* pClass = doc.NewElement("resourceClass");
        pRoot->InsertEndChild(pClass);
        SetAttributes(pClass,
                      {{"resourceClassNo", FormatInt(nType)},
                       {"resourceClassName", MapText(cls, L"mediaResourceTypeName", L"1")},
                       {"lastPlayResourceItemNo", FormatInt(MapInt(cls, L"lastMediaResourceNo", 1))}});
        if (!bClassFound && nType == nPlayType) {
            SetAttribute(pRoot, "playResourceClassNo", FormatInt(c + 1));
            bClassFound = true;
        }
        // The position counts the class's items in a run: an item of
        // another type starts the count again.
        int nPosition = 0;
        for (int i = 0; i < items.Length(); ++i) {
            const CScriptValue& item = items.GetItem(i);
            if (MapInt(item, L"mediaResourceType", 1) != nType) {
                nPosition = 0;
                continue;
            }
            ++nPosition;
            int nItemNo = MapInt(item, L"mediaResourceNo", 1);
            WriteItem(pClass, item);
            if (!bItemFound && nType == nPlayType && nItemNo == nPlayNo) {
                SetAttribute(pRoot, "playResourceItemNo", FormatInt(nPosition));
                bItemFound = true;
            }
        }
    }
    strXML = PrintDocument(doc);
    return 0;
}

void CResPlayer::WriteItem(tinyxml2::XMLElement* pClass, const CScriptValue& item) const {
    std::wstring strPlayType = MapText(item, L"playType", L"1");
    int nWidth = MapInt(item, L"mediaResourceWidth", kUnknown);
    int nHeight = MapInt(item, L"mediaResourceHeight", kUnknown);
    // A resource of type 3 without a size of its own fills the player.
    if (strPlayType == L"3" && nWidth == kUnknown)
        nWidth = WindowWidth();
    if (strPlayType == L"3" && nHeight == kUnknown)
        nHeight = WindowHeight();
    tinyxml2::XMLElement* pItem = pClass->GetDocument()->NewElement("resourceItem");
    pClass->InsertEndChild(pItem);
    SetAttributes(pItem, {{"resourceItemNo", FormatInt(MapInt(item, L"mediaResourceNo", 1))},
                          {"resourceItemName", MapText(item, L"mediaResourceName", L"")},
                          {"resourceItemType", MovieItemType(strPlayType)},
                          {"fileUrl", ResolveAddress(MapText(item, L"fileUrl", L""))},
                          {"imgUrl", ResolveAddress(MapText(item, L"iconUrl", L""))},
                          {"picNum", FormatInt(MapInt(item, L"audioImgNum", 0))},
                          {"picFile", ResolvePictureList(MapText(item, L"audioImgUrl", L""))},
                          {"picDispGap", FormatInt(MapInt(item, L"audioImgDispGap", kUnknown))},
                          {"userRating", FormatInt(MapInt(item, L"userRating", 0))},
                          {"resourceItemWeight", FormatInt(nWidth)},
                          {"resourceItemHeight", FormatInt(nHeight)},
                          {"playLong", FormatInt(MapInt(item, L"playLong", kUnknown))},
                          {"startPlayValid", FormatInt(MapInt(item, L"startPlayValid", kUnknown))},
                          {"endPlayValid", FormatInt(MapInt(item, L"endPlayValid", kUnknown))}});
}

std::wstring CResPlayer::ResolveAddress(const std::wstring& strAddress) {
    if (strAddress.empty() || IsAbsoluteAddress(strAddress))
        return strAddress;
    return UnderHead(strAddress);
}

std::wstring CResPlayer::ResolvePictureList(const std::wstring& strList) {
    if (strList.empty() || IsAbsoluteAddress(strList))
        return strList;
    std::wstring strReplaced = strList;
    ReplaceAll(strReplaced, L"###", L"1");
    return UnderHead(strReplaced);
}

int CResPlayer::WindowWidth() const {
    RECT rc{};
    return m_hWnd && GetWindowRect(m_hWnd, &rc) ? rc.right - rc.left : 0;
}

int CResPlayer::WindowHeight() const {
    RECT rc{};
    return m_hWnd && GetWindowRect(m_hWnd, &rc) ? rc.bottom - rc.top : 0;
}

// ---- the window ----

void CResPlayer::Init() {
    SetRoundRgn(kCornerSize);
    m_heRoot = GetRootElement();
    auto byId = [this](const wchar_t* szId) {
        return m_heRoot ? SciterSelectElement(m_heRoot, (std::wstring(L"[id='") + szId + L"']").c_str())
                        : HELEMENT();
    };
    m_heCaption = byId(L"window-caption");
    m_heClose = byId(L"window-close");
    m_heMovie = byId(L"homepage_flash_trend");
    CSciterWindow::Init();
}

LRESULT CResPlayer::OnNcHitTest(int x, int y) {
    RECT rc{};
    POINT pt{x, y};
    if (m_heCaption && m_hWnd && ScreenToClient(m_hWnd, &pt) && SciterGetElementLocation(m_heCaption, &rc) &&
        PtInRect(&rc, pt))
        return HTCAPTION;
    return HTCLIENT;
}

bool CResPlayer::OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) {
    if (nCode != (NIMBO_BUTTON_CLICK | NIMBO_SINKING))
        return CSciterWindow::OnBehaviorEvent(he, heTarget, nCode, nReason);
    if (!m_heClose || heTarget != m_heClose)
        return false;
    if (m_heMovie)
        CallScriptFunction(m_heMovie, "Stop");
    Show(false);
    PostMessageW(m_hWnd, WM_COMMAND, ID_RESPLAYER_CLOSE, 0);
    return true;
}

LRESULT CResPlayer::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (LOWORD(wParam) == ID_RESPLAYER_CLOSE) {
        // As every window is ended: destroying it ends its thread's loop.
        SendMessageW(m_hWnd, WM_QUIT, 0, 0);
        return 0;
    }
    return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
}

void CResPlayer::OnThreadEnd() {
    std::lock_guard<CScriptCallLock> lock(m_csScriptCall);
    if (g_pResPlayer == this)
        g_pResPlayer = nullptr;
    if (m_hThread)
        CloseHandle(m_hThread);
    delete this;
}
