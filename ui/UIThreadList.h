// CUIThreadList: the table of UI threads the main thread waits on.
#pragma once

#include <windows.h>

class CUIThreadList {
public:
    // Waits until no UI thread is left or the main frame's thread has ended.
    void WaitAllThreads();
    // Asks every registered window to end.
    void QuitAllWindows();
};

extern CUIThreadList g_UIThreadList;
