#include "tools/levels/check_platform.h"

#include "game/assets/image_bank.h"
#include "game/levels/level_file.h"
#include "game/levels/playfield_frame.h"

namespace zb::levels {

namespace {

Harness& opened(Harness& h) {
    std::string error;
    h.open({}, error);  // no keys, shots or record: cannot fail
    return h;
}

}  // namespace

CheckPlatform::CheckPlatform()
    : device_(opened(harness_), 0), platform_(device_), game_(platform_) {
    platform_.set_graphics_mode();
    // Captures from the black screen: blank images with the sizes the builder expects.
    for (int k = 1; k <= AssetsState::kImages; ++k) {
        ImageRect r = image_rect(k);
        game_.assets.image_bank[k].assign(image_capacity_bytes(k), 0);
        platform_.capture_image(r.left, r.top, r.right, r.bottom, game_.assets.image_bank[k]);
    }
    draw_playfield_frame(game_);
}

std::vector<std::string> CheckPlatform::read_items(const std::string& path) {
    std::vector<std::string> items;
    platform_.open_text_file(path, kLevelFile);
    while (!platform_.at_end_of_file(kLevelFile)) items.push_back(platform_.read_line(kLevelFile));
    platform_.close_all_files();
    return items;
}

}  // namespace zb::levels
