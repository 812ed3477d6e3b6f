// CResPlayer: the media player window. Until the player itself is built it
// is opened by no one: "OpenResPlayer" answers false and its XML text stays
// empty.
#pragma once

#include "ui/SciterWindow.h"

#include <string>

class CScriptValue;

class CResPlayer : public CSciterWindow {
public:
    // Opens (or reuses) the player with the XML built from the page's three
    // values; answers true when it is shown.
    static bool OpenResPlayer(const CScriptValue& a, const CScriptValue& b, const CScriptValue& c);
    // The player's XML text, read by its page.
    std::wstring GetXMLData() const { return m_strXMLData; }

private:
    std::wstring m_strXMLData;
};

extern CResPlayer* g_pResPlayer;
