// The description of a life index's columns; see lifeIndexColumns.h. The
// reply carries the 10 columns before modifyTime in table order. The update
// writes every column but the key (areaCodeNo, solarCalendar, indexID) and
// modifyTime, which every write sets to the local time; the pages get all 11.
#include "server/lifeIndexColumns.h"

namespace {

using R = struLifeIndex;
const unsigned KEY = COLUMN_TABLE | COLUMN_REPLY | COLUMN_SCRIPT;
const unsigned SERVER = KEY | COLUMN_UPDATE;

} // namespace

const CRecordColumns<struLifeIndex>& LifeIndexColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"areaCodeNo", &R::areaCodeNo, 0, KEY),
        IntColumn<R>(L"solarCalendar", &R::solarCalendar, 1, KEY),
        TextColumn<R>(L"pubTime", &R::pubTime, 2, SERVER),
        IntColumn<R>(L"liveIndexMessNo", &R::liveIndexMessNo, 3, SERVER),
        TextColumn<R>(L"gatherTime", &R::gatherTime, 4, SERVER),
        TextColumn<R>(L"indexID", &R::indexID, 5, KEY),
        TextColumn<R>(L"indexLevel", &R::indexLevel, 6, SERVER),
        TextColumn<R>(L"indexNote", &R::indexNote, 7, SERVER),
        TextColumn<R>(L"status", &R::status, 8, SERVER),
        TextColumn<R>(L"note", &R::note, 9, SERVER),
        TextColumn<R>(L"modifyTime", &R::modifyTime, NO_WIRE_FIELD, COLUMN_TABLE | COLUMN_SCRIPT),
    };
    return s_columns;
}
