// The description of a forecast entry's columns; see weatherForecastColumns.h.
// The reply carries the 21 columns before modifyTime in table order. The
// update writes every column but the key (areaCodeNo, solarCalendar,
// dayNight) and modifyTime, which every write sets to the local time; the
// pages get every column but modifyTime.
#include "server/weatherForecastColumns.h"

namespace {

using R = struWeatherForecast;
const unsigned KEY = COLUMN_TABLE | COLUMN_REPLY | COLUMN_SCRIPT;
const unsigned SERVER = KEY | COLUMN_UPDATE;

} // namespace

const CRecordColumns<struWeatherForecast>& WeatherForecastColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"areaCodeNo", &R::areaCodeNo, 0, KEY),
        IntColumn<R>(L"solarCalendar", &R::solarCalendar, 1, KEY),
        TextColumn<R>(L"dayNight", &R::dayNight, 2, KEY),
        TextColumn<R>(L"lunarCalendar", &R::lunarCalendar, 3, SERVER),
        IntColumn<R>(L"solarTermsNo", &R::solarTermsNo, 4, SERVER),
        TextColumn<R>(L"solarTermsName", &R::solarTermsName, 5, SERVER),
        TextColumn<R>(L"pubTime", &R::pubTime, 6, SERVER),
        IntColumn<R>(L"forecastMessNo", &R::forecastMessNo, 7, SERVER),
        TextColumn<R>(L"gatherTime", &R::gatherTime, 8, SERVER),
        IntColumn<R>(L"weatherNo", &R::weatherNo, 9, SERVER),
        TextColumn<R>(L"weatherName", &R::weatherName, 10, SERVER),
        IntColumn<R>(L"minTemperature", &R::minTemperature, 11, SERVER),
        IntColumn<R>(L"maxTemperature", &R::maxTemperature, 12, SERVER),
        IntColumn<R>(L"minHumidity", &R::minHumidity, 13, SERVER),
        IntColumn<R>(L"maxHumidity", &R::maxHumidity, 14, SERVER),
        IntColumn<R>(L"windDirectionNo", &R::windDirectionNo, 15, SERVER),
        TextColumn<R>(L"windDirectionName", &R::windDirectionName, 16, SERVER),
        IntColumn<R>(L"minWindLevel", &R::minWindLevel, 17, SERVER),
        IntColumn<R>(L"maxWindLevel", &R::maxWindLevel, 18, SERVER),
        TextColumn<R>(L"status", &R::status, 19, SERVER),
        TextColumn<R>(L"note", &R::note, 20, SERVER),
        TextColumn<R>(L"modifyTime", &R::modifyTime, NO_WIRE_FIELD, COLUMN_TABLE),
    };
    return s_columns;
}
