/*
 * Packs, parses, blends and converts 8-bit ARGB colours, and carries the L*, XYZ and Lab
 * conversions that the quantiser and the tone maths build on. Float results return to bytes
 * through fromFloats, which clamps and rounds, so blends and HSL/HSV conversions need no range
 * checks of their own. HSL and HSV share one hue routine in each direction and differ only in how
 * they derive saturation and the grey offset. The CIE helpers work on raw uint32_t values with
 * linear light on a 0..100 scale, and the colours they build are opaque.
 */
#include "toolkit/theme/color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zevo::kit {

// The negated comparison also catches a NaN bound, for which lo <= hi is false. A NaN value
// becomes lo, so toByte never hands NaN to lround.
double clampd(double v, double lo, double hi) {
  if (!(lo <= hi)) return lo;
  if (std::isnan(v)) return lo;
  return std::min(std::max(v, lo), hi);
}

int clampi(int v, int lo, int hi) {
  if (lo > hi) return lo;
  return std::min(std::max(v, lo), hi);
}

namespace {
// Rounds to nearest rather than truncating: 0.5 gives 127.5 and so 128. A plain cast would lose a
// step on values that come back as 0.9999.
int toByte(double unit) { return int(std::lround(clampd(unit, 0, 1) * 255.0)); }
}  // namespace

ArgbColor ArgbColor::fromFloats(double a, double r, double g, double b) {
  return fromARGB(toByte(a), toByte(r), toByte(g), toByte(b));
}

ArgbColor ArgbColor::withOpacity(double a) const { return withAlpha(toByte(a)); }
ArgbColor ArgbColor::withAlpha(int a) const {
  // The clamp comes before the shift, so 300 becomes 255 and -1 becomes 0 instead of wrapping to
  // another alpha.
  return ArgbColor((argb & 0x00FFFFFFu) | (uint32_t(clampi(a, 0, 255)) << 24));
}

std::string ArgbColor::hex() const {
  if (alpha() == 255) return fmt::format("#{:02X}{:02X}{:02X}", red(), green(), blue());
  return fmt::format("#{:08X}", argb);
}

std::optional<ArgbColor> ArgbColor::parse(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // The length is checked first, so the loop reads at most eight hex digits and the shifts below
  // cannot push a digit out of 32 bits.
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
  uint32_t v = 0;
  for (char ch : text) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    v = (v << 4) | uint32_t(d);
  }
  if (text.size() == 3) {
    // Multiplying a digit by 0x11 repeats it, so "F80" reads as FF8800.
    uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
    return ArgbColor(0xFF000000u | (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11));
  }
  if (text.size() == 6) return ArgbColor(0xFF000000u | v);
  return ArgbColor(v);
}

ArgbColor over(ArgbColor a, ArgbColor b) {
  double aa = a.opacity(), ba = b.opacity();
  double outA = aa + ba * (1 - aa);
  // With both colours fully transparent there is nothing to divide by in ch, so transparent black
  // is returned.
  if (outA <= 0) return ArgbColor(0);
  // Weights each channel by its coverage, then divides by the result alpha because stored colours
  // are not premultiplied. Half-covering white over opaque black gives outA 1 and a channel near
  // 0.5.
  auto ch = [&](int ca, int cb) { return (ca * aa + cb * ba * (1 - aa)) / outA / 255.0; };
  return ArgbColor::fromFloats(outA, ch(a.red(), b.red()), ch(a.green(), b.green()),
                           ch(a.blue(), b.blue()));
}

ArgbColor mix(ArgbColor a, ArgbColor b, double t) {
  t = clampd(t, 0, 1);
  auto lerp = [&](int x, int y) { return (x + (y - x) * t) / 255.0; };
  return ArgbColor::fromFloats(lerp(a.alpha(), b.alpha()), lerp(a.red(), b.red()),
                           lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

namespace {
// Finds the hue from whichever channel is largest, plus the extremes from which the callers derive
// saturation. The equality tests are exact because maxc is a copy of one of the three values. Red
// 1, green 0, blue 0.5 gives 60 * -0.5 = -30, which the last step turns into 330.
void hueChroma(ArgbColor c, double& h, double& maxc, double& minc) {
  double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
  maxc = std::max({r, g, b});
  minc = std::min({r, g, b});
  double d = maxc - minc;
  if (d == 0) h = 0;
  else if (maxc == r) h = 60 * std::fmod((g - b) / d, 6.0);
  else if (maxc == g) h = 60 * ((b - r) / d + 2);
  else h = 60 * ((r - g) / d + 4);
  if (h < 0) h += 360;
}

// Rebuilds RGB from a hue sector: one channel gets chroma, the next x and the third 0, then m
// lifts all three. The callers choose m so that it is the smallest channel of the result.
ArgbColor fromHueChroma(double alpha, double h, double chroma, double m) {
  double hp = sanitizeDegrees(h) / 60.0;
  double x = chroma * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (hp < 1) r = chroma, g = x;
  else if (hp < 2) r = x, g = chroma;
  else if (hp < 3) g = chroma, b = x;
  else if (hp < 4) g = x, b = chroma;
  else if (hp < 5) r = x, b = chroma;
  else r = chroma, b = x;
  return ArgbColor::fromFloats(alpha, r + m, g + m, b + m);
}
}  // namespace

Hsl toHsl(ArgbColor c) {
  Hsl out;
  double maxc, minc;
  hueChroma(c, out.h, maxc, minc);
  out.l = (maxc + minc) / 2;
  double d = maxc - minc;
  // At black and white the divisor 1 - |2l - 1| is zero, so saturation is set to 0 there.
  out.s = (out.l == 0 || out.l == 1) ? 0 : d / (1 - std::fabs(2 * out.l - 1));
  out.s = clampd(out.s, 0, 1);
  out.alpha = c.opacity();
  return out;
}

ArgbColor fromHsl(const Hsl& hsl) {
  double s = clampd(hsl.s, 0, 1), l = clampd(hsl.l, 0, 1);
  double chroma = (1 - std::fabs(2 * l - 1)) * s;
  return fromHueChroma(hsl.alpha, hsl.h, chroma, l - chroma / 2);
}

Hsv toHsv(ArgbColor c) {
  Hsv out;
  double maxc, minc;
  hueChroma(c, out.h, maxc, minc);
  out.v = maxc;
  out.s = maxc == 0 ? 0 : (maxc - minc) / maxc;
  out.alpha = c.opacity();
  return out;
}

ArgbColor fromHsv(const Hsv& hsv) {
  double s = clampd(hsv.s, 0, 1), v = clampd(hsv.v, 0, 1);
  double chroma = v * s;
  return fromHueChroma(hsv.alpha, hsv.h, chroma, v - chroma);
}

ArgbColor rotateHue(ArgbColor c, double degrees) {
  Hsl h = toHsl(c);
  h.h = sanitizeDegrees(h.h + degrees);
  return fromHsl(h);
}

namespace {
// The cut-off differs slightly from the one in linearized, but both lie between 10/255 and 11/255,
// so every byte takes the same branch in either function.
double wcagChannel(int c) {
  double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
}  // namespace

double relativeLuminance(ArgbColor c) {
  return 0.2126 * wcagChannel(c.red()) + 0.7152 * wcagChannel(c.green()) +
         0.0722 * wcagChannel(c.blue());
}

double contrastRatio(ArgbColor a, ArgbColor b) {
  double la = relativeLuminance(a), lb = relativeLuminance(b);
  // Puts the lighter colour on top, so argument order does not matter and the ratio is at least 1.
  // White on black gives 1.05 / 0.05 = 21.
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// --- CIE helpers on the 0..100 scale used by the colour-appearance model ---

namespace {
// The rows give X, Y and Z from linear red, green and blue. The Y row sums to 1, so a grey's Y
// equals its linear value, which argbFromLstar relies on.
constexpr double kSrgbToXyz[3][3] = {
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
};
constexpr double kXyzToSrgb[3][3] = {
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
};
constexpr double kWhite[3] = {95.047, 100.0, 108.883};

// Cube root with a straight segment near zero, where the root would be too steep. labInvF must
// keep the same e and kappa to remain its inverse.
double labF(double t) {
  constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}
double labInvF(double ft) {
  constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
  double ft3 = ft * ft * ft;
  return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}
}  // namespace

double linearized(int component) {
  double n = component / 255.0;
  return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

int delinearized(double linear) {
  double n = linear / 100.0;
  // Negative light from an out-of-gamut colour takes the linear branch, so pow never sees a
  // negative base, and the clamp then brings it to 0.
  double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
  return clampi(int(std::lround(d * 255.0)), 0, 255);
}

// L* 50 gives (66 / 116)^3 * 100, about 18.4, so middle grey reflects far less than half the
// light.
double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }
double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

void xyzFromArgb(uint32_t argb, double out[3]) {
  double r = linearized(int((argb >> 16) & 0xFF)), g = linearized(int((argb >> 8) & 0xFF)),
         b = linearized(int(argb & 0xFF));
  for (int i = 0; i < 3; ++i) out[i] = kSrgbToXyz[i][0] * r + kSrgbToXyz[i][1] * g + kSrgbToXyz[i][2] * b;
}

// Colours outside sRGB are clipped channel by channel in delinearized, which can shift their hue
// and lightness.
uint32_t argbFromXyz(double x, double y, double z) {
  double lin[3];
  for (int i = 0; i < 3; ++i) lin[i] = kXyzToSrgb[i][0] * x + kXyzToSrgb[i][1] * y + kXyzToSrgb[i][2] * z;
  return argbFromLinrgb(lin);
}

uint32_t argbFromLinrgb(const double linrgb[3]) {
  return 0xFF000000u | uint32_t(delinearized(linrgb[0])) << 16 |
         uint32_t(delinearized(linrgb[1])) << 8 | uint32_t(delinearized(linrgb[2]));
}

double lstarFromArgb(uint32_t argb) {
  double xyz[3];
  xyzFromArgb(argb, xyz);
  return lstarFromY(xyz[1]);
}

uint32_t argbFromLstar(double lstar) {
  int c = delinearized(yFromLstar(lstar));
  return 0xFF000000u | uint32_t(c) << 16 | uint32_t(c) << 8 | uint32_t(c);
}

void labFromArgb(uint32_t argb, double out[3]) {
  double xyz[3];
  xyzFromArgb(argb, xyz);
  double fx = labF(xyz[0] / kWhite[0]), fy = labF(xyz[1] / kWhite[1]), fz = labF(xyz[2] / kWhite[2]);
  out[0] = 116 * fy - 16;
  out[1] = 500 * (fx - fy);
  out[2] = 200 * (fy - fz);
}

uint32_t argbFromLab(double l, double a, double b) {
  // Undoes labFromArgb: fy comes from lightness alone, and a and b are offsets from it.
  double fy = (l + 16) / 116, fx = a / 500 + fy, fz = fy - b / 200;
  return argbFromXyz(labInvF(fx) * kWhite[0], labInvF(fy) * kWhite[1], labInvF(fz) * kWhite[2]);
}

double sanitizeDegrees(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  degrees = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -30 stays -30 until 360 is added to give 330.
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

}  // namespace zevo::kit
