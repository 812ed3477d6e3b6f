-- The default database, core part: configuration, serial numbers and
-- dictionaries, and the rows that must exist before the first write. Every
-- data area keeps its tables in a script of its own beside this one; a
-- user's database starts as a copy of the whole.

-- Settings: program-wide keys (read from the default database at start-up)
-- and the user's options (read from the user's copy after login). Only rows
-- with status '1' are read.
CREATE TABLE tConfig2 (
    ID TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT '1',
    modifyTime TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
INSERT INTO tConfig2 (ID, value) VALUES
    ('updateHtml', 'http://www.halvora.com/download/'),
    ('TrayIconHint', 'Halvora---关心您的健康'),
    ('AreaCodeNo', '-1'),
    ('LocalUrlHead', 'file://%INSTALLDIR%/content/'),
    ('RemoteUrlHead', 'http://www.halvora.com/'),
    ('ShowTipSeconds', '1'),
    ('CloseAllSound', '0'),
    ('CloseSwitchItemSound', '0'),
    ('CloseSystemTipSound', '0'),
    ('UpdateMode', '1'),
    ('DataSaveWay', '2');

-- Number counters: serialNo is the next free number of each counter.
CREATE TABLE tSerialNo (
    serialCode INTEGER PRIMARY KEY NOT NULL,
    serialName TEXT NOT NULL DEFAULT '',
    serialNo INTEGER NOT NULL DEFAULT 1,
    modifyTime TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
INSERT INTO tSerialNo (serialCode, serialName, serialNo) VALUES
    (5000, 'AlertNo', 1),
    (5010, 'ElementDataRecNo', 1),
    (5020, 'ActionDataRecNo', 1);

-- Dictionaries of the weather and life-index texts.
CREATE TABLE tDictIndexID (indexID TEXT PRIMARY KEY NOT NULL, indexName TEXT NOT NULL DEFAULT '');
CREATE TABLE tDictWindDirection (windDirectionNo INTEGER PRIMARY KEY NOT NULL,
                                 windDirectionName TEXT NOT NULL DEFAULT '');
CREATE TABLE tDictWeather (weatherNo INTEGER PRIMARY KEY NOT NULL, weatherName TEXT NOT NULL DEFAULT '');
CREATE TABLE tDictSolarTerms (solarTermsNo INTEGER PRIMARY KEY NOT NULL, solarTermsName TEXT NOT NULL DEFAULT '');
CREATE TABLE tWeatherAreaCode (areaCodeNo INTEGER PRIMARY KEY NOT NULL, areaCodeName TEXT NOT NULL DEFAULT '',
                               areaName TEXT NOT NULL DEFAULT '');
CREATE TABLE tAreaNo (areaNo INTEGER PRIMARY KEY NOT NULL, note TEXT NOT NULL DEFAULT '');

INSERT INTO tDictIndexID (indexID, indexName) VALUES
    ('ct', '穿衣指数'), ('gm', '感冒指数'), ('yd', '运动指数'), ('xc', '洗车指数'),
    ('uv', '紫外线指数'), ('ls', '晾晒指数'), ('tr', '旅游指数'), ('co', '舒适度指数');

INSERT INTO tDictWindDirection (windDirectionNo, windDirectionName) VALUES
    (0, '无持续风向'), (1, '东北风'), (2, '东风'), (3, '东南风'), (4, '南风'),
    (5, '西南风'), (6, '西风'), (7, '西北风'), (8, '北风'), (9, '旋转风');

INSERT INTO tDictWeather (weatherNo, weatherName) VALUES
    (0, '晴'), (1, '多云'), (2, '阴'), (3, '阵雨'), (4, '雷阵雨'), (5, '雷阵雨伴有冰雹'),
    (6, '雨夹雪'), (7, '小雨'), (8, '中雨'), (9, '大雨'), (10, '暴雨'), (11, '大暴雨'),
    (12, '特大暴雨'), (13, '阵雪'), (14, '小雪'), (15, '中雪'), (16, '大雪'), (17, '暴雪'),
    (18, '雾'), (19, '冻雨'), (20, '沙尘暴'), (21, '小到中雨'), (22, '中到大雨'), (23, '大到暴雨'),
    (24, '暴雨到大暴雨'), (25, '大暴雨到特大暴雨'), (26, '小到中雪'), (27, '中到大雪'),
    (28, '大到暴雪'), (29, '浮尘'), (30, '扬沙'), (31, '强沙尘暴'), (53, '霾');

INSERT INTO tDictSolarTerms (solarTermsNo, solarTermsName) VALUES
    (1, '小寒'), (2, '大寒'), (3, '立春'), (4, '雨水'), (5, '惊蛰'), (6, '春分'),
    (7, '清明'), (8, '谷雨'), (9, '立夏'), (10, '小满'), (11, '芒种'), (12, '夏至'),
    (13, '小暑'), (14, '大暑'), (15, '立秋'), (16, '处暑'), (17, '白露'), (18, '秋分'),
    (19, '寒露'), (20, '霜降'), (21, '立冬'), (22, '小雪'), (23, '大雪'), (24, '冬至');
