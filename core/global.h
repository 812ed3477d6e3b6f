// Free helpers that several subsystems share: the one field splitter of
// record texts (server replies, stored lists, device answers), narrow trims,
// Base64, text conversion, a few system queries, the Run-key value that
// starts the program with Windows, and ReplaceAll. The content decoder is in
// core/PellixScript.h, the sound slots in core/SoundInfo.h.
#pragma once

#include <windows.h>

#include <string>

// Separators of a server reply: fields within a record, records in a reply.
const wchar_t FIELD_SEPARATOR = L'\x0002';
const wchar_t RECORD_SEPARATOR = L'\x0003';
// The usual field limit of GetValue and GetValueA (259 characters and a NUL).
enum { FIELD_LIMIT = 260 };

// Copies field n (from 1) of szSource, whose fields are separated by
// chSeparator, into szDest (nMaxLen characters including the NUL; a longer
// field is cut to nMaxLen - 1 and logged). Field 0 or beyond the last gives
// an empty text. Answers szDest.
wchar_t* GetValue(const wchar_t* szSource, wchar_t* szDest, int n, wchar_t chSeparator, int nMaxLen);
// The same into a string.
std::wstring GetValue(const std::wstring& strSource, int n, wchar_t chSeparator, int nMaxLen = FIELD_LIMIT);
// The narrow form; the field is then trimmed with TrimA. A cut is not logged.
char* GetValueA(const char* szSource, char* szDest, int n, char chSeparator, int nMaxLen);

// Removes leading blanks in place.
void TrimLeftA(char* sz);
// Removes trailing blanks and line breaks in place, never the first character.
void TrimRightA(char* sz);
void TrimA(char* sz);

// Decodes nLen characters of Base64 (line breaks skipped) into pOut and
// writes a NUL after the bytes; pOut holds 3 bytes per 4 characters plus 1.
// Answers the byte count, or -1 for a character outside the alphabet, a
// misplaced '=' or an incomplete group.
int Base64Decode(const char* szText, unsigned char* pOut, int nLen);
// Encodes nCount bytes into szOut with a CR LF once a line holds more than
// nLineLen - 4 characters (no breaks when nLineLen <= 0), never after the
// final partial group; writes a NUL. Answers the characters written.
// szOut holds 4 characters per started 3 bytes, 2 per line break and 1.
int Base64Encode(const unsigned char* pBytes, char* szOut, int nCount, int nLineLen);

// Wide text to a code page (CP_ACP: the system code page) and back.
std::string WideToCodePage(const std::wstring& strText, UINT nCodePage = CP_ACP);
std::wstring CodePageToWide(const std::string& strText, UINT nCodePage = CP_ACP);

// Replaces every occurrence of strFrom in strText by strTo, left to right;
// the search goes on after each replacement, so strTo may contain strFrom.
void ReplaceAll(std::wstring& strText, const std::wstring& strFrom, const std::wstring& strTo);

// Always false (the pages ask through the share class).
bool IsForegroundFullScreen();
// True when the pages can show charts: always, through the UI engine's
// chart element.
bool IsFlashInstalled();
// The first network adapter's address as 12 upper-case hex digits; false
// (strMac unchanged) when the adapter list cannot be read.
bool GetMacAddress(std::wstring& strMac);
// Writes (bOn) or deletes the value "Halvora" under the current user's Run
// key: the quoted program path followed by " /autoRun".
bool SetAutoRun(bool bOn);
