-- The default database, user part: the logged-in user's record and extended
-- profile. Each table holds exactly one row, seeded here, which every login
-- and every server reply updates in place (the statements that write them
-- have no row to insert, so a user database made from this one must bring it).
-- The password column stays empty: the client never stores the password here.

CREATE TABLE tUser (
    userNo INTEGER, userID TEXT, userRegName TEXT, userPass TEXT, userRegDate INTEGER, deviceID TEXT,
    loginStatus TEXT, lastLoginTime TEXT, lastPluseTime TEXT, lastOpTime TEXT, ipAddr TEXT, areaNo INTEGER,
    areaCodeNo INTEGER, userType TEXT, userGroupNo INTEGER, userArticleGroupNo INTEGER, userMessNo INTEGER,
    experienceNo INTEGER, experienceRank INTEGER, pointNo INTEGER, pointRank INTEGER, assessPoint INTEGER,
    assessRank INTEGER, syncNo INTEGER, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tUser VALUES (-1, '', '', '', 0, '', '', '', '', '', '', 0, -1, '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    '1', '', datetime('now','localtime'));

CREATE TABLE tUserExp (
    userNo INTEGER, userID TEXT, userRegIpAddr TEXT, userPhone TEXT, userMobile TEXT, userEmail TEXT,
    userQQ TEXT, userMSN TEXT, userLinkAddr TEXT, userBlog TEXT, userMicroBlog TEXT, userName TEXT,
    userSex TEXT, userBirthday INTEGER, userHeight INTEGER, userWeight INTEGER, userBust INTEGER,
    userWaistline INTEGER, userHip INTEGER, userDuties TEXT, userIndustry TEXT, userLaborIntensity INTEGER,
    syncNo INTEGER, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tUserExp VALUES (-1, '', '', '', '', '', '', '', '', '', '', '', '0', -1, 0, 0, 0, 0, 0, '', '', 0,
    0, '1', '', datetime('now','localtime'));
