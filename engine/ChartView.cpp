// The chart element; see ChartView.h. The XML is parsed with TinyXML-2 at
// each paint (the texts are small) into a plain chart record, which the four
// painters draw with GDI.
#include "engine/ChartView.h"

#include "engine/DomElement.h"
#include "engine/EngineWindow.h"
#include "engine/TextCodec.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kSideMargin = 8;
const int kCaptionBand = 20;
const int kLabelBand = 18;
const int kMarkerHalf = 3;
const int kLineWidth = 2;
const int kSwatch = 10;
const COLORREF kTextColor = RGB(0x33, 0x33, 0x33);
const COLORREF kEmptyPieColor = RGB(0xDD, 0xDD, 0xDD);
const COLORREF kMarkerColor = RGB(0x00, 0x00, 0x00);
const COLORREF kPalette[] = {RGB(0x33, 0x66, 0xCC), RGB(0xFF, 0x99, 0x00), RGB(0x33, 0x99, 0x33),
                             RGB(0xCC, 0x33, 0x33), RGB(0x99, 0x66, 0xCC), RGB(0x00, 0x99, 0x99)};

// The gauge's body-mass-index scale and its bands (the usual Chinese limits).
const double kGaugeLow = 10.0;
const double kGaugeHigh = 40.0;
const struct {
    double dFrom;
    COLORREF cr;
} kGaugeBands[] = {{10.0, RGB(0x33, 0x99, 0xFF)},
                   {18.5, RGB(0x33, 0xCC, 0x66)},
                   {24.0, RGB(0xFF, 0x99, 0x33)},
                   {28.0, RGB(0xEE, 0x33, 0x33)}};

struct struSeries {
    std::wstring strName;
    COLORREF cr = 0;
    std::vector<double> vecValues;
    std::vector<std::wstring> vecLabels;
};

struct struChart {
    ChartKind eKind = CHART_NONE;
    std::wstring strCaption;
    bool bShowValues = false;
    bool bShowLegend = false;
    std::wstring strSuffix;
    std::vector<std::wstring> vecCategories;
    std::vector<struSeries> vecSeries;
    bool bHasAxis = false;
    double dAxisMin = 0;
    double dAxisMax = 0;
    // The gauge.
    double dWeight = 0;
    double dHeight = 0;
};

std::wstring Attr(const tinyxml2::XMLElement* p, const char* szName) {
    const char* sz = p->Attribute(szName);
    return sz ? CTextCodec::FromCesu8(sz) : std::wstring();
}

double AttrNumber(const tinyxml2::XMLElement* p, const char* szName) {
    const char* sz = p->Attribute(szName);
    return sz ? atof(sz) : 0.0;
}

bool ParseHexColor(const std::wstring& strHex, COLORREF& cr) {
    if (strHex.size() != 6)
        return false;
    wchar_t* end = nullptr;
    unsigned long v = wcstoul(strHex.c_str(), &end, 16);
    if (*end)
        return false;
    cr = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// "%25" in a suffix is the writers' escaped percent sign.
std::wstring DecodeSuffix(std::wstring str) {
    for (size_t at; (at = str.find(L"%25")) != std::wstring::npos;)
        str.replace(at, 3, L"%");
    return str;
}

std::wstring ChartXml(const HELEMENT& he) {
    return he->HasAttribute(L"value") ? he->GetAttribute(L"value") : he->GetText();
}

ChartKind KindOfXml(const tinyxml2::XMLElement* pRoot) {
    if (!pRoot)
        return CHART_NONE;
    if (strcmp(pRoot->Name(), "halvora") == 0)
        return CHART_GAUGE;
    if (pRoot->FirstChildElement("set"))
        return CHART_PIE;
    int nDatasets = 0;
    for (auto* p = pRoot->FirstChildElement("dataset"); p; p = p->NextSiblingElement("dataset"))
        ++nDatasets;
    return nDatasets > 1 ? CHART_TREND : CHART_LINE;
}

ChartKind KindOfAttribute(const std::wstring& strKind) {
    static const struct {
        const wchar_t* szName;
        ChartKind eKind;
    } kKinds[] = {
        {L"gauge", CHART_GAUGE}, {L"pie", CHART_PIE}, {L"trend", CHART_TREND}, {L"line", CHART_LINE}};
    for (const auto& kind : kKinds)
        if (strKind == kind.szName)
            return kind.eKind;
    return CHART_NONE;
}

struSeries ReadSets(const tinyxml2::XMLElement* pParent, COLORREF cr) {
    struSeries series;
    series.strName = Attr(pParent, "seriesName");
    series.cr = cr;
    for (auto* p = pParent->FirstChildElement("set"); p; p = p->NextSiblingElement("set")) {
        series.vecValues.push_back(AttrNumber(p, "value"));
        series.vecLabels.push_back(Attr(p, "label"));
    }
    return series;
}

void ReadLines(const tinyxml2::XMLElement* pRoot, struChart& chart) {
    if (auto* pCategories = pRoot->FirstChildElement("categories"))
        for (auto* p = pCategories->FirstChildElement("category"); p; p = p->NextSiblingElement("category"))
            chart.vecCategories.push_back(Attr(p, "label"));
    COLORREF crLine;
    bool bLineColor = ParseHexColor(Attr(pRoot, "lineColor"), crLine);
    int n = 0;
    for (auto* p = pRoot->FirstChildElement("dataset"); p; p = p->NextSiblingElement("dataset"), ++n)
        chart.vecSeries.push_back(ReadSets(p, n == 0 && bLineColor ? crLine : GetChartPaletteColor(n)));
    chart.bHasAxis = pRoot->Attribute("yAxisMinValue") && pRoot->Attribute("yAxisMaxValue");
    chart.dAxisMin = AttrNumber(pRoot, "yAxisMinValue");
    chart.dAxisMax = AttrNumber(pRoot, "yAxisMaxValue");
}

bool ReadChart(const HELEMENT& he, struChart& chart) {
    tinyxml2::XMLDocument doc;
    std::string xml = CTextCodec::ToCesu8(ChartXml(he));
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* pRoot = doc.RootElement();
    chart.eKind = he->HasAttribute(L"kind") ? KindOfAttribute(he->GetAttribute(L"kind")) : KindOfXml(pRoot);
    if (chart.eKind == CHART_NONE || !pRoot)
        return false;
    chart.strCaption = Attr(pRoot, "caption");
    chart.bShowValues = Attr(pRoot, "showValues") == L"1";
    chart.bShowLegend = Attr(pRoot, "showLegend") == L"1";
    chart.strSuffix = DecodeSuffix(Attr(pRoot, "numberSuffix"));
    if (chart.eKind == CHART_GAUGE) {
        chart.dWeight = AttrNumber(pRoot, "weight");
        chart.dHeight = AttrNumber(pRoot, "height");
    } else if (chart.eKind == CHART_PIE) {
        chart.vecSeries.push_back(ReadSets(pRoot, kPalette[0]));
    } else {
        ReadLines(pRoot, chart);
    }
    return true;
}

// --- drawing helpers ---

void FillBox(HDC hdc, const RECT& rc, COLORREF cr) {
    HBRUSH brush = CreateSolidBrush(cr);
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

void DrawTextIn(HDC hdc, const std::wstring& strText, RECT rc, UINT nFormat) {
    SetTextColor(hdc, kTextColor);
    DrawTextW(hdc, strText.c_str(), static_cast<int>(strText.size()), &rc,
              nFormat | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

std::wstring FormatNumber(double d) {
    wchar_t text[64];
    if (std::fabs(d - std::round(d)) < 1e-9)
        swprintf(text, 64, L"%.0f", d);
    else
        swprintf(text, 64, L"%g", d);
    return text;
}

// The caption at the left of the caption band, the legend at its right.
void PaintCaptionAndLegend(HDC hdc, const RECT& rc, const struChart& chart) {
    RECT band = {rc.left + kSideMargin, rc.top, rc.right - kSideMargin, rc.top + kCaptionBand};
    DrawTextIn(hdc, chart.strCaption, band, DT_LEFT | DT_VCENTER);
    if (!chart.bShowLegend)
        return;
    int x = band.right;
    for (auto series = chart.vecSeries.rbegin(); series != chart.vecSeries.rend(); ++series) {
        SIZE size{};
        GetTextExtentPoint32W(hdc, series->strName.c_str(), static_cast<int>(series->strName.size()), &size);
        RECT text = {x - size.cx, band.top, x, band.bottom};
        DrawTextIn(hdc, series->strName, text, DT_LEFT | DT_VCENTER);
        int top = band.top + (kCaptionBand - kSwatch) / 2;
        RECT swatch = {text.left - kSwatch - 3, top, text.left - 3, top + kSwatch};
        FillBox(hdc, swatch, series->cr);
        x = swatch.left - 8;
    }
}

void PaintGauge(HDC hdc, const RECT& rc, const struChart& chart) {
    RECT plot = GetChartPlotRect(rc);
    int width = plot.right - plot.left;
    int height = plot.bottom - plot.top;
    auto xOf = [&](double dBmi) {
        double t = (std::min(std::max(dBmi, kGaugeLow), kGaugeHigh) - kGaugeLow) / (kGaugeHigh - kGaugeLow);
        return plot.left + static_cast<int>(std::lround(t * width));
    };
    RECT bar = {plot.left, plot.top + height / 3, plot.right, plot.bottom - height / 3};
    const int nBands = static_cast<int>(sizeof kGaugeBands / sizeof kGaugeBands[0]);
    for (int i = 0; i < nBands; ++i) {
        RECT band = bar;
        band.left = xOf(kGaugeBands[i].dFrom);
        band.right = i + 1 < nBands ? xOf(kGaugeBands[i + 1].dFrom) : plot.right;
        FillBox(hdc, band, kGaugeBands[i].cr);
    }
    double dMetres = chart.dHeight / 100.0;
    double dBmi = dMetres > 0 ? chart.dWeight / (dMetres * dMetres) : 0;
    int x = xOf(dBmi);
    RECT marker = {x - 1, plot.top, x + 2, plot.bottom};
    FillBox(hdc, marker, kMarkerColor);
    RECT band = {rc.left, rc.top, rc.right, rc.top + kCaptionBand};
    DrawTextIn(hdc, chart.strCaption, band, DT_CENTER | DT_VCENTER);
    wchar_t text[64];
    swprintf(text, 64, L"BMI %.1f", dBmi);
    RECT label = {rc.left, plot.bottom, rc.right, rc.bottom};
    DrawTextIn(hdc, text, label, DT_CENTER | DT_VCENTER);
}

void PaintPie(HDC hdc, const RECT& rc, const struChart& chart) {
    RECT plot = GetChartPlotRect(rc);
    int diameter = std::min(plot.right - plot.left, plot.bottom - plot.top);
    int cx = plot.left + diameter / 2;
    int cy = plot.top + (plot.bottom - plot.top) / 2;
    int r = diameter / 2;
    const struSeries& slices = chart.vecSeries[0];
    double dSum = 0;
    for (double d : slices.vecValues)
        dSum += std::max(d, 0.0);
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    if (dSum <= 0) {
        HBRUSH brush = CreateSolidBrush(kEmptyPieColor);
        HGDIOBJ old = SelectObject(hdc, brush);
        Ellipse(hdc, cx - r, cy - r, cx + r + 1, cy + r + 1);
        SelectObject(hdc, old);
        DeleteObject(brush);
    }
    // Slices run clockwise from twelve o'clock, in set order.
    const double kPi = 3.14159265358979323846;
    double dStart = 0;
    for (size_t i = 0; dSum > 0 && i < slices.vecValues.size(); ++i) {
        double dSweep = std::max(slices.vecValues[i], 0.0) / dSum * 2 * kPi;
        if (dSweep <= 0)
            continue;
        HBRUSH brush = CreateSolidBrush(GetChartPaletteColor(static_cast<int>(i)));
        HGDIOBJ old = SelectObject(hdc, brush);
        auto px = [&](double a) { return cx + static_cast<int>(std::lround(std::sin(a) * r * 2)); };
        auto py = [&](double a) { return cy - static_cast<int>(std::lround(std::cos(a) * r * 2)); };
        if (dSweep >= 2 * kPi - 1e-9)
            Ellipse(hdc, cx - r, cy - r, cx + r + 1, cy + r + 1);
        else // Pie draws counter-clockwise from its first point: start at the slice's end.
            Pie(hdc, cx - r, cy - r, cx + r + 1, cy + r + 1, px(dStart + dSweep), py(dStart + dSweep),
                px(dStart), py(dStart));
        SelectObject(hdc, old);
        DeleteObject(brush);
        dStart += dSweep;
    }
    SelectObject(hdc, oldPen);
    RECT band = {rc.left + kSideMargin, rc.top, rc.right - kSideMargin, rc.top + kCaptionBand};
    DrawTextIn(hdc, chart.strCaption, band, DT_LEFT | DT_VCENTER);
    // The legend: a swatch, the label and the share beside the pie.
    int y = plot.top;
    for (size_t i = 0; i < slices.vecValues.size() && y + 16 <= plot.bottom; ++i, y += 16) {
        RECT swatch = {plot.left + diameter + 8, y + 3, plot.left + diameter + 8 + kSwatch, y + 3 + kSwatch};
        FillBox(hdc, swatch, GetChartPaletteColor(static_cast<int>(i)));
        RECT text = {swatch.right + 4, y, plot.right, y + 16};
        DrawTextIn(hdc, slices.vecLabels[i] + L" " + FormatNumber(slices.vecValues[i]) + chart.strSuffix,
                   text, DT_LEFT | DT_VCENTER);
    }
}

void PaintLines(HDC hdc, const RECT& rc, const struChart& chart) {
    RECT plot = GetChartPlotRect(rc);
    size_t nPoints = 0;
    double dMin = chart.dAxisMin;
    double dMax = chart.dAxisMax;
    bool bFirst = !chart.bHasAxis;
    for (const struSeries& series : chart.vecSeries) {
        nPoints = std::max(nPoints, series.vecValues.size());
        for (double d : series.vecValues) {
            dMin = bFirst ? d : std::min(dMin, d);
            dMax = bFirst ? d : std::max(dMax, d);
            bFirst = false;
        }
    }
    if (dMax <= dMin)
        dMax = dMin + 1;
    int width = plot.right - plot.left;
    int height = plot.bottom - plot.top;
    auto xOf = [&](size_t i) {
        return plot.left + static_cast<int>((2 * i + 1) * width / (2 * std::max<size_t>(nPoints, 1)));
    };
    auto yOf = [&](double d) {
        return plot.bottom - static_cast<int>(std::lround((d - dMin) / (dMax - dMin) * height));
    };
    for (const struSeries& series : chart.vecSeries) {
        HPEN pen = CreatePen(PS_SOLID, kLineWidth, series.cr);
        HGDIOBJ old = SelectObject(hdc, pen);
        for (size_t i = 0; i < series.vecValues.size(); ++i) {
            int x = xOf(i);
            int y = yOf(series.vecValues[i]);
            if (i == 0)
                MoveToEx(hdc, x, y, nullptr);
            else
                LineTo(hdc, x, y);
        }
        SelectObject(hdc, old);
        DeleteObject(pen);
        for (size_t i = 0; i < series.vecValues.size(); ++i) {
            int x = xOf(i);
            int y = yOf(series.vecValues[i]);
            RECT marker = {x - kMarkerHalf, y - kMarkerHalf, x + kMarkerHalf + 1, y + kMarkerHalf + 1};
            FillBox(hdc, marker, series.cr);
            if (chart.bShowValues) {
                RECT text = {x - 30, y - kMarkerHalf - 16, x + 30, y - kMarkerHalf};
                DrawTextIn(hdc, FormatNumber(series.vecValues[i]), text, DT_CENTER | DT_BOTTOM);
            }
        }
    }
    // Under each point its category's label, else the first series' label.
    int slot = nPoints ? width / static_cast<int>(nPoints) : width;
    for (size_t i = 0; i < nPoints; ++i) {
        std::wstring label = i < chart.vecCategories.size() ? chart.vecCategories[i] : std::wstring();
        if (label.empty() && !chart.vecSeries.empty() && i < chart.vecSeries[0].vecLabels.size())
            label = chart.vecSeries[0].vecLabels[i];
        RECT text = {xOf(i) - slot / 2, plot.bottom + 2, xOf(i) + slot / 2, rc.bottom};
        DrawTextIn(hdc, label, text, DT_CENTER | DT_VCENTER);
    }
    PaintCaptionAndLegend(hdc, rc, chart);
}

} // namespace

RECT GetChartPlotRect(const RECT& rc) {
    return RECT{rc.left + kSideMargin, rc.top + kCaptionBand, rc.right - kSideMargin, rc.bottom - kLabelBand};
}

COLORREF GetChartPaletteColor(int n) {
    const int nColors = static_cast<int>(sizeof kPalette / sizeof kPalette[0]);
    return kPalette[((n % nColors) + nColors) % nColors];
}

ChartKind GetChartKind(const HELEMENT& he) {
    struChart chart;
    return he && ReadChart(he, chart) ? chart.eKind : CHART_NONE;
}

void PaintChart(HDC hdc, const RECT& rc, const HELEMENT& he) {
    struChart chart;
    if (!he || rc.right <= rc.left || rc.bottom <= rc.top || !ReadChart(he, chart))
        return;
    int saved = SaveDC(hdc);
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    if (chart.eKind == CHART_GAUGE)
        PaintGauge(hdc, rc, chart);
    else if (chart.eKind == CHART_PIE)
        PaintPie(hdc, rc, chart);
    else
        PaintLines(hdc, rc, chart);
    RestoreDC(hdc, saved);
}
