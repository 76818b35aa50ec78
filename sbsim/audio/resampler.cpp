#include "sbsim/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sbsim {

namespace {

constexpr std::size_t kHalfTaps = 32;
// Rows of the table between which coefficients are interpolated. Sixty-four keep the
// interpolation's error near -85 dB at 19 kHz, below the filter's own stop band, in a table
// of 16 KB: it stays in the first-level cache between the output's wakes, where a finer
// table would push out the chip emulator's state every time it is swept.
constexpr std::size_t kPhases = 64;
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

Resampler::Resampler(int in_rate, int out_rate, int channels)
    : out_rate_(static_cast<std::size_t>(out_rate)),
      step_whole_(static_cast<std::size_t>(in_rate / out_rate)),
      step_rest_(static_cast<std::size_t>(in_rate % out_rate)),
      phase_scale_(static_cast<double>(kPhases) / out_rate),
      channels_(channels),
      table_((kPhases + 1) * 2 * kHalfTaps) {
    // Cut off a little below the lower Nyquist frequency, in cycles per input frame.
    const double cutoff = 0.45 * std::min(1.0, static_cast<double>(out_rate) / in_rate);
    const double norm = bessel_i0(kBeta);
    const std::size_t taps = 2 * kHalfTaps;
    for (std::size_t p = 0; p <= kPhases; ++p) {
        const double frac = static_cast<double>(p) / static_cast<double>(kPhases);
        float* row = &table_[p * taps];
        double sum = 0;
        for (std::size_t k = 0; k < taps; ++k) {
            double d = static_cast<double>(k) - static_cast<double>(kHalfTaps) + 1 - frac;
            double x = 2 * cutoff * d;
            double sinc = d == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            double w = d / static_cast<double>(kHalfTaps);
            double window = std::abs(w) >= 1 ? 0 : bessel_i0(kBeta * std::sqrt(1 - w * w)) / norm;
            double h = 2 * cutoff * sinc * window;
            row[k] = static_cast<float>(h);
            sum += h;
        }
        for (std::size_t k = 0; k < taps; ++k) row[k] = static_cast<float>(row[k] / sum);
    }
    reset();
}

void Resampler::reset() {
    input_.assign((kHalfTaps - 1) * static_cast<std::size_t>(channels_), 0.0f);
    whole_ = kHalfTaps - 1;
    rest_ = 0;
}

void Resampler::render(float* out, std::size_t frames, const Producer& produce) {
    if (frames == 0) return;
    const auto ch = static_cast<std::size_t>(channels_);
    const std::size_t taps = 2 * kHalfTaps;
    // The last output frame's filter reaches this far ahead.
    const std::size_t span = rest_ + (frames - 1) * step_rest_;
    const std::size_t last = whole_ + (frames - 1) * step_whole_ + span / out_rate_;
    const std::size_t need = last + kHalfTaps + 1;
    const std::size_t have = input_.size() / ch;
    if (need > have) {
        input_.resize(need * ch);
        produce(&input_[have * ch], need - have);
    }
    std::size_t whole = whole_, rest = rest_;
    for (std::size_t f = 0; f < frames; ++f) {
        const double phase = static_cast<double>(rest) * phase_scale_;
        const auto row = static_cast<std::size_t>(phase);
        const auto mix = static_cast<float>(phase - static_cast<double>(row));
        const float* a = &table_[row * taps];
        const float* b = a + taps;
        const float* in = &input_[(whole + 1 - kHalfTaps) * ch];
        if (ch == 1) {  // the chip's mono sound: contiguous, the fast way
            float acc_a, acc_b;
            dot_pair(a, b, in, taps, acc_a, acc_b);
            out[f] = acc_a + (acc_b - acc_a) * mix;
        } else {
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
        whole += step_whole_;
        rest += step_rest_;
        if (rest >= out_rate_) {
            rest -= out_rate_;
            ++whole;
        }
    }
    whole_ = whole;
    rest_ = rest;
    const std::size_t keep_from = whole_ + 1 - kHalfTaps;
    if (keep_from > 0) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(keep_from * ch));
        whole_ -= keep_from;
    }
}

}  // namespace sbsim
