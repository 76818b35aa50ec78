// zabrik-edit [OPTION]... [FILE.lvl]: the level editor. See --help.
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>

#include "common/regular_file.h"
#include "editor/edit_session.h"
#include "editor/editor_keys.h"
#include "editor/editor_window.h"
#include "editor/recent_files.h"
#include "editor/unsaved_work.h"
#include "game/platform/device.h"
#include "game/platform/failure.h"
#include "game/platform/harness.h"
#include "game/platform/options.h"
#include "game/platform/sdl_device.h"
#include "game/platform/settings.h"
#include "game/platform/view_fit.h"
#include "tools/solver/pack_proof.h"

#ifndef ZB_VERSION
// What --version prints when the build passes no version of its own.
#define ZB_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace {

// The help is split in two because the list of keys goes between the halves: it comes from
// key_help_lines, so it is not kept here as text.
constexpr const char* kHelpStart = R"(Usage: zabrik-edit [OPTION]... [FILE.lvl]
Edit a Zabrik level in a window: draw it with the mouse or the keys, play it at once, and let
the solver say whether it can be completed. FILE.lvl is created when it does not exist
(default: new-level.lvl).

Options:
      --pack FILE.zb     the level pack Ctrl+P saves into, with the pack's proof beside it
                         in FILE.keys (default: pack.zb beside the level)
      --data DIR         the folder with the game's data files, looked in after the current
                         folder and before the installed data
      --scale N          window size in multiples of 320 x 240 at 4:3, of 320 x 200
                         with --no-aspect (default 3)
      --scaling MODE     sharp, integer or nearest, as in the game (default sharp)
      --display N        the display the window opens on, from 0
      --fullscreen       start in fullscreen (Alt+Enter switches)
      --no-aspect        square pixels instead of the 4:3 picture of a PC monitor
      --aspect           the 4:3 picture (default)
      --help             show this help and exit
      --version          show the version and exit

The window starts as the game's settings set it ($XDG_CONFIG_HOME/zabrik/zabrik.toml,
[window]); an option given here wins for that run.

)";

// Printed after the list of keys; the exit statuses it names are the ones main, cannot and wrong
// return.
constexpr const char* kHelpEnd =
    R"(The checker's verdict stands in the status line after every change and on standard
output; the cells it names are marked. The window's title names the level, with a * while
changes are unsaved. Unsaved changes are never dropped: F10 or closing the window asks first,
and leaving without saving keeps them in FILE.lvl~ (or, where its folder takes nothing, in
$XDG_STATE_HOME/zabrik/unsaved/), and the editor says where.
Exit status: 0; 1 when the level cannot be read or no window opens; 2 for wrong use.
)";

// Reports a failed system call with the system's own words and hands back exit status 1, so that a
// caller can write "return cannot(...)".
int cannot(const std::string& what, const std::error_code& ec) {
    std::cerr << "zabrik-edit: cannot " << what << ": " << ec.message() << '\n';
    return 1;
}

// The same for wrong use of the command line: one line on standard error and exit status 2.
int wrong(const std::string& problem) {
    std::cerr << "zabrik-edit: " << problem << " (see zabrik-edit --help)\n";
    return 2;
}

}  // namespace

// The steps depend on their order: settings before options, so that an option wins; paths made
// absolute before the working folder changes; level and data found before a window opens, so that
// a bad name fails on the terminal with status 1.
int main(int argc, char** argv) {
    using namespace zb;
    Options options;
    options.window_title = editor::kEditorName;
    // The window as the player set it for the game, the options over it; asking for the help
    // or the version reads nothing.
    bool only_asks = false;
    // Looks through the whole command line before the options are taken in turn, because the
    // settings must be read before the first option is applied.
    for (int i = 1; i < argc; ++i)
        only_asks =
            only_asks || std::string(argv[i]) == "--help" || std::string(argv[i]) == "--version";
    std::optional<SettingsFile> settings;
    // Without a settings path the built-in values of Options stay, and the options below still
    // apply to them.
    if (!only_asks && !settings_path().empty()) {
        settings.emplace(settings_path(), "zabrik-edit", std::cerr);
        settings->load(kDefaultSettings);
        // Fills options first; the loop below then writes over single fields.
        read_settings(*settings, options);
    }
    std::string level_path = "new-level.lvl", pack_path, data_dir;
    bool have_level = false;
    // Arguments are taken from left to right, so of two equal options the later one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so that the loop does
        // not read it again as an option or a level. It gives false when the option stands last.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        // Acts where it stands: a wrong option before it has already ended the run with status 2,
        // and what follows it is not looked at.
        if (arg == "--help") {
            std::cout << kHelpStart << "Mouse and keys:\n";
            for (const std::string& line : editor::key_help_lines(80)) std::cout << line << '\n';
            std::cout << '\n' << kHelpEnd;
            return 0;
        } else if (arg == "--version") {
            std::cout << "zabrik-edit " << ZB_VERSION << '\n';
            return 0;
        } else if (arg == "--pack") {
            if (!value(pack_path)) return wrong("--pack needs a file");
        } else if (arg == "--data") {
            if (!value(data_dir)) return wrong("--data needs a folder");
        } else if (arg == "--scale") {
            if (!value(v)) return wrong("--scale needs a number");
            // The number must use up the whole text: "3x" stops at the x and is refused, as are an
            // empty text and a number too large for the type.
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), options.scale);
            if (ec != std::errc{} || p != v.data() + v.size() || options.scale < 1 ||
                options.scale > 16)
                return wrong("--scale wants a whole number from 1 to 16, not '" + v + "'");
            options.width = options.height = 0;  // the option wins over a size in pixels
        } else if (arg == "--scaling") {
            if (!value(v)) return wrong("--scaling needs sharp, integer or nearest");
            const auto scaling = scaling_named(v);
            if (!scaling)
                return wrong("--scaling wants sharp, integer or nearest, not '" + v + "'");
            options.scaling = *scaling;
        } else if (arg == "--display") {
            if (!value(v)) return wrong("--display needs a number");
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), options.display);
            // "-1" parses as a number, so the sign needs a test of its own.
            if (ec != std::errc{} || p != v.data() + v.size() || options.display < 0)
                return wrong("--display wants a display number from 0, not '" + v + "'");
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--aspect" || arg == "--no-aspect") {
            // One branch serves both spellings; the last one given counts.
            options.aspect = arg == "--aspect";
        } else if (arg.starts_with("-")) {
            // This stands after the known options, so whatever else begins with a dash is refused.
            // A level with such a name can be given as ./-name.lvl.
            return wrong("unknown option '" + arg + "'");
        } else if (have_level) {
            return wrong("one level at a time, not also '" + arg + "'");
        } else {
            // have_level tells a named level from the default name, so that a second one is
            // refused instead of replacing the first.
            level_path = arg;
            have_level = true;
        }
    }
    std::error_code ec;
    // Made absolute while the current folder is still the caller's: after the change to the data
    // folder below, a plain castle.lvl would mean a file in there.
    level_path = fs::absolute(level_path, ec).string();
    if (ec) return cannot("use " + level_path, ec);
    // Noted once, since it also decides for levels opened later whether the pack follows the
    // level's folder.
    const bool pack_given = !pack_path.empty();
    if (pack_given) pack_path = fs::absolute(pack_path, ec).string();
    if (ec) return cannot("use " + pack_path, ec);
    // The pack beside the level, unless one was named.
    auto pack_for = [&](const std::string& level) {
        // Asked again for each level opened: /a/castle.lvl gives /a/pack.zb and then /b/tower.lvl
        // gives /b/pack.zb, while a pack named with --pack stays the same for both.
        return pack_given ? pack_path : (fs::path(level).parent_path() / "pack.zb").string();
    };

    editor::LevelDocument document;
    {
        std::string error;
        // On failure the reason is in error and no window has been opened yet.
        if (!editor::LevelDocument::open(level_path, document, error)) {
            std::cerr << "zabrik-edit: " << error << '\n';
            return 1;
        }
    }

    // The game's data as the game finds it: the current folder, then the data folders. The
    // editor works in that folder, so the runs of the game it makes find everything.
    const std::vector<std::string> places = solver::game_data_places(data_dir);
    const fs::path data = solver::game_data_folder(places);
    // An empty folder means that no place had the data; the message lists the places in the order
    // they were given.
    if (data.empty()) {
        std::cerr << "zabrik-edit: no game data (zbla.pix, pal.stp) in";
        for (const std::string& place : places) std::cerr << ' ' << place;
        std::cerr << " (--data names the folder)\n";
        return 1;
    }
    // From here on a relative path means the data folder; the level's and a named pack's paths are
    // absolute already.
    fs::current_path(data, ec);
    if (ec) return cannot("work in " + data.string(), ec);

    // The editor is worked with the mouse, and waits for the person, not a clock.
    options.hide_idle_pointer = false;
    options.pause_when_unfocused = false;
    Harness harness;
    std::string error;
    harness.open({}, error);  // no keys, shots or record: cannot fail
    // Harness, device, platform and session are destroyed in the reverse of this order, so none
    // goes before what was built from it.
    std::unique_ptr<Device> device = make_sdl_device(options, harness, error);
    if (!device) {
        std::cerr << "zabrik-edit: " << error << '\n';
        return 1;
    }
    Platform platform(*device);
    // Held by pointer so that the loop can put another level's session in its place; keep_changes
    // refers to the pointer and therefore works on the current one.
    auto session = std::make_unique<editor::EditSession>(std::move(document));
    // However the editor ends, unsaved changes are kept, and it says where.
    auto keep_changes = [&] {
        std::string where;
        // Three outcomes: a failure says the changes are lost, a path says where they are, and an
        // empty path means nothing was unsaved and prints nothing.
        if (!editor::keep_unsaved_work(*session, where, error)) {
            std::cerr << "zabrik-edit: unsaved changes lost: " << error << '\n';
        } else if (!where.empty()) {
            std::cerr << "zabrik-edit: unsaved changes kept in " << where << '\n';
        }
    };
    try {
        // One level after another, as the list of recent levels (Ctrl+O) chooses them.
        for (;;) {
            // Failing to note the level is reported but does not stop the editing.
            if (!editor::note_recent_file(session->document().path(), error))
                std::cerr << "zabrik-edit: " << error << '\n';
            // A new window for each level, with the pack that belongs to it.
            editor::EditorWindow window(platform, *session, pack_for(session->document().path()));
            const std::string next = window.run();
            // An empty name means no further level was chosen: the loop ends and the exit status
            // is 0.
            if (next.empty()) break;
            editor::LevelDocument opened;
            // Opened into a document of its own, so that the current session is replaced only
            // after the new level has been read.
            if (!editor::LevelDocument::open(next, opened, error)) break;  // checked before
            session = std::make_unique<editor::EditSession>(std::move(opened));
        }
    } catch (const QuitRequested&) {
        // Goes on to the return below, so being ended from outside still gives status 0.
        keep_changes();  // ended from outside (SIGTERM)
    } catch (const std::exception& e) {
        std::cerr << "zabrik-edit: " << e.what() << '\n';
        // The session was made outside the try block, so it is still there after the window has
        // been unwound.
        keep_changes();
        return 1;
    }
    return 0;
}
