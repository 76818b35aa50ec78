// The editor's window driven by key scripts on the headless device: what it refuses and says,
// how it is left, saves and save-as, plays kept as proofs and the pack they go into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "editor/editor_keys.h"
#include "editor/pack_file.h"
#include "editor/recent_files.h"
#include "editor/status_text.h"
#include "editor_run.h"
#include "game/levels/tile_map.h"
#include "tools/levels/level_source.h"
#include "tools/solver/pack_proof.h"

namespace fs = std::filesystem;
using namespace zb::editor;
using zbtest::ctrl_key;
using zbtest::EditorFolder;

namespace {

// An environment variable for one test, put back afterwards.
class ScopedEnv {
  public:
    // Keeps the pointer to the name, not a copy, so the name has to outlive the object. The old
    // value is copied before setenv can make its pointer invalid.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // An unset variable is removed again, not left behind as an empty one.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Returns the entry's position in the tile bar, as set_brush wants it, or -1 when no tile entry
// has this code.
int brush_of(const char* tile) {
    const int code = zb::levels::tile_code_by_name(tile);
    const auto bar = tile_bar();
    for (std::size_t i = 0; i < bar.size(); ++i)
        if (!bar[i].overlay && bar[i].tile == code) return int(i);
    return -1;
}

// The brush stays on this tile afterwards, so a test that cares about the brush sets it again.
void paint(EditSession& s, const char* tile, int column, int row) {
    s.set_brush(brush_of(tile));
    s.paint(column, row);
}

// A floor, a start, two boots and the exit against the right wall: holding Right completes it.
void paint_small_level(EditSession& s) {
    // Nothing is saved here: the session is left with unsaved changes, which many tests below
    // count on.
    s.set_brush(brush_of("ledge_a"));
    s.begin_stroke(1, 10);
    s.stroke_to(17, 10);
    s.end_stroke();
    paint(s, "start", 2, 9);
    paint(s, "boot", 6, 9);
    paint(s, "boot", 10, 9);
    paint(s, "exit", 17, 9);
}

// F9 at tick 5, then the keys of the solver's proof of the small level as a player would
// press them (its frame k starts in tick 5 + k), and K at tick 100 keeps the play.
std::string play_to_the_exit() {
    // The play starts at tick 5, so each tick of the recorded keys is moved on by 5: a line for
    // tick 12 becomes one for tick 17. K has to come after the play is over, when the editor reads
    // the keys again.
    std::string keys = "5 tap F9\n";
    std::istringstream in(zbtest::read_file(fs::path(ZB_EDITOR_FIXTURES) / "small.keys"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Only the number before the first blank is changed; the rest is appended with its blank,
        // so the key and its action stay as recorded.
        const auto blank = line.find(' ');
        keys += std::to_string(std::stoi(line.substr(0, blank)) + 5) + line.substr(blank) + "\n";
    }
    return keys + "100 tap K\n";
}

// Looks in all messages of the run, so it does not tell in which order they came.
bool said(const zbtest::EditorOutcome& r, const std::string& text) {
    return r.said.find(text) != std::string::npos;
}

}  // namespace

// Each case fails at another point on the way to a play: the level's own check, the game building
// the level, and the temporary file the play needs. After each of them the editor must still be
// reading keys.
TEST(EditorWindow, F9RefusesALevelTheGameCannotStartAndTheEditorStays) {
    EditorFolder folder;
    struct Case {
        const char* what;
        // A plain function pointer: lambdas that capture nothing convert to it, and
        // paint_small_level fits as it is.
        void (*make)(EditSession&);
        const char* tmpdir;
        const char* says;
    };
    const Case cases[] = {
        {"no start", [](EditSession& s) { paint(s, "boot", 3, 3); }, nullptr,
         "no play: no start (tile 8)"},
        {"51 boots",
         [](EditSession& s) {
             paint_small_level(s);
             s.set_brush(brush_of("boot"));
             // 49 boots on top of the level's two make 51. They go row by row from (1, 1) to (15,
             // 3), well away from the two already in row 9.
             for (int k = 0; k < 49; ++k) s.paint(1 + k % 17, 1 + k / 17);
         },
         nullptr, "no play: the game fails building this level"},
        {"a temporary folder that is not there", paint_small_level, "/nonexistent/zabrik-tmp",
         "no play: cannot make a temporary file in /nonexistent/zabrik-tmp (TMPDIR)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScopedEnv> tmp;
        // Set only for the cases that need it and put back at the end of each round. The test's
        // own folder was made before, under the normal TMPDIR.
        if (c.tmpdir) tmp.emplace("TMPDIR", c.tmpdir);
        EditSession s(LevelDocument::blank(folder.path("x.lvl")));
        c.make(s);
        // F9 is refused at tick 5. If a play had started after all, the F10 at tick 10 would only
        // end it, and the one at 12 would ask but not leave.
        const auto r = folder.run(s, "5 tap F9\n10 tap F10\n12 tap F10\n", 60);
        EXPECT_TRUE(said(r, c.says)) << r.said;
        // Still the editor: F10 is its own, asking first about the unsaved level.
        EXPECT_TRUE(said(r, "unsaved changes: F10 again")) << r.said;
        EXPECT_TRUE(r.left);
    }
}

// The first F10 or close only asks. The second leaves, provided it comes within 3 seconds and
// nothing else was done in between, and the changes are then written to a copy beside the level.
// The table covers both ways to leave, a mix of them, and what cancels the question.
TEST(EditorWindow, OneF10OrCloseNeverDropsChangesAndTheSecondKeepsThem) {
    struct Case {
        const char* what;
        const char* keys;
        std::vector<int64_t> closes;  // of the window, as by its close button
        bool leaves;
        const char* asks;
    };
    const char* f10 = "unsaved changes: F10 again within 3 s";
    const char* close = "unsaved changes: closing the window again within 3 s";
    // A minute is about 1092 ticks, so 3 seconds are about 55: ticks 10 and 30 are close enough,
    // 10 and 70 are not. With a play between, the F10 at tick 15 ends the play, so the one at 20
    // is the first the editor sees. F10 followed by a close counts as two, and the question is
    // F10's.
    const Case cases[] = {
        {"F10 twice within 3 seconds", "10 tap F10\n30 tap F10\n", {}, true, f10},
        {"the second F10 after 3 seconds", "10 tap F10\n70 tap F10\n", {}, false, f10},
        {"a key between", "10 tap F10\n20 tap Right\n30 tap F10\n", {}, false, f10},
        {"a play between", "10 tap F9\n15 tap F10\n20 tap F10\n", {}, false, f10},
        {"two closes within 3 seconds", "", {10, 30}, true, close},
        {"the second close after 3 seconds", "", {10, 70}, false, close},
        {"a key between closes", "20 tap Right\n", {10, 30}, false, close},
        {"F10, then a close", "10 tap F10\n", {30}, true, f10},
        // The first close ends the play, and the editor asks.
        {"closes in play", "10 tap F9\n", {20, 30}, true, close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, or a copy kept by an earlier one would still be there for
        // the exists check.
        EditorFolder folder;
        EditSession s(LevelDocument::blank(folder.path("x.lvl")));
        paint_small_level(s);
        folder.close_window_at(c.closes);
        const auto r = folder.run(s, c.keys, 120);
        EXPECT_EQ(r.left, c.leaves) << r.said;
        EXPECT_TRUE(said(r, c.asks)) << r.said;
        // The copy is written on leaving, not on asking: a run stopped at the tick limit has none.
        EXPECT_EQ(fs::exists(folder.path("x.lvl~")), c.leaves);
        if (c.leaves) {
            EXPECT_TRUE(said(r, "unsaved changes kept in " + folder.path("x.lvl~"))) << r.said;
            EXPECT_EQ(folder.read("x.lvl~"), s.document().text());
        }
    }
    // Nothing unsaved: one F10 or one close leaves and writes nothing.
    for (const bool by_close : {false, true}) {
        // One session for each way out, both blank and unchanged, so there is nothing to ask
        // about.
        EditorFolder folder;
        EditSession s(LevelDocument::blank(folder.path("x.lvl")));
        if (by_close) folder.close_window_at({10});
        EXPECT_TRUE(folder.run(s, by_close ? "" : "10 tap F10\n", 60).left);
        EXPECT_FALSE(fs::exists(folder.path("x.lvl~")));
    }
}

TEST(EditorWindow, TheTitleNamesTheLevelAndMarksUnsavedChanges) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("castle.lvl")));
    // The run has no keys and stops at its tick limit; the title is taken then too. Only the
    // file's name is shown, without its folder.
    EXPECT_EQ(folder.run(s, "", 5).title, "castle.lvl - Zabrik level editor");
    paint(s, "boot", 4, 4);
    EXPECT_EQ(folder.run(s, "", 5).title, "castle.lvl* - Zabrik level editor");
    // The same session goes through all three runs, so the boot painted before is still unsaved
    // when Ctrl+S is pressed.
    EXPECT_EQ(folder.run(s, ctrl_key(5, "S"), 20).title, "castle.lvl - Zabrik level editor");
}

TEST(EditorWindow, ARefusedSaveKeepsTheWorkSaysWhyInFullAndSaveAsGoesElsewhere) {
    EditorFolder folder;
    // Sends the copies kept in the state folder into the test's own folder, not the user's.
    ScopedEnv state("XDG_STATE_HOME", folder.path("state"));
    // As root can write anywhere, the level's folder is a file: no save can go there.
    folder.write("blocked", "");
    EditSession s(LevelDocument::blank(folder.path("blocked/x.lvl")));
    paint_small_level(s);
    std::string keys = ctrl_key(5, "S");
    // Ctrl+Shift+S offers "x.lvl": five Backspaces, then "../ok" and Enter.
    keys += zbtest::ctrl_shift_key(15, "S");
    // Ticks 20 to 28 remove the five characters of x.lvl one at a time.
    for (int k = 0; k < 5; ++k) keys += std::to_string(20 + 2 * k) + " tap Backspace\n";
    // Types ../ok, which is taken from the level's folder and gets the extension added:
    // blocked/../ok becomes ok.lvl in the test's folder. The .. has to be resolved in the name
    // itself, since blocked is a file and cannot be walked through.
    keys += "32 tap Period\n34 tap Period\n36 tap Slash\n38 tap O\n40 tap K\n42 tap Enter\n";
    keys += "50 tap F10\n";
    const auto r = folder.run(s, keys, 100);
    EXPECT_TRUE(said(r, "not saved: " + folder.path("blocked/x.lvl") +
                            ": Not a directory - the changes are still here"))
        << r.said;
    EXPECT_TRUE(said(r, "saved as " + folder.path("ok.lvl"))) << r.said;
    EXPECT_EQ(folder.read("ok.lvl"), s.document().text());
    EXPECT_TRUE(r.left);  // saved: one F10 leaves
    EXPECT_FALSE(s.modified());

    // Left unsaved where nothing can be written beside the level: kept in the state folder.
    EditSession again(LevelDocument::blank(folder.path("blocked/y.lvl")));
    paint_small_level(again);
    // Two F10 leave with the changes unsaved. The usual place beside the level is below a file
    // again, so the copy needs another folder.
    const auto left = folder.run(again, "5 tap F10\n8 tap F10\n", 60);
    EXPECT_TRUE(left.left);
    const fs::path unsaved = folder.path("state/zabrik/unsaved");
    // Has to hold before the next line, which would throw on a folder that is not there.
    ASSERT_TRUE(fs::is_directory(unsaved)) << left.said;
    // Takes the first entry as it comes, so the test does not depend on how the copy is named.
    const auto kept = fs::directory_iterator(unsaved)->path();
    EXPECT_TRUE(said(left, "unsaved changes kept in " + kept.string())) << left.said;
    EXPECT_EQ(zbtest::read_file(kept), again.document().text());
}

// Runs the same save-as twice, once given up with Esc at the question and once confirmed with a
// second Enter.
TEST(EditorWindow, SaveAsOverAnotherFileAsksFirst) {
    EditorFolder folder;
    folder.write("other.lvl", "keep me");
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    paint_small_level(s);
    std::string keys = zbtest::ctrl_shift_key(5, "S");
    // The name offered is x.lvl, hence five Backspaces. This also fits the second run, because the
    // save-as given up in the first left the session on its old path.
    for (int k = 0; k < 5; ++k) keys += std::to_string(10 + 2 * k) + " tap Backspace\n";
    keys += "22 tap O\n24 tap T\n26 tap H\n28 tap E\n30 tap R\n32 tap Enter\n";
    // The first Enter at tick 32 only brings up the question; Esc then leaves the other file as it
    // was.
    const auto first = folder.run(s, keys + "34 tap Esc\n", 60);
    EXPECT_TRUE(said(first, "other.lvl is there: Enter again replaces it")) << first.said;
    EXPECT_EQ(folder.read("other.lvl"), "keep me");
    const auto second = folder.run(s, keys + "34 tap Enter\n", 60);
    EXPECT_EQ(folder.read("other.lvl"), s.document().text()) << second.said;
}

// Follows a level from play to proof to pack. Play, K and Ctrl+P run in one session; then a second
// level of the same file name is added, and the first is changed and added again, to show how the
// pack tells levels apart.
TEST(EditorWindow, APlayThatCompletesTheLevelIsKeptAsItsProofAndGoesIntoThePack) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("small.lvl")));
    paint_small_level(s);
    // The play begins at tick 5, K comes at 100 and Ctrl+P at 110, so the limit of 200 leaves room
    // for the messages.
    const auto r = folder.run(s, play_to_the_exit() + ctrl_key(110, "P"), 200);
    EXPECT_TRUE(said(r, "K keeps this play as the level's proof")) << r.said;
    EXPECT_TRUE(said(r, "this play is the level's proof")) << r.said;
    ASSERT_TRUE(said(r, "added as level 1 of pack.zb (small), with its proof")) << r.said;
    // A pack is its levels' items in order, each ended by a carriage return and a newline.
    EXPECT_EQ(folder.read("pack.zb"), s.document().item() + "\r\n");
    EXPECT_EQ(zb::solver::completed_levels(folder.read("pack.keys"), "pack.zb", 20000), 1);
    zb::solver::RouteSteps steps;
    std::string error;
    // Beside the pack's proof the level keeps its own, named after it: small.lvl gives small.keys.
    EXPECT_TRUE(zb::solver::parse_level_proof(folder.read("small.keys"), steps, error)) << error;

    // The same file name from another folder is another level; the same level replaces itself.
    fs::create_directories(folder.path("more"));
    EditSession other(LevelDocument::blank(folder.path("more/small.lvl")));
    paint_small_level(other);
    // Makes this level's content differ from the first one's, so the later check of the pack's
    // bytes can tell the two apart.
    paint(other, "bonus", 8, 5);
    const auto added = folder.run(other, play_to_the_exit() + ctrl_key(110, "P"), 200);
    EXPECT_TRUE(said(added, "added as level 2 of pack.zb (more/small)")) << added.said;
    // Changes the first level too; it is then played again, as K refuses a play made before a
    // change.
    paint(s, "bonus", 12, 5);
    const auto replaced = folder.run(s, play_to_the_exit() + ctrl_key(110, "P"), 200);
    EXPECT_TRUE(said(replaced, "replaced level 1 of pack.zb (small)")) << replaced.said;
    // The replaced level keeps its place: still first, with its new content, and the pack has not
    // grown.
    EXPECT_EQ(folder.read("pack.zb"),
              s.document().item() + "\r\n" + other.document().item() + "\r\n");
    EXPECT_EQ(zb::solver::completed_levels(folder.read("pack.keys"), "pack.zb", 40000), 2);
}

TEST(EditorWindow, ALevelNamedLikeThePackNeverWritesOverThePacksProof) {
    EditorFolder folder;
    EditSession first(LevelDocument::blank(folder.path("first.lvl")));
    paint_small_level(first);
    ASSERT_TRUE(
        said(folder.run(first, play_to_the_exit() + ctrl_key(110, "P"), 200), "added as level 1"));
    // Taken after the first level went in, to compare byte for byte once the clash has been
    // refused.
    const std::string proof = folder.read("pack.keys");

    EditSession clash(LevelDocument::blank(folder.path("pack.lvl")));
    paint_small_level(clash);
    // A level's proof takes the level's name, so pack.lvl would write pack.keys, the very file
    // that holds the proof of pack.zb. The play itself can be completed; the step into the pack is
    // what is refused.
    const auto r = folder.run(clash, play_to_the_exit() + ctrl_key(110, "P"), 200);
    EXPECT_TRUE(said(r, "not into a pack: the level's proof pack.keys would be the pack's own"))
        << r.said;
    EXPECT_EQ(folder.read("pack.keys"), proof);
    // The pack's levels are untouched too, so the refusal comes before either of its two files is
    // changed.
    EXPECT_EQ(folder.read("pack.zb"), first.document().item() + "\r\n");
}

// Each case asks for something one step too early and must be told what is lacking. For K after a
// change, PgDn and Space at ticks 95 and 97 pick another brush and paint with it, before the K at
// tick 100, although their lines stand after it in the script.
TEST(EditorWindow, WhatCannotBeDoneYetIsRefusedWithTheReason) {
    EditorFolder folder;
    struct Case {
        const char* what;
        void (*make)(EditSession&);
        std::string keys;
        const char* says;
    };
    // The F7 case plays from tick 5, ends the play with F10 at 30 and replays it at 40. Its
    // expected text stops after the first digit, so a length of twenty-odd is enough and the exact
    // number is left open.
    const Case cases[] = {
        {"F5 without a start", [](EditSession&) {}, "5 tap F5\n",
         "no search: checker: 3 problems: no start (tile 8); no exit (tile 22); no boots"},
        {"F5 without boots",
         [](EditSession& s) {
             paint_small_level(s);
             // Painting backdrop over both boots leaves start and exit in place, so the missing
             // boots are the checker's only complaint.
             paint(s, "backdrop", 6, 9);
             paint(s, "backdrop", 10, 9);
         },
         "5 tap F5\n", "no search: checker: no boots"},
        {"K without a completed play", paint_small_level, "5 tap F9\n10 tap F10\n20 tap K\n",
         "no play to keep: complete the level in F9"},
        {"K after the level changed", paint_small_level,
         play_to_the_exit() + "95 tap PgDn\n97 tap Space\n", "no play to keep"},
        {"Ctrl+P without a proof", paint_small_level, ctrl_key(5, "P"),
         "not into a pack yet: it needs a proof"},
        // A replay ends with its recording, not only on F10.
        {"F7", paint_small_level, "5 tap F9\n8 down Right\n20 up Right\n30 tap F10\n40 tap F7\n",
         "replay: ended after 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditSession s(LevelDocument::blank(folder.path("x.lvl")));
        c.make(s);
        const auto r = folder.run(s, c.keys, 200);
        EXPECT_TRUE(said(r, c.says)) << r.said;
    }
}

TEST(EditorWindow, TheBandsAroundThePictureAreNoPartOfIt) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    s.set_brush(brush_of("boot"));
    // The picture is 320 wide and 200 high, so y -5, y 203 and x 330 all lie outside it. The first
    // two are in the tile bar's columns: moved to the nearest edge instead of ignored, they would
    // choose another brush.
    const zb::MouseEvent clicks[] = {
        {zb::MouseEvent::Kind::Press, 310, -5, zb::MouseButton::Left},  // above the tile bar
        {zb::MouseEvent::Kind::Release, 310, -5, zb::MouseButton::Left},
        {zb::MouseEvent::Kind::Press, 310, 203, zb::MouseButton::Left},  // below the picture
        {zb::MouseEvent::Kind::Release, 310, 203, zb::MouseButton::Left},
        {zb::MouseEvent::Kind::Press, 330, 40, zb::MouseButton::Right},  // right of it
    };
    const auto r = folder.run(s, "", 20, "pack.zb", clicks);
    EXPECT_EQ(s.brush(), brush_of("boot")) << r.said;
    // The right button's press outside the picture must not change the level either.
    EXPECT_FALSE(s.modified());
    // The tile bar itself still chooses.
    const zb::MouseEvent on_bar[] = {{zb::MouseEvent::Kind::Press, 310, 5, zb::MouseButton::Left}};
    // The same column at y 5 is inside the picture and hits the bar's first entry, brush 0. This
    // shows that the clicks above were ignored for their place and not lost on the way.
    folder.run(s, "", 20, "pack.zb", on_bar);
    EXPECT_EQ(s.brush(), 0);
}

TEST(EditorKeys, OneTableGivesEveryKeyItsCommandAndItsHelpLine) {
    // Every command a key gives is found from that key, and no key gives two.
    std::vector<std::string> seen;
    // Walks the table that both the commands and the help come from, so a new binding is tested
    // without a change here.
    for (const KeyRow& row : editor_keys()) {
        for (const KeyBinding& b : row.bindings) {
            // A binding without a command has nothing to look up.
            if (b.command == Command::None) continue;
            // A key that types a character is that one character; any other is a NUL followed by
            // its scan code, so F9 is the two bytes 0 and 0x43.
            const std::string key =
                b.character ? std::string(1, b.character) : std::string(1, '\0') + char(b.scan);
            EXPECT_EQ(command_of(key, b.modifiers), b.command) << row.keys;
            // The modifiers belong to what must be unique: character 19 is Save alone and SaveAs
            // with Shift, which is no clash.
            const std::string held = key + char('0' + b.modifiers);
            // Counted before this one is added, so any hit is an earlier binding of the same key.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), held), 0) << row.keys;
            seen.push_back(held);
        }
    }
    // The F1 screen is 40 columns wide, --help 80.
    for (std::size_t width : {40u, 80u}) {
        for (const std::string& line : key_help_lines(width)) EXPECT_LE(line.size(), width) << line;
    }
    // Ctrl with a letter gives the letter's place in the alphabet as a control character, and S is
    // the 19th.
    EXPECT_EQ(command_of(std::string(1, char(19))), Command::Save);            // Ctrl+S
    EXPECT_EQ(command_of(std::string(1, char(19)), kShift), Command::SaveAs);  // Ctrl+Shift+S
    EXPECT_EQ(command_of("K", kShift), Command::KeepPlay);  // Shift makes no other K
    // The length is passed because the key begins with a NUL; without it the string would be
    // empty.
    EXPECT_EQ(command_of(std::string("\0\x48", 2), kShift), Command::SelectUp);
    EXPECT_EQ(command_of(std::string("\0\x43", 2)), Command::Play);  // F9
    EXPECT_EQ(command_of("q"), Command::None);
}

TEST(EditorKeys, TheReadmeListsTheKeysAsHelpDoes) {
    const std::string readme = zbtest::read_file(fs::path(ZB_SOURCE_DIR) / "README.md");
    std::string block;
    // Built with the 80-column help, the same lines --help prints, each ended by a newline.
    for (const std::string& line : key_help_lines(80)) block += line + "\n";
    // The fences are part of the search, so the README's block must hold exactly these lines, no
    // more and no fewer. Whoever changes the key table has to change the README as well; the
    // failure message prints the text to put there.
    EXPECT_NE(readme.find("```\n" + block + "```\n"), std::string::npos)
        << "README.md's editor keys differ from zabrik-edit --help; they should read:\n"
        << block;
}

TEST(StatusText, LongMessagesAreShownALineAtATimeWithNothingCut) {
    const std::string message =
        "not saved: /home/someone/levels/castle.lvl: Permission denied - the changes are "
        "still here";
    const auto lines = wrap_text(message, 40);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 40u);
        // Joining the lines with one blank must give back the message, so wrapping may drop only
        // the blank it breaks at.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, message);
    // A word longer than the line has no blank to break at and is cut hard: 45 characters become
    // 40 and 5.
    EXPECT_EQ(wrap_text(std::string(45, 'x'), 40),
              (std::vector<std::string>{std::string(40, 'x'), std::string(5, 'x')}));
    EXPECT_EQ(status_page(3, 0), 0u);
    // After one and a half page times the second of three pages is up. After three and a half the
    // count is 3, which wraps round to page 0.
    EXPECT_EQ(status_page(3, kStatusPageSeconds * 1.5), 1u);
    EXPECT_EQ(status_page(3, kStatusPageSeconds * 3.5), 0u);  // round again
    // A message of one page stays on it, however much time has passed.
    EXPECT_EQ(status_page(1, 100), 0u);
}

TEST(EditorWindow, ABlockSelectedWithTheKeysIsPastedFilledAndUndoneToTheOriginalBytes) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    paint_small_level(s);
    paint(s, "lift", 1, 1);
    paint(s, "patroller_left", 2, 1);
    // The brush F will fill with. It is set after the painting, since paint() leaves its own tile
    // chosen.
    s.set_brush(brush_of("block_b"));
    const std::string original = s.document().text();
    // M at (1, 1), Right, M: (1, 1)-(2, 1) copied; the cursor down to (2, 4), Ctrl+V, Space
    // puts the block down there; F fills the selection with the brush.
    const std::string keys = "5 tap M\n7 tap Right\n9 tap M\n" + ctrl_key(11, "C") +
                             "15 tap Down\n17 tap Down\n19 tap Down\n" + ctrl_key(21, "V") +
                             "25 tap Space\n27 tap F\n";
    // The cursor starts at (1, 1), so Right and three times Down take it to (2, 4), where the
    // block's top left corner lands.
    const auto r = folder.run(s, keys, 40);
    EXPECT_TRUE(said(r, "pasted")) << r.said;
    const auto code = [](const char* name) { return zb::levels::tile_code_by_name(name); };
    EXPECT_EQ(s.document().tile(2, 4), code("lift"));
    EXPECT_EQ(s.document().tile(3, 4), code("patroller_left"));
    // The selection stayed on the cells copied from while the cursor moved, so F fills those and
    // not the pasted block.
    EXPECT_EQ(s.document().tile(1, 1), code("block_b"));
    EXPECT_EQ(s.document().tile(2, 1), code("block_b"));
    // The paste and the fill are one step each. The history belongs to the session, so a new
    // window can undo what an earlier one did.
    folder.run(s, ctrl_key(5, "Z") + ctrl_key(10, "Z"), 20);
    EXPECT_EQ(s.document().text(), original);
}

TEST(EditorWindow, ThePackViewReordersAndRemovesLevelsAndTheProofStillPlaysThrough) {
    EditorFolder folder;
    EditSession first(LevelDocument::blank(folder.path("first.lvl")));
    paint_small_level(first);
    EditSession second(LevelDocument::blank(folder.path("second.lvl")));
    paint_small_level(second);
    // Without the bonus both levels would have the same content, and a change of order could not
    // be seen in the pack's bytes.
    paint(second, "bonus", 8, 5);
    for (EditSession* s : {&first, &second})
        ASSERT_TRUE(said(folder.run(*s, play_to_the_exit() + ctrl_key(110, "P"), 200), "added"));
    // The two levels as they stand in the pack, so each state below can be written as a sum: a +
    // b, b + a, and a alone.
    const std::string a = first.document().item() + "\r\n", b = second.document().item() + "\r\n";
    ASSERT_EQ(folder.read("pack.zb"), a + b);

    // F8, Down to the second level, Alt+Up moves it first.
    const auto moved = folder.run(
        first, "5 tap F8\n7 tap Down\n9 down Alt\n10 tap Up\n12 up Alt\n14 tap Esc\n", 30);
    EXPECT_TRUE(said(moved, "pack.zb: second is level 1; its proof plays through")) << moved.said;
    EXPECT_EQ(folder.read("pack.zb"), b + a);
    // Moving a level changes the pack and its proof together; both levels must still be completed
    // in the new order.
    EXPECT_EQ(zb::solver::completed_levels(folder.read("pack.keys"), "pack.zb", 40000), 2);
    std::vector<zb::solver::PackLevel> levels;
    std::string error;
    ASSERT_TRUE(zb::solver::split_pack_proof(folder.read("pack.keys"), levels, error)) << error;
    ASSERT_EQ(levels.size(), 2u);
    // The names come from the proof, and they have moved along with the levels.
    EXPECT_EQ(levels[0].name, "second");

    // One Del only asks; the second removes, and the last level is never removed.
    const auto asked = folder.run(first, "5 tap F8\n7 tap Del\n9 tap Esc\n", 20);
    EXPECT_FALSE(said(asked, "removed")) << asked.said;
    // Esc after a single Del drops the question and leaves the pack as it was.
    EXPECT_EQ(folder.read("pack.zb"), b + a);
    // The view opens on level 1, which is second after the move. Two Del remove it, and the third
    // falls on the only level left, which is refused.
    const auto removed = folder.run(first, "5 tap F8\n7 tap Del\n9 tap Del\n11 tap Del\n", 20);
    EXPECT_TRUE(said(removed, "second removed")) << removed.said;
    EXPECT_TRUE(said(removed, "the pack's last level stays")) << removed.said;
    EXPECT_EQ(folder.read("pack.zb"), a);
    // The removed level's part is taken out of the proof as well, so what is left plays through by
    // itself.
    EXPECT_EQ(zb::solver::completed_levels(folder.read("pack.keys"), "pack.zb", 20000), 1);
}

TEST(EditorWindow, UnsavedWorkIsKeptEveryMinuteAndOfferedBackOnTheNextOpen) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    std::string error;
    // Puts the blank level on the disk first, so that the file and the unsaved work differ when
    // the level is opened again.
    ASSERT_TRUE(s.save(error)) << error;
    paint_small_level(s);
    // A minute is about 1092 clock steps; the run ends without leaving, as a crash would.
    const auto r = folder.run(s, "", 1200);
    // The run stopped at its tick limit, so the copy can only come from the autosave and not from
    // leaving.
    EXPECT_FALSE(r.left);
    EXPECT_TRUE(said(r, "autosave: unsaved changes kept in " + folder.path("x.lvl~"))) << r.said;
    EXPECT_EQ(folder.read("x.lvl~"), s.document().text());

    // The next run on the file offers it back; R restores it, unsaved, and a save makes the
    // kept copy needless.
    LevelDocument as_saved;
    // Opens the file as a new start of the editor would: it reads the blank level saved before,
    // without the later painting.
    ASSERT_TRUE(LevelDocument::parse(folder.path("x.lvl"), folder.read("x.lvl"), as_saved, error));
    EditSession next(std::move(as_saved));
    // R at tick 5 takes the kept copy into the session, Ctrl+S at tick 8 writes it to the level's
    // own file.
    const auto back = folder.run(next, "5 tap R\n" + ctrl_key(8, "S"), 20);
    EXPECT_TRUE(said(back, "x.lvl~ holds changes that were never saved: R takes them back"))
        << back.said;
    EXPECT_TRUE(said(back, "are back, unsaved")) << back.said;
    // What was painted in the first session, and had been only in the copy, is now in the level's
    // file.
    EXPECT_EQ(folder.read("x.lvl"), s.document().text());
    EXPECT_FALSE(fs::exists(folder.path("x.lvl~")));
}

TEST(EditorWindow, ShiftF9TriesTheLevelFromTheCursorAndKeepsNothingAsAProof) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    paint_small_level(s);
    paint(s, "backdrop", 2, 9);  // no start: F9 refuses, Shift+F9 needs none
    // The cursor goes down to (1, 2), and the trial runs from there until F10 at tick 20. F7 and K
    // then find no recording, because a trial from the cursor does not count as a play of the
    // level. F9 at tick 30 shows that the level still lacks its start.
    const auto r = folder.run(s,
                              "3 tap Down\n" + zbtest::shift_key(5, "F9") +
                                  "20 tap F10\n25 tap F7\n27 tap K\n30 tap F9\n",
                              60);
    EXPECT_TRUE(said(r, "play from the cursor: ended after")) << r.said;
    EXPECT_TRUE(said(r, "nothing to replay")) << r.said;
    EXPECT_TRUE(said(r, "no play to keep")) << r.said;
    EXPECT_TRUE(said(r, "no play: no start")) << r.said;
    // A solid cell is no place to stand.
    paint(s, "block_a", s.cursor_column(), s.cursor_row());
    // The run before left the cursor in the session, so the block was painted on the very cell the
    // trial would start from.
    EXPECT_TRUE(said(folder.run(s, zbtest::shift_key(5, "F9"), 20), "its cell is solid"));
}

TEST(EditorWindow, WhatTheGameDrawsAsBackdropIsMarkedAndTheGridShowsOnG) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    paint(s, "start", 5, 5);
    paint(s, "boost", 7, 5);
    // The cursor away from the cells looked at.
    s.move_cursor(16, 9);
    // Copies the inner 13 by 13 pixels of a 16 by 16 cell, leaving out two at the top and left and
    // one at the bottom and right, so that a grid line on the cell's edge does not count as a
    // difference.
    const auto cell = [](const std::vector<uint8_t>& screen, int column, int row) {
        std::vector<uint8_t> pixels;
        for (int y = 2; y < 15; ++y)
            for (int x = 2; x < 15; ++x)
                pixels.push_back(
                    screen[std::size_t((row * 16 + y) * zb::kScreenWidth + column * 16 + x)]);
        return pixels;
    };
    const auto plain = folder.run(s, "", 10);
    // Cell (9, 5) was never painted and stands for plain backdrop. Start and boost must each
    // differ from it, and from each other.
    EXPECT_NE(cell(plain.screen, 5, 5), cell(plain.screen, 9, 5));  // the start
    EXPECT_NE(cell(plain.screen, 7, 5), cell(plain.screen, 9, 5));  // the boost
    EXPECT_NE(cell(plain.screen, 5, 5), cell(plain.screen, 7, 5));
    const auto grid = folder.run(s, "3 tap G\n", 10);
    // Pixel (152, 48): the top edge of row 3, in the middle of column 9, where only a horizontal
    // grid line can pass.
    const std::size_t on_line = std::size_t(3 * 16 * zb::kScreenWidth + 9 * 16 + 8);
    EXPECT_NE(grid.screen[on_line], plain.screen[on_line]);
    EXPECT_EQ(cell(grid.screen, 9, 5), cell(plain.screen, 9, 5));  // inside a cell: no line
}

TEST(EditorWindow, CtrlOOpensALevelOpenedLatelyAndAsksAboutUnsavedChangesFirst) {
    EditorFolder folder;
    // The list of recent files is kept in the state folder, so this gives the test an empty list
    // of its own.
    ScopedEnv state("XDG_STATE_HOME", folder.path("state"));
    std::string error;
    // Counts down so that l0.lvl is noted last and stands first: l0, l1, and so on to l11.
    for (int k = 11; k >= 0; --k)
        ASSERT_TRUE(note_recent_file(folder.path("l" + std::to_string(k) + ".lvl"), error));
    ASSERT_TRUE(note_recent_file(folder.path("l3.lvl"), error));  // again: first, once
    const auto list = recent_files();
    // Twelve files were noted but the list holds ten: l3, l0, l1, l2, and l4 to l9. The two
    // oldest, l10 and l11, have dropped off the end.
    ASSERT_EQ(list.size(), kRecentFiles);
    EXPECT_EQ(list[0], folder.path("l3.lvl"));
    EXPECT_EQ(list[1], folder.path("l0.lvl"));
    // Noting a file again moves its entry to the front and adds no second one.
    EXPECT_EQ(std::count(list.begin(), list.end(), folder.path("l3.lvl")), 1);
    EXPECT_EQ(list.back(), folder.path("l9.lvl"));

    // The list leaves out the level open; 1 is l1.lvl then.
    EditSession s(LevelDocument::blank(folder.path("l3.lvl")));
    // The digits count from 0: with l3 left out, 0 is l0.lvl and 1 is l1.lvl.
    const auto opened = folder.run(s, ctrl_key(5, "O") + "10 tap 1\n", 30);
    // The window does not load the other level itself. It ends its run as if left and hands the
    // path to its caller.
    EXPECT_TRUE(opened.left);
    EXPECT_EQ(opened.next, folder.path("l1.lvl"));

    paint(s, "boot", 4, 4);
    const std::string keys = ctrl_key(5, "O") + "10 tap 1\n";
    const auto asked = folder.run(s, keys, 30);
    // The first choice only asks, so this run goes on to its tick limit.
    EXPECT_FALSE(asked.left);
    EXPECT_TRUE(said(asked, "unsaved changes: Ctrl+O and 1 again within 3 s")) << asked.said;
    // The whole choice has to be made again, Ctrl+O and the digit. The second one falls at tick
    // 20, ten after the question and well within 3 seconds.
    const auto again = folder.run(s, keys + ctrl_key(15, "O") + "20 tap 1\n", 40);
    EXPECT_EQ(again.next, folder.path("l1.lvl")) << again.said;
    // Going on to another level keeps the unsaved work beside the old one, as leaving with F10
    // does.
    EXPECT_EQ(folder.read("l3.lvl~"), s.document().text());
}

TEST(EditorWindow, APackLevelIsRenamedInTheProofAndANameIsNeverTakenTwice) {
    EditorFolder folder;
    EditSession first(LevelDocument::blank(folder.path("first.lvl")));
    paint_small_level(first);
    EditSession second(LevelDocument::blank(folder.path("second.lvl")));
    paint_small_level(second);
    // Adds both in turn, so the pack view opens with first on level 1 and second on level 2.
    for (EditSession* s : {&first, &second})
        ASSERT_TRUE(said(folder.run(*s, play_to_the_exit() + ctrl_key(110, "P"), 200), "added"));
    // N, the name emptied, "castle", Enter.
    std::string keys = "5 tap F8\n7 tap N\n";
    // One Backspace for each letter of first, at ticks 9 to 13.
    for (int k = 0; k < 5; ++k) keys += std::to_string(9 + k) + " tap Backspace\n";
    // The script names the keys in capitals; without Shift they type small letters, so the name is
    // castle.
    keys += "15 tap C\n16 tap A\n17 tap S\n18 tap T\n19 tap L\n20 tap E\n21 tap Enter\n";
    const auto renamed = folder.run(first, keys, 40);
    EXPECT_TRUE(said(renamed, "first is castle now")) << renamed.said;
    std::vector<zb::solver::PackLevel> levels;
    std::string error;
    ASSERT_TRUE(zb::solver::split_pack_proof(folder.read("pack.keys"), levels, error)) << error;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].name, "castle");
    // A new name must not disturb the proof: both levels are still completed.
    EXPECT_EQ(zb::solver::completed_levels(folder.read("pack.keys"), "pack.zb", 40000), 2);
    // "second" is taken.
    std::string taken = "5 tap F8\n7 tap N\n";
    // The first level is called castle by now, so six letters have to go before second is typed.
    for (int k = 0; k < 6; ++k) taken += std::to_string(9 + k) + " tap Backspace\n";
    taken += "16 tap S\n17 tap E\n18 tap C\n19 tap O\n20 tap N\n21 tap D\n22 tap Enter\n";
    // The name belongs to the pack's other level, so Enter is refused with the reason.
    EXPECT_TRUE(said(folder.run(first, taken, 40), "not renamed: second is taken"));
}

TEST(EditorWindow, ShiftAndTheArrowsSelectFromTheCursor) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    // From (1, 1): Shift+Right twice and Shift+Down select (1, 1)-(3, 2); a plain arrow then
    // moves the cursor and leaves the selection.
    folder.run(s,
               "5 down LeftShift\n7 tap Right\n9 tap Right\n11 tap Down\n13 up LeftShift\n"
               "15 tap Down\n",
               20);
    // Must hold before the checks below look inside the selection.
    ASSERT_TRUE(s.selection());
    EXPECT_EQ(s.selection()->left, 1);
    EXPECT_EQ(s.selection()->top, 1);
    EXPECT_EQ(s.selection()->right, 3);
    EXPECT_EQ(s.selection()->bottom, 2);
    // The row goes from 1 to 2 with Shift+Down and to 3 with the plain Down, while the selection's
    // bottom stays at 2.
    EXPECT_EQ(s.cursor_row(), 3);
}

TEST(EditorWindow, F1AndF4ShowSheetsOverTheLevelThatAnyKeyCloses) {
    EditorFolder folder;
    EditSession s(LevelDocument::blank(folder.path("x.lvl")));
    // The picture without a sheet. Every run here ends at tick 10, so the pictures are taken at
    // the same point and differ only by the keys pressed.
    const auto plain = folder.run(s, "", 10).screen;
    const auto help = folder.run(s, "3 tap F1\n", 10).screen;
    const auto more = folder.run(s, "3 tap F1\n5 tap Space\n", 10).screen;
    const auto problems = folder.run(s, "3 tap F4\n", 10).screen;
    // Q has no command of its own, so all it can do here is close the sheet, and the picture must
    // match the plain one again.
    const auto back = folder.run(s, "3 tap F4\n5 tap Q\n", 10).screen;
    EXPECT_NE(help, plain);
    EXPECT_NE(more, help);  // the keys fill more than one sheet
    EXPECT_NE(problems, plain);
    EXPECT_NE(problems, help);
    EXPECT_EQ(back, plain);
    // Ties the check on the second sheet to its cause: if the 40-column help ever shrinks to 23
    // lines or fewer, this fails as well.
    EXPECT_GT(key_help_lines(40).size(), 23u);
}
