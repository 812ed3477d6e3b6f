// CPayloadQueue: a list too large for a message waits here, in the posting
// object, while a payload-free command id tells the window to take it. The
// poster pushes the whole list and posts the id; the receiver, on the
// window's thread, pops the front. A pop of an empty queue gives an empty
// list. The queue has its own lock and holds it only to push or pop.
#pragma once

#include "engine/ScriptValue.h"

#include <windows.h>

#include <deque>
#include <mutex>

class CPayloadQueue {
public:
    void Push(const CScriptValue& list);
    // The front list, or an empty array when the queue is empty.
    CScriptValue Pop();
    size_t Size() const;
    // Pushes the list and posts nCommandId to hWnd; when the post fails the
    // list is taken back out (nothing waits for a command that never comes).
    bool PushAndPost(HWND hWnd, UINT nCommandId, const CScriptValue& list);

private:
    mutable std::mutex m_mutex;
    std::deque<CScriptValue> m_queue;
};
