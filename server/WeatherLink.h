// CWeatherLink: the weather classes' way out to the rest of the program: the
// health engine that records the real weather's five element values and
// formats their texts, and the refresh commands of the home page and of the
// floating bar's surroundings panel ("SurroundWin"). The weather classes
// call nothing else outside their own data, so tests replace the link with
// a recorder (SetWeatherLink) and see every batch and every post.
//
// Every call is made without a weather lock held and may come from any
// thread; the posts only post.
#pragma once

#include "engine/ScriptValue.h"

#include <string>

class CWeatherLink {
public:
    virtual ~CWeatherLink() = default;

    // Records a list of element maps in one go (the health engine's batch);
    // 0 stored, else the engine's failure value (-1 without an engine).
    virtual int SetElementValueBatch(const CScriptValue& list);
    // The element's display text of a number; "" when no element has the id.
    virtual std::wstring FormatElementValue(const std::wstring& strID, int nValueNo);

    virtual void PostHomePageRealWeather();
    virtual void PostHomePageLifeIndex();
    // To the surroundings panel, when the floating bar has it.
    virtual void PostFloatUserEnvRealWeather();
    virtual void PostFloatUserEnvWeatherForecast();
    virtual void PostFloatUserEnvLifeIndex();
};

// The link in use; the program's own unless a test replaced it.
CWeatherLink* GetWeatherLink();
// Replaces the link (tests only); nullptr restores the program's own.
void SetWeatherLink(CWeatherLink* pLink);
