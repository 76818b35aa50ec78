/*
 * Builds the ordered list of absolute folders to search for data and carries such a list through
 * one environment variable. data_folders makes the list for this run, joined_data_folders turns a
 * list into the variable's text, and inherited_data_folders reads that text back. The escaping in
 * the last two must stay matched.
 */
#include "common/data_path.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#ifndef ZB_DATA_FROM_BIN
#define ZB_DATA_FROM_BIN "../share/zabrik"
#endif
#ifndef ZB_DATA_DIR
#define ZB_DATA_DIR "/usr/local/share/zabrik"
#endif

namespace zb {

namespace fs = std::filesystem;

std::string executable_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::vector<std::string> data_folders(const std::string& given) {
    std::vector<std::string> folders;
    // Duplicates are found by comparing names as text, so each is made absolute and normalized
    // first: /a/../b/ becomes /b.
    auto add = [&](const fs::path& folder) {
        std::error_code ec;
        fs::path absolute = fs::absolute(folder, ec);
        std::string name = (ec ? folder : absolute).lexically_normal().string();
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        if (std::find(folders.begin(), folders.end(), name) == folders.end())
            folders.push_back(name);
    };
    if (!given.empty()) add(given);
    if (const std::string bin = executable_folder(); !bin.empty())
        add(fs::path(bin) / ZB_DATA_FROM_BIN);
    add(ZB_DATA_DIR);
    return folders;
}

std::vector<std::string> inherited_data_folders() {
    std::vector<std::string> folders;
    const char* value = std::getenv(kDataPathVariable);
    const std::string_view text = value ? value : "";
    std::string folder;
    auto end_folder = [&] {
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
        folder.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end of the text has nothing to escape and stands for itself.
        if (text[i] == '\\' && i + 1 < text.size())
            folder += text[++i];
        else if (text[i] == ':')
            end_folder();
        else
            folder += text[i];
    }
    // The last folder has no ':' after it.
    end_folder();
    return folders;
}

// The folders /a:b and /c give /a\:b:/c.
std::string joined_data_folders(const std::vector<std::string>& folders) {
    std::string joined;
    for (const std::string& folder : folders) {
        if (!joined.empty()) joined += ':';
        for (const char c : folder) {
            if (c == ':' || c == '\\') joined += '\\';
            joined += c;
        }
    }
    return joined;
}

}  // namespace zb
