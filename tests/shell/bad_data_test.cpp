// Whatever a data file holds (nothing, binary garbage, a huge file, a file cut short), the
// game ends cleanly: on its error text, its exit text or the tick limit, never by a crash or
// a hang. The sanitizer build runs these too, which catches reads past a buffer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "scenario_test_support.h"

namespace zbtest {
namespace {

std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

// A level line with every byte in the tile range: plays, but may do anything.
std::string tile_soup(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(100 + random() % 42);
    return s + "\r\n";
}

// Start the game, run about, jump, press Esc, and quit with F10 well before the tick limit.
const std::string kKeys =
    std::to_string(kMenuTick) + " tap Enter\n" + std::to_string(kMenuTick + 12) +
    " tap Space\n200 down Right\n260 tap Up\n300 up Right\n320 down Left\n400 tap Esc\n"
    "460 up Left\n600 tap F10\n";

TEST(BadData, EveryDataFileWhateverItHoldsEndsTheRunCleanly) {
    const std::string picture = fixture_picture();
    const struct {
        const char* file;
        std::string content;
    } cases[] = {
        {"zbla.pix", ""},
        {"zbla.pix", garbage(4096, 1)},
        {"zbla.pix", picture.substr(0, 7) + garbage(3 << 20, 2)},
        {"zbla.pix", picture.substr(0, picture.size() / 2)},
        {"pal.stp", garbage(756, 3)},
        {"pal.stp", garbage(1 << 20, 4)},
        {"pal.stp", "\r\n"},
        {"setup.zb", garbage(300, 5)},
        {"setup.zb", "\"11" + std::string(5000, 'x')},
        {"levels.zb", ""},
        {"levels.zb", garbage(2000, 6)},
        {"levels.zb", garbage(2 << 20, 7)},
        {"levels.zb", tile_soup(170, 8) + tile_soup(171, 9) + tile_soup(500, 10)},
        {"levels.zb", tile_soup(90, 11)},
        {"levels.zb", std::string(100000, ',')},
        {"levels.zb", std::string(3, '\x1a')},
    };
    int n = 0;
    for (const auto& c : cases) {
        GameDir dir;
        dir.write_standard_fixtures("01");
        dir.write("levels.zb", tile_soup(170, 100));
        dir.write(c.file, c.content);
        RunResult r = dir.run({"--ticks", "2000"}, kKeys);
        const std::string what = std::string(c.file) + " case " + std::to_string(n++);
        ASSERT_TRUE(r.exit_status == 0 || r.exit_status == 124) << what << ": " << r.err;
        if (r.exit_status == 0) {
            EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText}) ||
                        last_output_is(r.out, {"", kExitText}))
                << what << ": " << r.out;
        }
    }
}

// A named pipe or a folder where a data file belongs, and data files of nonsense far longer
// than any valid one: the error exit, at once, never a wait for a writer that does not come.
TEST(BadData, NoRegularFileOrAnEndlessItemTakesTheErrorExitAtOnce) {
    enum Kind { fifo, folder, long_line };
    const struct {
        const char* file;
        Kind kind;
    } cases[] = {
        {"zbla.pix", fifo},      {"pal.stp", fifo},      {"setup.zb", fifo},
        {"levels.zb", fifo},     {"levels.zb", folder},  {"zbla.pix", folder},
        {"setup.zb", long_line}, {"pal.stp", long_line}, {"levels.zb", long_line},
    };
    for (const auto& c : cases) {
        GameDir dir;
        dir.write_standard_fixtures("01");
        dir.write("levels.zb", tile_soup(170, 100));
        const std::filesystem::path path = dir.game_dir() / c.file;
        std::filesystem::remove(path);
        if (c.kind == fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        if (c.kind == folder) std::filesystem::create_directory(path);
        if (c.kind == long_line) dir.write(c.file, "11" + std::string(20 << 20, 'd') + "\r\n");
        RunResult r = dir.run({"--ticks", "2000", "--verbose"}, kKeys);
        const std::string what = std::string(c.file) + " kind " + std::to_string(c.kind);
        EXPECT_EQ(r.exit_status, 0) << what << ": " << r.err;
        EXPECT_TRUE(last_output_is(r.out, {"", "", kErrorText})) << what << ": " << r.out;
        const char* why = c.kind == long_line ? "an item longer than" : "not a regular file";
        EXPECT_NE(r.err.find(why), std::string::npos) << what << ": " << r.err;
    }
}

}  // namespace
}  // namespace zbtest
