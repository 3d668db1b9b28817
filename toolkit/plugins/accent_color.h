#pragma once
// The desktop's accent colour, when it offers one: the XDG desktop portal's
// org.freedesktop.appearance "accent-color" (three doubles in 0..1).

#include <cstdint>
#include <optional>

#include "toolkit/async/task.h"

namespace zevo::kit {

struct AccentColor {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const AccentColor&) const = default;
  // 0xAARRGGBB with full alpha.
  std::uint32_t argb() const { return 0xff000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b; }
};

// None when there is no portal, no such setting, or the value is out of
// range (the portal's way of saying "not set"). Never fails.
Task<std::optional<AccentColor>> system_accent_color();

// The conversion, for the portal's value.
std::optional<AccentColor> accent_from_unit_rgb(double r, double g, double b);

}  // namespace zevo::kit
