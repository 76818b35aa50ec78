/*
 * Reads a level pack with the proof beside it, changes one level and writes both files back. The
 * two lists of PackContents run in step: the entry at an index of levels proves the item at the
 * same index. read_pack refuses a pack where their counts differ, and save_into_pack changes both
 * lists together. write_pack plays the new proof through on a temporary pack first, so a level
 * that fails leaves the real files alone.
 */
#include "editor/pack_file.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "common/regular_file.h"
#include "common/temp_file.h"
#include "editor/edit_session.h"

namespace zb::editor {

namespace fs = std::filesystem;

std::string proof_path(const std::string& file) {
    return fs::path(file).replace_extension(".keys").string();
}

std::string pack_level_name(const std::string& pack, const std::string& level) {
    const fs::path folder = fs::absolute(pack).lexically_normal().parent_path();
    // Works on the text of the paths alone. Both are normalised first, so that /p/./castle.lvl and
    // /p/castle.lvl give the same name.
    fs::path name = fs::absolute(level).lexically_normal().lexically_relative(folder);
    // No relative path exists, for instance between two roots: the full path is the name then.
    if (name.empty()) name = fs::absolute(level).lexically_normal();
    std::string text = name.replace_extension().string();
    // The name ends a heading line of the proof.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return text;
}

bool read_pack(const std::string& pack, PackContents& out, std::string& error) {
    out = PackContents{};
    std::string text;
    std::error_code ec;
    const bool there = fs::exists(pack, ec);
    if (ec) {
        error = pack + ": " + ec.message();
        return false;
    }
    // A missing pack counts as an empty one, so the first save creates it.
    if (!there) return true;
    // A pack that is there but cannot be read is never written over.
    if (!files::read_regular_file(pack, text, error)) {
        error = pack + ": " + error;
        return false;
    }
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.items.push_back(line);
    }
    std::string proof;
    // A pack without levels needs no proof file; the proof text stays empty then.
    if (!out.items.empty() && !files::read_regular_file(proof_path(pack), proof, error)) {
        error = pack + " has no proof beside it (" + proof_path(pack) + ")";
        return false;
    }
    if (!solver::split_pack_proof(proof, out.levels, error)) {
        error = proof_path(pack) + ":" + error;
        return false;
    }
    if (out.levels.size() != out.items.size()) {
        error = proof_path(pack) + " proves " + std::to_string(out.levels.size()) + " of the " +
                std::to_string(out.items.size()) + " levels of " + pack;
        return false;
    }
    return true;
}

bool write_pack(const std::string& pack, const PackContents& contents, std::string& error) {
    std::string file;
    for (const std::string& i : contents.items) file += i + "\r\n";
    std::string script;
    try {
        const files::TempFile trial("zabrik-pack", file);
        if (!solver::compose_pack_proof(trial.path(), contents.levels, script, error)) return false;
    } catch (const std::exception& e) {
        error = std::string("cannot play the pack's proof through: ") + e.what();
        return false;
    }
    // The pack is written only after its proof has been.
    return write_file(proof_path(pack), script, error) && write_file(pack, file, error);
}

bool save_into_pack(const std::string& pack, const std::string& name, const std::string& item,
                    const solver::RouteSteps& steps, int& position, bool& replaced,
                    std::string& error) {
    PackContents contents;
    if (!read_pack(pack, contents, error)) return false;
    auto& levels = contents.levels;
    std::size_t at = 0;
    while (at < levels.size() && levels[at].name != name) ++at;
    // Without a level of that name, at equals the old count, which is also where push_back puts
    // the new one: in a pack of three, at is 3 and position 4.
    replaced = at < levels.size();
    if (!replaced) {
        contents.items.push_back(item);
        levels.push_back({name, steps});
    } else {
        contents.items[at] = item;
        levels[at].steps = steps;
    }
    if (!write_pack(pack, contents, error)) return false;
    position = int(at) + 1;
    return true;
}

}  // namespace zb::editor
