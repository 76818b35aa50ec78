#include "editor/pack_file.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "common/regular_file.h"
#include "editor/edit_session.h"

namespace zb::editor {

namespace {

namespace fs = std::filesystem;

std::string proof_path(const std::string& pack) {
    return fs::path(pack).replace_extension(".keys").string();
}

}  // namespace

bool save_into_pack(const std::string& pack, const std::string& name, const std::string& item,
                    const solver::RouteSteps& steps, int& position, std::string& error) {
    std::vector<std::string> items;
    std::vector<solver::PackLevel> levels;
    std::string text;
    if (fs::exists(pack)) {
        // A pack that is there but cannot be read is never written over.
        if (!files::read_regular_file(pack, text, error)) {
            error = pack + ": " + error;
            return false;
        }
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) items.push_back(line);
        }
        std::string proof;
        if (!items.empty() && !files::read_regular_file(proof_path(pack), proof, error)) {
            error = pack + " has no proof beside it (" + proof_path(pack) + ")";
            return false;
        }
        if (!solver::split_pack_proof(proof, levels, error)) {
            error = proof_path(pack) + ":" + error;
            return false;
        }
        if (levels.size() != items.size()) {
            error = proof_path(pack) + " proves " + std::to_string(levels.size()) + " of the " +
                    std::to_string(items.size()) + " levels of " + pack;
            return false;
        }
    }
    std::size_t at = 0;
    while (at < levels.size() && levels[at].name != name) ++at;
    if (at == levels.size()) {
        items.push_back(item);
        levels.push_back({name, steps});
    } else {
        items[at] = item;
        levels[at].steps = steps;
    }
    std::string file;
    for (const std::string& i : items) file += i + "\r\n";
    const std::string trial = pack + ".trial";
    std::string script;
    bool ok = write_file(trial, file, error);
    try {
        ok = ok && solver::compose_pack_proof(trial, levels, script, error);
    } catch (const std::exception& e) {
        error = std::string("cannot play the pack's proof through: ") + e.what();
        ok = false;
    }
    std::remove(trial.c_str());
    if (!ok) return false;
    if (!write_file(proof_path(pack), script, error) || !write_file(pack, file, error))
        return false;
    position = int(at) + 1;
    return true;
}

}  // namespace zb::editor
