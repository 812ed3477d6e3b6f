-- The default database, synced-records part: the reading material the server
-- publishes (article navigation, focus articles, the articles of the user's
-- article group) with their one-row operation lists, and the messages of
-- the four levels (public, user type, user group, the user alone).
--
-- Each operation list starts with its one row at recNo 0: every applied
-- change overwrites that row, and its recNo is the table's version after a
-- restart. A message number is issued once by the server, so each message
-- table keeps a number once: a message sent again in a later run is refused
-- by the table instead of stored twice.
--
-- The elements "sex" and "age" (the extended profile feeds them) stand in
-- the element table from the start, as the server's dictionary defines them
-- (its record numbers 1 and 2), with their source, the program itself (the
-- catalogue's record 1), so a profile that arrives before the first
-- dictionary and catalogue catch-up is recorded all the same.

CREATE TABLE tArticleNavigation (
    articleNavNo INTEGER PRIMARY KEY, mainChannelNo INTEGER, subChannelNo INTEGER, title TEXT,
    simpleTitle TEXT, keyWords TEXT, articleSimpleBody TEXT, sourceNote TEXT, sourceUrl TEXT,
    homePageUrl TEXT, viewTimes INTEGER, folderFlag TEXT, collectionFlag TEXT, userViewTimes INTEGER,
    catchViewTimes INTEGER, lastRecNo INTEGER, lastOpCode TEXT, status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tArticleNavigationOpList (
    recNo INTEGER, articleNavNo INTEGER, opCode TEXT, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tArticleNavigationOpList VALUES (0, 0, '', '1', '', datetime('now','localtime'));

CREATE TABLE tFocusArticle (
    focusArticleNo INTEGER PRIMARY KEY, title TEXT, simpleTitle TEXT, keyWords TEXT, articleSimpleBody TEXT,
    sourceNote TEXT, sourceUrl TEXT, homePageUrl TEXT, pubDate INTEGER, dispNo INTEGER, viewTimes INTEGER,
    collectionFlag TEXT, userViewTimes INTEGER, catchViewTimes INTEGER, lastRecNo INTEGER, lastOpCode TEXT,
    status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tFocusArticleOpList (
    recNo INTEGER, focusArticleNo INTEGER, opCode TEXT, status TEXT, note TEXT, modifyTime TEXT);
INSERT INTO tFocusArticleOpList VALUES (0, 0, '', '1', '', datetime('now','localtime'));

CREATE TABLE tArticle (
    articleNo INTEGER PRIMARY KEY, articleGroupNo INTEGER, title TEXT, simpleTitle TEXT, keyWords TEXT,
    articleSimpleBody TEXT, sourceNote TEXT, sourceUrl TEXT, homePageUrl TEXT, viewTimes INTEGER,
    validTime TEXT, operatorNo INTEGER, collectionFlag TEXT, userViewTimes INTEGER, catchViewTimes INTEGER,
    lastRecNo INTEGER, lastOpCode TEXT, status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tArticleOpList (
    recNo INTEGER, articleNo INTEGER, articleGroupNo INTEGER, opCode TEXT, status TEXT, note TEXT,
    modifyTime TEXT);
INSERT INTO tArticleOpList VALUES (0, 0, 0, '', '1', '', datetime('now','localtime'));

CREATE TABLE tPublicMess (
    publicMessNo INTEGER NOT NULL UNIQUE, publicMess TEXT, pubTime TEXT, validTime TEXT, operatorNo INTEGER,
    status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tUserMess (
    userNo INTEGER, userMessNo INTEGER NOT NULL UNIQUE, userMess TEXT, pubTime TEXT, validTime TEXT,
    operatorNo INTEGER, status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tUserTypeMess (
    userType TEXT, userTypeMessNo INTEGER NOT NULL UNIQUE, userTypeMess TEXT, pubTime TEXT, validTime TEXT,
    operatorNo INTEGER, status TEXT, note TEXT, modifyTime TEXT);

CREATE TABLE tUserGroupMess (
    userGroupNo INTEGER, userGroupMessNo INTEGER NOT NULL UNIQUE, userGroupMess TEXT, pubTime TEXT,
    validTime TEXT, operatorNo INTEGER, status TEXT, note TEXT, modifyTime TEXT);

INSERT INTO tHealthElement VALUES
    (-1, 'sex', '性别', 10, -29999, '', -29999, '0', '1', '', 'int', 0, '', 'select', '1', '1', '1', 0, 0, '0',
     0, 0, 0, '1', 'sexText', '', '', '性别', '', 0, 1, 'el_sex.png', 1, '0', '1', 0, '1', '',
     datetime('now','localtime')),
    (-1, 'age', '年龄', 10, -29999, '', -29999, '0', '150', '岁', 'int', 0, '', 'input', '1', '1', '1', 0, 0,
     '0', 0, 0, 0, '1', '', '', '', '年龄', '', 0, 2, 'el_age.png', 2, '0', '1', 0, '1', '',
     datetime('now','localtime'));

INSERT INTO tHealthElementSourceType VALUES
    (0, '本机程序', '1', 'Halvora', '', '', -1, -1, '电脑上计算的数值', 1, 'src_pc.png', 'co_halvora.png', 1, '0', '1',
     '', datetime('now','localtime'));
