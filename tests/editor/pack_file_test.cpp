// Levels saved into a pack with their proofs: appended, replaced by name, and refused with
// the pack untouched when a proof does not reach its exit. Each pack's proof is played by
// the headless game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/level_document.h"
#include "editor/pack_file.h"
#include "tests/support/read_file.h"

using zbtest::read_file;
namespace fs = std::filesystem;
using namespace zb;

namespace {

// A folder with the game's data and no music, made the current folder.
class GameFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pack_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        for (const char* f : {"zbla.pix", "pal.stp"})
            fs::copy_file(fs::path(ZB_RUN_DIR) / f, dir_ / f);
        std::ofstream(dir_ / "setup.zb") << "0\r\n";
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path dir_, old_;
};

struct Fixture {
    std::string item;
    solver::RouteSteps steps;
};

Fixture small_level() {
    const fs::path dir = fs::path(ZB_EDITOR_FIXTURES);
    editor::LevelDocument d;
    std::string error;
    EXPECT_TRUE(editor::LevelDocument::parse("small.lvl", read_file(dir / "small.lvl"), d, error));
    Fixture f{d.item(), {}};
    EXPECT_TRUE(solver::parse_level_proof(read_file(dir / "small.keys"), f.steps, error)) << error;
    return f;
}

}  // namespace

TEST_F(GameFolder, LevelsGoIntoAPackWithAProofThatPlaysThrough) {
    const Fixture level = small_level();
    int position = 0;
    bool replaced = true;
    std::string error;
    ASSERT_TRUE(
        editor::save_into_pack("p.zb", "small", level.item, level.steps, position, replaced, error))
        << error;
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(read_file("p.zb"), level.item + "\r\n");
    EXPECT_EQ(solver::completed_levels(read_file("p.keys"), "p.zb", 20000), 1);

    ASSERT_TRUE(
        editor::save_into_pack("p.zb", "again", level.item, level.steps, position, replaced, error))
        << error;
    EXPECT_EQ(position, 2);
    EXPECT_EQ(solver::completed_levels(read_file("p.keys"), "p.zb", 20000), 2);
    const std::string pack = read_file("p.zb"), proof = read_file("p.keys");

    // A route that only stands still: refused, and nothing changes.
    const solver::RouteSteps idle = {{0, solver::Port::Neutral}};
    EXPECT_FALSE(
        editor::save_into_pack("p.zb", "small", level.item, idle, position, replaced, error));
    EXPECT_NE(error.find("small"), std::string::npos) << error;
    EXPECT_EQ(read_file("p.zb"), pack);
    EXPECT_EQ(read_file("p.keys"), proof);

    // The same name again replaces its level.
    ASSERT_TRUE(
        editor::save_into_pack("p.zb", "small", level.item, level.steps, position, replaced, error))
        << error;
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(read_file("p.zb"), pack);

    // A pack's proof splits back into its levels' routes.
    std::vector<solver::PackLevel> levels;
    ASSERT_TRUE(solver::split_pack_proof(read_file("p.keys"), levels, error)) << error;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].name, "small");
    EXPECT_EQ(levels[1].name, "again");
    // ... and they make the same proof again, byte for byte.
    std::string again;
    ASSERT_TRUE(solver::compose_pack_proof("p.zb", levels, again, error)) << error;
    EXPECT_EQ(again, proof);
}

TEST_F(GameFolder, APackWithoutItsProofTakesNoLevel) {
    const Fixture level = small_level();
    std::ofstream("q.zb", std::ios::binary) << level.item << "\r\n";
    int position = 0;
    bool replaced = false;
    std::string error;
    EXPECT_FALSE(editor::save_into_pack("q.zb", "small", level.item, level.steps, position,
                                        replaced, error));
    EXPECT_NE(error.find("q.keys"), std::string::npos) << error;
    EXPECT_EQ(read_file("q.zb"), level.item + "\r\n");
}

TEST(PackLevelName, TellsLevelsOfOneFileNameInTwoFoldersApart) {
    struct Case {
        const char* what;
        const char* pack;
        const char* level;
        const char* name;
    };
    const Case cases[] = {
        {"beside the pack", "/w/pack.zb", "/w/castle.lvl", "castle"},
        {"in a folder below", "/w/pack.zb", "/w/new/castle.lvl", "new/castle"},
        {"in a folder beside", "/w/pack.zb", "/old/castle.lvl", "../old/castle"},
        {"a line end in the name", "/w/pack.zb", "/w/a\nb.lvl", "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editor::pack_level_name(c.pack, c.level), c.name);
    }
}
