/*
 * Carries the palette from its editable text to the line the game reads, and back into colours for
 * rendering. parse_gimp_palette scales each channel to 0..63 and refuses text that breaks the
 * game's rules; palette_file then indexes entries 1..252 with at(), so it needs a palette that
 * passed the parser. read_palette_file undoes that encoding for the renderer and takes entry 0 as
 * a parameter, because the line has no place for it.
 */
#include "tools/art/palette_source.h"

#include <charconv>
#include <sstream>

namespace zb::art {

namespace {

// Levels 0..63 become codes 100..163, so no CR, LF, comma or quote can occur inside the data.
// read_palette_file relies on this to find the end of the line.
constexpr int kLevelBase = 100;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads one whole number from the front of `s`.
bool take_number(std::string_view& s, int& value) {
    s = trim(s);
    // from_chars takes a minus sign and stops at the first non-digit, so "-5" is read here and
    // refused by the range check in the caller. A number too large for int fails through `ec`.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end == s.data()) return false;
    s.remove_prefix(std::size_t(end - s.data()));
    return true;
}

std::string describe(const Rgb6& c) {
    return std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b);
}

}  // namespace

bool parse_gimp_palette(std::string_view text, const std::string& where, PaletteSource& out,
                        std::string& error) {
    out.clear();
    int line_number = 0;
    bool header_seen = false;
    auto fail = [&](const std::string& what) {
        error = where + ":" + std::to_string(line_number) + ": " + what;
        return false;
    };
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // A last line without LF gives npos, and npos + 1 would wrap to 0 and keep the loop from
        // ending.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        if (!header_seen) {
            if (line != "GIMP Palette") return fail("not a GIMP palette (first line)");
            header_seen = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("Name:") || line.starts_with("Columns:")) continue;
        int rgb[3];
        std::string_view rest = line;
        for (int& v : rgb) {
            if (!take_number(rest, v)) return fail("expected three numbers: red green blue");
            if (v < 0 || v > 255) return fail("channel " + std::to_string(v) + " not in 0..255");
        }
        // Whatever follows the third number, such as a colour name, stays unread in `rest`.
        // Channel 128 gives (8064 + 127) / 255 = 32, and 255 gives 63.
        out.push_back({level_from_8bit(rgb[0]), level_from_8bit(rgb[1]), level_from_8bit(rgb[2])});
    }
    if (!header_seen) return fail("empty file");
    // This comes before the checks below because they index entries 252 and 2.
    if (out.size() < kFileEntries + 1) {
        return fail("has " + std::to_string(out.size()) + " entries; the game needs 0.." +
                    std::to_string(kFileEntries));
    }
    for (std::size_t e = kFileEntries + 1; e < out.size(); ++e) {
        if (!(out[e] == out[kFileEntries])) {
            return fail("entry " + std::to_string(e) + " differs from entry 252; the game shows " +
                        "entries 253..255 in the colour of 252");
        }
    }
    if (out.size() > 256) return fail("more than 256 entries");
    // The comparison is on rounded levels, so red 0..2, green 136..139 and blue 221..224 in the
    // source all pass.
    if (!(out[kFadeEntry] == kFadeStart)) {
        return fail("entry 2 is " + describe(out[kFadeEntry]) + "; the game fades it from " +
                    describe(kFadeStart));
    }
    return true;
}

std::string palette_file(const PaletteSource& palette) {
    std::string line;
    line.reserve(3 * kFileEntries + 2);
    for (int e = 1; e <= kFileEntries; ++e) {
        for (int level : {palette.at(e).r, palette.at(e).g, palette.at(e).b}) {
            line.push_back(static_cast<char>(level + kLevelBase));
        }
    }
    return line + "\r\n";
}

bool read_palette_file(std::string_view file, uint32_t entry0, std::array<uint32_t, 256>& out,
                       std::string& error) {
    std::size_t end = file.find_first_of("\r\n,\"");
    std::string_view item = file.substr(0, end);
    if (item.size() < 3 * kFileEntries) {
        error = "palette line has " + std::to_string(item.size()) + " characters, needs " +
                std::to_string(3 * kFileEntries);
        return false;
    }
    out[0] = entry0;
    for (int e = 1; e <= kFileEntries; ++e) {
        int level[3];
        for (int k = 0; k < 3; ++k) {
            // Entry 2's green is at 3 * 1 + 1 = 4. Without the unsigned cast, codes from 128 up
            // would turn negative where char is signed.
            level[k] = static_cast<unsigned char>(item[3 * (e - 1) + k]) - kLevelBase;
            if (level[k] < 0 || level[k] > 63) {
                error = "entry " + std::to_string(e) + " has a level out of 0..63";
                return false;
            }
        }
        out[e] = packed({level[0], level[1], level[2]});
    }
    for (int e = kFileEntries + 1; e < 256; ++e) out[e] = out[kFileEntries];
    return true;
}

}  // namespace zb::art
