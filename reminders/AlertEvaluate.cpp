// CAlert's evaluator: once a minute it tests every active rule part against
// its conditions at one instant (the local time and the tick, taken once),
// classifies each part that applies today by where it stands against the
// current minute, builds the list of today's alerts for the pages, and
// decides which pop-ups and toasts fire and whether the tray flickers.
//
// It runs with m_csMap held and changes only the detail records' evaluation
// state, today's list and the seen count; everything it decides to hand to
// windows or write is collected in struAlertEvaluation and carried out by
// the caller once the lock is released.
//
// The page's list: first, by ascending come-down value, the interval alerts
// firing now, the snoozed and the coming parts; then the past parts and the
// earlier firings from the latest to the earliest.
#include "reminders/Alert.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "reminders/AlertEntry.h"
#include "reminders/AlertLink.h"

#include <cwchar>
#include <new>

// The instant and the figures one evaluation works on.
struct struAlertNow {
    SYSTEMTIME st;
    int nDate;   // yyyymmdd
    int nNowMin; // minutes since midnight
    uint64_t nTick;
    struAlertFigures figures;
};

namespace {

enum { PART_PAUSE_MS = 3, DATE_BOUND_MIN = 19000101, DATE_BOUND_MAX = 20991231 };

int WeekDayOf(const SYSTEMTIME& st) {
    return st.wDayOfWeek == 0 ? 7 : st.wDayOfWeek;
}

bool CompareByOperator(int nCurrent, const std::wstring& strOperator, int nConfigured) {
    if (strOperator == L"<")
        return nCurrent < nConfigured;
    if (strOperator == L"<=")
        return nCurrent <= nConfigured;
    if (strOperator == L"=")
        return nCurrent == nConfigured;
    if (strOperator == L">=")
        return nCurrent >= nConfigured;
    if (strOperator == L">")
        return nCurrent > nConfigured;
    return false;
}

// "=" on a mask of '0'/'1' characters: the character at position n (from 1).
bool MaskHolds(const struAlertConfigItem& item, int n) {
    return item.itemOperator == L"=" && n >= 1 && static_cast<int>(item.itemValue.size()) >= n &&
           item.itemValue[n - 1] == L'1';
}

// The current value of a figure variable; false when missing or unknown.
bool FigureValue(const std::wstring& strName, const struAlertFigures& f, int& nValue) {
    const int T = struAlertFigures::MISSING_TEMPERATURE;
    struct struFigure {
        const wchar_t* szName;
        int nValue;
        bool bMissing;
    };
    const struFigure figures[] = {
        {L"RealTemperature", f.realTemperature, f.realTemperature == T},
        {L"RealMinTemperature", f.realMinTemperature, f.realMinTemperature == T},
        {L"RealMaxTemperature", f.realMaxTemperature, f.realMaxTemperature == T},
        {L"RealMaxMinDiffTemperature", f.realMaxTemperature - f.realMinTemperature,
         f.realMaxTemperature == T || f.realMinTemperature == T ||
             f.realMaxTemperature < f.realMinTemperature},
        {L"RealHumidity", f.realHumidity, f.realHumidity < 0},
        {L"RealMinHumidity", f.realMinHumidity, f.realMinHumidity < 0},
        {L"RealMaxHumidity", f.realMaxHumidity, f.realMaxHumidity < 0},
        {L"RealMaxMinDiffHumidity", f.realMaxHumidity - f.realMinHumidity,
         f.realMaxHumidity < 0 || f.realMinHumidity < 0 || f.realMaxHumidity < f.realMinHumidity},
        {L"RealWeatherNo", f.realWeatherNo, f.realWeatherNo < 0},
        {L"RealWindLevel", f.realWindLevel, f.realWindLevel < 0},
        {L"UserOp_computerUseSecond", f.computerUseSecond, f.computerUseSecond < 0},
        {L"UserOp_mskbUseSecond", f.mskbUseSecond, f.mskbUseSecond < 0},
        {L"UserOp_browerUseSecond", f.browerUseSecond, f.browerUseSecond < 0},
        {L"UserOp_mskbOpRate", f.mskbOpRate, f.mskbOpRate < 0},
        {L"UserOp_browerUseRate", f.browerUseRate, f.browerUseRate < 0},
    };
    for (const struFigure& figure : figures) {
        if (strName != figure.szName)
            continue;
        nValue = figure.nValue;
        return !figure.bMissing;
    }
    return false;
}

// One condition other than Time.
bool ItemHolds(const struAlertConfigItem& item, const struAlertNow& now) {
    const std::wstring& strName = item.itemName;
    if (strName == L"Date")
        return CompareByOperator(now.nDate, item.itemOperator, TextToInt(item.itemValue));
    if (strName == L"Month")
        return MaskHolds(item, now.st.wMonth);
    if (strName == L"Day")
        return MaskHolds(item, now.st.wDay);
    if (strName == L"Week")
        return MaskHolds(item, WeekDayOf(now.st));
    int nValue = 0;
    if (!FigureValue(strName, now.figures, nValue))
        return false;
    if (strName == L"RealWeatherNo" && item.itemOperator == L"in") {
        wchar_t szNeedle[24];
        swprintf(szNeedle, 24, L"|%d|", nValue);
        return item.itemValue.find(szNeedle) != std::wstring::npos;
    }
    return CompareByOperator(nValue, item.itemOperator, TextToInt(item.itemValue));
}

// The Time condition: classifies the part against the current minute.
bool TimeHolds(struAlertConfigDetail& d, const struAlertNow& now, int& nFlag) {
    int nMinute = d.alertMinute;
    if (nMinute < 0 || nMinute > 2359 || nMinute % 100 > 59)
        return false;
    int nAlertMin = nMinute / 100 * 60 + nMinute % 100;
    d.showAlertMinute = nMinute;
    if (d.delayDueTick != 0) {
        if (now.nTick < d.delayDueTick) {
            nFlag = ALERT_FLAG_SNOOZED;
        } else {
            d.delayDueTick = 0;
            nFlag = ALERT_FLAG_SNOOZE_DUE;
        }
    } else if (now.nNowMin < nAlertMin) {
        nFlag = ALERT_FLAG_COMING;
    } else if (now.nNowMin == nAlertMin) {
        nFlag = ALERT_FLAG_DUE;
    } else {
        nFlag = ALERT_FLAG_PAST;
    }
    return true;
}

bool InDateBounds(const struAlertConfigDetail& d, int nToday) {
    auto bounded = [](int nDate) { return nDate >= DATE_BOUND_MIN && nDate <= DATE_BOUND_MAX; };
    if (bounded(d.startDate) && nToday < d.startDate)
        return false;
    return !(bounded(d.endDate) && nToday > d.endDate);
}

int MinuteOfDay(int nHhmm) {
    return nHhmm / 100 * 60 + nHhmm % 100;
}

int ComeDownValue(const struAlertConfigDetail& d, int nFlag, const struAlertNow& now) {
    switch (nFlag) {
    case ALERT_FLAG_COMING: {
        int nLeft = MinuteOfDay(d.showAlertMinute) - now.nNowMin;
        return nLeft < 1 ? -1 : nLeft / 60 * 100 + nLeft % 60;
    }
    case ALERT_FLAG_PAST:
        return MinuteOfDay(d.showAlertMinute) - now.nNowMin;
    case ALERT_FLAG_SNOOZED: {
        if (d.delayDueTick < now.nTick)
            return 0;
        uint64_t nSeconds = (d.delayDueTick - now.nTick) / 1000;
        return static_cast<int>((nSeconds + 59) / 60);
    }
    case ALERT_FLAG_NONE:
        return ALERT_COMEDOWN_NONE;
    default:
        return 0;
    }
}

// A firing's copy of the detail, stamped with the firing time; the detail
// keeps the stamp so that an interval alert counts its next period from it.
struAlertFiring Fire(struAlertFiring::Kind eKind, struAlertConfigDetail& d) {
    d.stLastAlertTime = GetClock()->LocalTime();
    d.lastAlertTime = FormatSysTime(d.stLastAlertTime);
    ++d.showCount;
    return struAlertFiring{eKind, d};
}

// The earlier firing of a tAlertList entry as a flag-7 record.
std::unique_ptr<struAlertConfigDetail> FiredCopy(const struAlertList& entry, const struAlertNow& now) {
    std::unique_ptr<struAlertConfigDetail> p(new (std::nothrow) struAlertConfigDetail());
    if (!p) {
        HLOG(LOG_LEVEL_ERROR, L"pAlertComeDown = new struAlertConfigDetail fail!!!");
        return p;
    }
    p->alertNo = entry.alertNo;
    p->no = entry.no;
    p->alertType = entry.alertType;
    p->message = entry.message;
    p->summary = entry.summary;
    p->duraMinute = entry.duraMinute;
    p->alertMinute = entry.alertMinute;
    p->lastAlertTime = entry.lastAlertTime;
    p->stLastAlertTime = entry.stLastAlertTime;
    p->actionNo = entry.actionNo;
    p->actionRuleFlag = entry.actionRuleFlag;
    p->note = entry.note;
    p->showAlertMinute = entry.alertMinute;
    p->alertFlag = ALERT_FLAG_FIRED;
    p->alertComeDownMinute = MinuteOfDay(entry.alertMinute) - now.nNowMin;
    return p;
}

// Whether an interval alert's period since its last firing has passed. An
// empty or unreadable last firing counts as due: otherwise the alert could
// never fire at all.
bool IntervalDue(const struAlertConfigDetail& d, const struAlertNow& now) {
    int nMinutes = 0;
    bool bKnown = DateDiffSysTime("minute", d.stLastAlertTime, now.st, nMinutes);
    return !bKnown || nMinutes >= d.duraMinute;
}

} // namespace

bool CAlert::ConditionsHold(struAlertConfigDetail& d, const struAlertNow& now, int& nFlag) {
    bool bAny = false;
    for (auto it = _mapAlertConfigItem.lower_bound(AlertItemKey(d.alertNo, d.no, 1));
         it != _mapAlertConfigItem.end() && it->second->alertNo == d.alertNo && it->second->no == d.no;
         ++it) {
        const struAlertConfigItem& item = *it->second;
        bool bHolds = item.itemName == L"Time" ? TimeHolds(d, now, nFlag) : ItemHolds(item, now);
        if (!bHolds)
            return false;
        bAny = true;
    }
    return bAny;
}

int CAlert::CalcToDayShowAlertInfo(struAlertEvaluation& result) {
    CAlertLink* pLink = GetAlertLink();
    result = struAlertEvaluation();
    if (!pLink->MainFrameExists())
        return 0;
    struAlertNow now;
    now.st = GetClock()->LocalTime();
    now.nDate = now.st.wYear * 10000 + now.st.wMonth * 100 + now.st.wDay;
    now.nNowMin = now.st.wHour * 60 + now.st.wMinute;
    now.nTick = GetClock()->Tick64();
    now.figures = pLink->ReadFigures();

    AlertComeDownMap comeDown;
    // Owns the flag-7 copies that comeDown points to, until the list is built.
    std::vector<std::unique_ptr<struAlertConfigDetail>> vecFired = CopyEarlierFirings(now, comeDown);
    ClassifyParts(now, comeDown);
    m_todayAlertInfo = BuildTodayList(now, comeDown, result);
    DecideFlicker(result);
    return result.nExpiredCount;
}

// The firings kept in the firing list, as flag-7 records owned by the caller.
std::vector<std::unique_ptr<struAlertConfigDetail>> CAlert::CopyEarlierFirings(const struAlertNow& now,
                                                                               AlertComeDownMap& comeDown) {
    std::vector<std::unique_ptr<struAlertConfigDetail>> vecFired;
    std::lock_guard<std::mutex> lock(m_csList);
    for (const auto& entry : _mapAlertList) {
        std::unique_ptr<struAlertConfigDetail> p = FiredCopy(*entry.second, now);
        if (!p)
            continue;
        comeDown.emplace(p->alertComeDownMinute, p.get());
        vecFired.push_back(std::move(p));
    }
    return vecFired;
}

// Every active part that applies today gets its flag and come-down value.
void CAlert::ClassifyParts(const struAlertNow& now, AlertComeDownMap& comeDown) {
    for (auto& part : _mapAlertConfigDetail) {
        GetClock()->SleepMs(PART_PAUSE_MS);
        struAlertConfigDetail& d = *part.second;
        d.alertFlag = ALERT_FLAG_NONE;
        int nFlag = ALERT_FLAG_NONE;
        if (d.status != L"1" || !InDateBounds(d, now.nDate) || !ConditionsHold(d, now, nFlag))
            continue;
        if (d.alertType == L"1") {
            if (!IntervalDue(d, now))
                continue;
            nFlag = ALERT_FLAG_INTERVAL;
            SYSTEMTIME st = GetClock()->LocalTime();
            d.showAlertMinute = d.alertMinute = st.wHour * 100 + st.wMinute;
        }
        d.alertFlag = nFlag;
        d.alertComeDownMinute = ComeDownValue(d, nFlag, now);
        comeDown.emplace(d.alertComeDownMinute, &d);
    }
}

// Pass 1 (ascending) lists the coming and snoozed parts and fires what is
// due; pass 2 (descending) lists the past parts and the earlier firings.
CScriptValue CAlert::BuildTodayList(const struAlertNow& now, const AlertComeDownMap& comeDown,
                                    struAlertEvaluation& result) {
    CScriptValue list = CScriptValue::MakeArray();
    int nNowHhmm = now.st.wHour * 100 + now.st.wMinute;
    for (const auto& entry : comeDown) {
        struAlertConfigDetail& d = *entry.second;
        switch (d.alertFlag) {
        case ALERT_FLAG_COMING:
            list.Append(MakeAlertEntry(d, now.nDate, true, d.alertFlag, d.showAlertMinute,
                                       NumberedAlertMessage(d, d.message)));
            break;
        case ALERT_FLAG_SNOOZED: {
            std::wstring strMessage = L"延" + std::to_wstring(d.delayCount) + L" - " + d.message;
            list.Append(MakeAlertEntry(d, now.nDate, true, d.alertFlag,
                                       AddMinuteInt(nNowHhmm, d.alertComeDownMinute),
                                       NumberedAlertMessage(d, strMessage)));
            break;
        }
        case ALERT_FLAG_INTERVAL:
            result.firings.push_back(Fire(struAlertFiring::TOAST, d));
            list.Append(MakeAlertEntry(d, now.nDate, true, ALERT_FLAG_PAST, d.showAlertMinute, d.message));
            break;
        case ALERT_FLAG_SNOOZE_DUE:
            d.delayDueTick = 0;
            result.firings.push_back(Fire(struAlertFiring::POPUP, d));
            break;
        case ALERT_FLAG_DUE:
            if (d.showCount == 0)
                result.firings.push_back(Fire(struAlertFiring::POPUP, d));
            break;
        }
    }
    for (auto it = comeDown.rbegin(); it != comeDown.rend(); ++it) {
        const struAlertConfigDetail& d = *it->second;
        if (d.alertFlag == ALERT_FLAG_PAST || d.alertFlag == ALERT_FLAG_FIRED)
            list.Append(MakeAlertEntry(d, now.nDate, false, d.alertFlag, d.showAlertMinute,
                                       NumberedAlertMessage(d, d.message)));
    }
    return list;
}

// The tray flickers while the missed-alert count differs from the count the
// user last acknowledged; an empty list stops it and resets that count.
void CAlert::DecideFlicker(struAlertEvaluation& result) {
    int n = GetAlertExpiredCount();
    if (n < 1) {
        m_nExpiredCountSeen = n;
        result.nFlicker = ALERT_FLICKER_OFF;
    } else if (n != m_nExpiredCountSeen) {
        result.nFlicker = ALERT_FLICKER_ON;
    }
    result.nExpiredCount = n;
}
