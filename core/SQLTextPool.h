// CSQLTextPool: the texts of one statement set's values, each held once.
// A set that binds the same text in many of its statements (an element's id
// and name in every history row of a batch) takes those values from its
// pool, and all of them share one copy (a CSQLText) instead of each holding
// its own. A text short enough to sit inside its value stays there: sharing
// it would cost more than it saves. Lives as long as the set is built; one
// thread.
#pragma once

#include "core/SQLText.h"
#include "core/SQLValue.h"

#include <string>
#include <string_view>
#include <unordered_map>

class CSQLTextPool {
public:
    // The value of the text: a short text inside it, a longer one shared
    // with every value this pool gave for the same text.
    CSQLValue Value(const std::wstring& str) {
        if (CSQLValue::IsShortText(str.size()))
            return CSQLValue(str);
        auto it = m_texts.find(std::wstring_view(str));
        if (it == m_texts.end()) {
            CSQLText text(str);
            // The key views the shared text itself, which never changes.
            it = m_texts.emplace(std::wstring_view(text.str()), text).first;
        }
        return CSQLValue(it->second);
    }

private:
    std::unordered_map<std::wstring_view, CSQLText> m_texts;
};
