// The computer-use monitor while nothing happens and while the user works in
// one window: it samples once a second of the program's clock with one wait
// per sample, and asks the system for the foreground program's path only
// when the window or its process changed.
#include "core/Clock.h"
#include "reminders/UserInputProbe.h"
#include "reminders/UserOpLink.h"
#include "reminders/UserOperation.h"
#include "tests/common/CountingClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

const uint64_t kIdleMs = 20000;

// The monitor's page is up, nothing is shown or sent.
class CReadyUserOpLink : public CUserOpLink {
public:
    bool IsWorkReady() override { return true; }
    void PostFloatUserOpInfo() override {}
};

// The desktop's answers, counted per system query; the path is the real
// probe's, remembered across looks.
class CCountingProbe : public CUserInputProbe {
public:
    bool Bind() override { return true; }
    bool GetLastInputTick(uint64_t& nTick) override {
        ++m_nInputReads;
        nTick = m_nInputTick.load();
        return true;
    }
    std::atomic<uint64_t> m_nInputTick{0};
    std::atomic<int> m_nInputReads{0};
    HWND m_hWindow = reinterpret_cast<HWND>(0x1234);
    DWORD m_nProcessId = 42;
    int m_nWindowReads = 0;
    int m_nPathReads = 0;

protected:
    HWND GetForegroundWindowProcess(DWORD& nProcessId) override {
        ++m_nWindowReads;
        nProcessId = m_nProcessId;
        return m_hWindow;
    }
    eForegroundProgram GetProcessPath(DWORD nProcessId, std::wstring& strPath) override {
        ++m_nPathReads;
        strPath = L"C:\\Program" + std::to_wstring(nProcessId) + L".exe";
        return FOREGROUND_OK;
    }
};

class IdleMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(&m_counting);
        SetUserOpLink(&m_link);
        SetUserInputProbe(&m_probe);
    }
    void TearDown() override {
        m_counting.Release();
        SetUserInputProbe(nullptr);
        SetUserOpLink(nullptr);
        SetClock(nullptr);
    }
    CCountingClock m_counting;
    CReadyUserOpLink m_link;
    CCountingProbe m_probe;
};

TEST_F(IdleMonitorTest, TheRunningMonitorWaitsOncePerSampleOfTheProgramsClock) {
    CUserOperation monitor;
    ASSERT_EQ(monitor.StartWork(), 0);
    m_counting.Run(2000); // past the wait for the page
    m_counting.ResetCounts();
    int nBefore = m_probe.m_nInputReads.load();
    m_counting.Run(kIdleMs);
    int nSamples = m_probe.m_nInputReads.load() - nBefore;
    int nWaits = 0;
    for (const auto& c : m_counting.Counts())
        if (ThreadNameOf(c.first).rfind("userop", 0) == 0)
            nWaits = c.second;
    m_counting.Release();
    EXPECT_TRUE(monitor.StopWork(5000));
    EXPECT_GE(nSamples, static_cast<int>(kIdleMs / 1000) - 2) << "a sample about every second of the clock";
    EXPECT_LE(nSamples, static_cast<int>(kIdleMs / 1000) + 1);
    EXPECT_LE(nWaits, nSamples + 1) << "userop waited " << nWaits << " times for " << nSamples << " samples";
}

// Input at every sample: the path is read again only for another window or
// another process.
TEST_F(IdleMonitorTest, ThePathIsReadOnlyWhenTheWindowOrItsProcessChanged) {
    CUserOperation monitor;
    uint64_t nTick = GetClock()->Tick64();
    auto Samples = [&](int n) {
        for (int i = 0; i < n; ++i) {
            nTick += 1000;
            m_probe.m_nInputTick = nTick;
            monitor.WorkOnce();
        }
    };
    Samples(20);
    EXPECT_GE(m_probe.m_nWindowReads, 19) << "every input looks at the window in front";
    EXPECT_EQ(m_probe.m_nPathReads, 1) << "one window, one process: one path read";
    m_probe.m_hWindow = reinterpret_cast<HWND>(0x5678);
    Samples(5);
    EXPECT_EQ(m_probe.m_nPathReads, 2) << "another window";
    m_probe.m_nProcessId = 43;
    Samples(5);
    EXPECT_EQ(m_probe.m_nPathReads, 3) << "the same window of another process";
    m_counting.Release();
}

} // namespace
