// Reading the program's day log from a test: the log object's current file
// as text (UTF-16LE, as the log writes it). Lines reach the file from the
// log's own writer, so a test waits for a text with a time limit rather
// than reading once.
#pragma once

#include "core/CxLog.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <string>

// The program starts its log in its own folder before anything else; a test
// executable does the same before main, so that a fixture changing the
// current folder to a temporary one never becomes the log's home (the day
// file is named once, where the log starts).
inline const bool g_bProgramLogStarted = (CxLog::GetInstance(), true);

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

// The log's text from the moment of construction: Text() logs a marker of
// its own and waits for it, so that every line logged before the call is
// in the text (lines of earlier runs of the day log are not).
class CLogSince {
public:
    CLogSince() : m_nStart(ReadProgramLog().size()) {}
    std::wstring Text() {
        static int s_nMarks = 0;
        std::wstring strMark = L"log mark " + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++s_nMarks);
        HLOG(LOG_LEVEL_MESSAGE, L"%ls", strMark.c_str());
        WaitForLog(strMark);
        std::wstring strText = ReadProgramLog();
        return m_nStart < strText.size() ? strText.substr(m_nStart) : std::wstring();
    }

private:
    size_t m_nStart;
};
