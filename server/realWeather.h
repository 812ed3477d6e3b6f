// CRealWeather: today's current weather report of the user's weather area,
// the one row of tRealWeather in memory. The server sends a new report in
// reply to 4352 (asked for when the heartbeat's real-weather version differs
// from realMessNo); the class writes it to the row, hands five of its values
// to the health engine as element values and tells the home page and the
// surroundings panel. Pages read it through the script class "realWeather",
// the alert evaluator through GetRealWeather.
//
// Threading: the reply is applied on the send-queue thread, the loader runs
// on the login thread, the script class on UI threads and the alert
// evaluator on the alert thread. m_csWeather guards the record; every reader
// takes a copy (GetRealWeather), so no reader sees a half-replaced report.
// No lock is held across the database write or a call out of the object.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <mutex>
#include <string>

// The no-value mark of a temperature (as the health engine's NODATA_VALUE).
enum { REALWEATHER_NO_VALUE = -29999 };

// One weather report: the columns of tRealWeather in order, with the values
// of a record that holds no report.
struct struRealWeather {
    int areaCodeNo = -1;
    int solarCalendar = -1; // yyyymmdd
    std::wstring lunarCalendar;
    int solarTermsNo = -1;
    std::wstring solarTermsName;
    std::wstring pubTime;
    int realMessNo = -1; // the server's number of the report: the local version
    std::wstring gatherTime;
    int realWeatherNo = -1;
    std::wstring realWeatherName;
    int realTemperature = REALWEATHER_NO_VALUE;
    int realMinTemperature = REALWEATHER_NO_VALUE;
    int realMaxTemperature = REALWEATHER_NO_VALUE;
    int realHumidity = -1;
    int realMinHumidity = -1;
    int realMaxHumidity = -1;
    int realWindDirectionNo = -1;
    std::wstring realWindDirectionName;
    int realWindLevel = -1;
    int realMinWindLevel = -1;
    int realMaxWindLevel = -1;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

class CRealWeather : public CUserDataObject {
public:
    CRealWeather() = default;
    CRealWeather(const CRealWeather&) = delete;
    CRealWeather& operator=(const CRealWeather&) = delete;

    // Every field back to the record that holds no report.
    void ResetRealWeather();
    // The stored report of the area, when it is today's (a report of another
    // day resets the record). 1, or 0 after a database failure (what was
    // read stays).
    int ReadRealWeatherFromDB(int nAreaCodeNo);
    // The login loading step: reset, then read. Answers 0 whatever the read gives.
    int LoadFromDB(int nAreaCodeNo);
    // The reply of 4352: the update's changed-row count (1 applied), -1 when
    // the update failed, 0 when the reply carries no report or the report is
    // held already.
    int BussDataProc(const std::wstring& strReply) override;
    int RegisterScriptClass(HVM vm) override;

    // A copy of the current report, taken under its lock.
    struRealWeather GetRealWeather() const;
    // realMessNo: -1 while no report is held.
    int GetLocalVersion() const override;

private:
    // The five element maps of a report, in their fixed order.
    static CScriptValue ElementValueList(const struRealWeather& report);

    mutable std::mutex m_csWeather;
    struRealWeather m_RealWeather;
};

extern CRealWeather* g_pRealWeather;
