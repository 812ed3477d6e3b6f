// The columns of struUserAssessReport (tUserAssessReport) described once:
// the report's SELECT and row read, the page's map read by AssessAfterProc,
// the script class "assess" and the fields of the upload 4245 all come from
// this one description.
#pragma once

#include "core/RecordColumns.h"
#include "reminders/assessInfo.h"

// The columns that AssessAfterProc takes from the page's map (all but
// userNo and syncNo).
const unsigned COLUMN_FROM_PAGE = COLUMN_OWN_USE;

const CRecordColumns<struUserAssessReport>& AssessReportColumns();

// The heartbeat's mark of a report, assessDate * 100 + syncNo (at most
// INT_MAX); -1 for no report.
int AssessMarkOf(const struUserAssessReport& report);
// The report's columns as the upload's texts, in column order; false for no report.
bool AssessReportFields(const struUserAssessReport& report, std::vector<std::wstring>& vecFields);
