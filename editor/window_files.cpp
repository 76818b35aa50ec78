/*
 * Keeps the edited level's unsaved work from getting lost while it is saved, swapped for another
 * level or left. The autosave writes a rescue copy and restore() takes one back; both note its
 * path in rescue_written_, and a successful save() or save_as() removes that copy through
 * forget_rescue(). Opening a recent level goes through leave(), which lets changes go only once
 * they are kept in a file.
 */
#include "editor/editor_window.h"

#include <cstdio>
#include <filesystem>

#include "common/regular_file.h"
#include "editor/recent_files.h"
#include "editor/unsaved_work.h"
#include "editor/window_layout.h"

namespace zb::editor {

using namespace layout;

namespace {

constexpr double kQuitSeconds = 3;       // a first F10 with unsaved changes asks this long
constexpr double kAutosaveSeconds = 60;  // unsaved changes are kept this often

}  // namespace

// The copy is read and parsed into a local document first, so a failure leaves the session as it
// was and the offer open for another try.
void EditorWindow::restore() {
    const std::string rescue = rescue_path(session_.document().path());
    std::string text, error;
    LevelDocument kept;
    if (!rescue_offered_) {
        say("nothing to take back: no unsaved changes of an earlier run");
    } else if (!files::read_regular_file(rescue, text, error) ||
               !LevelDocument::parse(rescue, text, kept, error)) {
        say("not taken back: " + error);
    } else {
        session_.restore(std::move(kept));
        rescue_offered_ = false;
        rescue_written_ = rescue;  // saving makes it needless
        after_change();
        say("the changes of " + file_name(rescue) + " are back, unsaved: Ctrl+S saves them");
    }
}

// Every minute with unsaved changes they are kept, so that not even a crash loses them.
void EditorWindow::autosave() {
    const double now = pf_.timer_seconds();
    // The timer starts over, and without this the difference would stay negative until it passed
    // the old mark. Kept at 86390 and now 5, the mark becomes 5 and the next autosave is due at
    // 65.
    if (now < autosaved_at_) autosaved_at_ = now;  // midnight
    if (now - autosaved_at_ < kAutosaveSeconds) return;
    // Moved on before the checks, so a failed write is tried again after a minute and not at each
    // call.
    autosaved_at_ = now;
    if (!session_.modified() || session_.document().content() == autosaved_) return;
    std::string where, error;
    if (keep_unsaved_work(session_, where, error)) {
        autosaved_ = session_.document().content();
        rescue_written_ = where;
        said_ << "zabrik-edit: autosave: unsaved changes kept in " << where << std::endl;
    } else {
        say("autosave failed: " + error);
    }
}

// Saved: the copy the autosave kept is needless.
void EditorWindow::forget_rescue() {
    // Empty unless this run autosaved or restored a copy: one that an earlier run left and nobody
    // took back stays on disk, still on offer.
    if (rescue_written_.empty()) return;
    std::remove(rescue_written_.c_str());
    rescue_written_.clear();
    rescue_offered_ = false;
}

void EditorWindow::save() {
    std::string error;
    if (!session_.save(error)) {
        say("not saved: " + error + " - the changes are still here; Ctrl+Shift+S saves elsewhere");
        return;
    }
    forget_rescue();
    const auto n = session_.problems().size();
    say("saved " + file_name(session_.document().path()) +
        (n ? " as a draft (" + std::to_string(n) + " problems)" : ""));
}

void EditorWindow::save_as(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) {
        say("not saved: no file name");
        return;
    }
    const fs::path current(session_.document().path());
    fs::path target = fs::path(name).is_absolute() ? fs::path(name) : current.parent_path() / name;
    if (!target.has_extension()) target += ".lvl";
    // Done on the text alone, so that levels/x/../a.lvl equals the current levels/a.lvl and is not
    // asked about.
    target = target.lexically_normal();
    std::error_code ec;
    // A path that cannot be looked up counts as taken, so it is asked about too, with the system's
    // reason.
    const bool there = fs::exists(target, ec) || ec;
    if (there && target != current && !entry_confirm_) {
        // Asked once; Enter again writes over it.
        entry_ = Entry::SaveAs;
        entry_confirm_ = true;
        say(target.string() + (ec ? ": " + ec.message() : " is there") +
            ": Enter again replaces it, Esc keeps it");
        return;
    }
    entry_confirm_ = false;
    std::string error;
    if (!session_.save_as(target.string(), error)) {
        say("not saved: " + error + " - the changes are still here");
        return;
    }
    forget_rescue();
    if (!note_recent_file(target.string(), error)) said_ << "zabrik-edit: " << error << '\n';
    const auto n = session_.problems().size();
    say("saved as " + target.string() +
        (n ? " (a draft, " + std::to_string(n) + " problems)" : ""));
}

void EditorWindow::show_recent() {
    recent_.clear();
    for (const std::string& path : recent_files())
        if (path != session_.document().path()) recent_.push_back(path);
    if (recent_.empty()) {
        say("no other level opened lately");
        return;
    }
    std::vector<std::string> lines = {"Levels opened lately: a digit opens one"};
    for (std::size_t i = 0; i < recent_.size() && i < 10; ++i) {
        const std::string& p = recent_[i];
        // The end of a long path says most.
        const std::size_t room = kStatusColumns - 2;
        // If there are 40 columns, room is 38: a path of 50 characters shows ~ and its last 37,
        // which fills the line after the digit and space.
        lines.push_back(std::to_string(i) + " " +
                        (p.size() > room ? "~" + p.substr(p.size() - room + 1) : p));
    }
    show_sheet(lines);
}

// True keeps the window on this level; false, with next_level_ set, lets it go. The index must be
// below recent_.size(), as it is not checked here.
bool EditorWindow::open_recent(std::size_t index) {
    const std::string path = recent_[index];
    LevelDocument probe;
    std::string error;
    // Tried before leave(), so nobody is asked to give up changes for a level that does not open.
    if (!LevelDocument::open(path, probe, error)) {
        say("not opened: " + error);
        return true;
    }
    if (leave("Ctrl+O and " + std::to_string(index))) return true;
    next_level_ = path;
    return false;
}

bool EditorWindow::leave(const std::string& again) {
    if (!session_.modified()) return false;
    const double now = pf_.timer_seconds();
    // -1 stands for unarmed, and a timer that jumped back disarms too. Armed at 100, a call at
    // 102.9 goes through and one at 103 asks again.
    const bool armed =
        quit_armed_at_ >= 0 && now >= quit_armed_at_ && now - quit_armed_at_ < kQuitSeconds;
    if (!armed) {
        quit_armed_at_ = now;
        say("unsaved changes: " + again + " again within 3 s leaves them in " +
            file_name(rescue_path(session_.document().path())) + "; Ctrl+S saves");
        return true;
    }
    // Disarmed first, so after a failed write the question is asked anew.
    quit_armed_at_ = -1;
    std::string where, error;
    if (!keep_unsaved_work(session_, where, error)) {
        say("not left: the unsaved changes cannot be kept (" + error +
            ") - Ctrl+Shift+S saves them");
        return true;
    }
    said_ << "zabrik-edit: unsaved changes kept in " << where << std::endl;
    return false;
}

}  // namespace zb::editor
