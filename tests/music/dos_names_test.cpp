/*
 * Checks DOS-style names against real files on a case-sensitive file system. SetUp lays out a
 * small tree in a temporary work folder, and the tests put that folder's path in front of names
 * with backslashes and upper case. One test looks at which file a name resolves to, the other at
 * what may be opened.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "music/dos_names.h"

namespace {

namespace fs = std::filesystem;

class DosNames : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write_file("tunes.old/song.cmf", "CTMF");
        dir.write_file("Music/Deep/Theme.Mid", "MThd");
        dir.write_file("both/SONG.CMF", "upper");
        dir.write_file("both/song.cmf", "lower");
        // A folder whose name looks like a file's, for the test that opening refuses it.
        fs::create_directories(dir.work() / "SONG.DIR");
        root = dir.work().string();
    }
    zbtest::PrivateDriver dir;  // only its work folder is used
    std::string root;
};

TEST_F(DosNames, MatchesEveryComponentWithoutRegardToCase) {
    const struct {
        std::string name;
        std::string found;  // relative to the work folder; empty: nothing
    } cases[] = {
        {"\\TUNES.OLD\\SONG.CMF", "tunes.old/song.cmf"},
        {"/TUNES.OLD/SONG.CMF", "tunes.old/song.cmf"},
        {"\\MUSIC\\DEEP/THEME.MID", "Music/Deep/Theme.Mid"},
        {"\\\\MUSIC\\\\DEEP\\THEME.MID", "Music/Deep/Theme.Mid"},
        {"\\BOTH\\SONG.CMF", "both/SONG.CMF"},  // the exact spelling wins
        {"\\TUNES.OLD\\NOPE.CMF", ""},
        {"\\NOWHERE\\SONG.CMF", ""},
    };
    for (const auto& c : cases) {
        const auto path = music::resolve_dos_name(root + c.name);
        if (c.found.empty()) {
            EXPECT_FALSE(path) << c.name;
        } else {
            ASSERT_TRUE(path) << c.name;
            // equivalent() compares the files themselves, so doubled or mixed separators in the
            // returned path don't matter.
            EXPECT_TRUE(fs::equivalent(*path, dir.work() / c.found)) << c.name << " -> " << *path;
        }
    }
}

TEST_F(DosNames, OpensOnlyPlainFiles) {
    const int fd = music::open_dos_file(root + "\\TUNES.OLD\\SONG.CMF");
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(music::open_dos_file(root + "\\SONG.DIR"), -1);
    // A named pipe without a writer would block an ordinary open for ever.
    ASSERT_EQ(mkfifo((dir.work() / "pipe.mid").c_str(), 0600), 0);
    // The upper-case name must first be matched to pipe.mid; a blocking open would hang here
    // instead of failing.
    EXPECT_EQ(music::open_dos_file(root + "\\PIPE.MID"), -1);
}

}  // namespace
