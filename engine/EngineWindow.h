// CEngineWindow: the engine's state of one host window: its document (and
// through <frame> elements the frames' documents), host callback and event
// handler, home URL, the resource fetch that asks the host first, the
// layout of its pages (redone lazily: any change marks it dirty, and paint,
// hit testing and rect queries lay out first), the double-buffered paint,
// the native controls standing in for form elements (CFormControls), the
// script timers of its documents (CScriptTimers), and the input: clicks,
// hover and focus states, Tab and Enter, and the mouse wheel over scroll
// boxes.
//
// A change to a document (an attribute, a style, the tree) reaches
// UpdateElement or Invalidate: they mark the layout dirty, repaint, and
// bring the controls in line once the change is done (a posted message, so
// a script's many changes cost one). A change of an element's children
// waits for the end of its round (CChildrenRebuilds): a box rebuilt with
// the same content asks for no layout and no paint. Changes of elements
// outside their document show nothing and ask for neither.
//
// The back buffer is kept from paint to paint while paints come (a hover,
// a page's update) and let go once the window is hidden or has been quiet
// (no paint, no script change) for kQuietMs: a hidden or idle window holds
// no pixels of its own (the system keeps what the screen shows). Once quiet,
// the window also has its thread's script heap collected if scripts ran
// since the last collection: the closures a page's refresh drops are
// cycles that only a full collection frees, which the script engine would
// otherwise leave until its allocations grow. The script heap is compacted
// after each page load, which leaves its objects sized for the load's peak.
//
// It lives from the window's first message to WM_NCDESTROY, is found from
// the handle through the process's table of engines, and is used only on
// the window's thread. Its static helpers take an element and reach the
// element's window.
#pragma once

#include "engine/ChildrenRebuilds.h"
#include "engine/FormControls.h"
#include "engine/ScriptTimers.h"
#include "engine/nimboUI.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CDomDocument;
class CLayoutEngine;

class CEngineWindow {
public:
    static CEngineWindow* FromHwnd(HWND hWnd);
    // The state of a window, made on its first message (on its own thread).
    static CEngineWindow* Attach(HWND hWnd);
    // The state of the window of an element's document (null when gone or
    // when called from another thread).
    static CEngineWindow* FromElement(const HELEMENT& he);

    LRESULT ProcND(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* pbHandled);
    BOOL LoadUrl(const std::wstring& strUrl, const std::string* pData);
    BOOL DataReady(const wchar_t* szUrl, const BYTE* pData, UINT nLen);

    UINT GetMinWidth();
    UINT GetMinHeight();
    HELEMENT GetRoot() const;
    void Invalidate();
    // A batch of changes from outside starts (a page call, a script run).
    void BeginChanges();
    // The batch's rebuilt children settle: each element whose content
    // changed is updated, the others keep their layout and paint.
    void SettleRebuilds();

    CNimboHost* m_pHost = nullptr;
    CNimboEventHandler* m_pHandler = nullptr;
    std::wstring m_strHomeUrl;
    HVM m_pVM = nullptr;

    // Element helpers for the page API and the public calls.
    // The element's style, attributes, state, text or children changed: its
    // subtree is restyled and the page laid out again before the next paint,
    // hit test or rect query. Invalidate() does the same for the whole page.
    static void UpdateElement(const HELEMENT& he);
    // Around a change of the element's children (insert, remove, replace):
    // the change waits for SettleRebuilds.
    static void ChildrenChanging(const HELEMENT& he);
    static void ChildrenChanged(const HELEMENT& he);
    // The element's laid-out border box in client coordinates.
    static RECT GetElementRect(const HELEMENT& he);
    // Laid out and visible: display is not none for it and its ancestors, and
    // no scroll box or frame above it clips it out entirely.
    static bool IsElementRendered(const HELEMENT& he);
    static std::wstring GetElementValue(const HELEMENT& he);
    static void SetElementValue(const HELEMENT& he, const std::wstring& strValue);
    static bool FireEvent(const HELEMENT& he, UINT nCode, const std::wstring& strName,
                          const CScriptValue& data);
    static bool ScriptCall(const std::shared_ptr<CDomDocument>& doc, const char* szName,
                           const std::vector<CScriptValue>& vecArgs, CScriptValue& result);

    // Input. A click's page event and then, unless a handler took it, the
    // element's own action (a link is handed to the host's "shell-exec").
    void Activate(const HELEMENT& he);
    // The element with the keyboard focus (state bit); bNative also gives
    // the Win32 focus to its control, or to the window.
    void SetFocusElement(const HELEMENT& he, bool bNative);
    HELEMENT GetFocusElement() const { return m_pFocus; }
    // Tab, Shift+Tab or Enter typed into a control: true when consumed.
    bool OnControlKey(HWND hControl, UINT nKey);
    void OnControlFocus(HWND hControl);
    CScriptTimers& Timers() { return m_timers; }
    UINT RunDueTimers();
    // Brings the native controls in line with the documents now.
    void SyncControls();
    // Lets the window's documents forget the elements out of their trees
    // that nothing holds, with their script wrappers and handlers; only
    // between script runs (a running script may hold one it will put back).
    void ForgetDetachedElements();
    void ArmQuietTimer();
    void OnQuiet();
    bool UnheldByScript(int nEnvId, std::vector<int>& vecSerials);
    void GetMemoryUse(struNimboMemoryUse& use) const;

    // URL helpers: a path or URL to a file:// URL, a relative reference
    // against a base URL, and a file URL to its path.
    static std::wstring ToUrl(const std::wstring& strPathOrUrl);
    static std::wstring ResolveUrl(const std::wstring& strBase, const std::wstring& strRef);
    static bool UrlToPath(const std::wstring& strUrl, std::wstring& strPath);

private:
    explicit CEngineWindow(HWND hWnd);
    ~CEngineWindow();
    bool Fetch(const std::wstring& strUrl, std::string& bytes);
    std::shared_ptr<CDomDocument> LoadDocument(const std::wstring& strUrl, const std::string* pData,
                                               int nDepth);
    void RunScripts(const std::shared_ptr<CDomDocument>& doc, const HELEMENT& he);
    void DropDocument();
    void DropDocumentTree(const std::shared_ptr<CDomDocument>& doc);
    void CreateControls(const HELEMENT& he);
    void Paint(HDC hdc);
    void KeepBackBuffer(HDC hdc, int nWidth, int nHeight);
    void DropBackBuffer();
    void EnsureLayout();
    // The furthest right (bWidth) or bottom edge of the rendered boxes given
    // a width (a height); 0 without a document.
    UINT FurthestSizedEdge(bool bWidth);
    void EnsureLayoutOf(const HELEMENT& he);
    void MarkLayoutDirty();
    HELEMENT HitTest(const HELEMENT& he, int x, int y, int nX, int nY);
    void OnClick(int x, int y, bool bUp);
    bool OnMouseWheel(int nScreenX, int nScreenY, int nDelta);
    void OnMouseMove(int x, int y);
    void SetHover(const HELEMENT& he);
    bool OnKeyDown(UINT nKey);
    void PressDefaultButton(const HELEMENT& from);
    void MoveFocus(bool bBackward);
    void ScheduleSync();
    bool OnCommand(WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    std::shared_ptr<CDomDocument> m_pDoc;
    // The resource being asked of the host, and the data it answered with.
    std::wstring m_strAskedUrl;
    bool m_bAsking = false;
    bool m_bGotData = false;
    std::string m_strGotData;
    HELEMENT m_pPressed;
    int m_nNextControlId = 0x7E00;
    // The layout is a cache of the documents' state: rebuilt when dirty.
    std::unique_ptr<CLayoutEngine> m_pLayout;
    bool m_bLayoutDirty = true;
    CChildrenRebuilds m_rebuilds;
    // The window timer that lets the back buffer go once paints stop.
    static const UINT_PTR kQuietTimerId = 0x4E494D43;
    static const UINT kQuietMs = 2000;
    // This batch of changes has asked for its paint.
    bool m_bPaintAsked = false;
    HBITMAP m_hBackBuffer = nullptr;
    SIZE m_sizeBackBuffer{0, 0};
    HELEMENT m_pFocus;
    std::vector<HELEMENT> m_vecHover; // the hovered element and its ancestors
    std::vector<std::weak_ptr<CDomDocument>> m_vecDocuments; // the page's and its frames'
    bool m_bSyncPending = false;
    CFormControls m_controls;
    CScriptTimers m_timers;
};
