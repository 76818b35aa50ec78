// Painting, picking, undo and redo, and the checker's verdict after each change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/edit_session.h"
#include "game/levels/tile_map.h"
#include "tools/levels/level_source.h"

namespace fs = std::filesystem;
using namespace zb::editor;

namespace {

// Gives the position in the tile bar, which is what set_brush takes, and not the tile's code.
// Overlay entries are skipped so that none is taken for a tile; -1 means the bar has no such tile.
int brush_of(const char* tile) {
    const int code = zb::levels::tile_code_by_name(tile);
    const auto bar = tile_bar();
    for (std::size_t i = 0; i < bar.size(); ++i)
        if (!bar[i].overlay && bar[i].tile == code) return int(i);
    return -1;
}

// The overlays' counterpart: found by the digit character, so '3' and not 3.
int overlay_brush(char digit) {
    const auto bar = tile_bar();
    for (std::size_t i = 0; i < bar.size(); ++i)
        if (bar[i].overlay && bar[i].digit == digit) return int(i);
    return -1;
}

// Leaves the brush on this tile, and makes one undo step if the cell changes.
void paint(EditSession& s, const char* tile, int column, int row) {
    s.set_brush(brush_of(tile));
    s.paint(column, row);
}

// Looking backwards from position 0 can only match at 0, so this asks whether a problem's text
// starts with the given words; the coordinates that may follow need not be known.
bool has_problem(const EditSession& s, const std::string& start) {
    for (const auto& p : s.problems())
        if (p.text.rfind(start, 0) == 0) return true;
    return false;
}

// A level the checker takes: a floor, a start, two boots and an exit against the wall.
void paint_small_level(EditSession& s) {
    // The whole floor is one stroke, so this level takes five undo steps: floor, start, two boots,
    // exit. The exit comes last, which tests that undo one step rely on.
    s.set_brush(brush_of("ledge_a"));
    s.begin_stroke(1, 10);
    s.stroke_to(17, 10);
    s.end_stroke();
    paint(s, "start", 2, 9);
    paint(s, "boot", 6, 9);
    paint(s, "boot", 10, 9);
    paint(s, "exit", 17, 9);
}

}  // namespace

TEST(EditSession, ABarEntryForEveryTileAndOverlay) {
    const auto bar = tile_bar();
    // The one extra entry is the overlay eraser, kNoOverlay, at the very end of the bar.
    ASSERT_EQ(bar.size(), std::size_t(zb::kTileCodes) + zb::overlay_table().size() + 1);
    // For tiles, position and code are the same number, overlays come after them.
    for (int code = 0; code < zb::kTileCodes; ++code) EXPECT_EQ(bar[code].tile, code);
    EXPECT_TRUE(bar.back().overlay);
    EXPECT_EQ(bar.back().digit, kNoOverlay);
}

TEST(EditSession, ADragPaintsEveryCellOfItsLineAsOneStep) {
    EditSession s(LevelDocument::blank("x.lvl"));
    const int block = zb::levels::tile_code_by_name("block_a");
    s.set_brush(brush_of("block_a"));
    s.begin_stroke(1, 1);
    s.stroke_to(9, 5);  // a jump of the pointer: the cells between are painted too
    s.stroke_to(9, 10);
    s.end_stroke();
    int painted = 0;
    for (int c = 1; c <= 17; ++c)
        for (int r = 1; r <= 10; ++r) painted += s.document().tile(c, r) == block;
    // From (1, 1) to (9, 5) the line has one cell in each of 9 columns. The leg down to (9, 10)
    // covers rows 5 to 10, but (9, 5) is already counted, so it adds 5.
    EXPECT_EQ(painted, 9 + 5);
    for (int r = 5; r <= 10; ++r) EXPECT_EQ(s.document().tile(9, r), block);
    // Half way along the slanted leg: 4 of 8 columns and 2 of 4 rows from its beginning.
    EXPECT_EQ(s.document().tile(5, 3), block);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.document().content(), LevelDocument::blank("x.lvl").content());
    // Nothing is left to undo, so both legs of the drag went back in the single undo above.
    EXPECT_FALSE(s.undo());
}

TEST(EditSession, UndoAndRedoHaveNoLimit) {
    EditSession s(LevelDocument::blank("x.lvl"));
    const std::string empty = s.document().text();
    std::vector<std::string> texts;
    for (int i = 0; i < 170; ++i) {
        // Goes through the playfield's 17 columns and 10 rows once, a new cell each time: step 0
        // is (1, 1), step 17 is (1, 2), step 169 is (17, 10). Each paint therefore changes
        // something and is a step.
        paint(s, i % 2 ? "block_b" : "drag_a", 1 + i % 17, 1 + i / 17);
        texts.push_back(s.document().text());
    }
    for (int i = 169; i >= 0; --i) {
        // texts[i] was taken after step i, so it is compared before that step is undone.
        EXPECT_EQ(s.document().text(), texts[i]);
        ASSERT_TRUE(s.undo());
    }
    EXPECT_EQ(s.document().text(), empty);
    EXPECT_FALSE(s.modified());
    // A hundred redos bring back steps 0 to 99. Cell (17, 10) belongs to step 169 and is still
    // empty, which the next two paints use.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.document().text(), texts[99]);
    // A new change after undo drops what could be redone.
    paint(s, "bonus", 17, 10);
    EXPECT_FALSE(s.redo());
    // Painting a cell with what it holds is no step.
    ASSERT_TRUE(s.undo());
    // The undo above took the bonus away, so the cell already holds backdrop. If this paint made a
    // step, the next undo would only remove it and leave texts[99] and not texts[98].
    paint(s, "backdrop", 17, 10);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.document().text(), texts[98]);
}

TEST(EditSession, PickTakesTheTileOrOverlayUnderThePointer) {
    EditSession s(LevelDocument::blank("x.lvl"));
    paint(s, "lift", 4, 4);
    s.set_brush(overlay_brush('3'));
    s.paint(5, 5);
    // Moves the brush away first, so that the pick has to bring it back.
    s.set_brush(0);
    s.pick(4, 4);
    EXPECT_EQ(s.brush(), brush_of("lift"));
    s.pick(5, 5);
    EXPECT_EQ(s.brush(), overlay_brush('3'));
    s.pick(0, 0);  // the frame: no change
    EXPECT_EQ(s.brush(), overlay_brush('3'));
}

TEST(EditSession, TheCheckerSpeaksAfterEveryChangeAndMarksItsCells) {
    EditSession s(LevelDocument::blank("x.lvl"));
    // A blank level starts with its problems listed, before any change is made.
    EXPECT_TRUE(has_problem(s, "no start"));
    EXPECT_TRUE(has_problem(s, "no exit"));
    EXPECT_TRUE(has_problem(s, "no boots"));
    paint_small_level(s);
    // The message after << is evaluated only when the check fails, so problems()[0] is not read
    // from an empty list.
    EXPECT_TRUE(s.problems().empty()) << s.problems()[0].text;

    paint(s, "backdrop", 17, 10);  // nothing under the exit
    ASSERT_EQ(s.problems().size(), 1u);
    EXPECT_TRUE(has_problem(s, "nothing to stand on below the exit (17, 9)"));
    // One problem marks two cells, the exit and the empty cell below it; the neighbour at (16, 9)
    // stays unmarked.
    EXPECT_TRUE(s.marked(17, 9));
    EXPECT_TRUE(s.marked(17, 10));
    EXPECT_FALSE(s.marked(16, 9));
    s.undo();
    EXPECT_TRUE(s.problems().empty());
    s.undo();  // back before the exit
    EXPECT_TRUE(has_problem(s, "no exit"));
}

TEST(EditSession, SavingWritesTheFileAndUndoBackGivesItAgain) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("editor_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "new.lvl").string();
    EditSession s(LevelDocument::blank(path));
    std::string error;
    // Saving works with nothing changed; this writes the blank level that the last save has to
    // match byte for byte.
    ASSERT_TRUE(s.save(error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::stringstream first;
    // Read into memory now, because the next save replaces what is at this path.
    first << in.rdbuf();
    paint_small_level(s);
    EXPECT_TRUE(s.modified());
    ASSERT_TRUE(s.save(error)) << error;
    EXPECT_FALSE(s.modified());
    // undo() returns false once no step is left, which ends the loop. The save in between did not
    // cut the history short.
    while (s.undo()) {
    }
    ASSERT_TRUE(s.save(error));
    std::ifstream again(path, std::ios::binary);
    std::stringstream second;
    second << again.rdbuf();
    EXPECT_EQ(second.str(), first.str());
    // The temporary file the save went by is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A folder that is not there: the error names the file, nothing is written.
    EXPECT_FALSE(s.save_as((dir / "none" / "x.lvl").string(), error));
    EXPECT_NE(error.find("none/x.lvl"), std::string::npos) << error;
    // A save-as that fails leaves the document on its old path.
    EXPECT_EQ(s.document().path(), path);
    fs::remove_all(dir);
}

TEST(EditSession, PaintingAStartMovesTheLevelsOneStart) {
    EditSession s(LevelDocument::blank("x.lvl"));
    paint_small_level(s);
    const int start = zb::levels::tile_code_by_name("start");
    // Painting a second start clears the first cell to backdrop in the same step, so the level
    // never has two.
    paint(s, "start", 8, 5);
    EXPECT_EQ(s.document().tile(8, 5), start);
    EXPECT_EQ(s.document().tile(2, 9), zb::levels::tile_code_by_name("backdrop"));
    EXPECT_TRUE(s.problems().empty()) << s.problems()[0].text;
    // A drag with the start paints it once, where the drag ends.
    s.begin_stroke(1, 1);
    s.stroke_to(5, 1);
    s.end_stroke();
    int starts = 0;
    for (int c = 1; c <= 17; ++c)
        for (int r = 1; r <= 10; ++r) starts += s.document().tile(c, r) == start;
    // The start is not left behind in cells (1, 1) to (4, 1) on the way.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(s.document().tile(5, 1), start);
    // One undo brings the start back where it was.
    ASSERT_TRUE(s.undo());
    // The drag's single step covers both the old start's removal and the new one, so one undo
    // restores both cells.
    EXPECT_EQ(s.document().tile(8, 5), start);
    EXPECT_EQ(s.document().tile(5, 1), zb::levels::tile_code_by_name("backdrop"));
}

TEST(EditSession, APaintTheLegendCannotTakeSaysWhyAndChangesNothing) {
    // Gives a legend line to S and to each character listed below, so that a tile new to this
    // level finds no character free.
    std::string text = "legend S backdrop\n";
    for (char ch : std::string("ACFGHIJKMNOPQTVWYZnopqrstuvwxyz0123456789/|?@[]{}'`\\"))
        text += std::string("legend ") + ch + " backdrop\n";
    text += "map:\n";
    // Ten rows of 17 cells, the size of the playfield.
    for (int r = 0; r < 10; ++r) text += ".................\n";
    LevelDocument d;
    std::string error;
    ASSERT_TRUE(LevelDocument::parse("full.lvl", text, d, error)) << error;
    EditSession s(std::move(d));
    paint(s, "start", 4, 4);
    EXPECT_EQ(s.take_refusal(), "not painted: the legend has no character left for start");
    // Taking the message also clears it, so each refusal is told once.
    EXPECT_EQ(s.take_refusal(), "");
    EXPECT_FALSE(s.modified());
    // A refused paint leaves no step behind that an undo would spend itself on.
    EXPECT_FALSE(s.undo());
}

TEST(EditSession, BlocksAreCopiedPastedFlippedFilledAndCutEachAsOneStep) {
    auto code = [](const char* name) { return zb::levels::tile_code_by_name(name); };
    EditSession s(LevelDocument::blank("x.lvl"));
    paint_small_level(s);
    // These two cells are the top row of the block copied below: a patroller with a direction, and
    // a lift with an overlay on it.
    paint(s, "patroller_left", 4, 5);
    paint(s, "lift", 5, 5);
    s.set_brush(overlay_brush('2'));
    s.paint(5, 5);
    const std::string original = s.document().text();

    EXPECT_FALSE(s.copy_selection());  // nothing selected
    EXPECT_FALSE(s.paste(1, 1));       // nothing copied
    s.select(5, 6, 4, 5);              // corners in any order
    // The block is (4, 5) to (5, 6), two by two. Its tiles are stored row by row from the top
    // left, so tiles[0] is the patroller and tiles[1] the lift.
    ASSERT_TRUE(s.copy_selection());
    EXPECT_EQ(s.clipboard().columns, 2);
    EXPECT_EQ(s.clipboard().rows, 2);
    ASSERT_TRUE(s.paste(12, 2));
    EXPECT_EQ(s.document().tile(12, 2), code("patroller_left"));
    EXPECT_EQ(s.document().tile(13, 2), code("lift"));
    EXPECT_EQ(s.document().overlay(13, 2), '2');
    ASSERT_TRUE(s.paste(17, 1));  // the column past the playfield is dropped
    EXPECT_EQ(s.document().tile(17, 1), code("patroller_left"));
    // The block is cut off at the edge, not pushed left to fit: only its left column lands, in
    // column 17.
    EXPECT_EQ(s.document().tile(16, 1), code("backdrop"));

    s.select(12, 2, 13, 2);
    // The row patroller, lift becomes lift, patroller. The overlay moves along with its lift, and
    // the patroller changes into the tile facing the other way.
    ASSERT_TRUE(s.flip_selection());
    EXPECT_EQ(s.document().tile(12, 2), code("lift"));
    EXPECT_EQ(s.document().overlay(12, 2), '2');
    EXPECT_EQ(s.document().tile(13, 2), code("patroller_right"));  // turned round
    EXPECT_EQ(s.clipboard().tiles[0], code("patroller_left"));     // the copy stays

    s.set_brush(brush_of("block_a"));
    s.select(1, 1, 3, 2);
    // Fills with the current brush, here six cells in one step.
    ASSERT_TRUE(s.fill_selection());
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) EXPECT_EQ(s.document().tile(c, r), code("block_a"));

    s.select(12, 2, 13, 2);
    ASSERT_TRUE(s.cut_selection());
    EXPECT_EQ(s.document().tile(12, 2), code("backdrop"));
    EXPECT_EQ(s.document().overlay(12, 2), kNoOverlay);
    // Cutting copies first, so the clipboard now holds the flipped row: lift, then the patroller
    // facing right.
    EXPECT_EQ(s.clipboard().tiles[1], code("patroller_right"));
    const std::string edited = s.document().text();

    // Two pastes, a flip, a fill and a cut make five steps. Selecting and copying add none.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.document().text(), original);
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.document().text(), edited);

    // A pasted start is the level's one start.
    s.select(2, 9, 2, 9);
    ASSERT_TRUE(s.copy_selection());
    // The pasted start follows the same rule as a painted one: the cell it was copied from is
    // cleared.
    ASSERT_TRUE(s.paste(8, 3));
    EXPECT_EQ(s.document().tile(8, 3), code("start"));
    EXPECT_EQ(s.document().tile(2, 9), code("backdrop"));
}
