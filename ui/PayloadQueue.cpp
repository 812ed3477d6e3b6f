// CPayloadQueue; see PayloadQueue.h.
#include "ui/PayloadQueue.h"

void CPayloadQueue::Push(const CScriptValue& list) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(list);
}

CScriptValue CPayloadQueue::Pop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return CScriptValue::MakeArray();
    CScriptValue front = std::move(m_queue.front());
    m_queue.pop_front();
    return front;
}

size_t CPayloadQueue::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

bool CPayloadQueue::PushAndPost(HWND hWnd, UINT nCommandId, const CScriptValue& list) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(list);
    if (hWnd && PostMessageW(hWnd, WM_COMMAND, nCommandId, 0))
        return true;
    m_queue.pop_back();
    return false;
}
