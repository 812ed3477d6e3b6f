// CRequestText: builds the text of one request: fields in order, each ended
// by 0x02, numbers in decimal, wide texts converted to the system's ANSI
// code page. The field and record separators and NUL are taken out of every
// text, so a user's text can never shift the peer's fields; an empty text
// is an empty field.
//
// A builder of free texts gives a limit in wide characters (the size of the
// wide buffer it formats into): text past it is cut, the cut logged at
// level 3, and the request still sent.
#pragma once

#include <string>

struct struCommContext;

// A request whose texts are the user's own (notes, actions): a cut is
// logged with its length only.
enum eRequestTexts { REQUEST_TEXTS_LOGGABLE, REQUEST_TEXTS_PRIVATE };

class CRequestText {
public:
    explicit CRequestText(int nWideLimit = 0, eRequestTexts eTexts = REQUEST_TEXTS_LOGGABLE)
        : m_nWideLimit(nWideLimit), m_eTexts(eTexts) {}

    CRequestText& Add(int nValue);
    CRequestText& Add(const std::wstring& strText);
    CRequestText& Add(const wchar_t* pszText) { return Add(std::wstring(pszText ? pszText : L"")); }

    // The request text converted to the ANSI code page (without its zero byte).
    std::string Narrow() const;
    const std::wstring& Wide() const { return m_strWide; }
    // Copies the text and its zero byte into the context; false (logged
    // "strcpy err!!!") when it does not fit the request area.
    bool CopyTo(struCommContext& context) const;

    // A text with the separators and NUL taken out.
    static std::wstring Clean(const std::wstring& strText);

private:
    std::wstring m_strWide;
    int m_nWideLimit;
    eRequestTexts m_eTexts;
    bool m_bCut = false;
};
