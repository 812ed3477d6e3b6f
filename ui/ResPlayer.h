// CResPlayer: the media resource player, a borderless pop-up on a UI thread
// of its own. A page opens it through the share method "OpenResPlayer",
// which makes the one player (g_pResPlayer) on first use, stores the XML
// text that BuildXMLData makes of the page's three values (settings, the
// resource classes, the resources) and shows the window. The player's page
// reads the text with "GetResPlayerXMLData" and plays what it lists; a click
// on its close element stops the page's player ("Stop") and ends the window.
//
// Life and threads. The close click runs inside the engine's dispatch of
// that click on the player's thread, so the window is not destroyed there:
// the handler hides it and posts itself the close, which (from the message
// loop) destroys the window and so ends the thread's loop. After the loop,
// still on that thread, the player clears g_pResPlayer and deletes itself
// under the page-call lock; "OpenResPlayer" and "GetResPlayerXMLData" take
// the same lock, so they never see a player being deleted, and the next
// "OpenResPlayer" makes a new one. The XML text is read and written under
// that lock too (the opener's thread writes it, the player's page reads it).
#pragma once

#include "ui/GraphFlash.h"
#include "ui/SciterWindow.h"

#include <string>

class CScriptValue;

// The player closes itself with this command, posted by its close click.
enum { ID_RESPLAYER_CLOSE = 32897 };

class CResPlayer : public CGraphFlash, public CSciterWindow {
public:
    CResPlayer();

    // "OpenResPlayer": makes and starts the player when there is none, then
    // stores the XML of the three values (when it can be built) and shows
    // the window. False when the player cannot be made.
    static bool OpenResPlayer(const CScriptValue& settings, const CScriptValue& classes,
                              const CScriptValue& items);
    // "GetResPlayerXMLData": the open player's XML text, empty without one.
    static std::wstring GetOpenXMLData();

    // The player's XML: 0, or -1 when any of the three lists is empty
    // (strXML untouched).
    int BuildXMLData(const CScriptValue& settings, const CScriptValue& classes, const CScriptValue& items,
                     std::wstring& strXML);
    // The address rules: absolute addresses unchanged, a relative one under
    // the local head when that file exists, else under the remote head; a
    // picture list has "###" replaced by "1" first.
    static std::wstring ResolveAddress(const std::wstring& strAddress);
    static std::wstring ResolvePictureList(const std::wstring& strList);

    void Init() override;
    LRESULT OnNcHitTest(int x, int y) override;
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void OnThreadEnd() override;

private:
    void InitWinParam();
    // One "resourceItem" element of an item under its class's element.
    void WriteItem(tinyxml2::XMLElement* pClass, const CScriptValue& item) const;
    // Shows the window without waiting for its thread (it may still be
    // making the window, which is then shown once its page is loaded).
    void ShowFromAnyThread();
    int WindowWidth() const;
    int WindowHeight() const;

    std::wstring m_strXMLData;
    HELEMENT m_heRoot;
    HELEMENT m_heCaption;
    HELEMENT m_heClose;
    HELEMENT m_heMovie;
};

extern CResPlayer* g_pResPlayer;
