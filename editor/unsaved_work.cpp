/*
 * Saves unsaved changes outside the level's own file, trying beside the level first and then the
 * state folder. The level itself is not written.
 */
#include "editor/unsaved_work.h"

#include <ctime>
#include <filesystem>

#include "common/xdg_dirs.h"

namespace zb::editor {

std::string rescue_path(const std::string& level) {
    return level + "~";
}

bool keep_unsaved_work(const EditSession& session, std::string& where, std::string& error) {
    where.clear();
    if (!session.modified()) return true;
    const std::string text = session.document().text();
    const std::string beside = rescue_path(session.document().path());
    std::string beside_error;
    if (write_file(beside, text, beside_error)) {
        where = beside;
        return true;
    }
    // The first failure is kept, and later ones are added to it, so that the message covers both
    // places.
    error = beside_error;
    const std::string state = xdg::state_home();
    if (state.empty()) return false;
    const std::string folder = state + "/zabrik/unsaved";
    std::string folder_error;
    if (!xdg::make_folders(folder, folder_error)) {
        error += "; " + folder + ": " + folder_error;
        return false;
    }
    // Named after the level and the time, so an older rescue of a level of the same name is
    // never written over.
    const std::filesystem::path level(session.document().path());
    // castle.lvl becomes castle-SECONDS.lvl, with the time in whole seconds; the extension stays
    // last.
    const std::string fallback = folder + "/" + level.stem().string() + "-" +
                                 std::to_string(std::time(nullptr)) + level.extension().string();
    std::string fallback_error;
    if (write_file(fallback, text, fallback_error)) {
        where = fallback;
        return true;
    }
    error += "; " + fallback_error;
    return false;
}

}  // namespace zb::editor
