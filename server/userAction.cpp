// CUserAction: the user actions' upload queue; see userAction.h.
#include "server/userAction.h"

#include "server/Communication.h"

CUserAction* g_pUserAction = nullptr;

namespace {

using R = struUserAction;
const unsigned BOTH = COLUMN_TABLE | COLUMN_UPLOAD;

int UploadUserAction(const std::vector<std::wstring>& vecFields) {
    return g_pCommunication ? g_pCommunication->UserActionOpUpLoad_asyn(vecFields) : -1;
}

// Only a new action's acknowledgement ("0") is the Part's own; a delete
// acknowledgement confirms the row like any other code.
const struUploadQueueKind<R> kUserActionQueue = {L"tUserActionDataList",
                                                 L"recNo",
                                                 &R::recNo,
                                                 &UserActionColumns,
                                                 L"CCommunication::UserAction_BussDataProc",
                                                 false,
                                                 &UploadUserAction};

} // namespace

const CRecordColumns<struUserAction>& UserActionColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"recNo", &R::recNo, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"recDate", &R::recDate, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"actionNo", &R::actionNo, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"responseType", &R::responseType, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"sourceType", &R::sourceType, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"lastOpCode", &R::lastOpCode, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"syncFlag", &R::syncFlag, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"syncNo", &R::syncNo, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"status", &R::status, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"note", &R::note, NO_WIRE_FIELD, BOTH),
    };
    return s_columns;
}

CUserAction::CUserAction() : m_queue(kUserActionQueue) {}

int CUserAction::LoadFromDB() {
    return ReadUserActionFromDB();
}

int CUserAction::ReadUserActionFromDB() {
    return m_queue.Load(g_pCommunication ? g_pCommunication->m_nLoginRetUserNo.load() : -1);
}

void CUserAction::UpLoadNext() {
    m_queue.UpLoadNext();
}

void CUserAction::StartDrain() {
    m_queue.StartDrain();
}

void CUserAction::UploadEnded(int recNo) {
    m_queue.UploadEnded(recNo);
}

void CUserAction::DeleteUserAction(int recNo) {
    m_queue.Remove(recNo);
}

size_t CUserAction::QueuedCount() const {
    return m_queue.Count();
}

int CUserAction::BussDataProc(const std::wstring& strReply) {
    return m_queue.BussDataProc(strReply);
}
