// The fixture of the module library tests: a virtual clock and a fresh set of
// simulated HID devices installed as this executable's HID backend.
#pragma once

#include "modules/shared/HidBackend.h"
#include "tests/common/VirtualClock.h"
#include "tools/devsim/SimHidBackend.h"

#include <gtest/gtest.h>

class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { SetHidBackend(&m_sim); }
    void TearDown() override { SetHidBackend(nullptr); }
    uint64_t Now() { return GetClock()->Tick64(); }

    CScopedVirtualClock m_clock;
    CSimHidBackend m_sim;
};
