// Finding the game's files before it starts: the current directory first, then the data
// folders in order; the settings file per user, made once from the shipped default.
#include "game/platform/data_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform_fixture.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder as the current directory, with HOME and XDG_CONFIG_HOME inside it.
class DataFiles : public ::testing::Test {
  protected:
    // GoogleTest runs this before each test. The starting directory is saved first, because the
    // folder names below are relative: they are made inside the scratch folder only because the
    // process has already moved there. "here" then becomes the current directory, the first place
    // searched.
    void SetUp() override {
        old_cwd_ = fs::current_path();
        fs::current_path(dir_.path(""));
        for (const char* folder : {"here", "a", "b", "home"}) fs::create_directories(folder);
        fs::current_path("here");
        // getenv gives null for an unset variable, and a std::string can't be built from null, so
        // an unset HOME is kept as an empty string.
        old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", dir_.path("home").c_str(), 1);
        // Without XDG_CONFIG_HOME the user's settings are expected under HOME, in .config/zabrik,
        // which is the path the tests below build.
        unsetenv("XDG_CONFIG_HOME");
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch folder
    // by the time dir_ goes.
    void TearDown() override {
        fs::current_path(old_cwd_);
        setenv("HOME", old_home_.c_str(), 1);
    }
    std::string path(const std::string& name) const { return dir_.path(name); }
    // Searches with a fixed folder order, a before b, after the current directory. The notes are
    // emptied first, so notes_ holds only what the latest call wrote.
    bool locate(const zb::GameFiles& files, zb::FilePaths& paths, std::string& report) {
        notes_.str("");
        return zb::locate_game_files(files, {path("a"), path("b")}, paths, report, notes_);
    }

    zbtest::ScratchDir dir_;
    // Remarks written during a search, kept apart from the report of files that were not found.
    std::ostringstream notes_;

  private:
    fs::path old_cwd_;
    std::string old_home_;
};

TEST_F(DataFiles, EachFileComesFromTheFirstPlaceThatHasIt) {
    dir_.write("here/one", "");
    dir_.write("a/one", "");
    dir_.write("a/two", "");
    dir_.write("b/two", "");
    dir_.write("b/three", "");
    // The folder a/three hides the regular file b/three: being there is enough to win, whatever
    // kind of entry it is.
    fs::create_directories(path("a/three"));  // there, if broken: the error trap will say so
    zb::FilePaths paths;
    std::string report;
    ASSERT_TRUE(locate({{"one", "two", "three"}, ""}, paths, report)) << report;
    EXPECT_EQ(paths["one"], "one");  // as given: messages and traces stay as they were
    EXPECT_EQ(paths["two"], path("a/two"));
    EXPECT_EQ(paths["three"], path("a/three"));
}

// Of the names asked for, "two" is found in b and so stays out of the report. The others follow in
// the order asked, with the settings file last. It alone has a fourth place, the user's folder,
// between the current directory and the data folders.
TEST_F(DataFiles, MissingFilesAreReportedWithEveryPlaceLooked) {
    dir_.write("b/two", "");
    zb::FilePaths paths;
    std::string report;
    EXPECT_FALSE(locate({{"one", "two", "four"}, "set"}, paths, report));
    const std::string user = path("home") + "/.config/zabrik/set";
    const std::string here = path("here") + "/";
    EXPECT_EQ(report, "cannot find one; looked for:\n  " + here + "one\n  " + path("a/one") +
                          "\n  " + path("b/one") + "\ncannot find four; looked for:\n  " + here +
                          "four\n  " + path("a/four") + "\n  " + path("b/four") +
                          "\ncannot find set; looked for:\n  " + here + "set\n  " + user + "\n  " +
                          path("a/set") + "\n  " + path("b/set") + "\n");
    EXPECT_FALSE(fs::exists(user)) << "nothing to copy, nothing made";
}

TEST_F(DataFiles, APlaceLookedForFromTheRootHasOneSlash) {
    fs::current_path("/");  // where the page runs
    zb::FilePaths paths;
    std::string report;
    EXPECT_FALSE(locate({{"zb-none-such"}, ""}, paths, report));
    // The inner find stops at the end of the heading and the outer one at the end of the first
    // place, so the scratch paths of a and b are cut off. Joining "/" and "/" without care would
    // show as "//zb-none-such".
    EXPECT_EQ(report.substr(0, report.find('\n', report.find('\n') + 1) + 1),
              "cannot find zb-none-such; looked for:\n  /zb-none-such\n");
}

// Three searches share one home: the first finds no user's copy and makes it from b/set, the
// second finds both files changed and must keep the user's, the third must prefer the current
// directory.
TEST_F(DataFiles, SettingsAreCopiedOnceAndTheUsersCopyIsNeverReplaced) {
    dir_.write("b/set", "11default\r\n");
    const std::string user = path("home") + "/.config/zabrik/set";
    zb::FilePaths paths;
    std::string report;
    ASSERT_TRUE(locate({{}, "set"}, paths, report)) << report;
    EXPECT_EQ(paths["set"], user);
    EXPECT_EQ(zbtest::read_file(user), "11default\r\n");
    struct stat st {};
    ASSERT_EQ(stat((path("home") + "/.config/zabrik").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode; what is left says that only the owner may
    // enter the new folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    dir_.write("home/.config/zabrik/set", "00edited\r\n");
    dir_.write("b/set", "11newer default\r\n");
    ASSERT_TRUE(locate({{}, "set"}, paths, report)) << report;
    EXPECT_EQ(paths["set"], user);
    EXPECT_EQ(zbtest::read_file(user), "00edited\r\n");

    // One in the current directory wins over the user's.
    dir_.write("here/set", "10here\r\n");
    ASSERT_TRUE(locate({{}, "set"}, paths, report)) << report;
    EXPECT_EQ(paths["set"], "set");
    // Covers the third search only, since each locate call empties the notes.
    EXPECT_TRUE(notes_.str().empty()) << notes_.str();
}

TEST_F(DataFiles, ADefaultThatIsNoFileIsNeitherWaitedOnNorCopied) {
    fs::create_directories(path("b"));
    ASSERT_EQ(mkfifo(path("b/set").c_str(), 0600), 0);  // a read would wait for a writer
    zb::FilePaths paths;
    std::string report;
    // The result is left unchecked: what matters is that the call returns, makes no copy and
    // leaves a note.
    locate({{}, "set"}, paths, report);
    EXPECT_FALSE(fs::exists(path("home") + "/.config/zabrik/set"));
    EXPECT_NE(notes_.str().find("not a regular file"), std::string::npos) << notes_.str();
}

TEST_F(DataFiles, SettingsThatCannotBeCopiedAreReadFromTheDefault) {
    dir_.write("a/set", "11default\r\n");
    // A regular file named .config makes it impossible to create .config/zabrik, whatever rights
    // the test runs with.
    dir_.write("home/.config", "a file where the folder should be");
    zb::FilePaths paths;
    std::string report;
    ASSERT_TRUE(locate({{}, "set"}, paths, report)) << report;
    // The search still succeeds, but with the path of the shipped default in place of a user's
    // copy.
    EXPECT_EQ(paths["set"], path("a/set"));
    EXPECT_NE(notes_.str().find("default settings are used"), std::string::npos) << notes_.str();
}

}  // namespace
