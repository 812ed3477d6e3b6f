// The logger's queue, writer thread and line format; see CxLog.h.
#include "core/CxLog.h"
#include "core/ThreadStart.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace {

const wchar_t* const kLevelNames[] = {L"Message", L"Warning", L"Exception", L"Error"};

const wchar_t* LevelName(int level) {
    return (level >= 0 && level <= 3) ? kLevelNames[level] : L"";
}

// Source paths and function names are ASCII; a plain widening suffices.
std::wstring Widen(const char* text) {
    std::wstring out;
    for (const char* p = text ? text : ""; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

// The file part of a source path. Paths use '\\' on Windows builds and '/'
// on cross builds; both separate folders.
std::wstring BaseName(const char* path) {
    std::wstring whole = Widen(path);
    size_t cut = whole.find_last_of(L"\\/");
    return cut == std::wstring::npos ? whole : whole.substr(cut + 1);
}

} // namespace

int struLogItem::Format(wchar_t* buffer, int size) const {
    std::wstring line = std::wstring(szTime) + L" " + LevelName(level) + L" " + file + L"(" + function + L", " +
                        std::to_wstring(this->line) + L"): " + message;
    // A message that already ends with "\r\n" keeps a single line break.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, L"\r\n") == 0) line.resize(line.size() - 2);
    // A line too long for the buffer is cut so that it still ends with its break.
    size_t room = static_cast<size_t>(size) - 3;
    if (line.size() > room) line.resize(room);
    line += L"\r\n";
    line.copy(buffer, line.size());
    buffer[line.size()] = 0;
    return static_cast<int>(line.size());
}

CxLog* CxLog::GetInstance() {
    // Never destroyed: threads may log until the process ends.
    static CxLog* s_pLog = new CxLog(L".");
    return s_pLog;
}

CxLog::CxLog(const std::wstring& folder) {
    std::wstring dir = folder + L"\\Log";
    CreateDirectoryW(dir.c_str(), nullptr);
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[32];
    swprintf(name, 32, L"\\%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    m_strFileName = (folder == L"." ? std::wstring(L".\\Log") : dir) + name;
    // The day file is named once, in full: a later change of the current
    // folder (a file dialog, a test's fixture) must not move the log.
    wchar_t full[MAX_PATH];
    DWORD nFull = GetFullPathNameW(m_strFileName.c_str(), MAX_PATH, full, nullptr);
    if (nFull > 0 && nFull < MAX_PATH)
        m_strFileName = full;
    InitializeCriticalSection(&m_csQueue);
    m_hQuitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hDataEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hThread = CreateThread(nullptr, 0, &CxLog::ThreadProc, this, 0, nullptr);
}

CxLog::~CxLog() {
    FinalFlush(500);
    DeleteCriticalSection(&m_csQueue);
    CloseHandle(m_hDataEvent);
    CloseHandle(m_hQuitEvent);
}

void CxLog::Log(const char* file, const char* function, int line, int level, const wchar_t* format, ...) {
    wchar_t message[LOG_LINE_CHARS] = {0};
    va_list args;
    va_start(args, format);
    if (vswprintf(message, LOG_LINE_CHARS, format, args) < 0) message[LOG_LINE_CHARS - 1] = 0;
    va_end(args);
    LogRaw(file, function, line, level, message);
}

bool CxLog::LogRaw(const char* file, const char* function, int line, int level, const wchar_t* text) {
    if (m_bStopped.load()) return false;
    auto* item = new struLogItem();
    GetLocalTime(&item->time);
    const SYSTEMTIME& t = item->time;
    swprintf(item->szTime, 24, L"%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond, t.wMilliseconds);
    item->file = file ? BaseName(file) : std::wstring();
    item->function = Widen(function);
    item->line = file ? line : 0;
    item->level = level;
    item->message = text ? text : L"";
    EnterCriticalSection(&m_csQueue);
    m_listQueue.push_back(item);
    LeaveCriticalSection(&m_csQueue);
    return SetEvent(m_hDataEvent) != FALSE;
}

bool CxLog::FinalFlush(DWORD timeoutMs) {
    if (m_bStopped.exchange(true) || !m_hThread) return false;
    SetEvent(m_hQuitEvent);
    bool ended = WaitForSingleObject(m_hThread, timeoutMs) == WAIT_OBJECT_0;
    if (!ended) TerminateThread(m_hThread, 1);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    return ended;
}

DWORD WINAPI CxLog::ThreadProc(LPVOID param) {
    BeginThisThread(L"log");
    static_cast<CxLog*>(param)->Run();
    return 0;
}

void CxLog::Run() {
    HANDLE events[2] = {m_hDataEvent, m_hQuitEvent};
    for (;;) {
        DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        std::list<struLogItem*> batch;
        EnterCriticalSection(&m_csQueue);
        batch.swap(m_listQueue);
        LeaveCriticalSection(&m_csQueue);
        if (!batch.empty()) WriteBatch(batch);
        if (which != WAIT_OBJECT_0) return;
    }
}

// Appends the batch to the day file. When the file cannot be opened the batch
// is dropped; the writer goes on serving later entries.
void CxLog::WriteBatch(std::list<struLogItem*>& batch) {
    HANDLE file = CreateFileW(m_strFileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<wchar_t> text;
    wchar_t line[LOG_LINE_CHARS];
    for (struLogItem* item : batch) {
        int len = item->Format(line, LOG_LINE_CHARS);
        text.insert(text.end(), line, line + len);
        delete item;
    }
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    SetEndOfFile(file);
    CloseHandle(file);
}
