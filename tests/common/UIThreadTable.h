// ForgetEndedUIThreads: takes every ended thread out of the program's UI
// thread table. In the program the main thread's wait does that as each
// thread ends; a test process has no such wait, and once the table is full
// (63 entries) every later window fails to start. Tests that start UI
// threads call it when they end. Header only: the test executables link
// the table through the program's libraries.
#pragma once

#include "ui/UIThreadList.h"

#include <windows.h>

inline void ForgetEndedUIThreads() {
    for (int i = g_UIThreadList.GetCount() - 1; i >= 0; --i)
        if (WaitForSingleObject(g_UIThreadList.GetThread(i), 0) == WAIT_OBJECT_0)
            g_UIThreadList.RemoveThread(i);
}
