// A base joined with a path from a row or a page: the path may add a path, never change the host.
#include <gtest/gtest.h>

#include "ui/common/joined_address.h"

namespace varneth {
namespace {

struct Case {
    const char* why;
    const char* base;
    const char* path;
    // Whether JoinOnHost must return a value. When it does, the value must be the base and the
    // path joined unchanged.
    bool kept;
};

TEST(JoinedAddress, KeepsTheBaseHostOrGivesNothing) {
    // Every kept row has a path that is empty or starts with a slash, so the base's host ends
    // where the base ends. Every refused row puts some other character (@, a dot, a letter, a
    // colon, a backslash, ? or #) straight after the host.
    const Case cases[] = {
        {"an ordinary page path", "https://lumora.test", "/detail/123.html", true},
        {"no row selected: the base alone", "https://lumora.test", "", true},
        {"a query after the path", "http://lumora.test", "/search?q=a@b.c/d", true},
        {"two slashes still start a path", "https://lumora.test", "//evil.example/x", true},
        {"a base with a port", "https://127.0.0.1:8443", "/sub/1", true},
        {"Douban's subject page", "http://movie.douban.com", "/subject/1292722/", true},
        {"@ makes the base a user name", "http://lumora.test", "@evil.example/x", false},
        {"@ in the Douban piece", "http://movie.douban.com", "@evil.example/subject/1/", false},
        {"a dot lengthens the host", "https://lumora.test", ".evil.example/x", false},
        {"letters lengthen the host", "https://lumora.test", "x/detail/1.html", false},
        {"another port", "https://lumora.test", ":8080/x", false},
        {"a backslash, read as a slash by browsers", "https://lumora.test", "\\@evil.example/",
         false},
        {"a query straight after the host", "https://lumora.test", "?u=@evil.example/", false},
        {"a fragment straight after the host", "https://lumora.test", "#@evil.example/", false},
    };
    for (const Case& c : cases) {
        const std::optional<Text> joined = JoinOnHost(Text(c.base), Text(c.path));
        // The row's reason and its path go into the failure message, so a failing row names
        // itself.
        EXPECT_EQ(joined.has_value(), c.kept) << c.why << ": " << c.path;
        if (joined) {
            EXPECT_EQ(*joined, Text(c.base) + c.path) << c.why;
        }
    }
}

}  // namespace
}  // namespace varneth
