// A game on the headless device with an image bank of marked images: image k has one pixel
// of value 255 at a place of its own, so the images drawn at a cell can be read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/assets/image_bank.h"
#include "game/game.h"
#include "game/levels/tile_map.h"
#include "game/platform/harness.h"
#include "game/platform/headless_device.h"
#include "game/platform/platform.h"

namespace zb {
// Names a bank image in test messages.
inline void PrintTo(BankImage image, std::ostream* os) {
    *os << "image " << int(image);
}
}  // namespace zb

namespace zbtest {

using Images = std::set<zb::BankImage>;

// Where image k's marker pixel sits, relative to where the image is drawn.
inline int marker_x(int k) {
    return 1 + k % 15;
}
inline int marker_y(int k) {
    return 1 + k / 15;
}

inline std::vector<uint8_t> make_image(int width, int height) {
    std::vector<uint8_t> b(zb::image_bytes(width, height), 0);
    b[0] = static_cast<uint8_t>(width * 8), b[1] = static_cast<uint8_t>((width * 8) >> 8);
    b[2] = static_cast<uint8_t>(height);
    return b;
}

struct LevelGame {
    LevelGame() : device(opened(harness), 0), pf(device), g(pf) {
        pf.set_graphics_mode();
        for (int k = 1; k <= zb::AssetsState::kImages; ++k) {
            zb::ImageRect r = zb::image_rect(k);
            int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
            auto image = make_image(w, h);
            if (w == 17) image[4 + marker_y(k) * w + marker_x(k)] = 255;
            g.assets.image_bank[k] = image;
        }
        // Digit d: column d of its top row, so a digit on black reads back by its column.
        for (int d = 0; d <= 9; ++d) {
            auto& image = g.assets.image_bank[int(zb::digit_image(d))];
            image[4 + (d % 6) + 6 * (d / 6)] = 255;
        }
    }
    static zb::Harness& opened(zb::Harness& h) {
        std::string error;
        h.open({}, error);
        return h;
    }
    uint8_t pixel(int x, int y) const { return pf.screen()[y * zb::kScreenWidth + x]; }
    // Images whose marker shows at a cell drawn at (x, y), assuming nothing else was drawn.
    Images images_at(int x, int y) const {
        Images found;
        for (int k = 1; k <= zb::AssetsState::kImages; ++k) {
            const auto image = zb::BankImage(k);
            if (image >= zb::BankImage::Digit0 && image <= zb::BankImage::Digit9) continue;
            if (pixel(x + marker_x(k), y + marker_y(k)) == 255) found.insert(image);
        }
        return found;
    }
    zb::CellKind kind(int c, int r) const { return g.levels.tile_map.cell_kind[c][r]; }
    zb::CellExtra extra(int c, int r) const { return g.levels.tile_map.cell_extra[c][r]; }

    zb::Harness harness;
    zb::HeadlessDevice device;
    zb::Platform pf;
    zb::Game g;
};

// A level item of 170 blank cells (byte 104) with some cells set; cells are (column, row).
struct Cell {
    int column, row;
    int code;
    char overlay = 0;
};
inline std::string level_item(const std::vector<Cell>& cells) {
    std::string item;
    for (int c = zb::kFirstInteriorColumn; c <= zb::kLastInteriorColumn; ++c) {
        for (int r = zb::kFirstInteriorRow; r <= zb::kLastInteriorRow; ++r) {
            char byte = 104, overlay = 0;
            for (const Cell& cell : cells) {
                if (cell.column == c && cell.row == r)
                    byte = char(100 + cell.code), overlay = cell.overlay;
            }
            item.push_back(byte);
            if (overlay) item.push_back(overlay);
        }
    }
    return item;
}

// A scratch directory made the current one for a test, as the game reads by bare names.
class ScratchCwd {
  public:
    ScratchCwd() : old_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zblv-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchCwd() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path old_, path_;
};

}  // namespace zbtest
