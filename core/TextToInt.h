// The program's one conversion of a text to an int: the leading decimal
// number (leading blanks and a sign allowed), 0 when there is none, clamped
// to the int range. Server fields, stored columns, settings and page values
// all convert through it.
#pragma once

#include <string>

int TextToInt(const wchar_t* szText);
int TextToInt(const std::wstring& strText);
