// The program's icon: the standing figure cut from the compiled picture, on a see-through
// square, at every size the launcher asks for.
#include <png.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 4 bytes a pixel
    // Rows lie top first without padding: in an icon 16 wide, at(0, 15) starts at byte (15 * 16 +
    // 0) * 4 = 960. x and y are not checked.
    const uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
};

bool read_rgba(const std::string& path, Rgba& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asked of the file's own format, before that is replaced by the one wanted: converted to
    // RGBA, a picture without alpha would come out opaque and look like one that has it.
    if ((image.format & PNG_FORMAT_FLAG_ALPHA) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

// Hands back the status of std::system, which is zero when the program ran and exited with 0.
int run(const std::string& arguments) {
    return std::system((std::string(ZB_ART_PROGRAM) + " " + arguments + " 2>/dev/null").c_str());
}

TEST(Icon, TheFigureOnASeeThroughSquareAtEverySize) {
    std::string pattern = (fs::temp_directory_path() / "zbicon-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string pix = (dir / "zbla.pix").string(), stp = (dir / "pal.stp").string();
    ASSERT_EQ(run(std::string("picture ") + ZB_ART_FOLDER + " " + pix), 0);
    ASSERT_EQ(run(std::string("palette ") + ZB_PALETTE_SOURCE + " " + stp), 0);

    Rgba small;
    // 16 comes first because the larger sizes are compared with it.
    for (int size : {16, 48, 256}) {
        const std::string png = (dir / (std::to_string(size) + ".png")).string();
        ASSERT_EQ(run("icon " + pix + " " + stp + " " + std::to_string(size) + " " + png), 0);
        Rgba icon;
        ASSERT_TRUE(read_rgba(png, icon)) << size;
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_EQ(icon.at(0, size - 1)[3], 0) << size << ": a corner beside the feet";
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255) << size << ": the middle of the figure";
        if (size == 16) {
            small = icon;
            continue;
        }
        // Every size is the 16-pixel figure with its pixels grown, nothing smoothed.
        const int k = size / 16;
        // Mismatches are counted so that a bad icon gives one failure instead of thousands. At
        // size 48, k is 3, so x from 45 to 47 all read column 15 of the small icon.
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += std::memcmp(icon.at(x, y), small.at(x / k, y / k), 4) != 0;
        EXPECT_EQ(differing, 0) << size;
    }
    // A size of zero and a missing picture must both end in a non-zero exit status.
    EXPECT_NE(run("icon " + pix + " " + stp + " 0 " + (dir / "none.png").string()), 0);
    EXPECT_NE(run("icon " + (dir / "missing.pix").string() + " " + stp + " 16 " +
                  (dir / "none.png").string()),
              0);
    fs::remove_all(dir);
}

}  // namespace
