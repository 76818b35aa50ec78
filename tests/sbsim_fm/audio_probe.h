// Measurements on rendered sound for the audio tests: level, pitch and note onsets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "sbsim/engine/music_engine.h"

namespace probe {

// Renders `seconds` of an engine's stereo output and keeps the left side.
inline std::vector<float> render(sbsim::MusicEngine& engine, int rate, double seconds) {
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> stereo(2 * frames, 0.0f), left(frames);
    for (std::size_t done = 0; done < frames; done += 512) {
        std::size_t n = std::min<std::size_t>(512, frames - done);
        engine.render(&stereo[2 * done], n);
    }
    for (std::size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
    return left;
}

inline double rms(std::span<const float> s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

inline double power_at(std::span<const float> s, int rate, double hz) {
    double w = 2 * std::numbers::pi * hz / rate, re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * double(i));
        im += s[i] * std::sin(w * double(i));
    }
    return re * re + im * im;
}

// The strongest frequency between lo and hi, to 0.25 Hz.
inline double dominant_hz(std::span<const float> s, int rate, double lo, double hi) {
    double best = lo, best_power = -1;
    for (double hz = lo; hz <= hi; hz += 2) {
        double p = power_at(s, rate, hz);
        if (p > best_power) best_power = p, best = hz;
    }
    for (double hz = best - 2; hz <= best + 2; hz += 0.25) {
        double p = power_at(s, rate, hz);
        if (p > best_power) best_power = p, best = hz;
    }
    return best;
}

// Frames at which the level rises through `threshold` (5 ms windows), at least `gap` apart;
// before the first frame counts as silence.
inline std::vector<std::size_t> onsets(std::span<const float> s, int rate, double threshold,
                                       double gap_seconds = 0.05) {
    std::size_t win = rate / 200, last = 0;
    std::vector<std::size_t> out;
    bool above = false;
    for (std::size_t i = 0; i + win <= s.size(); i += win) {
        bool now = rms(s.subspan(i, win)) > threshold;
        if (now && !above && (out.empty() || i - last > gap_seconds * rate)) {
            out.push_back(i);
            last = i;
        }
        above = now;
    }
    return out;
}

// The largest change from one sample to the next.
inline double largest_step(std::span<const float> s) {
    double worst = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        worst = std::max(worst, double(std::fabs(s[i] - s[i - 1])));
    return worst;
}

// How sound dies away: its level in 10 ms windows, in dB of full scale, counted down to
// `floor_db` (a window below it counts as the floor).
struct TailShape {
    double fall_db = 0;        // from the first window to the quietest one
    double worst_step_db = 0;  // the largest fall from one window to the next
    double silent_from = -1;   // seconds to the first sample after which all are exactly 0
};

inline TailShape tail_shape(std::span<const float> s, int rate, double floor_db = -80) {
    TailShape t;
    const auto win = std::size_t(rate / 100);
    std::vector<double> levels;
    for (std::size_t i = 0; i + win <= s.size(); i += win) {
        const double level = rms(s.subspan(i, win));
        levels.push_back(std::max(floor_db, level > 0 ? 20 * std::log10(level) : floor_db));
    }
    for (std::size_t i = 1; i < levels.size(); ++i) {
        t.fall_db = std::max(t.fall_db, levels.front() - levels[i]);
        t.worst_step_db = std::max(t.worst_step_db, levels[i - 1] - levels[i]);
    }
    std::size_t last = s.size();
    while (last > 0 && s[last - 1] == 0) --last;
    if (last < s.size()) t.silent_from = double(last) / rate;
    return t;
}

// The energy below `hz` against the whole energy, in dB: an eighth-order Butterworth low-pass
// (four biquads) separates it, steep enough that a low bass note does not leak into it.
inline double energy_below_db(std::span<const float> s, int rate, double hz) {
    const double k = std::tan(std::numbers::pi * hz / rate);
    double low = 0, all = 0;
    std::vector<double> signal(s.begin(), s.end());
    for (double q : {0.50979558, 0.60134489, 0.89997622, 2.5629154}) {
        const double norm = 1 / (1 + k / q + k * k);
        const double b0 = k * k * norm, b1 = 2 * b0, a1 = 2 * (k * k - 1) * norm,
                     a2 = (1 - k / q + k * k) * norm;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& x : signal) {
            const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            x = y;
        }
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        low += signal[i] * signal[i];
        all += double(s[i]) * s[i];
    }
    return all > 0 && low > 0 ? 10 * std::log10(low / all) : -300;
}

// What a whole song does to the output: rendered until it has ended and rung out.
struct SongLevels {
    double seconds = 0;
    double peak = 0;          // of either side
    std::size_t clipped = 0;  // samples at or over full scale, before any limiter
    double rms = 0;           // both sides
    double below_10hz_db = 0;
};

inline SongLevels song_levels(sbsim::MusicEngine& engine, int rate, double max_seconds = 900) {
    SongLevels l;
    const std::size_t block = std::size_t(rate) / 100;
    std::vector<float> stereo(2 * block), mono;
    double sum = 0;
    std::size_t after_end = 0, frames = 0;
    while (after_end < std::size_t(3 * rate) && frames < std::size_t(max_seconds * rate)) {
        std::fill(stereo.begin(), stereo.end(), 0.0f);
        engine.render(stereo.data(), block);
        for (std::size_t i = 0; i < block; ++i) {
            for (float x : {stereo[2 * i], stereo[2 * i + 1]}) {
                l.peak = std::max(l.peak, double(std::fabs(x)));
                l.clipped += std::fabs(x) >= 1.0f;
                sum += double(x) * x;
            }
            mono.push_back(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
        }
        frames += block;
        if (!engine.playing()) after_end += block;
    }
    l.seconds = double(frames) / rate;
    l.rms = std::sqrt(sum / double(2 * frames));
    l.below_10hz_db = energy_below_db(mono, rate, 10);
    return l;
}

}  // namespace probe
