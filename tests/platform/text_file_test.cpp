// Sequential text files read item by item.
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "game/platform/text_file.h"

#include "platform_fixture.h"

using zb::RunTimeFailure;
using zbtest::HeadlessPlatform;

namespace {

// Checks how the platform splits a text file into items and when it refuses to. Each test writes
// exact bytes to a scratch file, opens it as file number 1 and reads items until the end or a
// failure. A comma or a carriage return with line feed ends an item, and failures arrive as
// RunTimeFailure. The number must be opened before it is read and closed before it is opened
// again.
TEST(ReadLine, ItemRules) {
    struct Case {
        const char* what;
        // A std::string with an explicit length keeps the NUL in the "line feed and NUL dropped"
        // case; from a plain literal the text would stop after "cd".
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
        // A new platform for each case, so file number 1 starts out unopened.
        HeadlessPlatform h;
        h.pf.open_text_file(dir.write("f.txt", c.bytes), 1);
        std::vector<std::string> items;
        while (!h.pf.at_end_of_file(1)) items.push_back(h.pf.read_line(1));
        // The end is tested before each read, so an empty file gives no items, while a file of
        // three blanks gives one empty item.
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
    // Reading "a" again, not "b", shows that the earlier position was not kept.
    EXPECT_EQ(h.pf.read_line(1), "a");
}

TEST(TextFiles, LongItemsAcrossReadChunks) {
    zbtest::ScratchDir dir;
    HeadlessPlatform h;
    const std::string big(zb::kLongestItem, 'z');
    // Two leading blanks come before an item of the full permitted length, so this also shows that
    // skipped blanks don't use up the limit.
    h.pf.open_text_file(dir.write("big.txt", "  " + big + "\r\n" + big + "," + "end"), 1);
    EXPECT_EQ(h.pf.read_line(1), big);
    EXPECT_EQ(h.pf.read_line(1), big);
    EXPECT_EQ(h.pf.read_line(1), "end");
    EXPECT_TRUE(h.pf.at_end_of_file(1));
}

TEST(TextFiles, WhatIsNoRegularFileOrCannotBeReadFailsAtOnce) {
    zbtest::ScratchDir dir;
    const std::string fifo = dir.path("fifo.zb");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opened for reading, it waits for a writer
    std::filesystem::create_directory(dir.path("folder.zb"));
    for (const std::string& path : {fifo, dir.path("folder.zb"), std::string("/dev/null")}) {
        HeadlessPlatform h;
        // Caught by hand instead of with EXPECT_THROW, because the message is compared too: it
        // must name the path.
        try {
            h.pf.open_text_file(path, 1);
            ADD_FAILURE() << path << " opened";
        } catch (const RunTimeFailure& f) {
            EXPECT_EQ(std::string(f.what()), path + ": not a regular file");
        }
    }
    // A regular file whose first byte cannot be read: an error, not an empty file.
    HeadlessPlatform h;
    // Linux reports this as a regular file, so opening succeeds. Its offset 0 stands for memory
    // address 0, which is normally unmapped, so the first read fails.
    h.pf.open_text_file("/proc/self/mem", 1);
    EXPECT_THROW(h.pf.at_end_of_file(1), RunTimeFailure);
}

TEST(TextFiles, AnItemLongerThanAnyValidOneEndsTheReadAtOnce) {
    zbtest::ScratchDir dir;
    const std::string longest(zb::kLongestItem, 'x');
    // Each text makes an item one character over the limit. In the third the two line feeds are
    // dropped, so the y after them joins the item and is the character too many.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plain", longest + "y\r\n"},
        {"quoted", "\"" + longest + "y\""},
        {"line feeds are no part of it", longest + "\n\ny,"},
    };
    for (const Case& c : cases) {
        HeadlessPlatform h;
        h.pf.open_text_file(dir.write("long.zb", c.bytes), 1);
        EXPECT_THROW(h.pf.read_line(1), RunTimeFailure) << c.what;
    }
    // Dropped bytes do not count.
    HeadlessPlatform h;
    // The 100000 NULs are dropped before the count, leaving an item of exactly the longest
    // permitted length.
    h.pf.open_text_file(dir.write("nul.zb", std::string(100000, '\0') + longest + "\r\n"), 1);
    EXPECT_EQ(h.pf.read_line(1), longest);
}

}  // namespace
