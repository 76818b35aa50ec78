// What the Platform keeps: the screens, the palette, the text cursor, the keyboard, the
// random state and the open files. Internal to game/platform.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "game/platform/keyboard.h"
#include "game/platform/platform.h"
#include "game/platform/text_file.h"

namespace zb {

struct PlatformState {
    PlatformState(Device& d, PlatformSetup s) : device(d), setup(std::move(s)) {}

    Device& device;
    PlatformSetup setup;

    std::array<uint8_t, kScreenWidth * kScreenHeight> screen{};
    std::array<uint32_t, 256> palette{};
    bool text_mode = true;  // a DOS program starts on the text screen
    std::array<uint8_t, kTextColumns * kTextRows> text_chars{};
    std::array<uint8_t, kTextColumns * kTextRows> text_attributes{};
    int cursor_row = 1, cursor_column = 1;
    int foreground = 7, background = 0;
    uint64_t picture_version = 0;  // raised by every change of what a window shows
    std::string phase;             // of the last frame traced

    Keyboard keyboard;
    std::deque<MouseEvent> mouse_events;
    std::string title;
    bool takes_close_requests = false;
    bool close_requested = false;
    uint32_t random_state = 327680;
    std::map<int, std::unique_ptr<TextFile>> files;

    void changed() { ++picture_version; }
    std::string path_of(std::string_view name) const {
        auto it = setup.file_paths.find(name);
        return it == setup.file_paths.end() ? std::string(name) : it->second;
    }
    int rows() const { return kTextRows; }
    int columns() const { return text_mode ? kTextColumns : kGridColumns; }
};

}  // namespace zb
