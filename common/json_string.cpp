/*
 * Turns arbitrary bytes into a quoted JSON string that can be decoded back without loss.
 * encode_string() walks the input from the front, asking sequence_length() at each step whether a
 * valid UTF-8 sequence starts there, and copies, escapes or replaces what it finds.
 */
#include "common/json_string.h"

#include <cstdio>

namespace zb::json {

namespace {

bool continuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

// The length of the valid UTF-8 sequence that starts `s`, or 0 when it does not start one:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t sequence_length(std::string_view s) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    std::size_t length = 0;
    // Narrower bounds reject bad forms early: E0 80 80 would be an overlong U+0000, and ED A0 80
    // the surrogate U+D800.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off by the end of the input is rejected before
    // at(1) is read.
    if (s.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(at(i))) return 0;
    return length;
}

void escape(std::string& out, const char* form, unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, form, c);
    out += text;
}

}  // namespace

std::string encode_string(std::string_view bytes) {
    std::string out = "\"";
    while (!bytes.empty()) {
        const auto c = static_cast<unsigned char>(bytes[0]);
        const std::size_t n = sequence_length(bytes);
        if (n == 0) {
            escape(out, "\\udc%02x", c);
            bytes.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            escape(out, "\\u%04x", c);
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
    return out + "\"";
}

}  // namespace zb::json
