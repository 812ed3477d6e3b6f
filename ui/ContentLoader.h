// CContentLoader: the windows' answer to the engine's resource requests.
// A page (".htm") or script (".tis") may be installed as an encoded twin
// (".uih" / ".uis"); when the twin exists it is mapped, decoded and handed
// to the engine as the resource's data, else the engine reads the plain
// file itself. The program's main script "/halvora/main.tis" never comes
// from a twin. Only file URLs inside the content root (the program folder)
// are served; anything else is refused, so no outside content reaches the
// native classes. Stateless apart from the root: several UI threads may
// load at once.
#pragma once

#include <windows.h>

#include <string>

class CContentLoader {
public:
    // The load-data answer for szUrl asked by hWnd's engine: NIMBO_LOAD_DEFAULT
    // (data supplied, or left to the engine) or NIMBO_LOAD_DISCARD (refused).
    static UINT OnLoadData(HWND hWnd, const wchar_t* szUrl);
    // The twin's file path of a URL; false when the URL has no twin.
    static bool TwinPathOf(const std::wstring& strUrl, std::wstring& strTwin);
    // True when decoded bytes are text of their encoding (UTF-16LE after its
    // byte-order mark, else UTF-8) without control characters other than
    // tab, line feed, form feed and carriage return; a page (bPage) must
    // also open with markup. A twin that decodes to anything else is damaged.
    static bool IsUsableText(const unsigned char* pData, size_t nLen, bool bPage);
    // True for a file URL inside the content root.
    static bool IsAllowedUrl(const std::wstring& strUrl);
    // The content root's answers (core/ContentRoot.h), for the windows.
    static bool ResolveProgramFile(const std::wstring& strPath, std::wstring& strFull);
    static void SetContentRoot(const std::wstring& strFolder);
    static std::wstring GetContentRoot();

private:
    // Decodes the twin and hands it over; every failure is logged.
    static void ServeTwin(HWND hWnd, const wchar_t* szUrl, const std::wstring& strTwin);
};
