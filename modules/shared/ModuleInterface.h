// The module-side helpers every device module shares: reading the request
// buffer, writing the answer buffer, and answering attributes from the
// module's element table.
#pragma once

#include "modules/shared/ModuleApi.h"

#include <cstdint>
#include <string>

#define MODULE_STATE_INIT 9
#define NODATA_VALUE (-29999)

// Marks a module's own definition of an export.
#define MODULE_EXPORT extern "C" __declspec(dllexport)

// One row of a module's element table: the id and attributes 1 to 5.
struct struElementAttribute {
    const char* pszElementID;
    int attribute[5];
};

// Takes the element id and mode out of a request buffer. False when the id
// has no NUL within its 50 bytes.
bool ParseModuleRequest(const char* pRequest, std::string* pElementID, char* pMode);

// Writes the value, the clock's local time and the tick text into an answer.
void WriteModuleAnswer(char* pAnswer, int nValue, uint32_t nTick);

// Seconds since 1970 (UTC) of the clock's local time, for the answer's tick text.
uint32_t SecondsSince1970();

// GetElementAttribute over a table of nRows rows: "%d" into pszOut and 0, or
// -1 when the id is unknown or the number is outside 1 to 5.
int GetTableAttribute(const struElementAttribute* pTable, int nRows, const char* pszElementID, int nAttribute,
                      char* pszOut);
