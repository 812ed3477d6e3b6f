// The exports of the environment sensor modules (halvair.dll, halvmix.dll),
// each a thin call into the module object that the module's own source file
// hands out through EnvSensorModule().
#include "modules/shared/EnvSensorModule.h"
#include "modules/shared/ModuleTestSeam.h"

// Defined once per module with its configuration; the object is never freed,
// since its reading thread runs until the process ends.
CEnvSensorModule* EnvSensorModule();

MODULE_EXPORT int InitModule(void) {
    if (EnvSensorModule()->GetModuleState() != MODULE_STATE_INIT)
        ApplyModuleTestSeam();
    return EnvSensorModule()->InitModule();
}
MODULE_EXPORT int CloseModule(void) {
    return 0;
}
MODULE_EXPORT int GetModuleState(void) {
    return EnvSensorModule()->GetModuleState();
}
MODULE_EXPORT int GetElementName(char*) {
    return EnvSensorModule()->GetElementName();
}
MODULE_EXPORT int GetElementAttribute(const char* pszElementID, int nAttribute, char* pszOut) {
    return EnvSensorModule()->GetElementAttribute(pszElementID, nAttribute, pszOut);
}
MODULE_EXPORT int ReadModuleData(const char* pRequest, char* pAnswer) {
    return EnvSensorModule()->ReadModuleData(pRequest, pAnswer);
}
MODULE_EXPORT int ReadModuleHisData(const char*, const char*, char*, int) {
    return 0;
}
MODULE_EXPORT int StartWork(const char* pszElementID) {
    return EnvSensorModule()->StartWork(pszElementID);
}
MODULE_EXPORT int StopWork(const char* pszElementID) {
    return EnvSensorModule()->StopWork(pszElementID);
}
MODULE_EXPORT int dev_ResetData(void) {
    return EnvSensorModule()->ResetData();
}
MODULE_EXPORT int dev_SendCommand(unsigned char nCommand) {
    return EnvSensorModule()->SendCommand(nCommand);
}
MODULE_EXPORT int dev_ReadDevData(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4,
                                  int* pAirQuality) {
    return EnvSensorModule()->ReadDevData(pTemperature, pValue2, pHumidity, pValue4, pAirQuality);
}
MODULE_EXPORT int dev_ReadDevData_Pluse(char* pValid, char* pStatus, int* pPulse) {
    return EnvSensorModule()->ReadDevDataPluse(pValid, pStatus, pPulse);
}
MODULE_EXPORT int dev_ReadAVDevData(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4,
                                    int* pAirQuality) {
    return EnvSensorModule()->ReadAVDevData(pTemperature, pValue2, pHumidity, pValue4, pAirQuality);
}
