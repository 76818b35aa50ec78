// Log lines of the driver reduced to short signatures that a test can list:
// "fm_load 0000 SONG.CMF -> 0" (function, AX in, file, AX out; " carry" when set; a number
// that names no function in hex), "entry 0: clock_divisor 11363" (driver, function, AX),
// "own buffer_word 0 12 -> 96", "own status".
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "sbsim/protocol/functions.h"

namespace zbtest {

inline std::string signature(const std::string& line) {
    static const std::regex function(
        R"re(^\{"bx": (\d+), "ax": (\d+)(, "file": "([^"]*)")?, "out": \{"ax": (\d+), "cx": \d+, "dx": \d+, "carry": (\d)\}\}$)re");
    static const std::regex entry(R"re(^\{"entry": (\d+), "bx": (\d+), "ax": (\d+)\}$)re");
    static const std::regex word(
        R"re(^\{"own": "buffer_word", "buffer": (\d+), "offset": (\d+), "out": \{"ax": (\d+)\}\}$)re");
    static const std::regex own(R"re(^\{"own": "([a-z_]+)"\}$)re");
    std::smatch m;
    char hex[16];
    if (std::regex_match(line, m, function)) {
        const auto bx = static_cast<uint16_t>(std::stoi(m[1]));
        const char* name = sbsim::protocol::function_name(bx);
        std::snprintf(hex, sizeof hex, "%04X", bx);
        std::string s = name != nullptr ? name : hex;
        std::snprintf(hex, sizeof hex, " %04X", std::stoi(m[2]));
        s += hex;
        if (m[3].matched) s += " " + m[4].str();
        s += " -> " + m[5].str();
        if (m[6] == "1") s += " carry";
        return s;
    }
    if (std::regex_match(line, m, entry)) {
        const char* name =
            sbsim::protocol::entry_function_name(static_cast<uint16_t>(std::stoi(m[2])));
        return "entry " + m[1].str() + ": " + (name != nullptr ? name : m[2].str()) + " " +
               m[3].str();
    }
    if (std::regex_match(line, m, word)) {
        return "own buffer_word " + m[1].str() + " " + m[2].str() + " -> " + m[3].str();
    }
    if (std::regex_match(line, m, own)) return "own " + m[1].str();
    return "unreadable: " + line;
}

inline std::vector<std::string> signatures(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(signature(l));
    return out;
}

}  // namespace zbtest

namespace zbtest {

// Only what was asked: "fm_stop 0000", "entry 0: clock_divisor 11363", "own buffer_word 0 12".
inline std::vector<std::string> asked(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& s : signatures(lines)) out.push_back(s.substr(0, s.find(" -> ")));
    return out;
}

}  // namespace zbtest
