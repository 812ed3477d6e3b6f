// CFontCache: the fonts of one engine window, made once per (family, size,
// weight, italic) and kept until the window goes, with their metrics and the
// advance width of every character measured so far (in blocks of 256
// characters, each made when one of its characters is first measured: a
// page's text touches a few blocks, and a whole table would cost 128 KB per
// font and window). Layout measures text
// from these widths (GDI draws unkerned text, so the sum of the advances is
// what TextOut paints), which keeps a relayout free of GDI calls.
//
// A font-family list picks its first family the system has; the generic
// names map to installed families.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct struComputedStyle;

struct struFont {
    HFONT hFont = nullptr;
    int nAscent = 0;
    int nDescent = 0;
    // By UTF-16 unit: block c >> 8, entry c & 0xFF; -1: not measured yet.
    std::array<std::unique_ptr<short[]>, 256> widthBlocks;
};

class CFontCache {
public:
    static const unsigned kWidthBlockSize = 256;

    CFontCache();
    ~CFontCache();
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    struFont& Get(const struComputedStyle& style);
    int CharWidth(struFont& font, wchar_t c);
    int TextWidth(struFont& font, const wchar_t* pText, size_t nLen);
    size_t Count() const { return m_mapFonts.size(); }
    // The width tables' bytes.
    size_t Bytes() const;

private:
    std::wstring PickFamily(const std::wstring& strList);
    bool HasFamily(const std::wstring& strFamily);

    HDC m_hDC;
    HGDIOBJ m_hOldFont = nullptr;
    std::map<std::wstring, std::unique_ptr<struFont>> m_mapFonts;
    std::map<std::wstring, std::wstring> m_mapPicked;
    std::map<std::wstring, bool> m_mapHasFamily;
};
