/*
 * Simulates falling snow as a list of flakes moved by elapsed seconds. populate draws each flake's
 * traits from one seeded generator, and step advances them and recycles those that leave the
 * field, so the count stays fixed between populations. A field without a size or flakes ignores
 * steps.
 */
#include "ui/shell/ambient/snow_field.h"

#include <cmath>

namespace zevo::ui {

// Dropping 11 of 64 bits leaves 53, the precision of a double, so the result never rounds up to 1.
double SnowField::uniform() { return double(rng_() >> 11) * 0x1.0p-53; }

int SnowField::flakeCount(double width, bool reduced) {
  const bool wide = width >= 900;
  if (reduced) return wide ? 20 : 14;
  return wide ? 52 : 34;
}

void SnowField::populate(kit::Size size, bool reduced) {
  flakes_.clear();
  size_ = size;
  reduced_ = reduced;
  // Written as negations so that NaN is refused as well as zero and negative sizes.
  if (!(size.width > 0) || !(size.height > 0)) return;
  const int n = flakeCount(size.width, reduced);
  flakes_.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    SnowFlake f;
    f.depth = uniform();
    // Depth drives both size (1.1 to 4.1) and fall speed (12 to 50), so near flakes look larger
    // and fall faster.
    f.size = 1.1 + f.depth * 2.4 + uniform() * 0.6;
    f.x = uniform() * size.width;
    f.y = uniform() * size.height;
    f.fallSpeed = 12 + f.depth * 30 + uniform() * 8;
    f.driftSpeed = (uniform() - 0.5) * 8;
    f.swayAmplitude = 6 + uniform() * 14;
    f.swayFrequency = 0.5 + uniform() * 1.1;
    f.phase = 2 * M_PI * uniform();
    f.rotating = f.size > 2.6 && uniform() < 0.5;
    f.angle = 2 * M_PI * uniform();
    f.spin = (uniform() - 0.5) * 1.6;
    flakes_.push_back(f);
  }
}

void SnowField::ensureSize(kit::Size size, bool reduced) {
  if (size == size_ && reduced == reduced_ && !flakes_.empty()) return;
  populate(size, reduced);
}

void SnowField::step(double dt) {
  if (!(size_.width > 0) || !(size_.height > 0) || flakes_.empty()) return;
  time_ += dt;
  const double t = time_;
  const double sway = std::sin(0.22 * t);
  for (SnowFlake& f : flakes_) {
    f.y += f.fallSpeed * dt;
    // The cosine term is a sideways speed; its peak is at most 20 * 1.6 * 0.38, about 12 px per
    // second.
    f.x += (f.driftSpeed + sway * 5 * (f.depth * 0.3 + 0.35) +
            std::cos(t * f.swayFrequency + f.phase) * f.swayAmplitude * f.swayFrequency * 0.38) *
           dt;
    if (f.rotating) f.angle += f.spin * dt;
    const double r = margin(f);
    if (f.y > size_.height + r) {
      // A flake of size 2 has a margin of 16.8, so it re-enters between 16.8 and 28.8 px above the
      // top; the random part keeps flakes from returning in a row.
      f.y = -r - 12 * uniform();
      f.x = size_.width * uniform();
      f.phase = 2 * M_PI * uniform();
    }
    if (f.x < -r) f.x = size_.width + r;
    else if (f.x > size_.width + r) f.x = -r;
  }
}

}  // namespace zevo::ui
