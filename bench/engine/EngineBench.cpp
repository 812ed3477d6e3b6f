// engine_bench: the page engine on a table of 500 rows x 4 cells of text
// (2,000 cells) in a window of 800 x 600:
//   (a) load: parse the page, read its style sheet, build its tree;
//   (b) full layout: cascade and lay out the whole page;
//   (c) one-cell relayout: after one cell's text changes;
//   (d) 500 rows appended through the DOM, then the layout;
//   (e) full-window paint (double-buffered) of the 1,000-row page.
// Prints one "name: value" line per figure (milliseconds, best of a few
// runs so a busy machine disturbs the figures less).
#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/nimboUI.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

const int kRows = 500;
const int kRuns = 5;

LRESULT CALLBACK BenchProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BOOL handled = FALSE;
    LRESULT result = SciterProcND(hWnd, msg, wParam, lParam, &handled);
    return handled ? result : DefWindowProcW(hWnd, msg, wParam, lParam);
}

HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BenchProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NimboBench";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowExW(0, L"NimboBench", L"engine bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return hWnd;
}

std::string CellText(int row, int col) {
    return "row " + std::to_string(row) + " cell " + std::to_string(col) + " \xe6\x95\xb0\xe6\x8d\xae value";
}

std::string BenchPage() {
    std::string html =
        "<html><head><style>"
        "table { width: 100%; border-spacing: 0 } td { padding: 2px 4px; border-bottom: 1px solid "
        "#dddddd } tr.odd td { background-color: #f4f4f4 } .num { text-align: right }"
        "</style></head><body><table id=t>";
    for (int r = 0; r < kRows; ++r) {
        html += r % 2 ? "<tr class=odd>" : "<tr>";
        for (int c = 0; c < 4; ++c)
            html += std::string(c == 3 ? "<td class=num>" : "<td>") + CellText(r, c) + "</td>";
        html += "</tr>";
    }
    return html + "</table></body></html>";
}

double Milliseconds(const std::function<void()>& fn) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    fn();
    QueryPerformanceCounter(&b);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

double Best(const std::function<void()>& prepare, const std::function<void()>& fn) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        best = std::min(best, Milliseconds(fn));
    }
    return best;
}

// A query of a box lays the page out first when it is dirty.
void LayOut(HWND hWnd) {
    RECT rc;
    SciterGetElementLocation(SciterGetRootElement(hWnd), &rc);
}

} // namespace

int main() {
    HWND hWnd = MakeWindow();
    if (!hWnd) {
        std::printf("error: no window (run under a display)\n");
        return 1;
    }
    std::string page = BenchPage();
    auto load = [&] {
        SciterLoadHtml(hWnd, reinterpret_cast<const BYTE*>(page.data()), static_cast<UINT>(page.size()),
                       L"file://C:/bench/page.htm");
    };
    double loadMs = Best([] {}, load);
    double layoutMs = Best([&] { load(); }, [&] { LayOut(hWnd); });
    int elements = 0;
    for (HELEMENT row : SciterSelectElements(SciterGetRootElement(hWnd), L"tr"))
        elements += 1 + static_cast<int>(row->GetChildren().size());

    HELEMENT cell = SciterSelectElements(SciterGetRootElement(hWnd), L"td")[kRows * 2 + 1];
    int change = 0;
    double relayoutMs = Best(
        [&] {
            LayOut(hWnd);
            std::shared_ptr<CDomDocument> doc = cell->GetDocument();
            cell->RemoveChildren();
            HELEMENT text = doc->CreateElement(L"#text");
            text->SetOwnText(L"changed text number " + std::to_wstring(++change));
            cell->AppendChild(text);
            SciterUpdateElement(cell);
        },
        [&] { LayOut(hWnd); });

    HELEMENT table = SciterSelectElement(SciterGetRootElement(hWnd), L"#t");
    std::shared_ptr<CDomDocument> doc = table->GetDocument();
    double appendMs = Milliseconds([&] {
        for (int r = 0; r < kRows; ++r) {
            HELEMENT tr = doc->CreateElement(L"tr");
            for (int c = 0; c < 4; ++c) {
                HELEMENT td = doc->CreateElement(L"td");
                HELEMENT text = doc->CreateElement(L"#text");
                text->SetOwnText(L"appended " + std::to_wstring(r) + L"/" + std::to_wstring(c));
                td->AppendChild(text);
                tr->AppendChild(td);
            }
            table->AppendChild(tr);
            SciterUpdateElement(tr);
        }
    });
    double appendLayoutMs = Milliseconds([&] { LayOut(hWnd); });
    double paintMs = Best([&] { InvalidateRect(hWnd, nullptr, FALSE); }, [&] { UpdateWindow(hWnd); });

    std::printf("elements: %d\n", elements);
    std::printf("load_ms: %.2f\n", loadMs);
    std::printf("full_layout_ms: %.2f\n", layoutMs);
    std::printf("one_cell_relayout_ms: %.2f\n", relayoutMs);
    std::printf("append_500_rows_ms: %.2f\n", appendMs);
    std::printf("layout_after_append_ms: %.2f\n", appendLayoutMs);
    std::printf("full_window_paint_ms: %.2f\n", paintMs);
    DestroyWindow(hWnd);
    return 0;
}
