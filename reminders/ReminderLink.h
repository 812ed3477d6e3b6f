// CReminderLink: the way out of the test reminders and the assessment to the
// rest of the program: whether the main frame is up, the main frame's chart
// writer and posts, the logged-in user's record and the report upload. The
// two classes call nothing else above them, so tests replace the link with a
// recorder (SetReminderLink) and see every post and upload.
//
// Every call is made without a lock of the callers held and may come from
// any thread.
#pragma once

#include <string>
#include <vector>

class CReminderLink {
public:
    virtual ~CReminderLink() = default;

    // The main frame exists, has its script engine and its window state is not 0.
    virtual bool IsMainFrameReady();
    // The main frame holds the home page's assessment chart writer.
    virtual bool HasAssessGraph();
    // The chart text of the reports (newest first); false without the writer.
    virtual bool BuildAssessGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                                     std::wstring& strXML);
    // The home page reads the chart text again.
    virtual void PostHomePageFlashTrend();
    // The assessment page, the page root and the home page read the newest
    // report again.
    virtual void PostAssessDone();
    // The logged-in user's record takes the newest overall score and rank.
    virtual void SetUserAssess(int nAssessPoint, int nAssessRank);
};

// The link in use; the program's own unless a test replaced it.
CReminderLink* GetReminderLink();
// Replaces the link (tests only); nullptr restores the program's own.
void SetReminderLink(CReminderLink* pLink);
