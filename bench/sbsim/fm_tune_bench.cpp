// The cost of the driver's FM engine playing the game's tune, as a share of one core: the
// time it takes to render the whole tune against the tune's own length.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sbsim/fm/fm_engine.h"

namespace {

double share_of_core(const std::vector<uint8_t>& cmf, sbsim::FmEmulator which, int rate) {
    auto engine = sbsim::make_fm_engine(rate, which);
    if (!engine->load(cmf)) return -1;
    engine->play();
    engine->set_repeat(65535);
    engine->set_clock_divisor(1193180 / 105);           // the game's tempo of 110 per cent
    const std::size_t block = std::size_t(rate) / 100;  // the driver's 10 ms steps
    const double seconds = 120;
    std::vector<float> out(2 * block);
    auto start = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < std::size_t(seconds * rate); done += block) {
        std::fill(out.begin(), out.end(), 0.0f);
        engine->render(out.data(), block);
    }
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * spent / seconds;
}

}  // namespace

int main() {
    std::ifstream in(ZB_TUNE_CMF, std::ios::binary);
    std::vector<uint8_t> cmf((std::istreambuf_iterator<char>(in)), {});
    int status = 0;
    for (auto [which, name] : {std::pair{sbsim::FmEmulator::nuked, "nuked"},
                               std::pair{sbsim::FmEmulator::fast, "fast"}}) {
        double share = share_of_core(cmf, which, 48000);
        if (share < 0) {
            std::printf("cannot load %s\n", ZB_TUNE_CMF);
            return 1;
        }
        std::printf("fm engine (%s) playing the game's tune: %.2f %% of one core\n", name, share);
        if (which == sbsim::FmEmulator::nuked && share >= 4.0) status = 1;  // the budget
    }
    return status;
}
