// The UI thread table; see UIThreadList.h.
#include "ui/UIThreadList.h"

CUIThreadList g_UIThreadList;

void CUIThreadList::WaitAllThreads() {}

void CUIThreadList::QuitAllWindows() {}
