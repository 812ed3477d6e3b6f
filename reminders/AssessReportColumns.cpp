// The description of an assessment report's columns; see AssessReportColumns.h.
// The page's map carries every column but userNo and syncNo (the row the
// page wrote supplies them); the pages never see syncNo.
#include "reminders/AssessReportColumns.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using R = struUserAssessReport;
const unsigned ALL = COLUMN_TABLE | COLUMN_SCRIPT | COLUMN_FROM_PAGE;

} // namespace

const CRecordColumns<struUserAssessReport>& AssessReportColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, NO_WIRE_FIELD, COLUMN_TABLE | COLUMN_SCRIPT),
        IntColumn<R>(L"assessDate", &R::assessDate, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_all", &R::assessPoint_all, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_all", &R::assessRank_all, NO_WIRE_FIELD, ALL),
        TextColumn<R>(L"assessNote_all", &R::assessNote_all, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type0", &R::assessPoint_type0, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type0", &R::assessRank_type0, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type1", &R::assessPoint_type1, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type1", &R::assessRank_type1, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type2", &R::assessPoint_type2, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type2", &R::assessRank_type2, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type3", &R::assessPoint_type3, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type3", &R::assessRank_type3, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type4", &R::assessPoint_type4, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type4", &R::assessRank_type4, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type5", &R::assessPoint_type5, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type5", &R::assessRank_type5, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type6", &R::assessPoint_type6, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type6", &R::assessRank_type6, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type7", &R::assessPoint_type7, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type7", &R::assessRank_type7, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type8", &R::assessPoint_type8, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type8", &R::assessRank_type8, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessPoint_type9", &R::assessPoint_type9, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"assessRank_type9", &R::assessRank_type9, NO_WIRE_FIELD, ALL),
        IntColumn<R>(L"syncNo", &R::syncNo, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"status", &R::status, NO_WIRE_FIELD, ALL),
        TextColumn<R>(L"note", &R::note, NO_WIRE_FIELD, ALL),
    };
    return s_columns;
}

int AssessMarkOf(const struUserAssessReport& report) {
    if (report.assessDate == -1)
        return -1;
    int64_t nMark = static_cast<int64_t>(report.assessDate) * 100 + report.syncNo;
    return static_cast<int>(std::clamp<int64_t>(nMark, INT_MIN, INT_MAX));
}

bool AssessReportFields(const struUserAssessReport& report, std::vector<std::wstring>& vecFields) {
    if (report.assessDate == -1)
        return false;
    vecFields.clear();
    for (const auto& column : AssessReportColumns().Columns(COLUMN_TABLE))
        vecFields.push_back(column.pInt ? std::to_wstring(report.*column.pInt) : report.*column.pText);
    return true;
}
