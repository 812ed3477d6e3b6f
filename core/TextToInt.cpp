// The clamped text-to-int conversion; see TextToInt.h.
#include "core/TextToInt.h"

#include <climits>
#include <cwchar>

int TextToInt(const wchar_t* szText) {
    long long n = szText ? wcstoll(szText, nullptr, 10) : 0;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

int TextToInt(const std::wstring& strText) {
    return TextToInt(strText.c_str());
}
