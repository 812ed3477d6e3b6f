-- The default database, alert part: the alert rules the server delivers
-- (rule, its parts, the parts' conditions), the firings of the day and the
-- alerts the user let go unanswered. The program reads tAlertConfigItem and
-- tAlertList by column position, so their column order is part of the format.

CREATE TABLE tAlertConfig (
    alertNo INTEGER, alertType TEXT, alertLevel INTEGER, alertMode INTEGER, procMode INTEGER, execNo INTEGER,
    message TEXT, summary TEXT, duraMinute INTEGER, lastAlertTime TEXT, lastResponseTime TEXT,
    lastResponseType TEXT, actionNo INTEGER, actionRuleFlag TEXT, startDate INTEGER, endDate INTEGER,
    cycleFlag TEXT, cycleType TEXT, cycleIntervalNum INTEGER, repeatFlag TEXT, repeatIntervalTime INTEGER,
    repeatNumber INTEGER, aheadTime INTEGER, aheadTimeType TEXT, alertMinute INTEGER, status TEXT, note TEXT,
    modifyTime TEXT);

CREATE TABLE tAlertConfigDetail (
    alertNo INTEGER, no INTEGER, alertType TEXT, alertLevel INTEGER, alertMode INTEGER, procMode INTEGER,
    execNo INTEGER, message TEXT, summary TEXT, duraMinute INTEGER, lastAlertTime TEXT, lastResponseTime TEXT,
    lastResponseType TEXT, actionNo INTEGER, actionRuleFlag TEXT, startDate INTEGER, endDate INTEGER,
    cycleFlag TEXT, cycleType TEXT, cycleIntervalNum INTEGER, repeatFlag TEXT, repeatIntervalTime INTEGER,
    repeatNumber INTEGER, aheadTime INTEGER, aheadTimeType TEXT, alertMinute INTEGER, status TEXT, note TEXT,
    modifyTime TEXT);

CREATE TABLE tAlertConfigItem (
    alertNo INTEGER, no INTEGER, itemName TEXT, itemOperator TEXT, itemValue TEXT, duraMinute INTEGER,
    itemOrder INTEGER, status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tAlertList (
    alertDate INTEGER, alertNo INTEGER, no INTEGER, alertType TEXT, message TEXT, summary TEXT,
    duraMinute INTEGER, alertMinute INTEGER, lastAlertTime TEXT, actionNo INTEGER, actionRuleFlag TEXT,
    status TEXT, note TEXT, insertTime TEXT);
CREATE INDEX idxAlertListDate ON tAlertList (alertDate, alertType);

CREATE TABLE tAlertExpired (
    alertDate INTEGER, alertNo INTEGER, no INTEGER, alertType TEXT, actionNo INTEGER, message TEXT,
    alertMinute INTEGER, actionRuleFlag TEXT, status TEXT, note TEXT);
CREATE INDEX idxAlertExpiredKey ON tAlertExpired (alertDate, alertNo, no);
