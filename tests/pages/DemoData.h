// The test server's demo data for the page tests: the fixture's tables
// (account, element dictionary, source types) and the default database's
// element types, queried as JSON texts that a page's script parses.
#pragma once

#include "tools/testserver/TestServerData.h"

#include <string>

class CDemoData {
public:
    CDemoData();
    bool IsOpen() const { return m_bOpen; }
    // The first column of the first row of a query (UTF-8 SQL), as wide text.
    std::wstring Query(const std::string& strSqlUtf8);
    // The rows of a query as a JSON array of objects: strColumns lists
    // "'key', expression" pairs for json_object.
    std::wstring RowsJson(const std::string& strColumns, const std::string& strFromUtf8);

private:
    CTestServerData m_data;
    bool m_bOpen = false;
};

// The demo account's record as the class "user" offers it, as a script
// object literal.
std::wstring DemoUserJson(CDemoData& demo);
