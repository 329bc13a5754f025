// DOS wildcard matching of file names.
#include <gtest/gtest.h>

#include "unlha/library/wildcard.h"

using unlha::library::hasWildcards;
using unlha::library::matchesWildcard;

TEST(Wildcard, Matches) {
    struct Case {
        std::string_view pattern, name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*", "a.b", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.TXT", "notes.txt.bak", false},
        {"A?C", "abc", true},
        {"A?C", "ac", false},
        {"A?C", "a日c", true},
        {"??", "日本", true},
        {"?", "日本", false},
        {"README.*", "README", true},
        {"README.*", "README.md", true},
        {"*.", "README", true},
        {"*.", "a.b", false},
        {"PAGEFILE.SYS", "pagefile.sys", true},
        {"386SPART.PAR", "386spart.par", true},
        {"WIN386.SWP", "win386.swx", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "", true},
        {"*", "", true},
        {"é*", "É", false},
        {"*x", "\xff\xfex", true},
        // CP932 names: a double-byte character is one "?", and its trail byte is no letter.
        {"?.TXT", "\x95\x5c.txt", true},
        {"??.TXT", "\x95\x5c.txt", false},
        {"\x83\x61", "\x83\x41", false},
        {"*\x5c*", "\x95\x5c.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(Wildcard, Detection) {
    EXPECT_TRUE(hasWildcards("*.*"));
    EXPECT_TRUE(hasWildcards("A?"));
    EXPECT_FALSE(hasWildcards("DATA.TXT"));
}
