// The level sources, their compiler and the level checker, on the shipped levels and on
// levels that would break the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/levels/tile_map.h"
#include "level_fixture.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_source.h"

namespace {

using zbtest::Cell;
using zbtest::level_item;

std::vector<std::filesystem::path> shipped_sources() {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(ZB_LEVEL_SOURCES_DIR)) {
        if (e.path().extension() == ".lvl") paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

zb::levels::LevelSource parsed(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    zb::levels::LevelSource level;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's fatal checks need a function that returns void;
    // after a failure the caller still gets whatever the parser left in level.
    EXPECT_TRUE(zb::levels::parse_level_source(path.string(), text.str(), level, error)) << error;
    return level;
}

TEST(ShippedLevels, EveryLevelPassesTheCheckerAndTogetherTheyUseEveryTile) {
    auto paths = shipped_sources();
    ASSERT_GE(paths.size(), 12u);
    std::set<int> codes;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        auto level = parsed(path);
        EXPECT_EQ(zb::levels::check_level_item(zb::levels::encode_level(level)),
                  std::vector<std::string>{});
        for (const auto& row : level.map) {
            for (char c : row) codes.insert(level.legend.at(c));
        }
    }
    // Codes run from 0 to kTileCodes - 1; a tile that no shipped level uses fails here with its
    // code as the message.
    for (int code = 0; code < zb::kTileCodes; ++code) EXPECT_TRUE(codes.count(code)) << code;
}

TEST(LevelChecker, RejectsLevelsThatWouldBreakTheGame) {
    // A sound base: start in column 3, a boot, the exit at (1, 10) against the frame.
    const std::vector<Cell> base = {{3, 5, 8}, {5, 10, 18}, {1, 10, 22}};
    // An extra cell at the place of a base cell replaces it, because level_item keeps the last
    // match it finds.
    auto with = [&](std::vector<Cell> extra) {
        std::vector<Cell> cells = base;
        cells.insert(cells.end(), extra.begin(), extra.end());
        return level_item(cells);
    };
    struct Case {
        const char* what;
        std::string item;
        const char* problem;  // part of the expected message; "" = no problem
    };
    std::vector<Cell> many_boots;
    // k = 0 gives cell (6, 1) and k = 49 gives (10, 10), clear of the base cells; with the base's
    // own boot at (5, 10) that makes 51, one over the limit.
    for (int k = 0; k < 50; ++k) many_boots.push_back({6 + k / 10, 1 + k % 10, 18});
    // The base has no overlays, so it is 170 bytes, one per cell. Cells run down each column in
    // turn, so cutting it to 168 loses only the last two cells of column 17 and still builds,
    // while 167 does not. Each faulty entry must break a single rule, because the loop below
    // accepts exactly one message.
    const Case cases[] = {
        {"the sound base", with({}), ""},
        {"three bytes short", with({}).substr(0, 167), "fails building"},
        {"two bytes short", with({}).substr(0, 168), ""},
        {"bytes left over", with({}) + "dd", "after the 170th cell"},
        {"51 boots", with(many_boots), "more than 50 boots"},
        {"no start", level_item({{5, 10, 18}, {1, 10, 22}}), "no start"},
        {"two starts", with({{9, 5, 8}}), "2 starts: the game starts only at the last, (9, 5)"},
        {"no exit", level_item({{3, 5, 8}, {5, 10, 18}}), "no exit"},
        {"no boots", level_item({{3, 5, 8}, {1, 10, 22}}), "no boots"},
        {"solid under the start", with({{3, 10, 27}}), "opening jump"},
        {"solid higher in the start column", with({{3, 9, 27}}), ""},
        {"spikes where the figure enters", with({{3, 9, 25}}), "deadly"},
        {"a right pusher kicking into the frame", with({{16, 5, 37}}), "into the frame"},
        {"a left pusher kicking into the frame", with({{2, 5, 38}}), "into the frame"},
        {"a pusher kicking into a block", with({{8, 5, 37}, {10, 5, 17}}), "into a solid"},
        {"a pusher nobody can stand beside", with({{16, 5, 37}, {17, 5, 17}}), ""},
        {"an exit in the air", level_item({{3, 5, 8}, {5, 10, 18}, {17, 5, 22}}), "stand on"},
        {"an exit with open sides", level_item({{3, 5, 8}, {5, 10, 18}, {9, 10, 22}}),
         "no solid cell beside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto problems = zb::levels::check_level_item(c.item);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{});
        } else {
            // A second message fails the case too, so a rule that also fires on another rule's
            // level is noticed.
            ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0]);
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
}

TEST(LevelChecker, ReadsALevelFileAsTheGameDoes) {
    zbtest::ScratchCwd cwd;
    std::string sound = level_item({{3, 5, 8}, {5, 10, 18}, {1, 10, 22}});
    // A comma ends an item: the second line reads as two broken levels.
    cwd.write("levels.zb", sound + "\r\n" + sound.substr(0, 60) + "," + sound.substr(60) + "\r\n");
    // The cut at byte 60 leaves pieces of 60 and 110 cells, both short of the 168 that the cases
    // above show to be enough, so one sound and two broken levels are reported, in file order.
    auto reports = zb::levels::check_level_file("levels.zb");
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[0].problems.empty());
    EXPECT_FALSE(reports[1].problems.empty());
    EXPECT_FALSE(reports[2].problems.empty());
}

TEST(LevelSource, EncodesColumnByColumnWithOverlaysAndReportsMistakes) {
    // Ten rows of 17 cells plus a newline, so column c of row r sits at (r - 1) * 18 + c - 1.
    std::string map(10 * 18, '.');
    for (int r = 0; r < 10; ++r) map[r * 18 + 17] = '\n';
    map[0 * 18 + 1] = 'S';  // column 2, row 1
    // Offset 178 is column 17 of row 10, the last cell. X has no legend line in the source below,
    // so the parser must know it already.
    map[9 * 18 + 16] = 'X';
    std::string overlays = map;
    std::replace(overlays.begin(), overlays.end(), 'S', '.');
    std::replace(overlays.begin(), overlays.end(), 'X', '3');
    zb::levels::LevelSource level;
    std::string error;
    ASSERT_TRUE(zb::levels::parse_level_source(
        "t.lvl", "# c\ntitle: T\nlegend S start\nmap:\n" + map + "overlays:\n" + overlays, level,
        error))
        << error;
    std::string item = zb::levels::encode_level(level);
    // 170 cell bytes plus one overlay byte, which follows the cell it belongs to.
    ASSERT_EQ(item.size(), 171u);
    // Index 10 comes right after the ten rows of column 1; the start's code 8 is stored as 100 +
    // 8.
    EXPECT_EQ(item[10], char(108));  // cell (2, 1)
    EXPECT_EQ(item.substr(169), std::string({char(122), '3'}));

    // The first entry keeps nine of the ten rows; the third drops the first character, which
    // leaves row 1 with 16.
    const std::pair<std::string, const char*> bad[] = {
        {"map:\n" + map.substr(0, 18 * 9), "10 rows"},
        {"map:\n" + map.substr(0, 5) + "?" + map.substr(6), "not in the legend"},
        {"map:\n" + map.substr(1), "17 characters"},
        {"legend Q no_such_tile\nmap:\n" + map, "no tile named"},
        {"map:\n" + map + "overlays:\n" + map.substr(0, 17) + "\n" +
             map.substr(18).replace(0, 1, "7"),
         "overlay digit"},
    };
    for (const auto& [text, message] : bad) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(zb::levels::parse_level_source("t.lvl", text, level, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

}  // namespace
