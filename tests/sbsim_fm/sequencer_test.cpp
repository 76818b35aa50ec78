/*
 * Checks the path from raw event bytes to timed notes in two halves. The first feeds hand-written
 * bytes to the variable-length number and event stream readers and checks the decoded events or
 * the exact error. The second encodes small tracks, reads them back into a Timeline and plays them
 * through a Player into a Recorder, whose frame count advances as the player asks for sound. Each
 * event is therefore stamped with the frame at which it was handed on. Most player tests run 1000
 * frames and 100 ticks a second, so expected frames are ticks times ten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sbsim/sequencer/event_stream.h"
#include "sbsim/sequencer/player.h"
#include "tools/music/smf_writer.h"

using sbsim::seq::Event;
using sbsim::seq::Player;
using sbsim::seq::StreamError;
using sbsim::seq::Timeline;

TEST(Varlen, ReadsUpToFourBytesAndRefusesTheRest) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        uint32_t value;
    };
    // Each byte gives seven bits, high group first, and a set top bit means another byte follows.
    // So 0xC0 0x00 is 0x40 shifted left by 7, or 0x2000, and four full bytes give 28 bits,
    // 0x0FFFFFFF.
    const Case cases[] = {
        {{0x00}, true, 0},
        {{0x7F}, true, 0x7F},
        {{0x81, 0x00}, true, 0x80},
        {{0xC0, 0x00}, true, 0x2000},
        {{0xFF, 0xFF, 0xFF, 0x7F}, true, 0x0FFFFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false, 0},  // five bytes
        {{0x81}, false, 0},                          // ends inside the number
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        uint32_t value = 0;
        bool ok = sbsim::seq::read_varlen(c.bytes, pos, value);
        EXPECT_EQ(ok, c.ok) << testing::PrintToString(c.bytes);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            // The position must end just past the number, since the next field of a stream is read
            // from there.
            EXPECT_EQ(pos, c.bytes.size());
        }
    }
}

TEST(EventStream, RunningStatusAndMetaEvents) {
    // note on, two more under running status, a meta event, then running status must be
    // renewed: the last event repeats its status byte.
    std::vector<uint8_t> bytes = {0x00, 0x90, 60,   100,  0x10, 64,   90,   0x81,
                                  0x00, 60,   0,    0x00, 0xFF, 0x06, 0x02, 'h',
                                  'i',  0x05, 0xC3, 7,    0x00, 0xFF, 0x2F, 0x00};
    Timeline t;
    ASSERT_EQ(sbsim::seq::read_event_stream(bytes, t), StreamError::none);
    // The end-of-track event is stored too: three note events, the meta event, the program change
    // and the end make six.
    ASSERT_EQ(t.events.size(), 6u);
    EXPECT_EQ(t.events[1].tick, 0x10u);
    EXPECT_EQ(t.events[1].data1, 64);
    // Deltas add up: 0x81 0x00 is 0x80 ticks after tick 0x10. A note on with velocity 0 counts as
    // a note off.
    EXPECT_EQ(t.events[2].tick, 0x10u + 0x80u);
    EXPECT_TRUE(t.events[2].is_note_off());
    EXPECT_EQ(std::string(t.bytes_of(t.events[3]).begin(), t.bytes_of(t.events[3]).end()), "hi");
    EXPECT_EQ(t.events[4].status, 0xC3);
    EXPECT_EQ(t.events[4].data1, 7);
    EXPECT_EQ(t.end_tick, 0x10u + 0x80u + 5u);
}

TEST(EventStream, MalformedStreamsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        StreamError error;
    };
    const Case cases[] = {
        {"data before any status", {0x00, 60, 100}, StreamError::bad_status},
        {"running status after a meta event",
         {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0},
         StreamError::bad_status},
        {"a real-time byte", {0x00, 0xF8}, StreamError::bad_status},
        {"a status byte where data belongs", {0x00, 0x90, 60, 0x90}, StreamError::bad_data},
        {"ends inside a message", {0x00, 0x90, 60}, StreamError::truncated},
        {"ends inside a delta", {0x00, 0x90, 60, 1, 0x83}, StreamError::truncated},
        {"meta longer than the stream", {0x00, 0xFF, 0x01, 0x7F, 'a'}, StreamError::truncated},
        {"no end-of-track event", {0x00, 0x90, 60, 1}, StreamError::no_end},
    };
    // Each case has one defect and expects its own error code, so a stream refused for a different
    // reason also fails the test.
    for (const Case& c : cases) {
        Timeline t;
        EXPECT_EQ(sbsim::seq::read_event_stream(c.bytes, t), c.error) << c.what;
    }
}

TEST(EventStream, EventCountIsBounded) {
    std::vector<uint8_t> bytes = {0x00, 0x90, 60, 1};
    // Each added event is a zero delta and two data bytes under the running status 0x90, giving
    // 101 notes. The stream has no end-of-track event either, so the result also shows that the
    // limit is met before the missing end is noticed.
    for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), {0x00, 60, 1});
    Timeline t;
    sbsim::seq::StreamLimits limits;
    limits.max_events = 10;
    EXPECT_EQ(sbsim::seq::read_event_stream(bytes, t, 0, limits), StreamError::too_many_events);
}

namespace {

// Records what the player hands on, with the frame at which it happened.
struct Recorder : sbsim::seq::Sink {
    struct Seen {
        std::size_t frame;
        uint8_t status, key;
    };
    std::vector<Seen> seen;
    std::vector<std::size_t> silences;
    // Total frames rendered so far. It moves only in render, so events handed on between two
    // render calls share a frame number.
    std::size_t frame = 0;

    void play_event(const Event& e, const Timeline&) override {
        // Meta events such as the end of track have status 0xFF and are left out, so the counts in
        // the tests cover channel messages only.
        if (e.status < 0xF0) seen.push_back({frame, e.status, e.data1});
    }
    void silence() override { silences.push_back(frame); }
    void render(std::size_t frames) override { frame += frames; }

    std::vector<Seen> notes_on() const {
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            // The mask drops the channel, so 0x90 to 0x9F all match. Velocity is not recorded, so
            // a note on with velocity 0 would be counted as well.
            if ((s.status & 0xF0) == 0x90) out.push_back(s);
        }
        return out;
    }
};

Timeline timeline_of(std::vector<zb::music::TimedMessage> messages, uint32_t end) {
    std::vector<uint8_t> bytes = zb::music::encode_track(std::move(messages), end);
    Timeline t;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a Timeline.
    EXPECT_EQ(sbsim::seq::read_event_stream(bytes, t), StreamError::none);
    return t;
}

}  // namespace

// 100 ticks per second at 1000 frames per second: a tick is 10 frames.
TEST(Player, EventsLandOnTheirFrameWhateverTheBlockSize) {
    // Block 1 puts each event at a block edge, 7 splits the ticks unevenly, and 1000 holds the
    // whole piece in one call. The frames must be the same for all, so the player has to divide a
    // block at the events inside it.
    for (std::size_t block : {1u, 7u, 64u, 1000u}) {
        Recorder rec;
        Player player(rec, 1000);
        player.set_tick_rate(100);
        player.load(
            timeline_of({{3, {0x90, 60, 100}}, {5, {0x80, 60, 0}}, {17, {0x91, 62, 1}}}, 20));
        player.play();
        for (std::size_t done = 0; done < 300; done += block) player.run(block);
        ASSERT_EQ(rec.seen.size(), 4u) << block;  // the last note ends with the music
        EXPECT_EQ(rec.seen[0].frame, 30u) << block;
        EXPECT_EQ(rec.seen[1].frame, 50u) << block;
        EXPECT_EQ(rec.seen[2].frame, 170u) << block;
        EXPECT_EQ(rec.seen[3].frame, 200u) << block;
        EXPECT_FALSE(player.playing());
    }
}

TEST(Player, TickRateChangesTakeEffectAtOnce) {
    Recorder rec;
    Player player(rec, 1000);
    player.set_tick_rate(100);
    player.load(timeline_of({{10, {0x90, 60, 100}}, {20, {0x90, 61, 100}}}, 30));
    player.play();
    player.run(100);  // tick 10
    player.set_tick_rate(200);
    // The ten ticks left now take 5 frames each, so the second note falls 50 frames after the
    // change, at frame 150. At the old rate it would fall at 200, outside this run.
    player.run(100);
    auto ons = rec.notes_on();
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].frame, 100u);
    EXPECT_EQ(ons[1].frame, 150u);
}

TEST(Player, RepeatCountGivesThatManyMorePasses) {
    struct Case {
        uint16_t repeat;
        std::size_t passes;
    };
    for (Case c : {Case{0, 1}, Case{2, 3}, Case{sbsim::seq::repeat_forever, 50}}) {
        Recorder rec;
        Player player(rec, 1000);
        player.set_tick_rate(100);
        player.load(timeline_of({{0, {0x90, 60, 100}}, {5, {0x80, 60, 0}}}, 10));
        player.set_repeat(c.repeat);
        player.play();
        // A pass is 10 ticks, or 100 frames, so there is room for exactly 50. A 51st pass would
        // begin at frame 5000, which belongs to the next run, so the endless case also counts 50.
        player.run(100 * 50);
        auto ons = rec.notes_on();
        ASSERT_EQ(ons.size(), c.passes) << c.repeat;
        for (std::size_t i = 0; i < ons.size(); ++i) EXPECT_EQ(ons[i].frame, 100 * i);
        EXPECT_EQ(player.playing(), c.repeat == sbsim::seq::repeat_forever);
    }
}

TEST(Player, TransposedNotesEndAsTheyBeganAndFixedChannelsStay) {
    Recorder rec;
    Player player(rec, 1000);
    player.set_tick_rate(100);
    // Bit n of the mask stands for channel n counted from 0, so this exempts the channel of status
    // bytes 0x99 and 0x89 from transposing.
    player.set_fixed_pitch_channels(1u << 9);
    player.load(timeline_of({{0, {0x90, 60, 100}},
                             {0, {0x99, 36, 100}},
                             {2, {0x80, 60, 0}},
                             {2, {0x89, 36, 0}},
                             {3, {0x90, 127, 100}}},
                            10));
    player.set_transpose(12);
    player.play();
    player.run(10);
    // One tick has passed and the note offs are due at tick 2. The player must remember the key it
    // really started, 72. Working out the off from the new transpose would give 57 and leave 72
    // sounding.
    player.set_transpose(-3);  // while both notes are held
    player.run(100);
    // Five events come from the track. The sixth is the release the player adds for key 127 - 3 =
    // 124, which the track never ends.
    ASSERT_EQ(rec.seen.size(), 6u);
    EXPECT_EQ(rec.seen[0].key, 72);  // on
    EXPECT_EQ(rec.seen[1].key, 36);  // drum, untouched
    EXPECT_EQ(rec.seen[2].key, 72);  // off matches the key that sounds
    EXPECT_EQ(rec.seen[3].key, 36);
    EXPECT_EQ(rec.seen[4].key, 124);
    EXPECT_EQ(rec.seen[5].key, 124);  // released at the end of the music
}

TEST(Player, PauseSilencesAndResumeSoundsHeldNotesAgain) {
    Recorder rec;
    Player player(rec, 1000);
    player.set_tick_rate(100);
    player.load(timeline_of({{0, {0x90, 60, 100}}, {0, {0x99, 36, 100}}, {50, {0x80, 60, 0}}}, 60));
    player.set_fixed_pitch_channels(1u << 9);
    player.play();
    player.run(100);
    player.pause();
    EXPECT_TRUE(player.paused());
    EXPECT_EQ(rec.silences.back(), 100u);
    // The player still asks the sink to render while paused, so the recorder's frame goes from 100
    // to 1100 while the music stays at tick 10.
    player.run(1000);  // no time passes for the music while paused
    player.resume();
    // The held note is struck by resume itself, before another run.
    auto ons = rec.notes_on();
    ASSERT_EQ(ons.size(), 3u);  // the held note again; the drum is not struck twice
    EXPECT_EQ(ons[2].key, 60);
    // Forty ticks remain, or 400 frames, which puts the note off at frame 1500. An event due on
    // the frame after a run is left for the next run, hence the one extra frame.
    player.run(401);
    ASSERT_EQ(rec.seen.back().status, 0x80);
    EXPECT_EQ(rec.seen.back().frame, 1500u);  // tick 50, shifted by the pause
}

TEST(Player, StopSilencesAndPlayStartsOver) {
    Recorder rec;
    Player player(rec, 1000);
    player.set_tick_rate(100);
    player.load(timeline_of({{0, {0x90, 60, 100}}, {50, {0x80, 60, 0}}}, 60));
    player.play();
    player.run(100);
    player.stop();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(rec.seen.back().status, 0x80);  // the held note was released
    player.run(100);
    player.play();
    player.run(1);
    EXPECT_EQ(rec.notes_on().size(), 2u);
    // One frame at 10 frames a tick is 0.1 tick. Had play carried on from the stop, the position
    // would be about 10.1.
    EXPECT_DOUBLE_EQ(player.position_ticks(), 0.1);
}

// Events owed at once beyond a burst are played late, a quarter of an event each frame; what
// real music asks (a burst, then a few events a second) plays on its frame.
TEST(Player, EventsBeyondABurstWaitForTheFramesThatEarnThem) {
    constexpr std::size_t burst = static_cast<std::size_t>(sbsim::seq::event_burst);
    std::vector<zb::music::TimedMessage> storm;
    for (int i = 0; i < 3000; ++i) storm.push_back({0, {0x90, uint8_t(i % 128), 100}});
    Recorder rec;
    Player player(rec, 1000);
    player.set_tick_rate(100);
    player.load(timeline_of(storm, 100000));
    player.play();
    player.run(1);
    EXPECT_EQ(rec.notes_on().size(), burst);  // the burst, at frame 0
    // At a quarter of an event a frame, 400 frames earn 100 more notes. All 3000 are due at tick
    // 0, so the wait comes from the event budget and not from the timing of the track.
    player.run(400);
    EXPECT_EQ(rec.notes_on().size(), burst + 100);

    Recorder fine;
    Player real(fine, 1000);
    real.set_tick_rate(100);
    std::vector<zb::music::TimedMessage> chord;
    // The channel is i % 16 and the key i / 16, so the 500 notes are distinct pairs with keys 0 to
    // 31 and none strikes a key already held. Tick 10 is frame 100, where all of them must land.
    for (int i = 0; i < 500; ++i)
        chord.push_back({10, {uint8_t(0x90 | i % 16), uint8_t(i / 16), 1}});
    real.load(timeline_of(chord, 20));
    real.play();
    real.run(200);
    ASSERT_EQ(fine.notes_on().size(), 500u);
    for (const auto& s : fine.notes_on()) EXPECT_EQ(s.frame, 100u);
}

// Music shorter than a frame, repeated for ever, starts once a frame, not once for each time
// it would fit in the frame.
TEST(Player, APassShorterThanAFrameStartsOnceAFrame) {
    Recorder rec;
    Player player(rec, 100);
    player.set_tick_rate(1000000);  // 10000 ticks a frame, the music one tick long
    player.load(timeline_of({{0, {0x90, 60, 100}}}, 1));
    player.set_repeat(sbsim::seq::repeat_forever);
    player.play();
    player.run(1000);
    // The upper bound is one start for each of the 1000 frames. The lower one is loose and only
    // asks that the music keeps starting again.
    EXPECT_LE(rec.notes_on().size(), 1000u);
    EXPECT_GE(rec.notes_on().size(), 100u);
    EXPECT_TRUE(player.playing());
}
