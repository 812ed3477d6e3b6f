// CCommHost: what the server link asks of the rest of the program: whether
// the system reports a network connection, the main frame's window state,
// the main frame's net-state, user-info and article notices and the update demand's
// end of the program. The program's answers are in links/CommHost.cpp. Tests replace it (CCommunication::SetHost) and see every call;
// under Wine the connection probe always answers "connected".
#pragma once

#include <string>

class CScriptValue;

class CCommHost {
public:
    virtual ~CCommHost() = default;

    // InternetGetConnectedState.
    virtual bool IsConnected();
    // The main frame's window state; 0 when there is no main frame.
    virtual int GetMainFrameState();
    // Tells the main frame that the net state changed (tray icon, page).
    virtual void PostBottomNetState();
    // Tells the main frame that the user's record changed (bottom bar, home
    // page, archives page).
    virtual void PostUserInfo();
    // The user's extra record changed: the sex and age elements, the archives
    // page and the bottom bar.
    virtual void PostUserExInfo(int nSex, int nBirthday);
    // An article record (navigation, focus articles, the group's articles)
    // was stored: the pages that show articles refresh.
    virtual void PostArticles();
    // Queues a message list on the message toast when the toast exists.
    virtual void ShowToast(const CScriptValue& list);
    // The heartbeat's update demand: opens the update page, shuts the main
    // frame down on its own thread, ends every UI window, flushes the log
    // and ends the process with exit code 0.
    virtual void EndForUpdate(const std::wstring& strUpdateUrl);

    // The program's host: the records' notices (user info, extra info, public
    // messages) go through it whichever host the server link uses.
    static CCommHost& Program();
};
