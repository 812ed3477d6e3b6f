// CSQLParams (SQLParams): the values of one statement's parameters, in the
// order of its '?' marks. Reads like a std::vector<CSQLValue> (push_back,
// emplace_back, insert, size, [], iteration, an inline list {a, b, c}).
// Most statements bind a handful of values, and a large statement set holds
// a hundred thousand lists at once: the first few values live inside the
// list itself, so such a statement needs no heap block of its own; a longer
// list moves all its values to the heap at once, and stays contiguous.
#pragma once

#include "core/SQLValue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

class CSQLParams {
public:
    enum { INLINE_VALUES = 6 };
    typedef CSQLValue value_type;
    typedef CSQLValue* iterator;
    typedef const CSQLValue* const_iterator;

    CSQLParams() = default;
    CSQLParams(std::initializer_list<CSQLValue> values) { insert(end(), values.begin(), values.end()); }

    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }

    CSQLValue* data() { return IsInline() ? m_inline.data() : m_spill.data(); }
    const CSQLValue* data() const { return IsInline() ? m_inline.data() : m_spill.data(); }
    iterator begin() { return data(); }
    iterator end() { return data() + m_nSize; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_nSize; }

    CSQLValue& operator[](size_t i) { return data()[i]; }
    const CSQLValue& operator[](size_t i) const { return data()[i]; }
    CSQLValue& back() { return data()[m_nSize - 1]; }
    const CSQLValue& back() const { return data()[m_nSize - 1]; }

    void reserve(size_t n) {
        if (n > INLINE_VALUES)
            Spill(n);
    }

    template <class... Args> CSQLValue& emplace_back(Args&&... args) {
        if (IsInline() && m_nSize < INLINE_VALUES) {
            m_inline[m_nSize] = CSQLValue(std::forward<Args>(args)...);
            return m_inline[m_nSize++];
        }
        // Made before the move to the heap: it may be a copy of one of ours.
        CSQLValue value(std::forward<Args>(args)...);
        if (IsInline())
            Spill(m_nSize + 1);
        m_spill.push_back(std::move(value));
        ++m_nSize;
        return m_spill.back();
    }
    void push_back(CSQLValue value) { emplace_back(std::move(value)); }

    template <class It> iterator insert(const_iterator pos, It first, It last) {
        size_t nAt = static_cast<size_t>(pos - begin());
        size_t nOld = m_nSize;
        reserve(m_nSize + static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
        std::rotate(begin() + nAt, begin() + nOld, end());
        return begin() + nAt;
    }
    iterator insert(const_iterator pos, std::initializer_list<CSQLValue> values) {
        return insert(pos, values.begin(), values.end());
    }

private:
    // Once spilled, a list keeps its values on the heap.
    bool IsInline() const { return !m_bSpilled; }

    void Spill(size_t nCapacity) {
        if (!IsInline()) {
            m_spill.reserve(nCapacity);
            return;
        }
        std::vector<CSQLValue> values;
        values.reserve(std::max<size_t>(nCapacity, INLINE_VALUES * 2));
        for (size_t i = 0; i < m_nSize; ++i)
            values.push_back(std::move(m_inline[i]));
        m_spill.swap(values);
        m_bSpilled = true;
    }

    std::array<CSQLValue, INLINE_VALUES> m_inline;
    std::vector<CSQLValue> m_spill;
    unsigned m_nSize = 0;
    bool m_bSpilled = false;
};

typedef CSQLParams SQLParams;
