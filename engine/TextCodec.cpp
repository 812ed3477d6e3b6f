// CTextCodec; see TextCodec.h.
#include "engine/TextCodec.h"

#include <cstring>

std::wstring CTextCodec::DecodePage(const char* pData, size_t nLen) {
    if (!pData)
        return L"";
    if (nLen >= 2 && static_cast<unsigned char>(pData[0]) == 0xFF &&
        static_cast<unsigned char>(pData[1]) == 0xFE) {
        std::wstring out;
        for (size_t i = 2; i + 1 < nLen; i += 2)
            out += static_cast<wchar_t>(static_cast<unsigned char>(pData[i]) |
                                        (static_cast<unsigned char>(pData[i + 1]) << 8));
        return out;
    }
    if (nLen >= 3 && static_cast<unsigned char>(pData[0]) == 0xEF &&
        static_cast<unsigned char>(pData[1]) == 0xBB && static_cast<unsigned char>(pData[2]) == 0xBF) {
        pData += 3;
        nLen -= 3;
    }
    return FromCesu8(pData, nLen);
}

std::string CTextCodec::ToCesu8(const std::wstring& str) {
    std::string out;
    out.reserve(str.size());
    for (wchar_t wc : str) {
        unsigned c = static_cast<unsigned>(wc) & 0xFFFF;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring CTextCodec::FromCesu8(const char* sz, size_t nLen) {
    std::wstring out;
    if (!sz)
        return out;
    out.reserve(nLen);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sz);
    const unsigned char* end = p + nLen;
    while (p < end) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || end - p <= extra) {
            out += L'\xFFFD';
            ++p;
            continue;
        }
        unsigned code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool bad = false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                bad = true;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (bad) {
            out += L'\xFFFD';
            ++p;
            continue;
        }
        p += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (code >> 10));
            out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
    }
    return out;
}

std::wstring CTextCodec::FromCesu8(const char* sz) {
    return sz ? FromCesu8(sz, strlen(sz)) : L"";
}

std::wstring CTextCodec::FromAscii(const char* sz) {
    std::wstring out;
    for (; sz && *sz; ++sz)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*sz) < 0x80 ? *sz : '?');
    return out;
}

std::string CTextCodec::ToAscii(const std::wstring& str) {
    std::string out;
    for (wchar_t c : str)
        out += (c < 0x80) ? static_cast<char>(c) : '?';
    return out;
}
