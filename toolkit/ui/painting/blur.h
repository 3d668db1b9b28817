#pragma once
// CPU Gaussian blur of Cairo image surfaces (three box passes per axis, within
// about 3 % of a true Gaussian) and the blurred-shape cache behind box shadows.

#include <cstddef>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/rrect.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zevo::kit {

// Blurs an A8 or ARGB32 image surface in place; sigma is in device pixels.
// Other formats and sigma below 0.5 are left as they are.
void gaussianBlur(cairo_surface_t* image, double sigma);

// Flutter-style conversion from a blur radius to a Gaussian sigma.
constexpr double blurRadiusToSigma(double radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

struct BoxShadow {
  Color color = Color::fromARGB(0x40000000);
  Offset offset;
  double blurRadius = 0;
  double spreadRadius = 0;
  bool operator==(const BoxShadow&) const = default;
};

// Paints the shadow of `shape` (in user space of `cr`); `scale` is the device
// pixels per user unit the mask is rendered at. Masks are cached per shape
// size, radii, blur and scale, so a list of equal cards blurs once.
void paintBoxShadow(cairo_t* cr, const RRect& shape, const BoxShadow& shadow, double scale);

// Cache statistics for tests and the benchmark.
struct ShadowCacheStats {
  std::size_t entries = 0;
  std::size_t bytes = 0;
  std::size_t hits = 0;
  std::size_t misses = 0;
};
ShadowCacheStats shadowCacheStats();
void clearShadowCache();

}  // namespace zevo::kit
