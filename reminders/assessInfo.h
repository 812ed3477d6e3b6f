// CAssessInfo: the health assessment. The assessment page writes each
// finished assessment as a row of tUserAssessReport and then hands it over
// (AssessAfterProc); this object keeps the newest report for the pages and
// the server link (the heartbeat's assessment mark and the upload 4245),
// turns the recent reports into an advice text and the home page's trend
// chart text, and turns a score into a rank through the eleven score-to-rank
// tables ("assessPoint_all", "assessPoint_type0" .. "assessPoint_type9")
// that the parameters fill (SetAssessOrder). The pages reach all of it
// through the script class "assess".
//
// Threading: m_csAssess guards the newest report, the two texts and the rank
// tables; it is held only while they are written or copied, never across a
// database read, the chart writer or a post. Loading runs on the login
// thread, the rank tables are filled on the login and send-queue threads,
// the refresh and the script class run on the main frame's thread, and the
// server link copies the report on the send-queue thread.
#pragma once

#include "core/UserDataObject.h"
#include "engine/ScriptValue.h"
#include "engine/nimboUI.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One row of tUserAssessReport: its first 28 columns, in order.
struct struUserAssessReport {
    int userNo = -1;
    int assessDate = -1; // yyyymmdd, the ordering key of the reports
    int assessPoint_all = -1;
    int assessRank_all = -1;
    std::wstring assessNote_all;
    int assessPoint_type0 = -1, assessRank_type0 = -1;
    int assessPoint_type1 = -1, assessRank_type1 = -1;
    int assessPoint_type2 = -1, assessRank_type2 = -1;
    int assessPoint_type3 = -1, assessRank_type3 = -1;
    int assessPoint_type4 = -1, assessRank_type4 = -1;
    int assessPoint_type5 = -1, assessRank_type5 = -1;
    int assessPoint_type6 = -1, assessRank_type6 = -1;
    int assessPoint_type7 = -1, assessRank_type7 = -1;
    int assessPoint_type8 = -1, assessRank_type8 = -1;
    int assessPoint_type9 = -1, assessRank_type9 = -1;
    int syncNo = -1; // compared with the server's by the heartbeat
    std::wstring status;
    std::wstring note;
};

// One row of tAssessItem, with the three fields the assessment keeps of its own.
struct struAssessItem {
    int assessItemNo = 0;
    std::wstring assessItemID;
    std::wstring assessItemName;
    int assessType = 0;
    std::wstring assessPage;
    std::wstring assessIcon;
    std::wstring assessNote;
    std::wstring lastResult;
    int lastPoint = -1;
    int lastRank = 0;
};

struct struParameter;

class CAssessInfo : public CUserDataObject {
public:
    enum { ASSESS_ORDER_TABLES = 11, ASSESS_SCORE_MAX = 100 };

    CAssessInfo();

    // The login's loading step: the newest report, then the items. 1, or 0
    // when either cannot be read.
    int LoadFromDB();
    int ReadLastAssessReportFromDB();
    int ReadAssessItemFormDB();
    // Rebuilds the advice and the chart texts from the ten newest reports
    // (nothing changes when they cannot be read); 1.
    int RefashLastAssessInfo();
    // The advice text of the reports (newest first); 0.
    int MakeLastAssessNote(const std::vector<std::vector<std::wstring>>& rows);
    // The page finished an assessment and wrote its row; m is the page's map. 0.
    int AssessAfterProc(const CScriptValue& m);
    // Fills the rank table named strTable from a parameter value (the ranks
    // of scores 0 to 100 separated by ','; missing ranks are 0). 0, or -1
    // for a name that is none of the eleven tables.
    int SetAssessOrder(const std::wstring& strTable, const std::wstring& strValue);
    // The rank of a score, with a jitter of -4 .. +4 clamped to 0 .. 99; -1
    // for a score outside 0 to 100 or an unknown table.
    int GetAssessOrder(const std::wstring& strTable, int nScore);
    // The source of the jitter's draws (tests); null restores std::rand.
    void SetRandomSource(std::function<int()> fnRand);

    // Copies for the pages and the server link.
    struUserAssessReport GetLastAssessReport() const;
    std::wstring GetLastAssessNote() const;
    std::wstring GetLastAssessGraphData() const;
    int GetAssessItemNum() const;
    // Item i (from 0) of the loaded items; false outside them.
    bool GetAssessItem(int i, struAssessItem& item) const;

    int RegisterScriptClass(HVM vm) override;
    // The reports' server replies are the link's own (4245); nothing to apply.
    int BussDataProc(const std::wstring& strReply) override;
    // One rank table from its parameter ("assessPoint_..."); -1 for a name
    // that is not one of the tables.
    int SetAssessOrderTable(const struParameter& record);

private:
    int OrderTableIndex(const std::wstring& strTable) const;
    int DrawJitter();

    mutable std::mutex m_csAssess;
    int m_nAssessItemNum = 0;
    int m_nAssessItemSize = 0;
    std::vector<struAssessItem> m_pAssessItem;
    std::wstring m_strLastAssessNote;
    struUserAssessReport m_LastAssessReport;
    int m_nAssessOrder[ASSESS_ORDER_TABLES][ASSESS_SCORE_MAX + 1] = {};
    std::wstring m_strLastAssessGraphData;
    std::function<int()> m_fnRand;
};

extern CAssessInfo* g_pAssessInfo;
