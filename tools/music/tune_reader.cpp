/*
 * Reads a tune's text line by line into notes with absolute tick positions. The open section
 * decides who handles a line: top-level statements, an instrument's settings, or a pattern's
 * notes. Patterns are collected with ticks counted from their own start, stored by name, and
 * copied into the song at the current song length when a song line names them. Names are looked up
 * as lines arrive, so instruments must precede their parts, parts their patterns, and patterns the
 * song line. The first error throws with file and line, and no partial tune is returned.
 */
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/music/tune.h"

namespace zb::music {

namespace {

// Limits that keep the arithmetic exact and every number inside the fields the CMF and MIDI
// files give it.
constexpr int max_clock = 65535;                 // a CMF header word
// 60,000,000 / 4 is 15,000,000 and fits below 16,777,216; a tempo of 3 would give 20,000,000.
constexpr int min_tempo = 4;                     // MIDI keeps 60,000,000 / tempo in 24 bits
// With the largest clock, clock * 60 is 3,932,100, which also stays well inside an int.
constexpr int max_tempo = max_clock * 60;        // a quarter note lasts at least one tick
constexpr int max_ticks_per_quarter = 32767;     // MIDI's division; its top bit means SMPTE
constexpr int max_marker = 127;                  // a controller value
constexpr int max_repeat = 8192;                 // more than 256 bars of 32nd notes can hold
constexpr uint32_t max_song_ticks = 0x0FFFFFFF;  // the largest delta time the files can write
// In characters, for the expansion of one group. Nested counts multiply, so the limit on a single
// count would not hold a line to a sensible size.
constexpr std::size_t max_expanded_line = 1u << 20;

// The place that messages refer to. TuneReader moves the line number on as it reads, and back to a
// section's first line when its "end" is missing.
struct Reader {
    std::string file;
    int line = 0;
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
    }
};

using Words = std::vector<std::string>;

// Splits at any white space, so the carriage return of a Windows line end does not stick to the
// last word.
Words words_of(const std::string& s) {
    std::istringstream in(s);
    Words out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole of `text` as a decimal integer; false for anything else. Numbers beyond long long
// come out as its limits, so that range checks refuse them as too large.
bool integer_of(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Comes before the range test because an overlong number is still consumed to its end, while
    // "12x" or a lone "-" is not.
    if (stop != end || text.empty()) return false;
    if (error == std::errc::result_out_of_range) {
        value = text[0] == '-' ? std::numeric_limits<long long>::min()
                               : std::numeric_limits<long long>::max();
        return true;
    }
    return error == std::errc();
}

// `what` (the name of the number, for the message) read from `text`, from lo to hi.
int number_of(const Reader& r, const std::string& what, const std::string& text, int lo, int hi) {
    long long v = 0;
    if (!integer_of(text, v)) r.fail(what + " must be a number, not \"" + text + "\"");
    if (v < lo || v > hi) {
        r.fail(what + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
               text);
    }
    return static_cast<int>(v);
}

// name=value settings after a keyword; the values are numbers except for the `text_keys`.
struct Settings {
    // Values are removed as they are taken, so what remains at the end is a setting nobody asked
    // for.
    std::map<std::string, long long> numbers;
    std::map<std::string, std::string> text;
};

// `from` skips the keyword and, where there is one, the name. When a setting is repeated on a
// line, the last value counts.
Settings settings_of(const Reader& r, const Words& words, std::size_t from,
                     const std::set<std::string>& text_keys = {}) {
    Settings out;
    for (std::size_t i = from; i < words.size(); ++i) {
        auto eq = words[i].find('=');
        if (eq == std::string::npos) r.fail("expected name=value, got \"" + words[i] + "\"");
        std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
        if (text_keys.contains(key)) {
            out.text[key] = value;
        } else if (!integer_of(value, out.numbers[key])) {
            r.fail(key + " must be a number, not \"" + value + "\"");
        }
    }
    return out;
}

// Removes the setting it returns, which is what lets no_more find unknown ones. The range test
// also makes the narrowing to int exact. The fallback is returned without a range test.
int take(const Reader& r, Settings& s, const std::string& key, int lo, int hi, int fallback) {
    auto it = s.numbers.find(key);
    if (it == s.numbers.end()) return fallback;
    long long v = it->second;
    if (v < lo || v > hi) {
        r.fail(key + " must be " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    s.numbers.erase(it);
    return static_cast<int>(v);
}

// Must follow the last take for the line; called earlier, it would refuse settings that are valid
// but not yet taken.
void no_more(const Reader& r, const Settings& s) {
    if (!s.numbers.empty()) r.fail("unknown setting \"" + s.numbers.begin()->first + "\"");
}

// One operator: its character, level, attack and decay, sustain and release, and waveform.
void read_operator(const Reader& r, const Words& words, InstrumentRecord& rec, int side) {
    auto s = settings_of(r, words, 1);
    int mult = take(r, s, "mult", 0, 15, 1);
    int tremolo = take(r, s, "tremolo", 0, 1, 0), vibrato = take(r, s, "vibrato", 0, 1, 0);
    int hold = take(r, s, "hold", 0, 1, 1), ksr = take(r, s, "ksr", 0, 1, 0);
    int ksl = take(r, s, "ksl", 0, 3, 0), level = take(r, s, "level", 0, 63, 0);
    int attack = take(r, s, "attack", 0, 15, 15), decay = take(r, s, "decay", 0, 15, 4);
    int sustain = take(r, s, "sustain", 0, 15, 4), release = take(r, s, "release", 0, 15, 6);
    int wave = take(r, s, "wave", 0, 3, 0);
    no_more(r, s);
    // The two operators are interleaved: side 0, the modulator, fills bytes 0, 2, 4, 6 and 8, and
    // side 1, the carrier, the odd ones up to 9. The ranges given to take keep the bit fields from
    // running into each other. With no settings the first three pairs hold 21, 00 and F4 in hex.
    // Level and sustain are attenuations on the chip, so 0 is the loudest.
    rec[0 + side] = uint8_t(tremolo << 7 | vibrato << 6 | hold << 5 | ksr << 4 | mult);
    rec[2 + side] = uint8_t(ksl << 6 | level);
    rec[4 + side] = uint8_t(attack << 4 | decay);
    rec[6 + side] = uint8_t(sustain << 4 | release);
    rec[8 + side] = uint8_t(wave);
}

// Gives the MIDI key, with c4 as 60: step 0 plus 12 * (4 + 1). A 'b' after the letter is a flat
// when something follows it, so bb3 is 11 - 1 + 48 = 58. The top is g9 at 127; g#9 is refused.
int key_of(const Reader& r, const std::string& name) {
    // Semitones above c, listed from a because the letter is the index.
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') r.fail("bad note \"" + name + "\"");
    int key = steps[name[0] - 'a'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++key, ++i;
    else if (name[i] == 'b' && i + 1 < name.size())
        --key, ++i;
    long long octave = 0;
    if (!integer_of(name.substr(i), octave) || octave < 0) r.fail("bad note \"" + name + "\"");
    // Tested before the multiplication, since a huge octave arrives as the limit of long long and
    // would not survive the cast to int.
    if (octave > 9) r.fail("note out of range: " + name);
    key += 12 * (static_cast<int>(octave) + 1);
    if (key < 0 || key > 127) r.fail("note out of range: " + name);
    return key;
}

// A comment starts with a # at the start of a line or after a blank; g#4 is a note.
std::string without_comment(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// The first "( ... )*N" group with no parenthesis inside: where it starts and ends, its body
// and its count; false when there is none. A scan, not std::regex, whose matching recurses
// once per character and overflows the stack on a long line.
bool find_innermost_group(const std::string& s, std::size_t& start, std::size_t& end,
                          std::string& body, std::string& count) {
    for (std::size_t open = s.find('('); open != std::string::npos; open = s.find('(', open + 1)) {
        // The next parenthesis of either kind tells whether this group is innermost: another '('
        // means a group starts inside it, and the search moves on to that one.
        const std::size_t close = s.find_first_of("()", open + 1);
        if (close == std::string::npos) return false;
        if (s[close] == '(' || close + 1 >= s.size() || s[close + 1] != '*') continue;
        std::size_t digits = close + 2;
        while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
        if (digits == close + 2) continue;
        // In "a (b c)*12 d" the start is 2 and the end 10, one past the last digit; the body is "b
        // c" and the count "12".
        start = open;
        end = digits;
        body = s.substr(open + 1, close - open - 1);
        count = s.substr(close + 2, digits - close - 2);
        return true;
    }
    return false;
}

// Expands "( ... )*N" groups, innermost first.
std::string expand_repeats(const Reader& r, std::string s) {
    std::size_t start = 0, end = 0;
    std::string group, count;
    // Each round replaces one pair of parentheses by text without any, so the loop comes to an
    // end, and an outer group finds its inner ones already written out.
    while (find_innermost_group(s, start, end, group, count)) {
        std::string body;
        int n = number_of(r, "a repeat count", count, 0, max_repeat);
        // Checked before the copies are built, so that a large count costs no memory. The 2 stands
        // for the blanks around each copy.
        if ((group.size() + 2) * std::size_t(n) > max_expanded_line) {
            r.fail("the repeats make the line longer than any pattern can be");
        }
        // Without the blanks the end of one copy would run into the next: "(c4:8 d4)*2" would
        // contain "d4c4:8". A count of 0 removes the group.
        for (int i = 0; i < n; ++i) body += " " + group + " ";
        s = s.substr(0, start) + body + s.substr(end);
    }
    // Also catches a closed group without a count, which the search passes over.
    if (s.find_first_of("()") != std::string::npos) r.fail("unmatched ( or ) or missing *N");
    return s;
}

// Notes of one part within a pattern.
struct Voice {
    // Ticks from the start of the pattern; the next note of the part begins here.
    uint32_t pos = 0;
    // Kept from token to token, so a note without its own duration takes the previous one. Zero
    // means that none has been given yet.
    uint32_t duration = 0;
    std::vector<std::size_t> last;  // the notes a tie extends
};

// Top-level statements, or the lines between an instrument or a pattern and its "end".
enum class Section { top, instrument, pattern };

// Good for a single read: the tune, the name tables and the line number start fresh with the
// object and are not reset.
class TuneReader {
  public:
    explicit TuneReader(const std::string& file) : r_{file} {}
    Tune read(const std::string& text);

  private:
    // Ticks in a bar of four quarters, 192 at the default timing. It follows the timing in force
    // at the call, and patterns already read are not rescaled, so tempo and clock lines belong
    // before the patterns.
    uint32_t bar() const { return uint32_t(4 * tune_.ticks_per_quarter); }

    void top_line(const std::string& line, const Words& w);
    void timing_line(const Words& w);
    void instrument_start(const Words& w);
    void part_line(const Words& w);
    void pattern_start(const Words& w);
    void song_line(const Words& w);

    void instrument_line(const Words& w);

    void pattern_line(const std::string& line, const Words& w);
    void drum_steps(const std::string& body, int part, Voice& v);
    void melodic_tokens(const std::string& body, int part, Voice& v);
    void melodic_token(std::string tok, int part, Voice& v);
    void pattern_end();

    Reader r_;
    Tune tune_;
    Section section_ = Section::top;
    int section_line_ = 0;  // where the open instrument or pattern began
    std::string section_name_;
    // Names to indexes in tune_.patches and tune_.parts. When a name is defined again it leads to
    // the newer entry, while parts made earlier keep the index of the old patch.
    std::map<std::string, int> patch_index_, part_index_;
    // Name to length in ticks and notes, whose starts count from the pattern's beginning.
    std::map<std::string, std::pair<uint32_t, std::vector<Note>>> patterns_;
    uint32_t pattern_length_ = 0;
    std::vector<Note> pattern_notes_;
    // Keyed by part index. An entry lasts for the whole pattern, so a part can go on over several
    // lines.
    std::map<int, Voice> voices_;
};

Tune TuneReader::read(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++r_.line;
        // Cut before anything looks at the line, so a title too ends at a # that follows a blank.
        std::string s = without_comment(raw);
        auto w = words_of(s);
        // The handlers rely on this when they read w[0].
        if (w.empty()) continue;
        switch (section_) {
            case Section::top:
                top_line(s, w);
                break;
            case Section::instrument:
                instrument_line(w);
                break;
            case Section::pattern:
                pattern_line(s, w);
                break;
        }
    }
    if (section_ != Section::top) {
        // Points the message at the line that opened the section instead of the last line of the
        // text.
        r_.line = section_line_;
        r_.fail((section_ == Section::instrument ? "instrument " : "pattern ") + section_name_ +
                " has no end");
    }
    // A song line with nothing but markers leaves the length at 0 too and is refused the same way.
    if (tune_.length == 0) r_.fail("no song line");
    return tune_;
}

void TuneReader::top_line(const std::string& line, const Words& w) {
    if (w[0] == "title") {
        // Taken from the line instead of the words, so that runs of blanks inside the title
        // survive.
        tune_.title = line.substr(line.find("title") + 5);
        if (!tune_.title.empty()) tune_.title.erase(0, 1);  // the blank after the keyword
    } else if (w[0] == "tempo" || w[0] == "clock") {
        timing_line(w);
    } else if (w[0] == "instrument") {
        instrument_start(w);
    } else if (w[0] == "part" || w[0] == "drum") {
        part_line(w);
    } else if (w[0] == "pattern") {
        pattern_start(w);
    } else if (w[0] == "song") {
        song_line(w);
    } else {
        r_.fail("unknown keyword \"" + w[0] + "\"");
    }
}

void TuneReader::timing_line(const Words& w) {
    if (w.size() != 2) r_.fail(w[0] + " takes one number");
    if (w[0] == "tempo") {
        tune_.tempo = number_of(r_, "tempo", w[1], min_tempo, max_tempo);
    } else {
        tune_.clock = number_of(r_, "clock", w[1], 1, max_clock);
    }
    // Checked after each timing line against the other value as it stands, so order can matter.
    // For clock 100 and tempo 100 the clock has to come first: 6000 / 120 is 50, then 6000 / 100
    // is 60. With tempo first, 5760 / 100 leaves a remainder and is refused.
    if ((tune_.clock * 60) % tune_.tempo != 0) {
        r_.fail("clock * 60 / tempo must be a whole number of ticks per quarter");
    }
    tune_.ticks_per_quarter = tune_.clock * 60 / tune_.tempo;
    if (tune_.ticks_per_quarter > max_ticks_per_quarter) {
        r_.fail("clock * 60 / tempo must be at most " + std::to_string(max_ticks_per_quarter) +
                " ticks per quarter");
    }
}

void TuneReader::instrument_start(const Words& w) {
    if (w.size() < 2) r_.fail("instrument needs a name");
    auto set = settings_of(r_, w, 2);
    Patch p{w[1], {}, take(r_, set, "gm", 1, 128, 1)};
    no_more(r_, set);
    patch_index_[p.name] = int(tune_.patches.size());
    // Added before its operators are known; the section's following lines fill in the record of
    // the last patch.
    tune_.patches.push_back(p);
    section_ = Section::instrument;
    section_line_ = r_.line;
    section_name_ = p.name;
}

void TuneReader::part_line(const Words& w) {
    if (w.size() < 2) r_.fail(w[0] + " needs a name");
    auto set = settings_of(r_, w, 2, {"instrument", "kind"});
    Part p;
    p.name = w[1];
    auto ins = patch_index_.find(set.text["instrument"]);
    if (ins == patch_index_.end()) r_.fail("no instrument \"" + set.text["instrument"] + "\"");
    p.patch = ins->second;
    // The default lets a part's notes end a little early, while drum hits keep their full length.
    p.gate = take(r_, set, "gate", 1, 100, w[0] == "drum" ? 100 : 90);
    p.velocity = take(r_, set, "velocity", 1, 127, 100);
    if (w[0] == "part") {
        // Sources count channels from 1, the tune from 0. Parts get 0 to 10, which keeps them
        // clear of the drums.
        p.channel = take(r_, set, "channel", 1, 11, 1) - 1;
    } else {
        static const std::map<std::string, Drum> kinds = {{"kick", Drum::kick},
                                                          {"snare", Drum::snare},
                                                          {"tom", Drum::tom},
                                                          {"cymbal", Drum::cymbal},
                                                          {"hihat", Drum::hihat}};
        auto k = kinds.find(set.text["kind"]);
        if (k == kinds.end()) r_.fail("kind= must be kick, snare, tom, cymbal or hihat");
        p.is_drum = true;
        p.drum = k->second;
        // Relies on the order of the Drum values: kick is 11 and hihat 15, counted from 0.
        p.channel = 11 + int(p.drum);
        p.fm_key = take(r_, set, "key", 0, 127, 60);
        p.gm_key = take(r_, set, "gm", 27, 87, 36);
    }
    no_more(r_, set);
    part_index_[p.name] = int(tune_.parts.size());
    tune_.parts.push_back(p);
}

void TuneReader::pattern_start(const Words& w) {
    if (w.size() < 2) r_.fail("pattern needs a name");
    auto set = settings_of(r_, w, 2);
    section_name_ = w[1];
    // Four bars at 48 ticks per quarter make 768 ticks. The length is fixed here and compared with
    // each part at the pattern's end.
    pattern_length_ = uint32_t(take(r_, set, "bars", 1, 256, 4)) * bar();
    no_more(r_, set);
    pattern_notes_.clear();
    // Makes each part start again at tick 0 and state a duration, whatever the previous pattern
    // ended with.
    voices_.clear();
    section_ = Section::pattern;
    section_line_ = r_.line;
}

void TuneReader::song_line(const Words& w) {
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i][0] == '@') {
            const int marker = number_of(r_, "a marker", w[i].substr(1), 0, max_marker);
            // A marker falls on the start of the pattern named after it, or on the song's end when
            // it comes last.
            tune_.markers.push_back({tune_.length, marker});
            continue;
        }
        auto p = patterns_.find(w[i]);
        if (p == patterns_.end()) r_.fail("no pattern \"" + w[i] + "\"");
        // Written as a subtraction because the sum might wrap; the length itself stays within the
        // limit, so the difference cannot.
        if (p->second.first > max_song_ticks - tune_.length) {
            r_.fail("the song is longer than " + std::to_string(max_song_ticks) + " ticks");
        }
        // Works on a copy, since a pattern may be played more than once: in a 768-tick pattern
        // used twice from the start, a note at 24 lands on 24 and 792. Further song lines append
        // in the same way.
        for (Note n : p->second.second) {
            n.start += tune_.length;
            tune_.notes.push_back(n);
        }
        tune_.length += p->second.first;
    }
}

void TuneReader::instrument_line(const Words& w) {
    InstrumentRecord& record = tune_.patches.back().record;
    if (w[0] == "modulator" || w[0] == "carrier") {
        read_operator(r_, w, record, w[0] == "carrier" ? 1 : 0);
    } else if (w[0] == "end") {
        section_ = Section::top;
    } else {
        // Reads from word 0 because these lines have no keyword. A setting left out becomes 0, so
        // feedback and additive have to share one line; a second line would overwrite the first.
        auto set = settings_of(r_, w, 0);
        int fb = take(r_, set, "feedback", 0, 7, 0), add = take(r_, set, "additive", 0, 1, 0);
        no_more(r_, set);
        // Feedback sits above the additive bit: feedback=3 additive=1 gives 7.
        record[10] = uint8_t(fb << 1 | add);
    }
}

void TuneReader::pattern_line(const std::string& line, const Words& w) {
    // Tested before the part names, so a part called "end" could not be written in a pattern.
    if (w[0] == "end") {
        pattern_end();
        return;
    }
    auto it = part_index_.find(w[0]);
    if (it == part_index_.end()) r_.fail("no part named \"" + w[0] + "\"");
    // What follows the name is handed on as raw text, because the blanks in it separate melodic
    // tokens and may stand inside chords.
    std::string body = expand_repeats(r_, line.substr(line.find(w[0]) + w[0].size()));
    if (tune_.parts[it->second].is_drum) {
        drum_steps(body, it->second, voices_[it->second]);
    } else {
        melodic_tokens(body, it->second, voices_[it->second]);
    }
}

void TuneReader::drum_steps(const std::string& body, int part, Voice& v) {
    const Part& p = tune_.parts[part];
    // A sixteenth note, 12 ticks at 48 per quarter. The ticks per quarter have to be a multiple of
    // four for sixteen steps to fill a bar.
    const uint32_t step = uint32_t(tune_.ticks_per_quarter / 4);
    for (char c : body) {
        if (c == ' ' || c == '\t') continue;
        if (c == '|') {
            // Bar lines take no time; they check that the part stands on a multiple of the bar
            // length.
            if (v.pos % bar() != 0) r_.fail("bar line in the middle of a bar");
            continue;
        }
        if (c == 'x' || c == 'X') {
            int vel = c == 'X' ? 127 : p.velocity;
            // The key is the one for the FM chip. Accented hits have velocity 127 whatever the
            // part's own velocity is.
            pattern_notes_.push_back({v.pos, step, part, p.fm_key, vel});
        } else if (c != '.' && c != '-') {
            r_.fail(std::string("drum steps are x, X, . or -, not ") + c);
        }
        v.pos += step;
    }
}

// Tokens: NOTE[:D] [N N]:D r:D -:D |, with ! for an accent.
void TuneReader::melodic_tokens(const std::string& body, int part, Voice& v) {
    std::size_t i = 0;
    while (i < body.size()) {
        if (std::isspace(static_cast<unsigned char>(body[i]))) {
            ++i;
            continue;
        }
        // Blanks are allowed inside a chord, so the search for the token's end starts at its
        // closing bracket: "[c4 e4]:4" stays one token.
        std::size_t end = body[i] == '[' ? body.find(']', i) : i;
        if (end == std::string::npos) r_.fail("[ without ]");
        end = body.find_first_of(" \t", end);
        std::string tok = body.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? body.size() : end;
        if (tok == "|") {
            if (v.pos % bar() != 0) r_.fail("bar line in the middle of a bar");
            continue;
        }
        melodic_token(tok, part, v);
    }
}

void TuneReader::melodic_token(std::string tok, int part, Voice& v) {
    const Part& p = tune_.parts[part];
    // Taken off first, so the accent comes last in a token, after the duration, as in c4:8!.
    bool accent = !tok.empty() && tok.back() == '!';
    if (accent) tok.pop_back();
    std::string what = tok, dur;
    if (auto colon = tok.rfind(':'); colon != std::string::npos) {
        what = tok.substr(0, colon);
        dur = tok.substr(colon + 1);
    }
    if (!dur.empty()) {
        bool dotted = dur.back() == '.';
        if (dotted) dur.pop_back();
        long long d = 0;
        if (!integer_of(dur, d)) r_.fail("bad duration in \"" + tok + "\"");
        // The number is a fraction of a whole note: at 48 ticks per quarter, 8 gives 192 / 8 = 24
        // ticks and 12 gives 16, while 5 does not divide evenly. Testing for zero first keeps the
        // remainder from dividing by it.
        if (d <= 0 || (4 * tune_.ticks_per_quarter) % d != 0) {
            r_.fail("duration 1/" + dur + " is not a whole number of ticks");
        }
        v.duration = uint32_t(4 * tune_.ticks_per_quarter / d);
        // A dotted eighth is 24 + 12 = 36 ticks; half of an odd length is rounded down.
        if (dotted) v.duration += v.duration / 2;
    }
    if (v.duration == 0) r_.fail("the first note of a part needs a duration");
    if (what.empty()) r_.fail("bad note \"" + tok + "\"");
    if (what == "r") {
        // Forgets the notes before the rest, so a tie after it lengthens nothing and just lets
        // time pass.
        v.last.clear();
    } else if (what == "-") {
        // "c4:4 -:8" makes one note of 48 + 24 = 72 ticks. Further ties add to the same notes, and
        // after a chord all of its notes grow.
        for (std::size_t n : v.last) pattern_notes_[n].length += v.duration;
    } else {
        Words keys;
        if (what.front() == '[' && what.back() == ']') {
            keys = words_of(what.substr(1, what.size() - 2));
        } else {
            keys = {what};
        }
        v.last.clear();
        for (const std::string& k : keys) {
            // An accent lifts 100 to 120; from 107 on the result stays at 127, the highest MIDI
            // velocity.
            int vel = std::min(127, p.velocity + (accent ? 20 : 0));
            // The size before the append is the new note's index. Indexes stay valid while the
            // vector grows, which pointers would not.
            v.last.push_back(pattern_notes_.size());
            pattern_notes_.push_back({v.pos, v.duration, part, key_of(r_, k), vel});
        }
    }
    // Advances once per token, so the notes of a chord share their start.
    v.pos += v.duration;
}

void TuneReader::pattern_end() {
    // Parts with a line in this pattern must fill it exactly, since the song places the next
    // pattern by the declared length. Parts without a line are silent here and pass.
    for (auto& [part, v] : voices_) {
        if (v.pos != pattern_length_) {
            r_.fail("part " + tune_.parts[part].name + " has " + std::to_string(v.pos) +
                    " ticks in pattern " + section_name_ + ", not " +
                    std::to_string(pattern_length_));
        }
    }
    // A repeated name replaces the pattern for later song lines; notes already copied into the
    // song stay as they are.
    patterns_[section_name_] = {pattern_length_, pattern_notes_};
    section_ = Section::top;
}

}  // namespace

Tune read_tune(const std::string& text, const std::string& name) {
    return TuneReader(name).read(text);
}

}  // namespace zb::music
