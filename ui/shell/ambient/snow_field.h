#pragma once
// The falling snow: a field of flakes in logical pixels that steps by a
// time in seconds, respawning flakes that leave the bottom above the top and
// wrapping those that drift off a side. Pure state; the overlay owns one and
// its painter draws it. Main thread only.

#include <cstdint>
#include <random>
#include <vector>

#include "toolkit/ui/foundation/geometry.h"

namespace zevo::ui {

struct SnowFlake {
  double x = 0, y = 0;  // logical pixels
  double depth = 0;     // 0 far .. 1 near
  double size = 1;      // radius in logical pixels
  double fallSpeed = 0, driftSpeed = 0;  // px per second
  double swayAmplitude = 0, swayFrequency = 0, phase = 0;
  bool rotating = false;
  double angle = 0, spin = 0;  // radians, radians per second
};

class SnowField {
 public:
  explicit SnowField(std::uint64_t seed = 0x5EED5A0Bu) : rng_(seed) {}

  // Flakes for a field of `size`: 52 (width at least 900) or 34 at full
  // quality, 20 or 14 in the reduced one. Nothing for an empty size.
  void populate(kit::Size size, bool reduced);
  // Creates the flakes on the first size and again when the size changes.
  void ensureSize(kit::Size size, bool reduced);
  void step(double dt);

  // Uniform in [0, 1) with 53 random bits.
  double uniform();

  const std::vector<SnowFlake>& flakes() const { return flakes_; }
  std::vector<SnowFlake>& flakes() { return flakes_; }
  kit::Size size() const { return size_; }
  double time() const { return time_; }
  bool reduced() const { return reduced_; }

  static int flakeCount(double width, bool reduced);
  // How far past an edge a flake goes before it respawns or wraps.
  static double margin(const SnowFlake& f) { return f.size * 2.4 + 12; }

 private:
  std::mt19937_64 rng_;
  std::vector<SnowFlake> flakes_;
  kit::Size size_;
  double time_ = 0;
  bool reduced_ = false;
};

}  // namespace zevo::ui
