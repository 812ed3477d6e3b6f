// struCommContext: one request on its way to the server and its reply.
// Contexts come zero-filled from the pool of CCommunication and go back to
// it after the exchange: an asynchronous one through SendAndRecv (or the
// queue that refused or dropped it), a synchronous one through its caller
// once it has read the reply.
#pragma once

#include "server/CommProtocol.h"

#include <windows.h>

class CSocketThread;

enum { COMM_MODE_SYN = 1, COMM_MODE_ASYN = 2 };

struct struCommContext {
    volatile LONG nInUse;   // 1 between allocation and return; swapped atomically
    struCommContext* pNext; // free list
    CSocketThread* pOwner;  // the send-queue thread that performs it
    int nMode;              // COMM_MODE_SYN or COMM_MODE_ASYN
    int nCommand;
    int nRequestLen; // text plus its zero byte
    char szRequest[COMM_TEXT_AREA];
    int nReplyLen;                    // bytes of the reply frame
    char szReply[COMM_MAX_FRAME + 1]; // header first; the text starts 11 bytes in

    const char* ReplyText() const { return szReply + COMM_HEAD_LEN; }
};
