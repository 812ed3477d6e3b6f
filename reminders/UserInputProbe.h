// CUserInputProbe: what the computer-use monitor asks of the desktop: the
// time of the last keyboard or mouse input and the program in front (the
// full path of the main module of the foreground window's process). Tests
// install their own probe (SetUserInputProbe) and script both; the default
// object asks Win32.
//
// The module-name routine is bound once (Bind): K32GetModuleFileNameExW of
// kernel32 where the system has it, else GetModuleFileNameExW of PSAPI.DLL.
//
// The monitor asks for the foreground program about once a second while
// the user works, mostly in the same window: a window and process that are
// the same as at the last look answer the path read then, without opening
// the process again. The system queries (the foreground window, its
// process, the process's path) are the probe's virtual steps.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// What a look at the foreground program found.
enum eForegroundProgram {
    FOREGROUND_OK,         // strPath holds the program's full path
    FOREGROUND_NO_WINDOW,  // no foreground window
    FOREGROUND_NO_PROCESS, // its process could not be opened, or its module name not read
};

class CUserInputProbe {
public:
    virtual ~CUserInputProbe() = default;

    // Binds the module-name routine; true when one is bound.
    virtual bool Bind();
    // The last input as a tick of the program's clock (GetClock()->Tick64());
    // false when the system cannot tell.
    virtual bool GetLastInputTick(uint64_t& nTick);
    // The program of the foreground window; strPath is set only with FOREGROUND_OK.
    virtual eForegroundProgram GetForegroundProgram(std::wstring& strPath);

protected:
    // The foreground window (null when none) and the id of its process.
    virtual HWND GetForegroundWindowProcess(DWORD& nProcessId);
    // The full path of the main module of a process; FOREGROUND_NO_PROCESS
    // when it cannot be opened or its module name not read.
    virtual eForegroundProgram GetProcessPath(DWORD nProcessId, std::wstring& strPath);

private:
    // The last look that found a path (used only on the monitor's thread).
    HWND m_hLastWindow = nullptr;
    DWORD m_nLastProcessId = 0;
    std::wstring m_strLastPath;

    typedef DWORD(WINAPI* PFN_GetModuleFileNameExW)(HANDLE, HMODULE, LPWSTR, DWORD);
    HMODULE m_hPsapi = nullptr;
    PFN_GetModuleFileNameExW m_pfnGetModuleFileNameExW = nullptr;
};

// The probe in use; the real one unless a test replaced it.
CUserInputProbe* GetUserInputProbe();
// Replaces the probe (tests only); nullptr restores the real one.
void SetUserInputProbe(CUserInputProbe* pProbe);
