#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tools/music/tune.h"

namespace zb::music {

namespace {

struct Reader {
    std::string file;
    int line = 0;
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
    }
};

std::vector<std::string> words_of(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// key=value settings after a keyword.
std::map<std::string, int> settings_of(const Reader& r, const std::vector<std::string>& words,
                                       std::size_t from,
                                       std::map<std::string, std::string>* text = nullptr) {
    std::map<std::string, int> out;
    for (std::size_t i = from; i < words.size(); ++i) {
        auto eq = words[i].find('=');
        if (eq == std::string::npos) r.fail("expected name=value, got \"" + words[i] + "\"");
        std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
        if (text) (*text)[key] = value;
        try {
            out[key] = std::stoi(value);
        } catch (...) {
            if (!text) r.fail("\"" + value + "\" is not a number");
        }
    }
    return out;
}

int take(const Reader& r, std::map<std::string, int>& s, const std::string& key, int lo, int hi,
         int fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    int v = it->second;
    if (v < lo || v > hi) {
        r.fail(key + " must be " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    s.erase(it);
    return v;
}

void no_more(const Reader& r, const std::map<std::string, int>& s) {
    if (!s.empty()) r.fail("unknown setting \"" + s.begin()->first + "\"");
}

// One operator: the registers 0x20, 0x40, 0x60, 0x80 and 0xE0.
void read_operator(const Reader& r, const std::vector<std::string>& words, InstrumentRecord& rec,
                   int side) {
    auto s = settings_of(r, words, 1);
    int mult = take(r, s, "mult", 0, 15, 1);
    int tremolo = take(r, s, "tremolo", 0, 1, 0), vibrato = take(r, s, "vibrato", 0, 1, 0);
    int hold = take(r, s, "hold", 0, 1, 1), ksr = take(r, s, "ksr", 0, 1, 0);
    int ksl = take(r, s, "ksl", 0, 3, 0), level = take(r, s, "level", 0, 63, 0);
    int attack = take(r, s, "attack", 0, 15, 15), decay = take(r, s, "decay", 0, 15, 4);
    int sustain = take(r, s, "sustain", 0, 15, 4), release = take(r, s, "release", 0, 15, 6);
    int wave = take(r, s, "wave", 0, 3, 0);
    no_more(r, s);
    rec[0 + side] = uint8_t(tremolo << 7 | vibrato << 6 | hold << 5 | ksr << 4 | mult);
    rec[2 + side] = uint8_t(ksl << 6 | level);
    rec[4 + side] = uint8_t(attack << 4 | decay);
    rec[6 + side] = uint8_t(sustain << 4 | release);
    rec[8 + side] = uint8_t(wave);
}

int key_of(const Reader& r, const std::string& name) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') r.fail("bad note \"" + name + "\"");
    int key = steps[name[0] - 'a'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++key, ++i;
    else if (name[i] == 'b' && i + 1 < name.size())
        --key, ++i;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) {
        r.fail("bad note \"" + name + "\"");
    }
    int octave = std::stoi(name.substr(i));
    key += 12 * (octave + 1);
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

// Expands "( ... )*N" groups, innermost first.
std::string expand_repeats(const Reader& r, std::string s) {
    static const std::regex group(R"(\(([^()]*)\)\*(\d+))");
    std::smatch m;
    while (std::regex_search(s, m, group)) {
        std::string body;
        int n = std::stoi(m[2]);
        for (int i = 0; i < n; ++i) body += " " + m[1].str() + " ";
        s = m.prefix().str() + body + m.suffix().str();
    }
    if (s.find_first_of("()") != std::string::npos) r.fail("unmatched ( or ) or missing *N");
    return s;
}

// Notes of one part within a pattern.
struct Voice {
    uint32_t pos = 0;
    uint32_t duration = 0;
    std::vector<std::size_t> last;  // the notes a tie extends
};

}  // namespace

Tune read_tune(const std::string& text, const std::string& name) {
    Reader r{name};
    Tune tune;
    std::map<std::string, int> patch_index, part_index;
    std::map<std::string, std::pair<uint32_t, std::vector<Note>>> patterns;
    std::istringstream in(text);
    std::string raw;
    int section = 0;  // 0 top, 1 instrument, 2 pattern
    Patch* patch = nullptr;
    std::string pattern_name;
    uint32_t pattern_length = 0;
    std::vector<Note> pattern_notes;
    std::map<int, Voice> voices;
    auto bar = [&] { return uint32_t(4 * tune.ticks_per_quarter); };

    while (std::getline(in, raw)) {
        ++r.line;
        std::string s = without_comment(raw);
        auto w = words_of(s);
        if (w.empty()) continue;
        if (section == 1) {
            if (w[0] == "modulator" || w[0] == "carrier") {
                read_operator(r, w, patch->record, w[0] == "carrier" ? 1 : 0);
            } else if (w[0] == "end") {
                section = 0;
            } else {
                auto set = settings_of(r, w, 0);
                int fb = take(r, set, "feedback", 0, 7, 0), add = take(r, set, "additive", 0, 1, 0);
                no_more(r, set);
                patch->record[10] = uint8_t(fb << 1 | add);
            }
            continue;
        }
        if (section == 2) {
            if (w[0] == "end") {
                for (auto& [part, v] : voices) {
                    if (v.pos != pattern_length) {
                        r.fail("part " + tune.parts[part].name + " has " + std::to_string(v.pos) +
                               " ticks in pattern " + pattern_name + ", not " +
                               std::to_string(pattern_length));
                    }
                }
                patterns[pattern_name] = {pattern_length, pattern_notes};
                section = 0;
                continue;
            }
            auto it = part_index.find(w[0]);
            if (it == part_index.end()) r.fail("no part named \"" + w[0] + "\"");
            const Part& part = tune.parts[it->second];
            Voice& v = voices[it->second];
            std::string body = expand_repeats(r, s.substr(s.find(w[0]) + w[0].size()));
            if (part.is_drum) {
                uint32_t step = uint32_t(tune.ticks_per_quarter / 4);
                for (char c : body) {
                    if (c == ' ' || c == '\t') continue;
                    if (c == '|') {
                        if (v.pos % bar() != 0) r.fail("bar line in the middle of a bar");
                        continue;
                    }
                    if (c == 'x' || c == 'X') {
                        int vel = c == 'X' ? 127 : part.velocity;
                        pattern_notes.push_back({v.pos, step, it->second, part.fm_key, vel});
                    } else if (c != '.' && c != '-') {
                        r.fail(std::string("drum steps are x, X, . or -, not ") + c);
                    }
                    v.pos += step;
                }
                continue;
            }
            // Tokens: NOTE[:D] [N N]:D r:D -:D |, with ! for an accent.
            std::size_t i = 0;
            while (i < body.size()) {
                if (std::isspace(static_cast<unsigned char>(body[i]))) {
                    ++i;
                    continue;
                }
                std::size_t end = body[i] == '[' ? body.find(']', i) : i;
                if (end == std::string::npos) r.fail("[ without ]");
                end = body.find_first_of(" \t", end);
                std::string tok =
                    body.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? body.size() : end;
                if (tok == "|") {
                    if (v.pos % bar() != 0) r.fail("bar line in the middle of a bar");
                    continue;
                }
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
                    int d = 0;
                    try {
                        d = std::stoi(dur);
                    } catch (...) {
                        r.fail("bad duration in \"" + tok + "\"");
                    }
                    if (d <= 0 || (4 * tune.ticks_per_quarter) % d != 0) {
                        r.fail("duration 1/" + dur + " is not a whole number of ticks");
                    }
                    v.duration = uint32_t(4 * tune.ticks_per_quarter / d);
                    if (dotted) v.duration += v.duration / 2;
                }
                if (v.duration == 0) r.fail("the first note of a part needs a duration");
                if (what == "r") {
                    v.last.clear();
                } else if (what == "-") {
                    for (std::size_t n : v.last) pattern_notes[n].length += v.duration;
                } else {
                    std::vector<std::string> keys;
                    if (what.front() == '[' && what.back() == ']') {
                        keys = words_of(what.substr(1, what.size() - 2));
                    } else {
                        keys = {what};
                    }
                    v.last.clear();
                    for (const std::string& k : keys) {
                        int vel = std::min(127, part.velocity + (accent ? 20 : 0));
                        v.last.push_back(pattern_notes.size());
                        pattern_notes.push_back({v.pos, v.duration, it->second, key_of(r, k), vel});
                    }
                }
                v.pos += v.duration;
            }
            continue;
        }

        if (w[0] == "title") {
            tune.title = s.substr(s.find("title") + 6);
        } else if (w[0] == "tempo" || w[0] == "clock") {
            if (w.size() != 2) r.fail(w[0] + " takes one number");
            (w[0] == "tempo" ? tune.tempo : tune.clock) = std::stoi(w[1]);
            if (tune.tempo <= 0 || tune.clock <= 0 || (tune.clock * 60) % tune.tempo != 0) {
                r.fail("clock * 60 / tempo must be a whole number of ticks per quarter");
            }
            tune.ticks_per_quarter = tune.clock * 60 / tune.tempo;
        } else if (w[0] == "instrument") {
            if (w.size() < 2) r.fail("instrument needs a name");
            auto set = settings_of(r, w, 2);
            Patch p{w[1], {}, take(r, set, "gm", 1, 128, 1)};
            no_more(r, set);
            patch_index[p.name] = int(tune.patches.size());
            tune.patches.push_back(p);
            patch = &tune.patches.back();
            section = 1;
        } else if (w[0] == "part" || w[0] == "drum") {
            if (w.size() < 2) r.fail(w[0] + " needs a name");
            std::map<std::string, std::string> text_of;
            auto set = settings_of(r, w, 2, &text_of);
            Part p;
            p.name = w[1];
            auto ins = patch_index.find(text_of["instrument"]);
            if (ins == patch_index.end()) r.fail("no instrument \"" + text_of["instrument"] + "\"");
            p.patch = ins->second;
            set.erase("instrument");
            p.gate = take(r, set, "gate", 1, 100, w[0] == "drum" ? 100 : 90);
            p.velocity = take(r, set, "velocity", 1, 127, 100);
            if (w[0] == "part") {
                p.channel = take(r, set, "channel", 1, 11, 1) - 1;
            } else {
                static const std::map<std::string, Drum> kinds = {{"kick", Drum::kick},
                                                                  {"snare", Drum::snare},
                                                                  {"tom", Drum::tom},
                                                                  {"cymbal", Drum::cymbal},
                                                                  {"hihat", Drum::hihat}};
                auto k = kinds.find(text_of["kind"]);
                if (k == kinds.end()) r.fail("kind= must be kick, snare, tom, cymbal or hihat");
                set.erase("kind");
                p.is_drum = true;
                p.drum = k->second;
                p.channel = 11 + int(p.drum);
                p.fm_key = take(r, set, "key", 0, 127, 60);
                p.gm_key = take(r, set, "gm", 27, 87, 36);
            }
            no_more(r, set);
            part_index[p.name] = int(tune.parts.size());
            tune.parts.push_back(p);
        } else if (w[0] == "pattern") {
            if (w.size() < 2) r.fail("pattern needs a name");
            auto set = settings_of(r, w, 2);
            pattern_name = w[1];
            pattern_length = uint32_t(take(r, set, "bars", 1, 256, 4)) * bar();
            no_more(r, set);
            pattern_notes.clear();
            voices.clear();
            section = 2;
        } else if (w[0] == "song") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (w[i][0] == '@') {
                    tune.markers.push_back({tune.length, std::stoi(w[i].substr(1))});
                    continue;
                }
                auto p = patterns.find(w[i]);
                if (p == patterns.end()) r.fail("no pattern \"" + w[i] + "\"");
                for (Note n : p->second.second) {
                    n.start += tune.length;
                    tune.notes.push_back(n);
                }
                tune.length += p->second.first;
            }
        } else {
            r.fail("unknown keyword \"" + w[0] + "\"");
        }
    }
    if (section != 0) r.fail("missing end");
    if (tune.length == 0) r.fail("no song line");
    return tune;
}

}  // namespace zb::music
