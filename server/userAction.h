// CUserAction: the user's actions (tUserActionDataList) that the server has
// not confirmed yet, queued at login and sent one per acknowledgement (see
// UploadQueue.h). A page sends new actions at once through
// CCommunication::UserActionDataOp; their acknowledgements arrive here too.
#pragma once

#include "core/UserDataObject.h"
#include "server/UploadQueue.h"

#include <string>

struct struUserAction {
    int userNo = -1;
    int recNo = 1; // the action's number, the queue key
    int recDate = 0;
    int actionNo = 0;
    std::wstring responseType;
    std::wstring sourceType;
    std::wstring lastOpCode = L" ";
    std::wstring syncFlag = L"-1"; // "0" not yet confirmed by the server
    int syncNo = 0;
    std::wstring status;
    std::wstring note;
};

// The action's columns (its modifyTime is not kept): the table's
// (COLUMN_TABLE) and the upload's fields (COLUMN_UPLOAD), under the names a
// page's map uses.
const CRecordColumns<struUserAction>& UserActionColumns();

class CUserAction : public CUserDataObject {
public:
    CUserAction();
    CUserAction(const CUserAction&) = delete;
    CUserAction& operator=(const CUserAction&) = delete;

    // The login loading step: ReadUserActionFromDB. 1, or 0 when it failed.
    int LoadFromDB();
    int ReadUserActionFromDB();
    // Sends the first queued action unless one is in flight.
    void UpLoadNext();
    // The first heartbeat reply after login starts the backlog.
    void StartDrain();
    // The exchange of the upload of recNo ended.
    void UploadEnded(int recNo);
    // Removes the action from the queue; nothing when it is not queued.
    void DeleteUserAction(int recNo);
    size_t QueuedCount() const;
    // An acknowledgement (4418), on the send-queue thread.
    int BussDataProc(const std::wstring& strReply) override;

private:
    CUploadQueue<struUserAction> m_queue;
};

extern CUserAction* g_pUserAction;
