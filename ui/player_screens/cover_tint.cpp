/*
 * Reduces an artwork's pixels to one weighted mean colour and darkens it to the bar's tint, with
 * one process-wide cache joining the address check, the pixel loader and the averaging.
 */
#include "ui/player_screens/cover_tint.h"

#include <algorithm>
#include <cmath>

#include "toolkit/async/task.h"
#include "ui/common/theme_colors/shared_artwork_accents.h"

namespace zevo::ui {

std::optional<Color> averageArtworkColor(const std::vector<uint32_t>& argb) {
  const std::size_t n = argb.size();
  if (n == 0) return std::nullopt;
  // Integer division keeps the stride at 1 or more: 2,304 pixels give step 9 and 256 samples,
  // while 511 give step 1 and 511 samples.
  const std::size_t step = std::max<std::size_t>(1, n / 256);
  double sr = 0, sg = 0, sb = 0, sw = 0, wr = 0, wg = 0, wb = 0;
  int counted = 0;
  for (std::size_t i = 0; i < n; i += step) {
    const uint32_t p = argb[i];
    if ((p >> 24) <= 31) continue;
    const double r = ((p >> 16) & 0xFF) / 255.0, g = ((p >> 8) & 0xFF) / 255.0,
                 b = (p & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    // Greys take saturation 0 here, which also keeps black and white from dividing by zero.
    const double s = mx - mn >= 0.00001 ? (mx - mn) / (1 - std::abs(2 * l - 1)) : 0;
    const double m = std::clamp(1 - 1.4 * std::abs(l - 0.5), 0.15, 1.0);
    // Pure red weighs 1.83, mid grey 0.18 and white 0.054, so a large white border barely shifts
    // the mean.
    const double w = (1.65 * s + 0.18) * m;
    sr += r, sg += g, sb += b, sw += w;
    wr += w * r, wg += w * g, wb += w * b;
    ++counted;
  }
  if (counted == 0) return std::nullopt;
  double r, g, b;
  if (sw > 0.001) {
    r = wr / sw, g = wg / sw, b = wb / sw;
  } else {
    r = sr / counted, g = sg / counted, b = sb / counted;
  }
  auto byte = [](double v) {
    return std::clamp(int(std::lround(std::clamp(v, 0.0, 1.0) * 255)), 0, 255);
  };
  return coverTint(Color::fromARGB(255, byte(r), byte(g), byte(b)));
}

Color coverTint(Color c) {
  kit::Hsl hsl = kit::toHsl(c.opaque());
  hsl.s = std::clamp(0.72 * hsl.s, 0.0, 0.56);
  hsl.l = 0.115;
  hsl.alpha = 1;
  return kit::fromHsl(hsl);
}

bool isSampleableImageUrl(const std::string& url) {
  for (const char* p : {"https://", "http://", "file://", "/avatars/"})
    if (url.rfind(p, 0) == 0) return true;
  return false;
}

ArtworkAccents& coverTints() {
  static auto* tints = new ArtworkAccents(  // lives for the process
      [](const std::string& address, std::function<void(ArtworkAccents::Pixels)> done) {
        if (!isSampleableImageUrl(address)) {
          // A refused address still gets its answer, at once and without a load, so the cache is
          // not left waiting for it.
          done(std::nullopt);
          return;
        }
        kit::spawn(loadAccentPixels(address, std::move(done)));
      },
      [](const std::vector<uint32_t>& pixels) { return averageArtworkColor(pixels); });
  return *tints;
}

}  // namespace zevo::ui
