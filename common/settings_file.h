// A program's settings file in TOML: read with one-line warnings that name the line, values
// changed in place so that the player's comments and layout stay, written whole or not at all.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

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

    // "PATH:LINE: what" on the warning stream.
    void warn(const toml::source_region& where, std::string_view what);

    // Sets `section`.`key` to `value`, a TOML value as written ("true", "960", "\"sharp\"").
    // Then save() writes the file; false with `error` when it cannot, or when the file could
    // not be read as TOML (it stays as the player left it).
    void set(std::string_view section, std::string_view key, std::string_view value);
    bool save(std::string& error);

    const std::string& path() const { return path_; }
    // False after a file that could not be read: it will not be written.
    bool readable() const { return readable_; }

  private:
    const toml::node* find(std::string_view section, std::string_view key) const;

    std::string path_, program_;
    std::ostream& warnings_;
    std::string text_;
    toml::table table_;
    bool readable_ = true;
};

}  // namespace zb
