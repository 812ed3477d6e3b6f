// halvstep.dll, the pedometer's device module: its exports, each a thin call
// into the module object. The object lives until the process ends.
#include "modules/halvstep/PedometerModule.h"
#include "modules/shared/ModuleTestSeam.h"

namespace {
CPedometerModule* Module() {
    static CPedometerModule* s_pModule = new CPedometerModule; // never freed: callers may run until exit
    return s_pModule;
}
} // namespace

MODULE_EXPORT int InitModule(void) {
    if (Module()->GetModuleState() != MODULE_STATE_INIT)
        ApplyModuleTestSeam();
    return Module()->InitModule();
}
MODULE_EXPORT int CloseModule(void) {
    return Module()->CloseModule();
}
MODULE_EXPORT int GetModuleState(void) {
    return Module()->GetModuleState();
}
MODULE_EXPORT int GetElementName(char*) {
    return Module()->GetElementName();
}
MODULE_EXPORT int GetElementAttribute(const char* pszElementID, int nAttribute, char* pszOut) {
    return Module()->GetElementAttribute(pszElementID, nAttribute, pszOut);
}
MODULE_EXPORT int ReadModuleData(const char* pRequest, char* pAnswer) {
    return Module()->ReadModuleData(pRequest, pAnswer);
}
MODULE_EXPORT int ReadModuleHisData(const char* pszElementID, const char* pszFromDate, char* pszOut,
                                    int nSize) {
    return Module()->ReadModuleHisData(pszElementID, pszFromDate, pszOut, nSize);
}
MODULE_EXPORT int StartWork(const char*) {
    return 0;
}
MODULE_EXPORT int StopWork(const char*) {
    return 0;
}
MODULE_EXPORT int dev_ResetData(void) {
    return Module()->ResetData();
}
