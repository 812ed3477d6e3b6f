// Request, answer and attribute helpers of the device modules.
#include "modules/shared/ModuleInterface.h"

#include "modules/shared/ModuleClock.h"

#include <cstdio>
#include <cstring>

bool ParseModuleRequest(const char* pRequest, std::string* pElementID, char* pMode) {
    const void* pEnd = memchr(pRequest, '\0', MODULE_REQUEST_ID_SIZE);
    if (!pEnd)
        return false;
    pElementID->assign(pRequest, static_cast<const char*>(pEnd));
    *pMode = pRequest[MODULE_REQUEST_MODE_OFFSET];
    return true;
}

void WriteModuleAnswer(char* pAnswer, int nValue, uint32_t nTick) {
    memset(pAnswer, 0, MODULE_ANSWER_SIZE);
    snprintf(pAnswer + MODULE_ANSWER_VALUE_OFFSET, MODULE_ANSWER_VALUE_WIDTH, "%d", nValue);
    SYSTEMTIME now = GetModuleClock()->LocalTime();
    snprintf(pAnswer + MODULE_ANSWER_TIME_OFFSET, MODULE_ANSWER_TIME_WIDTH,
             "%4d-%02d-%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond, now.wMilliseconds);
    // An unsigned 32-bit number has at most 10 digits: it always fits its 11 bytes.
    snprintf(pAnswer + MODULE_ANSWER_TICK_OFFSET, MODULE_ANSWER_TICK_WIDTH, "%lu",
             static_cast<unsigned long>(nTick));
}

uint32_t SecondsSince1970() {
    SYSTEMTIME local = GetModuleClock()->LocalTime(), utc;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc))
        utc = local;
    FILETIME file;
    SystemTimeToFileTime(&utc, &file);
    ULONGLONG n = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    const ULONGLONG EPOCH_1970 = 116444736000000000ULL; // 1970-01-01 in 100 ns since 1601
    return n > EPOCH_1970 ? static_cast<uint32_t>((n - EPOCH_1970) / 10000000ULL) : 0;
}

int GetTableAttribute(const struElementAttribute* pTable, int nRows, const char* pszElementID, int nAttribute,
                      char* pszOut) {
    if (!pszElementID || !pszOut || nAttribute < 1 || nAttribute > 5)
        return -1;
    for (int i = 0; i < nRows; ++i) {
        if (strcmp(pTable[i].pszElementID, pszElementID) == 0) {
            snprintf(pszOut, MODULE_ATTRIBUTE_SIZE, "%d", pTable[i].attribute[nAttribute - 1]);
            return 0;
        }
    }
    return -1;
}
