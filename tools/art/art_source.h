// The readable sources of the 57 images: a legend of characters for palette indices and
// text-art files of image blocks. data/art/README.md describes the format.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/art/picture_model.h"

namespace zb::art {

// The whole of a file; false when it cannot be read.
bool read_file(const std::string& path, std::string& text);

// Another image that the game always draws on the same spot, `dx`, `dy` pixels from this
// image's corner. The rows of a block with layers show what the player sees; the build
// stores the exclusive-or difference.
struct Layer {
    int image = 0, dx = 0, dy = 0;
};

struct ImageSource {
    int number = 0;
    std::string name;
    std::string where;  // "file:line" of the block, for messages
    std::vector<Layer> under;
    int mirror_of = 0;              // the left-right mirror of that image's sight, no rows
    std::vector<std::string> rows;  // height rows of width characters
};

// One full-width row of the scene below the title, keyed in ArtSource by its screen row.
struct SceneRow {
    std::string where;  // "file:line" of the row
    std::string text;   // kPictureWidth characters
};

struct ArtSource {
    std::map<char, int> legend;
    std::map<int, ImageSource> images;
    std::map<int, SceneRow> scene;
};

// Lines "CHAR INDEX name"; '#' starts a comment line.
bool parse_legend(const std::string& text, const std::string& where, std::map<char, int>& legend,
                  std::string& error);

// Adds the image blocks of one art file to `art`.
bool parse_art_file(const std::string& text, const std::string& where, ArtSource& art,
                    std::string& error);

// Reads legend.txt and every *.art file of a folder, in name order.
bool load_art_folder(const std::string& folder, ArtSource& art, std::string& error);

// The 57 images as the picture must hold them. Every image must be given once.
bool compile_images(const ArtSource& art, ImageSet& stored, std::string& error);

// Places the images into their rectangles and checks that the game's capture gives them back.
bool build_picture(const ImageSet& stored, std::vector<uint8_t>& picture, std::string& error);

}  // namespace zb::art
