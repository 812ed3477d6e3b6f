// CxLog: the process-wide logger. A log call formats its message, copies it
// into a queue and wakes the one writer thread, which appends every queued
// entry to the day file ".\Log\yyyymmdd.log" (UTF-16LE, no byte-order mark).
//
// Threading: any thread may log. m_csQueue guards m_listQueue only for the
// append and for the writer's swap of the whole list; the disk work happens
// outside the lock, so callers never wait for the disk. The logger is created
// on first use and never destroyed; FinalFlush (end of wWinMain) writes what
// is queued, stops the writer, and any later call is dropped.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <string>

enum { LOG_LEVEL_MESSAGE = 0, LOG_LEVEL_WARNING = 1, LOG_LEVEL_EXCEPTION = 2, LOG_LEVEL_ERROR = 3 };

enum { LOG_LINE_CHARS = 1024 };

// One queued entry.
struct struLogItem {
    SYSTEMTIME time;
    wchar_t szTime[24];
    std::wstring file;
    std::wstring function;
    int line;
    int level;
    std::wstring message;

    // Writes the entry's line ("time level file(function, line): message\r\n")
    // into buffer (size characters); answers its length in characters.
    int Format(wchar_t* buffer, int size) const;
};

class CxLog {
public:
    // The program's logger, on the current directory's ".\Log" folder.
    static CxLog* GetInstance();

    // A logger writing under folder (tests use their own folders).
    explicit CxLog(const std::wstring& folder);
    CxLog(const CxLog&) = delete;
    CxLog& operator=(const CxLog&) = delete;
    virtual ~CxLog();

    void Log(const char* file, const char* function, int line, int level, const wchar_t* format, ...);
    bool LogRaw(const char* file, const char* function, int line, int level, const wchar_t* text);

    // Writes everything queued, waiting at most timeoutMs, then ends the
    // writer. Later calls are dropped. Answers true when the queue was written.
    bool FinalFlush(DWORD timeoutMs);

    const std::wstring& GetFileName() const { return m_strFileName; }

protected:
    virtual void Run();

private:
    static DWORD WINAPI ThreadProc(LPVOID param);
    void WriteBatch(std::list<struLogItem*>& batch);

    CRITICAL_SECTION m_csQueue;
    std::list<struLogItem*> m_listQueue;
    std::wstring m_strFileName;
    HANDLE m_hThread = nullptr;
    HANDLE m_hDataEvent = nullptr;
    HANDLE m_hQuitEvent = nullptr;
    std::atomic<bool> m_bStopped{false};
};

// The project's one log call form: the caller's file, function and line.
#define HLOG(level, ...) CxLog::GetInstance()->Log(__FILE__, __FUNCTION__, __LINE__, (level), __VA_ARGS__)
