// CUserMess: the messages for the user alone (tUserMess), one message per reply (4369); see
// MessageTable.h. The pages read the table; the script class "userMess"
// is empty.
#pragma once

#include "server/MessageTable.h"

struct struUserMess {
    int userNo = 0;
    int userMessNo = 0;
    std::wstring userMess;
    std::wstring pubTime;
    std::wstring validTime;
    int operatorNo = 0;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CUserMess : public CMessageTable<struUserMess> {
public:
    CUserMess();
};

extern CUserMess* g_pUserMess;
