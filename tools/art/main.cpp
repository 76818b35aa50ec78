// zb_art palette SOURCE.gpl OUT.stp   the palette file from a GIMP palette
// zb_art picture ART_FOLDER OUT.pix   the picture file from the image sources of a folder
// Nothing is written when a source is rejected; the cause goes to standard error.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/art/art_source.h"
#include "tools/art/palette_source.h"
#include "tools/art/title_scene.h"

namespace {

int usage() {
    std::cerr << "usage: zb_art palette SOURCE.gpl OUT.stp\n"
                 "       zb_art picture ART_FOLDER OUT.pix\n";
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 3) return usage();
    if (args[0] == "palette") return compile_palette(args[1], args[2]);
    if (args[0] == "picture") return compile_picture(args[1], args[2]);
    return usage();
}
