// Opening what a program is told to read: only regular files, never a wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/regular_file.h"

namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OnlyRegularFilesOpenAndNothingBlocks) {
    std::string pattern = (fs::temp_directory_path() / "zbrf-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    std::ofstream(dir / "file") << "12345";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: a blocking open would wait
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link");
    // The final target decides, so a link to a regular file opens, while the fifo, the folder and
    // the device are refused.
    const struct {
        fs::path path;
        const char* error;  // nullptr: opens
    } cases[] = {
        {dir / "file", nullptr},
        {dir / "link", nullptr},
        {dir / "fifo", "not a regular file"},
        {dir / "folder", "not a regular file"},
        {"/dev/null", "not a regular file"},
        {dir / "missing", "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        // OwnedFd tests false when the open failed, and error then holds the reason.
        const zb::files::OwnedFd fd(zb::files::open_regular_file(c.path.string(), error));
        EXPECT_EQ(bool(fd), c.error == nullptr) << c.path;
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.path;
        }
        if (fd) {
            // Opening must not wait, yet the descriptor handed back has O_NONBLOCK clear.
            // FD_CLOEXEC keeps it from being passed on to programs started by exec.
            EXPECT_EQ(fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);  // reads block as usual
            EXPECT_NE(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
            char bytes[16];
            // Sixteen bytes are asked for and five exist: the end of the file gives a short count,
            // not an error.
            EXPECT_EQ(zb::files::read_fully(fd.get(), bytes, sizeof bytes), 5);
        }
    }
    fs::remove_all(dir);
}

TEST(RegularFile, AFailedReadIsAnErrorNotAnEnd) {
    // A regular file whose first bytes cannot be read: the memory at address 0.
    std::string error;
    const zb::files::OwnedFd fd(zb::files::open_regular_file("/proc/self/mem", error));
    ASSERT_TRUE(fd) << error;
    char byte;
    // Zero would mean the end of the file, so a failed read needs a value of its own.
    EXPECT_EQ(zb::files::read_fully(fd.get(), &byte, 1), -1);
}

TEST(RegularFile, AWholeFileIsReadAcrossChunksAndAPipeIsRefused) {
    std::string pattern = (fs::temp_directory_path() / "zbrf-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    std::string big;
    // The 26-letter cycle does not fit evenly into blocks of a power of two, so a block lost or
    // read twice would shift the letters.
    for (int i = 0; i < 70000; ++i) big += char('a' + i % 26);  // more than one chunk
    std::ofstream(dir / "big", std::ios::binary) << big;
    std::ofstream(dir / "empty");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Starts non-empty to show that a read replaces the text and does not append to it; the empty
    // file then has to clear it.
    std::string text = "old", error;
    ASSERT_TRUE(zb::files::read_regular_file((dir / "big").string(), text, error)) << error;
    EXPECT_EQ(text, big);
    ASSERT_TRUE(zb::files::read_regular_file((dir / "empty").string(), text, error)) << error;
    EXPECT_EQ(text, "");
    EXPECT_FALSE(zb::files::read_regular_file((dir / "fifo").string(), text, error));
    EXPECT_EQ(error, "not a regular file");
    fs::remove_all(dir);
}

}  // namespace
