/*
 * Runs the settings file through real files in a temporary folder: reading with defaults and
 * warnings, changing single values in the text, and refusing what cannot be changed. Most tests
 * write a file, load it, set a value and save, then compare the bytes on disk with the expected
 * text. Warnings from reading go to a stream and failures of saving to an error string, and the
 * two are checked apart. The later tests change the file between load and save, write it from
 * several threads, and reach it through a symbolic link.
 */
#include "common/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder and a warning stream of its own, since GoogleTest builds a new fixture
// object for every test. File names passed to the helpers are relative to that folder.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs a string it may change,
        // and dir_ is set only afterwards.
        std::string pattern = (fs::temp_directory_path() / "zbset-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next step reads it.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names in the folder: a write leaves nothing of its own behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
        // A directory is listed in no particular order, so the names are sorted to compare with a
        // fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // One run of a program: read, change, write.
    bool change(const std::string& name, const char* section, const char* key,
                const std::string& value, std::string& error) {
        // A new object for every call means that the file is loaded afresh each time, as by a
        // separate program. The result and the message are those of save.
        zb::SettingsFile file(path(name), "game", warnings_);
        file.load(kDefaults);
        file.set(section, key, value);
        return file.save(error);
    }

    // The tests' own files differ from this text, so a default that was written over them would
    // show in the comparisons.
    static constexpr const char* kDefaults = "# explained\n[window]\nscale = 3\n";
    std::string dir_;
    std::ostringstream warnings_;
};

TEST_F(SettingsFileTest, AFirstStartWritesTheDefaultFileInFoldersItMakes) {
    zb::SettingsFile file(path("a/b/game.toml"), "game", warnings_);
    file.load(kDefaults);
    // Nothing has called save yet: load alone makes the folders a and b and writes the file.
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
    // 40 lies outside 1 to 16, so it is refused just like a value of the wrong type, and the
    // caller gets nothing rather than a clamped 16.
    EXPECT_FALSE(file.integer("window", "scale", 1, 16));
    EXPECT_FALSE(file.boolean("window", "fullscreen"));
    EXPECT_FALSE(file.text("window", "name"));
    // A missing key and a missing table also read as nothing but are no mistake, so the text
    // expected below has three warnings for five failed reads.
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
    EXPECT_FALSE(file.integer("window", "scale", 1, 16));
    const std::string w = warnings_.str();
    // rfind from position 0 can match only at the start, so this tests the beginning of the
    // warning. The value is missing on the third line, hence ":3:". The parser's own words after
    // it are not compared.
    EXPECT_EQ(w.rfind("game: " + path("s.toml") + ":3: ", 0), 0u) << w;
    EXPECT_NE(w.find("; using the defaults\n"), std::string::npos) << w;
    // The first line break is also the last character, so the warning is exactly one line.
    EXPECT_EQ(w.find('\n'), w.size() - 1) << w;
    // A change set after a failed load must not lead to a fresh file holding only that change:
    // save refuses and the broken text stays.
    file.set("window", "fullscreen", "true");
    std::string error;
    EXPECT_FALSE(file.save(error));
    EXPECT_EQ(read("s.toml"), broken);

    // A folder where the file should be is a path that exists but cannot be read as a file. It
    // gets its own stream, because warnings_ already holds the first warning.
    fs::create_directory(path("folder.toml"));
    std::ostringstream more;
    zb::SettingsFile folder(path("folder.toml"), "game", more);
    folder.load(kDefaults);
    EXPECT_NE(more.str().find("cannot read"), std::string::npos) << more.str();
}

// Changed values keep the text around them: comments, other keys, the layout.
TEST_F(SettingsFileTest, ChangesAreMadeInPlace) {
    // A value that is there is replaced up to its end, so the comment after it stays. A missing
    // key goes right below its heading, as size does above scale. A missing table goes at the end
    // after a blank line, and a last line without a line break, as in the third case, gets one
    // first.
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
        EXPECT_EQ(names(), std::vector<std::string>{"s.toml"});
    }
    EXPECT_EQ(warnings_.str(), "");
}

// Files a person may write, each changed so that the same parser reads back the value set and
// everything else as it was; a shape that cannot take the key in place is refused with a
// message, and the file stays as it was.
TEST_F(SettingsFileTest, EveryFileShapeReadsBackTheValueOrIsLeftAlone) {
    // The place of a new key decides its meaning: output.volume must stand above [window], or it
    // would belong to that table. With only [output.mixer] present, [output] may still be added
    // after it. The ä takes two bytes in UTF-8, so a position counted in characters falls one byte
    // short of the 7 to be replaced.
    struct Case {
        const char* what;
        const char* before;
        const char* after = nullptr;  // nullptr: refused, the file unchanged
    } cases[] = {
        {"a table that is there only as a sub-table", "[output.mixer]\ngain = 2\n",
         "[output.mixer]\ngain = 2\n\n[output]\nvolume = 5\n"},
        {"dotted keys, the value there", "output.volume = 7 # mine\n",
         "output.volume = 5 # mine\n"},
        {"dotted keys, the value missing", "output.gain = 2\n[window]\nscale = 3\n",
         "output.gain = 2\noutput.volume = 5\n[window]\nscale = 3\n"},
        {"an inline table, the value there", "output = { volume = 7, gain = 2 }\n",
         "output = { volume = 5, gain = 2 }\n"},
        {"an inline table, the value missing", "output = { gain = 2 }\n"},
        {"non-ASCII text earlier on the line", "output = { \"Lautst\u00e4rke\" = 1, volume = 7 }\n",
         "output = { \"Lautst\u00e4rke\" = 1, volume = 5 }\n"},
        {"the heading on the last line, no newline", "# mine\n[output]",
         "# mine\n[output]\nvolume = 5\n"},
        {"not a table", "output = 3\n"},
        {"an array of tables", "[[output]]\nvolume = 7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("s.toml", c.before);
        std::string error;
        const bool saved = change("s.toml", "output", "volume", "5", error);
        if (!c.after) {
            EXPECT_FALSE(saved);
            // The message must name the file and say that the setting was not kept, since the
            // unchanged file gives no other sign.
            EXPECT_NE(error.find(path("s.toml")), std::string::npos) << error;
            EXPECT_NE(error.find("not kept"), std::string::npos) << error;
            EXPECT_EQ(read("s.toml"), c.before);
            continue;
        }
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(read("s.toml"), c.after);
        // A second object reads the saved file from the start, which shows that the new text
        // parses without warnings and gives 5, beyond matching the expected bytes.
        std::ostringstream again;
        zb::SettingsFile file(path("s.toml"), "game", again);
        file.load(kDefaults);
        EXPECT_EQ(file.integer("output", "volume", 0, 100), 5);
        EXPECT_EQ(again.str(), "");
        EXPECT_EQ(names(), std::vector<std::string>{"s.toml"});
    }
}

// What was written in the file while the program ran stays: the change is merged into the
// file as it is when it is written. A file that cannot be read by then is not written at all.
TEST_F(SettingsFileTest, AnEditMadeWhileTheProgramRanIsKept) {
    write("s.toml", "[window]\nscale = 3\nfullscreen = false\n");
    zb::SettingsFile file(path("s.toml"), "game", warnings_);
    file.load(kDefaults);
    // This rewrite comes after load, so the object still knows the old text. The result must have
    // scale = 2 and the note from the new text and only fullscreen from the object; saving the
    // loaded text would bring back scale = 3.
    write("s.toml", "# my note\n[window]\nscale = 2\nfullscreen = false\n[keys]\nUp = \"W\"\n");
    file.set("window", "fullscreen", "true");
    std::string error;
    ASSERT_TRUE(file.save(error)) << error;
    EXPECT_EQ(read("s.toml"),
              "# my note\n[window]\nscale = 2\nfullscreen = true\n[keys]\nUp = \"W\"\n");

    zb::SettingsFile later(path("s.toml"), "game", warnings_);
    later.load(kDefaults);
    const std::string broken = "[window]\nscale = \n";
    write("s.toml", broken);
    later.set("window", "fullscreen", "false");
    EXPECT_FALSE(later.save(error));
    EXPECT_EQ(error.rfind(path("s.toml") + ":2: ", 0), 0u) << error;
    EXPECT_EQ(read("s.toml"), broken);
    EXPECT_EQ(warnings_.str(), "");
}

// Programs writing the same file at once take turns: every run's change is in, the file
// always reads, and no temporary file is left.
TEST_F(SettingsFileTest, WritersAtTheSameTimeKeepEveryChange) {
    write("s.toml", "[output]\nvolume = 100\n");
    constexpr int kWriters = 8, kRounds = 10;
    // Every thread writes only its own element and the vector keeps its size, so no lock is
    // needed. The messages are compared after the join.
    std::vector<std::string> errors(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // Each round makes two full load and save runs: one on a key that only this thread
            // writes, one on volume, which all of them write. A writer stops at its first failure.
            for (int r = 0; r < kRounds && errors[w].empty(); ++r) {
                std::string error;
                if (!change("s.toml", "output", ("w" + std::to_string(w)).c_str(),
                            std::to_string(r), error) ||
                    !change("s.toml", "output", "volume", std::to_string(w), error))
                    errors[w] = error.empty() ? "failed" : error;
            }
        });
    for (std::thread& t : writers) t.join();
    for (const std::string& e : errors) EXPECT_EQ(e, "");
    std::ostringstream again;
    zb::SettingsFile file(path("s.toml"), "game", again);
    file.load(kDefaults);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(file.integer("output", "w" + std::to_string(w), 0, 100), kRounds - 1) << w;
    // Any writer may come last, so volume may be 0 to 7. The starting value 100 lies outside that
    // range and would fail.
    EXPECT_TRUE(file.integer("output", "volume", 0, kWriters - 1));
    EXPECT_EQ(again.str(), "");
    EXPECT_EQ(names(), std::vector<std::string>{"s.toml"});
}

// A link is written through to the file it names, which keeps its mode; a read-only file is
// left as it is, with a message.
TEST_F(SettingsFileTest, ALinkedFileKeepsItsLinkAndModeAndReadOnlyIsLeftAlone) {
    fs::create_directory(path("real"));
    write("real/s.toml", "[window]\nscale = 3\n");
    // The mode is set explicitly because that of a new file depends on the umask. With 0600, a
    // replacement made with ordinary default permissions would be noticed.
    chmod(path("real/s.toml").c_str(), 0600);
    // The target is relative and is resolved from the folder that holds the link, not from the
    // working directory.
    fs::create_symlink("real/s.toml", path("s.toml"));
    std::string error;
    ASSERT_TRUE(change("s.toml", "window", "scale", "2", error)) << error;
    EXPECT_TRUE(fs::is_symlink(path("s.toml")));
    EXPECT_EQ(read("real/s.toml"), "[window]\nscale = 2\n");
    struct stat st {};
    ASSERT_EQ(stat(path("real/s.toml").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(names(), (std::vector<std::string>{"real", "s.toml"}));

    // The link itself stays as it was; only the file it names loses its write permission. Saving
    // must look at that file, then leave both its text, still with scale = 2, and its mode alone.
    chmod(path("real/s.toml").c_str(), 0444);
    EXPECT_FALSE(change("s.toml", "window", "scale", "4", error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(read("real/s.toml"), "[window]\nscale = 2\n");
    ASSERT_EQ(stat(path("real/s.toml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(warnings_.str(), "");
}

}  // namespace
