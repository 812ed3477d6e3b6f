// CDomDocument: one loaded page: its element tree, its URL, the window and
// thread it belongs to, and the id of its script environment in the VM.
// Scripts name elements by serial through the document's table, so a
// script wrapper never reaches freed memory. An element leaves the table
// once it is out of the tree and neither a script wrapper nor anything
// else holds it (see CEngineWindow::ForgetDetachedElements): a page that
// rebuilds its lists all day would otherwise keep every element it made.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CStyleResolver;

class CDomDocument : public std::enable_shared_from_this<CDomDocument> {
public:
    // A new element of this document (not yet in the tree).
    HELEMENT CreateElement(const std::wstring& strTag);
    HELEMENT GetElement(int nSerial) const;
    // Something was made or taken out of the tree since the last forgetting.
    void NoteDetached() { m_bMayHoldDetached = true; }
    // The serials of the table's elements outside the tree; none when
    // nothing was made or taken out since the last call.
    std::vector<int> DetachedSerials();
    // Drops those of the serials whose elements nothing but the table holds;
    // one still held elsewhere (the host, a box not laid out again yet) is
    // tried again the next time.
    void Forget(const std::vector<int>& vecSerials);
    size_t TableSize() const { return m_mapElements.size(); }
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
    std::unordered_map<int, HELEMENT> m_mapElements; // by serial
    int m_nNextSerial = 0;
    unsigned m_nSweep = 0;           // the mark of the last forgetting's walk
    bool m_bMayHoldDetached = false;
};
