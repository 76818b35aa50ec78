/*
 * Checks how the base folders and the pictures folder are found from environment variables and
 * user-dirs.dirs, and how missing folders are made. The fixture gives each test a HOME inside a
 * new temporary folder and clears the XDG variables, so the user's own settings have no effect.
 * Tests then change variables through the fixture's environment object, which undoes the changes
 * in reverse order when the fixture is destroyed. The parser of the file's text is tested alone,
 * with the home passed in as an argument.
 */
#include "common/xdg_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
  public:
    // Each call saves the value it replaces, also when the same name is set again. Only the
    // pointer to the name is stored, so the name must outlive this object; string literals do.
    void set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        // nullopt records that the variable was not set, which is different from set but empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        apply(name, value);
    }
    ~ScopedEnv() {
        // Newest first, so the oldest saved value is applied last. XDG_CONFIG_HOME cleared in
        // SetUp and then set to /c goes back to unset, and then to what it was before the test;
        // the other order would end at unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

  private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class XdgDirs : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zb-xdg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The home folder is only named here, not made; tests that need folders below it create
        // them.
        env_.set("HOME", root_ + "/home");
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"}) {
            env_.set(name, std::nullopt);
        }
    }
    // Runs before the members are destroyed, so the variables still have the test's values while
    // the tree is deleted.
    void TearDown() override { fs::remove_all(root_); }

    // Writes to whatever config_home() gives at the moment of the call, so XDG_CONFIG_HOME has to
    // be set first. A second call replaces the earlier text, and the unnamed stream is closed at
    // the end of its statement, before anything reads the file.
    void write_user_dirs(const std::string& text) {
        fs::create_directories(zb::xdg::config_home());
        std::ofstream(zb::xdg::config_home() + "/user-dirs.dirs") << text;
    }

    std::string root_;
    ScopedEnv env_;
};

TEST_F(XdgDirs, BaseFoldersFollowTheEnvironmentOnlyWhenItIsAbsolute) {
    const std::string home = root_ + "/home";
    EXPECT_EQ(zb::xdg::home(), home);
    EXPECT_EQ(zb::xdg::config_home(), home + "/.config");
    EXPECT_EQ(zb::xdg::data_home(), home + "/.local/share");
    EXPECT_EQ(zb::xdg::state_home(), home + "/.local/state");
    // The runtime folder has no default below the home: without a usable variable it is empty.
    EXPECT_EQ(zb::xdg::runtime_dir(), "");

    env_.set("XDG_CONFIG_HOME", "/c");
    env_.set("XDG_DATA_HOME", "/d");
    env_.set("XDG_STATE_HOME", "/s");
    env_.set("XDG_RUNTIME_DIR", "/r");
    EXPECT_EQ(zb::xdg::config_home(), "/c");
    EXPECT_EQ(zb::xdg::data_home(), "/d");
    EXPECT_EQ(zb::xdg::state_home(), "/s");
    EXPECT_EQ(zb::xdg::runtime_dir(), "/r");

    // Relative values are invalid and ignored, as are empty ones.
    env_.set("XDG_CONFIG_HOME", "relative/config");
    env_.set("XDG_DATA_HOME", "");
    env_.set("XDG_STATE_HOME", "state");
    env_.set("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(zb::xdg::config_home(), home + "/.config");
    EXPECT_EQ(zb::xdg::data_home(), home + "/.local/share");
    EXPECT_EQ(zb::xdg::state_home(), home + "/.local/state");
    EXPECT_EQ(zb::xdg::runtime_dir(), "");
}

TEST_F(XdgDirs, WithoutHomeVariableThePasswordDatabaseNamesTheHome) {
    env_.set("HOME", std::nullopt);
    // The name depends on the account running the test, so only its being there is checked.
    EXPECT_FALSE(zb::xdg::home().empty());
    EXPECT_EQ(zb::xdg::config_home(), zb::xdg::home() + "/.config");
}

TEST(UserDirEntry, ReadsTheFileAsTheShellWould) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The last good entry wins, and $HOME counts only as a whole name: $HOMEPAGE is refused.
    // Blanks around an entry and a carriage return after it are allowed, other text after the
    // closing quote is not. An empty result means no usable entry.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/h/Pictures"},
        {"# comment\n  XDG_PICTURES_DIR=\"/srv/pics\"  \n", "/srv/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Shots\"", "/h/My \"Best\" Shots"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/h"},
        {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"XDG_PICTURES_DIRX=\"/x\"\n", ""},
        {"#XDG_PICTURES_DIR=\"/x\"\n", ""},
        {"XDG_PICTURES_DIR=/unquoted\n", ""},
        {"XDG_PICTURES_DIR=\"/unterminated\n", ""},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", ""},
        {"XDG_PICTURES_DIR=\"/a\" trailing\n", ""},
        {"XDG_PICTURES_DIR=\"/crlf\"\r\n", "/crlf"},
        {"", ""},
    };
    // Slashes at the end of the home are dropped before the rest is joined on: /h// and /P give
    // /h/P.
    EXPECT_EQ(zb::xdg::user_dir_entry("XDG_PICTURES_DIR=\"$HOME/P\"", "XDG_PICTURES_DIR", "/h//"),
              "/h/P");
    using std::string_literals::operator""s;
    // The s suffix keeps the text's full length; as a plain C string it would end at the NUL. The
    // second entry would win if it counted, so getting /a shows it was passed over.
    EXPECT_EQ(zb::xdg::user_dir_entry("XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/x\0y\"\n"s,
                                      "XDG_PICTURES_DIR", "/h"),
              "/a")
        << "a NUL spoils its entry";
    for (const Case& c : cases) {
        EXPECT_EQ(zb::xdg::user_dir_entry(c.text, "XDG_PICTURES_DIR", "/h"), c.expected) << c.text;
    }
}

TEST_F(XdgDirs, PicturesFolderFromTheFileThenTheEnvironmentAndNeverTheHome) {
    EXPECT_EQ(zb::xdg::pictures_dir(), "") << "no file, no variable";

    env_.set("XDG_PICTURES_DIR", "/from/env/");
    // The slash at the end of the variable's value is dropped.
    EXPECT_EQ(zb::xdg::pictures_dir(), "/from/env");

    write_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(zb::xdg::pictures_dir(), root_ + "/home/Bilder") << "the file wins";

    write_user_dirs("XDG_PICTURES_DIR=\"$HOME/\"\n");
    // XDG_PICTURES_DIR still holds /from/env/ here, so an entry naming the home itself gives no
    // folder and does not fall back to the variable.
    EXPECT_EQ(zb::xdg::pictures_dir(), "") << "the home folder turns the folder off";

    env_.set("XDG_CONFIG_HOME", root_ + "/elsewhere");
    EXPECT_EQ(zb::xdg::pictures_dir(), "/from/env") << "the file is read from config_home()";

    // A named pipe in the file's place (it would hold F12 up until a writer came) is passed
    // over like a missing file.
    fs::create_directories(root_ + "/elsewhere");
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test.
    ASSERT_EQ(mkfifo((root_ + "/elsewhere/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(zb::xdg::pictures_dir(), "/from/env");
}

TEST_F(XdgDirs, MakeFoldersCreatesPrivateParentsAndAcceptsExistingOnes) {
    const std::string deep = root_ + "/a/b/c";
    std::string error;
    ASSERT_TRUE(zb::xdg::make_folders(deep, error)) << error;
    struct stat st {};
    ASSERT_EQ(stat((root_ + "/a").c_str(), &st), 0);
    // Looks at the topmost folder made, not the last: the parents get 0700 as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The same path again, now existing and with a slash at its end, counts as success.
    EXPECT_TRUE(zb::xdg::make_folders(deep + "/", error)) << error;

    std::ofstream(root_ + "/file") << "x";
    // A file at the path itself and a file in the middle of the path fail with different messages.
    EXPECT_FALSE(zb::xdg::make_folders(root_ + "/file", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    EXPECT_FALSE(zb::xdg::make_folders(root_ + "/file/below", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_FALSE(zb::xdg::make_folders("", error));
}

}  // namespace
