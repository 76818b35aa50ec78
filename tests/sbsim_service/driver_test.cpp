#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver_fixture.h"
#include "sbsim/service/driver.h"
#include "sbsim/service/driver_setup.h"

#include "sbsim/fm/fm_engine.h"

namespace {

using F = sbsim::protocol::Function;
using sbsim::protocol::nothing_to_do;
using sbsim::protocol::number;
using sbsim::protocol::Registers;
using sbsim::protocol::Request;
using sbsim::service::Driver;
using sbsim::service::DriverSetup;

// Takes a raw number so that tests can also ask for functions that do not exist. cx and dx hold
// fixed values, so a test can tell a register the driver set from one it left alone.
Request function(uint16_t bx, uint16_t ax = 0, std::string name = {}) {
    Request r;
    r.bx = bx;
    r.ax = ax;
    r.cx = 0x1234;  // what the caller holds from its last call
    r.dx = 0x5678;
    r.name = std::move(name);
    return r;
}

Request function(F f, uint16_t ax = 0, std::string name = {}) {
    return function(number(f), ax, std::move(name));
}

TEST(DriverTable, WithoutEnginesNothingIsInstalledOrAllocated) {
    std::mutex lock;
    Driver driver(DriverSetup{}, lock);
    EXPECT_EQ(driver.function(function(F::music_available), -1).out.ax, 0);
    EXPECT_TRUE(driver.function(function(F::driver_entry, 0), -1).out.carry);
    EXPECT_TRUE(driver.function(function(F::driver_entry, 5), -1).out.carry);
    EXPECT_EQ(driver.function(function(F::music_buffer, 0), -1).out.cx, 0);
    EXPECT_EQ(driver.function(function(F::music_buffer, 4), -1).out.cx, 0);
    EXPECT_EQ(driver.function(function(F::fm_load, 0, "SONG.CMF"), -1).out.ax, 1);
    EXPECT_EQ(driver.function(function(F::midi_load, 0, "SONG.MID"), -1).out.ax, 1);
    EXPECT_EQ(driver.function(function(F::music_status), -1).out.ax, 0);
    // No FM music plays, so no marker is current: a WAIT ends at once.
    EXPECT_EQ(driver.function(function(F::fm_marker), -1).out.ax, 0);
    // Registers a function does not set come back as the caller had them.
    const Registers status = driver.function(function(F::music_status), -1).out;
    EXPECT_EQ(status.cx, 0x1234);
    EXPECT_EQ(status.dx, 0x5678);
}

TEST(DriverTable, UnknownFunctionsSetCarry) {
    std::mutex lock;
    Driver driver(DriverSetup{}, lock);
    // Numbers beside the real functions, and a kind's function that only the other kind has.
    for (const uint16_t bx : {0x0000, 0x0004, 0x0006, 0x0107, 0x0505, 0x0106, 0x0200, 0xFFFF}) {
        EXPECT_TRUE(driver.function(function(bx), -1).out.carry) << std::hex << bx;
    }
}

class FmDriver : public ::testing::Test {
  protected:
    // Each call makes a new engine, so drivers in one test share no FM state. With buffer false
    // the engine is present but has nowhere to put a song, and a load answers 3 instead of 1.
    static DriverSetup fm_only(bool buffer = true) {
        DriverSetup s;
        s.fm = sbsim::make_fm_engine(48000);
        s.fm_buffer = buffer;
        return s;
    }
    // The answer to a load of `bytes`, handed over as an open file.
    uint16_t load(Driver& driver, const std::string& bytes, const char* name = "SONG.CMF") {
        // Writes the file before each load, so a test can load different bytes under one name. If
        // open fails, fd is -1, which the driver answers like a load without a file, with 2.
        files.write_file(name, bytes);
        const int fd = open((files.work() / name).c_str(), O_RDONLY | O_CLOEXEC);
        return driver.function(function(F::fm_load, 0, name), fd).out.ax;
    }
    // Returns ax alone; checks on carry or cx have to call function() themselves.
    uint16_t call(Driver& driver, F bx, uint16_t ax = 0) {
        return driver.function(function(bx, ax), -1).out.ax;
    }
    std::mutex lock;
    zbtest::PrivateDriver files;  // only its work folder is used
};

TEST_F(FmDriver, AnswersAvailabilityEntryPointsAndBuffers) {
    Driver driver(fm_only(), lock);
    EXPECT_EQ(call(driver, F::music_available), 1);
    EXPECT_FALSE(driver.function(function(F::driver_entry, 0), -1).out.carry);
    EXPECT_TRUE(driver.function(function(F::driver_entry, 5), -1).out.carry);
    EXPECT_TRUE(driver.function(function(F::driver_entry, 1), -1).out.carry);
    EXPECT_NE(driver.function(function(F::music_buffer, 0), -1).out.cx, 0);
    EXPECT_EQ(driver.function(function(F::music_buffer, 4), -1).out.cx, 0);

    // A second driver on the same mutex, alive beside the first: without a buffer, its buffer
    // query gives 0 although the FM engine is there.
    Driver unbuffered(fm_only(false), lock);
    EXPECT_EQ(unbuffered.function(function(F::music_buffer, 0), -1).out.cx, 0);
    EXPECT_EQ(load(unbuffered, zbtest::held_note_cmf()), 3);
}

TEST_F(FmDriver, StatusFollowsPlayPauseContinueAndStop) {
    Driver driver(fm_only(), lock);
    EXPECT_EQ(call(driver, F::fm_play), nothing_to_do);  // nothing loaded
    ASSERT_EQ(load(driver, zbtest::held_note_cmf()), 0);
    EXPECT_EQ(call(driver, F::music_status), 0);
    EXPECT_EQ(call(driver, F::fm_marker), 0);
    // The steps run in order on one driver, and each starts from the state the one before left. A
    // paused song still has status 1, so pause and continue show only in their answers: the second
    // pause in a row gets nothing_to_do.
    const struct {
        F bx;
        uint16_t answer;  // 0: it acted
        uint16_t status;  // afterwards
    } steps[] = {
        {F::fm_pause, nothing_to_do, 0},     // nothing plays yet
        {F::fm_continue, nothing_to_do, 0},  // nothing is paused
        {F::fm_play, 0, 1},
        {F::fm_continue, nothing_to_do, 1},  // it plays, it is not paused
        {F::fm_pause, 0, 1},
        {F::fm_pause, nothing_to_do, 1},  // paused already
        {F::fm_continue, 0, 1},
        {F::fm_pause, 0, 1},
        {F::fm_stop, 0, 0},
        {F::fm_continue, nothing_to_do, 0},  // a stop is no pause
        {F::fm_play, 0, 1},
        {F::fm_play, 0, 1},  // from the start again
        {F::fm_stop, 0, 0},
        {F::fm_stop, 0, 0},  // stopping what is stopped is no fault
        {F::fm_pause, nothing_to_do, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(call(driver, s.bx), s.answer) << std::hex << number(s.bx);
        EXPECT_EQ(call(driver, F::music_status), s.status) << std::hex << number(s.bx);
        // The marker must be nonzero exactly while the status is, including during a pause.
        EXPECT_EQ(call(driver, F::fm_marker) != 0, s.status != 0) << std::hex << number(s.bx);
    }
}

TEST_F(FmDriver, LoadAnswersAndWhatStaysLoaded) {
    Driver driver(fm_only(), lock);
    EXPECT_EQ(driver.function(function(F::fm_load, 0, "SONG.CMF"), -1).out.ax, 2);  // no file
    EXPECT_EQ(load(driver, "CTMF not music"), 5);
    ASSERT_EQ(load(driver, zbtest::marked_cmf(), "A.CMF"), 0);
    // The word at offset 12 of the loaded file tells the songs apart: 96 belongs to A.CMF, and
    // `other` carries 50 there.
    EXPECT_EQ(driver.buffer_word(0, 12), 96);

    std::string other = zbtest::held_note_cmf();
    other[12] = 50;  // another clock
    call(driver, F::fm_play);
    // A load is refused with 27 while a song plays, and also while it is paused; only after the
    // stop is a new file looked at.
    EXPECT_EQ(load(driver, other, "B.CMF"), 27);
    call(driver, F::fm_pause);
    EXPECT_EQ(load(driver, other, "B.CMF"), 27);
    EXPECT_EQ(driver.buffer_word(0, 12), 96);
    call(driver, F::fm_stop);
    // With nothing playing, the broken file gets as far as being read and fails with 5. A.CMF must
    // survive that in both the buffer and the description, so a load may replace the old song only
    // once the new one is accepted.
    EXPECT_EQ(load(driver, "CTMF broken", "C.CMF"), 5);
    EXPECT_EQ(driver.buffer_word(0, 12), 96);  // the refused file changed nothing
    EXPECT_NE(driver.describe().find("A.CMF"), std::string::npos);
    EXPECT_EQ(load(driver, other, "B.CMF"), 0);
    EXPECT_EQ(driver.buffer_word(0, 12), 50);
    // The highest offset and the buffer of a kind that is not installed both read as 0 instead of
    // failing.
    EXPECT_EQ(driver.buffer_word(0, 0xFFFF), 0);
    EXPECT_EQ(driver.buffer_word(4, 12), 0);
}

TEST_F(FmDriver, WithoutMidiTheMidiFunctionsChangeNothing) {
    Driver driver(fm_only(), lock);
    // Only a nonzero answer is required here; what matters is that the asked format 2 is not
    // stored and that no music counts as playing afterwards.
    EXPECT_NE(call(driver, F::midi_format, 2), 0);
    EXPECT_EQ(driver.midi_format(), 0);
    EXPECT_NE(call(driver, F::midi_play), 0);
    EXPECT_EQ(call(driver, F::music_status), 0);
}

}  // namespace

namespace {

// Without a sound font the status says that MIDI is off and why; FM says nothing more.
TEST(DriverStatus, MidiOffSaysWhy) {
    std::mutex lock;
    DriverSetup setup;
    setup.midi_off_reason = "MIDI is off: no sound font";
    const Driver driver(std::move(setup), lock);
    const std::string text = driver.describe();
    EXPECT_NE(text.find("\nMIDI: not installed: MIDI is off: no sound font\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nFM: not installed\n"), std::string::npos) << text;
}

// The system's chosen sound font first, then the package's; a link counts as its file.
TEST(DriverStatus, TheSoundFontTheSystemChoseComesFirst) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/zbsf2-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const std::string chosen = (dir / "default-GM.sf2").string();
    const std::string fallback = (dir / "TimGM6mb.sf2").string();
    std::ofstream(fallback) << "x";
    EXPECT_EQ(sbsim::service::chosen_soundfont({chosen, fallback}), fallback);
    fs::create_symlink(fallback, chosen);
    EXPECT_EQ(sbsim::service::chosen_soundfont({chosen, fallback}), chosen);
    fs::remove(fallback);  // the link dangles, nothing is there
    EXPECT_EQ(sbsim::service::chosen_soundfont({chosen, fallback}), fallback);
    fs::create_directory(fallback);  // a folder is no sound font either
    EXPECT_EQ(sbsim::service::chosen_soundfont({chosen, fallback}), fallback);
    fs::remove_all(dir);
}

}  // namespace
