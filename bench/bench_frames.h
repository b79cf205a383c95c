// Frames and histogram peers shared by the kernel benchmarks: frames on cache-line boundaries
// with three contents (a flat frame without signal, a camera-like picture, uniform noise), a
// plain scalar count with four sub-histograms, OpenCV's calcHist, and whether a libyuv row
// function has a vector version in the library this program runs with.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

namespace vmbench {

// Memory on 64-byte boundaries, so that kernels and peers alike see lines that start on a
// cache line.
template <class T>
struct TAlignedAllocator {
  using value_type = T;
  TAlignedAllocator() = default;
  template <class U>
  TAlignedAllocator(const TAlignedAllocator<U> &) {}
  T *allocate(size_t n) {
    return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t{64}));
  }
  void deallocate(T *p, size_t) { ::operator delete(p, std::align_val_t{64}); }
  bool operator==(const TAlignedAllocator &) const { return true; }
};
using TBytes = std::vector<uint8_t, TAlignedAllocator<uint8_t>>;

enum class TContent { Flat, Camera, Noise };
constexpr TContent kContents[] = {TContent::Flat, TContent::Camera, TContent::Noise};

inline const char *ContentName(TContent c) {
  return c == TContent::Flat ? "flat" : c == TContent::Camera ? "camera" : "noise";
}

// A Width x Height frame of Bits-bit samples (bytes up to 8 bits, else 16-bit words).
struct TFrame {
  int Width = 0, Height = 0, Bits = 8;
  TBytes Data;
  size_t Samples() const { return size_t(Width) * size_t(Height); }
  bool Wide() const { return Bits > 8; }
  const uint16_t *Data16() const { return reinterpret_cast<const uint16_t *>(Data.data()); }
};

// Flat: one dark level everywhere. Camera: a ramp across the line, bands of 64 lines and a
// few levels of noise. Noise: uniform random levels.
inline TFrame MakeFrame(int Width, int Height, int Bits, TContent Content) {
  TFrame f{Width, Height, Bits, TBytes(size_t(Width) * size_t(Height) * (Bits > 8 ? 2 : 1))};
  std::mt19937 rng(7);
  const uint32_t levels = 1u << Bits;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t ramp = uint32_t(x) * levels / 2 / uint32_t(Width) + uint32_t(y / 64) * levels / 32;
      const uint32_t v = Content == TContent::Flat     ? levels / 8
                         : Content == TContent::Noise ? rng() & (levels - 1)
                                                      : (ramp + (rng() & (levels / 64 - 1))) & (levels - 1);
      const size_t i = size_t(y) * size_t(Width) + size_t(x);
      if (Bits > 8) {
        const uint16_t w = uint16_t(v);
        std::memcpy(&f.Data[2 * i], &w, 2);
      } else {
        f.Data[i] = uint8_t(v);
      }
    }
  return f;
}

// The plain scalar count with four sub-histograms: hist[s & (2^Bits - 1)]++, the samples
// dealt to the four in turn.
template <class S, int Bits>
void PlainCount4(uint32_t *Hist, const S *Src, size_t Samples) {
  constexpr uint32_t bins = 1u << Bits, mask = bins - 1;
  static uint32_t sub[4][bins];
  std::memset(sub, 0, sizeof sub);
  size_t i = 0;
  for (; i + 4 <= Samples; i += 4) {
    ++sub[0][Src[i] & mask];
    ++sub[1][Src[i + 1] & mask];
    ++sub[2][Src[i + 2] & mask];
    ++sub[3][Src[i + 3] & mask];
  }
  for (; i < Samples; ++i) ++sub[0][Src[i] & mask];
  for (uint32_t b = 0; b < bins; ++b) Hist[b] = sub[0][b] + sub[1][b] + sub[2][b] + sub[3][b];
}

// The same for the samples of a frame of 8 or 12 bits.
inline void PlainCount4(uint32_t *Hist, const TFrame &f) {
  if (f.Wide())
    PlainCount4<uint16_t, 12>(Hist, f.Data16(), f.Samples());
  else
    PlainCount4<uint8_t, 8>(Hist, f.Data.data(), f.Samples());
}

// OpenCV's histogram of the frame, 2^Bits bins.
inline void CalcHist(const TFrame &f) {
  static cv::Mat hist;
  const cv::Mat src(f.Height, f.Width, f.Wide() ? CV_16UC1 : CV_8UC1,
                    const_cast<uint8_t *>(f.Data.data()));
  const int channels[] = {0}, histSize[] = {1 << f.Bits};
  const float range[] = {0, float(1 << f.Bits)};
  const float *ranges[] = {range};
  cv::calcHist(&src, 1, channels, cv::Mat(), hist, 1, histSize, ranges, true, false);
}

// Whether the loaded libyuv has any of the given row functions (its vector versions).
inline bool LibyuvHasAny(std::initializer_list<const char *> Names) {
  for (const char *name : Names)
    if (dlsym(RTLD_DEFAULT, name)) return true;
  return false;
}

}  // namespace vmbench
