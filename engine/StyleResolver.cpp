// CStyleResolver; see StyleResolver.h.
#include "engine/StyleResolver.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/DomTreeWalk.h"
#include "engine/EngineWindow.h"
#include "engine/ScriptVM.h"
#include "engine/TextCodec.h"

#include <algorithm>
#include <cwctype>

namespace {

// The engine's own defaults: every tag's display, and the text looks of
// headings, bold and italic elements, table cells and buttons. The body has
// no margin, so pages that place their boxes by pixels keep their places.
// As in browsers, a button's width and height hold its padding and border,
// and a check box or radio button keeps a small margin on a line of text.
const wchar_t kDefaultSheet[] = LR"CSS(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, li, menu, form, header, footer, section, article, nav,
aside, main, center, dl, dt, dd, pre, blockquote, hr, frame, address, fieldset, figure, caption { display: block }
head, script, style, title, link, meta, template, option { display: none }
table { display: table }
thead, tbody, tfoot { display: table-row-group }
tr { display: table-row }
td, th { display: table-cell; padding: 1px; vertical-align: middle }
th { font-weight: bold; text-align: center }
button { display: inline-block; text-align: center; vertical-align: middle; box-sizing: border-box }
img, input, select, textarea, chart { display: inline-block }
input[type="checkbox"], input[type="radio"] { box-sizing: border-box; margin: 3px 3px 3px 4px }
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

std::shared_ptr<CStyleResolver> CStyleResolver::Build(const CDomDocument& doc, const FetchFn& fnFetch) {
    auto resolver = std::make_shared<CStyleResolver>();
    static const struDefaults s_defaults;
    std::vector<struCssRule> defaults = s_defaults.vecRules;
    resolver->AddRules(defaults, false);
    resolver->m_nSkipped = 0; // the defaults are the engine's own
    CDomTreeWalk::Walk(doc.GetRoot(), false, [&](const HELEMENT& he) {
        if (he->GetTag() == L"style") {
            resolver->AddSheet(he->GetText());
        } else if (IsSheetLink(he)) {
            std::string bytes;
            std::wstring url = CEngineWindow::ResolveUrl(doc.m_strUrl, he->GetAttribute(L"href"));
            if (fnFetch && fnFetch(url, bytes))
                resolver->AddSheet(CTextCodec::DecodePage(bytes.data(), bytes.size()));
        }
        return DOM_WALK_ON;
    });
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
                                      const std::vector<struCssDeclaration>& vecDeclarations,
                                      bool bImportant) {
    int failed = 0;
    for (const struCssDeclaration& decl : vecDeclarations)
        if (decl.bImportant == bImportant && !CComputedStyle::Apply(style, decl.strName, decl.strValue))
            ++failed;
    return failed;
}

CStyleResolver::StylePtr CStyleResolver::Resolve(const HELEMENT& he, const StylePtr& parent) {
    const size_t kMaxShared = 20000; // a bound on the styles kept for sharing
    std::vector<size_t> matched;
    if (!he->IsText())
        for (size_t i = 0; i < m_vecRules.size(); ++i)
            if (m_vecRules[i].pSelector->Matches(he))
                matched.push_back(i);
    bool hidden = !he->IsText() && ((he->m_nState & NIMBO_STATE_HIDDEN) || he->HasAttribute(L"hidden"));
    std::wstring key = std::to_wstring(reinterpret_cast<uintptr_t>(parent.get())) +
                       (he->IsText() ? L"t" : L"e") + (hidden ? L"h" : L"v");
    for (size_t index : matched)
        key += L"," + std::to_wstring(index);
    key += L"|" + he->GetAttribute(L"style");
    auto it = m_mapShared.find(key);
    if (it != m_mapShared.end())
        return it->second.pStyle;
    StylePtr style = Cascade(he, matched, parent);
    if (m_mapShared.size() >= kMaxShared)
        m_mapShared.clear();
    m_mapShared[key] = {style, parent};
    return style;
}

CStyleResolver::StylePtr CStyleResolver::Cascade(const HELEMENT& he, const std::vector<size_t>& vecMatched,
                                                 const StylePtr& parent) {
    static const struComputedStyle s_initial;
    auto style = std::make_shared<struComputedStyle>(CComputedStyle::Inherit(parent ? *parent : s_initial));
    if (he->IsText())
        return style;
    // The matching rules in cascade order.
    std::vector<const struRule*> rules;
    for (size_t index : vecMatched)
        rules.push_back(&m_vecRules[index]);
    std::stable_sort(rules.begin(), rules.end(),
                     [](const struRule* a, const struRule* b) { return a->nKey < b->nKey; });
    std::vector<struCssDeclaration> attribute;
    if (he->HasAttribute(L"style")) {
        int skipped = CCssParser::ParseDeclarations(he->GetAttribute(L"style"), attribute);
        if (!m_bLogged)
            m_nSkipped += skipped;
    }
    for (int important = 0; important < 2; ++important) {
        for (const struRule* rule : rules)
            ApplyDeclarations(*style, rule->vecDeclarations, important != 0);
        int failed = ApplyDeclarations(*style, attribute, important != 0);
        if (!m_bLogged)
            m_nSkipped += failed;
    }
    // Left or top without a position: the older placement by pixels.
    if (style->ePosition == EPosition::Static && (!style->left.IsAuto() || !style->top.IsAuto()))
        style->bParentPlaced = true;
    if ((he->m_nState & NIMBO_STATE_HIDDEN) || he->HasAttribute(L"hidden"))
        style->eDisplay = EDisplay::None;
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
    CScriptVM::DebugOutput(L"elements nested deeper than " + std::to_wstring(nLimit) +
                           L" levels not shown: " + strUrl);
}
