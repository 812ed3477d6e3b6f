// The demo data of the page tests; see DemoData.h.
#include "tests/pages/DemoData.h"

#include "core/global.h"
#include "tests/common/TempFolder.h"

CDemoData::CDemoData() {
    std::string fixture = HALVORA_TESTSERVER_FIXTURE;
    m_bOpen = m_data.Open(L":memory:", L"Z:" + std::wstring(fixture.begin(), fixture.end()));
    std::string strDefault = WideToCodePage(WindowsPathOf(HALVORA_DIST_DIR "/Nimbo10.db"), CP_UTF8);
    m_bOpen = m_bOpen && m_data.Exec("ATTACH DATABASE '" + strDefault + "' AS def;");
}

std::wstring CDemoData::Query(const std::string& strSqlUtf8) {
    return CodePageToWide(m_data.QueryText(strSqlUtf8), CP_UTF8);
}

std::wstring CDemoData::RowsJson(const std::string& strColumns, const std::string& strFromUtf8) {
    std::wstring json = Query("select json_group_array(json_object(" + strColumns + ")) " + strFromUtf8);
    return json.empty() ? L"[]" : json;
}

std::wstring DemoUserJson(CDemoData& demo) {
    std::wstring rows = demo.RowsJson("'userNo', userNo, 'userID', userID, 'userRegName', userRegName, "
                                      "'pointNo', pointNo, 'experienceRank', experienceRank, "
                                      "'userArticleGroupNo', userArticleGroupNo, 'note', note",
                                      "from tAccount where account = 'demo'");
    return L"(" + rows + L")[0]";
}
