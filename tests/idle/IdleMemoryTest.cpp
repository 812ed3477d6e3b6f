// What a page window's engine keeps while nothing happens: no back buffer
// once the window is hidden or has stopped painting (the idle program's
// main frame and every hidden window of it would otherwise hold their
// pixels twice), a window that paints again still shows its page, a font
// keeps only the widths of the characters measured, the documents of a
// thread share its built-ins and the page API's code, a page's load leaves
// its script heap compacted (a load sizes objects for its peak), and a quiet
// window has its scripts' garbage collected.
#include "tests/common/PumpMessages.h"
#include "tests/engine/EngineHost.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 300, kHeight = 200;
const DWORD kWaitLimitMs = 10000;

const char* const kRedPage = "<html><body style='margin:0'>"
                             "<div style='width:300px;height:200px;background-color:#ff0000'></div>"
                             "</body></html>";
const char* const kBluePage = "<html><body style='margin:0'>"
                              "<div style='width:300px;height:200px;background-color:#0000ff'></div>"
                              "</body></html>";

struNimboMemoryUse MemoryUseOf(HWND hWnd) {
    struNimboMemoryUse use;
    SciterGetMemoryUse(hWnd, &use);
    return use;
}

// Pumps the window's messages until the condition holds or the limit passes.
bool PumpUntil(const std::function<bool()>& condition) {
    ULONGLONG nEnd = GetTickCount64() + kWaitLimitMs;
    while (!condition()) {
        if (GetTickCount64() > nEnd)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpMessages();
    }
    return true;
}

void ShowAndPaint(HWND hWnd) {
    ShowWindow(hWnd, SW_SHOW);
    InvalidateRect(hWnd, nullptr, FALSE);
    UpdateWindow(hWnd);
}

COLORREF PixelOf(HWND hWnd, int x, int y) {
    HDC hdc = GetDC(hWnd);
    COLORREF color = GetPixel(hdc, x, y);
    ReleaseDC(hWnd, hdc);
    return color;
}

TEST(IdleMemoryTest, AHiddenWindowHoldsNoBackBuffer) {
    CEngineHost host(true, kWidth, kHeight);
    ASSERT_TRUE(host.LoadHtml(kRedPage));
    ShowAndPaint(host.m_hWnd);
    ASSERT_EQ(MemoryUseOf(host.m_hWnd).nBackBufferBytes, size_t(kWidth) * kHeight * 4) << "painted";

    ShowWindow(host.m_hWnd, SW_HIDE);
    EXPECT_EQ(MemoryUseOf(host.m_hWnd).nBackBufferBytes, 0u);
}

TEST(IdleMemoryTest, AWindowThatStopsPaintingLetsItsBackBufferGoAndStillPaintsItsPage) {
    CEngineHost host(true, kWidth, kHeight);
    ASSERT_TRUE(host.LoadHtml(kRedPage));
    ShowAndPaint(host.m_hWnd);
    ASSERT_GT(MemoryUseOf(host.m_hWnd).nBackBufferBytes, 0u);

    EXPECT_TRUE(PumpUntil([&] { return MemoryUseOf(host.m_hWnd).nBackBufferBytes == 0; }))
        << "the back buffer of a window that stopped painting is still held";

    // The next paint makes a buffer again and shows the page.
    ASSERT_TRUE(host.LoadHtml(kBluePage));
    ShowAndPaint(host.m_hWnd);
    EXPECT_GT(MemoryUseOf(host.m_hWnd).nBackBufferBytes, 0u);
    EXPECT_EQ(PixelOf(host.m_hWnd, 10, 10), RGB(0, 0, 255));
}

// A font keeps the widths of the characters its window measured, not a
// table of every character.
TEST(IdleMemoryTest, AFontKeepsOnlyTheWidthsOfTheTextItMeasured) {
    CEngineHost host(true, kWidth, kHeight);
    ASSERT_TRUE(host.LoadHtml("<html><body><p style='font-size:12px'>Hello, 世界</p>"
                              "<p style='font-size:14px;font-weight:bold'>0123456789</p></body></html>"));
    ShowAndPaint(host.m_hWnd);
    struNimboMemoryUse use = MemoryUseOf(host.m_hWnd);
    ASSERT_GE(use.nFonts, 2u);
    // Per font: the block index, and a block for the Latin text and one for the CJK.
    EXPECT_LE(use.nFontBytes, use.nFonts * (2048 + 2 * 512)) << use.nFonts << " fonts";
}

// A class of many methods, as the program's are.
std::shared_ptr<const struScriptClassDef> MakeWideClass() {
    auto def = std::make_shared<struScriptClassDef>();
    def->strName = "wide";
    for (int i = 0; i < 200; ++i)
        def->vecMethods.push_back({"Method" + std::to_string(i), [i](struScriptCall&) { return CScriptValue(i); }});
    return def;
}

// The documents of a thread share its one set of built-ins and of defined
// classes, each with a global object of its own.
TEST(IdleMemoryTest, AnotherDocumentOfTheThreadCostsOnlyItsOwnGlobals) {
    const size_t kDocuments = 4;
    // A copy of the built-ins is about 90 KB, of the class about 30 KB, of
    // the page API's compiled code about 20 KB; the document's own globals
    // and page API objects about 18 KB.
    const size_t kLimitPerDocument = 24 * 1024;
    CEngineHost first;
    ASSERT_EQ(SciterDefineClass(SciterGetVM(first.m_hWnd), MakeWideClass()), NIMBO_OK);
    ASSERT_TRUE(first.LoadHtml("<html><body><script>var mark = 0;</script></body></html>"));
    size_t nOne = MemoryUseOf(first.m_hWnd).nVMHeapBytes;
    std::vector<std::unique_ptr<CEngineHost>> more;
    for (size_t i = 1; i <= kDocuments; ++i) {
        more.push_back(std::make_unique<CEngineHost>());
        std::string page = "<html><body><script>var mark = " + std::to_string(i) + ";</script></body></html>";
        ASSERT_TRUE(more.back()->LoadHtml(page));
    }
    size_t nAll = MemoryUseOf(first.m_hWnd).nVMHeapBytes;
    EXPECT_LT(nAll - nOne, kDocuments * kLimitPerDocument) << "one document " << nOne << " bytes, all " << nAll;
    EXPECT_EQ(first.Eval(L"mark").GetInt(), 0);
    for (size_t i = 1; i <= kDocuments; ++i)
        EXPECT_EQ(more[i - 1]->Eval(L"mark + (typeof JSON.stringify === 'function' ? 0 : 100)").GetInt(),
                  static_cast<int>(i));
    EXPECT_EQ(more.back()->Eval(L"wide.Method199()").GetInt(), 199);
}

TEST(IdleMemoryTest, APageLoadLeavesItsScriptHeapCompacted) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><body></body></html>"));
    size_t nEmpty = MemoryUseOf(host.m_hWnd).nVMHeapBytes;
    ASSERT_GT(nEmpty, 0u);

    // An object that grew to 20000 properties and kept one: its table stays
    // sized for the 20000 until the heap is compacted.
    ASSERT_TRUE(host.LoadHtml("<html><body><script>"
                              "var grown = {};"
                              "for (var i = 0; i < 20000; ++i) grown['k' + i] = i;"
                              "for (var i = 1; i < 20000; ++i) delete grown['k' + i];"
                              "</script></body></html>"));
    size_t nLoaded = MemoryUseOf(host.m_hWnd).nVMHeapBytes;
    EXPECT_LT(nLoaded, nEmpty + 100 * 1024) << "empty page " << nEmpty << " bytes, loaded " << nLoaded;
}

// A refresh that drops closures (each function and its prototype are a
// cycle, which reference counting never frees) leaves garbage the script
// engine would keep until its allocations grow; once the window is quiet
// its heap is collected.
TEST(IdleMemoryTest, AQuietWindowHasTheGarbageOfItsScriptsCollected) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><body><div id=list></div></body></html>"));
    PumpMessages();
    size_t nLoaded = MemoryUseOf(host.m_hWnd).nVMHeapBytes;
    host.Eval(L"var l = document.$('#list');"
              L"for (var i = 0; i < 3000; i++) { var f = function () { return i; }; f.self = f; }"
              L"l.text = 'refreshed';");
    size_t nAfterRefresh = MemoryUseOf(host.m_hWnd).nVMHeapBytes;
    ASSERT_GT(nAfterRefresh, nLoaded + 200 * 1024) << "the refresh left no garbage to collect";
    EXPECT_TRUE(PumpUntil([&] { return MemoryUseOf(host.m_hWnd).nVMHeapBytes < nLoaded + 50 * 1024; }))
        << "loaded " << nLoaded << " bytes, after the refresh " << nAfterRefresh << ", now "
        << MemoryUseOf(host.m_hWnd).nVMHeapBytes;
}

} // namespace
