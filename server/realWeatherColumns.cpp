// The description of the real weather's columns; see realWeatherColumns.h.
// The reply carries the 23 columns before modifyTime, but solarTermsName as
// its field 3 and lunarCalendar as its field 4. The update writes those 23;
// the script class shows all 24.
#include "server/realWeatherColumns.h"

namespace {

using R = struRealWeather;
const unsigned SERVER = COLUMN_TABLE | COLUMN_UPDATE | COLUMN_REPLY | COLUMN_SCRIPT;

} // namespace

const CRecordColumns<struRealWeather>& RealWeatherColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"areaCodeNo", &R::areaCodeNo, 0, SERVER),
        IntColumn<R>(L"solarCalendar", &R::solarCalendar, 1, SERVER),
        TextColumn<R>(L"lunarCalendar", &R::lunarCalendar, 3, SERVER),
        IntColumn<R>(L"solarTermsNo", &R::solarTermsNo, 4, SERVER),
        TextColumn<R>(L"solarTermsName", &R::solarTermsName, 2, SERVER),
        TextColumn<R>(L"pubTime", &R::pubTime, 5, SERVER),
        IntColumn<R>(L"realMessNo", &R::realMessNo, 6, SERVER),
        TextColumn<R>(L"gatherTime", &R::gatherTime, 7, SERVER),
        IntColumn<R>(L"realWeatherNo", &R::realWeatherNo, 8, SERVER),
        TextColumn<R>(L"realWeatherName", &R::realWeatherName, 9, SERVER),
        IntColumn<R>(L"realTemperature", &R::realTemperature, 10, SERVER),
        IntColumn<R>(L"realMinTemperature", &R::realMinTemperature, 11, SERVER),
        IntColumn<R>(L"realMaxTemperature", &R::realMaxTemperature, 12, SERVER),
        IntColumn<R>(L"realHumidity", &R::realHumidity, 13, SERVER),
        IntColumn<R>(L"realMinHumidity", &R::realMinHumidity, 14, SERVER),
        IntColumn<R>(L"realMaxHumidity", &R::realMaxHumidity, 15, SERVER),
        IntColumn<R>(L"realWindDirectionNo", &R::realWindDirectionNo, 16, SERVER),
        TextColumn<R>(L"realWindDirectionName", &R::realWindDirectionName, 17, SERVER),
        IntColumn<R>(L"realWindLevel", &R::realWindLevel, 18, SERVER),
        IntColumn<R>(L"realMinWindLevel", &R::realMinWindLevel, 19, SERVER),
        IntColumn<R>(L"realMaxWindLevel", &R::realMaxWindLevel, 20, SERVER),
        TextColumn<R>(L"status", &R::status, 21, SERVER),
        TextColumn<R>(L"note", &R::note, 22, SERVER),
        TextColumn<R>(L"modifyTime", &R::modifyTime, NO_WIRE_FIELD, COLUMN_TABLE | COLUMN_SCRIPT),
    };
    return s_columns;
}
