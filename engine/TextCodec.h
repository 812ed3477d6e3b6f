// CTextCodec: the engine's text conversions: page bytes (UTF-8, or UTF-16LE
// with a byte-order mark) to wide text, and wide text to and from the
// CESU-8 form Duktape keeps its strings in (each UTF-16 unit encoded on its
// own, so surrogate pairs survive the round trip).
#pragma once

#include <string>

class CTextCodec {
public:
    // Page bytes to wide text: UTF-16LE when they start with FF FE, else UTF-8
    // (a UTF-8 byte-order mark is skipped; bad sequences become U+FFFD).
    static std::wstring DecodePage(const char* pData, size_t nLen);
    static std::string ToCesu8(const std::wstring& str);
    // Also reads 4-byte UTF-8 (as a surrogate pair).
    static std::wstring FromCesu8(const char* sz, size_t nLen);
    static std::wstring FromCesu8(const char* sz);
    // ASCII names (function names, selectors): bytes below 0x80 only.
    static std::wstring FromAscii(const char* sz);
    static std::string ToAscii(const std::wstring& str);
};
