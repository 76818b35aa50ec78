// A program's settings file in TOML: read with one-line warnings that name the line, values
// changed in place so that the player's comments and layout stay, written whole or not at all.
// A change is merged into the file as it is when it is written, so that an edit made
// meanwhile (by hand, or by another run) is kept, and is read back before it is written.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

class SettingsFile {
  public:
    // `program` starts every warning. Nothing is read yet: an empty table.
    SettingsFile(std::string path, std::string program, std::ostream& warnings);

    // Reads the file. A missing one is written from `default_text` first (folders made), so a
    // player finds every setting explained. A file that is not TOML gives one warning and an
    // empty table, and is never written back.
    void load(std::string_view default_text);

    // Values of `section`.`key`; a value of the wrong kind or out of range warns (naming its
    // line) and gives nothing, as a missing one does.
    std::optional<bool> boolean(std::string_view section, std::string_view key);
    std::optional<int64_t> integer(std::string_view section, std::string_view key, int64_t low,
                                   int64_t high);
    std::optional<std::string> text(std::string_view section, std::string_view key);
    const toml::table* table(std::string_view section) const;

    // The whole file as read, for a program's check of what it does not know.
    const toml::table& root() const { return table_; }

    // "PATH:LINE: what" on the warning stream.
    void warn(const toml::source_region& where, std::string_view what);

    // Notes that `section`.`key` is to become `value`, a TOML value as written ("true",
    // "960", "\"sharp\""). save() then reads the file again (under a lock on its folder, so
    // that writers take turns), changes those lines alone and writes it; false with `error`,
    // and nothing written, when the file could not be read at the start or cannot be now,
    // when a change would not read back as set, or when the file cannot be replaced (a
    // read-only one is left alone).
    void set(std::string_view section, std::string_view key, std::string_view value);
    bool save(std::string& error);

    const std::string& path() const { return path_; }
    // False after a file that could not be read: it will not be written.
    bool readable() const { return readable_; }
    bool changed() const { return !changes_.empty(); }

  private:
    struct Change {
        std::string section, key, value;
    };

    const toml::node* find(std::string_view section, std::string_view key) const;

    std::string path_, program_;
    std::ostream& warnings_;
    std::string default_text_;
    toml::table table_;
    std::vector<Change> changes_;
    bool readable_ = true;
};

}  // namespace zb
