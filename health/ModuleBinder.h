// CModuleBinder: loads the device module of a device source type from the
// install folder's "interface", binds its exports by name into a
// struModuleDll record that the source type then points to, reads the
// attributes the module announces for the source's elements, initialises the
// module, and wraps the engine's and the pages' calls into it. Modules are
// loaded on demand and stay loaded for the life of the process.
//
// Threads: the watch thread and the device-data threads bind; those and the
// main frame's thread call modules. m_csBind is held for a whole binding, so
// a module is loaded and initialised once even when two threads ask at once;
// a record is published on its source type only when fully bound and is
// never freed. Each module call uses request and answer buffers of its own.
// Lock order: m_csBind, then the source types, the sources, the elements.
#pragma once

#include "health/HealthElementSourceType.h"
#include "modules/shared/ModuleApi.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

// One loaded device module.
struct struModuleDll {
    std::wstring path; // the full path it was loaded from
    HMODULE hModule = nullptr;
    PFN_InitModule InitModule = nullptr;
    PFN_StartWork StartWork = nullptr;
    PFN_StopWork StopWork = nullptr;
    PFN_GetElementAttribute GetElementAttribute = nullptr;
    PFN_GetModuleState GetModuleState = nullptr;
    PFN_ReadModuleData ReadModuleData = nullptr;
    PFN_ReadModuleHisData ReadModuleHisData = nullptr;
    PFN_CloseModule CloseModule = nullptr;
};

// Binder results: the first export found missing decides the code.
enum {
    BIND_NO_InitModule = -101,
    BIND_NO_StartWork = -102,
    BIND_NO_StopWork = -103,
    BIND_NO_GetModuleState = -105,
    BIND_NO_GetElementAttribute = -106,
    BIND_NO_ReadModuleData = -107,
    BIND_NO_ReadModuleHisData = -108,
    BIND_NO_CloseModule = -109,
};

// The history buffer the engine hands to ReadModuleHisData.
enum { MODULE_HISTORY_SIZE = 10240 };

class CModuleBinder {
public:
    // Modules load from strInstallDir + "\interface"; empty: the program's own folder.
    explicit CModuleBinder(const std::wstring& strInstallDir = std::wstring());
    CModuleBinder(const CModuleBinder&) = delete;
    CModuleBinder& operator=(const CModuleBinder&) = delete;

    // Loads and binds the source type's module unless it has one: 0 loaded
    // (or already), -1 failure (logged; nothing stays loaded).
    int InitModuleInterface(const HealthElementSourceTypePtr& pSourceType);
    // Binds every export of the record's library: 0, or a BIND_NO_ code.
    static int BindModuleFunc(struModuleDll* pModule);
    // Applies the module's attributes to the elements of the source; 0.
    int ReadModuleElementAttribute(const HealthElementSourceTypePtr& pSourceType);

    // The element's latest value text: 0, or -1 without a module or a value.
    int GetModuleValue(const std::wstring& strElementID, std::wstring* pValue);
    // ReadModuleData in a mode ('1' latest, '2' average): 0 with the value and
    // time texts, or -1.
    int ReadModuleValue(const std::wstring& strElementID, char cMode, std::wstring* pValue,
                        std::wstring* pTime);
    // The element's stored history since a date ("" for all): the number of
    // records with the history text, or -1.
    int ReadModuleHistory(const std::wstring& strElementID, const std::wstring& strFromDate,
                          std::wstring* pText);
    // The module's StartWork / StopWork result, or -1 without a module.
    int StartModuleWork(const std::wstring& strElementID);
    int StopModuleWork(const std::wstring& strElementID);

    // True for a bare file name ending in ".dll": no folder, drive or "..".
    static bool IsModuleFileName(const std::wstring& strName);

private:
    struModuleDll* LoadModule(const std::wstring& strPath);
    void ApplyElementAttributes(const HealthElementSourceTypePtr& pSourceType, struModuleDll* pModule);
    static struModuleDll* ModuleOfElement(const std::wstring& strElementID);

    std::wstring m_strInterfaceDir;
    std::mutex m_csBind;
    std::map<std::wstring, struModuleDll*> m_mapLoaded; // by lower-case path; never freed
};

// The program's binder, over the program's own folder.
extern CModuleBinder* g_pModuleBinder;
