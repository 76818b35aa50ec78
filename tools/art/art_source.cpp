/*
 * Turns text drawings into the pixel data of the game picture, in stages that stop at the first
 * error and put its cause in `error`. load_art_folder gathers the legend and blocks into one
 * ArtSource, compile_images turns each block into the exclusive-or difference the game has to
 * draw, and build_picture lays the results out on the screen and cuts them out again as proof. The
 * stages run in that order, since each trusts what the one before has checked, such as row sizes
 * and image numbers. Image numbers start at 1, which leaves 0 free to mean "none".
 */
#include "tools/art/art_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/regular_file.h"
#include "game/assets/image_bank.h"
#include "tools/art/title_scene.h"

namespace zb::art {

namespace {

// Drops one trailing CR per line, so files with CR LF endings give rows of the same width as files
// with LF. A final newline adds no empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// True only if the number takes up the whole word: "12x" stops after 2 of 3 characters and fails.
// std::stoi throws on a word without digits or out of int's range, and the catch turns that into
// false. `v` may already be changed when the result is false.
bool whole_number(const std::string& s, int& v) {
    try {
        std::size_t used = 0;
        v = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool blank_or_comment(const std::string& line) {
    auto w = words(line);
    // The test for no words must come first, since w[0] exists only after it. Indented '#' lines
    // count as comments too.
    return w.empty() || w[0][0] == '#';
}

}  // namespace

bool read_file(const std::string& path, std::string& text) {
    std::string error;
    return files::read_regular_file(path, text, error);
}

bool parse_legend(const std::string& text, const std::string& where, std::map<char, int>& legend,
                  std::string& error) {
    int n = 0;
    for (const std::string& line : split_lines(text)) {
        ++n;
        if (blank_or_comment(line)) continue;
        auto w = words(line);
        int index = 0;
        // The upper limit matters because sight_of narrows the index to a uint8_t. Words after the
        // second are ignored, so they can serve as a colour name.
        if (w.size() < 2 || w[0].size() != 1 || !whole_number(w[1], index) || index < 0 ||
            index > 255) {
            error = where + ":" + std::to_string(n) + ": expected CHAR INDEX (index 0..255)";
            return false;
        }
        if (!legend.emplace(w[0][0], index).second) {
            error = where + ":" + std::to_string(n) + ": '" + w[0] + "' given twice";
            return false;
        }
    }
    return true;
}

bool parse_art_file(const std::string& text, const std::string& where, ArtSource& art,
                    std::string& error) {
    std::vector<std::string> lines = split_lines(text);
    std::size_t i = 0;
    // Takes a zero-based index into `lines` and reports it one-based; returning false lets callers
    // write `return fail(...)`.
    auto fail = [&](std::size_t line, const std::string& what) {
        error = where + ":" + std::to_string(line + 1) + ": " + what;
        return false;
    };
    while (i < lines.size()) {
        if (blank_or_comment(lines[i])) {
            ++i;
            continue;
        }
        auto w = words(lines[i]);
        int k = 0;
        if (w[0] == "scene") {
            int top = 0;
            if (w.size() != 2 || !whole_number(w[1], top)) return fail(i, "expected \"scene ROW\"");
            // parse_scene_rows moves `i` past its block itself, so the loop continues without
            // another increment.
            if (!parse_scene_rows(lines, i, top, where, art, error)) return false;
            continue;
        }
        if (w[0] != "image" || w.size() < 2 || !whole_number(w[1], k) || k < 1 ||
            k > AssetsState::kImages)
            return fail(i, "expected \"image N\" with N in 1..57, or \"scene ROW\"");
        ImageSource src;
        src.number = k;
        // Taken before `i` moves on, so later messages point at the "image" line.
        src.where = where + ":" + std::to_string(i + 1);
        for (std::size_t j = 2; j < w.size(); ++j) src.name += (j > 2 ? " " : "") + w[j];
        ++i;
        // Header lines, then the rows unless the block is a mirror.
        for (; i < lines.size(); ++i) {
            if (blank_or_comment(lines[i])) continue;
            auto h = words(lines[i]);
            if (h[0] == "under") {
                Layer layer;
                if (h.size() != 4 || !whole_number(h[1], layer.image) ||
                    !whole_number(h[2], layer.dx) || !whole_number(h[3], layer.dy) ||
                    layer.image < 1 || layer.image > AssetsState::kImages)
                    return fail(i, "expected \"under IMAGE DX DY\"");
                src.under.push_back(layer);
            } else if (h[0] == "mirror") {
                if (h.size() != 2 || !whole_number(h[1], src.mirror_of) || src.mirror_of < 1 ||
                    src.mirror_of > AssetsState::kImages || src.mirror_of == k)
                    return fail(i, "expected \"mirror IMAGE\" of another image");
            } else {
                // The first line that is no header ends the loop with `i` still on it, so it
                // becomes the first row below.
                break;
            }
        }
        if (src.mirror_of == 0) {
            int width = image_width(k), height = image_height(k);
            // Rows are taken verbatim here, without the blank or comment test: a blank line inside
            // the drawing counts as a row and fails the width check. sight_of indexes rows[y][x]
            // unchecked and relies on these two checks.
            for (int r = 0; r < height; ++r, ++i) {
                if (i >= lines.size())
                    return fail(i, "image " + std::to_string(k) + " needs " +
                                       std::to_string(height) + " rows");
                if (int(lines[i].size()) != width)
                    return fail(i, "row of image " + std::to_string(k) + " has " +
                                       std::to_string(lines[i].size()) + " characters, needs " +
                                       std::to_string(width));
                src.rows.push_back(lines[i]);
            }
        }
        // `art` is shared by all files of a folder, so this also catches an image given in two
        // different files.
        if (art.images.count(k)) {
            error = src.where + ": image " + std::to_string(k) + " already given at " +
                    art.images[k].where;
            return false;
        }
        art.images[k] = std::move(src);
    }
    return true;
}

bool load_art_folder(const std::string& folder, ArtSource& art, std::string& error) {
    namespace fs = std::filesystem;
    std::string text;
    fs::path legend = fs::path(folder) / "legend.txt";
    if (!read_file(legend.string(), text)) {
        error = legend.string() + ": cannot read";
        return false;
    }
    if (!parse_legend(text, legend.string(), art.legend, error)) return false;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".art") files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes the same sources report the same
    // first error on every machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (!read_file(file.string(), text)) {
            error = file.string() + ": cannot read";
            return false;
        }
        if (!parse_art_file(text, file.string(), art, error)) return false;
    }
    return true;
}

namespace {

// Compiles image k after what it depends on; `state` marks images in progress (1) and done (2).
bool compile_one(const ArtSource& art, int k, ImageSet& stored,
                 std::array<int, AssetsState::kImages + 1>& state, std::string& error);

// '_' in a row keeps what lies under: the image leaves that pixel as it is.
constexpr char kKeep = '_';

struct Sight {
    Image image;
    // Kept apart from the pixels because all 256 values are valid colours, so none is left to mark
    // "keep".
    std::vector<bool> keep;  // per pixel, rows top first
};

// Builds what the rows show, before any layer is taken out. A mirror is made from the other
// image's sight, not its stored difference, so it does not inherit that image's layers and needs
// "under" lines of its own.
bool sight_of(const ArtSource& art, int k, Sight& sight, std::string& error) {
    auto found = art.images.find(k);
    if (found == art.images.end()) {
        error = "image " + std::to_string(k) + " is not given";
        return false;
    }
    const ImageSource& src = found->second;
    if (src.mirror_of) {
        Sight mirrored;
        if (!sight_of(art, src.mirror_of, mirrored, error)) return false;
        const Image& other = mirrored.image;
        if (other.width != image_width(k) || other.height != image_height(k)) {
            error = src.where + ": image " + std::to_string(src.mirror_of) + " has another size";
            return false;
        }
        // Column 0 is the capture's black column; the drawn columns 1..w-1 turn around.
        int w = other.width;
        sight.image = Image(w, other.height);
        sight.keep.assign(mirrored.keep.size(), false);
        for (int y = 0; y < other.height; ++y) {
            for (int x = 0; x < w; ++x) {
                // With w = 17, column 1 reads 16 and column 16 reads 1, while column 0 stays in
                // place.
                int from = x == 0 ? 0 : w - x;
                sight.image.at(x, y) = other.at(from, y);
                sight.keep[y * w + x] = mirrored.keep[y * w + from];
            }
        }
        return true;
    }
    sight.image = Image(image_width(k), image_height(k));
    sight.keep.assign(sight.image.pixels.size(), false);
    for (int y = 0; y < sight.image.height; ++y) {
        for (int x = 0; x < sight.image.width; ++x) {
            char c = src.rows[y][x];
            if (c == kKeep) {
                sight.keep[y * sight.image.width + x] = true;
                continue;
            }
            auto index = art.legend.find(c);
            if (index == art.legend.end()) {
                error = src.where + ": image " + std::to_string(k) + " row " + std::to_string(y) +
                        ": '" + std::string(1, c) + "' is not in the legend";
                return false;
            }
            sight.image.at(x, y) = static_cast<uint8_t>(index->second);
        }
    }
    return true;
}

// Works depth first: a layer is compiled before its pixels are used, so the calling order does not
// matter. Meeting an image still in state 1 means the chain of layers has come back to it.
bool compile_one(const ArtSource& art, int k, ImageSet& stored,
                 std::array<int, AssetsState::kImages + 1>& state, std::string& error) {
    if (state[k] == 2) return true;
    if (state[k] == 1) {
        error = "image " + std::to_string(k) + " lies under itself (a loop of \"under\")";
        return false;
    }
    state[k] = 1;
    Sight sight;
    if (!sight_of(art, k, sight, error)) return false;
    Image& image = sight.image;
    const ImageSource& src = art.images.at(k);
    for (const Layer& layer : src.under) {
        if (!compile_one(art, layer.image, stored, state, error)) return false;
        const Image& under = stored[layer.image];
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // The layer's corner lies at (dx, dy) in this image. With dx = 4, column 6 reads
                // the layer's column 2, while column 3 gives -1 and is left alone.
                int ux = x - layer.dx, uy = y - layer.dy;
                // For colour 9 over colour 5 this stores 9 ^ 5 = 12, and drawing 12 over 5 gives 9
                // again. `under` is itself a stored difference, so if that image lies over a third
                // one, the third needs its own "under" line here.
                if (under.contains(ux, uy)) image.at(x, y) ^= under.at(ux, uy);
            }
        }
    }
    // Must follow the layers, which have just mixed their colours into the kept pixels.
    // Exclusive-or with 0 leaves the screen unchanged.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (sight.keep[i]) image.pixels[i] = 0;
    }
    // Tests the difference, not the drawn rows: column 0 may show a colour as long as the layers
    // below give the same one.
    for (int y = 0; y < image.height; ++y) {
        // The capture blackens the left column, except the exit door's bottom pixel below the
        // pass line.
        if (image.at(0, y) != 0) {
            error = src.where + ": image " + std::to_string(k) + " changes its left column (row " +
                    std::to_string(y) + "), which the capture blackens";
            return false;
        }
    }
    stored[k] = std::move(image);
    state[k] = 2;
    return true;
}

}  // namespace

bool compile_images(const ArtSource& art, ImageSet& stored, std::string& error) {
    // Checking all images first means that every layer or mirror number, already held to the valid
    // range by the parser, finds its block later.
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        if (!art.images.count(k)) {
            error = "image " + std::to_string(k) + " is not given";
            return false;
        }
    }
    std::array<int, AssetsState::kImages + 1> state{};
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        if (!compile_one(art, k, stored, state, error)) return false;
    }
    return true;
}

bool build_picture(const ImageSet& stored, std::vector<uint8_t>& picture, std::string& error) {
    picture.assign(kPictureBytes, 0);
    // Later images first, so that a column shared with the image before it holds the earlier
    // image's right column (the later one's left column is blackened before its capture).
    for (int k = AssetsState::kImages; k >= 1; --k) {
        ImageRect r = image_rect(k);
        const Image& image = stored[k];
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // The picture is one run of rows: screen column 5 of row 2 is byte 2 * 320 + 5 =
                // 645.
                picture[(r.top + y) * kPictureWidth + r.left + x] = image.at(x, y);
            }
        }
    }
    // capture_images takes its picture by value, so the lines it blackens do not reach `picture`,
    // which the caller goes on to use.
    ImageSet captured = capture_images(picture);
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        // Differs when a neighbour's pixels or a blackened column fell inside this image's
        // rectangle.
        if (captured[k].pixels != stored[k].pixels) {
            error = "image " + std::to_string(k) + " does not survive the capture";
            return false;
        }
    }
    return true;
}

}  // namespace zb::art
