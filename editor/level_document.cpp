/*
 * Turns the text of a level file into editable content and back. Parsing checks the text with the
 * shared level reader, then walks it a second time to record each line's kind, wording and line
 * end beside the parsed cells. Edits touch only the current content and the table of added legend
 * characters. Writing walks the recorded lines again and puts in new wording where the content
 * differs from what was read, so parsing has to come first, even for a blank level.
 */
#include "editor/level_document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "common/regular_file.h"
#include "game/levels/tile_map.h"
#include "tools/levels/level_source.h"

namespace zb::editor {

namespace {

constexpr const char* kBlankRow = ".................";
// Characters the editor may give a tile that the file's legend has no character for.
constexpr std::string_view kSpareCharacters =
    "ACFGHIJKMNOPQTVWYZnopqrstuvwxyz0123456789/|?@[]{}'`\\";

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Expects a trimmed line that starts with '#'. One space after it is dropped because the writer
// puts one back: "#  two" gives " two", which is written as "#  two" again.
std::string comment_text(const std::string& trimmed_line) {
    std::string t = trimmed_line.substr(1);
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

// "07-kick-off.lvl" -> "Kick off"
std::string title_from_path(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    // A name made up only of digits and separators, such as "12.lvl", has no title. Past this
    // check the title has at least one character, so title[0] exists.
    const auto start = stem.find_first_not_of("0123456789-_ ");
    if (start == std::string::npos) return "";
    std::string title = stem.substr(start);
    std::replace(title.begin(), title.end(), '-', ' ');
    std::replace(title.begin(), title.end(), '_', ' ');
    title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

}  // namespace

// Goes through text and parse so that a new level has recorded lines like one that was read;
// text() has nothing else to write from. The throw means the text built here was itself rejected.
LevelDocument LevelDocument::blank(const std::string& path) {
    std::string text;
    const std::string title = title_from_path(path);
    if (!title.empty()) text += "title: " + title + "\n";
    text += "map:\n";
    for (int r = 0; r < kMapRows; ++r) text += std::string(kBlankRow) + "\n";
    LevelDocument d;
    std::string error;
    if (!parse(path, text, d, error)) throw std::logic_error(error);
    return d;
}

bool LevelDocument::open(const std::string& path, LevelDocument& out, std::string& error) {
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    // A missing file does not set ec, so an error here means its presence could not be determined.
    // Treating that as missing would open a blank level in place of an existing one.
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    if (!there) {
        out = blank(path);
        return true;
    }
    std::string text;
    if (!files::read_regular_file(path, text, error)) {
        error = "cannot read " + path + ": " + error;
        return false;
    }
    return parse(path, text, out, error);
}

bool LevelDocument::parse(const std::string& path, const std::string& text, LevelDocument& out,
                          std::string& error) {
    levels::LevelSource source;
    if (!levels::parse_level_source(path, text, source, error)) return false;
    // Filled apart and moved to `out` only at the end, so a failed parse leaves the caller's
    // document as it was.
    LevelDocument d;
    d.path_ = path;
    d.legend_ = source.legend;
    // The same reading as the level compiler's: grid rows follow their heading, other lines
    // are trimmed; only the kinds of lines are noted here.
    LineKind grid = LineKind::Verbatim;
    // kMapRows means "outside a grid". A heading sets this to 0, the next ten lines become rows 0
    // to 9, and then lines are classified again. A grid row that starts with '#' is therefore not
    // taken for a comment.
    int grid_rows = kMapRows;
    for (std::size_t pos = 0; pos < text.size();) {
        Line line{LineKind::Verbatim, 0, "", ""};
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            line.text = text.substr(pos, nl - pos);
            line.end = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
            pos = nl + 1;
        }
        // The first line's end becomes the one used for lines added later, so a file with "\r\n"
        // gets new lines of the same sort.
        if (d.lines_.empty() && !line.end.empty()) d.line_end_ = line.end;
        if (grid_rows < kMapRows) {
            line.kind = grid;
            line.row = grid_rows++;
        } else {
            const std::string t = trim(line.text);
            if (t == "map:") {
                line.kind = LineKind::MapHeading;
                grid = LineKind::MapRow;
                grid_rows = 0;
            } else if (t == "overlays:") {
                line.kind = LineKind::OverlayHeading;
                grid = LineKind::OverlayRow;
                grid_rows = 0;
            } else if (!t.empty() && t[0] == '#') {
                line.kind = LineKind::Comment;
                // Collected in file order: text() pairs the n-th comment with the n-th Comment
                // line.
                d.original_.comments.push_back(comment_text(t));
            } else if (t.rfind("title:", 0) == 0) {
                line.kind = LineKind::Title;
            }
        }
        d.lines_.push_back(std::move(line));
    }
    // A level without overlays gets full rows of kNoOverlay, so cells can be addressed without a
    // special case; had_overlays_ remembers that the file had none.
    for (int r = 0; r < kMapRows; ++r) {
        d.original_.map[r] = source.map[r];
        d.original_.overlays[r] =
            source.overlays.empty() ? std::string(kMapColumns, kNoOverlay) : source.overlays[r];
    }
    d.original_.title = source.title;
    d.had_overlays_ = !source.overlays.empty();
    d.content_ = d.original_;
    out = std::move(d);
    return true;
}

// Compares with original_, which only parse sets, so the result always starts from the lines as
// read, however many edits or calls came before.
std::string LevelDocument::text() const {
    const LevelContent& c = content_;
    const bool title_changed = c.title != original_.title;
    const bool comments_changed = c.comments != original_.comments;
    const bool any_overlay = std::any_of(c.overlays.begin(), c.overlays.end(), [](auto& row) {
        return row.find_first_not_of(kNoOverlay) != std::string::npos;
    });
    // lines_.size() stands for "no comment line".
    std::size_t last_comment = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::Comment) last_comment = i;

    const bool overlay_heading = std::any_of(lines_.begin(), lines_.end(), [](const Line& l) {
        return l.kind == LineKind::OverlayHeading;
    });

    std::string out;
    // Each row is preceded by a line end, and the line before it gives its own end to the last
    // row. A file whose final line had no line end still has none after the overlays are added.
    auto overlay_rows = [&](const std::string& last_end) {
        for (int r = 0; r < kMapRows; ++r)
            out += line_end_ + c.overlays[r] + (r + 1 < kMapRows ? "" : last_end);
    };
    std::size_t next_comment = 0;
    auto comment_line = [&](const std::string& t) {
        return t.empty() ? std::string("#") : "# " + t;
    };
    auto rest_of_comments = [&] {
        for (; next_comment < c.comments.size(); ++next_comment)
            out += comment_line(c.comments[next_comment]) + line_end_;
    };
    // With no comment line to follow, new comments go to the top of the file.
    if (comments_changed && last_comment == lines_.size()) rest_of_comments();
    bool title_written = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        switch (line.kind) {
            case LineKind::Comment:
                if (!comments_changed) {
                    out += line.text + line.end;
                } else if (next_comment < c.comments.size()) {
                    out += comment_line(c.comments[next_comment++]) + line.end;
                }
                // Surplus comments follow the last old one: with two lines read and three comments
                // now, the third is written here. With only one left, the second line disappears
                // together with its end.
                if (comments_changed && i == last_comment) rest_of_comments();
                break;
            case LineKind::Title:
                title_written = true;
                if (!title_changed) {
                    out += line.text + line.end;
                } else {
                    out += (c.title.empty() ? "title:" : "title: " + c.title) + line.end;
                }
                break;
            case LineKind::MapHeading:
                // No title line has come before the map, so a new title is put in ahead of the
                // heading.
                if (title_changed && !title_written && !c.title.empty())
                    out += "title: " + c.title + line_end_;
                for (const auto& [ch, code] : added_legend_) {
                    const char letter = ch;  // a structured binding cannot be captured
                    // Added characters stay in the table after their tile is painted over or
                    // undone; only those still on the map get a legend line.
                    const bool used = std::any_of(c.map.begin(), c.map.end(), [letter](auto& row) {
                        return row.find(letter) != std::string::npos;
                    });
                    if (used)
                        out +=
                            std::string("legend ") + ch + " " + tile_table()[code].name + line_end_;
                }
                out += line.text + line.end;
                break;
            case LineKind::MapRow:
                // An unchanged row as it was read: the reader takes a row with stray line-end
                // bytes, and those stay.
                out += c.map[line.row] == original_.map[line.row] ? line.text : c.map[line.row];
                // The grid is added only once some cell holds an overlay, so a file without one
                // does not gain ten empty rows.
                if (line.row == kMapRows - 1 && !had_overlays_ && !overlay_heading && any_overlay) {
                    out += line_end_ + "overlays:";
                    overlay_rows(line.end);
                } else {
                    out += line.end;
                }
                break;
            case LineKind::OverlayHeading:
                // A heading without its rows can only end the file: the rows go under it.
                out += line.text;
                if (!had_overlays_ && any_overlay) {
                    overlay_rows(line.end);
                } else {
                    out += line.end;
                }
                break;
            case LineKind::OverlayRow:
                out +=
                    (c.overlays[line.row] == original_.overlays[line.row] ? line.text
                                                                          : c.overlays[line.row]) +
                    line.end;
                break;
            case LineKind::Verbatim:
                out += line.text + line.end;
                break;
        }
    }
    return out;
}

std::string LevelDocument::item() const {
    levels::LevelSource source;
    source.legend = legend_;
    // insert keeps existing keys, so the file's own legend has precedence, as in code_of.
    source.legend.insert(added_legend_.begin(), added_legend_.end());
    source.map.assign(content_.map.begin(), content_.map.end());
    source.overlays.assign(content_.overlays.begin(), content_.overlays.end());
    return levels::encode_level(source);
}

int LevelDocument::code_of(char c) const {
    if (auto it = legend_.find(c); it != legend_.end()) return it->second;
    if (auto it = added_legend_.find(c); it != added_legend_.end()) return it->second;
    return -1;
}

char LevelDocument::char_for(int code, char current) {
    // Keeping a character that already means this tile leaves the row equal to the one read, and
    // so written back unchanged.
    if (code_of(current) == code) return current;
    // A default character serves only if this file's legend gives it the same code, since a file
    // may use it for another tile.
    for (const auto& [ch, c] : levels::default_legend())
        if (c == code && code_of(ch) == code) return ch;
    for (const auto* legend : {&legend_, &added_legend_})
        for (const auto& [ch, c] : *legend)
            if (c == code) return ch;
    for (char ch : kSpareCharacters) {
        if (code_of(ch) < 0) {
            // Entries are never removed here. Undo and redo swap only the content, and a restored
            // map may use the character again.
            added_legend_[ch] = code;
            return ch;
        }
    }
    return 0;
}

// The indexes are not checked: column must be 1-17 and row 1-10. Column 1, row 1 is map[0][0].
int LevelDocument::tile(int column, int row) const {
    return code_of(content_.map[row - kFirstInteriorRow][column - kFirstInteriorColumn]);
}

char LevelDocument::overlay(int column, int row) const {
    return content_.overlays[row - kFirstInteriorRow][column - kFirstInteriorColumn];
}

bool LevelDocument::set_tile(int column, int row, int code) {
    char& cell = content_.map[row - kFirstInteriorRow][column - kFirstInteriorColumn];
    // Chosen before the cell is written, so a failure leaves the map untouched.
    const char ch = char_for(code, cell);
    if (ch == 0) return false;
    cell = ch;
    return true;
}

void LevelDocument::set_overlay(int column, int row, char digit) {
    content_.overlays[row - kFirstInteriorRow][column - kFirstInteriorColumn] = digit;
}

}  // namespace zb::editor
