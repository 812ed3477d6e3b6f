// The in-memory records of the alert tables and their map keys. A rule
// (tAlertConfig) has parts (tAlertConfigDetail), the unit the evaluator works
// on; each part has conditions (tAlertConfigItem) that must all hold; each
// firing of a part leaves a tAlertList row. The detail record also carries
// the evaluation state (snooze, last flag, shown count), which lives until
// the tables are loaded again.
//
// Keys are tuples, so no part number or condition sequence can overflow into
// its neighbour's key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

// The alertFlag values of an evaluation.
enum AlertFlag {
    ALERT_FLAG_NONE = -1,    // applies today, no Time condition, not firing
    ALERT_FLAG_COMING = 0,   // today's alert minute is still ahead
    ALERT_FLAG_DUE = 1,      // the current minute is the alert minute
    ALERT_FLAG_PAST = 2,     // the alert minute has passed today
    ALERT_FLAG_INTERVAL = 4, // an interval alert fires now
    ALERT_FLAG_SNOOZED = 5,  // snoozed, not yet due
    ALERT_FLAG_SNOOZE_DUE = 6,
    ALERT_FLAG_FIRED = 7, // an earlier firing, copied from tAlertList
};

// The come-down value of a part that is not shown.
const int ALERT_COMEDOWN_NONE = -999999;

// The fields a rule and its parts share, in table column order.
struct struAlertRuleFields {
    std::wstring alertType; // "1": an interval alert
    int alertLevel = 0, alertMode = 0, procMode = 0, execNo = 0;
    std::wstring message, summary;
    int duraMinute = 0; // the interval of an interval alert, minutes
    std::wstring lastAlertTime, lastResponseTime, lastResponseType;
    int actionNo = 0;
    std::wstring actionRuleFlag;
    int startDate = 0, endDate = 0; // yyyymmdd
    std::wstring cycleFlag, cycleType;
    int cycleIntervalNum = 0;
    std::wstring repeatFlag; // "1": the part's number follows the message
    int repeatIntervalTime = 0, repeatNumber = 0, aheadTime = 0;
    std::wstring aheadTimeType;
    int alertMinute = 0; // hhmm
    std::wstring status; // "1": active
    std::wstring note;
    // Parsed from lastAlertTime and lastResponseTime; zeroed (no valid
    // date) when the text is empty or malformed.
    SYSTEMTIME stLastAlertTime{};
    SYSTEMTIME stLastResponseTime{};
};

struct struAlertConfig : struAlertRuleFields {
    int alertNo = 0;
};

struct struAlertConfigDetail : struAlertRuleFields {
    int alertNo = 0;
    int no = 0;
    // Evaluation state. Ticks are the clock's 64-bit milliseconds.
    int delayCount = 0;
    uint64_t delayTick = 0;
    uint64_t delayDueTick = 0; // 0: not snoozed
    int showAlertMinute = 0;
    int alertFlag = ALERT_FLAG_NONE;
    int alertComeDownMinute = ALERT_COMEDOWN_NONE;
    int showCount = 0;
};

struct struAlertConfigItem {
    int alertNo = 0;
    int no = 0;
    std::wstring itemName;     // the variable: "Date", "Time", "RealTemperature" ...
    std::wstring itemOperator; // "<", "<=", "=", ">=", ">" or "in"
    std::wstring itemValue;
};

struct struAlertList {
    int alertDate = 0; // yyyymmdd
    int alertNo = 0;
    int no = 0;
    std::wstring alertType, message, summary;
    int duraMinute = 0;
    int alertMinute = 0; // hhmm
    std::wstring lastAlertTime;
    int actionNo = 0;
    std::wstring actionRuleFlag, status, note;
    SYSTEMTIME stLastAlertTime{};
};

typedef std::pair<int, int> AlertPartKey;       // alertNo, no
typedef std::tuple<int, int, int> AlertItemKey; // alertNo, no, seq (from 1)
typedef std::map<int, std::unique_ptr<struAlertConfig>> AlertConfigMap;
typedef std::map<AlertPartKey, std::unique_ptr<struAlertConfigDetail>> AlertDetailMap;
typedef std::map<AlertItemKey, std::unique_ptr<struAlertConfigItem>> AlertItemMap;
typedef std::multimap<int, std::unique_ptr<struAlertList>> AlertListMap; // alertDate
// One evaluation's parts by come-down value; equal keys keep insertion order.
typedef std::multimap<int, struAlertConfigDetail*> AlertComeDownMap;
