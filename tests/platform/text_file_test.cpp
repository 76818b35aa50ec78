// Sequential text files read item by item.
#include <vector>

#include "platform_fixture.h"

using zb::RunTimeFailure;
using zbtest::HeadlessPlatform;

namespace {

TEST(ReadLine, ItemRules) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> items;
    } cases[] = {
        {"comma", "a,b", {"a", "b"}},
        {"800 characters", std::string(800, 'q') + "\r\n", {std::string(800, 'q')}},
        {"lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"leading blanks", "   lead\r\n  next", {"lead", "next"}},
        {"quoted", "\"x, y\" ,z\r\n", {"x, y", "z"}},
        {"quoted then line end", "\"q\"\r\nr", {"q", "r"}},
        {"line feed and NUL dropped", std::string("ab\ncd\0e\r\nf", 10), {"abcde", "f"}},
        {"byte 26 ends the file", "one\r\n\x1atwo\r\n", {"one"}},
        {"no line end at the end", "last", {"last"}},
        {"empty items", ",\r\n", {"", ""}},
        {"blanks only", "   ", {""}},
        {"empty file", "", {}},
    };
    zbtest::ScratchDir dir;
    for (const Case& c : cases) {
        HeadlessPlatform h;
        h.pf.open_text_file(dir.write("f.txt", c.bytes), 1);
        std::vector<std::string> items;
        while (!h.pf.at_end_of_file(1)) items.push_back(h.pf.read_line(1));
        EXPECT_EQ(items, c.items) << c.what;
        EXPECT_THROW(h.pf.read_line(1), RunTimeFailure) << c.what;  // nothing left
        h.pf.close_all_files();
    }
}

TEST(TextFiles, OpeningAndClosingFailures) {
    zbtest::ScratchDir dir;
    HeadlessPlatform h;
    EXPECT_THROW(h.pf.open_text_file(dir.path("missing.zb"), 1), RunTimeFailure);
    EXPECT_THROW(h.pf.read_line(1), RunTimeFailure);  // never opened
    const std::string path = dir.write("f.txt", "a\r\nb\r\n");
    h.pf.open_text_file(path, 1);
    EXPECT_THROW(h.pf.open_text_file(path, 1), RunTimeFailure);  // already open
    EXPECT_EQ(h.pf.read_line(1), "a");
    h.pf.close_all_files();
    EXPECT_THROW(h.pf.at_end_of_file(1), RunTimeFailure);
    h.pf.open_text_file(path, 1);  // reopened from its start
    EXPECT_EQ(h.pf.read_line(1), "a");
}

TEST(TextFiles, LongItemsAcrossReadChunks) {
    zbtest::ScratchDir dir;
    HeadlessPlatform h;
    const std::string big(100000, 'z');
    h.pf.open_text_file(dir.write("big.txt", "  " + big + "\r\n" + big + "," + "end"), 1);
    EXPECT_EQ(h.pf.read_line(1), big);
    EXPECT_EQ(h.pf.read_line(1), big);
    EXPECT_EQ(h.pf.read_line(1), "end");
    EXPECT_TRUE(h.pf.at_end_of_file(1));
}

}  // namespace
