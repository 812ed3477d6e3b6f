// CImageCache; see ImageCache.h.
#include "engine/ImageCache.h"

#include <wincodec.h>

#include <cstring>

namespace {

// Releases a COM interface at the end of the scope.
template <typename T> struct struComRef {
    T* p = nullptr;
    ~struComRef() {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() { return p; }
};

// The pixels of a decoded frame as premultiplied BGRA in a top-down DIB.
HBITMAP CopyToBitmap(IWICBitmapSource* source, UINT width, UINT height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    UINT stride = width * 4;
    if (FAILED(source->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace

CImageCache::~CImageCache() {
    for (auto& entry : m_mapImages)
        if (entry.second.hBitmap)
            DeleteObject(entry.second.hBitmap);
}

size_t CImageCache::Bytes() const {
    size_t nBytes = 0;
    for (const auto& entry : m_mapImages)
        nBytes += size_t(entry.second.nWidth) * size_t(entry.second.nHeight) * 4;
    return nBytes;
}

const struImage& CImageCache::Get(const std::wstring& strUrl) {
    auto it = m_mapImages.find(strUrl);
    if (it != m_mapImages.end())
        return it->second;
    struImage& image = m_mapImages[strUrl];
    std::string bytes;
    if (m_fnFetch && m_fnFetch(strUrl, bytes))
        Decode(bytes, image);
    return image;
}

bool CImageCache::Decode(const std::string& bytes, struImage& image) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return false;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    {
        struComRef<IWICImagingFactory> factory;
        struComRef<IWICStream> stream;
        struComRef<IWICBitmapDecoder> decoder;
        struComRef<IWICBitmapFrameDecode> frame;
        struComRef<IWICFormatConverter> converter;
        UINT width = 0, height = 0;
        ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
             SUCCEEDED(factory->CreateStream(&stream)) &&
             SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                                    static_cast<DWORD>(bytes.size()))) &&
             SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                        &decoder)) &&
             SUCCEEDED(decoder->GetFrame(0, &frame)) &&
             SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
             SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                             nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
             SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0 && width <= 16384 &&
             height <= 16384;
        if (ok) {
            image.hBitmap = CopyToBitmap(converter.p, width, height);
            ok = image.hBitmap != nullptr;
            image.nWidth = ok ? static_cast<int>(width) : 0;
            image.nHeight = ok ? static_cast<int>(height) : 0;
        }
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}

void CImageCache::Paint(HDC hdc, const struImage& image, const RECT& rcDest) {
    if (!image.hBitmap || rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top)
        return;
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, image.hBitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hdc, rcDest.left, rcDest.top, rcDest.right - rcDest.left, rcDest.bottom - rcDest.top, memory,
               0, 0, image.nWidth, image.nHeight, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
}
