#include "music/file_loading.h"

#include <unistd.h>

#include <cstring>

#include "common/regular_file.h"
#include "music/dos_names.h"
#include "music/report_error.h"

namespace music {

namespace {

// What each kind of music goes to in the driver; "other" is handled as MIDI.
struct KindRow {
    uint16_t load, play, availability_bit, buffer;
    int kind_word;  // for report_error: 0 "FM", non-zero "MIDI"
};
constexpr KindRow fm_row = {0x0100, 0x0101, fm_bit, 0, 0};
constexpr KindRow midi_row = {0x0500, 0x0501, midi_bit, 4, 1};

const KindRow& row_of(MusicKind kind) {
    return kind == MusicKind::fm ? fm_row : midi_row;
}

bool can_open(const std::string& name) {
    const int fd = open_dos_file(name);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

bool find_music_file(std::string& name) {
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

MusicKind music_file_kind(const std::string& name) {
    char head[4] = {};
    const int fd = open_dos_file(name);
    ssize_t got = 0;
    if (fd >= 0) {
        got = common::read_fully(fd, head, sizeof head);
        close(fd);
    }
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
    const KindRow& k = row_of(music_file_kind(name));
    if ((p.music_available & k.availability_bit) == 0) {
        report_error(p, m1004, k.kind_word);
        return;
    }
    if (p.sbsim.sbsim_call(0x0005, k.buffer).cx == 0) {
        report_error(p, m1005, k.kind_word);
        return;
    }
    // The driver never opens a name: the open file goes with the call.
    const int file = open_dos_file(name);
    const uint16_t answer = p.sbsim.load_call(k.load, name, file).ax;
    if (file >= 0) close(file);
    if (answer != 0) {
        report_error(p, answer == 27 ? m1008 : m1003);
        return;
    }
    p.sbsim.sbsim_call(k.play, 0);
    read_music_status(p);
}

void restart_music(Player& p) {
    const KindRow* chosen = nullptr;
    if (p.music_status == midi_bit) {
        chosen = &midi_row;
    } else if (p.music_status != 0) {
        chosen = &fm_row;
    } else if (p.music_available == midi_bit) {
        chosen = &midi_row;
    } else if (p.music_available == fm_bit) {
        chosen = &fm_row;
    } else if (p.sbsim.sbsim_call(0x0005, midi_row.buffer).cx != 0) {
        chosen = &midi_row;
    } else if (p.sbsim.sbsim_call(0x0005, fm_row.buffer).cx != 0) {
        chosen = &fm_row;
    }
    if (chosen != nullptr) {
        p.sbsim.sbsim_call(chosen->play, 0);
        read_music_status(p);
        if (p.music_status == 0) {
            p.sbsim.sbsim_call(chosen == &fm_row ? midi_row.play : fm_row.play, 0);
            read_music_status(p);
        }
    }
    if (p.music_status == 0) report_error(p, m1009);
}

}  // namespace music
