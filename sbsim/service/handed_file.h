// Reading a music file that a client handed over as an open descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sbsim::service {

// Far above any real CMF or MIDI file; a bigger one is refused rather than read.
constexpr std::size_t max_music_file = 4u << 20;

enum class HandedFile { read, too_large, unreadable };

// Takes ownership of `fd` (closed on return; -1 is no file). Only a regular file is read:
// a pipe or a socket could keep the service waiting for bytes that never come.
HandedFile read_handed_file(int fd, std::vector<uint8_t>& bytes);

}  // namespace sbsim::service
