// A list's entries kept in one buffer read back as the same texts after every kind of change.
#include "forms/ListEntries.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace glw::forms {
namespace {

TEST(ListEntriesTest, EveryChangeReadsBackAsTheSameTexts) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::function<void(ListEntries&)> change;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"append to none", {}, [](ListEntries& e) { e.push_back("a"); }, {"a"}},
        {"append", {"a", "bb"}, [](ListEntries& e) { e.push_back("ccc"); }, {"a", "bb", "ccc"}},
        {"insert first", {"bb", "c"}, [](ListEntries& e) { e.insert(0, "a"); }, {"a", "bb", "c"}},
        {"insert between", {"a", "ccc"}, [](ListEntries& e) { e.insert(1, "bb"); }, {"a", "bb", "ccc"}},
        {"insert at the end", {"a"}, [](ListEntries& e) { e.insert(1, "b"); }, {"a", "b"}},
        {"empty entries", {"", "a", ""}, [](ListEntries& e) { e.insert(1, ""); }, {"", "", "a", ""}},
        {"erase first", {"a", "bb", "ccc"}, [](ListEntries& e) { e.erase(0); }, {"bb", "ccc"}},
        {"erase between", {"a", "bb", "ccc"}, [](ListEntries& e) { e.erase(1); }, {"a", "ccc"}},
        {"erase last", {"a", "bb", "ccc"}, [](ListEntries& e) { e.erase(2); }, {"a", "bb"}},
        {"longer text", {"a", "b", "c"}, [](ListEntries& e) { e.assign(1, "longer"); }, {"a", "longer", "c"}},
        {"shorter text", {"a", "longer", "c"}, [](ListEntries& e) { e.assign(1, "b"); }, {"a", "b", "c"}},
        {"text emptied", {"a", "b"}, [](ListEntries& e) { e.assign(0, ""); }, {"", "b"}},
        {"clear", {"a", "b"}, [](ListEntries& e) { e.clear(); }, {}},
        {"its own entry again",
         {"first", "second"},
         [](ListEntries& e) { e.insert(0, e[1]); },
         {"second", "first", "second"}},
        {"its own entry appended",
         {"first", "second"},
         [](ListEntries& e) { e.push_back(e[0]); },
         {"first", "second", "first"}},
        {"its own entry over another",
         {"first", "second"},
         [](ListEntries& e) { e.assign(0, e[1]); },
         {"second", "second"}},
    };
    for (const Case& c : cases) {
        ListEntries entries(c.before);
        c.change(entries);
        EXPECT_EQ(entries, c.after) << c.what;
        EXPECT_EQ(entries.strings(), c.after) << c.what;
        EXPECT_EQ(entries, ListEntries(c.after)) << c.what;
        ASSERT_EQ(entries.size(), c.after.size()) << c.what;
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(entries[i], c.after[i]) << c.what << ", entry " << i;
        }
    }
}

TEST(ListEntriesTest, ListsWithTheSameTextsSplitApartDiffer) {
    EXPECT_FALSE(ListEntries({"ab", "c"}) == ListEntries({"a", "bc"}));
    EXPECT_FALSE(ListEntries({"a"}) == ListEntries({"a", ""}));
    EXPECT_FALSE(ListEntries({"a", "b"}) == (std::vector<std::string>{"a"}));
    EXPECT_TRUE(ListEntries({"a", ""}) == (std::vector<std::string>{"a", ""}));
}

TEST(ListEntriesTest, WalksAsARangeOfTexts) {
    const ListEntries entries{"pear", "Apple", "banana"};
    std::vector<std::string> walked;
    for (std::string_view text : entries) {
        walked.emplace_back(text);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"pear", "Apple", "banana"}));
    EXPECT_EQ(entries.end() - entries.begin(), 3);
    EXPECT_EQ(*(entries.begin() + 2), "banana");
    EXPECT_EQ(entries.front(), "pear");
    EXPECT_EQ(entries.back(), "banana");
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "Apple") - entries.begin(), 1);
}

} // namespace
} // namespace glw::forms
