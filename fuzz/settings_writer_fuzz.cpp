// The settings writer with an oracle: after a change the file reads back, with the same
// parser, to the value written and every other key as it was, and its comments are still
// there; a file the reader refuses, or a change the writer refuses, leaves the file as it was.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "common/settings_file.h"
#include "fuzz_support.h"

namespace {

const char* const kValues[] = {"true", "960", "[960, 720]", "\"sharp\"", "-3", "\"\\u00e9\""};
const char* const kNames[] = {"window", "output", "volume", "size", "a.b", "\"q\""};

std::string read_back(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> comment_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(" \t") != std::string::npos &&
            line[line.find_first_not_of(" \t")] == '#')
            out.push_back(line);
    return out;
}

// The section and key to change: one the file has, or one it may not have.
std::pair<std::string, std::string> pick(const toml::table& table, uint8_t choice) {
    std::vector<std::pair<std::string, std::string>> there;
    for (auto&& [section, node] : table)
        if (const toml::table* t = node.as_table())
            for (auto&& [key, value] : *t)
                there.push_back({std::string(section), std::string(key)});
    if (!there.empty() && (choice & 1)) return there[(choice >> 1) % there.size()];
    return {kNames[(choice >> 1) % 2], kNames[(choice >> 4) % 6]};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zbfuzz::enter_private_folder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[size - 1], value_choice = size > 1 ? data[size - 2] : 0;
    const std::string before(zbfuzz::text(data, size - 1));
    const std::string path = "s.toml";
    zbfuzz::write_file(path, before);
    std::ostringstream warnings;
    zb::SettingsFile file(path, "fuzz", warnings);
    file.load("");
    const auto [section, key] = pick(file.root(), choice);
    const std::string value = kValues[value_choice % 6];
    file.set(section, key, value);
    std::string error;
    const bool saved = file.save(error);
    const std::string after = read_back(path);
    if (!file.readable() || !saved) {
        if (saved || after != before || error.empty()) std::abort();
        return 0;
    }
    // The reader took it: what was written reads back as it was meant.
    toml::table expected = file.root();
    const toml::table was_value = toml::parse("v = " + value);
    if (!expected.contains(section)) expected.insert(section, toml::table{});
    expected[section].as_table()->insert_or_assign(key, *was_value.get("v"));
    toml::table now;
    try {
        now = toml::parse(after);
    } catch (const toml::parse_error&) {
        std::abort();
    }
    if (now != expected) std::abort();
    // Comment lines stay, in their order.
    const std::vector<std::string> comments = comment_lines(before), kept = comment_lines(after);
    std::size_t next = 0;
    for (const std::string& line : kept)
        if (next < comments.size() && line == comments[next]) ++next;
    if (next != comments.size()) std::abort();
    unlink(path.c_str());
    return 0;
}
