// Reading the program's day log from a test: the log object's current file
// as text (UTF-16LE, as the log writes it). Lines reach the file from the
// log's own writer, so a test waits for a text with a time limit rather
// than reading once.
#pragma once

#include "core/CxLog.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <string>

// The log file's text so far; empty when it cannot be read.
inline std::wstring ReadProgramLog() {
    std::wstring strFile = CxLog::GetInstance()->GetFileName();
    std::string bytes = ReadFileBytes(strFile);
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return text;
}

// True once the log holds strPart; false when limitMs pass first.
inline bool WaitForLog(const std::wstring& strPart, DWORD limitMs = 10000) {
    return WaitFor([&] { return ReadProgramLog().find(strPart) != std::wstring::npos; }, limitMs);
}

// Makes the program's log before a test moves the current directory: the log
// then stays in the test executable's own run folder instead of a temporary
// folder that the test removes.
inline void KeepProgramLogHere() {
    CxLog::GetInstance();
}
