-- The default database, reminders and assessment: the test items of the test
-- reminders (the pages keep them; the program writes only the reminder
-- time), the user's assessment reports (written by the assessment page, one
-- row per finished assessment; the first 28 columns are the report) and the
-- assessment items.

CREATE TABLE tTesting (
    testingItemID TEXT PRIMARY KEY, testingItemName TEXT, lastTestingTime TEXT, testingCycle INTEGER,
    alertFlag TEXT, duraMinute INTEGER, lastAlertTime TEXT, alertResponseFunc TEXT, modifyTime TEXT);

CREATE TABLE tUserAssessReport (
    userNo INTEGER, assessDate INTEGER, assessPoint_all INTEGER, assessRank_all INTEGER, assessNote_all TEXT,
    assessPoint_type0 INTEGER, assessRank_type0 INTEGER, assessPoint_type1 INTEGER, assessRank_type1 INTEGER,
    assessPoint_type2 INTEGER, assessRank_type2 INTEGER, assessPoint_type3 INTEGER, assessRank_type3 INTEGER,
    assessPoint_type4 INTEGER, assessRank_type4 INTEGER, assessPoint_type5 INTEGER, assessRank_type5 INTEGER,
    assessPoint_type6 INTEGER, assessRank_type6 INTEGER, assessPoint_type7 INTEGER, assessRank_type7 INTEGER,
    assessPoint_type8 INTEGER, assessRank_type8 INTEGER, assessPoint_type9 INTEGER, assessRank_type9 INTEGER,
    syncNo INTEGER, status TEXT, note TEXT, modifyTime TEXT);
CREATE INDEX iUserAssessReportDate ON tUserAssessReport (assessDate);

CREATE TABLE tAssessItem (
    assessItemNo INTEGER PRIMARY KEY, assessItemID TEXT, assessItemName TEXT, assessType INTEGER,
    assessPage TEXT, assessIcon TEXT, assessNote TEXT, modifyTime TEXT);
