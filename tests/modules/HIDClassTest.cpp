// CHIDClass on simulated devices: finding the device among the interfaces,
// report framing, and what every kind of failed transfer leaves behind.
#include "modules/shared/HIDClass.h"
#include "modules/shared/Win32HidBackend.h"
#include "tests/modules/SimDeviceFixture.h"

#include <numeric>

namespace {

const int VID = 0x1234, PID = 0x1010;

class HIDClassTest : public SimDeviceTest {
protected:
    int AddOurs(const wchar_t* pszPath = L"\\\\?\\hid#ours", int nIn = 65, int nOut = 65) {
        return m_sim.AddDevice(pszPath, VID, PID, nIn, nOut);
    }
    CHIDClass m_hid{PID, VID};
};

TEST_F(HIDClassTest, PassesOverOtherProductAndTakesTheFirstMatchingInterface) {
    int nOther = m_sim.AddDevice(L"other-product", VID, 0x9999, 65, 65);
    m_sim.AddDevice(L"other-vendor", 0x1111, PID, 65, 65);
    int nFirst = AddOurs(L"first");
    int nSecond = AddOurs(L"second");
    ASSERT_TRUE(m_hid.OpenDevice());
    EXPECT_TRUE(m_hid.IsFound());
    EXPECT_EQ(1, m_sim.OpenCount(nOther));
    EXPECT_EQ(3, m_sim.OpenCount(nFirst)); // attributes, read and write handles
    EXPECT_EQ(0, m_sim.OpenCount(nSecond));
    EXPECT_EQ(3, m_sim.OpenHandleCount()); // the passed-over handles are closed again
    m_sim.QueueInput(nFirst, {7});
    BYTE b = 0;
    EXPECT_EQ(1, m_hid.ReadReport(&b, 1, 100));
    EXPECT_EQ(7, b);
}

TEST_F(HIDClassTest, NoDeviceLeavesNothingOpen) {
    m_sim.AddDevice(L"other", VID, 0x9999, 65, 65);
    EXPECT_FALSE(m_hid.OpenDevice());
    EXPECT_FALSE(m_hid.IsFound());
    EXPECT_EQ(0, m_sim.OpenHandleCount());
}

// Report lengths below 2 leave no room for a payload: such an interface is skipped.
TEST_F(HIDClassTest, ReportLengthsBelowTwoMakeTheDeviceUnusable) {
    struct {
        int nIn, nOut;
        bool bUsable;
    } cases[] = {{0, 65, false}, {65, 0, false}, {1, 65, false}, {65, 1, false},
                 {2, 2, true},   {9, 9, true},   {65, 65, true}};
    for (const auto& c : cases) {
        CSimHidBackend sim;
        SetHidBackend(&sim);
        sim.AddDevice(L"dev", VID, PID, c.nIn, c.nOut);
        CHIDClass hid(PID, VID);
        EXPECT_EQ(c.bUsable, hid.OpenDevice()) << c.nIn << "/" << c.nOut;
        if (!c.bUsable) {
            EXPECT_EQ(0, sim.OpenHandleCount());
        }
        SetHidBackend(&m_sim);
    }
}

TEST_F(HIDClassTest, AnInterfaceThatCannotBeOpenedIsNeverTakenAsOpen) {
    int n = AddOurs();
    struSimFaults faults;
    faults.bOpenFails = true;
    m_sim.SetFaults(n, faults);
    EXPECT_FALSE(m_hid.OpenDevice());
    EXPECT_FALSE(m_hid.HasOpenHandle());
    uint64_t nStart = Now();
    BYTE b[8];
    EXPECT_EQ(0, m_hid.ReadReport(b, 8, 1500));
    EXPECT_EQ(0, m_hid.WriteReport(b, 8, 1500));
    EXPECT_EQ(nStart, Now()); // nothing to wait for
}

TEST_F(HIDClassTest, WriteFramesThePayloadAfterReportIdZero) {
    int n = AddOurs();
    ASSERT_TRUE(m_hid.OpenDevice());
    std::vector<BYTE> payload(100);
    std::iota(payload.begin(), payload.end(), 1);
    EXPECT_EQ(1, m_hid.WriteReport(payload.data(), 100, 100));
    EXPECT_EQ(1, m_hid.WriteReport(payload.data(), 3, 100));
    auto writes = m_sim.TakeWrites(n);
    ASSERT_EQ(2u, writes.size());
    ASSERT_EQ(65u, writes[0].size());
    EXPECT_EQ(0, writes[0][0]);
    EXPECT_EQ(std::vector<BYTE>(payload.begin(), payload.begin() + 64),
              std::vector<BYTE>(writes[0].begin() + 1, writes[0].end()));
    EXPECT_EQ(std::vector<BYTE>({0, 1, 2, 3, 0, 0}),
              std::vector<BYTE>(writes[1].begin(), writes[1].begin() + 6));
}

TEST_F(HIDClassTest, ReadCopiesAtMostTheAskedSizeOfThePayload) {
    int n = AddOurs();
    ASSERT_TRUE(m_hid.OpenDevice());
    std::vector<BYTE> payload(64);
    std::iota(payload.begin(), payload.end(), 1);
    m_sim.QueueInput(n, payload);
    BYTE dest[8];
    EXPECT_EQ(8, m_hid.ReadReport(dest, 8, 200));
    EXPECT_EQ(std::vector<BYTE>(payload.begin(), payload.begin() + 8), std::vector<BYTE>(dest, dest + 8));
    // A 9-byte report into a 64-byte destination: 8 payload bytes, the rest zero.
    CSimHidBackend sim;
    SetHidBackend(&sim);
    int nShort = sim.AddDevice(L"short", VID, PID, 9, 9);
    CHIDClass hid(PID, VID);
    ASSERT_TRUE(hid.OpenDevice());
    sim.QueueInput(nShort, payload);
    BYTE big[64];
    memset(big, 0xEE, sizeof big);
    EXPECT_EQ(8, hid.ReadReport(big, 64, 200));
    EXPECT_EQ(8, big[7]);
    EXPECT_EQ(0, big[8]);
    EXPECT_EQ(0, big[63]);
    SetHidBackend(&m_sim);
}

// Every failed transfer closes all handles and clears found; the next
// OpenDevice opens the device again.
TEST_F(HIDClassTest, FailedTransfersCloseTheDeviceAndTakeNoLongerThanTheirTimeOut) {
    struct {
        const char* pszName;
        struSimFaults faults;
        bool bRead;
        uint64_t nExpectedWaitMs;
    } cases[] = {
        {"read never completes",
         [] {
             struSimFaults f;
             f.bReadNeverCompletes = true;
             return f;
         }(),
         true, 1500},
        {"read error completion",
         [] {
             struSimFaults f;
             f.bReadErrorCompletion = true;
             return f;
         }(),
         true, 0},
        {"read fails at once",
         [] {
             struSimFaults f;
             f.bReadStartFails = true;
             return f;
         }(),
         true, 0},
        {"read completes short",
         [] {
             struSimFaults f;
             f.nReadBytes = 1;
             return f;
         }(),
         true, 0},
        {"read reports too many bytes",
         [] {
             struSimFaults f;
             f.nReadBytes = 66;
             return f;
         }(),
         true, 0},
        {"unplug during read",
         [] {
             struSimFaults f;
             f.bUnplugDuringRead = true;
             return f;
         }(),
         true, 0},
        {"write never completes",
         [] {
             struSimFaults f;
             f.bWriteNeverCompletes = true;
             return f;
         }(),
         false, 100},
        {"write error completion",
         [] {
             struSimFaults f;
             f.bWriteErrorCompletion = true;
             return f;
         }(),
         false, 0},
        {"write fails at once",
         [] {
             struSimFaults f;
             f.bWriteStartFails = true;
             return f;
         }(),
         false, 0},
    };
    for (const auto& c : cases) {
        CSimHidBackend sim;
        SetHidBackend(&sim);
        int n = sim.AddDevice(L"dev", VID, PID, 65, 65);
        CHIDClass hid(PID, VID);
        ASSERT_TRUE(hid.OpenDevice()) << c.pszName;
        sim.QueueInput(n, {1, 2, 3});
        sim.SetFaults(n, c.faults);
        BYTE buffer[64] = {};
        uint64_t nStart = Now();
        int nResult = c.bRead ? hid.ReadReport(buffer, 64, 1500) : hid.WriteReport(buffer, 64, 100);
        EXPECT_EQ(0, nResult) << c.pszName;
        EXPECT_EQ(c.nExpectedWaitMs, Now() - nStart) << c.pszName;
        EXPECT_FALSE(hid.IsFound()) << c.pszName;
        EXPECT_EQ(0, sim.OpenHandleCount()) << c.pszName;
        EXPECT_EQ(c.nExpectedWaitMs ? 1 : 0, sim.CancelCount()) << c.pszName;
        sim.SetFaults(n, struSimFaults());
        sim.Plug(n);
        EXPECT_TRUE(hid.OpenDevice()) << c.pszName;
    }
    SetHidBackend(&m_sim);
}

TEST_F(HIDClassTest, ReadTimesOutOnVirtualTimeWhenNoReportComes) {
    AddOurs();
    ASSERT_TRUE(m_hid.OpenDevice());
    BYTE b[64];
    uint64_t nStart = Now();
    EXPECT_EQ(0, m_hid.ReadReport(b, 64, 200));
    EXPECT_EQ(200u, Now() - nStart);
    EXPECT_FALSE(m_hid.HasOpenHandle());
    // The handles are closed: the next read fails at once instead of waiting.
    nStart = Now();
    EXPECT_EQ(0, m_hid.ReadReport(b, 64, 200));
    EXPECT_EQ(nStart, Now());
}

TEST_F(HIDClassTest, AnUnpluggedDeviceIsFoundAgainAfterPlugIn) {
    int n = AddOurs();
    ASSERT_TRUE(m_hid.OpenDevice());
    m_sim.Unplug(n);
    BYTE b[64];
    EXPECT_EQ(0, m_hid.ReadReport(b, 64, 1500));
    EXPECT_FALSE(m_hid.OpenDevice());
    m_sim.Plug(n);
    ASSERT_TRUE(m_hid.OpenDevice());
    m_sim.QueueInput(n, {42});
    EXPECT_EQ(64, m_hid.ReadReport(b, 64, 1500));
    EXPECT_EQ(42, b[0]);
}

// The shipped backend: Wine has no HID devices, so the real enumeration finds
// none of ours and the class reports the device absent without waiting.
TEST(Win32HidBackendTest, FindsNoDeviceHereAndFailsAtOnce) {
    SetHidBackend(nullptr);
    CHIDClass hid(PID, VID);
    EXPECT_FALSE(hid.OpenDevice());
    EXPECT_FALSE(hid.HasOpenHandle());
    BYTE b[64];
    EXPECT_EQ(0, hid.ReadReport(b, 64, 1500));
    EXPECT_EQ(0, hid.WriteReport(b, 64, 100));
    CWin32HidBackend backend;
    EXPECT_EQ(INVALID_HANDLE_VALUE, backend.OpenInterface(L"\\\\?\\hid#no_such_device", GENERIC_READ));
}

} // namespace
