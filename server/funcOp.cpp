// Placeholder of CFuncOp; see funcOp.h.
#include "server/funcOp.h"

CFuncOp* g_pFuncOp = nullptr;

int CFuncOp::ReadFuncOpFromDB() { return 0; }

int CFuncOp::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
