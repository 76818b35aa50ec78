// Where a user's driver lives: one folder per user, only that user may enter it.
#pragma once

#include <string>

namespace sbsim::protocol {

// $XDG_RUNTIME_DIR/sbsim when that is set to an absolute path, else /tmp/sbsim-UID.
std::string runtime_folder();
std::string socket_path();
// Held by the running service for its whole life; a socket without a held lock is stale.
std::string lock_path();

// The service's side: creates the folder 0700 or accepts an existing one that belongs to this
// user (and narrows its mode). False, with the reason in `error`, for anything else.
bool prepare_runtime_folder(std::string& error);

// The client's side: true when the folder is a real folder of this user that nobody else can
// enter, so that nothing handed to the socket inside can reach another user.
bool runtime_folder_is_private();

}  // namespace sbsim::protocol
