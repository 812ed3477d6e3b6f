// The test server's tables and answers; see TestServerData.h.
#include "tools/testserver/TestServerData.h"

#include <sqlite3.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

enum {
    CMD_PLUSECHECK = 4112,
    CMD_USERLOGIN = 4128,
    CMD_USERLOGOUT = 4129,
    CMD_USERINFO_DATA = 4197,
    CMD_QUEST_USERINFO = 4208,
    CMD_QUEST_WEATHERLIVE = 4352,
    CMD_QUEST_WEATHERFORECAST = 4353,
    CMD_QUEST_LIFEINDEX = 4354,
    CMD_QUEST_USEREXPINFO = 4224,
    CMD_QUEST_PARAMETER = 4229,
    CMD_USEROP_DATA = 4241,
    CMD_QUEST_HEALTHELEMENTVALUE = 4242,
    CMD_USERASSESSREPORT_DATA = 4245,
    CMD_FUNCOP_DATA = 4416,
    CMD_HEALTHNOTEOP_DATA = 4417,
    CMD_USERACTIONOP_DATA = 4418,
    CMD_QUEST_PUBLICMESS = 4368,
    CMD_QUEST_USERMESS = 4369,
    CMD_QUEST_USERTYPEMESS = 4370,
    CMD_QUEST_USERGROUPMESS = 4371,
    CMD_QUEST_ARTICLENAVIGATION = 4384,
    CMD_QUEST_FOCUSARTICLE = 4385,
    CMD_QUEST_ARTICLE = 4389,
    CMD_QUEST_DICTHEALTHELEMENT = 4432,
    CMD_QUEST_HEALTHELEMENTSOURCE = 4434,
    CMD_QUEST_HEALTHELEMENTSOURCETYPE = 4435,
    CMD_ELEMENTVALUE_DATA = 4436,
};

const char kSep = '\x02';
const char kRecordSep = '\x03';
const char* kNoData = "-99999";

std::string Convert(const std::string& strText, UINT nFrom, UINT nTo) {
    if (strText.empty())
        return strText;
    int nWide = MultiByteToWideChar(nFrom, 0, strText.data(), (int)strText.size(), nullptr, 0);
    std::wstring strWide(nWide, L'\0');
    MultiByteToWideChar(nFrom, 0, strText.data(), (int)strText.size(), &strWide[0], nWide);
    int nOut = WideCharToMultiByte(nTo, 0, strWide.data(), nWide, nullptr, 0, nullptr, nullptr);
    std::string strOut(nOut, '\0');
    WideCharToMultiByte(nTo, 0, strWide.data(), nWide, &strOut[0], nOut, nullptr, nullptr);
    return strOut;
}
std::string AnsiToUtf8(const std::string& s) {
    return Convert(s, CP_ACP, CP_UTF8);
}
std::string Utf8ToAnsi(const std::string& s) {
    return Convert(s, CP_UTF8, CP_ACP);
}

std::string Field(const std::vector<std::string>& f, size_t n) {
    return n >= 1 && n <= f.size() ? f[n - 1] : "";
}
int IntField(const std::vector<std::string>& f, size_t n) {
    return atoi(Field(f, n).c_str());
}

std::string Narrow(const std::wstring& strWide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, strWide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, strWide.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

// One statement with bound texts; each row's columns joined by 0x02 and
// converted to the wire's code page.
class CStatement {
public:
    CStatement(sqlite3* pDb, const char* pszSql) { sqlite3_prepare_v2(pDb, pszSql, -1, &m_pStmt, nullptr); }
    ~CStatement() { sqlite3_finalize(m_pStmt); }
    bool Ok() const { return m_pStmt != nullptr; }
    CStatement& Bind(int nIndex, const std::string& strUtf8) {
        sqlite3_bind_text(m_pStmt, nIndex, strUtf8.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    CStatement& Bind(int nIndex, int nValue) {
        sqlite3_bind_int(m_pStmt, nIndex, nValue);
        return *this;
    }
    bool Step() { return m_pStmt && sqlite3_step(m_pStmt) == SQLITE_ROW; }
    bool Done() { return m_pStmt && sqlite3_step(m_pStmt) == SQLITE_DONE; }
    std::string Text(int nColumn) {
        const unsigned char* p = sqlite3_column_text(m_pStmt, nColumn);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    int Int(int nColumn) { return sqlite3_column_int(m_pStmt, nColumn); }
    std::string RowFields() {
        std::string out;
        int n = sqlite3_column_count(m_pStmt);
        for (int i = 0; i < n; ++i)
            out += Utf8ToAnsi(Text(i)) + kSep;
        return out;
    }

private:
    sqlite3_stmt* m_pStmt = nullptr;
};

} // namespace

// The article tables' change logs: the columns of a change in the client's
// record order (the record number as lastRecNo, the server's modifyTime
// last), the group column that limits a request (or null), and the field of
// a "nothing newer" reply that carries the server's version.
struct CTestServerData::struChangeLog {
    const char* szTable;
    const char* szColumns;
    const char* szGroupColumn;
    int nVersionField;
};
const CTestServerData::struChangeLog CTestServerData::kArticleNavigationLog = {
    "tArticleNavigationOp",
    "articleNavNo,mainChannelNo,subChannelNo,title,simpleTitle,keyWords,articleSimpleBody,sourceNote,"
    "sourceUrl,"
    "homePageUrl,viewTimes,folderFlag,collectionFlag,userViewTimes,catchViewTimes,recNo,opCode,status,note,"
    "datetime('now')",
    nullptr, 4};
const CTestServerData::struChangeLog CTestServerData::kFocusArticleLog = {
    "tFocusArticleOp",
    "focusArticleNo,title,simpleTitle,keyWords,articleSimpleBody,sourceNote,sourceUrl,homePageUrl,pubDate,"
    "dispNo,viewTimes,collectionFlag,userViewTimes,catchViewTimes,recNo,opCode,status,note,datetime('now')",
    nullptr, 4};
const CTestServerData::struChangeLog CTestServerData::kArticleLog = {
    "tArticleOp",
    "articleNo,articleGroupNo,title,simpleTitle,keyWords,articleSimpleBody,sourceNote,sourceUrl,homePageUrl,"
    "viewTimes,validTime,operatorNo,collectionFlag,userViewTimes,catchViewTimes,recNo,opCode,status,note,"
    "datetime('now')",
    "articleGroupNo", 5};

// The message levels: the columns of a message in the client's record order,
// the column a request names (or null), and whether the level answers
// "nothing newer" with its version in field 3 (the others answer -99999
// alone).
struct CTestServerData::struMessageLevel {
    const char* szTable;
    const char* szNumberColumn;
    const char* szColumns;
    const char* szAddressColumn;
    bool bVersionInReply;
};
const CTestServerData::struMessageLevel CTestServerData::kPublicMessages = {
    "tPublicMessSrv", "publicMessNo",
    "publicMessNo,publicMess,pubTime,validTime,operatorNo,status,note,datetime('now')", nullptr, false};
const CTestServerData::struMessageLevel CTestServerData::kUserMessages = {
    "tUserMessSrv", "userMessNo",
    "userNo,userMessNo,userMess,pubTime,validTime,operatorNo,status,note,datetime('now')", "userNo", false};
const CTestServerData::struMessageLevel CTestServerData::kUserTypeMessages = {
    "tUserTypeMessSrv", "userTypeMessNo",
    "userType,userTypeMessNo,userTypeMess,pubTime,validTime,operatorNo,status,note,datetime('now')",
    "userType", true};
const CTestServerData::struMessageLevel CTestServerData::kUserGroupMessages = {
    "tUserGroupMessSrv", "userGroupMessNo",
    "userGroupNo,userGroupMessNo,userGroupMess,pubTime,validTime,operatorNo,status,note,datetime('now')",
    "userGroupNo", true};

CTestServerData::~CTestServerData() {
    Close();
}

void CTestServerData::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pDb)
        sqlite3_close(m_pDb);
    m_pDb = nullptr;
}

bool CTestServerData::Open(const std::wstring& strDbPath, const std::wstring& strFixturePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sqlite3_open(Narrow(strDbPath).c_str(), &m_pDb) != SQLITE_OK) {
        m_strError = "cannot open the database";
        return false;
    }
    sqlite3_busy_timeout(m_pDb, 2000);
    bool bSeeded = false;
    {
        CStatement check(m_pDb, "select count(*) from tAccount;");
        bSeeded = check.Ok() && check.Step() && check.Int(0) > 0;
    }
    if (bSeeded)
        return true;
    std::ifstream file(Narrow(strFixturePath).c_str(), std::ios::binary);
    if (!file) {
        // The path may be a Windows path the C library reads as it is.
        file.open(std::string(strFixturePath.begin(), strFixturePath.end()).c_str(), std::ios::binary);
    }
    if (!file) {
        m_strError = "cannot read the fixture file";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    char* pszError = nullptr;
    if (sqlite3_exec(m_pDb, text.str().c_str(), nullptr, nullptr, &pszError) != SQLITE_OK) {
        m_strError = pszError ? pszError : "fixture failed";
        sqlite3_free(pszError);
        return false;
    }
    return true;
}

bool CTestServerData::Exec(const std::string& strSqlUtf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pDb && sqlite3_exec(m_pDb, strSqlUtf8.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string CTestServerData::QueryText(const std::string& strSqlUtf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CStatement query(m_pDb, strSqlUtf8.c_str());
    return query.Step() ? query.Text(0) : "";
}

int CTestServerData::CountUploads(int nCommand) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CStatement query(m_pDb, "select count(*) from tUpload where command=?;");
    query.Bind(1, nCommand);
    return query.Step() ? query.Int(0) : 0;
}

int CTestServerData::MaxRecNo(const char* pszTable) {
    std::string strSql = std::string("select coalesce(max(recNo),0) from ") + pszTable + ";";
    CStatement query(m_pDb, strSql.c_str());
    return query.Step() ? query.Int(0) : 0;
}

std::string CTestServerData::Answer(int nCommand, const std::vector<std::string>& f) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pDb)
        return std::string("-1") + kSep;
    switch (nCommand) {
    case CMD_USERLOGIN:
        return Login(f);
    case CMD_USERLOGOUT:
        return std::string("0") + kSep;
    case CMD_PLUSECHECK:
        return PluseCheck(f);
    case CMD_QUEST_USERINFO:
        return UserRecord(IntField(f, 1));
    case CMD_QUEST_PARAMETER:
        return Parameter(IntField(f, 2));
    case CMD_FUNCOP_DATA:
        return FuncUse(f);
    case CMD_HEALTHNOTEOP_DATA:
        return OwnRow("tNoteUpload", "noteNo", 14, nCommand, f);
    case CMD_USERACTIONOP_DATA:
        return OwnRow("tActionUpload", "recNo", 11, nCommand, f);
    case CMD_QUEST_HEALTHELEMENTVALUE:
        return ElementValues(IntField(f, 1));
    case CMD_QUEST_WEATHERLIVE:
        return RealWeather(IntField(f, 2));
    case CMD_QUEST_WEATHERFORECAST:
        return WeatherForecast(IntField(f, 2));
    case CMD_QUEST_LIFEINDEX:
        return LifeIndex(IntField(f, 2));
    case CMD_QUEST_DICTHEALTHELEMENT:
        return NextOp(
            "tDictHealthElementOp",
            "healthElementID,healthElementName,healthElementType,valueNo,value,defaultValueNo,minValue,"
            "maxValue,unitName,dataType,decLen,charSet,ctrlType,ctrlShow,saveValue,basicFlag,"
            "defaultChangeCycle,changeCycle,alertFlag,defaultReDispCycle,reDispCycle,sourceNo,updateFlag,"
            "valueTransFunc,elementManageFunc,refreshFunc,healthElementNote,valueGeneratedTime,"
            "valueValidity,dispNo,nodeIconFileName,recNo,opCode,syncFlag,syncNo,status,note",
            IntField(f, 3));
    case CMD_QUEST_HEALTHELEMENTSOURCETYPE:
        return NextOp(
            "tSourceTypeOp",
            "sourceNo,sourceName,sourceType,devCompanyName,devProductsModel,interfaceName,vendorID,"
            "productID,sourceNote,dispNo,productIconFileName,companyIconFileName,recNo,opCode,status,note",
            IntField(f, 3));
    case CMD_QUEST_HEALTHELEMENTSOURCE:
        return NextOp("tSourceOp", "healthElementID,sourceNo,dispNo,recNo,opCode,status,note",
                      IntField(f, 3));
    case CMD_QUEST_USEREXPINFO:
        return UserExpRecord(IntField(f, 1));
    case CMD_QUEST_ARTICLENAVIGATION:
        return NextChange(kArticleNavigationLog, IntField(f, 3), "");
    case CMD_QUEST_FOCUSARTICLE:
        return NextChange(kFocusArticleLog, IntField(f, 3), "");
    case CMD_QUEST_ARTICLE:
        return NextChange(kArticleLog, IntField(f, 4), Field(f, 2));
    case CMD_QUEST_PUBLICMESS:
        return NextMessage(kPublicMessages, IntField(f, 3), "");
    case CMD_QUEST_USERMESS:
        return NextMessage(kUserMessages, IntField(f, 3), Field(f, 1));
    case CMD_QUEST_USERTYPEMESS:
        return NextMessage(kUserTypeMessages, IntField(f, 3), Field(f, 1));
    case CMD_QUEST_USERGROUPMESS:
        return NextMessage(kUserGroupMessages, IntField(f, 3), Field(f, 1));
    case CMD_USERINFO_DATA:
    case CMD_USEROP_DATA:
    case CMD_USERASSESSREPORT_DATA:
    case CMD_ELEMENTVALUE_DATA:
        return StoreUpload(nCommand, f);
    default: {
        // Tables the server keeps nothing of: "nothing newer", with the
        // request's own fields after the code (the versions the client sent).
        std::string out = std::string(kNoData) + kSep;
        for (const std::string& s : f)
            out += s + kSep;
        return out;
    }
    }
}

std::string CTestServerData::Login(const std::vector<std::string>& f) {
    CStatement query(m_pDb,
                     "select userNo,areaNo,areaCodeNo,userID from tAccount where account=? and password=?;");
    query.Bind(1, AnsiToUtf8(Field(f, 1))).Bind(2, AnsiToUtf8(Field(f, 2)));
    if (!query.Step())
        return std::string("-1") + kSep + Utf8ToAnsi("用户名或密码错误") + kSep;
    int nUserNo = query.Int(0);
    std::string out = std::string("0") + kSep + Utf8ToAnsi("登录成功") + kSep;
    out += query.Text(1) + kSep + query.Text(2) + kSep + "127.0.0.1" + kSep + "0" + kSep;
    return out + UserRecord(nUserNo);
}

std::string CTestServerData::UserRecord(int nUserNo) {
    CStatement query(
        m_pDb, "select userNo,userID,userRegName,'',userRegDate,deviceID,loginStatus,lastLoginTime,"
               "lastPluseTime,lastOpTime,ipAddr,areaNo,areaCodeNo,userType,userGroupNo,userArticleGroupNo,"
               "userMessNo,experienceNo,experienceRank,pointNo,pointRank,assessPoint,assessRank,syncNo,"
               "status,note from tAccount where userNo=?;");
    query.Bind(1, nUserNo);
    return query.Step() ? query.RowFields() : std::string(kNoData) + kSep;
}

std::string CTestServerData::PluseCheck(const std::vector<std::string>& f) {
    CStatement query(m_pDb, "select syncNo from tAccount where userNo=?;");
    query.Bind(1, IntField(f, 1));
    if (!query.Step())
        return std::string("-1") + kSep;
    int v[22] = {0};
    v[2] = query.Int(0);
    v[16] = -1; // no assessment report
    {
        // The server's own versions of the tables it keeps no records of,
        // never the ones the client sent.
        CStatement versions(m_pDb, "select field,version from tTableVersion where field between 3 and 16;");
        while (versions.Step())
            v[versions.Int(0)] = versions.Int(1);
    }
    // The weather of the client's area (request field 5); -1 where the
    // server has none, which the client never asks for.
    int nArea = IntField(f, 5);
    v[4] = AreaVersion("select forecastMessNo from tWeatherForecastOp where areaCodeNo=? "
                       "order by dayOffset,dayNight limit 1;",
                       nArea);
    v[5] = AreaVersion("select max(realMessNo) from tRealWeatherOp where areaCodeNo=?;", nArea);
    v[6] = AreaVersion(
        "select liveIndexMessNo from tLiveIndexOp where areaCodeNo=? order by indexID limit 1;", nArea);
    v[3] = QueryInt("select syncNo from tUserExpSrv where userNo=?;", Field(f, 1));
    v[7] = LastMessage(kPublicMessages, "");
    v[8] = LastMessage(kUserTypeMessages, Field(f, 2));
    v[9] = LastMessage(kUserMessages, Field(f, 1));
    v[10] = LastMessage(kUserGroupMessages, Field(f, 3));
    v[11] = LastChange(kArticleNavigationLog, "");
    v[12] = LastChange(kFocusArticleLog, "");
    v[13] = LastChange(kArticleLog, Field(f, 4));
    // The newest uploaded assessment report, once the user has one.
    int nAssessMark =
        QueryInt("select coalesce(max(assessDate*100+syncNo),-1) from tAssessReport where userNo=?;", Field(f, 1));
    if (nAssessMark != -1)
        v[16] = nAssessMark;
    v[17] = MaxRecNo("tSourceTypeOp");
    v[19] = MaxRecNo("tSourceOp");
    v[20] = MaxRecNo("tDictHealthElementOp");
    std::string out = std::string("0") + kSep;
    for (int n = 2; n <= 20; ++n)
        out += std::to_string(v[n]) + kSep;
    // Field 21 counts the parameter versions that follow, lowest number first.
    CStatement versions(m_pDb, "select syncNo from tParameter order by parameterNo;");
    std::string strVersions;
    int nCount = 0;
    while (versions.Step()) {
        strVersions += versions.Text(0) + kSep;
        ++nCount;
    }
    return out + std::to_string(nCount) + kSep + strVersions;
}

std::string CTestServerData::Parameter(int nParameterNo) {
    CStatement query(m_pDb, "select parameterNo,parameterID,value,syncNo,status,note from tParameter "
                            "where parameterNo=?;");
    query.Bind(1, nParameterNo);
    return query.Step() ? query.RowFields() : std::string(kNoData) + kSep;
}

bool CTestServerData::IsAccount(int nUserNo) {
    CStatement query(m_pDb, "select count(*) from tAccount where userNo=?;");
    query.Bind(1, nUserNo);
    return query.Step() && query.Int(0) > 0;
}

// A function use: the user earns the range's value in points, and the
// answer carries the updated record (without lastPluseTime).
std::string CTestServerData::FuncUse(const std::vector<std::string>& f) {
    if (f.size() != 5 || !IsAccount(IntField(f, 1)) || Field(f, 2).empty())
        return std::string("-1") + kSep;
    StoreUpload(CMD_FUNCOP_DATA, f);
    CStatement earn(m_pDb, "update tAccount set pointNo=pointNo+?,syncNo=syncNo+1 where userNo=?;");
    earn.Bind(1, IntField(f, 3)).Bind(2, IntField(f, 1));
    earn.Done();
    CStatement query(
        m_pDb, "select userNo,userID,userRegName,'',userRegDate,deviceID,loginStatus,lastLoginTime,"
               "lastOpTime,ipAddr,areaNo,areaCodeNo,userType,userGroupNo,userArticleGroupNo,userMessNo,"
               "experienceNo,experienceRank,pointNo,pointRank,assessPoint,assessRank,syncNo,status,note "
               "from tAccount where userNo=?;");
    query.Bind(1, IntField(f, 1));
    if (!query.Step())
        return std::string("-1") + kSep;
    return std::string("0") + kSep + "ok" + kSep + Field(f, 2) + kSep + Field(f, 3) + kSep + Field(f, 4) + kSep +
           query.RowFields();
}

// A health note or user action: refused unless it has all its fields, a
// known user, a number and a change code. Each change of a row is stored
// once and numbered; a repeat is answered with the same number.
std::string CTestServerData::OwnRow(const char* pszTable, const char* pszNumber, size_t nFields, int nCommand,
                                    const std::vector<std::string>& f) {
    const size_t kOpCodeField = nFields == 14 ? 10 : 7;
    int nUserNo = IntField(f, 1), nNumber = IntField(f, 2);
    std::string strOp = Field(f, kOpCodeField);
    if (f.size() != nFields || !IsAccount(nUserNo) || Field(f, 2).empty() || nNumber < 1 || strOp.empty() ||
        strOp == " ")
        return std::string("-1") + kSep;
    StoreUpload(nCommand, f);
    std::string strKey = std::string(" where userNo=? and ") + pszNumber + "=? and lastOpCode=?;";
    CStatement known(m_pDb, (std::string("select syncNo from ") + pszTable + strKey).c_str());
    known.Bind(1, nUserNo).Bind(2, nNumber).Bind(3, AnsiToUtf8(strOp));
    std::string strSyncNo;
    if (known.Step()) {
        strSyncNo = known.Text(0);
    } else {
        std::string strFields;
        for (const std::string& s : f)
            strFields += AnsiToUtf8(s) + kSep;
        CStatement insert(m_pDb, (std::string("insert into ") + pszTable + "(userNo," + pszNumber +
                                  ",lastOpCode,syncNo,fields) select ?,?,?,coalesce(max(syncNo),0)+1,? from " +
                                  pszTable + ";")
                                     .c_str());
        insert.Bind(1, nUserNo).Bind(2, nNumber).Bind(3, AnsiToUtf8(strOp)).Bind(4, strFields);
        if (!insert.Done())
            return std::string("-1") + kSep;
        CStatement stored(m_pDb, (std::string("select syncNo from ") + pszTable + strKey).c_str());
        stored.Bind(1, nUserNo).Bind(2, nNumber).Bind(3, AnsiToUtf8(strOp));
        strSyncNo = stored.Step() ? stored.Text(0) : "0";
    }
    return std::string("0") + kSep + "ok" + kSep + Field(f, 1) + kSep + Field(f, 2) + kSep + strOp + kSep +
           strSyncNo + kSep;
}

int CTestServerData::AreaVersion(const char* pszSql, int nAreaCodeNo) {
    CStatement query(m_pDb, pszSql);
    query.Bind(1, nAreaCodeNo);
    return query.Step() && !query.Text(0).empty() ? query.Int(0) : -1;
}

// The rows of a weather query, records joined by 0x03; "nothing" when none.
std::string CTestServerData::WeatherRecords(const char* pszSql, int nAreaCodeNo) {
    CStatement query(m_pDb, pszSql);
    query.Bind(1, nAreaCodeNo);
    std::string out;
    while (query.Step()) {
        if (!out.empty())
            out += kRecordSep;
        out += query.RowFields();
    }
    return out.empty() ? std::string(kNoData) + kSep : out;
}

// Today as yyyymmdd plus a day offset, in the server's local time.
#define WEATHER_DATE(offset) "cast(strftime('%Y%m%d','now','localtime','+'||" offset "||' days') as integer)"

std::string CTestServerData::RealWeather(int nAreaCodeNo) {
    // The wire sends solarTermsName before lunarCalendar.
    return WeatherRecords(
        "select areaCodeNo," WEATHER_DATE(
            "0") ",solarTermsName,lunarCalendar,solarTermsNo,pubTime,realMessNo,"
                 "gatherTime,realWeatherNo,realWeatherName,realTemperature,realMinTemperature,"
                 "realMaxTemperature,"
                 "realHumidity,realMinHumidity,realMaxHumidity,realWindDirectionNo,realWindDirectionName,"
                 "realWindLevel,"
                 "realMinWindLevel,realMaxWindLevel,status,note from tRealWeatherOp where areaCodeNo=? "
                 "order by realMessNo desc limit 1;",
        nAreaCodeNo);
}

std::string CTestServerData::WeatherForecast(int nAreaCodeNo) {
    return WeatherRecords(
        "select areaCodeNo," WEATHER_DATE(
            "dayOffset") ",dayNight,lunarCalendar,solarTermsNo,solarTermsName,"
                         "pubTime,forecastMessNo,gatherTime,weatherNo,weatherName,minTemperature,"
                         "maxTemperature,minHumidity,"
                         "maxHumidity,windDirectionNo,windDirectionName,minWindLevel,maxWindLevel,status,"
                         "note "
                         "from tWeatherForecastOp where areaCodeNo=? order by dayOffset,dayNight;",
        nAreaCodeNo);
}

std::string CTestServerData::LifeIndex(int nAreaCodeNo) {
    return WeatherRecords(
        "select areaCodeNo," WEATHER_DATE(
            "0") ",pubTime,liveIndexMessNo,gatherTime,indexID,"
                 "indexLevel,indexNote,status,note from tLiveIndexOp where areaCodeNo=? order by indexID;",
        nAreaCodeNo);
}

int CTestServerData::PublishRealWeather(int nAreaCodeNo, int nTemperature, int nWeatherNo,
                                        const std::string& strWeatherNameUtf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pDb)
        return -1;
    CStatement insert(
        m_pDb,
        "insert into tRealWeatherOp select (select max(realMessNo) from tRealWeatherOp)+1,areaCodeNo,"
        "lunarCalendar,solarTermsNo,solarTermsName,strftime('%H:%M','now','localtime'),"
        "strftime('%H:%M','now','localtime'),?,?,?,min(realMinTemperature,?),max(realMaxTemperature,?),"
        "realHumidity,realMinHumidity,realMaxHumidity,realWindDirectionNo,realWindDirectionName,"
        "realWindLevel,realMinWindLevel,realMaxWindLevel,status,note from tRealWeatherOp "
        "where areaCodeNo=? order by realMessNo desc limit 1;");
    insert.Bind(1, nWeatherNo).Bind(2, strWeatherNameUtf8).Bind(3, nTemperature);
    insert.Bind(4, nTemperature).Bind(5, nTemperature).Bind(6, nAreaCodeNo);
    if (!insert.Done() || sqlite3_changes(m_pDb) != 1)
        return -1;
    CStatement query(m_pDb, "select max(realMessNo) from tRealWeatherOp;");
    return query.Step() ? query.Int(0) : -1;
}

std::string CTestServerData::NextOp(const char* pszTable, const char* pszColumns, int nLocal) {
    std::string strSql =
        std::string("select ") + pszColumns + " from " + pszTable + " where recNo>? order by recNo limit 1;";
    CStatement query(m_pDb, strSql.c_str());
    query.Bind(1, nLocal);
    return query.Step() ? query.RowFields() : std::string(kNoData) + kSep;
}

int CTestServerData::QueryInt(const char* pszSql, const std::string& strParam) {
    CStatement query(m_pDb, pszSql);
    query.Bind(1, AnsiToUtf8(strParam));
    return query.Step() ? query.Int(0) : 0;
}

std::string CTestServerData::UserExpRecord(int nUserNo) {
    CStatement query(m_pDb, "select * from tUserExpSrv where userNo=?;");
    query.Bind(1, nUserNo);
    return query.Step() ? query.RowFields() : std::string(kNoData) + kSep;
}

// " where <column>=?" for a request that names its group, user or type.
static std::string AddressCondition(const char* pszColumn, const char* pszJoin) {
    return pszColumn ? std::string(pszJoin) + pszColumn + "=?" : std::string();
}

int CTestServerData::LastChange(const struChangeLog& log, const std::string& strGroup) {
    std::string strSql = std::string("select coalesce(max(recNo),0) from ") + log.szTable +
                         AddressCondition(log.szGroupColumn, " where ") + ";";
    return QueryInt(strSql.c_str(), strGroup);
}

std::string CTestServerData::NextChange(const struChangeLog& log, int nLocal, const std::string& strGroup) {
    std::string strSql = std::string("select ") + log.szColumns + " from " + log.szTable + " where recNo>?" +
                         AddressCondition(log.szGroupColumn, " and ") + " order by recNo limit 1;";
    CStatement query(m_pDb, strSql.c_str());
    query.Bind(1, nLocal);
    if (log.szGroupColumn)
        query.Bind(2, AnsiToUtf8(strGroup));
    if (query.Step())
        return query.RowFields();
    std::string out = std::string(kNoData) + kSep;
    for (int n = 2; n < log.nVersionField; ++n)
        out += std::string("0") + kSep;
    return out + std::to_string(LastChange(log, strGroup)) + kSep;
}

int CTestServerData::LastMessage(const struMessageLevel& level, const std::string& strAddress) {
    std::string strSql = std::string("select coalesce(max(") + level.szNumberColumn + "),0) from " +
                         level.szTable + AddressCondition(level.szAddressColumn, " where ") + ";";
    return QueryInt(strSql.c_str(), strAddress);
}

std::string CTestServerData::NextMessage(const struMessageLevel& level, int nLocal,
                                         const std::string& strAddress) {
    std::string strSql = std::string("select ") + level.szColumns + " from " + level.szTable + " where " +
                         level.szNumberColumn + ">?" + AddressCondition(level.szAddressColumn, " and ") +
                         " order by " + level.szNumberColumn + " limit 1;";
    CStatement query(m_pDb, strSql.c_str());
    query.Bind(1, nLocal);
    if (level.szAddressColumn)
        query.Bind(2, AnsiToUtf8(strAddress));
    if (query.Step())
        return query.RowFields();
    std::string out = std::string(kNoData) + kSep;
    if (level.bVersionInReply)
        out += strAddress + kSep + std::to_string(LastMessage(level, strAddress)) + kSep;
    return out;
}

std::string CTestServerData::ElementValues(int nUserNo) {
    CStatement query(
        m_pDb, "select userNo,healthElementID,valueNo,value,sourceNo,valueGeneratedTime from tElementValue "
               "where userNo=? order by healthElementID;");
    query.Bind(1, nUserNo);
    std::string out;
    while (query.Step()) {
        if (!out.empty())
            out += kRecordSep;
        out += query.RowFields();
    }
    return out.empty() ? std::string(kNoData) + kSep : out;
}

std::string CTestServerData::StoreUpload(int nCommand, const std::vector<std::string>& f) {
    std::string strFields;
    for (const std::string& s : f)
        strFields += AnsiToUtf8(s) + kSep;
    CStatement insert(m_pDb, "insert into tUpload(command,userNo,fields) values(?,?,?);");
    insert.Bind(1, nCommand).Bind(2, AnsiToUtf8(Field(f, 1))).Bind(3, strFields);
    if (!insert.Done())
        return std::string("-1") + kSep;
    if (nCommand == CMD_ELEMENTVALUE_DATA) {
        CStatement value(m_pDb,
                         "insert or replace into tElementValue(userNo,healthElementID,valueNo,value,sourceNo,"
                         "valueGeneratedTime) values(?,?,?,?,?,?);");
        value.Bind(1, IntField(f, 1)).Bind(2, AnsiToUtf8(Field(f, 2))).Bind(3, IntField(f, 3));
        value.Bind(4, AnsiToUtf8(Field(f, 4))).Bind(5, IntField(f, 7)).Bind(6, AnsiToUtf8(Field(f, 8)));
        value.Done();
        return std::string("0") + kSep + "ok" + kSep + Field(f, 1) + kSep + Field(f, 2) + kSep;
    }
    if (nCommand == CMD_USERASSESSREPORT_DATA)
        return StoreAssessReport(f);
    if (nCommand == CMD_USERINFO_DATA) {
        CStatement bump(m_pDb, "update tAccount set syncNo=syncNo+1 where userNo=?;");
        bump.Bind(1, IntField(f, 1));
        bump.Done();
        CStatement sync(m_pDb, "select syncNo from tAccount where userNo=?;");
        sync.Bind(1, IntField(f, 1));
        std::string strSync = sync.Step() ? sync.Text(0) : "0";
        return std::string("0") + kSep + Utf8ToAnsi("修改成功") + kSep + strSync + kSep + "0" + kSep;
    }
    return std::string("0") + kSep + "ok" + kSep + Field(f, 1) + kSep + Field(f, 2) + kSep;
}

// The report's fields: userNo first, assessDate second, syncNo 26th. The
// answer's field 4 is the report's syncNo, the server's synchronised mark.
std::string CTestServerData::StoreAssessReport(const std::vector<std::string>& f) {
    CStatement insert(m_pDb, "insert into tAssessReport(userNo,assessDate,syncNo) values(?,?,?);");
    insert.Bind(1, IntField(f, 1)).Bind(2, IntField(f, 2)).Bind(3, IntField(f, 26));
    if (!insert.Done())
        return std::string("-1") + kSep;
    return std::string("0") + kSep + "ok" + kSep + Field(f, 1) + kSep + Field(f, 26) + kSep;
}
