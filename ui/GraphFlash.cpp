// CGraphFlash; see GraphFlash.h.
#include "ui/GraphFlash.h"

#include "core/ScriptMapInt.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "engine/ScriptValue.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdarg>
#include <cwchar>

std::wstring CGraphFlash::MapText(const CScriptValue& map, const wchar_t* szKey,
                                  const std::wstring& strDefault) {
    if (!map.IsMap() || !map.HasKey(szKey))
        return strDefault;
    const CScriptValue& value = map.GetItem(szKey);
    if (value.IsString())
        return value.GetString();
    if (value.IsInt())
        return FormatInt(value.GetInt());
    if (value.IsFloat())
        return value.ToString();
    return strDefault;
}

int CGraphFlash::MapInt(const CScriptValue& map, const wchar_t* szKey, int nDefault) {
    return ScriptMapInt(map, szKey, nDefault);
}

std::wstring CGraphFlash::RowField(const std::vector<std::wstring>& row, size_t i) {
    return i < row.size() ? row[i] : std::wstring();
}

int CGraphFlash::RowInt(const std::vector<std::wstring>& row, size_t i) {
    return i < row.size() ? TextToInt(row[i]) : 0;
}

std::wstring CGraphFlash::FormatInt(int n) {
    return Format(L"%d", n);
}

std::wstring CGraphFlash::FormatDecimals(double dValue, int nDecimals) {
    if (nDecimals <= 0)
        return FormatInt(static_cast<int>(dValue));
    // More decimals than a double holds would only print noise.
    const int kMaxDecimals = 15;
    return Format(L"%.*f", nDecimals < kMaxDecimals ? nDecimals : kMaxDecimals, dValue);
}

std::wstring CGraphFlash::Format(const wchar_t* szFormat, ...) {
    // vswprintf answers -1 when the text does not fit: grow and try again.
    for (size_t size = 256; size <= 65536; size *= 4) {
        std::wstring buffer(size, L'\0');
        va_list args;
        va_start(args, szFormat);
        int n = vswprintf(&buffer[0], size, szFormat, args);
        va_end(args);
        if (n >= 0)
            return buffer.substr(0, static_cast<size_t>(n));
    }
    return std::wstring();
}

tinyxml2::XMLElement* CGraphFlash::NewRoot(tinyxml2::XMLDocument& doc, const char* szName,
                                           std::initializer_list<std::vector<GraphAttribute>> attrs) {
    tinyxml2::XMLElement* pRoot = doc.NewElement(szName);
    doc.InsertEndChild(pRoot);
    for (const std::vector<GraphAttribute>& list : attrs)
        SetAttributes(pRoot, list);
    return pRoot;
}

std::vector<GraphAttribute> CGraphFlash::PlainChartFrame(const std::wstring& strCaption,
                                                         const wchar_t* szShowValues,
                                                         const wchar_t* szNumDivLines) {
    return {{"caption", strCaption},
            {"animation", L"1"},
            {"showValues", szShowValues},
            {"bgColor", L"0"},
            {"bgAlpha", L"0"},
            {"showBorder", L"0"},
            {"numDivLines", szNumDivLines},
            {"showCanvasBg", L"0"},
            {"showCanvasBase", L"0"},
            {"canvasBaseDepth", L"0"},
            {"chartLeftMargin", L"4"},
            {"chartRightMargin", L"4"},
            {"chartTopMargin", L"4"},
            {"chartBottomMargin", L"4"}};
}

void CGraphFlash::SetAttributes(tinyxml2::XMLElement* pElement, const std::vector<GraphAttribute>& attrs) {
    for (const GraphAttribute& attr : attrs)
        SetAttribute(pElement, attr.first, attr.second);
}

void CGraphFlash::SetAttribute(tinyxml2::XMLElement* pElement, const char* szName,
                               const std::wstring& strValue) {
    pElement->SetAttribute(szName, WideToCodePage(strValue, CP_UTF8).c_str());
}

std::wstring CGraphFlash::PrintDocument(tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return CodePageToWide(std::string(printer.CStr()), CP_UTF8);
}
