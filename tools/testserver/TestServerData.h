// CTestServerData: the test server's own tables in a SQLite database of its
// own, seeded from the fixture script (a demo account with its extended
// profile, the element dictionary, the device catalogue, the article change
// logs, the messages of the four levels and the weather of the demo area),
// and the answer to every request the
// client makes: login and logout, the heartbeat with the table versions,
// the table requests, and the uploads, each of which is stored (health
// notes and user actions also once per row and change, with the server's
// number for it).
//
// Texts arrive and leave in the system's ANSI code page (the wire's); the
// database holds UTF-8. One lock guards the connection, so the primary and
// the backup server may share one data object.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

class CTestServerData {
public:
    CTestServerData() = default;
    ~CTestServerData();
    CTestServerData(const CTestServerData&) = delete;
    CTestServerData& operator=(const CTestServerData&) = delete;

    // Opens (creating) the database and, when it holds no account yet, runs
    // the fixture script. ":memory:" keeps it in memory. False on failure,
    // with the reason in LastError().
    bool Open(const std::wstring& strDbPath, const std::wstring& strFixturePath);
    void Close();
    const std::string& LastError() const { return m_strError; }

    // The reply text (narrow, fields ended by 0x02) to a request.
    std::string Answer(int nCommand, const std::vector<std::string>& vecFields);

    // Runs SQL on the database (tests seed their own rows); false on error.
    bool Exec(const std::string& strSqlUtf8);
    // The first column of the first row of a query, "" when none.
    std::string QueryText(const std::string& strSqlUtf8);
    int CountUploads(int nCommand);
    // A new current weather report of the area: its newest report with the
    // temperature, the weather and the times of now, under the next report
    // number, which it answers (-1 when the area has no report).
    int PublishRealWeather(int nAreaCodeNo, int nTemperature, int nWeatherNo,
                           const std::string& strWeatherNameUtf8);

private:
    std::string Login(const std::vector<std::string>& f);
    std::string PluseCheck(const std::vector<std::string>& f);
    std::string UserRecord(int nUserNo);
    std::string Parameter(int nParameterNo);
    bool IsAccount(int nUserNo);
    std::string FuncUse(const std::vector<std::string>& f);
    std::string OwnRow(const char* pszTable, const char* pszNumber, size_t nFields, int nCommand,
                       const std::vector<std::string>& f);
    std::string NextOp(const char* pszTable, const char* pszColumns, int nLocal);
    std::string ElementValues(int nUserNo);
    struct struChangeLog;
    struct struMessageLevel;
    static const struChangeLog kArticleNavigationLog, kFocusArticleLog, kArticleLog;
    static const struMessageLevel kPublicMessages, kUserMessages, kUserTypeMessages, kUserGroupMessages;
    int QueryInt(const char* pszSql, const std::string& strParam);
    std::string UserExpRecord(int nUserNo);
    // The newest record number of a change log (of the request's group).
    int LastChange(const struChangeLog& log, const std::string& strGroup);
    // The first change after nLocal, or "nothing newer" with the version.
    std::string NextChange(const struChangeLog& log, int nLocal, const std::string& strGroup);
    // The highest message number of a level (for the request's address).
    int LastMessage(const struMessageLevel& level, const std::string& strAddress);
    std::string NextMessage(const struMessageLevel& level, int nLocal, const std::string& strAddress);
    std::string RealWeather(int nAreaCodeNo);
    std::string WeatherForecast(int nAreaCodeNo);
    std::string LifeIndex(int nAreaCodeNo);
    std::string WeatherRecords(const char* pszSql, int nAreaCodeNo);
    int AreaVersion(const char* pszSql, int nAreaCodeNo);
    std::string StoreUpload(int nCommand, const std::vector<std::string>& f);
    int MaxRecNo(const char* pszTable);
    // Stores an assessment report upload (after the upload row itself).
    std::string StoreAssessReport(const std::vector<std::string>& f);

    std::mutex m_mutex;
    sqlite3* m_pDb = nullptr;
    std::string m_strError;
};
