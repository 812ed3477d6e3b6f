-- The test server's tables and its demo data: one demo account with its
-- extended profile, the health element dictionary (as a list of changes,
-- one per record number), the device catalogue (source types), the
-- element-source links, the three article tables (change logs too) and the
-- messages of the four levels. The client's local versions are the record
-- (or message) numbers it has applied; the heartbeat reports the highest
-- number of each list the user sees.

CREATE TABLE tAccount (
    account TEXT PRIMARY KEY, password TEXT, userNo INTEGER UNIQUE, userID TEXT, userRegName TEXT,
    userRegDate TEXT, deviceID TEXT, loginStatus TEXT, lastLoginTime TEXT, lastPluseTime TEXT, lastOpTime TEXT,
    ipAddr TEXT, areaNo INTEGER, areaCodeNo INTEGER, userType TEXT, userGroupNo INTEGER,
    userArticleGroupNo INTEGER, userMessNo INTEGER, experienceNo INTEGER, experienceRank INTEGER,
    pointNo INTEGER, pointRank INTEGER, assessPoint INTEGER, assessRank INTEGER, syncNo INTEGER,
    status TEXT, note TEXT);

CREATE TABLE tDictHealthElementOp (
    recNo INTEGER PRIMARY KEY, healthElementID TEXT, healthElementName TEXT, healthElementType INTEGER,
    valueNo INTEGER, value TEXT, defaultValueNo INTEGER, minValue TEXT, maxValue TEXT, unitName TEXT,
    dataType TEXT, decLen INTEGER, charSet TEXT, ctrlType TEXT, ctrlShow TEXT, saveValue TEXT, basicFlag TEXT,
    defaultChangeCycle INTEGER, changeCycle INTEGER, alertFlag TEXT, defaultReDispCycle INTEGER,
    reDispCycle INTEGER, sourceNo INTEGER, updateFlag TEXT, valueTransFunc TEXT, elementManageFunc TEXT,
    refreshFunc TEXT, healthElementNote TEXT, valueGeneratedTime TEXT, valueValidity INTEGER, dispNo INTEGER,
    nodeIconFileName TEXT, opCode TEXT, syncFlag TEXT, syncNo INTEGER, status TEXT, note TEXT);

CREATE TABLE tSourceTypeOp (
    recNo INTEGER PRIMARY KEY, sourceNo INTEGER, sourceName TEXT, sourceType TEXT, devCompanyName TEXT,
    devProductsModel TEXT, interfaceName TEXT, vendorID INTEGER, productID INTEGER, sourceNote TEXT,
    dispNo INTEGER, productIconFileName TEXT, companyIconFileName TEXT, opCode TEXT, status TEXT, note TEXT);

CREATE TABLE tSourceOp (
    recNo INTEGER PRIMARY KEY, healthElementID TEXT, sourceNo INTEGER, dispNo INTEGER, opCode TEXT,
    status TEXT, note TEXT);

CREATE TABLE tElementValue (
    userNo INTEGER, healthElementID TEXT, valueNo INTEGER, value TEXT, sourceNo INTEGER,
    valueGeneratedTime TEXT, PRIMARY KEY (userNo, healthElementID));

-- The versions the heartbeat reports for the tables the server keeps no
-- records of, by heartbeat field (16 assessment reports). A test raises
-- one to make the client ask for that table. The weather's fields 4-6 come
-- from its own tables below.
CREATE TABLE tTableVersion (field INTEGER PRIMARY KEY, version INTEGER);
INSERT INTO tTableVersion VALUES (16, -1);

-- The assessment reports uploaded (4245): what the heartbeat's assessment
-- mark (field 16) is made of once the user has one.
CREATE TABLE tAssessReport (userNo INTEGER, assessDate INTEGER, syncNo INTEGER);

-- Every upload, as it came: the command and its fields joined by U+0002.
CREATE TABLE tUpload (
    id INTEGER PRIMARY KEY, command INTEGER, userNo TEXT, fields TEXT,
    receivedTime TEXT DEFAULT (datetime('now','localtime')));

INSERT INTO tAccount VALUES (
    'demo', 'demo1234', 10001, 'demo', '演示用户', '2012-01-01 08:00:00', '', '1', '', '', '', '127.0.0.1',
    1, 101010100, 'A', 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, '1', '');

-- Source types: the program itself and the three devices.
INSERT INTO tSourceTypeOp VALUES
    (1, 0, '本机程序', '1', 'Halvora', '', '', -1, -1, '电脑上计算的数值', 1, 'src_pc.png', 'co_halvora.png', '0', '1', ''),
    (2, 1, '计步器', '3', 'Halvora', 'HS-100', 'halvstep.dll', 4400, 514, '记录步数、热量与有效时间', 2, 'src_step.png', 'co_halvora.png', '0', '1', ''),
    (3, 2, '环境检测仪', '3', 'Halvora', 'HA-10', 'halvair.dll', 65535, 2, '室内温度、湿度与空气质量', 3, 'src_air.png', 'co_halvora.png', '0', '1', ''),
    (4, 3, '环境脉搏检测仪', '3', 'Halvora', 'HM-20', 'halvmix.dll', 4660, 4112, '室内环境与脉搏', 4, 'src_mix.png', 'co_halvora.png', '0', '1', '');

-- The element dictionary: id, name, type, valueNo, value, defaultValueNo, min, max, unit, dataType, decLen,
-- charSet, ctrlType, ctrlShow, saveValue, basicFlag, defaultChangeCycle, changeCycle, alertFlag,
-- defaultReDispCycle, reDispCycle, sourceNo, updateFlag, valueTransFunc, elementManageFunc, refreshFunc,
-- note, valueGeneratedTime, valueValidity, dispNo, icon.
INSERT INTO tDictHealthElementOp VALUES
    (1, 'sex', '性别', 10, -29999, '', -29999, '0', '1', '', 'int', 0, '', 'select', '1', '1', '1', 0, 0, '0', 0, 0, 0, '1', 'sexText', '', '', '性别', '', 0, 1, 'el_sex.png', '0', '1', 0, '1', ''),
    (2, 'age', '年龄', 10, -29999, '', -29999, '0', '150', '岁', 'int', 0, '', 'input', '1', '1', '1', 0, 0, '0', 0, 0, 0, '1', '', '', '', '年龄', '', 0, 2, 'el_age.png', '0', '1', 0, '1', ''),
    (3, 'height', '身高', 10, -29999, '', -29999, '30', '250', '厘米', 'int', 0, '', 'input', '1', '1', '1', 0, 0, '0', 0, 0, 0, '1', '', '', '', '身高', '', 0, 3, 'el_height.png', '0', '1', 0, '1', ''),
    (4, 'weight', '体重', 10, -29999, '', -29999, '10', '300', '公斤', 'float', 1, '', 'input', '1', '1', '1', 0, 0, '0', 0, 0, 0, '1', '', '', '', '体重', '', 0, 4, 'el_weight.png', '0', '1', 0, '1', ''),
    (5, 'pedoNumberOfSteps', '步数', 20, -29999, '', -29999, '0', '100000', '步', 'int', 0, '', 'label', '1', '1', '1', 300, 300, '1', 60, 60, 1, '0', '', '', '', '计步器记录的当日步数', '', 1440, 5, 'el_steps.png', '0', '1', 0, '1', ''),
    (6, 'pedoCalorieExpenditure', '热量', 20, -29999, '', -29999, '0', '10000', '千卡', 'float', 1, '', 'label', '1', '1', '1', 300, 300, '1', 60, 60, 1, '0', '', '', '', '计步器记录的当日热量', '', 1440, 6, 'el_heat.png', '0', '1', 0, '1', ''),
    (7, 'pedoValidTime', '有效时间', 20, -29999, '', -29999, '0', '1440', '分钟', 'int', 0, '', 'label', '1', '1', '1', 300, 300, '1', 60, 60, 1, '0', '', '', '', '计步器记录的当日有效运动时间', '', 1440, 7, 'el_time.png', '0', '1', 0, '1', ''),
    (8, 'devTemperature', '室内温度', 30, -29999, '', -29999, '-40', '80', '℃', 'int', 0, '', 'label', '1', '1', '1', 300, 300, '1', 10, 10, 3, '0', '', '', '', '室内温度', '', 10, 8, 'el_temp.png', '0', '1', 0, '1', ''),
    (9, 'devHumidity', '室内湿度', 30, -29999, '', -29999, '0', '100', '%', 'int', 0, '', 'label', '1', '1', '1', 300, 300, '1', 10, 10, 3, '0', '', '', '', '室内相对湿度', '', 10, 9, 'el_hum.png', '0', '1', 0, '1', ''),
    (10, 'devAirQuality', '空气质量', 30, -29999, '', -29999, '0', '1000', '', 'int', 0, '', 'label', '1', '1', '1', 300, 300, '1', 10, 10, 3, '0', '', '', '', '室内空气质量', '', 10, 10, 'el_air.png', '0', '1', 0, '1', ''),
    (11, 'realTemperature', '室外温度', 40, -29999, '', -29999, '-60', '60', '℃', 'int', 0, '', 'label', '1', '1', '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时气温', '', 180, 11, 'el_realtemp.png', '0', '0', 0, '1', ''),
    (12, 'computerUseSecond', '电脑使用时间', 50, -29999, '', -29999, '0', '86400', '秒', 'int', 0, '', 'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', 'secondText', '', '', '当日使用电脑的时间', '', 1440, 12, 'el_pc.png', '0', '1', 0, '1', ''),
    (13, 'mskbUseSecond', '键鼠使用时间', 50, -29999, '', -29999, '0', '86400', '秒', 'int', 0, '', 'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', 'secondText', '', '', '当日操作键盘鼠标的时间', '', 1440, 13, 'el_mskb.png', '0', '1', 0, '1', ''),
    (14, 'browerUseSecond', '上网时间', 50, -29999, '', -29999, '0', '86400', '秒', 'int', 0, '', 'label', '1', '1', '1', 180, 180, '1', 60, 60, 0, '0', 'secondText', '', '', '当日上网的时间', '', 1440, 14, 'el_web.png', '0', '1', 0, '1', ''),
    (15, 'pulse', '脉搏', 60, -29999, '', -29999, '30', '220', '次/分', 'int', 0, '', 'label', '1', '1', '1', 60, 60, '1', 5, 5, 3, '0', '', '', '', '环境脉搏检测仪测得的脉搏', '', 5, 15, 'el_pulse.png', '0', '1', 0, '1', ''),
    (16, 'realWeather', '室外天气', 40, -1, '', -1, '0', '53', '', 'int', 0, '', 'label', '1', '1', '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时天气', '', 180, 16, 'el_realweather.png', '0', '0', 0, '1', ''),
    (17, 'realHumidity', '室外湿度', 40, -1, '', -1, '0', '100', '%', 'int', 0, '', 'label', '1', '1', '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时相对湿度', '', 180, 17, 'el_realhum.png', '0', '0', 0, '1', ''),
    (18, 'realWindLevel', '风力', 40, -1, '', -1, '0', '17', '级', 'int', 0, '', 'label', '1', '1', '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时风力', '', 180, 18, 'el_realwind.png', '0', '0', 0, '1', ''),
    (19, 'realWindDirectionName', '风向', 40, -1, '', -1, '0', '9', '', 'int', 0, '', 'label', '1', '1', '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时风向', '', 180, 19, 'el_realwinddir.png', '0', '0', 0, '1', '');

-- Which sources may deliver which elements.
INSERT INTO tSourceOp VALUES
    (1, 'pedoNumberOfSteps', 1, 1, '0', '1', ''),
    (2, 'pedoCalorieExpenditure', 1, 1, '0', '1', ''),
    (3, 'pedoValidTime', 1, 1, '0', '1', ''),
    (4, 'devTemperature', 2, 1, '0', '1', ''),
    (5, 'devTemperature', 3, 2, '0', '1', ''),
    (6, 'devHumidity', 2, 1, '0', '1', ''),
    (7, 'devHumidity', 3, 2, '0', '1', ''),
    (8, 'devAirQuality', 2, 1, '0', '1', ''),
    (9, 'devAirQuality', 3, 2, '0', '1', ''),
    (10, 'pulse', 3, 1, '0', '1', ''),
    (11, 'computerUseSecond', 0, 1, '0', '1', ''),
    (12, 'mskbUseSecond', 0, 1, '0', '1', ''),
    (13, 'browerUseSecond', 0, 1, '0', '1', '');

-- The parameters: the assessment's eleven score-to-rank tables (entry s is
-- the rank of score s), each at version 1. The heartbeat reports their
-- versions in parameterNo order.
CREATE TABLE tParameter (
    parameterNo INTEGER PRIMARY KEY, parameterID TEXT, value TEXT, syncNo INTEGER, status TEXT, note TEXT);
INSERT INTO tParameter VALUES
    (1, 'assessPoint_all', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (2, 'assessPoint_type0', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (3, 'assessPoint_type1', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (4, 'assessPoint_type2', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (5, 'assessPoint_type3', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (6, 'assessPoint_type4', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (7, 'assessPoint_type5', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (8, 'assessPoint_type6', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (9, 'assessPoint_type7', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (10, 'assessPoint_type8', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', ''),
    (11, 'assessPoint_type9', '5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,4,4,4,4,4,4,4,4,4,4,3,3,3,3,3,3,3,3,3,3,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1', 1, '1', '');

-- The health notes and user actions received, one row per user, number and
-- change (lastOpCode), with the number the server gave it: a repeated
-- upload of the same change is answered alike and not stored again.
CREATE TABLE tNoteUpload (
    userNo INTEGER, noteNo INTEGER, lastOpCode TEXT, syncNo INTEGER, fields TEXT,
    PRIMARY KEY (userNo, noteNo, lastOpCode));
CREATE TABLE tActionUpload (
    userNo INTEGER, recNo INTEGER, lastOpCode TEXT, syncNo INTEGER, fields TEXT,
    PRIMARY KEY (userNo, recNo, lastOpCode));

-- The extended profiles, one per account; syncNo is the profile's version.
CREATE TABLE tUserExpSrv (
    userNo INTEGER PRIMARY KEY, userID TEXT, userRegIpAddr TEXT, userPhone TEXT, userMobile TEXT,
    userEmail TEXT, userQQ TEXT, userMSN TEXT, userLinkAddr TEXT, userBlog TEXT, userMicroBlog TEXT,
    userName TEXT, userSex TEXT, userBirthday INTEGER, userHeight INTEGER, userWeight INTEGER,
    userBust INTEGER, userWaistline INTEGER, userHip INTEGER, userDuties TEXT, userIndustry TEXT,
    userLaborIntensity INTEGER, syncNo INTEGER, status TEXT, note TEXT);

-- The article tables as change logs, one change per record number.
CREATE TABLE tArticleNavigationOp (
    recNo INTEGER PRIMARY KEY, articleNavNo INTEGER, mainChannelNo INTEGER, subChannelNo INTEGER, title TEXT,
    simpleTitle TEXT, keyWords TEXT, articleSimpleBody TEXT, sourceNote TEXT, sourceUrl TEXT, homePageUrl TEXT,
    viewTimes INTEGER, folderFlag TEXT, collectionFlag TEXT, userViewTimes INTEGER, catchViewTimes INTEGER,
    opCode TEXT, status TEXT, note TEXT);
CREATE TABLE tFocusArticleOp (
    recNo INTEGER PRIMARY KEY, focusArticleNo INTEGER, title TEXT, simpleTitle TEXT, keyWords TEXT,
    articleSimpleBody TEXT, sourceNote TEXT, sourceUrl TEXT, homePageUrl TEXT, pubDate INTEGER, dispNo INTEGER,
    viewTimes INTEGER, collectionFlag TEXT, userViewTimes INTEGER, catchViewTimes INTEGER, opCode TEXT,
    status TEXT, note TEXT);
CREATE TABLE tArticleOp (
    recNo INTEGER PRIMARY KEY, articleNo INTEGER, articleGroupNo INTEGER, title TEXT, simpleTitle TEXT,
    keyWords TEXT, articleSimpleBody TEXT, sourceNote TEXT, sourceUrl TEXT, homePageUrl TEXT, viewTimes INTEGER,
    validTime TEXT, operatorNo INTEGER, collectionFlag TEXT, userViewTimes INTEGER, catchViewTimes INTEGER,
    opCode TEXT, status TEXT, note TEXT);

-- The messages of the four levels; each level numbers its own.
CREATE TABLE tPublicMessSrv (
    publicMessNo INTEGER PRIMARY KEY, publicMess TEXT, pubTime TEXT, validTime TEXT, operatorNo INTEGER,
    status TEXT, note TEXT);
CREATE TABLE tUserMessSrv (
    userMessNo INTEGER PRIMARY KEY, userNo INTEGER, userMess TEXT, pubTime TEXT, validTime TEXT,
    operatorNo INTEGER, status TEXT, note TEXT);
CREATE TABLE tUserTypeMessSrv (
    userTypeMessNo INTEGER PRIMARY KEY, userType TEXT, userTypeMess TEXT, pubTime TEXT, validTime TEXT,
    operatorNo INTEGER, status TEXT, note TEXT);
CREATE TABLE tUserGroupMessSrv (
    userGroupMessNo INTEGER PRIMARY KEY, userGroupNo INTEGER, userGroupMess TEXT, pubTime TEXT,
    validTime TEXT, operatorNo INTEGER, status TEXT, note TEXT);

INSERT INTO tUserExpSrv VALUES (
    10001, 'demo', '127.0.0.1', '010-62345678', '13800000000', 'demo@example.com', '10001', '', '北京市海淀区',
    '', '', '演示用户', '1', 19800615, 172, 65, 0, 80, 0, '工程师', '信息技术', 2, 1, '1', '');

INSERT INTO tArticleNavigationOp VALUES
    (1, 1, 1, 0, '健康资讯', '资讯', '健康', '', '', '', '', 0, '1', '0', 0, 0, '0', '1', ''),
    (2, 2, 1, 1, '饮食', '饮食', '饮食,营养', '一日三餐的搭配', '编辑部', 'http://example.com/food', '', 0, '0', '0', 0, 0, '0', '1', ''),
    (3, 3, 1, 2, '运动', '运动', '运动,步行', '每天走一万步', '编辑部', 'http://example.com/walk', '', 0, '0', '0', 0, 0, '0', '1', ''),
    (4, 2, 1, 1, '饮食与营养', '饮食', '饮食,营养', '一日三餐的搭配', '编辑部', 'http://example.com/food', '', 3, '0', '0', 0, 0, '1', '1', '');
INSERT INTO tFocusArticleOp VALUES
    (1, 1, '春季养生', '养生', '春季', '早睡早起', '编辑部', 'http://example.com/spring', '', 20120301, 1, 0, '0', 0, 0, '0', '1', ''),
    (2, 2, '办公室颈椎操', '颈椎', '颈椎,办公室', '每小时活动五分钟', '编辑部', 'http://example.com/neck', '', 20120302, 2, 0, '0', 0, 0, '0', '1', ''),
    (3, 1, '', '', '', '', '', '', '', 0, 0, 0, '', 0, 0, '2', '1', '');
INSERT INTO tArticleOp VALUES
    (1, 1, 1, '喝水的学问', '喝水', '饮水', '每天八杯水', '编辑部', 'http://example.com/water', '', 0, '2012-12-31', 1, '0', 0, 0, '0', '1', ''),
    (2, 2, 2, '另一组的文章', '另一组', '', '', '编辑部', '', '', 0, '2012-12-31', 1, '0', 0, 0, '0', '1', ''),
    (3, 3, 1, '<b>睡眠</b>与健康', '睡眠', '睡眠', '每晚七到八小时', '编辑部', 'http://example.com/sleep', '', 0, '2012-12-31', 1, '0', 0, 0, '0', '1', '');

INSERT INTO tPublicMessSrv VALUES
    (1, '欢迎使用健康助手', '2012-03-01 08:00:00', '2012-12-31', 1, '1', ''),
    (2, '<b>系统维护</b>通知：今晚 22:00 暂停服务', '2012-03-02 08:00:00', '2012-12-31', 1, '1', '');
INSERT INTO tUserMessSrv VALUES
    (1, 10001, '您的健康报告已生成', '2012-03-01 09:00:00', '2012-12-31', 1, '1', ''),
    (2, 10002, '另一位用户的消息', '2012-03-01 09:00:00', '2012-12-31', 1, '1', '');
INSERT INTO tUserTypeMessSrv VALUES
    (1, 'A', 'A 类用户的消息', '2012-03-01 10:00:00', '2012-12-31', 1, '1', ''),
    (2, 'B', 'B 类用户的消息', '2012-03-01 10:00:00', '2012-12-31', 1, '1', '');
INSERT INTO tUserGroupMessSrv VALUES
    (1, 1, '第一组的消息', '2012-03-01 11:00:00', '2012-12-31', 1, '1', ''),
    (2, 2, '第二组的消息', '2012-03-01 11:00:00', '2012-12-31', 1, '1', ''),
    (3, 1, '第一组的第二条消息', '2012-03-02 11:00:00', '2012-12-31', 1, '1', '');

-- The weather of each area: its current reports (the newest realMessNo is
-- the one served; --publish-weather adds a newer one), its forecast for 7
-- days, day ('0') and night ('1'), and its life indexes. Dates are served as
-- today plus dayOffset, so the demo data never goes stale; one publication
-- number (forecastMessNo, liveIndexMessNo) covers a whole list, and the
-- heartbeat reports the first record's, as the client keeps it.
CREATE TABLE tRealWeatherOp (
    realMessNo INTEGER PRIMARY KEY, areaCodeNo INTEGER, lunarCalendar TEXT, solarTermsNo INTEGER,
    solarTermsName TEXT, pubTime TEXT, gatherTime TEXT, realWeatherNo INTEGER, realWeatherName TEXT,
    realTemperature INTEGER, realMinTemperature INTEGER, realMaxTemperature INTEGER, realHumidity INTEGER,
    realMinHumidity INTEGER, realMaxHumidity INTEGER, realWindDirectionNo INTEGER, realWindDirectionName TEXT,
    realWindLevel INTEGER, realMinWindLevel INTEGER, realMaxWindLevel INTEGER, status TEXT, note TEXT);

CREATE TABLE tWeatherForecastOp (
    areaCodeNo INTEGER, dayOffset INTEGER, dayNight TEXT, lunarCalendar TEXT, solarTermsNo INTEGER,
    solarTermsName TEXT, pubTime TEXT, forecastMessNo INTEGER, gatherTime TEXT, weatherNo INTEGER,
    weatherName TEXT, minTemperature INTEGER, maxTemperature INTEGER, minHumidity INTEGER, maxHumidity INTEGER,
    windDirectionNo INTEGER, windDirectionName TEXT, minWindLevel INTEGER, maxWindLevel INTEGER, status TEXT,
    note TEXT, PRIMARY KEY (areaCodeNo, dayOffset, dayNight));

CREATE TABLE tLiveIndexOp (
    areaCodeNo INTEGER, indexID TEXT, pubTime TEXT, liveIndexMessNo INTEGER, gatherTime TEXT, indexLevel TEXT,
    indexNote TEXT, status TEXT, note TEXT, PRIMARY KEY (areaCodeNo, indexID));

INSERT INTO tRealWeatherOp VALUES
    (1, 101010100, '冬月廿九', 24, '冬至', '08:00', '07:50', 1, '多云', 3, -6, 5, 35, 20, 60, 8, '北风', 3, 2, 4,
     '1', '');

INSERT INTO tWeatherForecastOp VALUES
    (101010100, 0, '0', '冬月廿九', 24, '冬至', '06:00', 1, '05:40', 0, '晴', -2, 5, 20, 40, 8, '北风', 3, 4, '1', ''),
    (101010100, 0, '1', '冬月廿九', 24, '冬至', '06:00', 1, '05:40', 0, '晴', -7, -2, 30, 50, 8, '北风', 2, 3, '1', ''),
    (101010100, 1, '0', '冬月三十', 24, '冬至', '06:00', 1, '05:40', 1, '多云', -1, 6, 25, 45, 7, '西北风', 2, 3, '1', ''),
    (101010100, 1, '1', '冬月三十', 24, '冬至', '06:00', 1, '05:40', 1, '多云', -6, -1, 30, 55, 7, '西北风', 1, 2, '1', ''),
    (101010100, 2, '0', '腊月初一', 24, '冬至', '06:00', 1, '05:40', 2, '阴', 0, 4, 40, 60, 2, '东风', 1, 2, '1', ''),
    (101010100, 2, '1', '腊月初一', 24, '冬至', '06:00', 1, '05:40', 14, '小雪', -4, 0, 60, 80, 2, '东风', 1, 2, '1', ''),
    (101010100, 3, '0', '腊月初二', 24, '冬至', '06:00', 1, '05:40', 14, '小雪', -3, 1, 60, 85, 1, '东北风', 2, 3, '1', ''),
    (101010100, 3, '1', '腊月初二', 24, '冬至', '06:00', 1, '05:40', 2, '阴', -8, -3, 50, 70, 1, '东北风', 2, 3, '1', ''),
    (101010100, 4, '0', '腊月初三', 24, '冬至', '06:00', 1, '05:40', 0, '晴', -4, 3, 20, 35, 8, '北风', 4, 5, '1', ''),
    (101010100, 4, '1', '腊月初三', 24, '冬至', '06:00', 1, '05:40', 0, '晴', -10, -4, 25, 40, 8, '北风', 3, 4, '1', ''),
    (101010100, 5, '0', '腊月初四', 1, '小寒', '06:00', 1, '05:40', 0, '晴', -3, 4, 20, 35, 7, '西北风', 2, 3, '1', ''),
    (101010100, 5, '1', '腊月初四', 1, '小寒', '06:00', 1, '05:40', 1, '多云', -9, -3, 25, 45, 7, '西北风', 1, 2, '1', ''),
    (101010100, 6, '0', '腊月初五', 1, '小寒', '06:00', 1, '05:40', 1, '多云', -2, 5, 30, 50, 4, '南风', 1, 2, '1', ''),
    (101010100, 6, '1', '腊月初五', 1, '小寒', '06:00', 1, '05:40', 2, '阴', -7, -2, 40, 60, 4, '南风', 1, 2, '1', '');

INSERT INTO tLiveIndexOp VALUES
    (101010100, 'ct', '06:00', 1, '05:40', '冷', '天气冷，建议着棉衣、羽绒服。', '1', ''),
    (101010100, 'gm', '06:00', 1, '05:40', '较易发', '昼夜温差大，注意增减衣服。', '1', ''),
    (101010100, 'yd', '06:00', 1, '05:40', '较不宜', '天气寒冷，宜在室内运动。', '1', ''),
    (101010100, 'xc', '06:00', 1, '05:40', '适宜', '未来无雨，适宜洗车。', '1', ''),
    (101010100, 'uv', '06:00', 1, '05:40', '弱', '紫外线弱，外出可涂防晒霜。', '1', ''),
    (101010100, 'ls', '06:00', 1, '05:40', '适宜', '天气晴朗，适宜晾晒。', '1', '');
