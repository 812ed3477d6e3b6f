// The device module interface as both sides see it: the exported functions'
// types and the request and answer buffer layouts. Texts are narrow,
// NUL-terminated, in the system code page; every buffer belongs to the caller.
#pragma once

// Request of ReadModuleData: the element id (at most 49 characters and its
// NUL) in the first 50 bytes, the mode character at byte 50.
#define MODULE_REQUEST_ID_SIZE 50
#define MODULE_REQUEST_MODE_OFFSET 50
#define MODULE_REQUEST_SIZE 51
#define MODULE_MODE_LATEST '1'
#define MODULE_MODE_AVERAGE '2'

// Answer of ReadModuleData: three texts at fixed offsets, each within its width.
#define MODULE_ANSWER_VALUE_OFFSET 0
#define MODULE_ANSWER_VALUE_WIDTH 30
#define MODULE_ANSWER_TIME_OFFSET 30
#define MODULE_ANSWER_TIME_WIDTH 30
#define MODULE_ANSWER_TICK_OFFSET 60
#define MODULE_ANSWER_TICK_WIDTH 11
#define MODULE_ANSWER_SIZE 71

// The output of GetElementAttribute the program passes.
#define MODULE_ATTRIBUTE_SIZE 32

#ifdef __cplusplus
extern "C" {
#endif
typedef int (*PFN_InitModule)(void);
typedef int (*PFN_CloseModule)(void);
typedef int (*PFN_GetModuleState)(void);
typedef int (*PFN_GetElementName)(char* pszOut);
typedef int (*PFN_GetElementAttribute)(const char* pszElementID, int nAttribute, char* pszOut);
typedef int (*PFN_ReadModuleData)(const char* pRequest, char* pAnswer);
typedef int (*PFN_ReadModuleHisData)(const char* pszElementID, const char* pszFromDate, char* pszOut,
                                     int nSize);
typedef int (*PFN_StartWork)(const char* pszElementID);
typedef int (*PFN_StopWork)(const char* pszElementID);
typedef int (*PFN_dev_ResetData)(void);
typedef int (*PFN_dev_SendCommand)(unsigned char nCommand);
typedef int (*PFN_dev_ReadDevData)(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4,
                                   int* pAirQuality);
typedef int (*PFN_dev_ReadDevData_Pluse)(char* pValid, char* pStatus, int* pPulse);
typedef int (*PFN_dev_ReadAVDevData)(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4,
                                     int* pAirQuality);
#ifdef __cplusplus
}
#endif
