// Every shipped level can be completed: proofs/level_NN.keys starts the game and plays levels
// 1 to NN through their exits. Each is replayed by the zabrik program on the shipped data and
// checked through the trace. The scripts come from tools/solver (zb_solve RUN_DIR OUT_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/numeric.h"
#include "play_fixture.h"
#include "tests/support/read_file.h"
#include "tools/levels/level_source.h"

using zbtest::read_file;
namespace fs = std::filesystem;
using namespace zbtest;

namespace {

std::vector<fs::path> shipped_levels() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(ZB_SHIPPED_LEVELS)) {
        if (e.path().extension() == ".lvl") out.push_back(e.path());
    }
    // directory_iterator promises no order, while the test takes entry k - 1 as level k. The sort
    // compares names as text, so numbers in them need leading zeros: "10" would come before "2".
    std::sort(out.begin(), out.end());
    return out;
}

struct Exit {
    double x, y;
};

// Finds the exit through the legend, whatever character the level uses for it. Map indexes start
// at 0 inside the frame, hence the + 1: an exit at map[9][16] is cell (17, 10), which is pixel
// (272, 160). Without an exit the result is (-1, -1), and with several the last one in row order
// counts.
Exit exit_of(const fs::path& source) {
    zb::levels::LevelSource level;
    std::string error;
    if (!zb::levels::parse_level_source(source.string(), read_file(source), level, error)) {
        throw std::runtime_error(error);
    }
    int exit_code = zb::levels::tile_code_by_name("exit");
    Exit found{-1, -1};
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 17; ++c) {
            auto it = level.legend.find(level.map[r][c]);
            if (it != level.legend.end() && it->second == exit_code)
                found = {zb::pixel_of(c + 1), zb::pixel_of(r + 1)};
        }
    }
    return found;
}

int64_t last_tick(const std::string& script) {
    int64_t last = 0;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        // stoll stops at the first character after the number, so "27 up Right" gives 27. Taking
        // the maximum means the lines need not be in tick order.
        if (!line.empty() && line[0] != '#') last = std::max<int64_t>(last, std::stoll(line));
    }
    return last;
}

class LevelProof : public testing::TestWithParam<int> {};

TEST_P(LevelProof, CompletesEveryLevelUpToItByItsExitWithAllBoots) {
    const int n = GetParam();
    std::vector<fs::path> levels = shipped_levels();
    ASSERT_LE(n, int(levels.size()));
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.keys", n);
    fs::path script = fs::path(ZB_PLAY_PROOFS) / name;
    ASSERT_TRUE(fs::exists(script)) << script << " is missing: run zb_solve";
    std::string keys = read_file(script);
    // A key name ends its line in the script, so the leading space and the newline match just the
    // keys J and K, whether pressed, released or tapped.
    for (const char* chord_key : {" J\n", " K\n"}) {
        EXPECT_EQ(keys.find(chord_key), std::string::npos) << "the level-skip chord is not a proof";
    }

    std::string folder = (fs::temp_directory_path() / "zbproof-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const fs::path out = folder;
    // The program runs from the run directory, where the shipped data is. The 40 ticks after the
    // last key give the figure time to reach the exit and the next level time to write its first
    // frame: a script ending at tick 200 runs with a limit of 240.
    std::string cmd = "cd '" + run_dir() + "' && '" + ZB_ZABRIK + "' --headless --keys '" +
                      script.string() + "' --trace '" + (out / "trace").string() + "' --ticks " +
                      std::to_string(last_tick(keys) + 40) + " > '" + (out / "stdout").string() +
                      "' 2>/dev/null";
    int status = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only when the shell exited normally, so this has to hold first.
    ASSERT_TRUE(WIFEXITED(status));
    bool last_level = n == int(levels.size());
    // After the last level the game ends by itself; otherwise the next level is waiting.
    EXPECT_EQ(WEXITSTATUS(status), last_level ? 0 : 124);
    std::vector<TraceFrame> frames = parse_trace(read_file(out / "trace"));
    fs::remove_all(out);

    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(testing::Message()
                     << "level " << k << " (" << levels[k - 1].filename() << ")");
        const TraceFrame* end = nullptr;
        for (const TraceFrame& f : frames) {
            // Each match replaces the one before, leaving the last play frame of level k. After a
            // restart that is a frame of the final attempt.
            if (f.phase == "play" && f["level_number"] == k) end = &f;
        }
        ASSERT_NE(end, nullptr) << "never played";
        Exit exit = exit_of(levels[k - 1]);
        EXPECT_EQ((*end)["player_x"], exit.x);
        EXPECT_EQ((*end)["player_y"], exit.y);
        // -1 marks an opened exit, which takes all boots; a level skipped by the chord could end
        // with boots left.
        EXPECT_EQ((*end)["boots_left"], -1);
        EXPECT_EQ((*end)["restart_requested"], 0);
        if (!last_level || k < n) {
            bool next = std::any_of(frames.begin(), frames.end(), [&](const TraceFrame& f) {
                return f.phase == "play" && f["level_number"] == k + 1;
            });
            EXPECT_TRUE(next) << "the next level did not begin";
        }
    }
}

// Range leaves out its end, so the + 1 includes the last level. The count comes from the folder,
// and a new level file gets its own test.
INSTANTIATE_TEST_SUITE_P(Shipped, LevelProof, testing::Range(1, int(shipped_levels().size()) + 1),
                         [](const testing::TestParamInfo<int>& level) {
                             return "level_" + std::to_string(level.param);
                         });

}  // namespace
