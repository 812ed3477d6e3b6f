// CDomDocument: one loaded page: its element tree, its URL, the window and
// thread it belongs to, and the id of its script environment in the VM.
// Every element the document ever made stays in its table until the
// document goes, so a script wrapper that names an element by its serial
// never reaches freed memory.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CStyleResolver;

class CDomDocument : public std::enable_shared_from_this<CDomDocument> {
public:
    // A new element of this document (not yet in the tree).
    HELEMENT CreateElement(const std::wstring& strTag);
    HELEMENT GetElement(int nSerial) const;
    HELEMENT GetRoot() const { return m_pRoot; }
    void SetRoot(const HELEMENT& root) { m_pRoot = root; }

    std::wstring m_strUrl;
    HWND m_hWnd = nullptr;
    DWORD m_dwThreadId = 0;
    CScriptVM* m_pVM = nullptr;
    int m_nEnvId = 0;                          // 0: no script environment
    std::weak_ptr<CDomElement> m_pFrameOwner;  // the <frame> that holds this document
    std::shared_ptr<CStyleResolver> m_pStyles; // its style sheets and cascade

private:
    HELEMENT m_pRoot;
    std::vector<HELEMENT> m_vecAll;
};
