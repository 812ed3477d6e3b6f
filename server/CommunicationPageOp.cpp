// The page operations of CCommunication that end in an upload, called by
// the script class "share" on the pages' UI threads: the user's actions, a
// health note (new, or deleted) and the use of a page function. The values
// a page gives reach SQL only as bound parameters; the texts are never
// logged.
#include "server/Communication.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "engine/ScriptValue.h"
#include "server/funcOp.h"
#include "server/healthNote.h"
#include "server/userAction.h"
#include "server/userInfo.h"

namespace {

int RecordUserNo() {
    return g_pUserInfo ? g_pUserInfo->GetUserInfo().userNo : -1;
}

} // namespace

int CCommunication::UserActionDataOp(const CScriptValue& list) {
    for (int i = 0; i < list.Length(); ++i) {
        const CScriptValue& map = list.GetItem(i);
        if (!map.IsMap())
            continue;
        struUserAction record;
        record.userNo = RecordUserNo();
        UserActionColumns().ReadMap(record, map, COLUMN_UPLOAD);
        if (record.syncFlag == L"0")
            UserActionOpUpLoad_asyn(UserActionColumns().Texts(record, COLUMN_UPLOAD));
    }
    return 0;
}

int CCommunication::HealthNoteOp(const CScriptValue& map) {
    struHealthNote record;
    record.userNo = RecordUserNo();
    HealthNoteColumns().ReadMap(record, map, COLUMN_UPLOAD);
    if (record.lastOpCode == L"0") {
        HealthNoteOpUpLoad_asyn(HealthNoteColumns().Texts(record, COLUMN_UPLOAD));
    } else if (record.lastOpCode == L"2") {
        const wchar_t kNoteRow[] = L"where userNo=? and noteNo=?";
        int nSyncNo = g_pMyDatabase ? g_pMyDatabase->ReadFieldValueField(L"tHealthNote", L"syncNo", kNoteRow,
                                                                         -1, {record.userNo, record.noteNo})
                                    : -1;
        if (nSyncNo < 1) {
            // Never reached the server: the note ends here, and its queued
            // upload with it.
            if (g_pMyDatabase)
                g_pMyDatabase->ExecuteSQLCommandWithReturn(
                    L"delete from tHealthNote where userNo=? and noteNo=?;", {record.userNo, record.noteNo});
            if (g_pHealthNote)
                g_pHealthNote->DeleteHealthNote(record.noteNo);
            return 0;
        }
        record.syncNo = nSyncNo;
        HealthNoteOpUpLoad_asyn(HealthNoteColumns().Texts(record, COLUMN_UPLOAD));
    }
    return 0;
}

int CCommunication::FuncOp(const std::wstring& strFuncID, const std::wstring& strNote) {
    struFuncOp record;
    if (!g_pFuncOp || !g_pFuncOp->FindFuncOp(strFuncID, record))
        return -1;
    int nValue = 0, nOp = -1;
    if (SelectFuncOpRange(record, GetCurDateTimeStr(), nValue, nOp) != 0 && nOp >= 0)
        FuncOpUpLoad_asyn(m_nLoginRetUserNo.load(), strFuncID, nValue, nOp, strNote);
    return 0;
}
