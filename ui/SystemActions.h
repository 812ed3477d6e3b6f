// CSystemActions: the machine-wide actions the pages and the tray can ask for
// (shut the computer down, lock the workstation, switch the screen saver,
// open a document or address in the shell, ask the user a question, play a
// sound slot). They all go through the one object GetSystemActions()
// answers, so tests install a recording object and see each request without
// the machine acting on it.
// The default object makes the real Win32 calls.
#pragma once

#include <windows.h>

#include <string>

class CSystemActions {
public:
    virtual ~CSystemActions() = default;

    // Shuts the local computer down after a 10-second notice with
    // applications closed by force; restarts instead when bNoRestart is false.
    // Answers 0, or -1 (no token), -2 (privilege not granted), -3 (the
    // shutdown could not be started), -4 (the privilege could not be dropped).
    virtual int ShutdownComputer(bool bNoRestart);
    // Answers true when the workstation was locked.
    virtual bool LockWorkStation();
    // Switches the screen saver on or off; answers true on success.
    virtual bool SetScreenSaveActive(bool bActive);
    // ShellExecuteW with the given owner, verb (empty: the default verb),
    // file and show command; answers true when the shell accepted it.
    virtual bool ShellOpen(HWND hOwner, const std::wstring& strVerb, const std::wstring& strFile, int nShow);
    // MessageBoxW; answers the button chosen.
    virtual int ShowMessageBox(HWND hOwner, const std::wstring& strText, const std::wstring& strCaption,
                               UINT uType);
    // Plays sound slot nSlot (core/SoundInfo.h); false when the slot is
    // empty or the sound could not be played.
    virtual bool PlaySoundSlot(int nSlot);
};

// The actions in use: the real ones unless a test replaced them.
CSystemActions* GetSystemActions();
// Replaces the actions (tests only); nullptr restores the real ones.
void SetSystemActions(CSystemActions* pActions);
