-- The default database, health part: the health elements and their value
-- history, the element types, the source types and the element-source links,
-- with the one-row operation lists whose recNo is each server-fed table's
-- local version.
--
-- The server sends the element dictionary (tHealthElement), the source types
-- and the links; it never sends element types, so they are seeded here. Every
-- element the server's dictionary defines names one of these type numbers:
--   10 personal data (sex, age, height, weight)
--   20 exercise (pedometer)
--   30 indoor environment (temperature, humidity, air quality)
--   40 outdoor weather (real weather; its values also refresh the weather views)
--   50 computer use
--   60 body signals (pulse)

CREATE TABLE tHealthElement (
    userNo INTEGER, healthElementID TEXT NOT NULL UNIQUE, healthElementName TEXT, healthElementType INTEGER,
    valueNo INTEGER, value TEXT, defaultValueNo INTEGER, minValue TEXT, maxValue TEXT, unitName TEXT,
    dataType TEXT, decLen INTEGER, charSet TEXT, ctrlType TEXT, ctrlShow TEXT, saveValue TEXT, basicFlag TEXT,
    defaultChangeCycle INTEGER, changeCycle INTEGER, alertFlag TEXT, defaultReDispCycle INTEGER,
    reDispCycle INTEGER, sourceNo INTEGER, updateFlag TEXT, valueTransFunc TEXT, elementManageFunc TEXT,
    refreshFunc TEXT, healthElementNote TEXT, valueGeneratedTime TEXT, valueValidity INTEGER, dispNo INTEGER,
    nodeIconFileName TEXT, lastRecNo INTEGER, lastOpCode TEXT, syncFlag TEXT, syncNo INTEGER, status TEXT,
    note TEXT, modifyTime TEXT);

CREATE TABLE tHealthElementDataList (
    userNo INTEGER, recNo INTEGER, recDate INTEGER, valueNo INTEGER, lastValueNo INTEGER, value TEXT,
    lastValue TEXT, unitName TEXT, healthElementID TEXT, healthElementName TEXT, healthElementType INTEGER,
    healthElementTypeName TEXT, sourceNo INTEGER, sourceName TEXT, valueGeneratedTime TEXT, lastRecNo INTEGER,
    lastOpCode TEXT, status TEXT, note TEXT, modifyTime TEXT);
CREATE INDEX ixHealthElementDataListElementTime ON tHealthElementDataList (healthElementID, valueGeneratedTime);

CREATE TABLE tDictHealthElementOpList (
    recNo INTEGER, healthElementID TEXT, opCode TEXT, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tDictHealthElementOpList VALUES (0, '', '', '1', '', datetime('now','localtime'));

CREATE TABLE tHealthElementType (
    healthElementType INTEGER PRIMARY KEY, healthElementTypeName TEXT, healthElementTypeNote TEXT,
    dispNo INTEGER, nodeIconFileName TEXT, lastRecNo INTEGER, lastOpCode TEXT, status TEXT, note TEXT);
INSERT INTO tHealthElementType VALUES
    (10, '个人信息', '性别、年龄、身高、体重', 1, 'type_person.png', 0, '0', '1', ''),
    (20, '运动健康', '计步器的步数、热量与有效时间', 2, 'type_sport.png', 0, '0', '1', ''),
    (30, '室内环境', '室内温度、湿度与空气质量', 3, 'type_room.png', 0, '0', '1', ''),
    (40, '室外天气', '所在地区的实时天气', 4, 'type_weather.png', 0, '0', '1', ''),
    (50, '电脑使用', '电脑、键盘鼠标与上网的使用时间', 5, 'type_computer.png', 0, '0', '1', ''),
    (60, '生理指标', '脉搏', 6, 'type_body.png', 0, '0', '1', '');

CREATE TABLE tHealthElementSourceType (
    sourceNo INTEGER PRIMARY KEY, sourceName TEXT, sourceType TEXT, devCompanyName TEXT, devProductsModel TEXT,
    interfaceName TEXT, vendorID INTEGER, productID INTEGER, sourceNote TEXT, dispNo INTEGER,
    productIconFileName TEXT, companyIconFileName TEXT, lastRecNo INTEGER, lastOpCode TEXT, status TEXT,
    note TEXT, modifyTime TEXT);

CREATE TABLE tHealthElementSourceTypeOpList (
    recNo INTEGER, sourceNo INTEGER, opCode TEXT, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tHealthElementSourceTypeOpList VALUES (0, 0, '', '1', '', datetime('now','localtime'));

CREATE TABLE tHealthElementSource (
    healthElementID TEXT NOT NULL, sourceNo INTEGER NOT NULL, dispNo INTEGER, lastRecNo INTEGER,
    lastOpCode TEXT, status TEXT, note TEXT, modifyTime TEXT, PRIMARY KEY (healthElementID, sourceNo));

CREATE TABLE tHealthElementSourceOpList (
    recNo INTEGER, healthElementID TEXT, sourceNo INTEGER, opCode TEXT, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tHealthElementSourceOpList VALUES (0, '', 0, '', '1', '', datetime('now','localtime'));
