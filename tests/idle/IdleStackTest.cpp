// What a waiting thread's stack holds: only the pages near its running frame.
// Under Wine a new thread starts with almost a megabyte of stack resident; the
// program's eleven waiting threads would hold about ten megabytes for nothing.
// Pages are counted with QueryWorkingSetEx (resident in the process's memory).
#include "core/ThreadStart.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

const uintptr_t kPageBytes = 4096;
// The kept margin below the frame and a few pages of frames above it.
const int kResidentLimitPages = 32;

// Resident pages of the calling thread's stack below its frame.
int ResidentStackPagesBelowHere() {
    MEMORY_BASIC_INFORMATION mbi{};
    char here = 0;
    VirtualQuery(&here, &mbi, sizeof mbi);
    uintptr_t nLow = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
    uintptr_t nHigh = reinterpret_cast<uintptr_t>(&here) & ~(kPageBytes - 1);
    int nResident = 0;
    for (uintptr_t p = nLow; p < nHigh; p += kPageBytes) {
        PSAPI_WORKING_SET_EX_INFORMATION info{};
        info.VirtualAddress = reinterpret_cast<void*>(p);
        if (QueryWorkingSetEx(GetCurrentProcess(), &info, sizeof info) && info.VirtualAttributes.Valid)
            ++nResident;
    }
    return nResident;
}

// Fills 512 KB of stack and checks it reads back, as deep work would use it.
__attribute__((noinline)) bool UseDeepStack(unsigned char seed) {
    volatile unsigned char block[512 * 1024];
    for (size_t i = 0; i < sizeof block; i += 64)
        block[i] = static_cast<unsigned char>(seed + i / 64);
    for (size_t i = 0; i < sizeof block; i += 64)
        if (block[i] != static_cast<unsigned char>(seed + i / 64))
            return false;
    return true;
}

struct StackFigures {
    int nAtStart = -1;
    int nAfterDeepWork = -1;
    bool bDeepWorkRanTwice = false;
};

DWORD WINAPI MeasureStack(LPVOID pParam) {
    StackFigures* figures = static_cast<StackFigures*>(pParam);
    BeginThisThread(L"stack test");
    figures->nAtStart = ResidentStackPagesBelowHere();
    bool bFirst = UseDeepStack(1);
    GiveBackUnusedStack();
    figures->nAfterDeepWork = ResidentStackPagesBelowHere();
    // Given-back pages still serve a deeper call.
    figures->bDeepWorkRanTwice = bFirst && UseDeepStack(7);
    return 0;
}

}  // namespace

TEST(IdleStackTest, AWaitingThreadHoldsOnlyTheStackNearItsFrame) {
    StackFigures figures;
    HANDLE hThread = CreateThread(nullptr, 0, &MeasureStack, &figures, 0, nullptr);
    ASSERT_NE(hThread, nullptr);
    ASSERT_EQ(WaitForSingleObject(hThread, 10000), WAIT_OBJECT_0);
    CloseHandle(hThread);
    EXPECT_LE(figures.nAtStart, kResidentLimitPages) << "resident stack pages once the thread began";
    EXPECT_LE(figures.nAfterDeepWork, kResidentLimitPages) << "resident stack pages after deep work was given back";
    EXPECT_TRUE(figures.bDeepWorkRanTwice);
}
