// Samples of the kinds of picture that make histogram counters behave differently: how often
// a value repeats decides how many sub-histograms a count takes, and a value that repeats
// for long fills a counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

enum class TPicture {
  OneValue,        // fills a counter fastest
  Ramp,            // a smooth picture: a ramp along the line with a little noise
  Noise,           // uniform: no value repeats
  Runs,            // runs of 64 samples of one value between runs of noise
  OneValueBroken,  // one value, but each 2048 samples start with 68 of noise, so that a
                   // count that looks at the start of its pieces takes fewer sub-histograms
                   // and one value still fills them
};
constexpr TPicture AllPictures[] = {TPicture::OneValue, TPicture::Ramp, TPicture::Noise, TPicture::Runs,
                                    TPicture::OneValueBroken};
// The pictures that fill 16-bit counters when a frame is large.
constexpr TPicture FillingPictures[] = {TPicture::OneValue, TPicture::OneValueBroken};

// Sample i, at x along a line of Width, of a picture of Levels levels (a power of two); the
// caller keeps the bits it stores.
inline uint32_t PictureSample(TPicture Kind, size_t i, size_t x, size_t Width, uint32_t Levels,
                              std::mt19937 &rng) {
  switch (Kind) {
    case TPicture::OneValue: return Levels / 8;
    case TPicture::Ramp: return uint32_t(x * Levels / 2 / Width) + (rng() & (Levels / 64 | 1));
    case TPicture::Noise: return rng();
    case TPicture::Runs: return (i / 64) % 2 ? rng() : uint32_t(i / 128);
    case TPicture::OneValueBroken: return i % 2048 < 68 ? rng() : Levels / 8;
  }
  return 0;
}
