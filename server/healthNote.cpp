// CHealthNote: the health notes' upload queue; see healthNote.h.
#include "server/healthNote.h"

#include "server/Communication.h"

CHealthNote* g_pHealthNote = nullptr;

namespace {

using R = struHealthNote;
const unsigned BOTH = COLUMN_TABLE | COLUMN_UPLOAD;

int UploadHealthNote(const std::vector<std::wstring>& vecFields) {
    return g_pCommunication ? g_pCommunication->HealthNoteOpUpLoad_asyn(vecFields) : -1;
}

const struUploadQueueKind<R> kHealthNoteQueue = {L"tHealthNote",
                                                 L"noteNo",
                                                 &R::noteNo,
                                                 &HealthNoteColumns,
                                                 L"CCommunication::HealthNote_BussDataProc",
                                                 true,
                                                 &UploadHealthNote};

} // namespace

const CRecordColumns<struHealthNote>& HealthNoteColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"noteNo", &R::noteNo, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"noteDate", &R::noteDate, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"title", &R::title, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"content", &R::content, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"sourceType", &R::sourceType, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"createTime", &R::createTime, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"allowShareFlag", &R::allowShareFlag, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"shareFlag", &R::shareFlag, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"lastOpCode", &R::lastOpCode, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"syncFlag", &R::syncFlag, NO_WIRE_FIELD, BOTH),
        IntColumn<R>(L"syncNo", &R::syncNo, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"status", &R::status, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"note", &R::note, NO_WIRE_FIELD, BOTH),
        TextColumn<R>(L"modifyTime", &R::modifyTime, NO_WIRE_FIELD, COLUMN_TABLE),
    };
    return s_columns;
}

CHealthNote::CHealthNote() : m_queue(kHealthNoteQueue) {}

int CHealthNote::LoadFromDB() {
    return ReadHealthNoteFromDB();
}

int CHealthNote::ReadHealthNoteFromDB() {
    return m_queue.Load(g_pCommunication ? g_pCommunication->m_nLoginRetUserNo.load() : -1);
}

void CHealthNote::UpLoadNext() {
    m_queue.UpLoadNext();
}

void CHealthNote::StartDrain() {
    m_queue.StartDrain();
}

void CHealthNote::UploadEnded(int noteNo) {
    m_queue.UploadEnded(noteNo);
}

void CHealthNote::DeleteHealthNote(int noteNo) {
    m_queue.Remove(noteNo);
}

size_t CHealthNote::QueuedCount() const {
    return m_queue.Count();
}

int CHealthNote::BussDataProc(const std::wstring& strReply) {
    return m_queue.BussDataProc(strReply);
}
