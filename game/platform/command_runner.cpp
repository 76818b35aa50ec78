// run_command: the command line split at blanks and handed to a program directly, never to a
// shell, so no text handed to it can run anything else. Its standard output appears at the
// text cursor.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "game/platform/failure.h"
#include "game/platform/platform.h"
#include "game/platform/platform_state.h"
#include "game/platform/program_runner.h"
#include "game/platform/trace_json.h"

namespace zb {
namespace {

// Counted over the whole line, blanks included and before any splitting: 124 characters pass, 125
// fail.
constexpr std::size_t kLongestCommand = 124;

// A run of spaces or tabs is one separator, and quotes have no special meaning: a "b c" gives the
// three words a, "b and c".
std::vector<std::string> split_at_blanks(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // The word is empty only when trailing blanks reached the end of the line.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

void Platform::run_command(std::string_view command) {
    PlatformState& s = *state_;
    if (std::ostream* trace = s.setup.trace) {
        *trace << "{\"tick\":" << clock_step() << ",\"phase\":\"command\",\"command\":";
        write_json_string(*trace, command);
        *trace << "}\n";
    }
    if (command.size() > kLongestCommand)
        fail("run_command: command of " + std::to_string(command.size()) + " characters");
    const std::vector<std::string> words = split_at_blanks(command);
    if (words.empty()) return;
    const std::optional<std::string> printed = run_program(words, s.setup);
    if (!printed) {
        // Like a command interpreter that knows no such command: the game goes on.
        if (s.setup.verbose) std::cerr << "zabrik: no program " << words[0] << " to run\n";
        return;
    }
    std::size_t start = 0;
    while (start < printed->size()) {
        std::size_t end = printed->find('\n', start);
        if (end == std::string::npos) end = printed->size();
        std::string line = printed->substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        print_text(line);
        start = end + 1;
    }
}

}  // namespace zb
