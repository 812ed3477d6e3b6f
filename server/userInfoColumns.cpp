// The description of the user record's columns; see userInfoColumns.h.
// The reply carries the 26 columns before modifyTime in table order. The
// password is never kept: it is written as '' and never taken from a reply.
// The login reply's update leaves the ranks and the assessment alone; the
// user-record reply's keeps lastPluseTime. The script class shows every
// column but lastPluseTime.
#include "server/userInfoColumns.h"

namespace {

using R = struUserInfo;
const unsigned BOTH = COLUMN_UPDATE | USER_COLUMN_AT_LOGIN;
const unsigned SERVER = COLUMN_TABLE | COLUMN_REPLY | COLUMN_SCRIPT;

} // namespace

const CRecordColumns<struUserInfo>& UserInfoColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, 0, SERVER | USER_COLUMN_AT_LOGIN),
        TextColumn<R>(L"userID", &R::userID, 1, SERVER | BOTH),
        TextColumn<R>(L"userRegName", &R::userRegName, 2, SERVER | BOTH),
        TextColumn<R>(L"userPass", &R::userPass, 3,
                      COLUMN_TABLE | COLUMN_SCRIPT | COLUMN_WRITTEN_EMPTY | BOTH),
        IntColumn<R>(L"userRegDate", &R::userRegDate, 4, SERVER | BOTH),
        TextColumn<R>(L"deviceID", &R::deviceID, 5, SERVER | BOTH),
        TextColumn<R>(L"loginStatus", &R::loginStatus, 6, SERVER | BOTH),
        TextColumn<R>(L"lastLoginTime", &R::lastLoginTime, 7, SERVER | BOTH),
        TextColumn<R>(L"lastPluseTime", &R::lastPluseTime, 8,
                      COLUMN_TABLE | COLUMN_REPLY | USER_COLUMN_AT_LOGIN),
        TextColumn<R>(L"lastOpTime", &R::lastOpTime, 9, SERVER | BOTH),
        TextColumn<R>(L"ipAddr", &R::ipAddr, 10, SERVER | BOTH),
        IntColumn<R>(L"areaNo", &R::areaNo, 11, SERVER | BOTH),
        IntColumn<R>(L"areaCodeNo", &R::areaCodeNo, 12, SERVER | BOTH),
        TextColumn<R>(L"userType", &R::userType, 13, SERVER | BOTH),
        IntColumn<R>(L"userGroupNo", &R::userGroupNo, 14, SERVER | BOTH),
        IntColumn<R>(L"userArticleGroupNo", &R::userArticleGroupNo, 15, SERVER | BOTH),
        IntColumn<R>(L"userMessNo", &R::userMessNo, 16, SERVER | BOTH),
        IntColumn<R>(L"experienceNo", &R::experienceNo, 17, SERVER | BOTH),
        IntColumn<R>(L"experienceRank", &R::experienceRank, 18, SERVER | COLUMN_UPDATE),
        IntColumn<R>(L"pointNo", &R::pointNo, 19, SERVER | BOTH),
        IntColumn<R>(L"pointRank", &R::pointRank, 20, SERVER | COLUMN_UPDATE),
        IntColumn<R>(L"assessPoint", &R::assessPoint, 21, SERVER | COLUMN_UPDATE),
        IntColumn<R>(L"assessRank", &R::assessRank, 22, SERVER | COLUMN_UPDATE),
        IntColumn<R>(L"syncNo", &R::syncNo, 23, SERVER | BOTH),
        TextColumn<R>(L"status", &R::status, 24, SERVER | BOTH),
        TextColumn<R>(L"note", &R::note, 25, SERVER | BOTH),
        TextColumn<R>(L"modifyTime", &R::modifyTime, NO_WIRE_FIELD, COLUMN_TABLE | COLUMN_SCRIPT),
    };
    return s_columns;
}
