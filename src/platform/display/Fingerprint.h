#pragma once

#include <bit>
#include <cstdint>

#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace orv::platform {

/// A 64-bit fingerprint folded from the values that decide a picture: equal inputs give equal
/// fingerprints; unequal ones almost never collide. Cache keys and frame comparisons share it.
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;

  void mix(uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
    h ^= h >> 29;
  }
  void mix(double v) { mix(std::bit_cast<uint64_t>(v)); }
  void mix(const void* p) { mix(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
  void mix(const Rectangle& r) {
    mix(r.x);
    mix(r.y);
    mix(r.width);
    mix(r.height);
  }
  void mix(const Matrix& m) {
    mix(m.a);
    mix(m.b);
    mix(m.c);
    mix(m.d);
    mix(m.tx);
    mix(m.ty);
  }
  void mix(const ColorTransform& ct) {
    mix(ct.redMultiplier);
    mix(ct.greenMultiplier);
    mix(ct.blueMultiplier);
    mix(ct.alphaMultiplier);
    mix(ct.redOffset);
    mix(ct.greenOffset);
    mix(ct.blueOffset);
    mix(ct.alphaOffset);
  }
};

}  // namespace orv::platform
