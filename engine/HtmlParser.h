// CHtmlParser: a tolerant HTML reader that builds a document's element tree.
// It never fails: unknown or unbalanced markup is repaired the way a reader
// would expect (a stray end tag is ignored, an end tag closes the open
// elements up to its match, <li>, <p>, <option>, <tr>, <td> close an open
// sibling of their kind, void elements never hold children). Every parse
// yields an <html> root. Problems found are counted for the debug output.
#pragma once

#include "engine/nimboUI.h"

#include <string>

class CDomDocument;

class CHtmlParser {
public:
    // Parses text into doc (which gets its root). Answers the number of
    // repairs made (0 for well-formed markup).
    static int Parse(const std::wstring& strText, CDomDocument& doc);
    // Parses markup as the children of container (an element of doc), after
    // the ones it has; an end tag never closes container itself.
    static int ParseFragment(const std::wstring& strText, CDomDocument& doc, const HELEMENT& container);
};
