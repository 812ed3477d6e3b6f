// CLoginWin; see LoginWin.h.
#include "ui/LoginWin.h"

CLoginWin* g_pLoginWin = nullptr;

void CLoginWin::PostUpdateLoginStatus() {}
