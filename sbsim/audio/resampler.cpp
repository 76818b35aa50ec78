/*
 * Convolves interleaved float frames with a 64-tap windowed sinc, tabulated for 256 fractional
 * positions between two input frames. The constructor fills the table once; render then pulls just
 * enough input through its callback, filters each output frame and discards the input that later
 * output cannot reach. input_ and pos_ carry the history from call to call, so consecutive blocks
 * join without a seam.
 */
#include "sbsim/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sbsim {

namespace {

constexpr std::size_t kHalfTaps = 32;
constexpr std::size_t kPhases = 256;
constexpr double kBeta = 7.0;  // about 70 dB stop-band attenuation

// Sums the power series, deriving each term from the one before, so no factorial is computed; it
// stops once a term no longer matters to the sum.
double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

// Four floats in one vector register (GCC and Clang vector extensions).
typedef float Quad __attribute__((vector_size(16)));

// The copy lets p have any float alignment, which a cast to Quad* would not.
Quad load(const float* p) {
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}

// The dot products of one input with two rows of coefficients, four lanes at a time in two
// independent chains each; `n` is a multiple of eight.
void dot_pair(const float* a, const float* b, const float* x, std::size_t n, float& sum_a,
              float& sum_b) {
    Quad a0{}, a1{}, b0{}, b1{};
    for (std::size_t k = 0; k < n; k += 8) {
        const Quad x0 = load(x + k), x1 = load(x + k + 4);
        a0 += load(a + k) * x0;
        a1 += load(a + k + 4) * x1;
        b0 += load(b + k) * x0;
        b1 += load(b + k + 4) * x1;
    }
    const Quad qa = a0 + a1, qb = b0 + b1;
    sum_a = qa[0] + qa[1] + qa[2] + qa[3];
    sum_b = qb[0] + qb[1] + qb[2] + qb[3];
}

}  // namespace

Resampler::Resampler(double in_rate, double out_rate, int channels)
    : step_(in_rate / out_rate),
      channels_(channels),
      half_taps_(kHalfTaps),
      phases_(kPhases),
      table_((kPhases + 1) * 2 * kHalfTaps) {
    // Cut off a little below the lower Nyquist frequency, in cycles per input frame.
    double cutoff = 0.45 * std::min(1.0, out_rate / in_rate);
    double norm = bessel_i0(kBeta);
    std::size_t taps = 2 * half_taps_;
    // One row beyond the last phase is filled, because render blends a row with the one after it,
    // and row 255 needs row 256.
    for (std::size_t p = 0; p <= phases_; ++p) {
        double frac = static_cast<double>(p) / static_cast<double>(phases_);
        float* row = &table_[p * taps];
        double sum = 0;
        for (std::size_t k = 0; k < taps; ++k) {
            // Distance of tap k from the output position, in input frames: at phase 0 tap 31 gives
            // 0, and at phase 128 taps 31 and 32 give -0.5 and 0.5.
            double d = static_cast<double>(k) - static_cast<double>(half_taps_) + 1 - frac;
            double x = 2 * cutoff * d;
            double sinc = d == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            double w = d / static_cast<double>(half_taps_);
            // The ends, such as d = 32 at phase 0, get zero, which also keeps the square root's
            // argument from going negative.
            double window = std::abs(w) >= 1 ? 0 : bessel_i0(kBeta * std::sqrt(1 - w * w)) / norm;
            double h = 2 * cutoff * sinc * window;
            row[k] = static_cast<float>(h);
            sum += h;
        }
        // Scaling each row to a sum of one gives every phase the same gain for a constant input.
        for (std::size_t k = 0; k < taps; ++k) row[k] = static_cast<float>(row[k] / sum);
    }
    reset();
}

void Resampler::reset() {
    // With 31 frames of zeros and pos_ at 31, the first output's window starts exactly at frame 0.
    input_.assign((half_taps_ - 1) * static_cast<std::size_t>(channels_), 0.0f);
    pos_ = static_cast<double>(half_taps_ - 1);
}

void Resampler::render(float* out, std::size_t frames, const Producer& produce) {
    if (frames == 0) return;
    const auto ch = static_cast<std::size_t>(channels_);
    const std::size_t taps = 2 * half_taps_;
    double last = pos_ + static_cast<double>(frames - 1) * step_;
    // The last output reads up to 32 frames past its centre. After a reset, one frame needs 31 +
    // 32 + 1 = 64 and has 31, so 33 are requested.
    std::size_t need = static_cast<std::size_t>(last) + half_taps_ + 1;
    std::size_t have = input_.size() / ch;
    if (need > have) {
        input_.resize(need * ch);
        produce(&input_[have * ch], need - have);
    }
    for (std::size_t f = 0; f < frames; ++f) {
        double p = pos_ + static_cast<double>(f) * step_;
        auto centre = static_cast<std::size_t>(p);
        // A position of 31.3 gives phase 76.8: row 76, blended 0.8 of the way to row 77.
        double phase = (p - static_cast<double>(centre)) * static_cast<double>(phases_);
        auto row = static_cast<std::size_t>(phase);
        auto mix = static_cast<float>(phase - static_cast<double>(row));
        const float* a = &table_[row * taps];
        const float* b = a + taps;
        const float* in = &input_[(centre + 1 - half_taps_) * ch];
        if (ch == 1) {  // the chip's mono sound: contiguous, the fast way
            float acc_a, acc_b;
            dot_pair(a, b, in, taps, acc_a, acc_b);
            out[f] = acc_a + (acc_b - acc_a) * mix;
            continue;
        }
        for (std::size_t c = 0; c < ch; ++c) {
            float acc_a = 0, acc_b = 0;
            for (std::size_t k = 0; k < taps; ++k) {
                float x = in[k * ch + c];
                acc_a += a[k] * x;
                acc_b += b[k] * x;
            }
            out[f * ch + c] = acc_a + (acc_b - acc_a) * mix;
        }
    }
    pos_ += static_cast<double>(frames) * step_;
    // The first frame the next output's window will read. Rebasing pos_ by the same amount keeps
    // its whole part at 31, so the window index in the loop above cannot go below zero.
    auto keep_from = static_cast<std::size_t>(pos_) + 1 - half_taps_;
    if (keep_from > 0) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(keep_from * ch));
        pos_ -= static_cast<double>(keep_from);
    }
}

}  // namespace sbsim
