-- The default database, computer-use part: the application catalogue
-- (program file names to application types, and the types' names), the
-- day's usage record per user, and the four health elements the
-- computer-use monitor feeds.
--
-- Types come from the server's replies to the day's upload; a type it adds
-- is loaded at the next start because status defaults to '1'. The day's
-- record holds one row per user and day.

CREATE TABLE tApplication (
    appFile TEXT, appPath TEXT, appName TEXT, appType INTEGER, note TEXT, modifyTime TEXT);
CREATE INDEX ixApplicationAppFile ON tApplication (appFile);

CREATE TABLE tAppType (
    appType INTEGER, appTypeName TEXT, ratio INTEGER, status TEXT DEFAULT '1', note TEXT, modifyTime TEXT);
CREATE INDEX ixAppTypeAppType ON tAppType (appType);

CREATE TABLE tUserOpData (
    userNo INTEGER NOT NULL, recDate INTEGER NOT NULL, computerUseSecond INTEGER, mskbUseSecond INTEGER,
    browerUseSecond INTEGER,
    appName TEXT, appUseSecond INTEGER, appUsePercent INTEGER, appType INTEGER,
    appName2 TEXT, appUseSecond2 INTEGER, appUsePercent2 INTEGER, appType2 INTEGER,
    appName3 TEXT, appUseSecond3 INTEGER, appUsePercent3 INTEGER, appType3 INTEGER,
    appName4 TEXT, appUseSecond4 INTEGER, appUsePercent4 INTEGER, appType4 INTEGER,
    appName5 TEXT, appUseSecond5 INTEGER, appUsePercent5 INTEGER, appType5 INTEGER,
    appName6 TEXT, appUseSecond6 INTEGER, appUsePercent6 INTEGER, appType6 INTEGER,
    syncNo INTEGER, status TEXT, note TEXT, modifyTime TEXT, PRIMARY KEY (userNo, recDate));

-- The computer-use elements (type 50, source 0: computed on this computer).
-- userNo is set to the user's at the first login.
INSERT INTO tHealthElement VALUES
    (-1, 'computerUseSecond', '电脑使用时间', 50, -29999, '', -29999, '0', '86400', '秒', 'int', 0, '',
     'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', 'secondText', '', '', '当日使用电脑的时间', '',
     1440, 12, 'el_pc.png', 0, '0', '1', 0, '1', '', datetime('now','localtime')),
    (-1, 'mskbUseSecond', '键鼠使用时间', 50, -29999, '', -29999, '0', '86400', '秒', 'int', 0, '',
     'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', 'secondText', '', '', '当日操作键盘鼠标的时间', '',
     1440, 13, 'el_mskb.png', 0, '0', '1', 0, '1', '', datetime('now','localtime')),
    (-1, 'surfingInternetSecond', '上网时间', 50, -29999, '', -29999, '0', '86400', '秒', 'int', 0, '',
     'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', 'secondText', '', '', '当日上网的时间', '',
     1440, 14, 'el_web.png', 0, '0', '1', 0, '1', '', datetime('now','localtime')),
    (-1, 'mskbOpRate', '键鼠操作率', 50, -29999, '', -29999, '0', '100', '%', 'int', 0, '',
     'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', '', '', '', '当日键盘鼠标操作时间占电脑使用时间的比例', '',
     1440, 15, 'el_rate.png', 0, '0', '1', 0, '1', '', datetime('now','localtime'));
