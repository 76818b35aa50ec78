// run_program in the page, where there are no processes: a command goes to the page's own
// players through Module.zabrik.runCommand (words in, what it printed out, null for no such
// program). Until the page has one, no command is known, as natively when `music` is
// missing, and the game plays in silence.
#include <emscripten.h>

#include <cstdlib>

#include "game/platform/program_runner.h"

// The words joined by newlines (none holds one: the line was split at blanks); returns a
// string from malloc, or 0.
EM_JS(char*, zb_web_run_command, (const char* words), {
    const printed = Module.zabrik.runCommand(UTF8ToString(words).split("\n"));
    if (printed == null) return 0;  // null or undefined
    const size = lengthBytesUTF8(printed) + 1;
    const out = _malloc(size);
    stringToUTF8(printed, out, size);
    return out;
});

namespace zb {

std::optional<std::string> run_program(const std::vector<std::string>& words,
                                       const PlatformSetup&) {
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : "\n") + w;
    char* printed = zb_web_run_command(joined.c_str());
    if (!printed) return std::nullopt;
    std::string out(printed);
    std::free(printed);
    return out;
}

}  // namespace zb
