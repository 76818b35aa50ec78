// zb_art palette SOURCE.gpl OUT.stp   the palette file from a GIMP palette
// zb_art picture ART_FOLDER OUT.pix   the picture file from the image sources of a folder
// zb_art icon PICTURE.pix PALETTE.stp SIZE OUT.png
//                                     the program's icon: the standing figure, SIZE pixels
//                                     square, see-through around it
// Nothing is written when a source is rejected; the cause goes to standard error.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/platform/png_writer.h"
#include "tools/art/art_source.h"
#include "tools/art/palette_source.h"
#include "tools/art/picture_model.h"
#include "tools/art/title_scene.h"

namespace {

int usage() {
    std::cerr << "usage: zb_art palette SOURCE.gpl OUT.stp\n"
                 "       zb_art picture ART_FOLDER OUT.pix\n"
                 "       zb_art icon PICTURE.pix PALETTE.stp SIZE OUT.png\n";
    return 2;
}

int write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        std::cerr << path << ": cannot write\n";
        return 1;
    }
    return 0;
}

int compile_palette(const std::string& source, const std::string& out) {
    std::string text, error;
    if (!zb::art::read_file(source, text)) {
        std::cerr << source << ": cannot read\n";
        return 1;
    }
    zb::art::PaletteSource palette;
    if (!zb::art::parse_gimp_palette(text, source, palette, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return write_file(out, zb::art::palette_file(palette));
}

int compile_picture(const std::string& folder, const std::string& out) {
    zb::art::ArtSource art;
    zb::art::ImageSet images;
    std::vector<uint8_t> picture;
    std::string error;
    if (!zb::art::load_art_folder(folder, art, error) ||
        !zb::art::compile_images(art, images, error) ||
        !zb::art::build_picture(images, picture, error) ||
        !zb::art::draw_scene(art, picture, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return write_file(out, zb::art::picture_file(picture));
}

constexpr int kIconImage = 8;  // the figure, standing

// The image cut out as the game cuts it, cropped to what is drawn (colour 0 is nothing in an
// image of a moving thing), centred on a square and scaled to `size` by nearest pixels.
int render_icon(const std::string& pix, const std::string& stp, const std::string& size_text,
                const std::string& out) {
    std::string picture_bytes, palette_bytes, error;
    std::vector<uint8_t> picture;
    std::array<uint32_t, 256> palette{};
    if (!zb::art::read_file(pix, picture_bytes) || !zb::art::read_file(stp, palette_bytes) ||
        !zb::art::read_picture_file(picture_bytes, picture, error) ||
        !zb::art::read_palette_file(palette_bytes, 0, palette, error)) {
        std::cerr << (error.empty() ? "cannot read " + pix + " or " + stp : error) << "\n";
        return 1;
    }
    const int size = std::atoi(size_text.c_str());
    if (size < 1 || size > 1024) return usage();
    const zb::art::Image image = zb::art::capture_images(picture)[kIconImage];
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) {
        std::cerr << pix << ": the figure is empty\n";
        return 1;
    }
    const int side = std::max(right - left, bottom - top) + 1;
    const int x0 = left - (side - (right - left + 1)) / 2;
    const int y0 = top - (side - (bottom - top + 1)) / 2;
    zb::art::Image icon(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int sx = x0 + x * side / size, sy = y0 + y * side / size;
            if (image.contains(sx, sy)) icon.at(x, y) = image.at(sx, sy);
        }
    if (!zb::write_png(out, icon.pixels, size, size, palette, 1, &error, 0)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "icon")
        return render_icon(args[1], args[2], args[3], args[4]);
    if (args.size() != 3) return usage();
    if (args[0] == "palette") return compile_palette(args[1], args[2]);
    if (args[0] == "picture") return compile_picture(args[1], args[2]);
    return usage();
}
