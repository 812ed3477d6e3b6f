// CLoginHost: what a login asks of the program around the server link: the
// login window (shown and refreshed, hidden, shown after a failed load), the
// end of the program (the server's update demand, a refused re-login) and
// the post-login loading. The program's own host is installed by the login
// window's constructor (the login window exists before any login can
// start); tests install one that records the calls.
//
// Without a host (a server link used on its own) a successful login reply
// keeps only the link's values: no user files, settings or loading.
#pragma once

#include <string>

class CLoginHost {
public:
    virtual ~CLoginHost() = default;

    // Shows the login window and has it show the current status text.
    virtual void ShowLoginStatus();
    virtual void HideLoginWindow();
    // A post-login loading step stopped: the window shows itself with that
    // step's text, and closing it ends the program.
    virtual void ShowLoadFailed();
    // The login reply's update demand: the message in a box captioned
    // "提示", the update page opened, the program shut down.
    virtual void EndForUpdate(const std::wstring& strMsg, const std::wstring& strUpdateUrl);
    // One message to the user (a box captioned "提示"); returns once read.
    virtual void TellUser(const std::wstring& strMsg);
    // A refused re-login: the program shuts down.
    virtual void EndProgram();
    // The post-login loading (runs once per program run); its result.
    virtual int LoadUserData();
    // The user's options from the user's database.
    virtual void ReloadUserConfig();

    // The program's host.
    static CLoginHost& Program();
};

// The host every login uses (null: none). Answers the previous one.
CLoginHost* SetLoginHost(CLoginHost* pHost);
CLoginHost* GetLoginHost();
