// The engine's chart element: <chart kind="..."> draws a chart from the XML
// text in its value (the attribute "value", set by element.setValue, or its
// text). The XML is what the program's chart writers produce: a gauge root
// "halvora" (caption, sex, weight, height), or a root "chart" with "set"
// children (a pie) or with "categories" and "dataset" children (lines). The
// kinds "gauge", "pie", "trend" and "line" choose the drawing; without the
// attribute the kind follows from the XML. engine/README.md ("Charts") says
// how each kind reads its XML and where it draws.
//
// Painted on the element's window thread inside the engine's paint; it keeps
// nothing between paints.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

enum ChartKind { CHART_NONE, CHART_GAUGE, CHART_PIE, CHART_TREND, CHART_LINE };

// Draws the chart of element he into rc (the element's box in the DC).
void PaintChart(HDC hdc, const RECT& rc, const HELEMENT& he);

// The kind the element draws: its "kind" attribute, or the XML's shape
// (CHART_NONE when the XML cannot be read).
ChartKind GetChartKind(const HELEMENT& he);
// The part of a chart's box the plot takes: 8 pixels in from each side,
// below the 20-pixel caption band and above the 18-pixel label band.
RECT GetChartPlotRect(const RECT& rc);
// The colour of series (or pie slice) n: a fixed palette of six, repeated.
COLORREF GetChartPaletteColor(int n);
