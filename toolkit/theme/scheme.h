#pragma once
// Dark colour schemes generated from a seed colour, in the tonal-palette
// method: five palettes of one hue and chroma each, and every colour role a
// tone of one palette, moved where needed until it keeps its contrast with
// the role it sits on.

#include <cstdint>
#include <map>
#include <vector>

#include "toolkit/theme/cam16.h"
#include "toolkit/theme/color.h"

namespace zevo::kit {

class TonalPalette {
 public:
  TonalPalette() = default;
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  static TonalPalette fromHct(const Hct& hct) { return {hct.hue(), hct.chroma()}; }

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }
  // The colour of this hue and chroma (or the most chroma sRGB has) at tone.
  uint32_t tone(double tone) const { return solveHct(hue_, chroma_, tone); }
  Hct hct(double tone) const { return Hct::from(hue_, chroma_, tone); }

 private:
  double hue_ = 0, chroma_ = 0;
};

enum class SchemeVariant { tonalSpot, vibrant, fidelity };

// The colour roles a theme carries.
struct ColorScheme {
  ArgbColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  ArgbColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  ArgbColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  ArgbColor error, onError, errorContainer, onErrorContainer;
  ArgbColor surface, onSurface, surfaceDim, surfaceBright;
  ArgbColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  ArgbColor onSurfaceVariant, outline, outlineVariant;
  ArgbColor inverseSurface, onInverseSurface, inversePrimary;
  ArgbColor shadow, scrim, surfaceTint;
  ArgbColor surfaceVariant;

  bool operator==(const ColorScheme&) const = default;
};

// A dark scheme from the seed in the given variant.
ColorScheme darkSchemeFromSeed(ArgbColor seed, SchemeVariant variant);

// A dark scheme seeded by the best theme colour of an image (ARGB pixels,
// not fully opaque ones ignored); the fallback seed when it has none.
ColorScheme darkSchemeFromImage(const std::vector<uint32_t>& pixels,
                                SchemeVariant variant = SchemeVariant::tonalSpot);
// The seed that darkSchemeFromImage uses.
ArgbColor seedFromImage(const std::vector<uint32_t>& pixels);

// Tone-level helpers shared with theme derivations.
double ratioOfTones(double a, double b);
// A tone with at least the ratio against bg, on the side bg prefers.
double foregroundTone(double bgTone, double ratio);

}  // namespace zevo::kit
