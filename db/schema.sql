-- The default database: every table of the program, and the rows that must
-- exist before the first write. A user's database starts as a copy of it.
PRAGMA journal_mode = DELETE;
BEGIN;
CREATE TABLE tConfig2 (configKey TEXT PRIMARY KEY, configValue TEXT, status TEXT);
COMMIT;
