// Proofs read from their text keep their steps, not a port per frame, so that what they cost
// follows the file; a pack's proof whose levels would run past the last tick a script may
// name is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/platform/key_script.h"
#include "tools/solver/pack_proof.h"

using namespace zb;
using solver::Port;
using solver::RouteSteps;

TEST(LevelProof, KeepsTheStepsOfItsKeys) {
    RouteSteps steps;
    std::string error;
    ASSERT_TRUE(solver::parse_level_proof(
        "# proof\n3 down Right\n9 up Right\n9 down Up\n10 up Up\n1500000 tap Left\n", steps, error))
        << error;
    // A step holds until the next one starts. Neutral at 0 covers the time before the first key;
    // the release of Right and the press of Up at tick 9 merge into one step; a tap lasts one
    // tick, so Left at 1500000 ends at 1500001.
    const RouteSteps want = {{0, Port::Neutral},  {3, Port::Right},      {9, Port::Up},
                             {10, Port::Neutral}, {1500000, Port::Left}, {1500001, Port::Neutral}};
    EXPECT_EQ(steps, want);

    // The same form made from a port per frame: only a change opens a step, so the second Right,
    // at index 2, adds none.
    EXPECT_EQ(solver::steps_of({Port::Neutral, Port::Right, Port::Right, Port::Up}),
              (RouteSteps{{0, Port::Neutral}, {1, Port::Right}, {3, Port::Up}}));
}

TEST(PackProof, SplitsIntoItsLevelsOrRefusesWhatRunsPastTheLastTick) {
    // A tap here is released one tick later, exactly on kLastScriptTick, which makes it the
    // longest level that still fits.
    const std::string last = std::to_string(kLastScriptTick - 1);
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        // Steps count from the start of their own level, not from the start of the pack.
        std::vector<RouteSteps> want = {};
        // Only a fragment of the message; a number at its front is the line of the text where the
        // trouble lies.
        std::string error = {};
    };
    // In the first case level 1 starts at tick 200, so its key at 205 becomes step 5. Right is
    // still down when level 2 starts at 400, so that level opens with Right at 0, and the release
    // at 410 becomes step 10. The keys before the first heading show up in neither level.
    const Case cases[] = {
        {"two levels, the held key carried over",
         "150 tap Enter\n162 tap Space\n# level 1 from tick 200: a\n205 down Right\n"
         "# level 2 from tick 400: b\n410 up Right\n",
         true,
         {{{0, Port::Neutral}, {5, Port::Right}}, {{0, Port::Right}, {10, Port::Neutral}}}},
        {"one level as long as a script may be",
         "# level 1 from tick 0: a\n" + last + " tap Up\n",
         true,
         {{{0, Port::Neutral}, {kLastScriptTick - 1, Port::Up}, {kLastScriptTick, Port::Neutral}}}},
        {"levels that each start at 0 and together run past the last tick",
         "# level 1 from tick 0: a\n" + last + " tap Up\n# level 2 from tick 0: b\n" + last +
             " tap Up\n",
         false,
         {},
         "run past tick"},
        {"a key before its level's last",
         "# level 1 from tick 10: a\n20 down Up\n15 up Up\n",
         false,
         {},
         "3: not a key of this level"},
        {"a key before its level starts",
         "# level 1 from tick 10: a\n5 down Up\n",
         false,
         {},
         "2: not a key of this level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<solver::PackLevel> levels;
        std::string error;
        ASSERT_EQ(solver::split_pack_proof(c.text, levels, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        // Must hold before the loop, which indexes the expected steps by the number of levels
        // returned.
        ASSERT_EQ(levels.size(), c.want.size());
        for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i].steps, c.want[i]);
    }
}

// 1,600 headings, each followed by a key near the last tick: once a port per frame, 2.5 GB.
TEST(PackProof, AProofOfManyLongLevelsIsRefusedAtOnce) {
    std::string text;
    for (int n = 1; n <= 1600; ++n)
        text += "# level " + std::to_string(n) + " from tick 0: x\n" +
                std::to_string(kLastScriptTick - 1) + " tap Up\n";
    std::vector<solver::PackLevel> levels;
    std::string error;
    EXPECT_FALSE(solver::split_pack_proof(text, levels, error));
    EXPECT_NE(error.find("4: the levels, played one after the other, run past tick"),
              std::string::npos)
        << error;
}
