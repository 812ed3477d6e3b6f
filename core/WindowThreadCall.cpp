// Hand-over of work to a window's thread; see WindowThreadCall.h.
#include "core/WindowThreadCall.h"

#include "core/CxLog.h"

#include <memory>

namespace {

struct struThreadTask {
    std::function<void()> fn;
    HANDLE hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~struThreadTask() { CloseHandle(hDone); }
};

using TaskPtr = std::shared_ptr<struThreadTask>;

} // namespace

bool CWindowThreadCall::Run(HWND hWnd, const std::function<void()>& fn, DWORD timeoutMs) {
    if (!hWnd || !IsWindow(hWnd)) return false;
    if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
        fn();
        return true;
    }
    TaskPtr task = std::make_shared<struThreadTask>();
    task->fn = fn;
    auto* carried = new TaskPtr(task);
    if (!PostMessageW(hWnd, WM_HALVORA_THREADCALL, 0, reinterpret_cast<LPARAM>(carried))) {
        delete carried;
        return false;
    }
    if (WaitForSingleObject(task->hDone, timeoutMs) == WAIT_OBJECT_0) return true;
    HLOG(LOG_LEVEL_WARNING, L"window thread call timed out after %lu ms", static_cast<unsigned long>(timeoutMs));
    return false;
}

bool CWindowThreadCall::Dispatch(UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_HALVORA_THREADCALL) return false;
    std::unique_ptr<TaskPtr> carried(reinterpret_cast<TaskPtr*>(lParam));
    try {
        (*carried)->fn();
    } catch (...) {
        HLOG(LOG_LEVEL_ERROR, L"window thread call failed with an exception");
    }
    SetEvent((*carried)->hDone);
    return true;
}
