// The installed program and its module DLLs keep their sections on page
// boundaries in the file: Wine maps such an image from the file, and reads
// any other one whole into the process's private memory (4 MB for the
// program), which an idle program must not pay.
#include "tests/common/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const DWORD kPageSize = 4096;

// The file alignment of a PE image's optional header; 0 when unreadable.
DWORD FileAlignmentOf(const std::wstring& strPath) {
    std::ifstream in(strPath.c_str(), std::ios::binary);
    std::vector<char> head(4096);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.gcount() < 512)
        return 0;
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    if (pDos->e_magic != IMAGE_DOS_SIGNATURE || pDos->e_lfanew <= 0 ||
        static_cast<size_t>(pDos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64) > head.size())
        return 0;
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(head.data() + pDos->e_lfanew);
    return pNt->Signature == IMAGE_NT_SIGNATURE ? pNt->OptionalHeader.FileAlignment : 0;
}

TEST(IdleImageTest, TheProgramAndItsModulesAreLaidOutOnPages) {
    std::wstring strDist = WindowsPathOf(HALVORA_DIST_DIR);
    for (const wchar_t* szImage : {L"\\halvora.exe", L"\\interface\\halvstep.dll", L"\\interface\\halvair.dll",
                                   L"\\interface\\halvmix.dll"})
        EXPECT_EQ(FileAlignmentOf(strDist + szImage), kPageSize) << std::string(szImage, szImage + wcslen(szImage));
}

} // namespace
