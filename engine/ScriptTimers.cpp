// CScriptTimers; see ScriptTimers.h.
#include "engine/ScriptTimers.h"

#include "engine/EngineClock.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const uint64_t kMaxArmMs = 0x7FFFFFFF;

} // namespace

CScriptTimers::~CScriptTimers() {
    if (IsWindow(m_hWnd))
        KillTimer(m_hWnd, kWindowTimerId);
}

int CScriptTimers::Start(int nEnvId, int nDelayMs, bool bRepeat) {
    uint32_t delay = nDelayMs > 0 ? static_cast<uint32_t>(nDelayMs) : 0;
    int id = m_nNextId++;
    if (m_nNextId <= 0)
        m_nNextId = 1;
    m_mapTimers[id] =
        struTimer{nEnvId, CEngineClock::NowMs() + delay, bRepeat ? std::max<uint32_t>(delay, 1) : 0};
    Arm();
    return id;
}

void CScriptTimers::Stop(int nId) {
    if (m_mapTimers.erase(nId))
        Arm();
}

void CScriptTimers::StopEnv(int nEnvId) {
    for (auto it = m_mapTimers.begin(); it != m_mapTimers.end();)
        it = it->second.nEnvId == nEnvId ? m_mapTimers.erase(it) : std::next(it);
    Arm();
}

int CScriptTimers::RunDue(const std::function<bool(int, int, bool)>& fnRun) {
    uint64_t now = CEngineClock::NowMs();
    std::vector<std::pair<uint64_t, int>> due;
    for (const auto& entry : m_mapTimers)
        if (entry.second.nDue <= now)
            due.emplace_back(entry.second.nDue, entry.first);
    std::sort(due.begin(), due.end());
    int ran = 0;
    for (const auto& item : due) {
        auto it = m_mapTimers.find(item.second);
        if (it == m_mapTimers.end())
            continue; // stopped by an earlier callback of this run
        int env = it->second.nEnvId;
        bool last = it->second.nInterval == 0;
        if (last) {
            m_mapTimers.erase(it);
        } else {
            // An interval that fell behind runs once, not once per missed period.
            it->second.nDue += it->second.nInterval;
            if (it->second.nDue <= now)
                it->second.nDue = now + it->second.nInterval;
        }
        ++ran;
        if (!fnRun(env, item.second, last))
            m_mapTimers.erase(item.second);
    }
    Arm();
    return ran;
}

void CScriptTimers::Arm() {
    if (!IsWindow(m_hWnd))
        return;
    if (m_mapTimers.empty()) {
        KillTimer(m_hWnd, kWindowTimerId);
        return;
    }
    uint64_t earliest = UINT64_MAX;
    for (const auto& entry : m_mapTimers)
        earliest = std::min(earliest, entry.second.nDue);
    uint64_t now = CEngineClock::NowMs();
    uint64_t wait = earliest > now ? std::min(earliest - now, kMaxArmMs) : 0;
    SetTimer(m_hWnd, kWindowTimerId, static_cast<UINT>(std::max<uint64_t>(wait, USER_TIMER_MINIMUM)),
             nullptr);
}
