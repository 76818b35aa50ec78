// JSON strings from any bytes: the one writer of the game's trace and the driver's log.
//
// Valid UTF-8 passes unchanged, apart from '"' and '\' (escaped with a backslash) and the
// control characters below 0x20 (\u00XX). Every other byte, one that is not part of a valid
// UTF-8 sequence, is written as the lone surrogate \udcXX, XX its value (0x80 to 0xFF): valid
// UTF-8 never holds a surrogate, so a reader maps \udc80 to \udcff back to the bytes they
// stand for and gets every byte back exactly.
#pragma once

#include <string>
#include <string_view>

namespace zb::json {

// `bytes` as a JSON string, quotes included.
std::string encode_string(std::string_view bytes);

}  // namespace zb::json
