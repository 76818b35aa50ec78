// A level as the editor holds it: the cells of its map and overlays, its title and comment
// lines, and the text it came from. Saving writes the text back line by line, so a file
// keeps its layout and stays byte for byte the same where nothing changed.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/numeric.h"

namespace zb::editor {

constexpr int kMapRows = 10, kMapColumns = 17;
constexpr int kCellPixels = kCellSize;  // a cell's side on the screen, as the game draws it
constexpr char kNoOverlay = '.';

// What an edit changes; undo and redo step between these.
struct LevelContent {
    std::array<std::string, kMapRows> map;       // characters of the legend
    std::array<std::string, kMapRows> overlays;  // kNoOverlay or an overlay digit
    std::string title;
    std::vector<std::string> comments;  // the text after '#', one per comment line
    bool operator==(const LevelContent&) const = default;
};

class LevelDocument {
  public:
    // A new level: an empty sky inside the frame, titled after the file name.
    static LevelDocument blank(const std::string& path);
    // The level in the file at `path`, or a blank one when there is none; false with the
    // reason when the file cannot be read or is no level source.
    static bool open(const std::string& path, LevelDocument& out, std::string& error);
    // False with "path:line: what" when the text is no level source.
    static bool parse(const std::string& path, const std::string& text, LevelDocument& out,
                      std::string& error);

    std::string text() const;  // the .lvl file
    std::string item() const;  // the level as the game reads it, without line end

    // Cells are addressed as the game does: columns 1-17, rows 1-10.
    int tile(int column, int row) const;
    char overlay(int column, int row) const;
    // False, the cell unchanged, when the tile has no character in the legend and none is
    // left to give it.
    bool set_tile(int column, int row, int code);
    void set_overlay(int column, int row, char digit);

    const LevelContent& content() const { return content_; }
    void set_content(const LevelContent& content) { content_ = content; }
    const std::string& path() const { return path_; }
    void set_path(const std::string& path) { path_ = path; }

  private:
    enum class LineKind {
        Verbatim,
        Comment,
        Title,
        MapHeading,
        MapRow,
        OverlayHeading,
        OverlayRow
    };
    struct Line {
        LineKind kind;
        int row;           // MapRow, OverlayRow
        std::string text;  // as read, without its end
        std::string end;   // "\n", "\r\n" or "" on a last line without one
    };
    char char_for(int code, char current);  // 0 when no character is left
    int code_of(char c) const;

    std::string path_;
    std::vector<Line> lines_;
    std::map<char, int> legend_;        // the file's legend
    std::map<char, int> added_legend_;  // characters the editor gave to other tiles
    LevelContent original_;             // as read: unchanged parts are written as read
    LevelContent content_;
    bool had_overlays_ = false;  // the file has an overlays grid (a bare heading is none)
    std::string line_end_ = "\n";
};

}  // namespace zb::editor
