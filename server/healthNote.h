// CHealthNote: the user's health notes (tHealthNote) that the server has not
// confirmed yet, queued at login and sent one per acknowledgement (see
// UploadQueue.h). A page sends a new or deleted note at once through
// CCommunication::HealthNoteOp; its acknowledgement arrives here too.
#pragma once

#include "core/UserDataObject.h"
#include "server/UploadQueue.h"

#include <string>

struct struHealthNote {
    int userNo = -1;
    int noteNo = 1; // the queue key
    int noteDate = 0;
    std::wstring title;
    std::wstring content;
    std::wstring sourceType;
    std::wstring createTime;
    std::wstring allowShareFlag = L"1";
    std::wstring shareFlag = L"0";
    std::wstring lastOpCode = L" "; // "0" new, "2" deleted
    std::wstring syncFlag = L"-1";  // "0" not yet confirmed by the server
    int syncNo = 0;                 // the server's number of the note
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

// The note's columns: the table's (COLUMN_TABLE) and the upload's fields
// (COLUMN_UPLOAD, all but modifyTime), under the names a page's map uses.
const CRecordColumns<struHealthNote>& HealthNoteColumns();

class CHealthNote : public CUserDataObject {
public:
    CHealthNote();
    CHealthNote(const CHealthNote&) = delete;
    CHealthNote& operator=(const CHealthNote&) = delete;

    // The login loading step: ReadHealthNoteFromDB. 1, or 0 when it failed.
    int LoadFromDB();
    int ReadHealthNoteFromDB();
    // Sends the first queued note unless one is in flight.
    void UpLoadNext();
    // The first heartbeat reply after login starts the backlog.
    void StartDrain();
    // The exchange of the upload of noteNo ended.
    void UploadEnded(int noteNo);
    // Removes the note from the queue; nothing when it is not queued.
    void DeleteHealthNote(int noteNo);
    size_t QueuedCount() const;
    // An acknowledgement (4417), on the send-queue thread.
    int BussDataProc(const std::wstring& strReply) override;

private:
    CUploadQueue<struHealthNote> m_queue;
};

extern CHealthNote* g_pHealthNote;
