-- The default database, weather part: the current weather report of the
-- user's area (one row, seeded here, which every report updates in place),
-- the forecast from today on and today's life indexes, one row per key.
-- Dates are yyyymmdd integers, compared with the program's local date.
--
-- The five weather elements are seeded as the server's dictionary defines
-- them (its record numbers in lastRecNo), with the program's own source
-- type, so that the first weather report of a first login is recorded even
-- before the dictionary and the source types arrive; their catch-up then
-- updates these rows in place.

CREATE TABLE tRealWeather (
    areaCodeNo INTEGER, solarCalendar INTEGER, lunarCalendar TEXT, solarTermsNo INTEGER, solarTermsName TEXT,
    pubTime TEXT, realMessNo INTEGER, gatherTime TEXT, realWeatherNo INTEGER, realWeatherName TEXT,
    realTemperature INTEGER, realMinTemperature INTEGER, realMaxTemperature INTEGER, realHumidity INTEGER,
    realMinHumidity INTEGER, realMaxHumidity INTEGER, realWindDirectionNo INTEGER, realWindDirectionName TEXT,
    realWindLevel INTEGER, realMinWindLevel INTEGER, realMaxWindLevel INTEGER, status TEXT, note TEXT,
    modifyTime TEXT);
INSERT INTO tRealWeather VALUES (-1, -1, '', -1, '', '', -1, '', -1, '', -29999, -29999, -29999, -1, -1, -1, -1,
    '', -1, -1, -1, '', '', datetime('now','localtime'));

CREATE TABLE tWeatherForecast (
    areaCodeNo INTEGER, solarCalendar INTEGER, dayNight TEXT, lunarCalendar TEXT, solarTermsNo INTEGER,
    solarTermsName TEXT, pubTime TEXT, forecastMessNo INTEGER, gatherTime TEXT, weatherNo INTEGER,
    weatherName TEXT, minTemperature INTEGER, maxTemperature INTEGER, minHumidity INTEGER, maxHumidity INTEGER,
    windDirectionNo INTEGER, windDirectionName TEXT, minWindLevel INTEGER, maxWindLevel INTEGER, status TEXT,
    note TEXT, modifyTime TEXT, UNIQUE (areaCodeNo, solarCalendar, dayNight));

CREATE TABLE tLiveIndex (
    areaCodeNo INTEGER, solarCalendar INTEGER, pubTime TEXT, liveIndexMessNo INTEGER, gatherTime TEXT,
    indexID TEXT, indexLevel TEXT, indexNote TEXT, status TEXT, note TEXT, modifyTime TEXT,
    UNIQUE (areaCodeNo, solarCalendar, indexID));

-- Another data area may seed the same source type: the first one stands.
INSERT OR IGNORE INTO tHealthElementSourceType VALUES
    (0, '本机程序', '1', 'Halvora', '', '', -1, -1, '电脑上计算的数值', 1, 'src_pc.png', 'co_halvora.png', 1, '0', '1',
     '', datetime('now','localtime'));

INSERT INTO tHealthElement VALUES
    (-1, 'realTemperature', '室外温度', 40, -29999, '', -29999, '-60', '60', '℃', 'int', 0, '', 'label', '1', '1',
     '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时气温', '', 180, 11, 'el_realtemp.png', 11, '0', '0', 0,
     '1', '', datetime('now','localtime')),
    (-1, 'realWeather', '室外天气', 40, -1, '', -1, '0', '53', '', 'int', 0, '', 'label', '1', '1',
     '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时天气', '', 180, 16, 'el_realweather.png', 16, '0', '0', 0,
     '1', '', datetime('now','localtime')),
    (-1, 'realHumidity', '室外湿度', 40, -1, '', -1, '0', '100', '%', 'int', 0, '', 'label', '1', '1',
     '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时相对湿度', '', 180, 17, 'el_realhum.png', 17, '0', '0', 0,
     '1', '', datetime('now','localtime')),
    (-1, 'realWindLevel', '风力', 40, -1, '', -1, '0', '17', '级', 'int', 0, '', 'label', '1', '1',
     '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时风力', '', 180, 18, 'el_realwind.png', 18, '0', '0', 0,
     '1', '', datetime('now','localtime')),
    (-1, 'realWindDirectionName', '风向', 40, -1, '', -1, '0', '9', '', 'int', 0, '', 'label', '1', '1',
     '0', 0, 0, '1', 0, 0, 0, '0', '', '', '', '所在地区的实时风向', '', 180, 19, 'el_realwinddir.png', 19, '0', '0', 0,
     '1', '', datetime('now','localtime'));
