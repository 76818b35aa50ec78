/*
 * Exercises a TOML settings file from the first start to a saved change. load() reads the file, or
 * writes the given defaults when there is none; the getters then return a value, or nothing when
 * it is missing or unfit; set() and save() put changes back into the text. The fixture gives each
 * test its own temporary folder and a stream for warnings, so tests can compare the file's bytes
 * and the warning text. load() has to come before the getters and set().
 */
#include "common/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zbset-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself. dir_ is set only once that has worked, so
        // after a failure TearDown gets an empty path and removes nothing.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    std::ostringstream warnings_;
};

constexpr const char* kDefaults = "# explained\n[window]\nscale = 3\n";

TEST_F(SettingsFileTest, AFirstStartWritesTheDefaultFileInFoldersItMakes) {
    zb::SettingsFile file(path("a/b/game.toml"), "game", warnings_);
    file.load(kDefaults);
    EXPECT_EQ(read("a/b/game.toml"), kDefaults);
    EXPECT_EQ(file.integer("window", "scale", 1, 16), 3);
    EXPECT_EQ(warnings_.str(), "");
}

// Each bad value warns once, on one line that names its line, and reads as missing.
TEST_F(SettingsFileTest, ValuesOfTheWrongKindWarnWithTheirLine) {
    write("s.toml",
          "[window]\nscale = 40\nfullscreen = \"yes\"\nname = 7\ngood = true\n"
          "count = 2\n");
    zb::SettingsFile file(path("s.toml"), "game", warnings_);
    file.load(kDefaults);
    // 40 is outside 1 to 16 and is neither clamped to 16 nor replaced by the 3 of the defaults;
    // the caller gets no value.
    EXPECT_FALSE(file.integer("window", "scale", 1, 16));
    EXPECT_FALSE(file.boolean("window", "fullscreen"));
    EXPECT_FALSE(file.text("window", "name"));
    // A missing key or section is normal and adds no warning, which the exact text below confirms.
    EXPECT_FALSE(file.boolean("window", "missing"));
    EXPECT_FALSE(file.integer("other", "scale", 1, 16));
    EXPECT_EQ(file.boolean("window", "good"), true);
    EXPECT_EQ(file.integer("window", "count", 0, 5), 2);
    const std::string p = path("s.toml");
    EXPECT_EQ(warnings_.str(),
              "game: " + p + ":2: scale wants a whole number from 1 to 16; using the default\n" +
                  "game: " + p + ":3: fullscreen wants true or false; using the default\n" +
                  "game: " + p + ":4: name wants a text in quotes; using the default\n");
}

// Not TOML: one warning naming the line, nothing read, and the player's file never replaced.
TEST_F(SettingsFileTest, AFileThatIsNotTomlWarnsAndIsLeftAlone) {
    const std::string broken = "[window]\nscale = 3\nfullscreen = \n";
    write("s.toml", broken);
    zb::SettingsFile file(path("s.toml"), "game", warnings_);
    file.load(kDefaults);
    // The scale above the bad line is valid on its own, yet nothing from the file is used.
    EXPECT_FALSE(file.integer("window", "scale", 1, 16));
    const std::string w = warnings_.str();
    EXPECT_EQ(w.rfind("game: " + path("s.toml") + ":3: ", 0), 0u) << w;
    EXPECT_NE(w.find("; using the defaults\n"), std::string::npos) << w;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(w.find('\n'), w.size() - 1) << w;
    file.set("window", "fullscreen", "true");
    std::string error;
    // Saving has to fail after a failed parse, so that the pending change does not cost the player
    // the text.
    EXPECT_FALSE(file.save(error));
    EXPECT_EQ(read("s.toml"), broken);

    fs::create_directory(path("folder.toml"));
    std::ostringstream more;
    zb::SettingsFile folder(path("folder.toml"), "game", more);
    folder.load(kDefaults);
    EXPECT_NE(more.str().find("cannot read"), std::string::npos) << more.str();
}

// Changed values keep the text around them: comments, other keys, the layout.
TEST_F(SettingsFileTest, ChangesAreMadeInPlace) {
    // The value is raw TOML, so a list is passed with its brackets. The cases cover a replaced
    // value that keeps its trailing comment, a new key placed right under its section header, a
    // new section added after a blank line to a file without a final newline, and a list replaced
    // as a whole.
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"# mine\n[window]\nfullscreen = false # why\nscale = 3\n", "window", "fullscreen", "true",
         "# mine\n[window]\nfullscreen = true # why\nscale = 3\n"},
        {"[window]\nscale = 3\n\n[keys]\n", "window", "size", "[960, 720]",
         "[window]\nsize = [960, 720]\nscale = 3\n\n[keys]\n"},
        {"[keys]\nUp = \"W\"", "window", "fullscreen", "true",
         "[keys]\nUp = \"W\"\n\n[window]\nfullscreen = true\n"},
        {"[window]\nsize = [1, 2]\n", "window", "size", "[1000, 750]",
         "[window]\nsize = [1000, 750]\n"},
    };
    for (const Case& c : cases) {
        write("s.toml", c.before);
        zb::SettingsFile file(path("s.toml"), "game", warnings_);
        file.load(kDefaults);
        file.set(c.section, c.key, c.value);
        std::string error;
        ASSERT_TRUE(file.save(error)) << error;
        EXPECT_EQ(read("s.toml"), c.after) << c.before;
        // A save must leave no s.toml.new beside the file.
        EXPECT_FALSE(fs::exists(path("s.toml.new")));
    }
    EXPECT_EQ(warnings_.str(), "");
}

}  // namespace
