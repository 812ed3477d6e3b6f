// The INI of a copied install folder that logs the demo account in
// automatically against a test server on loopback.
#pragma once

#include <string>

// Writes strIni anew (UTF-16LE, so that every text round-trips): server at
// 127.0.0.1:strPort for both the main and the backup line, the demo account
// remembered with strStored as its stored password, automatic login on.
void WriteAutoLoginIni(const std::wstring& strIni, const std::wstring& strPort, const std::wstring& strStored);
