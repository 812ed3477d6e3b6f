// CUserGroupMess: the messages for the user's group (tUserGroupMess), one message per reply (4371); see
// MessageTable.h. The pages read the table; the script class "userGroupMess"
// is empty.
#pragma once

#include "server/MessageTable.h"

struct struUserGroupMess {
    int userGroupNo = 0;
    int userGroupMessNo = 0;
    std::wstring userGroupMess;
    std::wstring pubTime;
    std::wstring validTime;
    int operatorNo = 0;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CUserGroupMess : public CMessageTable<struUserGroupMess> {
public:
    CUserGroupMess();
};

extern CUserGroupMess* g_pUserGroupMess;
