// Every move between sound and silence, on a pure FM tone and a sustained MIDI organ, through
// the mixer as the driver renders it in 10 ms steps: within 100 ms of the command no sample
// steps further than 1.5 times the sound's own largest step, played through untouched (from
// its start, for a command that starts it again). The commands as the driver gets them, with
// the old faults: a play over sound reset the voices at once (up to 10 x the step), a quick
// pause and continue struck the notes again, a volume change jumped, all-notes-off cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sbsim/audio/mixer.h"
#include "sbsim/fm/fm_engine.h"
#include "sbsim/midi/midi_engine.h"
#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"
#include "tests/sbsim_midi/smf_builder.h"

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kStep = kRate / 100;  // the driver's render step
constexpr double kCommandAt = 0.5;          // seconds

// What the music does at the command's moment.
enum class Music { held, ends_before, notes_off_at_command };

std::vector<uint8_t> fm_music(Music m) {
    zb::music::CmfSong song;
    song.instruments = {fixture::organ_tone};
    song.messages = {{0, {0xC0, 0}}, fixture::on(0, 0, 69)};
    song.end_tick = 960;
    if (m == Music::ends_before) {
        song.messages.push_back(fixture::off(38, 0, 69));  // 0.4 s: the end rings out
        song.end_tick = 38;
    } else if (m == Music::notes_off_at_command) {
        song.messages.push_back(fixture::control(48, 0, 123, 0));
    }
    return zb::music::write_cmf(song);
}

std::vector<uint8_t> midi_music(Music m) {
    namespace t = sbsim::test;
    constexpr uint8_t organ = 16;
    switch (m) {
        case Music::held:
            break;
        case Music::ends_before:
            return t::smf(
                0, 96,
                {t::track_chunk(
                    {{0, {0xC0, organ}}, {0, {0x90, 69, 100}}, {77, {0xFF, 0x2F, 0x00}}}, false)});
        case Music::notes_off_at_command:
            return t::smf(0, 96,
                          {t::track_chunk({{0, {0xC0, organ}},
                                           {0, {0x90, 69, 100}},
                                           {96, {0xB0, 123, 0}},
                                           {1824, {0x80, 69, 0}}})});
    }
    return t::smf(
        0, 96, {t::track_chunk({{0, {0xC0, organ}}, {0, {0x90, 69, 100}}, {1920, {0x80, 69, 0}}})});
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<sbsim::MusicEngine>()> make;
    std::function<std::vector<uint8_t>(Music)> music;
};

const Kind kinds[] = {
    {"FM tone", [] { return sbsim::make_fm_engine(kRate); }, fm_music},
    {"MIDI organ",
     []() -> std::unique_ptr<sbsim::MusicEngine> {
         std::string error;
         return sbsim::make_midi_engine(kRate, sbsim::default_soundfont, error);
     },
     midi_music},
};

struct Rendering {
    std::unique_ptr<sbsim::MusicEngine> engine;
    sbsim::Mixer mixer{kRate};
    std::vector<uint8_t> file;  // what was loaded
    std::vector<float> left;

    void until(double seconds) {
        std::vector<float> stereo(2 * kStep);
        while (double(left.size()) < seconds * kRate - 0.5) {
            mixer.render(stereo.data(), kStep);
            for (std::size_t i = 0; i < kStep; ++i) left.push_back(stereo[2 * i]);
        }
    }
    // Part of a step, for commands that come between two of them.
    void frames(std::size_t n) {
        std::vector<float> stereo(2 * n);
        mixer.render(stereo.data(), n);
        for (std::size_t i = 0; i < n; ++i) left.push_back(stereo[2 * i]);
    }
    std::span<const float> between(double from, double to) const {
        const auto a = std::size_t(from * kRate),
                   b = std::min(left.size(), std::size_t(to * kRate));
        return std::span<const float>(left).subspan(a, b - a);
    }
};

struct Transition {
    const char* what;
    Music music = Music::held;
    std::function<void(Rendering&)> command = {};
    bool sounds_after = false;  // a new play: the sound is back at its level after it
};

const Transition transitions[] = {
    {.what = "stop", .command = [](Rendering& r) { r.engine->stop(); }},
    {.what = "play again while it sounds",
     .command = [](Rendering& r) { r.engine->play(); },
     .sounds_after = true},
    {.what = "stop and play on one line",
     .command =
         [](Rendering& r) {
             r.engine->stop();
             r.engine->play();
         },
     .sounds_after = true},
    {.what = "stop, load and play on one line",
     .command =
         [](Rendering& r) {
             r.engine->stop();
             ASSERT_TRUE(r.engine->load(r.file));
             r.engine->play();
         },
     .sounds_after = true},
    {.what = "play during the ring-out",
     .music = Music::ends_before,
     .command = [](Rendering& r) { r.engine->play(); },
     .sounds_after = true},
    {.what = "pause", .command = [](Rendering& r) { r.engine->pause(); }},
    {.what = "continue after a pause",
     .command =
         [](Rendering& r) {
             r.engine->pause();
             r.until(kCommandAt + 0.2);
             r.engine->resume();
         },
     .sounds_after = true},
    {.what = "pause and continue 5 ms apart",
     .command =
         [](Rendering& r) {
             r.engine->pause();
             r.frames(kStep / 2);
             r.engine->resume();
         },
     .sounds_after = true},
    {.what = "volume 100 to 10 and back",
     .command =
         [](Rendering& r) {
             r.mixer.set_volume(10);
             r.until(kCommandAt + 0.02);
             r.mixer.set_volume(100);
         },
     .sounds_after = true},
    {.what = "all notes off", .music = Music::notes_off_at_command},
};

}  // namespace

TEST(Transitions, NoCommandStepsFurtherThanTheSoundItself) {
    for (const Kind& kind : kinds) {
        Rendering plain;
        plain.engine = kind.make();
        ASSERT_TRUE(plain.engine);
        plain.mixer.add(plain.engine.get());
        ASSERT_TRUE(plain.engine->load(kind.music(Music::held)));
        plain.engine->play();
        plain.until(1.5);
        const double steady = probe::largest_step(plain.between(0.25, 1.5));
        const double with_onset = probe::largest_step(plain.between(0, 1.5));
        const double level = probe::rms(plain.between(0.25, 0.39));
        for (const Transition& t : transitions) {
            SCOPED_TRACE(std::string(kind.name) + ": " + t.what);
            Rendering r;
            r.engine = kind.make();
            r.mixer.add(r.engine.get());
            r.file = kind.music(t.music);
            ASSERT_TRUE(r.engine->load(r.file));
            r.engine->play();
            r.until(kCommandAt);
            if (t.command) t.command(r);
            const double from = double(r.left.size()) / kRate;
            r.until(from + 0.5);
            // A new start may sound a little other than the first (its layers in another
            // phase): its own steps once it is steady count as its own too.
            const double own =
                t.sounds_after
                    ? std::max(with_onset, probe::largest_step(r.between(from + 0.2, from + 0.5)))
                    : steady;
            const double worst = probe::largest_step(r.between(kCommandAt - 0.01, from + 0.1));
            std::printf("%s, %s: %.2f x its own largest step\n", kind.name, t.what, worst / own);
            EXPECT_LE(worst, 1.5 * own);
            if (t.sounds_after) {
                EXPECT_GT(probe::rms(r.between(from + 0.2, from + 0.5)), 0.5 * level);
            }
        }
    }
}

// A pause and a continue that no render came between change nothing at all.
TEST(Transitions, APauseThatNeverReachedTheOutputChangesNothing) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<float> plain, paused;
        for (const bool pause : {false, true}) {
            Rendering r;
            r.engine = kind.make();
            ASSERT_TRUE(r.engine);
            r.mixer.add(r.engine.get());
            ASSERT_TRUE(r.engine->load(kind.music(Music::held)));
            r.engine->play();
            r.until(kCommandAt);
            if (pause) {
                r.engine->pause();
                r.engine->resume();
            }
            r.until(kCommandAt + 0.3);
            (pause ? paused : plain) = r.left;
        }
        EXPECT_EQ(plain, paused);
    }
}
