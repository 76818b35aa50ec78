/*
 * Keeps a settings file in two forms: text_, the file's characters, and table_, the parse of them.
 * load() fills both, the typed getters look values up in table_ through find(), and set() edits
 * text_ at the positions the parser recorded, then parses again so that the two agree. readable_
 * turns false when reading or parsing fails; from then on set() does nothing and save() refuses.
 * set() changes memory alone, so a change needs save() to reach the disk.
 */
#include "common/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "common/regular_file.h"
#include "common/xdg_dirs.h"

namespace zb {
namespace {

// A settings file is a page of text; anything far larger is not one.
constexpr std::size_t kLargestFile = 1 << 20;

// Where line `line` (from 1) starts in `text`, or text.size() past the end.
std::size_t line_start(const std::string& text, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t n = 1; n < line && at < text.size(); ++n) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return at;
}

std::size_t offset_of(const std::string& text, const toml::source_position& p) {
    // Columns count characters; the settings are ASCII where it matters (keys and values).
    return std::min(text.size(), line_start(text, p.line) + p.column - 1);
}

// Writes a neighbour file first and renames it over `path`, so a failed write leaves the old file
// as it was. The neighbour sits in the same folder because rename() cannot cross file systems.
bool write_whole(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered output can fail as late as here; flushing before the test makes such a failure
        // show in the stream's state. The inner scope then closes the file before the rename.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

// The warning stream is kept by reference and must outlive this object.
SettingsFile::SettingsFile(std::string path, std::string program, std::ostream& warnings)
    : path_(std::move(path)), program_(std::move(program)), warnings_(warnings) {}

void SettingsFile::load(std::string_view default_text) {
    std::error_code ec;
    // When the check itself fails, `ec` is set and the file may well exist. That case goes to the
    // reading branch, so the defaults are not written over it.
    if (!std::filesystem::exists(path_, ec) && !ec) {
        text_ = default_text;
        std::string error;
        const std::string folder = std::filesystem::path(path_).parent_path().string();
        if ((folder.empty() || xdg::make_folders(folder, error)) &&
            write_whole(path_, text_, error)) {
        } else {
            // A failed write is only a warning: text_ already holds the defaults, which are parsed
            // below as if they had come from the file.
            warnings_ << program_ << ": " << error << '\n';
        }
    } else {
        std::string why;
        const files::OwnedFd in(files::open_regular_file(path_, why));
        text_.clear();
        // The limit is tested between chunks, so at most 1048576 + 16384 bytes are held before an
        // oversized file is given up. When the open failed the loop does not run, and `why`
        // already has the reason.
        for (char chunk[16384]; in && text_.size() <= kLargestFile;) {
            const ssize_t n = files::read_fully(in.get(), chunk, sizeof chunk);
            if (n < 0) why = std::strerror(errno);
            if (n <= 0) break;
            text_.append(chunk, std::size_t(n));
        }
        if (text_.size() > kLargestFile) why = "larger than a settings file can be";
        if (!in || !why.empty()) {
            warnings_ << program_ << ": cannot read " << path_ << ": " << why
                      << "; using the defaults\n";
            text_.clear();
            readable_ = false;
            return;
        }
    }
    try {
        table_ = toml::parse(text_, std::string_view(path_));
    } catch (const toml::parse_error& e) {
        warn(e.source(), std::string(e.description()) + "; using the defaults");
        table_ = toml::table{};
        readable_ = false;
    }
}

void SettingsFile::warn(const toml::source_region& where, std::string_view what) {
    warnings_ << program_ << ": " << path_ << ":" << where.begin.line << ": " << what << '\n';
}

// A name that exists but is not a table counts as a missing section, so a getter gives nothing
// without a warning.
const toml::node* SettingsFile::find(std::string_view section, std::string_view key) const {
    const toml::table* t = table(section);
    return t ? t->get(key) : nullptr;
}

const toml::table* SettingsFile::table(std::string_view section) const {
    const toml::node* node = table_.get(section);
    return node ? node->as_table() : nullptr;
}

std::optional<bool> SettingsFile::boolean(std::string_view section, std::string_view key) {
    const toml::node* node = find(section, key);
    if (!node) return std::nullopt;
    // value<bool>() also converts whole numbers; is_boolean() keeps `key = 1` from passing as
    // true.
    if (const auto value = node->value<bool>(); value && node->is_boolean()) return value;
    warn(node->source(), std::string(key) + " wants true or false; using the default");
    return std::nullopt;
}

std::optional<int64_t> SettingsFile::integer(std::string_view section, std::string_view key,
                                             int64_t low, int64_t high) {
    const toml::node* node = find(section, key);
    if (!node) return std::nullopt;
    // Both bounds are inclusive. A value outside them is refused, not clamped to the nearer one.
    if (const auto* value = node->as_integer();
        value && value->get() >= low && value->get() <= high)
        return value->get();
    warn(node->source(), std::string(key) + " wants a whole number from " + std::to_string(low) +
                             " to " + std::to_string(high) + "; using the default");
    return std::nullopt;
}

std::optional<std::string> SettingsFile::text(std::string_view section, std::string_view key) {
    const toml::node* node = find(section, key);
    if (!node) return std::nullopt;
    if (const auto* value = node->as_string()) return value->get();
    warn(node->source(), std::string(key) + " wants a text in quotes; using the default");
    return std::nullopt;
}

// `value` goes into the text as it stands, so a string must bring its own quotes.
void SettingsFile::set(std::string_view section, std::string_view key, std::string_view value) {
    if (!readable_) return;
    const std::string line = std::string(key) + " = " + std::string(value) + "\n";
    if (const toml::node* node = find(section, key)) {
        // Both offsets are taken before the replacement, while text_ still matches the positions
        // in table_. Only the value's characters are swapped, which leaves a comment after it in
        // place.
        const std::size_t begin = offset_of(text_, node->source().begin);
        const std::size_t end = offset_of(text_, node->source().end);
        text_.replace(begin, end - begin, value);
    } else if (const toml::table* t = table(section); t && t->source().begin.line > 0) {
        // Right under the section's heading.
        text_.insert(line_start(text_, t->source().begin.line + 1), line);
    } else {
        if (!text_.empty() && text_.back() != '\n') text_ += '\n';
        text_ += "\n[" + std::string(section) + "]\n" + line;
    }
    try {
        // The edit may have shifted what follows it. Without a new parse, the next set() would cut
        // at outdated offsets.
        table_ = toml::parse(text_, std::string_view(path_));
    } catch (const toml::parse_error&) {
        readable_ = false;  // a value that does not fit where it stood: keep the file untouched
    }
}

bool SettingsFile::save(std::string& error) {
    if (!readable_) {
        error = path_ + " was not read as settings; left as it is";
        return false;
    }
    return write_whole(path_, text_, error);
}

}  // namespace zb
