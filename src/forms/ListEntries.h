// The texts of a list or combo box, kept end to end in one buffer with the end of each beside it: a list
// of 10,000 paths is two blocks of memory, not 10,000, so filling, copying and clearing it cost no
// allocation per entry. Entries are read as string views, valid until the list next changes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace glw::forms {

class ListEntries {
public:
    using value_type = std::string_view;
    using size_type = std::size_t;

    // Walks the entries in order; reads each as a view of the buffer.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*m_list)[m_at]; }
        std::string_view operator[](difference_type n) const { return (*m_list)[size_type(difference_type(m_at) + n)]; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        const_iterator& operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --m_at;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            m_at = size_type(difference_type(m_at) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.m_at) - difference_type(b.m_at);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        friend class ListEntries;
        const_iterator(const ListEntries* list, size_type at) : m_list(list), m_at(at) {}
        const ListEntries* m_list = nullptr;
        size_type m_at = 0;
    };
    using iterator = const_iterator;

    ListEntries() = default;
    ListEntries(std::initializer_list<std::string_view> texts);
    explicit ListEntries(const std::vector<std::string>& texts);

    size_type size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](size_type index) const {
        const size_type start = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(start, m_ends[index] - start);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(std::string_view text);
    // Puts `text` before entry `index` (at the end for size()).
    void insert(size_type index, std::string_view text);
    void erase(size_type index);
    // Replaces entry `index` with `text`.
    void assign(size_type index, std::string_view text);
    void clear();

    // A copy of the entries, each a string of its own, for a caller that keeps them apart from the list.
    std::vector<std::string> strings() const;

    friend bool operator==(const ListEntries& a, const ListEntries& b) {
        return a.m_ends == b.m_ends && a.m_text == b.m_text;
    }
    friend bool operator==(const ListEntries& a, const std::vector<std::string>& b);

private:
    // Moves the ends of the entries from `index` on by `delta` characters.
    void shiftEnds(size_type index, std::ptrdiff_t delta);

    std::string m_text;
    std::vector<size_type> m_ends; // where each entry ends in m_text
};

} // namespace glw::forms
