// The columns of struWeatherForecast (tWeatherForecast) described once: the
// loader's SELECT and row read, the reply's parse, the insert and the update
// of a record, the copy into a slot and the maps of "getWeatherForecast".
#pragma once

#include "core/RecordColumns.h"
#include "server/weatherForecast.h"

const CRecordColumns<struWeatherForecast>& WeatherForecastColumns();
