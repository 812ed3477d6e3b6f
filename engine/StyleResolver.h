// CStyleResolver: the style rules of one document and the cascade that turns
// them into each element's computed style. The rules come from the engine's
// own defaults (a built-in sheet that gives each tag its display and text
// looks), the document's <style> elements and <link rel="stylesheet"> files
// (read through the window's resource fetch, so the host's content loader
// decides and decodes them like pages), and each element's style attribute.
//
// Order of the cascade: the defaults, then author rules by specificity and
// order, then the style attribute; an !important declaration beats every
// ordinary one. Declarations the engine cannot use are dropped when the
// sheet is read and counted; the first layout of the page logs the count
// once (LogSkippedOnce).
#pragma once

#include "engine/ComputedStyle.h"
#include "engine/CssParser.h"
#include "engine/ElementSelector.h"
#include "engine/nimboUI.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDomDocument;

class CStyleResolver {
public:
    using FetchFn = std::function<bool(const std::wstring& strUrl, std::string& bytes)>;

    // Reads the document's sheets (its <style> and <link> elements).
    static std::shared_ptr<CStyleResolver> Build(const CDomDocument& doc, const FetchFn& fnFetch);
    // Adds the rules of one style sheet text (author origin, after the others).
    void AddSheet(const std::wstring& strText);

    using StylePtr = std::shared_ptr<const struComputedStyle>;
    // The computed style of element he whose parent's style is parent (null
    // for the root). Nodes that match the same rules under the same parent
    // style with the same style attribute share one style object, so a long
    // list costs one cascade per kind of row.
    StylePtr Resolve(const HELEMENT& he, const StylePtr& parent);
    // Writes the skip count to the debug output the first time it is non-zero.
    void LogSkippedOnce(const std::wstring& strUrl);
    int GetSkipped() const { return m_nSkipped; }
    // Says once per document that elements below the depth limit were cut.
    void LogDeepNestingOnce(const std::wstring& strUrl, int nLimit);

private:
    struct struRule {
        std::shared_ptr<CElementSelector> pSelector;
        long long nKey; // the cascade order
        std::vector<struCssDeclaration> vecDeclarations;
    };
    void AddRules(std::vector<struCssRule>& vecRules, bool bAuthor);
    int ApplyDeclarations(struComputedStyle& style, const std::vector<struCssDeclaration>& vecDeclarations,
                          bool bImportant);

    StylePtr Cascade(const HELEMENT& he, const std::vector<size_t>& vecMatched, const StylePtr& parent);

    std::vector<struRule> m_vecRules;
    // The shared styles by (parent style, matched rules, style attribute);
    // each entry keeps its parent style alive so its address stays unique.
    struct struShared {
        StylePtr pStyle;
        StylePtr pParent;
    };
    std::unordered_map<std::wstring, struShared> m_mapShared;
    int m_nSkipped = 0;
    bool m_bLogged = false;
    bool m_bDeepLogged = false;
};
