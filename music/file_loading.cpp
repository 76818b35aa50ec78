/*
 * Finds a music file, tells its kind from its first bytes, and has the driver load and play it.
 * start_music goes through these steps in order and stops with a report at the first that fails,
 * so nothing is loaded for a kind that is unavailable or has no buffer. With an empty value it
 * hands over to restart_music, which starts music without loading a file. Both read the status
 * afresh after a play call, since that call's own answer is not looked at.
 */
#include "music/file_loading.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "common/data_path.h"
#include "common/regular_file.h"
#include "music/dos_names.h"
#include "music/report_error.h"

namespace music {

namespace {

using sbsim::protocol::KindFunctions;

// What each kind of music goes to in the driver; "other" is handled as MIDI.
struct KindRow {
    const KindFunctions& driver;
    int kind_word;  // for report_error: 0 "FM", non-zero "MIDI"
};
constexpr KindRow fm_row = {sbsim::protocol::fm_functions, 0};
constexpr KindRow midi_row = {sbsim::protocol::midi_functions, 1};

const KindRow& row_of(MusicKind kind) {
    return kind == MusicKind::fm ? fm_row : midi_row;
}

// Tries a real open instead of a mere existence test, so a folder does not count as found; the
// descriptor is closed again at once.
bool can_open(const std::string& name) {
    const int fd = open_dos_file(name);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Changes `name` only on success. "SONG" is tried as SONG.MID, SONG.CMF and SONG. The dot is
// looked for after the last backslash, so "OLD.SET\SONG" still gets the extensions.
bool find_in_place(std::string& name) {
    const auto cut = name.rfind('\\');
    const std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    if (base.find('.') != std::string::npos) return can_open(name);
    for (const char* extension : {".MID", ".CMF", ""}) {
        if (can_open(name + extension)) {
            name += extension;
            return true;
        }
    }
    return false;
}

}  // namespace

bool find_music_file(std::string& name) {
    if (find_in_place(name)) return true;
    // A name that starts at the root means one place only, so the data folders are not searched
    // for it.
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    // Not here: the game's data folders, which the game hands on, then the installation's.
    std::vector<std::string> folders = zb::inherited_data_folders();
    for (const std::string& folder : zb::data_folders("")) folders.push_back(folder);
    for (const std::string& folder : folders) {
        // Each folder works on its own copy, because `name` must stay as given when nothing is
        // found.
        std::string candidate = folder + "/" + name;
        if (find_in_place(candidate)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

MusicKind music_file_kind(const std::string& name) {
    char head[4] = {};
    const int fd = open_dos_file(name);
    ssize_t got = 0;
    if (fd >= 0) {
        got = zb::files::read_fully(fd, head, sizeof head);
        close(fd);
    }
    // A file shorter than four bytes, or one that did not open, fails both tests and counts as
    // other.
    if (got == 4 && std::memcmp(head, "CTMF", 4) == 0) return MusicKind::fm;
    if (got == 4 && std::memcmp(head, "MThd", 4) == 0) return MusicKind::midi;
    return MusicKind::other;
}

void start_music(Player& p, const std::string& value) {
    if (value.empty()) {
        restart_music(p);
        return;
    }
    std::string name = value;
    if (!find_music_file(name)) {
        report_error(p, m1002);
        return;
    }
    // From here on `name` is the full name that opened, with its folder and extension.
    const KindRow& k = row_of(music_file_kind(name));
    if ((p.music_available & k.driver.bit) == 0) {
        report_error(p, m1004, k.kind_word);
        return;
    }
    if (p.sbsim.sbsim_call(Function::music_buffer, k.driver.buffer).cx == 0) {
        report_error(p, m1005, k.kind_word);
        return;
    }
    // The driver never opens a name: the open file goes with the call.
    const int file = open_dos_file(name);
    const uint16_t answer = p.sbsim.load_call(k.driver.load, name, file).ax;
    // The descriptor belongs to this function and is closed whatever the driver answered, before
    // any error return.
    if (file >= 0) close(file);
    if (answer != sbsim::protocol::load_done) {
        report_error(p, answer == sbsim::protocol::load_already_active ? m1008 : m1003);
        return;
    }
    p.sbsim.sbsim_call(k.driver.play, 0);
    read_music_status(p);
}

// Chooses a kind by falling certainty: the one the status shows, then the only one available, then
// the first whose buffer call answers non-zero, MIDI before FM.
void restart_music(Player& p) {
    const KindRow* chosen = nullptr;
    if (p.music_status == midi_bit) {
        chosen = &midi_row;
    } else if (p.music_status != 0) {
        // Any other non-zero status, even one with both bits set, goes to FM.
        chosen = &fm_row;
    } else if (p.music_available == midi_bit) {
        chosen = &midi_row;
    } else if (p.music_available == fm_bit) {
        chosen = &fm_row;
    } else if (p.sbsim.sbsim_call(Function::music_buffer, midi_row.driver.buffer).cx != 0) {
        chosen = &midi_row;
    } else if (p.sbsim.sbsim_call(Function::music_buffer, fm_row.driver.buffer).cx != 0) {
        chosen = &fm_row;
    }
    if (chosen != nullptr) {
        p.sbsim.sbsim_call(chosen->driver.play, 0);
        read_music_status(p);
        // The choice may have been wrong, so the other kind gets one try before the error is
        // reported.
        if (p.music_status == 0) {
            p.sbsim.sbsim_call(chosen == &fm_row ? midi_row.driver.play : fm_row.driver.play, 0);
            read_music_status(p);
        }
    }
    // Also reached when no kind was chosen, as the status is then still 0.
    if (p.music_status == 0) report_error(p, m1009);
}

}  // namespace music
