// CWeatherForecast: the weather forecast of the user's area, up to 14
// entries (one per day and day part from today on) in fixed slots, mirrored
// in tWeatherForecast. The server sends the whole list in reply to 4353
// (asked for when the heartbeat's forecast version differs from the first
// slot's forecastMessNo); pages read it through the script class
// "weatherForecast" ("getWeatherForecast").
//
// Threading: the reply is applied on the send-queue thread, the loader runs
// on the login thread, the script method on UI threads. The slot list
// (CAreaSlotList) guards the slots and their count; readers take a copy
// (GetWeatherForecast). No lock is held across a database write or a call
// out of the object.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"
#include "server/AreaSlotList.h"
#include "server/realWeather.h"

#include <string>
#include <vector>

// One forecast entry: the columns of tWeatherForecast in order; a row is
// identified by areaCodeNo, solarCalendar and dayNight.
struct struWeatherForecast {
    int areaCodeNo = -1;
    int solarCalendar = -1; // yyyymmdd
    std::wstring dayNight;
    std::wstring lunarCalendar;
    int solarTermsNo = -1;
    std::wstring solarTermsName;
    std::wstring pubTime;
    int forecastMessNo = -1;
    std::wstring gatherTime;
    int weatherNo = -1;
    std::wstring weatherName;
    int minTemperature = REALWEATHER_NO_VALUE;
    int maxTemperature = REALWEATHER_NO_VALUE;
    int minHumidity = -1;
    int maxHumidity = -1;
    int windDirectionNo = -1;
    std::wstring windDirectionName;
    int minWindLevel = -1;
    int maxWindLevel = -1;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

class CWeatherForecast : public CUserDataObject {
public:
    enum { MAX_FORECAST = 14 };

    CWeatherForecast();
    CWeatherForecast(const CWeatherForecast&) = delete;
    CWeatherForecast& operator=(const CWeatherForecast&) = delete;

    // Every slot back to its reset values; the count stays.
    void ResetWeatherForecast();
    // The stored entries of the area from today (the program's local date)
    // on, at most 14, into the slots. 1, or 0 after a database failure (the
    // slots read so far and their count stay).
    int ReadWeatherForecastFromDB(int nAreaCodeNo);
    // The login loading step: reset, then read. Answers 0.
    int LoadFromDB(int nAreaCodeNo);
    // The reply of 4353: the number of records taken (at most 14).
    int BussDataProc(const std::wstring& strReply) override;
    int RegisterScriptClass(HVM vm) override;

    // A copy of the valid slots, in slot order.
    std::vector<struWeatherForecast> GetWeatherForecast() const;
    // "getWeatherForecast"'s answer: one map per valid slot.
    CScriptValue ScriptList() const;
    // The first slot's forecastMessNo (-1 while none was stored).
    int GetLocalVersion() const override;

private:
    // Writes one changed record; true when exactly one row changed.
    bool WriteForecast(const struWeatherForecast& entry) const;

    CAreaSlotList<struWeatherForecast, MAX_FORECAST> m_Slots;
};

extern CWeatherForecast* g_pWeatherForecast;
