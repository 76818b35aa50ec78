// Moments of play on a fixture level, compared pixel for pixel with stored pictures
// (fixtures/*.png). ZB_UPDATE_SCREENSHOTS=1 writes the pictures anew instead; look at them
// before committing.
#include <cstdlib>
#include <filesystem>

#include "play_fixture.h"
#include "tests/support/read_png.h"

namespace fs = std::filesystem;
using namespace zbtest;

namespace {

// A pusher beside the start kicks the figure over a lift, which carries it up a little; it
// comes down on the patroller's track and the patroller's touch restarts the level.
const std::vector<std::string> kMoments = {
    ".................", ".................", ".................", ".......:.........",
    ".......:.........", ".......:.........", "..B....:.........", ".===...:.........",
    ".................", "RS.....E..<::::.X",
};

TEST(Screenshots, PlayMomentsMatchTheStoredPictures) {
    struct Moment {
        int64_t tick;
        const char* picture;
        const char* what;
    };
    const Moment moments[] = {
        {12, "kick.png", "the pusher fires as the figure lands beside it"},
        {24, "ride.png", "the lift used up, the figure coasting on towards the patroller"},
        {60, "patrol.png", "the rebuilt level: the second attempt riding the lift again"},
    };
    ScenarioOptions options;
    options.ticks = 70;
    for (const Moment& m : moments) options.screenshots.push_back({m.tick, m.picture});
    std::vector<std::string> shots;
    ScenarioResult r = run_scenario({level_item(kMoments)}, "", options, &shots);
    ASSERT_EQ(r.ending, "stopped");
    bool update = std::getenv("ZB_UPDATE_SCREENSHOTS") != nullptr;
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(moments[i].what);
        fs::path stored = fs::path(ZB_PLAY_FIXTURES) / moments[i].picture;
        if (update) fs::copy_file(shots[i], stored, fs::copy_options::overwrite_existing);
        int w = 0, h = 0, sw = 0, sh = 0;
        std::vector<uint8_t> got = read_png_rgb(shots[i], w, h);
        std::vector<uint8_t> want = read_png_rgb(stored.string(), sw, sh);
        ASSERT_FALSE(want.empty()) << stored << " cannot be read";
        ASSERT_EQ(w, sw);
        ASSERT_EQ(h, sh);
        size_t differing = 0;
        for (size_t p = 0; p < got.size(); p += 3) {
            differing +=
                got[p] != want[p] || got[p + 1] != want[p + 1] || got[p + 2] != want[p + 2];
        }
        EXPECT_EQ(differing, 0u) << "pixels differ from " << stored;
    }
}

}  // namespace
