/*
 * Turns argument strings into calls of command functions. run_options connects to the driver and
 * reads its status, then takes the arguments one at a time: parse_option looks the keyword up in
 * the table, and run_option checks the row against the current music status before it calls the
 * command. The options share one Player, so what one of them sets, such as debug_on, affects only
 * those after it.
 */
#include "music/run_options.h"

#include "music/file_loading.h"
#include "music/playback.h"
#include "music/report_error.h"

namespace music {

namespace {

constexpr std::size_t max_option_length = 49;  // characters after the slash
constexpr uint16_t both = fm_bit | midi_bit;

void set_debug(Player& p, const std::string&) {
    p.debug_on = true;
}

// Searched in this order.
constexpr OptionRow option_table[] = {
    {"Q", both, nullptr},
    {"DEBUG", both, set_debug},
    {"PLAY", both, start_music},
    {"START", both, start_music},
    {"STOP", both, stop_music},
    {"PAUSE", both, pause_music},
    {"CONTINUE", both, continue_music},
    {"WAIT", fm_bit, wait_for_marker},
    {"TEMPO", fm_bit, set_tempo},
    {"TRANSPOSE", fm_bit, transpose_music},
    {"REPEAT", fm_bit, set_repeat},
    {"MIDIFMT", midi_bit, set_midi_format},
};

std::string capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void run_option(Player& p, const Option& option) {
    // A status of 0 lets every command through. With only fm_bit set, MIDIFMT shares no bit with
    // the status and is refused with M1006 naming FM.
    if (p.music_status != 0 && (p.music_status & option.row->allowed_for) == 0) {
        report_error(p, m1006, (p.music_status & fm_bit) == 0 ? 1 : 0);
        return;
    }
    if (option.row->command != nullptr) option.row->command(p, option.value);
}

}  // namespace

bool parse_option(const std::string& argument, Option& option) {
    const std::string text = capitals(argument);
    if (text.empty() || text[0] != '/') return false;
    // Keyword, colon and value share the 49 characters; the rest is dropped silently. "/tempo:120"
    // gives the keyword "TEMPO" and the value "120". Only the first colon splits, so later ones
    // stay in the value.
    const std::string taken = text.substr(1, max_option_length);
    const auto colon = taken.find(':');
    const std::string keyword = colon == std::string::npos ? taken : taken.substr(0, colon);
    for (const OptionRow& row : option_table) {
        if (keyword == row.keyword) {
            // Points into the constant table, so the pointer stays valid after parsing.
            option.row = &row;
            option.value = colon == std::string::npos ? "" : taken.substr(colon + 1);
            return true;
        }
    }
    return false;
}

std::vector<std::string> command_words(std::string_view tail) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : tail) {
        if (c != ' ' && c != '\0') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is emptied before the next word.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool run_options(const std::vector<std::string>& arguments, sbsim::protocol::Transport& driver,
                 const RunSetting& setting) {
    SbsimLink sbsim(driver);
    if (!sbsim.find_sbsim()) return false;
    Player p{.sbsim = sbsim, .out = setting.out, .can_wait = setting.can_wait};
    // A DriverGone thrown inside a command also ends up here, which skips the remaining options.
    try {
        p.music_available = sbsim.sbsim_call(sbsim::protocol::Function::music_available, 0).ax &
                            sbsim::protocol::music_bits;
        read_music_status(p);
        for (const std::string& argument : arguments) {
            Option option{};
            if (parse_option(argument, option)) run_option(p, option);
        }
    } catch (const DriverGone&) {
        // As with no driver at all: the run ends without a word.
        return false;
    }
    return true;
}

}  // namespace music
