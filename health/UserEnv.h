// CUserEnv: the user-environment record that the pages read through the
// script class "userEnv": the room's current temperature, humidity and air
// quality and one row of the user's environment figures (averages over a
// period). Nothing fills it in this program: the login loading step reads
// nothing, and the record keeps the values it was made with, so every value
// reads as "no figure" (-29999 for temperatures and device values, -1 for
// the others).
//
// Threading: read by UI threads only; nothing writes after construction,
// so no lock is needed.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <string>

// The no-value mark of the environment's figures (the health engine's NODATA_VALUE).
enum { USERENV_NO_VALUE = -29999 };

// One row of the user's environment figures, in column order.
struct struUserEnvironment {
    int userNo = -1;
    int recNo = -1;
    int recDate = -1; // yyyymmdd
    std::wstring lastTime;
    std::wstring thisTime;
    int duration = -1;
    int averageTemperature = USERENV_NO_VALUE;
    int averageHumidity = -1;
    int averageAirQuality = -1;
    int averageAirQualityLevel = -1;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

class CUserEnv : public CUserDataObject {
public:
    CUserEnv() = default;
    CUserEnv(const CUserEnv&) = delete;
    CUserEnv& operator=(const CUserEnv&) = delete;

    // The login loading step: nothing to read. Answers 0.
    int LoadFromDB();
    // The air-quality level (1 to 5) of the held device figure; -1 while no
    // figure is held.
    int GetAirQualityLevel() const;
    // The level of a raw air-quality figure: 1 up to 200, 2 up to 400, 3 up
    // to 600, 4 up to 800, else 5; -1 for no figure (a negative one).
    static int AirQualityLevelOf(int nAirQuality);
    // Nothing is applied from the server.
    int BussDataProc(const std::wstring& strReply) override;
    int RegisterScriptClass(HVM vm) override;

    int GetDevTemperature() const { return m_nDevTemperature; }
    int GetDevHumidity() const { return m_nDevHumidity; }
    const struUserEnvironment& GetUserEnvironment() const { return m_UserEnvironment; }

private:
    const int m_nDevTemperature = USERENV_NO_VALUE;
    const int m_nDevHumidity = USERENV_NO_VALUE;
    const int m_nDevAirQuality = USERENV_NO_VALUE; // the raw figure
    const struUserEnvironment m_UserEnvironment;
};

extern CUserEnv* g_pUserEnv;
