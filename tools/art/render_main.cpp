// zb_art_render PICTURE PALETTE OUT_FOLDER
// Cuts the images out of a compiled picture as the game does and renders the situations in
// which the game combines them, as PNG files to look at.
#include <array>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/levels/tile_map.h"
#include "tools/art/art_source.h"
#include "tools/art/palette_source.h"
#include "tools/art/picture_model.h"
#include "tools/art/scene.h"

namespace zb::art {

namespace {

using I = BankImage;

constexpr int kGap = 4;

// Parts side by side, `per_row` to a row, black between them.
Image grid(const std::vector<Image>& parts, int per_row) {
    // Each cell takes the largest width and the largest height among the parts, so parts of
    // different sizes still line up.
    int cell_w = 0, cell_h = 0;
    for (const Image& p : parts) {
        cell_w = std::max(cell_w, p.width);
        cell_h = std::max(cell_h, p.height);
    }
    int columns = std::min<int>(per_row, int(parts.size()));
    // Rounds up, so a partly filled last row still gets its space: 58 parts at 8 to a row give 65
    // / 8 = 8 rows.
    int rows = (int(parts.size()) + per_row - 1) / per_row;
    // One gap comes before the first cell and one after each cell. Eight columns of 49-pixel parts
    // give 4 + 8 * 53 = 428 pixels.
    Image sheet(kGap + columns * (cell_w + kGap), kGap + rows * (cell_h + kGap));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        paste(sheet, parts[i], kGap + int(i % per_row) * (cell_w + kGap),
              kGap + int(i / per_row) * (cell_h + kGap));
    }
    return sheet;
}

// Holds only references to the images and the palette, so both must outlive it. The picture
// methods build fresh scenes, collect copies of their canvases and pass a grid of them to write().
struct Renderer {
    const ImageSet& images;
    const std::array<uint32_t, 256>& palette;
    std::string folder;
    bool ok = true;

    Scene field(int columns, int rows, int code = 0) {
        Scene s(images, columns, rows);
        s.fill(code);
        return s;
    }

    // `with` replaces the palette for this one file. A failure is printed and clears `ok`, which
    // nothing sets again, so the remaining files are still attempted and main can report the
    // failure at the end.
    void write(const std::string& name, const Image& canvas, int scale,
               const std::array<uint32_t, 256>* with = nullptr) {
        std::string error;
        if (!write_scene(folder + "/" + name, canvas, (with ? *with : palette).data(), scale,
                         error)) {
            std::cerr << error << "\n";
            ok = false;
        }
    }

    // Tile `code` in the middle of a 3 x 3 field of backdrop, as the level builder leaves it.
    Scene tile_field(int code, int overlay = 0) {
        Scene s(images, 3, 3);
        // The backdrop goes round the middle first. A cell's clearing box reaches into the first
        // pixel column and row of its right and lower neighbours, so a backdrop cell drawn later
        // would cut into the tile.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                if (c != 1 || r != 1) s.tile(0, c, r);
        s.tile(code, 1, 1, overlay);
        return s;
    }

    void tiles() {
        std::vector<Image> parts;
        for (int code = 0; code <= 41; ++code) parts.push_back(tile_field(code).canvas());
        // Overlay digits over the backdrop and over a plank, a net and turf.
        for (int overlay = '1'; overlay <= '4'; ++overlay) {
            // `overlay` is the character code of the digit, as Scene::tile expects. Four digits
            // over four tiles add 16 parts to the 42 plain ones.
            for (int under : {0, 2, 11, 7}) parts.push_back(tile_field(under, overlay).canvas());
        }
        write("tiles.png", grid(parts, 8), 3);
    }

    void walk() {
        std::vector<Image> parts;
        for (int code = 0; code <= 41; ++code) {
            Scene s = tile_field(code);
            // The four frames take turns over the tile codes; code 5, for example, gets StepLeft.
            BankImage frame = std::array{I::Stand, I::StepLeft, I::StepRight, I::Ride}[code % 4];
            // The middle cell starts at (16, 16). Shifting the figure 6 left and 4 up makes it
            // overlap the surrounding backdrop as well as the tile, so both mixtures show.
            s.put(frame, 16 - 6, 16 - 4);
            parts.push_back(s.canvas());
        }
        write("walk.png", grid(parts, 8), 3);
    }

    // The figure's four frames and both patrollers, close up.
    void figure() {
        std::vector<Image> parts;
        for (BankImage image :
             {I::Stand, I::StepLeft, I::StepRight, I::Ride, I::PatrollerLeft, I::PatrollerRight}) {
            Scene s = field(1, 1);
            s.put(image, 0, 0);
            parts.push_back(s.canvas());
        }
        write("figure.png", grid(parts, 6), 8);
    }

    void boot() {
        std::vector<Image> parts;
        for (int code : {18, 26}) {
            for (int phase = 0; phase < 4; ++phase) {
                Scene s = tile_field(code);
                if (phase == 1) s.put(I::SparkleSmall, 16 + 3, 16 + 5);
                if (phase == 2) s.put(I::SparkleBig, 16 + 3, 16 + 5);
                // Exclusive-or makes this a removal where the tile has already drawn the same
                // image at the cell's corner.
                if (phase == 3) s.put(I::Boot, 16, 16);  // collected
                parts.push_back(s.canvas());
            }
        }
        write("boot.png", grid(parts, 4), 4);
    }

    // An exit on the floor of a small room: closed, opened, and with the figure in it.
    void exit() {
        std::vector<Image> parts;
        for (int state = 0; state < 3; ++state) {
            Scene s = field(5, 4);
            for (int c = 0; c < 5; ++c) s.tile(1, c, 3);
            s.tile(22, 2, 2);
            // Each state starts from a new scene, so state 2 has to repeat the opening steps
            // before the figure is added.
            if (state >= 1) {
                s.put(I::StoneBlock, 32, 32);
                s.put(I::StoneBlock, 32, 16);
                s.put(I::ExitArch, 32, 16);
                s.put(I::ExitDoor, 32, 28);
            }
            if (state == 2) s.put(I::Stand, 32, 32);
            parts.push_back(s.canvas());
        }
        write("exit.png", grid(parts, 3), 4);
    }

    // A patroller walking left along its drag cells and turning at the end of the track.
    void patroller() {
        Scene s(images, 7, 2);
        for (int c = 0; c < 7; ++c) s.tile(1, c, 1);
        s.tile(17, 0, 0);
        s.tile(11, 1, 0);
        s.tile(14, 2, 0);
        s.tile(12, 3, 0);
        s.tile(11, 4, 0);
        s.tile(0, 5, 0);
        s.tile(17, 6, 0);
        std::vector<Image> parts;
        int x = 48;
        auto step_left = [&] {
            // The first put takes the patroller out at the old x, and the second draws it 4 pixels
            // on. The very first step counts on tile 12 in column 3 having drawn it at x = 48.
            s.put(I::PatrollerLeft, x, 0);
            x -= 4;
            s.put(I::PatrollerLeft, x, 0);
        };
        parts.push_back(s.canvas());
        for (int n = 0; n < 10; ++n) {
            step_left();
            // Keeps n = 1, 4 and 7, when x is 40, 28 and 16. The ten steps end at x = 8, where the
            // turn below is drawn.
            if (n % 3 == 1) parts.push_back(s.canvas());
        }
        while (x > 16) step_left();
        // One put adds the right-facing image and the next cancels the left-facing one. Their
        // order does not matter, since exclusive-or gives the same result either way.
        s.put(I::PatrollerRight, x, 0);  // turns to face right
        s.put(I::PatrollerLeft, x, 0);
        parts.push_back(s.canvas());
        write("patroller.png", grid(parts, 2), 3);
    }

    void digits() {
        std::vector<Image> parts;
        // Together these values use all ten digits, with lengths from four to eight.
        for (long value : {9786L, 5327L, 1234567L, 89012345L, 10000L}) {
            Scene s(images, 6, 1);
            s.put(I::Wall, 0, 0);
            for (int c = 1; c < 6; ++c) s.put(I::Ground, 16 * c, 0);
            // Digits run left from x = 55 in steps of 7, so the eighth digit of 89012345 starts at
            // 55 - 49 = 6. Long numbers therefore cross from the Ground images onto the Wall
            // image.
            s.score(value, 55, 4);
            parts.push_back(s.canvas());
        }
        write("digits.png", grid(parts, 1), 4);
    }

    void pushers() {
        std::vector<Image> parts;
        for (int fired = 0; fired < 2; ++fired) {
            Scene s(images, 9, 2);
            for (int c = 0; c < 9; ++c) s.tile(1, c, 1);
            for (int c = 0; c < 9; ++c) s.tile(0, c, 0);
            s.tile(37, 1, 0);
            s.tile(38, 7, 0);
            // Before firing, the figures stand in the cells beside the pushers, at x = 32 and 96.
            // Afterwards they are 16 pixels further on, at 48 and 80, and the arms are drawn in
            // the cells they left.
            if (!fired) {
                s.put(I::Stand, 32, 0);
                s.put(I::StepLeft, 96, 0);
            } else {
                s.put(I::PusherRight, 16,
                      0);  // right pusher: the housing fires, the arm on the next cell
                s.put(I::PusherFiring, 16, 0);
                s.put(I::PusherRight, 32, 0);
                s.put(I::Stand, 48, 0);
                s.put(I::PusherLeft, 112, 0);  // left pusher
                s.put(I::PusherFiring, 112, 0);
                s.put(I::PusherLeft, 96, 0);
                s.put(I::StepLeft, 80, 0);
            }
            parts.push_back(s.canvas());
        }
        write("pushers.png", grid(parts, 1), 4);
    }

    // A lift at the foot of a shaft of net cells: waiting, ridden, used.
    void lift() {
        std::vector<Image> parts;
        for (int state = 0; state < 3; ++state) {
            Scene s = field(3, 5);
            for (int c = 0; c < 3; ++c) s.tile(1, c, 4);
            for (int r = 0; r < 3; ++r) s.tile(0, 1, r), s.tile(11, 1, r);
            s.tile(0, 1, 3);
            s.tile(32, 1, 3);
            if (state == 0) s.put(I::Stand, 0, 48);
            // Drawn over the cell of tile 32, this cancels the lift if the tile put the same image
            // there.
            if (state >= 1) s.put(I::Lift, 16, 48);
            if (state == 1) s.put(I::Ride, 16, 30);
            parts.push_back(s.canvas());
        }
        write("lift.png", grid(parts, 3), 4);
    }

    void sheet(const std::vector<uint8_t>& picture) {
        // Shows the top 66 rows of the picture as read. The lines that capture_images blanks are
        // not missing here, because it worked on its own copy.
        Image band(kPictureWidth, 66);
        for (int y = 0; y < band.height; ++y)
            for (int x = 0; x < band.width; ++x) band.at(x, y) = picture[y * kPictureWidth + x];
        write("sheet.png", band, 4);
    }

    void palette_swatches() {
        // Each swatch is 10 pixels square on a 12-pixel pitch with a 2-pixel margin, which gives
        // 194 x 26.
        Image sw(16 * 12 + 2, 2 * 12 + 2);
        for (int i = 0; i < 16; ++i) {
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    sw.at(2 + 12 * i + x, 2 + y) = uint8_t(i);
                    // The lower row shows entries 16, 32 and so on to 240. Its first place stays
                    // empty because 16 * 0 would repeat entry 0.
                    if (i) sw.at(2 + 12 * i + x, 14 + y) = uint8_t(16 * i);
                }
            }
        }
        // Works on a copy, since the other pictures are still to be written with the shared
        // palette.
        auto menu = palette;
        menu[0] = 15u * 65536u;  // the menu's dark blue background
        write("palette.png", sw, 4, &menu);
    }
};

// A sample room in the frame, built the way the level builder draws tiles.
void room(Renderer& r, bool dimmed) {
    static const char* kMap[10] = {
        "..c......s...wWw.", ".eee.........wiw.", "eeeee...g....www.", ".ek......BBB.wWw.",
        "..k.......h..www.", "..k.P...b....wiw.", "CCC..ooo..nnnwww.", "..........nLn...b",
        "..b..T.>..n~np.E.", "@..FF|f..xx......",
    };
    // Tile code of each map character.
    const std::string keys = ".=-_tcwWi|Tnpv#S blBCEfhX~xkoFLOms><eP g@";
    // Pairs with `keys` by position: 'E' is at index 21 and gives tile 22. A new character needs
    // its code at the same index here, and every character in the map must occur in `keys`,
    // because the result of find is used as an index unchecked.
    const int codes[] = {0,  1,  2,  3,  7,  15, 5,  6,  31, 9,  10, 11, 12, 14,
                         17, 16, 4,  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                         29, 30, 32, 33, 35, 36, 37, 38, 39, 40, 4,  41, 8};
    Scene s(r.images, kFrameLastColumn + 1, kFrameLastRow + 1);
    // The frame has to come first: it is put on by exclusive-or without clearing, so over finished
    // tiles it would mix with them.
    s.frame();
    for (int column = kFirstInteriorColumn; column <= kLastInteriorColumn; ++column) {
        for (int row = kFirstInteriorRow; row <= kLastInteriorRow; ++row) {
            s.tile(codes[keys.find(kMap[row - 1][column - 1])], column, row);
        }
    }
    // Column 1, row 10 is the cell of '@' in the map, the start tile.
    s.put(I::Stand, 16 * 1, 16 * 10);
    s.score(15327, 55, 180);
    if (dimmed) {  // twinkles on the dark stones of a dimmed level
        // Columns 6 and 8 of row 7 are the outer two of the three 'o' cells in the map.
        s.put(I::Twinkle, 16 * 6, 16 * 7);
        s.put(I::Twinkle, 16 * 8, 16 * 7);
    }
    auto pal = r.palette;
    // Packed as r + 256 g + 65536 b, this is pure blue at level 21.
    if (dimmed) pal[2] = 21u * 65536u;  // entry 2 at the end of its fade
    r.write(dimmed ? "room-dimmed.png" : "room.png", s.canvas(), 3, &pal);
}

}  // namespace

}  // namespace zb::art

int main(int argc, char** argv) {
    using namespace zb::art;
    if (argc != 4) {
        std::cerr << "usage: zb_art_render PICTURE PALETTE OUT_FOLDER\n";
        return 2;
    }
    std::string pix, stp, error;
    std::vector<uint8_t> picture;
    std::array<uint32_t, 256> palette{};
    if (!read_file(argv[1], pix) || !read_file(argv[2], stp)) {
        std::cerr << "cannot read " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }
    // Entry 0 is given as black. The palette is only decoded once the picture has passed, so
    // `error` belongs to the first file that fails.
    if (!read_picture_file(pix, picture, error) || !read_palette_file(stp, 0, palette, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    ImageSet images = capture_images(picture);
    // The renderer keeps references to `images` and `palette`, so these locals must stay in place
    // until the last picture is written.
    Renderer r{images, palette, argv[3]};
    r.sheet(picture);
    r.palette_swatches();
    r.tiles();
    r.walk();
    r.figure();
    r.boot();
    r.exit();
    r.patroller();
    r.digits();
    r.pushers();
    r.lift();
    room(r, false);
    room(r, true);
    // Status 1 means that a file could not be read or written, 2 that the arguments were wrong.
    return r.ok ? 0 : 1;
}
