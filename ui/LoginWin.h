// CLoginWin: the login window.
#pragma once

#include "ui/SciterWindow.h"

class CLoginWin : public CSciterWindow {
public:
    // Posts the login status update to the login page.
    void PostUpdateLoginStatus();
};

extern CLoginWin* g_pLoginWin;
