/*
 * Takes art text through the pipeline and checks the results: the legend and image blocks fill an
 * ArtSource, which is compiled into an ImageSet, the images are laid out in one picture, and the
 * scene rows are drawn on it. The ShippedArt tests do this with the project's art folder, while
 * the ArtSource tests use small texts whose other images are blank. The stages must run in that
 * order, and they share one error string, which the rejection tests search. The last two tests
 * cover the saved file and the command-line program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "game/assets/image_bank.h"
#include "tools/art/art_source.h"
#include "tools/art/title_scene.h"

namespace zb::art {
namespace {

// '_' has no entry here because art text accepts it anyway, as a pixel that keeps what lies under
// it.
const char* kLegend = ". 0 black\n- 2 sky\nK 16 outline\n";

// Gives one text line per pixel row. An image 17 pixels wide takes 18 characters a row with its
// newline, which is why the tests below reach row y, column x at index 18 * y + x.
std::string rows(int k, char fill) {
    std::string text;
    for (int y = 0; y < image_height(k); ++y) text += std::string(image_width(k), fill) + "\n";
    return text;
}

// Every image blank, except the blocks given (image number -> block text after "image N").
std::string art_text(const std::map<int, std::string>& blocks = {}) {
    std::string text;
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        auto b = blocks.find(k);
        text +=
            "image " + std::to_string(k) + "\n" + (b != blocks.end() ? b->second : rows(k, '.'));
    }
    return text;
}

// Stops at the first stage that fails and leaves that stage's message in error. The legend is
// parsed first because the art rows are checked against it.
bool compile(const std::string& text, ImageSet& images, std::vector<uint8_t>& picture,
             std::string& error) {
    ArtSource art;
    return parse_legend(kLegend, "legend.txt", art.legend, error) &&
           parse_art_file(text, "t.art", art, error) && compile_images(art, images, error) &&
           build_picture(images, picture, error) && draw_scene(art, picture, error);
}

bool compile(const std::string& text, ImageSet& images, std::string& error) {
    std::vector<uint8_t> picture;
    return compile(text, images, picture, error);
}

bool shipped(ImageSet& images, std::vector<uint8_t>& picture, std::string& error) {
    ArtSource art;
    return load_art_folder(ZB_ART_FOLDER, art, error) && compile_images(art, images, error) &&
           build_picture(images, picture, error) && draw_scene(art, picture, error);
}

// Full-width scene rows, each with `c` at column `x` on a ground of `fill`.
std::string scene_rows(int count, char fill = '.', int x = 0, char c = '.') {
    std::string row(kPictureWidth, fill);
    row[x] = c;
    std::string text;
    for (int r = 0; r < count; ++r) text += row + "\n";
    return text;
}

TEST(ShippedArt, CompilesIntoAPictureFileOfOneScreen) {
    ImageSet images;
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(shipped(images, picture, error)) << error;
    std::string file = picture_file(picture);
    ASSERT_EQ(file.size(), 7u + 64000u);
    // The length 7 is passed explicitly because the header contains zero bytes, at which a plain C
    // string would end. Its last two bytes, low byte first, make 0xFA00 = 64000, the number of
    // pixel bytes that follow.
    EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xA0\x00\x00\x00\xFA", 7));
    std::vector<uint8_t> back;
    ASSERT_TRUE(read_picture_file(file, back, error)) << error;
    EXPECT_EQ(back, picture);
}

TEST(ShippedArt, TheGamesCaptureGivesBackEveryImage) {
    ImageSet images;
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(shipped(images, picture, error)) << error;
    // Cutting the images out of the finished picture has to undo build_picture exactly. The scene
    // is already drawn by then, so this also fails if it changes a pixel of an image.
    ImageSet captured = capture_images(picture);
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        EXPECT_EQ(captured[k].pixels, images[k].pixels) << "image " << k;
    }
}

// Moving things show their own colours over scenery only if they use entries 16h, and
// scenery stays below 16 so that the two never share bits.
TEST(ShippedArt, MoversAndSceneryKeepToTheirOwnEntries) {
    ImageSet images;
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(shipped(images, picture, error)) << error;
    using I = zb::BankImage;
    std::set<I> movers = {I::Stand,      I::PatrollerLeft, I::PatrollerRight,
                          I::StepLeft,   I::StepRight,     I::SparkleSmall,
                          I::SparkleBig, I::Ride,          I::Twinkle};
    for (int d = 0; d <= 9; ++d) movers.insert(zb::digit_image(d));
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        for (uint8_t v : images[k].pixels) {
            if (movers.count(I(k))) {
                // Multiples of 16 leave the low four bits clear and scenery uses only those bits,
                // so exclusive-or keeps both: 32 over 5 gives 37. Entry 0 passes either check, so
                // blank pixels are allowed in both kinds.
                ASSERT_EQ(v % 16, 0) << "image " << k << " uses entry " << int(v);
            } else {
                ASSERT_LT(v, 16) << "image " << k << " uses entry " << int(v);
            }
        }
    }
}

// The title letters fall through rows 17..104 by exclusive-or; below the images' pass lines
// nothing may lie under them.
TEST(ShippedArt, LeavesTheRowsTheTitleFallsThroughBlack) {
    ImageSet images;
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(shipped(images, picture, error)) << error;
    for (int y = 66; y < kSceneTop; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            ASSERT_EQ(picture[y * kPictureWidth + x], 0) << "x " << x << ", y " << y;
        }
    }
}

TEST(ArtSource, SceneRowsLandOnTheirScreenRows) {
    std::string text = art_text() + "\n# the scene\nscene 198\n" + scene_rows(1, '-', 7, 'K') +
                       scene_rows(1, '.', 300, '_');
    ImageSet images;
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(compile(text, images, picture, error)) << error;
    EXPECT_EQ(picture[198 * kPictureWidth + 7], 16);
    EXPECT_EQ(picture[198 * kPictureWidth + 8], 2);
    EXPECT_EQ(picture[199 * kPictureWidth + 300], 0);
    EXPECT_EQ(picture[197 * kPictureWidth + 8], 0);
}

TEST(ArtSource, StoresTheDifferenceToWhatLiesUnder) {
    // Image 20 seen as sky with one outline pixel, over image 4 (all sky but its column 0).
    std::string sky = rows(4, '-');
    // Column 0 has to stay blank in a drawn image, so the sky leaves it out in each row.
    for (std::size_t i = 0; i < sky.size(); i += 18) sky[i] = '.';
    std::string boot = sky;
    boot[18 * 3 + 5] = 'K';
    ImageSet images;
    std::string error;
    ASSERT_TRUE(compile(art_text({{4, sky}, {20, "under 4 0 0\n" + boot}}), images, error))
        << error;
    // The source shows the pixel as it should look, 16, but the image stores 16 ^ 2 = 18, so that
    // drawing it over the sky's 2 gives 16 again. Where both show sky the difference is 0.
    EXPECT_EQ(images[20].at(5, 3), 16 ^ 2);
    EXPECT_EQ(images[20].at(6, 3), 0);
    EXPECT_EQ(images[20].at(0, 3), 0);
    // The same sight with '_' where it keeps what is under.
    std::string kept = boot;
    kept[18 * 3 + 6] = '_';
    ASSERT_TRUE(compile(art_text({{4, sky}, {20, "under 4 0 0\n" + kept}}), images, error));
    EXPECT_EQ(images[20].at(6, 3), 0);
}

TEST(ArtSource, MirrorTurnsTheDrawnColumnsAround) {
    std::string left = rows(12, '.');
    left[18 * 2 + 1] = 'K';  // row 2, column 1
    ImageSet images;
    std::string error;
    ASSERT_TRUE(compile(art_text({{12, left}, {13, "mirror 12\n"}}), images, error)) << error;
    // Only columns 1 to 16 are turned around, so column x goes to 17 - x and 1 lands on 16.
    // Reversing all 17 columns would give 15 and could move drawn pixels into column 0, which must
    // stay blank.
    EXPECT_EQ(images[13].at(16, 2), 16);
    EXPECT_EQ(images[13].at(1, 2), 0);
}

TEST(ArtSource, RejectsBadSources) {
    std::string wide = rows(5, '.');
    wide.insert(0, ".");
    std::string unknown = rows(5, '.');
    unknown[20] = 'Z';
    std::string left_column = rows(5, '.');
    left_column[18 * 4] = 'K';
    std::string all = art_text();
    // "t.art:N:" of the line n lines after the blank images
    const int after = int(std::count(all.begin(), all.end(), '\n'));
    auto line = [&](int n) { return "t.art:" + std::to_string(after + n) + ": "; };
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // Cutting 18 characters removes exactly the last row of image 57 with its newline. The scene
    // at 190 has its header on line(1), so its eleventh row, which would be screen row 200, is on
    // line(12).
    const Case cases[] = {
        {"row too long", art_text({{5, wide}}), "has 18 characters"},
        {"character not in legend", art_text({{5, unknown}}), "'Z' is not in the legend"},
        {"left column drawn", art_text({{5, left_column}}), "left column"},
        {"too few rows", all.substr(0, all.size() - 18), "needs 17 rows"},
        {"image twice", all + "image 5\n" + rows(5, '.'), "already given"},
        {"image missing", all.substr(0, all.find("image 57")), "image 57 is not given"},
        {"image out of range", "image 58\n", "1..57"},
        {"bad layer", art_text({{5, "under 4 x 0\n" + rows(5, '.')}}), "under IMAGE DX DY"},
        {"layer loop",
         art_text({{5, "under 6 0 0\n" + rows(5, '.')}, {6, "under 5 0 0\n" + rows(6, '.')}}),
         "lies under itself"},
        {"mirror of itself", art_text({{5, "mirror 5\n"}}), "mirror IMAGE"},
        {"scene under the title", all + "scene 108\n" + scene_rows(1),
         line(1) + "scene starts above row 109"},
        {"scene past the screen", all + "scene 190\n" + scene_rows(11),
         line(12) + "scene reaches past the last row"},
        {"scene row too short", all + "scene 150\n" + scene_rows(1).substr(1),
         "has 319 characters, needs 320"},
        {"scene without rows", all + "scene 150\n\n", "scene has no rows"},
        {"scene row twice", all + "scene 150\n" + scene_rows(2) + "\nscene 151\n" + scene_rows(1),
         "scene row 151 already given at t.art"},
        {"scene character not in legend", all + "scene 150\n" + scene_rows(1, '.', 3, 'Z'),
         "'Z' is not in the legend"},
    };
    for (const Case& c : cases) {
        ImageSet images;
        std::string error;
        EXPECT_FALSE(compile(c.text, images, error)) << c.what;
        // The message is checked as well, so that a text refused for another reason does not pass.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ArtSource, RejectsBadLegends) {
    // In turn: a key of two characters, an entry above 255, a character given twice and a
    // character without an entry.
    for (const char* legend : {"ab 3\n", ". 256\n", ". 1\n. 2\n", "x\n"}) {
        std::map<char, int> out;
        std::string error;
        EXPECT_FALSE(parse_legend(legend, "legend.txt", out, error)) << legend;
    }
}

TEST(PictureFile, RejectsAnythingButOneWholeScreen) {
    std::vector<uint8_t> picture(kPictureBytes, 0), out;
    std::string good = picture_file(picture), error;
    std::string moved = good, short_file = good.substr(0, good.size() - 1);
    moved[3] = 1;  // offset 1
    EXPECT_FALSE(read_picture_file(moved, out, error));
    EXPECT_FALSE(read_picture_file(short_file, out, error));
    EXPECT_FALSE(read_picture_file("\xFD", out, error));
    // The unchanged file has to be accepted, which ties the refusals above to the changes made to
    // it.
    EXPECT_TRUE(read_picture_file(good, out, error)) << error;
}

TEST(PictureCommand, WritesNothingForABadSource) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "zb_art_picture_test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const fs::path dir = folder;
    std::ofstream(dir / "legend.txt") << kLegend;
    // Forty characters end inside the rows of image 1. The temporary stream closes at the end of
    // the statement, so the text is written out before the program starts.
    std::ofstream(dir / "all.art") << art_text().substr(0, 40);
    fs::remove(dir / "zbla.pix");
    std::string command = std::string(ZB_ART_PROGRAM) + " picture " + dir.string() + " " +
                          (dir / "zbla.pix").string() + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "zbla.pix"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zb::art
