#pragma once

#include <cstdint>
#include <string_view>

namespace music {

// Leading blanks and tabs, an optional sign, digits up to the first other character; no digits
// give 0. The value wraps to 16 bits, two's complement: the driver takes every value as one
// register word, so "65535" and "-1" ask for the same thing.
int16_t read_number(std::string_view text);

}  // namespace music
