/*
 * Reads a TOML settings file, hands out checked values and writes changes back into the file's own
 * text, so that the comments and layout around them stay. load comes first: it fills table_, where
 * the getters look, and clears readable_ when save must not touch the file. set only collects
 * changes, which the getters do not see. save reads the file again under the folder's lock, tries
 * edits of the text and keeps one only if it parses to exactly the table wanted.
 */
#include "common/settings_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "common/file_replace.h"
#include "common/regular_file.h"
#include "common/xdg_dirs.h"

namespace zb {
namespace {

// A settings file is a page of text; anything far larger is not one.
constexpr std::size_t kLargestFile = 1 << 20;

// The text of the file at `path`; `missing` when there is none. False with `why`.
bool read_text(const std::string& path, std::string& text, bool& missing, std::string& why) {
    missing = false;
    text.clear();
    const files::OwnedFd in(files::open_regular_file(path, why));
    if (!in) {
        missing = errno == ENOENT;
        // A missing file counts as success with empty text; the caller tells it from an empty file
        // by `missing`.
        return missing;
    }
    // The loop stops once the text has passed the limit, so a huge file costs at most one chunk
    // more than that. A file of exactly 1048576 bytes fills 64 chunks, and the 65th read finds its
    // end and accepts it.
    for (char chunk[16384]; text.size() <= kLargestFile;) {
        const ssize_t n = files::read_fully(in.get(), chunk, sizeof chunk);
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        text.append(chunk, std::size_t(n));
    }
    if (text.size() > kLargestFile) {
        why = "larger than a settings file can be";
        return false;
    }
    return true;
}

// Where line `line` (from 1) starts in `text`, or text.size() past the end.
std::size_t line_start(const std::string& text, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t n = 1; n < line && at < text.size(); ++n) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return at;
}

// The parser counts columns in characters: step over whole UTF-8 sequences.
std::size_t offset_of(const std::string& text, const toml::source_position& p) {
    // In "é = 1" the value is at column 5 and also at offset 5: é takes two bytes, but offsets
    // count from 0 and columns from 1.
    std::size_t at = line_start(text, p.line);
    for (std::size_t column = 1; column < p.column && at < text.size(); ++column) {
        ++at;
        while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// `text` with `line` (ending in a newline) put in at the start of line `before`.
std::string with_line(const std::string& text, std::size_t before, const std::string& line) {
    std::string out = text;
    const std::size_t at = line_start(out, before);
    // When the last line has no newline, the new line would run into it: "a = 1" needs a '\n'
    // before the addition.
    if (at == out.size() && !out.empty() && out.back() != '\n') {
        out += '\n' + line;
    } else {
        out.insert(at, line);
    }
    return out;
}

// Turns the parser's exception into an empty result. Callers that only try out a text leave
// `error` null.
std::optional<toml::table> parsed(const std::string& text, std::string_view path,
                                  std::string* error = nullptr) {
    try {
        return toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        if (error)
            *error = std::string(path) + ":" + std::to_string(e.source().begin.line) + ": " +
                     std::string(e.description());
        return std::nullopt;
    }
}

// The candidate texts for one change, best first: the value replaced where it stands; else
// the key under the table's own heading, a heading of its own at the end, or a dotted key
// beside the dotted keys that made the table. Which one reads back is decided by reading.
std::vector<std::string> edits(const std::string& text, const toml::table& table,
                               std::string_view section, std::string_view key,
                               std::string_view value) {
    std::vector<std::string> out;
    const toml::table* t = table[section].as_table();
    const std::string line = std::string(key) + " = " + std::string(value) + "\n";
    // The key exists, so only the bytes of its value are replaced, and a comment after it on the
    // line stays. No other candidate is offered, since a second line for the key would be a
    // duplicate.
    if (const toml::node* node = t ? t->get(key) : nullptr) {
        const std::size_t begin = offset_of(text, node->source().begin);
        const std::size_t end = offset_of(text, node->source().end);
        std::string edited = text;
        edited.replace(begin, end - begin, value);
        out.push_back(std::move(edited));
        return out;
    }
    // This is right when the table's position is its heading: the new key goes on the line
    // directly below, before any later heading could claim it.
    if (t && t->source().begin.line > 0)
        out.push_back(with_line(text, t->source().begin.line + 1, line));
    std::string appended = text;
    if (!appended.empty() && appended.back() != '\n') appended += '\n';
    // A heading at the very end cannot take over keys that belong to another table. If the section
    // already has a heading, the repeated one fails to parse and the caller drops this candidate.
    out.push_back(appended + "\n[" + std::string(section) + "]\n" + line);
    // For a file with `a.b = 1`, adding c = 2 to a needs `a.c = 2`; the first candidate's bare `c
    // = 2` would land outside a and fail the comparison.
    if (t && t->source().begin.line > 0)
        out.push_back(
            with_line(text, t->source().begin.line + 1, std::string(section) + "." + line));
    return out;
}

// A first start writes the explained file at `path`, `text`, and its folders; unless another
// run wrote one meanwhile, whose text `text` then is.
bool write_first(const std::string& path, std::string& text, std::string& error) {
    const std::string target = files::link_target(path);
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty()) folder = ".";
    files::FolderLock lock;
    // The folders are made first because the lock opens the folder. The file is then looked for
    // again under the lock, since another run may have written it after load found it missing.
    if (!xdg::make_folders(folder, error) || !lock.take(folder, error)) return false;
    std::string there;
    bool missing = false;
    if (!read_text(target, there, missing, error)) {
        error = "cannot read " + path + ": " + error;
        return false;
    }
    if (!missing) {
        text = std::move(there);
        return true;
    }
    return files::replace_file(target, text, error);
}

}  // namespace

SettingsFile::SettingsFile(std::string path, std::string program, std::ostream& warnings)
    : path_(std::move(path)), program_(std::move(program)), warnings_(warnings) {}

// Fills table_ from the file, or from `default_text` when there is none. If the first file cannot
// be written, the run still goes on with the default text after a warning.
void SettingsFile::load(std::string_view default_text) {
    default_text_ = default_text;
    std::string text, why;
    bool missing = false;
    if (!read_text(path_, text, missing, why)) {
        warnings_ << program_ << ": cannot read " << path_ << ": " << why
                  << "; using the defaults\n";
        // save refuses from now on, so a file that could not be read or parsed is never
        // overwritten with settings that ignore its content.
        readable_ = false;
        return;
    }
    if (missing) {
        std::string error;
        text = default_text_;
        if (!write_first(path_, text, error)) warnings_ << program_ << ": " << error << '\n';
    }
    std::string error;
    if (auto table = parsed(text, path_, &error)) {
        table_ = std::move(*table);
    } else {
        warnings_ << program_ << ": " << error << "; using the defaults\n";
        readable_ = false;
    }
}

void SettingsFile::warn(const toml::source_region& where, std::string_view what) {
    warnings_ << program_ << ": " << path_ << ":" << where.begin.line << ": " << what << '\n';
}

// Null both when the section is absent or no table and when the key is absent. The getters take
// null as "not set" and return nothing without a warning; only a value of the wrong kind is warned
// about.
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
    // value<bool>() also converts whole numbers, so is_boolean() is what turns `key = 1` away.
    if (const auto value = node->value<bool>(); value && node->is_boolean()) return value;
    warn(node->source(), std::string(key) + " wants true or false; using the default");
    return std::nullopt;
}

std::optional<int64_t> SettingsFile::integer(std::string_view section, std::string_view key,
                                             int64_t low, int64_t high) {
    const toml::node* node = find(section, key);
    if (!node) return std::nullopt;
    // Both bounds are allowed values. A float such as 3.0 is no integer node and is refused too.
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

// `value` is TOML source, so a text must come with its quotes. Setting the same key again replaces
// the earlier value, which leaves one change for each key.
void SettingsFile::set(std::string_view section, std::string_view key, std::string_view value) {
    for (Change& c : changes_)
        if (c.section == section && c.key == key) {
            c.value = value;
            return;
        }
    changes_.push_back({std::string(section), std::string(key), std::string(value)});
}

bool SettingsFile::save(std::string& error) {
    const std::string not_kept = "; what changed in this run was not kept";
    if (!readable_) {
        error = path_ + " was not read as settings; left as it is" + not_kept;
        return false;
    }
    // With nothing changed the file is not even opened, and its time stamp stays.
    if (changes_.empty()) return true;
    const std::string target = files::link_target(path_);
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty()) folder = ".";
    files::FolderLock lock;
    // The lock is held from before the read until the replacement is done; otherwise a change
    // another program saved in between would be lost.
    if (!lock.take(folder, error)) {
        error += not_kept;
        return false;
    }
    // The file as it is now: what was written meanwhile stays.
    std::string text, why;
    bool missing = false;
    if (!read_text(target, text, missing, why)) {
        error = "cannot read " + path_ + " again: " + why + not_kept;
        return false;
    }
    // If the file has gone since load, the changes are made to the default text and the file is
    // written anew.
    if (missing) text = default_text_;
    std::optional<toml::table> now = parsed(text, path_, &error);
    if (!now) {
        error += not_kept;
        return false;
    }
    for (const Change& c : changes_) {
        // The value is parsed by itself to get its node, and `expected` becomes the present table
        // with that one key changed: the measure for each candidate text.
        std::optional<toml::table> value = parsed("v = " + c.value, "");
        toml::table expected = *now;
        if (!expected.contains(c.section)) expected.insert(c.section, toml::table{});
        toml::table* section = expected[c.section].as_table();
        if (!value || !section) {
            error = path_ + ": " + c.section + " is not a table" + not_kept;
            return false;
        }
        section->insert_or_assign(c.key, std::move(*value->get("v")));
        bool kept = false;
        for (std::string& edited : edits(text, *now, c.section, c.key, c.value)) {
            std::optional<toml::table> reread = parsed(edited, path_);
            // The whole tables are compared, so an edit that parses but puts the key in the wrong
            // table or disturbs another setting is rejected.
            if (reread && *reread == expected) {
                text = std::move(edited);
                // The next change finds its place through the source positions in `now`, so these
                // must belong to the text just edited.
                now = std::move(reread);
                kept = true;
                break;
            }
        }
        // One such case is a new key for an inline table, `s = { a = 1 }`, which TOML does not let
        // later lines extend. Returning here drops the earlier changes of this save as well, since
        // nothing is written before all of them fit.
        if (!kept) {
            error = path_ + ": cannot change " + c.key + " in [" + c.section +
                    "] as the file writes it; set " + c.key + " = " + c.value + " there by hand" +
                    not_kept;
            return false;
        }
    }
    if (!files::replace_file(target, text, error)) {
        error += not_kept;
        return false;
    }
    return true;
}

}  // namespace zb
