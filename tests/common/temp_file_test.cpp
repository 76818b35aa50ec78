/*
 * Checks a temporary file through its whole life: made in the folder TMPDIR names, read back and
 * its mode looked at, then gone once its object is destroyed. Each test swaps TMPDIR before it
 * makes a file, and the guard object puts the variable back when its scope ends, also when an
 * ASSERT returns early.
 */
#include "common/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/regular_file.h"

namespace {

namespace fs = std::filesystem;

// TMPDIR for one test, put back afterwards.
class TmpDir {
  public:
    explicit TmpDir(const std::string& value) {
        // Copied into a string at once, because setenv may invalidate the pointer getenv gave.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDir() {
        if (old_) {
            setenv("TMPDIR", old_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(TempFile, APrivateNewFileWithTheTextGoneWithTheObject) {
    // mkdtemp overwrites the six X in place, so afterwards the string holds the real folder's
    // name.
    std::string pattern = (fs::temp_directory_path() / "zb-temp-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    {
        TmpDir tmp(pattern);
        std::string first_path;
        {
            zb::files::TempFile first("zabrik-edit", "line\r\n");
            // Same prefix as the first file while that one still exists, so the names must differ
            // by more than the prefix.
            zb::files::TempFile second("zabrik-edit", "");
            first_path = first.path();
            EXPECT_EQ(fs::path(first.path()).parent_path(), fs::path(pattern));
            EXPECT_NE(first.path(), second.path());
            std::string text, error;
            ASSERT_TRUE(zb::files::read_regular_file(first.path(), text, error)) << error;
            EXPECT_EQ(text, "line\r\n");
            struct stat st {};
            ASSERT_EQ(stat(first.path().c_str(), &st), 0);
            // The mask drops the file type bits; 0600 is read and write for the owner alone.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_FALSE(fs::exists(first_path));
        EXPECT_TRUE(fs::is_empty(pattern));
    }
    fs::remove_all(pattern);
}

TEST(TempFile, AFolderThatCannotTakeItIsNamedInTheError) {
    TmpDir tmp("/nonexistent/zabrik-tmp");
    try {
        zb::files::TempFile file("zabrik-edit", "x");
        FAIL() << "made " << file.path();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "cannot make a temporary file in /nonexistent/zabrik-tmp (TMPDIR): No such "
                     "file or directory");
    }
}

}  // namespace
