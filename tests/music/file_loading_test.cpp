/*
 * Checks how a music name becomes a file, how that file's kind is read from its bytes, and how the
 * file then reaches the driver. The first tests call the music library directly inside this
 * process, so they need the process's own work folder and, once, its environment changed and put
 * back. The later tests run the real programs through the fixture and compare the driver's log, or
 * the printed messages and `sbsim status`, with what is expected. Log comparisons take a mark
 * first, run `music`, then read only the lines added since.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/data_path.h"
#include "driver_fixture.h"
#include "music/file_loading.h"
#include "request_signature.h"

namespace {

using zbtest::PrivateDriver;
using Lines = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// Runs in the work folder of a driver fixture, as the player does in the game's folder.
class InWorkFolder {
  public:
    // The old folder is saved before the change, so the destructor has somewhere to return to.
    // Work folder and environment belong to the whole process, so two of these must not overlap on
    // different threads.
    explicit InWorkFolder(const std::filesystem::path& folder)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Objects are destroyed in reverse order, so one declared after its PrivateDriver leaves the
    // folder before the fixture's own destructor runs.
    ~InWorkFolder() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

// Names are matched without regard to case, and the answer keeps the spelling that was asked for:
// `Song` on disk is found as `SONG`. A dot in a folder's name does not count, so `TUNES.OLD\SONG`
// still gets an extension. `SONG.X` has a dot in its base name and is tried only as it stands, so
// `song.x.mid` alone is no match.
TEST(FindMusicFile, TriesMidThenCmfThenTheBareNameUnlessTheBaseNameHasADot) {
    const struct {
        Files files;
        std::string name;
        std::string found;  // empty: not found
    } cases[] = {
        {{{"SONG.MID", ""}, {"SONG.CMF", ""}}, "SONG", "SONG.MID"},
        {{{"song.cmf", ""}, {"song", ""}}, "SONG", "SONG.CMF"},
        {{{"Song", ""}}, "SONG", "SONG"},
        {{}, "SONG", ""},
        {{{"tunes.old/song.cmf", ""}}, "TUNES.OLD\\SONG", "TUNES.OLD\\SONG.CMF"},
        {{{"tunes.old/song", ""}}, "TUNES.OLD\\SONG", "TUNES.OLD\\SONG"},
        {{{"song.x.mid", ""}}, "SONG.X", ""},
        {{{"song.x", ""}, {"song.x.mid", ""}}, "SONG.X", "SONG.X"},
        {{{"a.b/song.mid", ""}}, "A.B/SONG", ""},  // only "\" starts a base name
    };
    for (const auto& c : cases) {
        PrivateDriver d;
        for (const auto& [name, bytes] : c.files) d.write_file(name, bytes);
        InWorkFolder here(d.work());
        // The search rewrites its argument to the name it found, so each case hands over a copy.
        std::string name = c.name;
        const bool found = music::find_music_file(name);
        EXPECT_EQ(found, !c.found.empty()) << c.name;
        if (found) {
            EXPECT_EQ(name, c.found) << c.name;
        }
    }
}

// Not here: the folders the game hands on, in order; never for a name from the root.
TEST(FindMusicFile, LooksInTheGamesDataFoldersAfterTheWorkFolder) {
    PrivateDriver d;
    d.write_file("fir:st/other.cmf", "");  // a colon in a folder's name is handed on too
    d.write_file("second/song.cmf", "");
    d.write_file("second/other.cmf", "");
    // This file makes the folder exist and is no music, so the first lookups have to go on to the
    // data folders.
    d.write_file("here/.keep", "");
    const std::string work = d.work().string();
    // The joining has to keep `fir:st` in one piece although its name holds a colon; the OTHER.CMF
    // case finds its file there only if it does.
    setenv(zb::kDataPathVariable,
           zb::joined_data_folders({work + "/fir:st", work + "/second"}).c_str(), 1);
    InWorkFolder here(d.work() / "here");
    // OTHER.CMF lies in both data folders and the first one listed wins. SONG is only in the
    // second, which shows that the extensions are tried there too. A result from a data folder
    // carries that folder's path, while one from the work folder stays a bare name.
    const struct {
        std::string name, found;
    } cases[] = {
        {"SONG", work + "/second/SONG.CMF"},
        {"OTHER.CMF", work + "/fir:st/OTHER.CMF"},
        {"\\SONG", ""},
        {"NONE", ""},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(music::find_music_file(name), !c.found.empty()) << c.name;
        if (!c.found.empty()) {
            EXPECT_EQ(name, c.found);
        }
    }
    d.write_file("here/song.mid", "");
    std::string name = "SONG";
    EXPECT_TRUE(music::find_music_file(name));
    EXPECT_EQ(name, "SONG.MID") << "the work folder first";
    // The variable would otherwise stay set for the tests that run later in this process.
    unsetenv(zb::kDataPathVariable);
}

// The comparison is exact: `ctmf` in small letters is neither kind, and neither is a file of three
// bytes, which is too short to hold a mark.
TEST(MusicFileKind, GoesByTheFirstFourBytes) {
    const struct {
        std::string bytes;
        music::MusicKind kind;
    } cases[] = {
        {"CTMF\1\1", music::MusicKind::fm},    {"MThd\0\0", music::MusicKind::midi},
        {"CTMF", music::MusicKind::fm},        {"CTM", music::MusicKind::other},
        {"", music::MusicKind::other},         {"ctmf....", music::MusicKind::other},
        {"RIFF....", music::MusicKind::other},
    };
    for (const auto& c : cases) {
        PrivateDriver d;
        // One file name serves for all the cases, so a `.mid` ending that swayed the answer would
        // show up in the CTMF ones.
        d.write_file("f.mid", c.bytes);
        InWorkFolder here(d.work());
        EXPECT_EQ(music::music_file_kind("F.MID"), c.kind) << c.bytes;
    }
}

TEST(StartMusic, LoadsTheResolvedFileIntoTheDriverOfItsKindAndPlaysIt) {
    const std::string cmf = zbtest::held_note_cmf();
    // In the second case SONG.MID is chosen by name but holds CMF bytes, so it goes to `fm_load`.
    // In the last two the driver answers the load with 5, once for junk after the mark and once
    // for a file cut five bytes short, and no `fm_play` follows.
    const struct {
        Files files;
        std::string value;
        Lines requests;  // after the two reads every run begins with
    } cases[] = {
        {{{"song.cmf", cmf}},
         "song",
         {"music_buffer 0000 -> 0", "fm_load 0000 SONG.CMF -> 0", "fm_play 0000 -> 0",
          "music_status 0000 -> 1"}},
        {{{"SONG.MID", cmf}, {"SONG.CMF", "CTMF junk"}},
         "song",
         {"music_buffer 0000 -> 0", "fm_load 0000 SONG.MID -> 0", "fm_play 0000 -> 0",
          "music_status 0000 -> 1"}},
        {{{"tunes.old/Song.Cmf", cmf}},
         "tunes.old\\song",
         {"music_buffer 0000 -> 0", "fm_load 0000 SONG.CMF -> 0", "fm_play 0000 -> 0",
          "music_status 0000 -> 1"}},
        // Bytes that are no CMF music: not loaded, nothing played.
        {{{"song.cmf", "CTMF" + std::string(60, '\x7F')}},
         "song",
         {"music_buffer 0000 -> 0", "fm_load 0000 SONG.CMF -> 5"}},
        {{{"song.cmf", cmf.substr(0, cmf.size() - 5)}},
         "song",
         {"music_buffer 0000 -> 0", "fm_load 0000 SONG.CMF -> 5"}},
    };
    for (const auto& c : cases) {
        PrivateDriver d;
        // With MIDI left out `music_available` answers 1; a fresh driver for each case makes the
        // first status 0.
        ASSERT_EQ(d.start({"--without", "midi"}).status, 0);
        for (const auto& [name, bytes] : c.files) d.write_file(name, bytes);
        // Taken after the driver has started, so that its earlier log lines stay out of the
        // comparison.
        const auto mark = d.mark();
        d.music({"/play:" + c.value});
        Lines expected = {"music_available 0000 -> 1", "music_status 0000 -> 0"};
        expected.insert(expected.end(), c.requests.begin(), c.requests.end());
        Lines got = zbtest::signatures(d.log_since(mark));
        // Registers other than AX are the driver's own business here.
        EXPECT_EQ(got, expected) << c.value;
    }
}

TEST(StartMusic, RefusesALoadWhileItsKindIsActiveAndReplaysWhatIsLoaded) {
    PrivateDriver d;
    ASSERT_EQ(d.start({"--without", "midi"}).status, 0);
    d.write_file("SONG.CMF", zbtest::held_note_cmf());
    d.write_file("OTHER.CMF", zbtest::held_note_cmf());
    // `/debug` comes first so that a failure would be printed; the empty output therefore means
    // that the load and the play both worked.
    EXPECT_EQ(d.music({"/debug", "/play:song"}).out, "");
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: playing SONG.CMF"), std::string::npos);

    EXPECT_EQ(d.music({"/debug", "/play:other"}).out,
              "Error M1008: Music process already active.\n");
    // Pausing does not free the driver for another load; the same refusal must come again, with
    // SONG.CMF still in place.
    d.music({"/pause"});
    EXPECT_EQ(d.music({"/debug", "/play:other"}).out,
              "Error M1008: Music process already active.\n");
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: paused SONG.CMF"), std::string::npos);

    d.music({"/stop"});
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: stopped, SONG.CMF loaded"), std::string::npos);
    // A replay after a stop sends `fm_play` without `music_buffer` or `fm_load`, because the
    // stopped song is still loaded.
    const auto mark = d.mark();
    EXPECT_EQ(d.music({"/debug", "/start"}).out, "");
    EXPECT_EQ(zbtest::asked(d.log_since(mark)), (Lines{"music_available 0000", "music_status 0000",
                                                       "fm_play 0000", "music_status 0000"}));
    EXPECT_NE(d.sbsim({"status"}).out.find("FM: playing SONG.CMF"), std::string::npos);
}

TEST(StartMusic, RefusesFilesOverTheSizeLimitAsNotLoaded) {
    PrivateDriver d;
    ASSERT_EQ(d.start().status, 0);
    std::string huge = zbtest::held_note_cmf();
    // Growing a good CMF file to 5,242,880 bytes with zeros keeps its beginning valid, so the size
    // is what gets it refused.
    huge.resize(5u << 20, '\0');
    d.write_file("HUGE.CMF", huge);
    EXPECT_EQ(d.music({"/debug", "/play:huge.cmf"}).out,
              "Error M1003: Music file couldn't be loaded.\n");
    // The driver must still be there and answering after the refusal.
    EXPECT_EQ(d.sbsim({"status"}).status, 0);
}

}  // namespace
