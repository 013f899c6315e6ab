#include "ListEntries.h"

#include <algorithm>

namespace glw::forms {

ListEntries::ListEntries(std::initializer_list<std::string_view> texts) {
    m_ends.reserve(texts.size());
    for (std::string_view text : texts) {
        push_back(text);
    }
}

ListEntries::ListEntries(const std::vector<std::string>& texts) {
    m_ends.reserve(texts.size());
    for (const std::string& text : texts) {
        push_back(text);
    }
}

void ListEntries::push_back(std::string_view text) {
    m_text.append(text);
    m_ends.push_back(m_text.size());
}

void ListEntries::insert(size_type index, std::string_view text) {
    if (index == size()) {
        push_back(text);
        return;
    }
    const size_type start = index == 0 ? 0 : m_ends[index - 1];
    m_text.insert(start, text);
    m_ends.insert(m_ends.begin() + std::ptrdiff_t(index), start + text.size());
    shiftEnds(index + 1, std::ptrdiff_t(text.size()));
}

void ListEntries::erase(size_type index) {
    const size_type start = index == 0 ? 0 : m_ends[index - 1];
    const size_type length = m_ends[index] - start;
    m_text.erase(start, length);
    m_ends.erase(m_ends.begin() + std::ptrdiff_t(index));
    shiftEnds(index, -std::ptrdiff_t(length));
}

void ListEntries::assign(size_type index, std::string_view text) {
    const size_type start = index == 0 ? 0 : m_ends[index - 1];
    const size_type length = m_ends[index] - start;
    m_text.replace(start, length, text);
    shiftEnds(index, std::ptrdiff_t(text.size()) - std::ptrdiff_t(length));
}

void ListEntries::clear() {
    m_text.clear();
    m_ends.clear();
}

std::vector<std::string> ListEntries::strings() const {
    return std::vector<std::string>(begin(), end());
}

bool operator==(const ListEntries& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void ListEntries::shiftEnds(size_type index, std::ptrdiff_t delta) {
    for (size_type i = index; i < m_ends.size(); ++i) {
        m_ends[i] = size_type(std::ptrdiff_t(m_ends[i]) + delta);
    }
}

} // namespace glw::forms
