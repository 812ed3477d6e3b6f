// The columns of struRealWeather (tRealWeather) described once: the loader's
// SELECT and row read, the reply's parse (whose fields 3 and 4 come in the
// other order than the columns), the update, the copy into memory and the
// properties of the script class "realWeather".
#pragma once

#include "core/RecordColumns.h"
#include "server/realWeather.h"

const CRecordColumns<struRealWeather>& RealWeatherColumns();
