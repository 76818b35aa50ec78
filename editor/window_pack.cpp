/*
 * Shows the levels of the pack file, reorders, renames and removes them, and puts the edited level
 * into the pack together with its proof. The view works on pack_contents_, whose items and levels
 * run in step with pack_titles_: pack_at_ is the index into all three. A key or a new name changes
 * a copy, change_pack() writes it, and the view is then read afresh from the file.
 */
#include "editor/editor_window.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/regular_file.h"
#include "editor/pack_file.h"
#include "editor/window_layout.h"
#include "game/platform/keyboard.h"
#include "game/platform/scan_codes.h"

namespace zb::editor {

using namespace layout;

// Also runs after each successful change. The file is read into a local first, so a failed read
// leaves the contents already shown.
void EditorWindow::open_pack_view() {
    std::string error;
    PackContents contents;
    if (!read_pack(pack_, contents, error)) {
        say("no pack view: " + error);
        return;
    }
    if (contents.items.empty()) {
        say(file_name(pack_) + " has no levels yet: Ctrl+P puts this one in");
        return;
    }
    pack_contents_ = std::move(contents);
    // A level's title is in its source, where the pack's folder still has it.
    pack_titles_.clear();
    const std::filesystem::path folder = std::filesystem::path(pack_).parent_path();
    for (const auto& level : pack_contents_.levels) {
        std::string title, text, why;
        LevelDocument d;
        const std::string source = (folder / (level.name + ".lvl")).string();
        if (files::read_regular_file(source, text, why) &&
            LevelDocument::parse(source, text, d, why))
            title = d.content().title;
        // An empty title is added when the source is missing or does not parse, or later titles
        // would slide to the wrong level.
        pack_titles_.push_back(title);
    }
    // The row is remembered between openings and may lie past the end of a shorter pack: 4 with 3
    // items becomes 2. The list is not empty here, so size() - 1 cannot wrap.
    pack_at_ = std::min(pack_at_, pack_contents_.items.size() - 1);
    pack_remove_armed_ = false;
    pack_view_ = true;
    dirty_ = true;
}

// The name in the pack's proof: a level saved into the pack again under its old name is
// another level then.
void EditorWindow::rename_pack_level(const std::string& name) {
    const auto& levels = pack_contents_.levels;
    const bool clash = std::any_of(levels.begin(), levels.end(),
                                   [&](const solver::PackLevel& l) { return l.name == name; });
    if (name.empty() || clash || name.find_first_of("\r\n") != std::string::npos) {
        say(name.empty() ? "not renamed: no name" : "not renamed: " + name + " is taken");
        return;
    }
    PackContents changed = pack_contents_;
    const std::string old = changed.levels[pack_at_].name;
    changed.levels[pack_at_].name = name;
    change_pack(std::move(changed), pack_at_, old + " is " + name + " now");
}

// Nothing in the window takes on the change until the file is written; on failure the contents and
// the row stay.
void EditorWindow::change_pack(PackContents changed, std::size_t at, const std::string& what) {
    say("playing the pack's proof through...");
    // Drawn at once, as write_pack() holds the window up until it returns.
    draw();
    std::string error;
    if (!write_pack(pack_, changed, error)) {
        say(file_name(pack_) + " unchanged: " + error);
        return;
    }
    pack_at_ = at;
    say(file_name(pack_) + ": " + what + "; its proof plays through");
    open_pack_view();
}

void EditorWindow::on_pack_key(const std::string& key) {
    // A first character of 0 marks a special key with its scan code in the second; key must not be
    // empty.
    const uint8_t scan = key[0] == 0 ? static_cast<uint8_t>(key[1]) : 0;
    const bool remove = scan == kScanDel;
    // Each key disarms, so a removal takes Del twice in a row.
    const bool armed = std::exchange(pack_remove_armed_, false);
    const std::size_t n = pack_contents_.items.size();
    const bool alt = pf_.keyboard().alt_held();
    const bool up = scan == kScanUp && pack_at_ > 0, down = scan == kScanDown && pack_at_ + 1 < n;
    if (!alt && up) {
        --pack_at_;
    } else if (!alt && down) {
        ++pack_at_;
    } else if (alt && (up || down)) {
        const std::size_t to = up ? pack_at_ - 1 : pack_at_ + 1;
        PackContents changed = pack_contents_;
        std::swap(changed.items[pack_at_], changed.items[to]);
        // Both lists are swapped alike, or a name would belong to another level's item.
        std::swap(changed.levels[pack_at_], changed.levels[to]);
        const std::string what =
            pack_contents_.levels[pack_at_].name + " is level " + std::to_string(to + 1);
        change_pack(std::move(changed), to, what);
    } else if (remove && n == 1) {
        say("the pack's last level stays: delete " + file_name(pack_) + " to start anew");
    } else if (remove && !armed) {
        pack_remove_armed_ = true;
    } else if (remove) {
        PackContents changed = pack_contents_;
        const std::string name = changed.levels[pack_at_].name;
        changed.items.erase(changed.items.begin() + std::ptrdiff_t(pack_at_));
        changed.levels.erase(changed.levels.begin() + std::ptrdiff_t(pack_at_));
        // The last row is now n - 2, which cannot wrap as n == 1 was refused above. Of 3 levels,
        // removing row 2 selects row 1, while removing row 0 stays at 0.
        change_pack(std::move(changed), std::min(pack_at_, n - 2), name + " removed");
    } else if (key[0] == 'n' || key[0] == 'N') {
        entry_ = Entry::PackName;
        entry_text_ = pack_contents_.levels[pack_at_].name;
    } else if (key[0] == 27 || scan == kScanF8) {
        pack_view_ = false;
    }
    dirty_ = true;
}

// Refusals that need no writing come first, then the level is saved, then the pack, then the
// level's own proof. If the pack refuses, the level stays saved all the same.
void EditorWindow::save_into_pack() {
    if (!session_.problems().empty()) {
        say("not into a pack: " + verdict_);
        return;
    }
    const std::string item = session_.document().item();
    // An edit that alters the item leaves the route proving another level, so a new one is needed.
    if (route_item_ != item) {
        say("not into a pack yet: it needs a proof - a route of F5, or a play of F9 that "
            "completes the level, kept with K");
        return;
    }
    namespace fs = std::filesystem;
    const fs::path level = session_.document().path();
    const std::string level_proof = proof_path(level.string());
    std::error_code ec;
    // Resolved, two spellings or links of one file compare equal, even where the file is not there
    // yet. On error the path is empty, so two failures count as the same file and refuse.
    const fs::path a = fs::weakly_canonical(level_proof, ec),
                   b = fs::weakly_canonical(proof_path(pack_), ec);
    if (a == b || level_proof == proof_path(pack_)) {
        say("not into a pack: the level's proof " + file_name(level_proof) +
            " would be the pack's own proof - save the level under another name (Ctrl+Shift+S) or "
            "give another pack (--pack)");
        return;
    }
    std::string error;
    if (!session_.save(error)) {
        say("not saved: " + error + " - the changes are still here");
        return;
    }
    forget_rescue();
    solver::Route route;
    for (uint8_t v : route_) {
        // The stored values become ports again; one that matches no direction is taken as Neutral.
        route.push_back(v == solver::port_value(solver::Port::Right)  ? solver::Port::Right
                        : v == solver::port_value(solver::Port::Left) ? solver::Port::Left
                        : v == solver::port_value(solver::Port::Up)   ? solver::Port::Up
                                                                      : solver::Port::Neutral);
    }
    int position = 0;
    bool replaced = false;
    say("playing the pack's proof through...");
    draw();
    const std::string name = pack_level_name(pack_, level.string());
    // Qualified, as the member of the same name hides the free function; position and replaced
    // come back from it for the messages below.
    if (!editor::save_into_pack(pack_, name, item, solver::steps_of(route), position, replaced,
                                error)) {
        say("not into a pack: " + error);
        return;
    }
    // The level's own proof only after the pack's, so the one can never be lost to the other.
    if (!write_file(level_proof,
                    solver::level_proof_text(route, "proof of " + level.filename().string() +
                                                        ", from the level's first frame"),
                    error)) {
        say("in " + file_name(pack_) + " as level " + std::to_string(position) +
            ", but its own proof is not saved: " + error);
        return;
    }
    say(std::string(replaced ? "replaced level " : "added as level ") + std::to_string(position) +
        " of " + file_name(pack_) + " (" + name + "), with its proof");
}

}  // namespace zb::editor
