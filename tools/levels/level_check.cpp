/*
 * Runs the game's own level builder on a level item and turns the cells it leaves behind into a
 * list of problems. find_level_problems prepares a Game, lets build_level_cells fill it and hands
 * it to decoded_level_problems, which only reads it. The vector returned there keeps the cells for
 * an editor, while check_level_item and check_decoded_level pass on just the texts.
 * check_level_file splits a file into items and reports on each under its number.
 */
#include "tools/levels/level_check.h"

#include <string>

#include "game/levels/level_builder.h"
#include "game/levels/tile_map.h"
#include "game/numeric.h"
#include "game/platform/failure.h"
#include "tools/levels/check_platform.h"

namespace zb::levels {

namespace {

// The builder's result is compared with this by ==, which is exact because -1 has an exact float
// form.
constexpr float kNotSet = -1;

std::string cell_name(int column, int row) {
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// The column is the first index. Neither index is checked here, so callers must pass a cell the
// map has.
CellKind kind_at(const Game& g, int column, int row) {
    return g.levels.tile_map.cell_kind[column][row];
}

// A ledge carries the figure but does not block it sideways, so the wall checks below compare with
// Solid alone.
bool holds(CellKind k) {
    return k == CellKind::Ledge || k == CellKind::Solid;
}

// A pusher kicks the figure 16 pixels on without looking; it must land on open ground.
void check_kick(const Game& g, const Pusher& p, int direction, std::vector<LevelProblem>& out) {
    int column = cell_of(p.x), row = cell_of(p.y);
    // For a right pusher in column 5 the figure stands in 6 and lands in 7; for a left one, in 4
    // and 3.
    int stand = column + direction, land = column + 2 * direction;
    // The range test comes first so that kind_at is asked only about interior columns; the landing
    // cell below is tested in the same order.
    if (stand < kFirstInteriorColumn || stand > kLastInteriorColumn ||
        kind_at(g, stand, row) == CellKind::Solid) {
        return;  // nobody can stand beside it, so it never fires
    }
    const char* side = direction > 0 ? "right" : "left";
    if (land < kFirstInteriorColumn || land > kLastInteriorColumn) {
        out.push_back({std::string(side) + " pusher at " + cell_name(column, row) +
                           " kicks the figure into the frame",
                       {{column, row}}});
    } else if (kind_at(g, land, row) == CellKind::Solid) {
        out.push_back({std::string(side) + " pusher at " + cell_name(column, row) +
                           " kicks the figure into a solid cell",
                       {{column, row}, {land, row}}});
    }
}

// The cells of every start, in the order the builder reads them.
std::vector<std::pair<int, int>> start_cells(const std::string& line) {
    std::vector<std::pair<int, int>> out;
    // Positions count from 1, so 0 must not be passed. Past the end this gives 0, which lets a
    // short line be scanned without reading outside it.
    auto byte = [&](std::size_t pos) { return pos <= line.size() ? uint8_t(line[pos - 1]) : 0; };
    std::size_t pos = 0;
    for (int column = kFirstInteriorColumn; column <= kLastInteriorColumn; ++column) {
        for (int row = kFirstInteriorRow; row <= kLastInteriorRow; ++row) {
            // A byte is the tile code plus the base: with a base of 100, byte 108 is code 8. The
            // lookup can give null, hence the test before effect is read.
            const TileRow* tile = tile_row(byte(++pos) - kTileByteBase);
            if (tile && tile->effect == TileEffect::Start) out.push_back({column, row});
            // An overlay byte belongs to the cell just read. Left unskipped, it would be taken for
            // the next cell's tile and shift every later coordinate.
            if (overlay_row(byte(pos + 1))) ++pos;
        }
    }
    return out;
}

}  // namespace

// Needs a Game straight from the builder. The checks do not stop at the first finding, so one
// level can yield several problems, in a fixed order.
std::vector<LevelProblem> decoded_level_problems(const Game& g) {
    std::vector<LevelProblem> out;
    const LevelsState& lv = g.levels;
    std::size_t used = static_cast<std::size_t>(to_whole(lv.read_pos));
    // The builder appends three blanks; anything else past the last cell is misplaced data.
    if (used + 3 < lv.level_line.size()) {
        // The condition keeps this unsigned subtraction from wrapping: 175 bytes in the line with
        // 170 used gives 175 - 3 - 170 = 2.
        out.push_back(
            {std::to_string(lv.level_line.size() - 3 - used) + " bytes after the 170th cell", {}});
    }
    // player_x holds a single start, so duplicates can only be found by scanning the line again.
    const auto starts = start_cells(lv.level_line);
    if (starts.size() > 1) {
        const auto [column, row] = starts.back();
        out.push_back({std::to_string(starts.size()) +
                           " starts: the game starts only at the last, " + cell_name(column, row),
                       starts});
    }
    if (g.shell.player_x == kNotSet) {
        out.push_back({"no start (tile 8)", {}, true});
    } else {
        int column = cell_of(g.shell.player_x);
        if (kind_at(g, column, kLastInteriorRow) == CellKind::Solid) {
            out.push_back({"start column " + std::to_string(column) +
                               " is solid in row 10: the opening jump fails",
                           {{column, kLastInteriorRow}}});
        }
        // Each deadly cell in the bottom two interior rows of the start column is a problem of its
        // own.
        for (int row = kLastInteriorRow - 1; row <= kLastInteriorRow; ++row) {
            if (kind_at(g, column, row) == CellKind::Deadly) {
                out.push_back({"start column " + std::to_string(column) + " is deadly at " +
                                   cell_name(column, row),
                               {{column, row}}});
            }
        }
    }
    if (lv.exit_x == kNotSet) {
        out.push_back({"no exit (tile 22)", {}});
    } else {
        int column = cell_of(lv.exit_x), row = cell_of(lv.exit_y);
        // Play ends only at the exact exit position: the figure has to stand there, and a
        // solid cell beside the exit is what stops a walk exactly on it.
        if (!holds(kind_at(g, column, row + 1))) {
            out.push_back({"nothing to stand on below the exit " + cell_name(column, row),
                           {{column, row}, {column, row + 1}}});
        }
        // One solid neighbour on either side is enough.
        if (kind_at(g, column - 1, row) != CellKind::Solid &&
            kind_at(g, column + 1, row) != CellKind::Solid) {
            out.push_back({"no solid cell beside the exit " + cell_name(column, row) +
                               " to stop the figure on it",
                           {{column, row}}});
        }
    }
    if (lv.boot_count == 0) out.push_back({"no boots", {}});
    // Pusher lists are filled from index 1, so the loop includes the count itself.
    for (int k = 1; k <= to_whole(lv.right_pusher_count); ++k) {
        check_kick(g, lv.right_pushers[k], +1, out);
    }
    for (int k = 1; k <= to_whole(lv.left_pusher_count); ++k) {
        check_kick(g, lv.left_pushers[k], -1, out);
    }
    return out;
}

std::vector<std::string> check_decoded_level(const Game& g) {
    std::vector<std::string> texts;
    for (LevelProblem& p : decoded_level_problems(g)) texts.push_back(std::move(p.text));
    return texts;
}

std::vector<LevelProblem> find_level_problems(CheckPlatform& platform, const std::string& item) {
    Game& g = platform.game();
    // The Game is kept between calls. Without this reset, the previous level's start or exit could
    // hide that this one has none.
    g.shell.player_x = kNotSet;
    g.levels.exit_x = kNotSet;
    // These three blanks are the 3 that decoded_level_problems allows for, so the two must change
    // together.
    g.levels.level_line = item + "   ";
    try {
        build_level_cells(g);
    } catch (const RunTimeFailure& failure) {
        // A failed build leaves the cells incomplete, so the other checks are skipped and this is
        // the only problem returned.
        return {{std::string("the game fails building this level: ") + failure.what(), {}, true}};
    }
    return decoded_level_problems(g);
}

std::vector<std::string> check_level_item(const std::string& item) {
    CheckPlatform platform;
    std::vector<std::string> texts;
    for (LevelProblem& p : find_level_problems(platform, item)) texts.push_back(std::move(p.text));
    return texts;
}

std::vector<LevelReport> check_level_file(const std::string& path) {
    std::vector<LevelReport> reports;
    CheckPlatform platform;
    try {
        for (const std::string& item : platform.read_items(path)) {
            // Sound levels are reported too, with an empty list, which keeps size() + 1 equal to
            // the level's number.
            std::string where = path + " level " + std::to_string(reports.size() + 1);
            reports.push_back({where, check_level_item(item)});
        }
    } catch (const RunTimeFailure& failure) {
        reports.push_back({path, {std::string("cannot read: ") + failure.what()}});
    }
    // An empty list would look like success to a caller that only counts problems.
    if (reports.empty()) reports.push_back({path, {"no levels"}});
    return reports;
}

}  // namespace zb::levels
