-- The default database, parameters and uploads: the server's named
-- parameters (each with its own version), the function-use counters of the
-- pages, and the user's actions and health notes with their upload marks
-- (syncFlag '0' until the server confirmed the row).
--
-- Parameter rows are never inserted by a server reply, only updated: the
-- eleven score-to-rank tables of the assessment are seeded here at version
-- 0, so that the server's first heartbeat brings their values.

CREATE TABLE tParameter (
    parameterNo INTEGER UNIQUE, parameterID TEXT, value TEXT, syncNo INTEGER, status TEXT, note TEXT,
    modifyTime TEXT);
INSERT INTO tParameter (parameterNo, parameterID, value, syncNo, status, note, modifyTime) VALUES
    (1, 'assessPoint_all', '', 0, '1', '', datetime('now','localtime')),
    (2, 'assessPoint_type0', '', 0, '1', '', datetime('now','localtime')),
    (3, 'assessPoint_type1', '', 0, '1', '', datetime('now','localtime')),
    (4, 'assessPoint_type2', '', 0, '1', '', datetime('now','localtime')),
    (5, 'assessPoint_type3', '', 0, '1', '', datetime('now','localtime')),
    (6, 'assessPoint_type4', '', 0, '1', '', datetime('now','localtime')),
    (7, 'assessPoint_type5', '', 0, '1', '', datetime('now','localtime')),
    (8, 'assessPoint_type6', '', 0, '1', '', datetime('now','localtime')),
    (9, 'assessPoint_type7', '', 0, '1', '', datetime('now','localtime')),
    (10, 'assessPoint_type8', '', 0, '1', '', datetime('now','localtime')),
    (11, 'assessPoint_type9', '', 0, '1', '', datetime('now','localtime'));

-- One row per page function the server counts. rangeSecond1 is the least
-- number of seconds since the last use that counts at all, rangeSecond2 and
-- rangeSecond3 the ends of the first two ranges; each range has the value
-- and the op the upload sends (an op below 0 sends nothing).
CREATE TABLE tFuncOp (
    funcID TEXT PRIMARY KEY, funcName TEXT, funcNote TEXT, totalCount INTEGER, lastOpTime TEXT,
    rangeSecond1 INTEGER, rangeValue1 INTEGER, rangeOp1 INTEGER, rangeSecond2 INTEGER, rangeValue2 INTEGER,
    rangeOp2 INTEGER, rangeSecond3 INTEGER, rangeValue3 INTEGER, rangeOp3 INTEGER, status TEXT, note TEXT,
    modifyTime TEXT);

CREATE TABLE tUserActionDataList (
    userNo INTEGER, recNo INTEGER, recDate INTEGER, actionNo INTEGER, responseType TEXT, sourceType TEXT,
    lastOpCode TEXT, syncFlag TEXT, syncNo INTEGER, status TEXT, note TEXT, modifyTime TEXT,
    PRIMARY KEY (userNo, recNo));

CREATE TABLE tHealthNote (
    userNo INTEGER, noteNo INTEGER, noteDate INTEGER, title TEXT, content TEXT, sourceType TEXT,
    createTime TEXT, allowShareFlag TEXT, shareFlag TEXT, lastOpCode TEXT, syncFlag TEXT, syncNo INTEGER,
    status TEXT, note TEXT, modifyTime TEXT, PRIMARY KEY (userNo, noteNo));
