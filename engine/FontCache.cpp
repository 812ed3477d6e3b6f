// CFontCache; see FontCache.h.
#include "engine/FontCache.h"

#include "engine/ComputedStyle.h"

#include <algorithm>
#include <cwctype>

namespace {

struct struGenericFamily {
    const wchar_t* szName;
    const wchar_t* szFamilies;
};
const struGenericFamily kGenericFamilies[] = {
    {L"sans-serif", L"Microsoft YaHei, WenQuanYi Micro Hei, Tahoma, DejaVu Sans, Arial"},
    {L"serif", L"SimSun, Times New Roman, DejaVu Serif"},
    {L"monospace", L"Courier New, DejaVu Sans Mono, WenQuanYi Micro Hei Mono"},
};

std::wstring Trim(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t\r\n\"'");
    if (b == std::wstring::npos)
        return L"";
    size_t e = s.find_last_not_of(L" \t\r\n\"'");
    return s.substr(b, e - b + 1);
}

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
    *reinterpret_cast<bool*>(lParam) = true;
    return 0;
}

} // namespace

CFontCache::CFontCache() : m_hDC(CreateCompatibleDC(nullptr)) {}

CFontCache::~CFontCache() {
    if (m_hOldFont)
        SelectObject(m_hDC, m_hOldFont);
    for (auto& entry : m_mapFonts)
        DeleteObject(entry.second->hFont);
    DeleteDC(m_hDC);
}

bool CFontCache::HasFamily(const std::wstring& strFamily) {
    auto it = m_mapHasFamily.find(strFamily);
    if (it != m_mapHasFamily.end())
        return it->second;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, strFamily.c_str(), LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(m_hDC, &lf, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    m_mapHasFamily[strFamily] = found;
    return found;
}

std::wstring CFontCache::PickFamily(const std::wstring& strList) {
    auto it = m_mapPicked.find(strList);
    if (it != m_mapPicked.end())
        return it->second;
    std::wstring picked;
    size_t pos = 0;
    while (picked.empty() && pos <= strList.size()) {
        size_t comma = strList.find(L',', pos);
        if (comma == std::wstring::npos)
            comma = strList.size();
        std::wstring name = Trim(strList.substr(pos, comma - pos));
        pos = comma + 1;
        std::wstring lower = name;
        for (wchar_t& c : lower)
            c = static_cast<wchar_t>(towlower(c));
        for (const struGenericFamily& generic : kGenericFamilies)
            if (lower == generic.szName)
                name = PickFamily(generic.szFamilies);
        if (!name.empty() && HasFamily(name))
            picked = name;
    }
    if (picked.empty())
        picked = L"Tahoma";
    m_mapPicked[strList] = picked;
    return picked;
}

struFont& CFontCache::Get(const struComputedStyle& style) {
    std::wstring key = style.strFontFamily + L"|" + std::to_wstring(style.nFontSize) + L"|" +
                       std::to_wstring(style.nFontWeight) + (style.bItalic ? L"|i" : L"|n");
    auto it = m_mapFonts.find(key);
    if (it != m_mapFonts.end())
        return *it->second;
    auto font = std::make_unique<struFont>();
    std::wstring family = PickFamily(style.strFontFamily);
    font->hFont = CreateFontW(-style.nFontSize, 0, 0, 0, style.nFontWeight, style.bItalic, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, family.c_str());
    HGDIOBJ old = SelectObject(m_hDC, font->hFont);
    if (!m_hOldFont)
        m_hOldFont = old;
    TEXTMETRICW tm{};
    GetTextMetricsW(m_hDC, &tm);
    font->nAscent = tm.tmAscent;
    font->nDescent = tm.tmDescent;
    struFont& result = *font;
    m_mapFonts[key] = std::move(font);
    return result;
}

size_t CFontCache::Bytes() const {
    size_t nBytes = 0;
    for (const auto& entry : m_mapFonts) {
        nBytes += sizeof entry.second->widthBlocks;
        for (const auto& block : entry.second->widthBlocks)
            nBytes += block ? kWidthBlockSize * sizeof(short) : 0;
    }
    return nBytes;
}

int CFontCache::CharWidth(struFont& font, wchar_t c) {
    unsigned nUnit = static_cast<unsigned short>(c);
    std::unique_ptr<short[]>& block = font.widthBlocks[nUnit / kWidthBlockSize];
    if (!block) {
        block.reset(new short[kWidthBlockSize]);
        std::fill_n(block.get(), kWidthBlockSize, static_cast<short>(-1));
    }
    short& width = block[nUnit % kWidthBlockSize];
    if (width < 0) {
        // Measured as a string, so GDI's font linking answers for characters
        // the font itself lacks.
        SelectObject(m_hDC, font.hFont);
        SIZE size{};
        GetTextExtentPoint32W(m_hDC, &c, 1, &size);
        width = static_cast<short>(size.cx);
    }
    return width;
}

int CFontCache::TextWidth(struFont& font, const wchar_t* pText, size_t nLen) {
    int width = 0;
    for (size_t i = 0; i < nLen; ++i)
        width += CharWidth(font, pText[i]);
    return width;
}
