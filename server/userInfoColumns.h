// The columns of struUserInfo (tUser) described once: the loader's SELECT
// and row read, the server reply's parse, the two updates (the login reply's
// and the user-record reply's), the comparison and copy of the server's
// fields, and the properties of the script class "user".
#pragma once

#include "core/RecordColumns.h"
#include "server/userInfo.h"

// The user record's own uses, beside the common ones of RecordColumns.h:
// the columns the login reply writes (COLUMN_UPDATE is the user-record
// reply's update).
enum : unsigned { USER_COLUMN_AT_LOGIN = COLUMN_OWN_USE };

const CRecordColumns<struUserInfo>& UserInfoColumns();
