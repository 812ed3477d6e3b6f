// What each of the program's threads does first (BeginThisThread): it takes
// its name, and it gives back the stack pages it is not using.
//
// GiveBackUnusedStack tells the system that the calling thread's stack pages
// below its running frame hold nothing it needs: they stay committed (a deeper
// call later gets zeroed pages), but their memory is free for others. Under
// Wine a new thread starts with almost a megabyte of its stack resident,
// whatever stack size it asked for; a thread that then waits most of its life
// would hold it for nothing. A thread calls it again where it has just come
// back from deep work it will not repeat soon (a window's page load).
#pragma once

void BeginThisThread(const wchar_t* szName);
void GiveBackUnusedStack();
