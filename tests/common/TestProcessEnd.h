// EndTestProcess: how every test executable ends. Once the tests have run,
// their result is final: the output is flushed and the process ends at
// once, with the result as its exit code. No static destructor, no DLL
// detach and no thread a test left behind (a window's UI thread, a worker
// still on its way out, the logger's writer) can then keep a finished test
// process alive; under Wine on a loaded machine the normal exit could wait
// on such leftovers until ctest's time-out.
#pragma once

int EndTestProcess(int nResult);
