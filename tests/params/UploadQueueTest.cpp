// The upload queues of health notes and user actions against the test
// server: nothing leaves before the first acknowledgement or heartbeat
// reply, then one row per acknowledgement, lowest number first, never one
// in flight twice; the acknowledgement codes; a repeated acknowledgement;
// a refusal while offline; a note deleted before it was ever sent.
#include "server/SocketThread.h"
#include "tests/common/ProgramLog.h"
#include "tests/common/WaitFor.h"
#include "tests/params/ParamsFixture.h"

namespace {

class UploadQueueTest : public ParamsTest {
protected:
    std::wstring NoteState(int noteNo) {
        return Query(L"select syncFlag||'/'||syncNo from tHealthNote where userNo=? and noteNo=?;",
                     {kUserNo, noteNo});
    }
    static std::wstring Ack(int nCode, int nNumber, const std::wstring& strOp, int nSyncNo) {
        return Reply({std::to_wstring(nCode), L"ok", std::to_wstring(kUserNo), std::to_wstring(nNumber),
                      strOp, std::to_wstring(nSyncNo)});
    }
    // The map a page passes for a new note.
    static CScriptValue NoteMap(int noteNo, const wchar_t* szOp, const wchar_t* szSyncFlag,
                                const std::wstring& strContent = L"内容") {
        CScriptValue map = CScriptValue::MakeMap();
        map.SetItem(L"noteNo", noteNo);
        map.SetItem(L"title", L"标题");
        map.SetItem(L"content", strContent);
        map.SetItem(L"lastOpCode", szOp);
        map.SetItem(L"syncFlag", szSyncFlag);
        return map;
    }
};

// The queue waits for the first acknowledgement: a new note's, sent live
// by the page, starts the three left from before, which go out one after
// another, lowest number first.
TEST_F(UploadQueueTest, ANewNotesAcknowledgementDrainsTheBacklogLowestFirst) {
    AddNote(9);
    AddNote(3);
    AddNote(5);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    EXPECT_EQ(3u, m_pHealthNote->QueuedCount());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_primary.RequestCount()) << "nothing leaves at login";
    AddNote(20);
    EXPECT_EQ(0, m_pComm->HealthNoteOp(NoteMap(20, L"0", L"0")));
    ASSERT_TRUE(WaitFor([&] { return m_pHealthNote->QueuedCount() == 0 && NoteState(9) != L"0/0"; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(std::vector<int>({20, 3, 5, 9}), SentNumbers(COMMAND_HEALTHNOTEOP_DATA));
    // Each row carries the number the server gave it.
    for (int noteNo : {20, 3, 5, 9}) {
        std::string strServer =
            m_data.QueryText("select syncNo from tNoteUpload where noteNo=" + std::to_string(noteNo) + ";");
        EXPECT_EQ(L"1/" + std::wstring(strServer.begin(), strServer.end()), NoteState(noteNo)) << noteNo;
    }
}

// The backlog also starts with the first heartbeat reply after login, and
// the actions' queue drains beside the notes'.
TEST_F(UploadQueueTest, TheFirstHeartbeatReplyStartsBothQueues) {
    for (int n : {4, 2, 8})
        AddAction(n);
    AddNote(7);
    ASSERT_EQ(1, m_pUserAction->LoadFromDB());
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
    ASSERT_TRUE(
        WaitFor([&] { return m_pUserAction->QueuedCount() == 0 && m_pHealthNote->QueuedCount() == 0; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(std::vector<int>({2, 4, 8}), SentNumbers(COMMAND_USERACTIONOP_DATA));
    EXPECT_EQ(std::vector<int>({7}), SentNumbers(COMMAND_HEALTHNOTEOP_DATA));
    EXPECT_EQ(0, QueryInt(L"select count(*) from tUserActionDataList where syncFlag<>'1';"));
    // A later heartbeat sends nothing more.
    m_primary.ClearRequests();
    ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(SentNumbers(COMMAND_USERACTIONOP_DATA).empty());
}

// The acknowledgement codes, applied by the queue itself (one row queued).
TEST_F(UploadQueueTest, AcknowledgementCodes) {
    AddNote(1);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    // Negative: nothing changes, nothing is sent.
    EXPECT_EQ(-1, m_pHealthNote->BussDataProc(Ack(-1, 1, L"0", 5)));
    EXPECT_EQ(L"0/0", NoteState(1));
    EXPECT_EQ(1u, m_pHealthNote->QueuedCount());
    // "0": confirmed with the server's number and out of the queue; the
    // queue, now empty, sends nothing.
    EXPECT_EQ(1, m_pHealthNote->BussDataProc(Ack(0, 1, L"0", 5)));
    EXPECT_EQ(L"1/5", NoteState(1));
    EXPECT_EQ(0u, m_pHealthNote->QueuedCount());
    // "2": the note is gone.
    EXPECT_EQ(1, m_pHealthNote->BussDataProc(Ack(0, 1, L"2", 6)));
    EXPECT_EQ(L"<none>", NoteState(1));
    // Another code confirms the row, so that it is not queued again.
    AddNote(2);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    EXPECT_EQ(1, m_pHealthNote->BussDataProc(Ack(0, 2, L"1", 8)));
    EXPECT_EQ(L"1/0", NoteState(2));
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    EXPECT_EQ(0u, m_pHealthNote->QueuedCount());
    // An action's "2" is such another code.
    AddAction(3);
    ASSERT_EQ(1, m_pUserAction->LoadFromDB());
    EXPECT_EQ(1, m_pUserAction->BussDataProc(Ack(0, 3, L"2", 4)));
    EXPECT_EQ(L"1", Query(L"select syncFlag from tUserActionDataList where recNo=3;"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_primary.RequestCount());
}

// A repeated acknowledgement finds its row as the first one left it: it
// changes nothing, and the queue still moves on.
TEST_F(UploadQueueTest, ARepeatedAcknowledgementChangesNothingAndDoesNotStall) {
    AddNote(1);
    AddNote(2);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    ASSERT_TRUE(Exec(L"update tHealthNote set syncFlag='1',syncNo=5,modifyTime='before' where noteNo=1;"));
    m_pHealthNote->DeleteHealthNote(1);
    EXPECT_EQ(0, m_pHealthNote->BussDataProc(Ack(0, 1, L"0", 5)));
    EXPECT_EQ(L"before", Query(L"select modifyTime from tHealthNote where noteNo=1;"));
    ASSERT_TRUE(WaitFor([&] { return NoteState(2).compare(0, 2, L"1/") == 0; }));
    // A delete acknowledged twice: the second finds no row.
    EXPECT_EQ(1, m_pHealthNote->BussDataProc(Ack(0, 2, L"2", 9)));
    EXPECT_EQ(0, m_pHealthNote->BussDataProc(Ack(0, 2, L"2", 9)));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(std::vector<int>({2}), SentNumbers(COMMAND_HEALTHNOTEOP_DATA));
}

// Acknowledgements of live uploads arriving while a queued row is in flight
// never send that row a second time.
TEST_F(UploadQueueTest, ARowInFlightIsNeverSentTwice) {
    for (int n = 1; n <= 5; ++n)
        AddNote(n);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    // Each of these live notes' acknowledgements asks for the next queued row.
    for (int n = 100; n < 110; ++n) {
        AddNote(n);
        m_pComm->HealthNoteOp(NoteMap(n, L"0", L"0"));
    }
    ASSERT_TRUE(WaitFor([&] { return m_pHealthNote->QueuedCount() == 0; }));
    ASSERT_TRUE(WaitIdle());
    std::vector<int> sent = SentNumbers(COMMAND_HEALTHNOTEOP_DATA);
    EXPECT_EQ(15u, sent.size());
    std::vector<int> queued;
    for (int n : sent)
        if (n < 100)
            queued.push_back(n);
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5}), queued);
}

// Offline with a request waiting, the send queue refuses the upload: the
// row stays queued and goes out after the next acknowledgement.
TEST_F(UploadQueueTest, AnOfflineRefusalLeavesTheRowQueued) {
    AddNote(4);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    // Offline: an exchange that reached no server.
    m_primary.Stop();
    m_backup.Stop();
    m_pComm->QuestUserInfo_asyn(-1, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return !m_pComm->GetNetState(); }));
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_primary.Start(m_primary.Port()));
    ASSERT_TRUE(m_backup.Start(m_backup.Port()));
    // One exchange running (held by the server), one waiting.
    struServerStep hold;
    hold.eFault = FAULT_DELAY;
    hold.nDelayMs = 800;
    m_primary.AddStep(hold);
    ASSERT_EQ(0, m_pComm->QuestUserInfo_asyn(-1, 1, 0));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    ASSERT_EQ(0, m_pComm->QuestUserInfo_asyn(-1, 1, 0));
    m_pHealthNote->UpLoadNext();
    EXPECT_EQ(1u, m_pHealthNote->QueuedCount());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(SentNumbers(COMMAND_HEALTHNOTEOP_DATA).empty());
    EXPECT_EQ(L"0/0", NoteState(4));
    // Back online: the next acknowledgement sends it.
    ASSERT_TRUE(m_pComm->GetNetState());
    AddNote(30);
    m_pComm->HealthNoteOp(NoteMap(30, L"0", L"0"));
    ASSERT_TRUE(WaitFor([&] { return NoteState(4).compare(0, 2, L"1/") == 0; }));
    EXPECT_EQ(std::vector<int>({30, 4}), SentNumbers(COMMAND_HEALTHNOTEOP_DATA));
}

// A queued row whose request the link dropped (the first failed exchange
// drops what waits) is sent again by the next start: the queue never waits
// for an acknowledgement that cannot come.
TEST_F(UploadQueueTest, ADroppedRequestDoesNotStallTheQueue) {
    AddNote(6);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    // The exchange before it fails after a while; the note's request waits
    // behind it and is dropped with it.
    m_primary.Stop();
    m_backup.Stop();
    ASSERT_EQ(0, m_pComm->QuestUserInfo_asyn(-1, 1, 0));
    m_pHealthNote->UpLoadNext();
    ASSERT_TRUE(WaitFor([&] { return !m_pComm->GetNetState(); }));
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_primary.Start(m_primary.Port()));
    ASSERT_TRUE(m_backup.Start(m_backup.Port()));
    ASSERT_EQ(1u, m_pHealthNote->QueuedCount());
    m_pHealthNote->UpLoadNext();
    ASSERT_TRUE(WaitFor([&] { return NoteState(6).compare(0, 2, L"1/") == 0; }));
}

TEST_F(UploadQueueTest, ANoteDeletedBeforeItWasEverSentIsDeletedLocallyAndNothingIsSent) {
    AddNote(11);
    ASSERT_EQ(1, m_pHealthNote->LoadFromDB());
    EXPECT_EQ(0, m_pComm->HealthNoteOp(NoteMap(11, L"2", L"0")));
    EXPECT_EQ(L"<none>", NoteState(11));
    EXPECT_EQ(0u, m_pHealthNote->QueuedCount());
    // A later acknowledgement has nothing of it left to send.
    m_pComm->PluseCheck_asyn(-1);
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(SentNumbers(COMMAND_HEALTHNOTEOP_DATA).empty());
    // A note the server has: its delete is sent with the stored number.
    AddNote(12);
    ASSERT_TRUE(Exec(L"update tHealthNote set syncFlag='1',syncNo=33 where noteNo=12;"));
    EXPECT_EQ(0, m_pComm->HealthNoteOp(NoteMap(12, L"2", L"0")));
    ASSERT_TRUE(WaitFor([&] { return NoteState(12) == L"<none>"; }));
    std::vector<struServerRequest> sent = m_primary.Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ("33", sent.back().vecFields[11]);
    EXPECT_EQ("2", sent.back().vecFields[9]);
}

// A separator typed into a note's text is taken out of it: the server gets
// all fourteen fields in their places. The text never reaches the log.
TEST_F(UploadQueueTest, ASeparatorInANotesTextShiftsNoField) {
    AddNote(40);
    std::wstring strContent = std::wstring(L"前\x02") + L"后\x03末";
    m_pComm->HealthNoteOp(NoteMap(40, L"0", L"0", strContent));
    ASSERT_TRUE(WaitFor([&] { return NoteState(40).compare(0, 2, L"1/") == 0; }));
    std::vector<struServerRequest> sent = m_primary.Requests();
    ASSERT_EQ(1u, sent.size());
    ASSERT_EQ(14u, sent[0].vecFields.size());
    EXPECT_EQ("40", sent[0].vecFields[1]);
    EXPECT_EQ(WideToCodePage(L"标题"), sent[0].vecFields[3]);
    EXPECT_EQ(WideToCodePage(L"前后末"), sent[0].vecFields[4]);
    EXPECT_EQ("0", sent[0].vecFields[9]);
    EXPECT_EQ("0", sent[0].vecFields[10]);
    // A text too long for the request is cut, and the cut logged by its length only.
    CLogSince log;
    std::wstring strLong(600, L'长');
    m_pComm->HealthNoteOp(NoteMap(41, L"0", L"0", strLong));
    ASSERT_TRUE(WaitIdle());
    std::wstring strLog = log.Text();
    EXPECT_NE(std::wstring::npos, strLog.find(L"_snwprintf: cut at [519] characters"));
    EXPECT_EQ(std::wstring::npos, strLog.find(L"长长长"));
}

} // namespace
