// Unsaved changes kept when the editor is left without saving, and every minute while they
// stay unsaved: beside the level as FILE~, else, where the level's folder takes nothing, in
// $XDG_STATE_HOME/zabrik/unsaved/.
#pragma once

#include <string>

#include "editor/edit_session.h"

namespace zb::editor {

// FILE~, beside the level: what leaving without saving and the autosave write first.
std::string rescue_path(const std::string& level);

// True with `where` the file written, or with nothing written when nothing is unsaved
// (`where` empty); false with `error` naming every place tried.
bool keep_unsaved_work(const EditSession& session, std::string& where, std::string& error);

}  // namespace zb::editor
