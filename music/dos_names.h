// Names as the player gets them (capitals, "\" between folders) matched to the files that
// exist here, where case counts and "/" separates folders.
#pragma once

#include <optional>
#include <string>

namespace music {

// The existing path that `name` means: each component matched to an entry of its folder
// without regard to case (an exact match first), "\" and "/" both separating.
std::optional<std::string> resolve_dos_name(const std::string& name);

// Opens the file `name` means for reading; -1 when there is none or it is not a plain file.
int open_dos_file(const std::string& name);

}  // namespace music
