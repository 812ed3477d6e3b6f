// CUserTypeMess: the messages for the user's type (tUserTypeMess), one message per reply (4370); see
// MessageTable.h. The pages read the table; the script class "userTypeMess"
// is empty.
#pragma once

#include "server/MessageTable.h"

struct struUserTypeMess {
    std::wstring userType; // as received
    int userTypeMessNo = 0;
    std::wstring userTypeMess;
    std::wstring pubTime;
    std::wstring validTime;
    int operatorNo = 0;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CUserTypeMess : public CMessageTable<struUserTypeMess> {
public:
    CUserTypeMess();
};

extern CUserTypeMess* g_pUserTypeMess;
