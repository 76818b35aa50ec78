// The level document: files read and written back as they were, and the changes an edit
// makes to the text confined to what changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/level_document.h"
#include "game/levels/tile_map.h"
#include "tests/support/read_file.h"
#include "tools/levels/level_source.h"

using zbtest::read_file;
namespace fs = std::filesystem;
using zb::editor::LevelDocument;

namespace {

// A failed parse only records a failure, since gtest's ASSERT macros need a void function; the
// caller still gets a document, so its later checks may fail as well.
LevelDocument parsed(const std::string& text) {
    LevelDocument d;
    std::string error;
    EXPECT_TRUE(LevelDocument::parse("test.lvl", text, d, error)) << error;
    return d;
}

int code(const char* name) {
    return zb::levels::tile_code_by_name(name);
}

// Builds the ten map rows with their line ends: the first as given, the other nine as 17 fill
// characters. The first row's width is not checked, so the caller must pass 17 characters.
std::string rows(const std::string& first, char fill = '.') {
    std::string out = first + "\n";
    for (int r = 1; r < 10; ++r) out += std::string(17, fill) + "\n";
    return out;
}

}  // namespace

TEST(LevelDocument, EveryShippedLevelIsWrittenBackByteForByte) {
    int seen = 0;
    for (const auto& e : fs::directory_iterator(ZB_LEVEL_SOURCES_DIR)) {
        if (e.path().extension() != ".lvl") continue;
        ++seen;
        const std::string text = read_file(e.path());
        LevelDocument d = parsed(text);
        EXPECT_EQ(d.text(), text) << e.path();
        zb::levels::LevelSource source;
        // The item is checked against a second route from the same text, the level parser and its
        // encoder, so the editor and the level tools must agree on each source.
        std::string error;
        ASSERT_TRUE(zb::levels::parse_level_source("x", text, source, error));
        EXPECT_EQ(d.item(), zb::levels::encode_level(source)) << e.path();
    }
    // With no .lvl file in the folder the loop would check nothing and still pass.
    EXPECT_GT(seen, 0);
}

TEST(LevelDocument, ANewLevelIsAnEmptySkyTitledAfterItsFile) {
    LevelDocument d = LevelDocument::blank("/tmp/03-up-and-away.lvl");
    // The leading number goes, the hyphens become spaces and the first letter is raised:
    // 03-up-and-away gives "Up and away". A bare 7 leaves no words, so that level has no title
    // line.
    EXPECT_EQ(d.text(), "title: Up and away\nmap:\n" + rows(std::string(17, '.')));
    const std::string item = d.item();
    ASSERT_EQ(item.size(), std::size_t(zb::kLevelCells));
    for (char c : item) EXPECT_EQ(c, char(zb::kTileByteBase + code("backdrop")));
    EXPECT_EQ(LevelDocument::blank("/tmp/7.lvl").text(), "map:\n" + rows(std::string(17, '.')));
}

TEST(LevelDocument, EditsChangeOnlyTheirLines) {
    // The odd spacing and the CRLF ends are there to be lost if an edit to the map rewrote the
    // whole text.
    const std::string head = "# one\r\ntitle:   Spaced  \r\nmap:\r\n";
    std::string map;
    for (int r = 0; r < 10; ++r) map += std::string(17, '.') + "\r\n";
    LevelDocument d = parsed(head + map);

    d.set_tile(1, 1, code("block_a"));
    d.set_tile(17, 10, code("exit"));
    std::string want = map;
    // Cells count from 1, column first. Each row takes 19 characters with its CRLF, so cell (1, 1)
    // is index 0 and cell (17, 10) is 9 * 19 + 16 = 187, which is the size of 190 less 3.
    want[0] = '#';
    want[want.size() - 3] = 'X';
    EXPECT_EQ(d.text(), head + want);

    auto c = d.content();
    c.title = "New";
    c.comments = {"first", "second"};
    d.set_content(c);
    // The changed title loses its extra spaces, but the new lines take the file's CRLF ends and
    // the map keeps its earlier edits.
    EXPECT_EQ(d.text(), "# first\r\n# second\r\ntitle: New\r\nmap:\r\n" + want);
}

TEST(LevelDocument, LinesTheEditorAddsGoAwayWhenTheirCauseDoes) {
    // '.' is remapped, so backdrop needs a character of its own; the level has no overlays.
    const std::string text = "legend . scenery_e\nmap:\n" + rows(std::string(17, '.'));
    LevelDocument d = parsed(text);
    const auto original = d.content();

    d.set_tile(2, 1, code("backdrop"));
    d.set_overlay(3, 1, '2');
    const std::string edited = d.text();
    EXPECT_NE(edited.find("legend . scenery_e\nlegend A backdrop\nmap:\n"), std::string::npos)
        << edited;
    EXPECT_NE(edited.find("\noverlays:\n..2..............\n"), std::string::npos) << edited;
    EXPECT_EQ(d.tile(2, 1), code("backdrop"));
    EXPECT_EQ(d.tile(1, 1), code("scenery_e"));

    // Putting the old content back takes out both the added legend line and the overlay block,
    // because no cell needs them now.
    d.set_content(original);
    EXPECT_EQ(d.text(), text);

    // Comments added to a level without any go at the top; a title at the map.
    auto c = original;
    c.comments = {"hello"};
    c.title = "T";
    d.set_content(c);
    EXPECT_EQ(d.text(),
              "# hello\nlegend . scenery_e\ntitle: T\nmap:\n" + rows(std::string(17, '.')));
}

TEST(LevelDocument, ALastLineWithoutItsEndStaysSo) {
    std::string text = "map:\n" + rows(std::string(17, '.'));
    // Dropping the last newline makes map row 10 an unfinished line. Once overlays follow it, that
    // row must gain a line end, and the last overlay row ends the file without one.
    text.pop_back();
    LevelDocument d = parsed(text);
    EXPECT_EQ(d.text(), text);
    d.set_overlay(1, 10, '1');
    const std::string edited = d.text();
    EXPECT_EQ(edited.back(), '.');
    EXPECT_NE(edited.find(".................\noverlays:\n"), std::string::npos) << edited;
    EXPECT_NE(edited.find("\n1................"), std::string::npos) << edited;
}

TEST(LevelDocument, MalformedSourcesAreRefusedWithTheirLine) {
    LevelDocument d;
    std::string error;
    EXPECT_FALSE(LevelDocument::parse("bad.lvl", "map:\n....\n", d, error));
    EXPECT_EQ(error.rfind("bad.lvl:2:", 0), 0u) << error;
}

TEST(LevelDocument, OverlaysPaintedUnderABareHeadingComeBackFromTheFile) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a heading with its line end", "map:\n" + rows(std::string(17, '.')) + "overlays:\n"},
        {"a heading ending the file", "map:\n" + rows(std::string(17, '.')) + "overlays:"},
        {"a heading after a comment", "map:\n" + rows(std::string(17, '.')) + "# x\noverlays:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelDocument d = parsed(c.text);
        EXPECT_EQ(d.text(), c.text);  // unchanged: as read
        d.set_overlay(2, 3, '4');
        // Reading the text back shows that the heading and the new rows did not run together,
        // which the heading without a line end would risk.
        const LevelDocument again = parsed(d.text());
        EXPECT_EQ(again.overlay(2, 3), '4') << d.text();
        EXPECT_EQ(again.content(), d.content());
    }
}

TEST(LevelDocument, ATileWithoutACharacterLeftIsRefusedNotFatal) {
    // Every character the editor could give a tile is taken, and 'S' is another tile's.
    std::string text = "legend S backdrop\n";
    // Several characters may stand for one tile, so these legend lines use up characters while the
    // map's dots still read as backdrop.
    for (char ch : std::string("ACFGHIJKMNOPQTVWYZnopqrstuvwxyz0123456789/|?@[]{}'`\\"))
        text += std::string("legend ") + ch + " backdrop\n";
    text += "map:\n" + rows(std::string(17, '.'));
    LevelDocument d = parsed(text);
    EXPECT_FALSE(d.set_tile(3, 3, code("start")));
    EXPECT_EQ(d.tile(3, 3), code("backdrop"));
    EXPECT_EQ(d.text(), text);
    EXPECT_TRUE(d.set_tile(3, 3, code("boot")));  // 'B' is still the boot's
}
