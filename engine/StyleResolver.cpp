// CStyleResolver; see StyleResolver.h.
#include "engine/StyleResolver.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/EngineWindow.h"
#include "engine/ScriptVM.h"
#include "engine/TextCodec.h"

#include <algorithm>
#include <cwctype>

namespace {

// The engine's own defaults: every tag's display, and the text looks of
// headings, bold and italic elements, table cells and buttons. The body has
// no margin, so pages that place their boxes by pixels keep their places.
const wchar_t kDefaultSheet[] = LR"CSS(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, li, menu, form, header, footer, section, article, nav,
aside, main, center, dl, dt, dd, pre, blockquote, hr, frame, address, fieldset, figure, caption { display: block }
head, script, style, title, link, meta, template, option { display: none }
table { display: table }
thead, tbody, tfoot { display: table-row-group }
tr { display: table-row }
td, th { display: table-cell; padding: 1px; vertical-align: middle }
th { font-weight: bold; text-align: center }
button { display: inline-block; text-align: center; vertical-align: middle }
img, input, select, textarea, chart { display: inline-block }
p, ul, ol, menu, dl, blockquote, pre { margin: 1em 0 }
ul, ol { padding-left: 40px }
h1 { font-size: 2em; font-weight: bold; margin: 0.67em 0 }
h2 { font-size: 1.5em; font-weight: bold; margin: 0.83em 0 }
h3 { font-size: 1.17em; font-weight: bold; margin: 1em 0 }
h4, h5, h6 { font-weight: bold; margin: 1em 0 }
b, strong { font-weight: bold }
i, em { font-style: italic }
pre { white-space: nowrap }
center { text-align: center }
)CSS";

// The cascade key of a rule: author rules after every default rule, then
// specificity, then order in the sheets.
long long CascadeKey(bool bAuthor, int nSpecificity, int nOrder) {
    return (static_cast<long long>(bAuthor) << 50) | (static_cast<long long>(nSpecificity) << 24) | nOrder;
}

bool IsSheetLink(const HELEMENT& he) {
    std::wstring rel = he->GetAttribute(L"rel");
    for (wchar_t& c : rel)
        c = static_cast<wchar_t>(towlower(c));
    return he->GetTag() == L"link" && rel == L"stylesheet" && he->HasAttribute(L"href");
}

struct struDefaults {
    std::vector<struCssRule> vecRules;
    struDefaults() { CCssParser::ParseSheet(kDefaultSheet, vecRules); }
};

} // namespace

const struComputedStyle& CStyleResolver::InitialStyle() {
    static const struComputedStyle s_initial;
    return s_initial;
}

std::shared_ptr<CStyleResolver> CStyleResolver::Build(const CDomDocument& doc, const FetchFn& fnFetch) {
    auto resolver = std::make_shared<CStyleResolver>();
    static const struDefaults s_defaults;
    std::vector<struCssRule> defaults = s_defaults.vecRules;
    resolver->AddRules(defaults, false);
    resolver->m_nSkipped = 0; // the defaults are the engine's own
    std::vector<HELEMENT> stack;
    if (doc.GetRoot())
        stack.push_back(doc.GetRoot());
    while (!stack.empty()) {
        HELEMENT he = stack.back();
        stack.pop_back();
        if (he->GetTag() == L"style") {
            resolver->AddSheet(he->GetText());
        } else if (IsSheetLink(he)) {
            std::string bytes;
            std::wstring url = CEngineWindow::ResolveUrl(doc.m_strUrl, he->GetAttribute(L"href"));
            if (fnFetch && fnFetch(url, bytes))
                resolver->AddSheet(CTextCodec::DecodePage(bytes.data(), bytes.size()));
        }
        for (auto it = he->GetChildren().rbegin(); it != he->GetChildren().rend(); ++it)
            stack.push_back(*it);
    }
    return resolver;
}

void CStyleResolver::AddSheet(const std::wstring& strText) {
    std::vector<struCssRule> rules;
    m_nSkipped += CCssParser::ParseSheet(strText, rules);
    AddRules(rules, true);
}

void CStyleResolver::AddRules(std::vector<struCssRule>& vecRules, bool bAuthor) {
    for (struCssRule& rule : vecRules) {
        auto selector = std::make_shared<CElementSelector>(rule.strSelector);
        if (!selector->IsValid()) {
            m_nSkipped += static_cast<int>(rule.vecDeclarations.size());
            continue;
        }
        // Declarations the engine cannot apply are dropped here, once.
        std::vector<struCssDeclaration> usable;
        for (const struCssDeclaration& decl : rule.vecDeclarations) {
            struComputedStyle scratch;
            if (CComputedStyle::Apply(scratch, decl.strName, decl.strValue))
                usable.push_back(decl);
            else
                ++m_nSkipped;
        }
        long long key = CascadeKey(bAuthor, selector->Specificity(), static_cast<int>(m_vecRules.size()));
        m_vecRules.push_back({selector, key, usable});
    }
}

int CStyleResolver::ApplyDeclarations(struComputedStyle& style,
                                      const std::vector<struCssDeclaration>& vecDeclarations, bool bImportant) {
    int failed = 0;
    for (const struCssDeclaration& decl : vecDeclarations)
        if (decl.bImportant == bImportant && !CComputedStyle::Apply(style, decl.strName, decl.strValue))
            ++failed;
    return failed;
}

struComputedStyle CStyleResolver::Resolve(const HELEMENT& he, const struComputedStyle& parent) {
    struComputedStyle style = CComputedStyle::Inherit(parent);
    if (he->IsText())
        return style;
    // The matching rules in cascade order: (specificity, order) ascending.
    struct struMatch {
        long long nKey;
        const struRule* pRule;
    };
    struMatch matches[64];
    std::vector<struMatch> more;
    size_t count = 0;
    for (size_t i = 0; i < m_vecRules.size(); ++i) {
        const struRule& rule = m_vecRules[i];
        if (!rule.pSelector->Matches(he))
            continue;
        struMatch match{rule.nKey, &rule};
        if (count < 64)
            matches[count++] = match;
        else
            more.push_back(match);
    }
    more.insert(more.begin(), matches, matches + count);
    std::stable_sort(more.begin(), more.end(),
                     [](const struMatch& a, const struMatch& b) { return a.nKey < b.nKey; });
    std::vector<struCssDeclaration> attribute;
    if (he->HasAttribute(L"style")) {
        int skipped = CCssParser::ParseDeclarations(he->GetAttribute(L"style"), attribute);
        if (!m_bLogged)
            m_nSkipped += skipped;
    }
    for (int important = 0; important < 2; ++important) {
        for (const struMatch& match : more)
            ApplyDeclarations(style, match.pRule->vecDeclarations, important != 0);
        int failed = ApplyDeclarations(style, attribute, important != 0);
        if (!m_bLogged)
            m_nSkipped += failed;
    }
    // Left or top without a position: the older placement by pixels.
    if (style.ePosition == EPosition::Static && (!style.left.IsAuto() || !style.top.IsAuto()))
        style.bParentPlaced = true;
    if ((he->m_nState & NIMBO_STATE_HIDDEN) || he->HasAttribute(L"hidden"))
        style.eDisplay = EDisplay::None;
    return style;
}

void CStyleResolver::LogSkippedOnce(const std::wstring& strUrl) {
    if (m_bLogged || m_nSkipped == 0)
        return;
    m_bLogged = true;
    CScriptVM::DebugOutput(L"CSS skipped: " + std::to_wstring(m_nSkipped) +
                           L" unreadable or unknown declarations or rules: " + strUrl);
}

void CStyleResolver::LogDeepNestingOnce(const std::wstring& strUrl, int nLimit) {
    if (m_bDeepLogged)
        return;
    m_bDeepLogged = true;
    CScriptVM::DebugOutput(L"elements nested deeper than " + std::to_wstring(nLimit) + L" levels not shown: " +
                           strUrl);
}
