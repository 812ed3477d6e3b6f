// CGraphFlash: the base of the chart writers and of the media player. Each
// writer turns the data handed to it into one XML document (built with
// TinyXML-2, no declaration, printed with the printer's default indentation
// and line breaks, attributes in the order they are set) and answers it as
// wide text. The pages hand the text to their <chart> elements (nimboUI's
// chart view, engine/ChartView.h), which draw what the charts' movies drew.
//
// Text. The document is built from wide text converted to UTF-8 and printed
// as UTF-8, so Chinese names survive whatever the system code page is; the
// printed text is converted back to wide text for the caller.
//
// Data. Script values (maps) and row texts come from pages and tables: a
// missing key or field reads as the writer's default ("" or 0 for a row
// field). Nothing here fails beyond the empty lists the writers name.
//
// A writer keeps nothing between calls; one object is used by one caller
// at a time (no lock).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CScriptValue;
namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// One chart attribute: its name and its (wide) value.
typedef std::pair<const char*, std::wstring> GraphAttribute;
// Rows of texts (table rows, program categories, assessments).
typedef std::vector<std::vector<std::wstring>> GraphRows;

class CGraphFlash {
public:
    virtual ~CGraphFlash() = default;
    // Sets the movie and data paths; the base has none.
    virtual void Init() {}

    const std::string& GetMoviePath() const { return m_strMoviePath; }
    const std::string& GetDataPath() const { return m_strDataPath; }

    // Readers of the writers' inputs, with the writer's default when the key
    // or field is missing: a text (numbers written in decimal), an int (a
    // number truncated, or a decimal text), a row's field i.
    static std::wstring MapText(const CScriptValue& map, const wchar_t* szKey,
                                const std::wstring& strDefault);
    static int MapInt(const CScriptValue& map, const wchar_t* szKey, int nDefault);
    static std::wstring RowField(const std::vector<std::wstring>& row, size_t i);
    static int RowInt(const std::vector<std::wstring>& row, size_t i);

    // Formatting shared by the writers and the player.
    static std::wstring FormatInt(int n);
    // dValue with nDecimals decimals, or its integer part when nDecimals <= 0.
    static std::wstring FormatDecimals(double dValue, int nDecimals);
    // A wide printf-style text (the format is always the program's own).
    static std::wstring Format(const wchar_t* szFormat, ...);

protected:
    // The document's root element szName with the attributes of each list,
    // in order.
    static tinyxml2::XMLElement* NewRoot(tinyxml2::XMLDocument& doc, const char* szName,
                                         std::initializer_list<std::vector<GraphAttribute>> attrs);
    // The frame of a chart drawn on the page's own background (no border, no
    // canvas or canvas base, 4-pixel margins), from "caption" to
    // "chartBottomMargin", with the writer's caption, showValues and
    // numDivLines.
    static std::vector<GraphAttribute> PlainChartFrame(const std::wstring& strCaption,
                                                       const wchar_t* szShowValues,
                                                       const wchar_t* szNumDivLines);
    // Sets each attribute on the element, in order.
    static void SetAttributes(tinyxml2::XMLElement* pElement, const std::vector<GraphAttribute>& attrs);
    static void SetAttribute(tinyxml2::XMLElement* pElement, const char* szName,
                             const std::wstring& strValue);
    // Prints the document (UTF-8) and answers it as wide text.
    static std::wstring PrintDocument(tinyxml2::XMLDocument& doc);

    std::string m_strMoviePath;
    std::string m_strDataPath;
};
