// load_picture: a memory image saved with a 7-byte header. Only the screen may be loaded.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"

namespace zb {
namespace {
constexpr unsigned kScreenSegment = 0xA000;
constexpr std::size_t kHeaderBytes = 7;
}  // namespace

void Platform::load_picture(std::string_view name) {
    const std::string path(name);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) fail(path + ": " + std::strerror(errno));
    uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file.get()) != kHeaderBytes)
        fail(path + ": shorter than its header");
    const unsigned segment = header[1] | (header[2] << 8);
    const unsigned offset = header[3] | (header[4] << 8);
    const std::size_t length = header[5] | (header[6] << 8);
    // Anything but the screen from its first byte would be memory the game does not own.
    if (segment != kScreenSegment || offset != 0)
        fail(path + ": addresses memory other than the screen");
    if (length > state_->screen.size()) fail(path + ": runs past the end of the screen");
    uint8_t data[kScreenWidth * kScreenHeight];
    if (std::fread(data, 1, length, file.get()) != length)
        fail(path + ": shorter than its header says");
    std::memcpy(state_->screen.data(), data, length);
    state_->changed();
}

}  // namespace zb
