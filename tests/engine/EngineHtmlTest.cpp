// The tolerant HTML reader and the selectors: repaired markup still gives
// the tree a reader expects; every selector form finds what it should.
#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/ElementSelector.h"
#include "engine/HtmlParser.h"
#include "engine/TextCodec.h"

#include <gtest/gtest.h>

namespace {

// The tree as text: tag(children) with #id and text nodes in quotes.
std::wstring Shape(const HELEMENT& he) {
    if (he->IsText())
        return L"'" + he->GetOwnText() + L"'";
    std::wstring out = he->GetTag();
    if (he->HasAttribute(L"id"))
        out += L"#" + he->GetAttribute(L"id");
    if (he->GetChildren().empty())
        return out;
    out += L"(";
    for (size_t i = 0; i < he->GetChildren().size(); ++i)
        out += (i ? L" " : L"") + Shape(he->GetChildren()[i]);
    return out + L")";
}

std::shared_ptr<CDomDocument> Parse(const std::wstring& html, int* pRepairs = nullptr) {
    auto doc = std::make_shared<CDomDocument>();
    int repairs = CHtmlParser::Parse(html, *doc);
    if (pRepairs)
        *pRepairs = repairs;
    return doc;
}

struct ParseCase {
    const wchar_t* szHtml;
    const wchar_t* szShape;
    bool bRepaired;
};

} // namespace

TEST(HtmlParser, BuildsTheTreeAReaderExpects) {
    const ParseCase cases[] = {
        {L"<html><body><div id=a>x</div></body></html>", L"html(body(div#a('x')))", false},
        {L"<div id=a><span>1</div>2", L"html(div#a(span('1')) '2')", true},
        {L"</p><b>x</b></i>", L"html(b('x'))", true},
        {L"<ul><li>a<li>b</ul>", L"html(ul(li('a') li('b')))", false},
        {L"<p>a<br>b<input id=i>c</p>", L"html(p('a' br 'b' input#i 'c'))", false},
        {L"<div id='q' class=\"x y\" hidden>&lt;&amp;&#65;&#x42;</div>", L"html(div#q('<&AB'))", false},
        {L"<!DOCTYPE html><!-- note <div> --><div id='a'/>", L"html(div#a)", false},
        {L"<script>if (a < b && c > d) x = '</div>';</script>",
         L"html(script('if (a < b && c > d) x = '</div>';'))", false},
        {L"<div id=\"open", L"html(div#open)", true},
        {L"<frame id=f src=x.htm></frame><div>", L"html(frame#f div)", true},
        {L"", L"html", false},
        {L"text < 3", L"html('text ' '<' ' 3')", false},
    };
    for (const ParseCase& c : cases) {
        int repairs = 0;
        auto doc = Parse(c.szHtml, &repairs);
        EXPECT_EQ(Shape(doc->GetRoot()), c.szShape) << c.szHtml;
        EXPECT_EQ(repairs > 0, c.bRepaired) << c.szHtml;
    }
}

TEST(HtmlParser, ReadsUtf8AndUtf16WithByteOrderMark) {
    const char utf8[] = "\xEF\xBB\xBF<div id=a>\xE5\x81\xA5\xE5\xBA\xB7</div>";
    EXPECT_EQ(Shape(Parse(CTextCodec::DecodePage(utf8, sizeof utf8 - 1))->GetRoot()),
              L"html(div#a('\x5065\x5eb7'))");
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : std::wstring(L"<b id=u>\x5065</b>")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(Shape(Parse(CTextCodec::DecodePage(utf16.data(), utf16.size()))->GetRoot()),
              L"html(b#u('\x5065'))");
}

TEST(ElementSelector, FindsByTagIdClassAttributeAndDescendant) {
    auto doc = Parse(L"<div id=top class='box main'><span id=s1 kind=a></span><p><span id=s2 kind='b c'>"
                     L"</span></p></div><span id=s3></span>");
    struct {
        const wchar_t* szSelector;
        const wchar_t* szIds;
    } cases[] = {
        {L"span", L"s1 s2 s3"},    {L"#s2", L"s2"},
        {L".box", L"top"},         {L"div.main.box", L"top"},
        {L".box.other", L""},      {L"[kind]", L"s1 s2"},
        {L"[kind='b c']", L"s2"},  {L"[kind=a]", L"s1"},
        {L"span[id='s3']", L"s3"}, {L"div span", L"s1 s2"},
        {L"div p span", L"s2"},    {L"p #s1", L""},
        {L"*[kind]", L"s1 s2"},    {L"[id='top'] p span", L"s2"},
    };
    for (const auto& c : cases) {
        CElementSelector selector(c.szSelector);
        ASSERT_TRUE(selector.IsValid()) << c.szSelector;
        std::vector<HELEMENT> found;
        selector.Select(doc->GetRoot(), found, false);
        std::wstring ids;
        for (const HELEMENT& he : found)
            ids += (ids.empty() ? L"" : L" ") + he->GetAttribute(L"id");
        EXPECT_EQ(ids, c.szIds) << c.szSelector;
    }
    EXPECT_FALSE(CElementSelector(L"div[unclosed").IsValid());
    EXPECT_FALSE(CElementSelector(L"").IsValid());
    EXPECT_FALSE(CElementSelector(L"#").IsValid());
}
