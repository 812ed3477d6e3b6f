-- The default database, core part: configuration, serial numbers and
-- dictionaries, and the rows that must exist before the first write. Every
-- data area keeps its tables in a script of its own beside this one; a
-- user's database starts as a copy of the whole.
CREATE TABLE tConfig2 (configKey TEXT PRIMARY KEY, configValue TEXT, status TEXT);
