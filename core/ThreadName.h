// NameThisThread: gives the calling thread the name debuggers, profilers and
// (under Wine) the Linux task list show, so that a thread's cost can be told
// by its name.
#pragma once

void NameThisThread(const wchar_t* szName);
