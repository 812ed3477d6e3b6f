// CCommHost: what the server link asks of the rest of the program: whether
// the system reports a network connection, the main frame's window state,
// the main frame's net-state and user-info notices and the update demand's
// end of the program. The program's answers are in links/CommHost.cpp. Tests replace it (CCommunication::SetHost) and see every call;
// under Wine the connection probe always answers "connected".
#pragma once

#include <string>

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
    // page); nothing while the main frame is not up.
    virtual void PostUserInfo();
    // The heartbeat's update demand: opens the update page, shuts the main
    // frame down on its own thread, ends every UI window, flushes the log
    // and ends the process with exit code 0.
    virtual void EndForUpdate(const std::wstring& strUpdateUrl);
};
