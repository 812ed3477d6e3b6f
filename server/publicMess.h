// CPublicMess: the public messages for everybody (tPublicMess), one message
// per reply (4368); see MessageTable.h. A newly stored message is also shown
// at once in the message toast, as text. The pages read the table; the
// script class "publicMess" is empty.
#pragma once

#include "server/MessageTable.h"

struct struPublicMess {
    int publicMessNo = 0;
    std::wstring publicMess;
    std::wstring pubTime;
    std::wstring validTime;
    int operatorNo = 0;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CPublicMess : public CMessageTable<struPublicMess> {
public:
    CPublicMess();

protected:
    // Queues the message on the toast (alertType "3").
    void OnStored(const struPublicMess& record) override;
};

extern CPublicMess* g_pPublicMess;
