#pragma once
// Colours as the UI uses them: 8-bit ARGB, with the small colour maths the
// screens share (alpha, source-over, mix, HSL/HSV, hue rotation, WCAG
// luminance and contrast). All operations are pure and never fail; inputs
// outside their ranges are clamped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::kit {

// Clamps v to [lo, hi]. When lo > hi (a caller's arithmetic went wrong) the
// result is lo, never a value outside both bounds.
double clampd(double v, double lo, double hi);
int clampi(int v, int lo, int hi);

struct ArgbColor {
  uint32_t argb = 0xFF000000u;

  constexpr ArgbColor() = default;
  constexpr explicit ArgbColor(uint32_t value) : argb(value) {}
  static constexpr ArgbColor fromARGB(int a, int r, int g, int b) {
    return ArgbColor((uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) |
                 (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF));
  }
  // Components as doubles in 0..1 (alpha included); clamped.
  static ArgbColor fromFloats(double a, double r, double g, double b);

  constexpr int alpha() const { return int(argb >> 24); }
  constexpr int red() const { return int((argb >> 16) & 0xFF); }
  constexpr int green() const { return int((argb >> 8) & 0xFF); }
  constexpr int blue() const { return int(argb & 0xFF); }
  double opacity() const { return alpha() / 255.0; }

  // This colour with its alpha replaced by a (0..1).
  ArgbColor withOpacity(double a) const;
  ArgbColor withAlpha(int a) const;
  ArgbColor opaque() const { return withAlpha(255); }

  // "#RRGGBB" (upper-case) or "#AARRGGBB" when not opaque.
  std::string hex() const;
  // "#RGB", "#RRGGBB" or "#AARRGGBB" (the "#" optional); nothing for any other
  // text, so outside data never yields an undefined colour.
  static std::optional<ArgbColor> parse(std::string_view text);

  friend constexpr bool operator==(ArgbColor a, ArgbColor b) { return a.argb == b.argb; }
};

// a composited source-over on b.
ArgbColor over(ArgbColor a, ArgbColor b);
// Component-wise linear interpolation, alpha included (t clamped to 0..1).
ArgbColor mix(ArgbColor a, ArgbColor b, double t);

struct Hsl {
  double h = 0;  // degrees 0..360
  double s = 0;  // 0..1
  double l = 0;  // 0..1
  double alpha = 1;
};
struct Hsv {
  double h = 0, s = 0, v = 0, alpha = 1;
};

Hsl toHsl(ArgbColor c);
ArgbColor fromHsl(const Hsl& hsl);
Hsv toHsv(ArgbColor c);
ArgbColor fromHsv(const Hsv& hsv);
// Rotates the HSL hue by degrees.
ArgbColor rotateHue(ArgbColor c, double degrees);

// WCAG relative luminance (0..1) of the colour's RGB.
double relativeLuminance(ArgbColor c);
// WCAG contrast ratio (1..21).
double contrastRatio(ArgbColor a, ArgbColor b);

// sRGB transfer helpers on 0..255 components and 0..100 linear values.
double linearized(int component);
int delinearized(double linear);
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(uint32_t argb);
uint32_t argbFromLstar(double lstar);
uint32_t argbFromLinrgb(const double linrgb[3]);
void xyzFromArgb(uint32_t argb, double out[3]);
uint32_t argbFromXyz(double x, double y, double z);
void labFromArgb(uint32_t argb, double out[3]);
uint32_t argbFromLab(double l, double a, double b);
double sanitizeDegrees(double degrees);

}  // namespace zevo::kit
