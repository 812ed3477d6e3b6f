// A stand-in device module for the binder's tests, built once complete and
// once without each export (OMIT_<name>). Its answers depend on the element
// id, so one module shows each attribute case; FakeInitCount tells how often
// InitModule ran.
#include "modules/shared/ModuleApi.h"
#include "modules/shared/ModuleInterface.h"

#include <cstdio>
#include <cstring>

namespace {

int g_nInitCount = 0;

struct struFakeElement {
    const char* pszID;
    int nAttributes; // how many attribute calls succeed
    int attribute[3];
};

const struFakeElement g_elements[] = {
    {"fakeSteps", 3, {1, 1000, 100}},   {"fakeNoDisplay", 3, {1, -1, 100}},
    {"fakeNoRecord", 3, {1, 1000, -1}}, {"fakeOddState", 3, {0, 1000, 100}},
    {"fakeAttrFails", 0, {0, -1, -1}},  {"fakeOnlyFirst", 1, {0, -1, -1}},
};

const struFakeElement* Find(const char* pszID) {
    for (const struFakeElement& element : g_elements)
        if (pszID && strcmp(element.pszID, pszID) == 0)
            return &element;
    return nullptr;
}

} // namespace

MODULE_EXPORT int FakeInitCount(void) {
    return g_nInitCount;
}

#ifndef OMIT_InitModule
MODULE_EXPORT int InitModule(void) {
    return ++g_nInitCount;
}
#endif
#ifndef OMIT_StartWork
MODULE_EXPORT int StartWork(const char* pszID) {
    return Find(pszID) ? 5 : 0;
}
#endif
#ifndef OMIT_StopWork
MODULE_EXPORT int StopWork(const char* pszID) {
    return Find(pszID) ? 6 : 0;
}
#endif
#ifndef OMIT_GetModuleState
MODULE_EXPORT int GetModuleState(void) {
    return g_nInitCount ? MODULE_STATE_INIT : 0;
}
#endif
#ifndef OMIT_GetElementAttribute
MODULE_EXPORT int GetElementAttribute(const char* pszID, int nAttribute, char* pszOut) {
    const struFakeElement* pElement = Find(pszID);
    if (!pElement || nAttribute < 1 || nAttribute > pElement->nAttributes)
        return -1;
    snprintf(pszOut, MODULE_ATTRIBUTE_SIZE, "%d", pElement->attribute[nAttribute - 1]);
    return 0;
}
#endif
#ifndef OMIT_ReadModuleData
// The value is the mode's digit times 1000 plus the id's length; the time is fixed.
MODULE_EXPORT int ReadModuleData(const char* pRequest, char* pAnswer) {
    const void* pEnd = memchr(pRequest, '\0', MODULE_REQUEST_ID_SIZE);
    if (!pEnd || !Find(pRequest))
        return -1;
    char cMode = pRequest[MODULE_REQUEST_MODE_OFFSET];
    if (cMode != '1' && cMode != '2')
        return -1;
    snprintf(pAnswer, 30, "%d", (cMode - '0') * 1000 + static_cast<int>(strlen(pRequest)));
    snprintf(pAnswer + 30, 30, "2012-03-05 09:30:00.000");
    snprintf(pAnswer + 60, 11, "1");
    return 0;
}
#endif
#ifndef OMIT_ReadModuleHisData
MODULE_EXPORT int ReadModuleHisData(const char* pszID, const char* pszFrom, char* pszOut, int nSize) {
    if (!Find(pszID) || nSize < 64)
        return -1;
    snprintf(pszOut, nSize, "2012-03-04|%d|2012-03-04|`2012-03-05|%d|2012-03-05|`",
             static_cast<int>(strlen(pszFrom)), static_cast<int>(strlen(pszID)));
    return 2;
}
#endif
#ifndef OMIT_CloseModule
MODULE_EXPORT int CloseModule(void) {
    return 0;
}
#endif
