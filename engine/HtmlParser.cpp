// CHtmlParser; see HtmlParser.h.
#include "engine/HtmlParser.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"

#include <cwctype>
#include <vector>

namespace {

const wchar_t* const kVoidTags[] = {L"area",  L"base", L"br",   L"col",   L"embed",  L"hr",    L"img",
                                    L"input", L"link", L"meta", L"param", L"source", L"frame", L"include"};
const wchar_t* const kSelfClosingSiblings[] = {L"li", L"p", L"option", L"tr", L"td", L"th"};
const wchar_t* const kRawTextTags[] = {L"script", L"style", L"textarea"};
// Elements that sit in lines of text: a blank after one of them separates
// it from the next word, so the blank is kept.
const wchar_t* const kInlineTags[] = {L"span", L"a",     L"b",      L"i",     L"em",     L"strong", L"u",
                                      L"s",    L"small", L"big",    L"sub",   L"sup",    L"code",   L"label",
                                      L"font", L"img",   L"button", L"input", L"select", L"chart"};

template <size_t N> bool InList(const wchar_t* const (&list)[N], const std::wstring& tag) {
    for (const wchar_t* item : list)
        if (tag == item)
            return true;
    return false;
}

std::wstring DecodeEntities(const std::wstring& s) {
    if (s.find(L'&') == std::wstring::npos)
        return s;
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != L'&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(L';', i);
        if (semi == std::wstring::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::wstring name = s.substr(i + 1, semi - i - 1);
        wchar_t c = 0;
        if (name == L"amp")
            c = L'&';
        else if (name == L"lt")
            c = L'<';
        else if (name == L"gt")
            c = L'>';
        else if (name == L"quot")
            c = L'"';
        else if (name == L"apos")
            c = L'\'';
        else if (name == L"nbsp")
            c = 0xA0;
        else if (name.size() > 1 && name[0] == L'#')
            c = static_cast<wchar_t>((name[1] == L'x' || name[1] == L'X')
                                         ? wcstoul(name.c_str() + 2, nullptr, 16)
                                         : wcstoul(name.c_str() + 1, nullptr, 10));
        if (!c) {
            out += s[i];
            continue;
        }
        out += c;
        i = semi;
    }
    return out;
}

class CParseRun {
public:
    CParseRun(const std::wstring& text, CDomDocument& doc) : m_text(text), m_doc(doc) {}

    // Parses into container's children, or as a whole page (a new root) when
    // container is null.
    int Run(const HELEMENT& container) {
        bool sawHtml = container != nullptr;
        if (container) {
            m_stack.push_back(container);
        } else {
            HELEMENT root = m_doc.CreateElement(L"html");
            m_doc.SetRoot(root);
            m_stack.push_back(root);
        }
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == L'<') {
                if (StartsWith(L"<!--"))
                    SkipPast(L"-->");
                else if (StartsWith(L"<!") || StartsWith(L"<?"))
                    SkipPast(L">");
                else if (StartsWith(L"</"))
                    ReadEndTag();
                else if (m_pos + 1 < m_text.size() && iswalpha(m_text[m_pos + 1]))
                    ReadStartTag(sawHtml);
                else
                    AddText(std::wstring(1, m_text[m_pos++]));
            } else {
                size_t next = m_text.find(L'<', m_pos);
                if (next == std::wstring::npos)
                    next = m_text.size();
                AddText(DecodeEntities(m_text.substr(m_pos, next - m_pos)));
                m_pos = next;
            }
        }
        if (m_stack.size() > 1)
            m_nRepairs += static_cast<int>(m_stack.size()) - 1;
        return m_nRepairs;
    }

private:
    bool StartsWith(const wchar_t* sz) const { return m_text.compare(m_pos, wcslen(sz), sz) == 0; }

    void SkipPast(const wchar_t* sz) {
        size_t end = m_text.find(sz, m_pos);
        m_pos = (end == std::wstring::npos) ? m_text.size() : end + wcslen(sz);
    }

    std::wstring ReadName() {
        size_t start = m_pos;
        while (m_pos < m_text.size() && !iswspace(m_text[m_pos]) && m_text[m_pos] != L'>' &&
               m_text[m_pos] != L'/' && m_text[m_pos] != L'=')
            ++m_pos;
        std::wstring name = m_text.substr(start, m_pos - start);
        for (wchar_t& c : name)
            c = static_cast<wchar_t>(towlower(c));
        return name;
    }

    void SkipBlanks() {
        while (m_pos < m_text.size() && iswspace(m_text[m_pos]))
            ++m_pos;
    }

    void AddText(const std::wstring& text) {
        const std::vector<HELEMENT>& siblings = m_stack.back()->GetChildren();
        bool afterInline = !siblings.empty() && InList(kInlineTags, siblings.back()->GetTag());
        if (text.find_first_not_of(L" \t\r\n") == std::wstring::npos && !afterInline)
            return;
        HELEMENT node = m_doc.CreateElement(L"#text");
        node->SetOwnText(text);
        m_stack.back()->AppendChild(node);
    }

    void ReadEndTag() {
        m_pos += 2;
        std::wstring name = ReadName();
        SkipPast(L">");
        for (size_t i = m_stack.size(); i-- > 1;) {
            if (m_stack[i]->GetTag() != name)
                continue;
            // Elements whose end tag may be left out close silently.
            for (size_t j = i + 1; j < m_stack.size(); ++j)
                if (!InList(kSelfClosingSiblings, m_stack[j]->GetTag()))
                    ++m_nRepairs;
            m_stack.resize(i);
            return;
        }
        if (name != L"html" && name != L"frame" && !InList(kVoidTags, name))
            ++m_nRepairs;
    }

    void ReadAttributes(const HELEMENT& element, bool& selfClosed) {
        while (m_pos < m_text.size()) {
            SkipBlanks();
            if (m_pos >= m_text.size())
                break;
            wchar_t c = m_text[m_pos];
            if (c == L'>') {
                ++m_pos;
                return;
            }
            if (c == L'/') {
                selfClosed = true;
                ++m_pos;
                continue;
            }
            std::wstring name = ReadName();
            if (name.empty()) {
                ++m_pos;
                continue;
            }
            SkipBlanks();
            std::wstring value;
            if (m_pos < m_text.size() && m_text[m_pos] == L'=') {
                ++m_pos;
                SkipBlanks();
                if (m_pos < m_text.size() && (m_text[m_pos] == L'"' || m_text[m_pos] == L'\'')) {
                    wchar_t quote = m_text[m_pos++];
                    size_t end = m_text.find(quote, m_pos);
                    if (end == std::wstring::npos) {
                        end = m_text.size();
                        ++m_nRepairs;
                    }
                    value = m_text.substr(m_pos, end - m_pos);
                    m_pos = end < m_text.size() ? end + 1 : end;
                } else {
                    size_t start = m_pos;
                    while (m_pos < m_text.size() && !iswspace(m_text[m_pos]) && m_text[m_pos] != L'>')
                        ++m_pos;
                    value = m_text.substr(start, m_pos - start);
                }
            }
            if (!element->HasAttribute(name))
                element->SetAttribute(name, DecodeEntities(value));
        }
        ++m_nRepairs; // the tag ran to the end of the text
    }

    void ReadStartTag(bool& sawHtml) {
        ++m_pos;
        std::wstring tag = ReadName();
        bool selfClosed = false;
        if (tag == L"html" && !sawHtml) {
            sawHtml = true;
            ReadAttributes(m_doc.GetRoot(), selfClosed);
            return;
        }
        if (InList(kSelfClosingSiblings, tag) && m_stack.size() > 1 && m_stack.back()->GetTag() == tag)
            m_stack.pop_back();
        HELEMENT element = m_doc.CreateElement(tag);
        ReadAttributes(element, selfClosed);
        m_stack.back()->AppendChild(element);
        if (InList(kRawTextTags, tag) && !selfClosed) {
            std::wstring close = L"</" + tag;
            size_t end = m_pos;
            for (;;) {
                end = m_text.find(L"</", end);
                if (end == std::wstring::npos)
                    break;
                std::wstring candidate = m_text.substr(end, close.size());
                for (wchar_t& c : candidate)
                    c = static_cast<wchar_t>(towlower(c));
                if (candidate == close)
                    break;
                end += 2;
            }
            if (end == std::wstring::npos) {
                end = m_text.size();
                ++m_nRepairs;
            }
            std::wstring body = m_text.substr(m_pos, end - m_pos);
            if (!body.empty()) {
                HELEMENT node = m_doc.CreateElement(L"#text");
                node->SetOwnText(tag == L"textarea" ? DecodeEntities(body) : body);
                element->AppendChild(node);
            }
            m_pos = end;
            SkipPast(L">");
            return;
        }
        if (!selfClosed && !InList(kVoidTags, tag))
            m_stack.push_back(element);
    }

    const std::wstring& m_text;
    CDomDocument& m_doc;
    size_t m_pos = 0;
    std::vector<HELEMENT> m_stack;
    int m_nRepairs = 0;
};

} // namespace

int CHtmlParser::Parse(const std::wstring& strText, CDomDocument& doc) {
    CParseRun run(strText, doc);
    return run.Run(nullptr);
}

int CHtmlParser::ParseFragment(const std::wstring& strText, CDomDocument& doc, const HELEMENT& container) {
    CParseRun run(strText, doc);
    return run.Run(container);
}
