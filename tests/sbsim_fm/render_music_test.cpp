// The tune's authoring render sounds as the driver plays it: its end rings out and dies away,
// and a render cut short by SECONDS fades as a stop does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sbsim_fm/audio_probe.h"
#include "tests/sbsim_fm/fixtures.h"

namespace {

namespace fs = std::filesystem;

// Reads a WAV by fixed offsets: the sample rate is little-endian at bytes 24 to 27, and the sound
// starts at 44 as four-byte frames of two 16-bit samples. Only the left one is kept, scaled so
// that -32768 becomes -1. A file shorter than its header gives no samples and leaves rate
// untouched, so callers set it to 0 first to notice.
std::vector<float> wav_left(const fs::path& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> left;
    if (b.size() < 44) return left;
    rate = int(b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24);
    for (std::size_t i = 44; i + 3 < b.size(); i += 4)
        left.push_back(float(int16_t(b[i] | b[i + 1] << 8)) / 32768.0f);
    return left;
}

// A temporary directory that lives as long as the object; mkdtemp fills in the X characters in
// place, which is why the pattern is a mutable string.
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "render-music-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::vector<float> render(const std::vector<uint8_t>& cmf, const std::string& seconds, int& rate) {
    Folder folder;
    const fs::path in = folder.path() / "in.cmf", out = folder.path() / "out.wav";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(cmf.data()), std::streamsize(cmf.size()));
    const std::string command =
        std::string(ZB_RENDER_MUSIC) + " " + in.string() + " " + out.string() + " " + seconds;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The samples are read before folder goes out of scope and deletes the file.
    return wav_left(out, rate);
}

}  // namespace

TEST(RenderMusic, TheEndRingsOutAndALimitFadesLikeAStop) {
    fixture::InstrumentRecord ringing = fixture::sine_tone;
    ringing[6] = ringing[7] = 0x05;  // a release that takes its time
    const struct {
        const char* what;
        std::vector<uint8_t> music;
        const char* seconds;
        double sound_until;  // where the music's own sound ends or is stopped
        bool rings;          // dies away over many 10 ms windows
    } cases[] = {
        {"the end rings out", fixture::held_note(69, 48, ringing), "90", 0.5, true},
        {"the limit fades", fixture::held_note(69, 960, ringing), "0.5", 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int rate = 0;
        const auto s = render(c.music, c.seconds, rate);
        ASSERT_GT(rate, 0);
        const std::span<const float> all(s);
        // The steepest step of the steady tone, from 0.1 s on for a third of a second, is the
        // yardstick for a click.
        const double own = probe::largest_step(all.subspan(rate / 10, rate / 3));
        // Starts 50 ms before the end, so that the join between tone and release or fade is
        // measured too.
        const auto ending = all.subspan(std::size_t(c.sound_until * rate) - rate / 20);
        EXPECT_LE(probe::largest_step(ending), 1.5 * own);
        const auto shape = probe::tail_shape(ending, rate);
        // silent_from stays -1 unless the sound ends in samples of exactly 0.
        EXPECT_GE(shape.silent_from, 0);
        EXPECT_LE(shape.silent_from, 2.5);
        if (c.rings) {
            EXPECT_LE(shape.worst_step_db, 12);
        }
    }
}
