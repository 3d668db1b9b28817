/*
 * Holds a colour as four doubles and converts to it from 8-bit channels by dividing by 255.
 * Nothing here clamps, so values outside 0..1 pass through.
 */
#pragma once
// Straight (non-premultiplied) RGBA colour, each channel 0..1.

#include <cstdint>

namespace zevo::kit {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;

  // 0x80FF0000 gives r = 1, g = b = 0 and a = 128/255, about 0.502.
  static constexpr Color fromARGB(std::uint32_t argb) {
    return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
            ((argb >> 24) & 0xff) / 255.0};
  }
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r / 255.0, g / 255.0, b / 255.0, 1.0};
  }
  // Replaces the alpha rather than multiplying it.
  constexpr Color withOpacity(double o) const { return {r, g, b, o}; }
  constexpr bool isTransparent() const { return a <= 0; }
  constexpr bool operator==(const Color&) const = default;
  // Linear blend from `a` (t = 0) to `b` (t = 1) in straight RGBA.
  static constexpr Color lerp(const Color& x, const Color& y, double t) {
    // A t outside 0..1 extrapolates.
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

inline constexpr Color kTransparent{0, 0, 0, 0};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kWhite{1, 1, 1, 1};

}  // namespace zevo::kit
