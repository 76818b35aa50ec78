// zb_levels compile OUT.zb SOURCE... | check FILE.zb: level packs from level sources. See
// --help.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/regular_file.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_source.h"
#include "tools/solver/pack_proof.h"

namespace fs = std::filesystem;

#ifndef ZB_VERSION
// Lets --version print something when the build defines no version.
#define ZB_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp = R"(Usage: zb_levels compile OUT.zb SOURCE.lvl...
  or:  zb_levels check FILE.zb
  or:  zb_levels --help | --version
Make a Zabrik level pack from level sources, as zabrik-edit writes them, or check one.

compile checks every source with the game's level checker and writes the pack OUT.zb, a
level for each source in the order given; nothing is written when a level is rejected.
When every source has its proof beside it (NAME.keys, as zabrik-edit's Ctrl+P keeps it),
it also writes the pack's proof OUT.keys, played through by the game first; the game's
data for that play is looked for in the current folder, then the installed data.
zabrik --levels OUT.zb plays the pack; zabrik --headless --levels OUT.zb --keys OUT.keys
plays its proof through.

check reads a pack as the game does and names every problem of every level.

Options:
      --help       show this help and exit
      --version    show the version and exit

The shipped levels' sources are installed beside the game's data, in its levels/ folder:
copy one to make a level of your own from it.

Exit status: 0; 1 when a level is rejected or a file cannot be read or written; 2 for
wrong use.
)";

// Returns the exit status for wrong use, so main can return the call directly. The text goes to
// the error stream, unlike --help, which was asked for.
int usage() {
    std::cerr << "usage: zb_levels compile OUT.zb SOURCE...\n"
                 "       zb_levels check FILE.zb\n"
                 "(see zb_levels --help)\n";
    return 2;
}

// Prints every problem before answering, so one run shows all that has to be corrected. True means
// no report held a problem.
bool report(const std::vector<zb::levels::LevelReport>& reports) {
    bool ok = true;
    for (const auto& r : reports) {
        for (const auto& p : r.problems) {
            std::cerr << r.where << ": " << p << "\n";
            ok = false;
        }
    }
    return ok;
}

bool write_text(const std::string& path, const std::string& text) {
    // Asked before the stream is opened, because opening with trunc already empties an existing
    // file.
    if (std::string why; !zb::files::is_writable_place(path, why)) {
        std::cerr << path << ": cannot write: " << why << "\n";
        return false;
    }
    // Binary mode keeps the "\r\n" of a pack as it is; text mode on Windows would write "\r\r\n".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing pushes the buffered bytes out while the result can still be tested. A failed open
    // also ends up here, since the stream then stays in its failed state.
    if (out.flush()) return true;
    std::cerr << path << ": cannot write\n";
    return false;
}

// The pack's proof from its levels' proofs; a pack without all of them gets none.
int write_pack_proof(const std::string& pack, const std::vector<std::string>& sources) {
    std::vector<zb::solver::PackLevel> levels;
    for (const std::string& source : sources) {
        const fs::path proof = fs::path(source).replace_extension(".keys");
        // Stopping at the first gap makes levels.size() the index of the source without a proof,
        // which the message below relies on.
        if (!fs::exists(proof)) break;
        zb::solver::PackLevel level{fs::path(source).stem().string(), {}};
        std::string text, error;
        if (!zb::files::read_regular_file(proof.string(), text, error) ||
            !zb::solver::parse_level_proof(text, level.steps, error)) {
            std::cerr << proof.string() << ":" << error << "\n";
            // compile has already written the pack. A proof that is there but cannot be read or
            // parsed is an error, not a missing proof, so the pack goes too.
            fs::remove(pack);
            return 1;
        }
        levels.push_back(std::move(level));
    }
    const std::string proof_path = fs::path(pack).replace_extension(".keys").string();
    if (levels.size() < sources.size()) {
        // A missing proof is no failure: the pack stays and the status is 0. If the second of
        // three sources lacks one, levels.size() is 1 and sources[1] is named; if the first lacks
        // one, nothing is said.
        if (!levels.empty())
            std::cerr << "zb_levels: " << sources[levels.size()]
                      << " has no proof beside it, so the pack gets none\n";
        return 0;
    }
    // The game plays the proofs in the folder of its data; the paths given keep their meaning.
    std::error_code ec;
    // Both paths must be made absolute before current_path changes the folder, or a relative name
    // would then point into the game's data.
    const std::string out = fs::absolute(pack, ec).string();
    const std::string proof_out = fs::absolute(proof_path, ec).string();
    const std::string data = zb::solver::game_data_folder(zb::solver::game_data_places(""));
    if (data.empty()) {
        std::cerr << "zb_levels: no game data (zbla.pix, pal.stp) to play the proofs through "
                     "in the current folder or the installed data\n";
        fs::remove(pack);
        return 1;
    }
    // From here on files are reached through out and proof_out; pack serves only for messages.
    fs::current_path(data, ec);
    if (ec) {
        std::cerr << "zb_levels: cannot work in " << data << ": " << ec.message() << "\n";
        fs::remove(out);
        return 1;
    }
    std::string script, error;
    try {
        // A proof can be refused by a false return or by an exception; both remove the pack and
        // give status 1.
        if (!zb::solver::compose_pack_proof(out, levels, script, error)) {
            std::cerr << pack << ": " << error << "\n";
            fs::remove(out);
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << pack << ": cannot play the proofs through: " << e.what() << "\n";
        fs::remove(out);
        return 1;
    }
    // Reached only after the proofs were played through, so a refused proof never touches an
    // existing OUT.keys.
    return write_text(proof_out, script) ? 0 : 1;
}

// Works wholly in memory until every source has passed. A source that cannot be read or parsed
// ends the run at once, while the checker's findings are collected and shown together.
int compile(const std::string& out_path, const std::vector<std::string>& sources) {
    std::string file;
    std::vector<zb::levels::LevelReport> reports;
    for (const std::string& path : sources) {
        std::string text, error;
        if (!zb::files::read_regular_file(path, text, error)) {
            std::cerr << path << ": cannot read: " << error << "\n";
            return 1;
        }
        zb::levels::LevelSource level;
        if (!zb::levels::parse_level_source(path, text, level, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        std::string item = zb::levels::encode_level(level);
        reports.push_back({path, zb::levels::check_level_item(item)});
        // The line end is added after the check, which would otherwise count its two bytes as data
        // past the last cell. The last level gets one as well.
        file += item + "\r\n";
    }
    if (!report(reports)) return 1;
    if (!write_text(out_path, file)) return 1;
    return write_pack_proof(out_path, sources);
}

}  // namespace

int main(int argc, char** argv) {
    // Drops the program name, so args[0] is the command or option.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::cout << kHelp;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "zb_levels " << ZB_VERSION << '\n';
        return 0;
    }
    // Three arguments are the least that make sense: the command, the pack and one source.
    if (args.size() >= 3 && args[0] == "compile") {
        return compile(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (args.size() == 2 && args[0] == "check") {
        return report(zb::levels::check_level_file(args[1])) ? 0 : 1;
    }
    return usage();
}
