// CImageCache: the decoded images of one engine window by URL. The bytes
// come through the window's resource fetch (the host's content loader
// first), the Windows Imaging Component decodes them (PNG, BMP, ICO, JPEG
// and whatever else the system's codecs read) into a premultiplied 32-bit
// DIB that paints with AlphaBlend. A URL that cannot be read or decoded is
// remembered as an empty image: it takes no room and paints nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

struct struImage {
    HBITMAP hBitmap = nullptr; // null: unreadable
    int nWidth = 0;
    int nHeight = 0;
};

class CImageCache {
public:
    using FetchFn = std::function<bool(const std::wstring& strUrl, std::string& bytes)>;

    explicit CImageCache(FetchFn fnFetch) : m_fnFetch(std::move(fnFetch)) {}
    ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    const struImage& Get(const std::wstring& strUrl);
    // Decodes image file bytes; false (and no bitmap) when they are not an image.
    static bool Decode(const std::string& bytes, struImage& image);
    static void Paint(HDC hdc, const struImage& image, const RECT& rcDest);
    size_t Count() const { return m_mapImages.size(); }
    // The decoded pixels kept (4 bytes a pixel).
    size_t Bytes() const;

private:
    FetchFn m_fnFetch;
    std::map<std::wstring, struImage> m_mapImages;
};
