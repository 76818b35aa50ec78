/*
 * Reads key scripts into a list of events sorted by tick, and writes key records in the same line
 * format, so a record can serve as a script. Loading reads the whole file and leaves the rest to
 * the parser, which stops at the first bad line.
 */
#include "game/platform/key_script.h"

#include <algorithm>
#include <charconv>

#include "common/regular_file.h"

namespace zb {
namespace {

// The words are views into the script's text and valid only as long as it is. A carriage return
// counts as a blank, so CRLF line ends are accepted.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

bool parse_key_script(std::string_view text, std::vector<KeyEvent>& events, std::string& error) {
    // After a failure the list may hold the events of earlier lines, so it is usable only when
    // true is returned.
    events.clear();
    int line_number = 0;
    while (!text.empty()) {
        // Counted before comments and blank lines are skipped, so errors give the line's true
        // position in the file.
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = line.substr(0, line.find('#'));
        const auto words = words_of(line);
        if (words.empty()) continue;
        auto bad = [&](const std::string& what) {
            error = std::to_string(line_number) + ": " + what;
            return false;
        };
        if (words.size() != 3) return bad("expected TICK down|up|tap KEY");
        int64_t tick = -1;
        const auto [ptr, ec] =
            std::from_chars(words[0].data(), words[0].data() + words[0].size(), tick);
        // Tested first, so that a number too large for 64 bits gets this message and not the one
        // for a malformed tick.
        if (ec == std::errc::result_out_of_range || (ec == std::errc{} && tick > kLastScriptTick))
            return bad("tick " + std::string(words[0]) +
                       " is past the last one a script may use, " +
                       std::to_string(kLastScriptTick));
        // The whole word must be a number: "7x" parses as 7 but stops before the x.
        if (ec != std::errc{} || ptr != words[0].data() + words[0].size() || tick < 0)
            return bad("bad tick '" + std::string(words[0]) + "'");
        const KeyInfo* key = find_key(words[2]);
        if (!key) return bad("unknown key '" + std::string(words[2]) + "'");
        if (words[1] == "down") {
            events.push_back({tick, true, key});
        } else if (words[1] == "up") {
            events.push_back({tick, false, key});
        } else if (words[1] == "tap") {
            events.push_back({tick, true, key});
            // A tap at tick 10 goes down at 10 and up at 11, so the list can be out of order until
            // it is sorted.
            events.push_back({tick + 1, false, key});
        } else {
            return bad("unknown action '" + std::string(words[1]) + "'");
        }
    }
    // Stable, so events of one tick keep the order of the script: a tap at 10 followed by a down
    // of the same key at 11 still releases the key before pressing it again.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.tick < b.tick; });
    return true;
}

bool load_key_script(const std::string& path, std::vector<KeyEvent>& events, std::string& error) {
    std::string text, why;
    if (!files::read_regular_file(path, text, why)) {
        error = "cannot read key script " + path + ": " + why;
        return false;
    }
    if (!parse_key_script(text, events, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool KeyRecorder::open(const std::string& path) {
    out_.open(path, std::ios::trunc);
    // The heading starts with #, so the parser skips it on replay.
    if (out_) out_ << "# zabrik key record: TICK down|up KEY\n";
    return bool(out_);
}

void KeyRecorder::note(int64_t tick, bool down, const KeyInfo& key) {
    // Without an open record this does nothing, so callers need not ask whether one is kept.
    if (out_.is_open()) out_ << tick << (down ? " down " : " up ") << key.name << '\n';
}

void KeyRecorder::close() {
    if (out_.is_open()) out_.close();
}

}  // namespace zb
