// The program's entry and its fixed orders: start-up on the main thread, the
// creation of the long-lived objects, the loading of the user's data after
// login, the binding of every data class's script class to a new window's
// script engine, and shutdown. The process-wide state it sets is in
// core/ProcessState.h.
#pragma once

#include "core/Config.h"
#include "core/MainObjectTable.h"
#include "core/ProcessState.h"
#include "engine/nimboUI.h"

#include <windows.h>

#include <atomic>
#include <string>

int SetCurDir();
int InitOSVersion();
int InitMainObiect();
void SetLoginStepText(const std::wstring& strText);
int LoadUserData();
int RegisterScriptClasses(HVM vm);
void ShutdownApp();

// The folder part of a program path: cut at the later of its last '\' and
// its last '/'. Empty when the path has neither.
std::wstring ProgramFolderOf(const std::wstring& strPath);

// The operating-system code for a version query's answer.
int OSVersionCode(bool bQueryOk, DWORD dwPlatformId, DWORD dwMajor, DWORD dwMinor, DWORD dwBuild);

// Every way out of the program writes the log first: FlushedResult writes
// what is queued and answers nResult (wWinMain returns it); ExitProgram ends
// the process with nExitCode after the same flush.
int FlushedResult(int nResult);
[[noreturn]] void ExitProgram(int nExitCode);

// Automatic login applies only when it is switched on and the stored
// account, password, user id and user number are complete.
bool IsAutoLogin(const CConfig& config);

// Chooses the login mode, starts the login window and polls it until its page
// is loaded (state 2), its thread ended or the program ends. Starts the
// automatic login when that applies. Answers the window state reached.
int StartLogin();

// The 25 loading steps in their order.
const struLoadStep* GetLoadSteps(int& nCount);
// Runs steps in order; answers -1 at the first step whose stop rule matches.
int RunLoadSteps(const struLoadStep* pSteps, int nCount);

// The long-lived objects in creation order.
const struMainObject* GetMainObjects(int& nCount);

// Test seam: when set, asked before each creation of InitMainObiect with the
// object's index; answering false makes that creation fail.
void SetMainObjectCreateHook(bool (*pfnHook)(int nIndex));
