// load_picture: a memory image saved with a 7-byte header. Only the screen may be loaded.
#include <cerrno>
#include <cstring>
#include <string>

#include "common/regular_file.h"

#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"

namespace zb {
namespace {
constexpr unsigned kScreenSegment = 0xA000;
constexpr std::size_t kHeaderBytes = 7;
}  // namespace

void Platform::load_picture(std::string_view name) {
    const std::string path = state_->path_of(name);
    std::string error;
    const files::OwnedFd file(files::open_regular_file(path, error));
    if (!file) fail(path + ": " + error);
    // A read that fails is a failure of its own, not a file cut short.
    auto read = [&](uint8_t* into, std::size_t size) {
        const ssize_t n = files::read_fully(file.get(), into, size);
        if (n < 0) fail(path + ": " + std::strerror(errno));
        return static_cast<std::size_t>(n);
    };
    uint8_t header[kHeaderBytes];
    if (read(header, kHeaderBytes) != kHeaderBytes) fail(path + ": shorter than its header");
    const unsigned segment = header[1] | (header[2] << 8);
    const unsigned offset = header[3] | (header[4] << 8);
    const std::size_t length = header[5] | (header[6] << 8);
    // Anything but the screen from its first byte would be memory the game does not own.
    if (segment != kScreenSegment || offset != 0)
        fail(path + ": addresses memory other than the screen");
    if (length > state_->screen.size()) fail(path + ": runs past the end of the screen");
    uint8_t data[kScreenWidth * kScreenHeight];
    if (read(data, length) != length) fail(path + ": shorter than its header says");
    std::memcpy(state_->screen.data(), data, length);
    state_->changed();
}

}  // namespace zb
