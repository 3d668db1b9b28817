/*
 * Builds a dark colour scheme from a seed colour or an image. makeScheme turns the seed into six
 * tonal palettes, and a shared table of roles says which palette each scheme colour uses, which
 * tone it wants and how much contrast it needs against which background. roleTone settles the
 * final tone by following those background links, and the palette turns it into a colour. Finished
 * schemes are kept in a small per-thread cache, so repeated requests skip the work.
 */
#include "toolkit/theme/scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "toolkit/theme/quantize.h"
#include "toolkit/theme/temperature.h"

namespace zevo::kit {

// ---- Contrast on tones (L*) ----

namespace {

// The same formula as contrastRatio on the 0..100 scale, so its 0.05 becomes 5.
double ratioOfYs(double y1, double y2) {
  double lighter = std::max(y1, y2), darker = lighter == y2 ? y1 : y2;
  return (lighter + 5.0) / (darker + 5.0);
}

// A lighter tone with the ratio against tone, or -1 when none exists.
double lighterTone(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) return -1.0;
  double darkY = yFromLstar(tone);
  // Solves the ratio for the lighter side. From tone 50 (Y about 18.4) a ratio of 4.5 needs Y of
  // about 100.4, brighter than white, so the range check below returns -1.
  double lightY = ratio * (darkY + 5.0) - 5.0;
  double real = ratioOfYs(lightY, darkY);
  if (real < ratio && std::fabs(real - ratio) > 0.04) return -1.0;
  // The extra 0.4 moves the tone further from the background, so rounding to 8-bit colour does not
  // readily drop the ratio below the target.
  double out = lstarFromY(lightY) + 0.4;
  return (out < 0 || out > 100) ? -1.0 : out;
}

double darkerTone(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) return -1.0;
  double lightY = yFromLstar(tone);
  // Too dark a background makes this negative, which gives a negative tone and so -1 from the
  // range check.
  double darkY = (lightY + 5.0) / ratio - 5.0;
  double real = ratioOfYs(lightY, darkY);
  if (real < ratio && std::fabs(real - ratio) > 0.04) return -1.0;
  double out = lstarFromY(darkY) - 0.4;
  return (out < 0 || out > 100) ? -1.0 : out;
}

bool tonePrefersLightForeground(double tone) {
  return std::round(tone) < 60.0;
}

}  // namespace

double ratioOfTones(double a, double b) {
  return ratioOfYs(yFromLstar(clampd(a, 0, 100)), yFromLstar(clampd(b, 0, 100)));
}

// Finds a lighter and a darker candidate, using white or black where the ratio can't be reached,
// then prefers the side suited to the background. Against tone 50 with ratio 4.5, white reaches
// only about 4.48, so the darker tone near 1.4 is returned although light is preferred.
double foregroundTone(double bgTone, double ratio) {
  double lighter = lighterTone(bgTone, ratio);
  if (lighter < 0) lighter = 100.0;
  double darker = darkerTone(bgTone, ratio);
  if (darker < 0) darker = 0.0;
  double lighterRatio = ratioOfTones(lighter, bgTone), darkerRatio = ratioOfTones(darker, bgTone);
  if (tonePrefersLightForeground(bgTone)) {
    // When both sides miss the target by nearly the same amount, a dark background still gets
    // light text rather than switching for a tiny gain.
    bool negligible =
        std::fabs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
    return (lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible) ? lighter : darker;
  }
  return (darkerRatio >= ratio || darkerRatio >= lighterRatio) ? darker : lighter;
}

// ---- Roles ----

namespace {

// The seed's palettes for one request. Role tone functions read it, so the role table itself holds
// nothing that depends on a seed.
struct Scheme {
  Hct source;
  SchemeVariant variant;
  TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
  bool fidelity() const { return variant == SchemeVariant::fidelity; }
};

enum class Pal { primary, secondary, tertiary, neutral, neutralVariant, error };

const TonalPalette& palette(const Scheme& s, Pal p) {
  switch (p) {
    case Pal::primary:
      return s.primary;
    case Pal::secondary:
      return s.secondary;
    case Pal::tertiary:
      return s.tertiary;
    case Pal::neutral:
      return s.neutral;
    case Pal::neutralVariant:
      return s.neutralVariant;
    case Pal::error:
      return s.error;
  }
  return s.neutral;
}

// Minimum contrast of a role against its background at the standard
// contrast level.
struct Role {
  Pal pal;
  // The wanted tone before any contrast correction; roleTone may move it.
  std::function<double(const Scheme&)> tone;
  // Backgrounds are kept out of tones 50 to 59 by roleTone.
  bool isBackground = false;
  const Role* background = nullptr;
  double contrast = 1.0;
  // A pair that must stay `delta` tones apart: (nearer to the background, farther).
  const Role* pairNearer = nullptr;
  // Both pointers refer to roles in the same Roles object and own nothing. Each member of a pair
  // stores both, itself included.
  const Role* pairFarther = nullptr;
  double delta = 0;
};

double roleTone(const Role& r, const Scheme& s);

// Works out both tones of the pair on every call and returns the one for self, so the two roles
// agree whichever is asked for first. Contrast is settled first, then the gap, then the 50 to 59
// band.
double pairTone(const Role& self, const Scheme& s) {
  const Role& nearer = *self.pairNearer;
  const Role& farther = *self.pairFarther;
  double bgTone = roleTone(*self.background, s);
  const double expansion = 1.0;  // dark schemes expand towards light
  double nTone = nearer.tone(s);
  if (ratioOfTones(bgTone, nTone) < nearer.contrast)
    nTone = foregroundTone(bgTone, nearer.contrast);
  double fTone = farther.tone(s);
  if (ratioOfTones(bgTone, fTone) < farther.contrast)
    fTone = foregroundTone(bgTone, farther.contrast);
  if ((fTone - nTone) * expansion < self.delta) {
    // Moves the farther tone first, and the nearer one only if the end of the scale gets in the
    // way. With delta 10, tones 95 and 98 become 100 and then 90.
    fTone = clampd(nTone + self.delta * expansion, 0, 100);
    if ((fTone - nTone) * expansion < self.delta)
      nTone = clampd(fTone - self.delta * expansion, 0, 100);
  }
  // Tones 50..59 give poor contrast with both black and white text.
  if (50 <= nTone && nTone < 60) {
    // The farther tone has to follow, otherwise lifting the nearer one to 60 could close the gap.
    nTone = 60;
    fTone = std::max(fTone, nTone + self.delta * expansion);
  } else if (50 <= fTone && fTone < 60) {
    fTone = 60;
  }
  // Compares addresses, so callers must pass the role stored in the table and not a copy of it.
  return &self == &nearer ? nTone : fTone;
}

// Resolves the background first, recursively, since contrast has to be measured against its final
// tone. The links must form no cycle; in this table they end at surfaceBright or inverseSurface,
// which have no background.
double roleTone(const Role& r, const Scheme& s) {
  if (r.pairNearer) return pairTone(r, s);
  double answer = r.tone(s);
  if (!r.background) return answer;
  double bgTone = roleTone(*r.background, s);
  if (ratioOfTones(bgTone, answer) < r.contrast) answer = foregroundTone(bgTone, r.contrast);
  // Steps down to 49 if that still meets the contrast, otherwise up to 60.
  if (r.isBackground && 50 <= answer && answer < 60)
    answer = ratioOfTones(49, bgTone) >= r.contrast ? 49 : 60;
  return answer;
}

auto fixed(double t) {
  return [t](const Scheme&) { return t; };
}

// The tone nearest the wanted one at which the palette reaches its chroma.
double desiredChromaTone(double hue, double chroma, double tone, bool byDecreasingTone) {
  // Walks one tone at a time from the start while the palette's chroma is out of reach. It stops
  // within 0.4 of the wanted chroma, or once chroma falls below the best seen, since going on
  // would only lead away from the peak.
  double answer = tone;
  Hct closest = Hct::from(hue, chroma, tone);
  if (closest.chroma() < chroma) {
    double peak = closest.chroma();
    while (closest.chroma() < chroma) {
      answer += byDecreasingTone ? -1.0 : 1.0;
      if (answer < 0 || answer > 100) break;
      Hct candidate = Hct::from(hue, chroma, answer);
      if (peak > candidate.chroma()) break;
      if (std::fabs(candidate.chroma() - chroma) < 0.4) break;
      if (std::fabs(candidate.chroma() - chroma) < std::fabs(closest.chroma() - chroma))
        closest = candidate;
      peak = std::max(peak, candidate.chroma());
    }
  }
  return answer;
}

// The table of roles, each given as palette, wanted tone, background flag, background and minimum
// contrast. Roles point at one another and some lambdas capture this, so the object must stay at
// one address.
struct Roles {
  Role surface{Pal::neutral, fixed(6), true};
  Role surfaceDim{Pal::neutral, fixed(6), true};
  Role surfaceBright{Pal::neutral, fixed(24), true};
  Role lowest{Pal::neutral, fixed(4), true};
  Role low{Pal::neutral, fixed(10), true};
  Role container{Pal::neutral, fixed(12), true};
  Role high{Pal::neutral, fixed(17), true};
  Role highest{Pal::neutral, fixed(22), true};
  Role surfaceVariant{Pal::neutralVariant, fixed(30), true};
  // Text is checked against surfaceBright, the lightest of the dark neutral surfaces at tone 24,
  // so light text that passes there also passes on the darker ones. Tone 90 on 24 gives about 8.9,
  // above 7, and stays as it is.
  Role onSurface{Pal::neutral, fixed(90), false, &surfaceBright, 7.0};
  Role onSurfaceVariant{Pal::neutralVariant, fixed(80), false, &surfaceBright, 4.5};
  Role inverseSurface{Pal::neutral, fixed(90)};
  Role onInverseSurface{Pal::neutral, fixed(20), false, &inverseSurface, 7.0};
  Role outline{Pal::neutralVariant, fixed(60), false, &surfaceBright, 3.0};
  Role outlineVariant{Pal::neutralVariant, fixed(30), false, &surfaceBright, 1.0};
  Role shadow{Pal::neutral, fixed(0)};
  Role surfaceTint{Pal::primary, fixed(80), true};

  // In fidelity the container takes the seed's own tone, so the seed colour itself shows up in the
  // scheme.
  Role primaryContainer{Pal::primary,
                        [](const Scheme& s) { return s.fidelity() ? s.source.tone() : 30.0; }, true,
                        &surfaceBright, 1.0};
  Role primary{Pal::primary, fixed(80), true, &surfaceBright, 4.5};
  Role onPrimary{Pal::primary, fixed(20), false, &primary, 7.0};
  Role onPrimaryContainer{Pal::primary,
                          [this](const Scheme& s) {
                            // Fidelity containers can have any tone, so a fixed 90 might not be
                            // readable. roleTone then holds this result to the role's own minimum
                            // of 7.
                            return s.fidelity() ? foregroundTone(roleTone(primaryContainer, s), 4.5)
                                                : 90.0;
                          },
                          false, &primaryContainer, 7.0};
  Role inversePrimary{Pal::primary, fixed(40), false, &inverseSurface, 4.5};

  Role secondaryContainer{Pal::secondary,
                          [](const Scheme& s) {
                            if (!s.fidelity()) return 30.0;
                            // Starts at 30 and goes lighter until the secondary palette can show
                            // its chroma.
                            return desiredChromaTone(s.secondary.hue(), s.secondary.chroma(), 30.0,
                                                     false);
                          },
                          true, &surfaceBright, 1.0};
  Role secondary{Pal::secondary, fixed(80), true, &surfaceBright, 4.5};
  Role onSecondary{Pal::secondary, fixed(20), false, &secondary, 7.0};
  Role onSecondaryContainer{
      Pal::secondary,
      [this](const Scheme& s) {
        return s.fidelity() ? foregroundTone(roleTone(secondaryContainer, s), 4.5) : 90.0;
      },
      false, &secondaryContainer, 7.0};

  Role tertiaryContainer{Pal::tertiary,
                         [](const Scheme& s) {
                           if (!s.fidelity()) return 30.0;
                           // Only the tone of the adjusted colour is used here; hue and chroma
                           // still come from the tertiary palette.
                           return fixIfDisliked(s.tertiary.hct(s.source.tone())).tone();
                         },
                         true, &surfaceBright, 1.0};
  Role tertiary{Pal::tertiary, fixed(80), true, &surfaceBright, 4.5};
  Role onTertiary{Pal::tertiary, fixed(20), false, &tertiary, 7.0};
  Role onTertiaryContainer{
      Pal::tertiary,
      [this](const Scheme& s) {
        return s.fidelity() ? foregroundTone(roleTone(tertiaryContainer, s), 4.5) : 90.0;
      },
      false, &tertiaryContainer, 7.0};

  Role errorContainer{Pal::error, fixed(30), true, &surfaceBright, 1.0};
  Role error{Pal::error, fixed(80), true, &surfaceBright, 4.5};
  Role onError{Pal::error, fixed(20), false, &error, 7.0};
  Role onErrorContainer{Pal::error, fixed(90), false, &errorContainer, 7.0};

  Roles() {
    // The container is the nearer role and the accent the farther one. Fixed tones 30 and 80
    // already satisfy the gap, so it matters in fidelity: a container at 85 pushes the accent from
    // 80 to 95.
    pair(primaryContainer, primary);
    pair(secondaryContainer, secondary);
    pair(tertiaryContainer, tertiary);
    pair(errorContainer, error);
  }
  // A copy would still point into the original's roles, and the address test in pairTone would
  // then fail.
  Roles(const Roles&) = delete;

 private:
  static void pair(Role& nearer, Role& farther) {
    for (Role* r : {&nearer, &farther}) {
      r->pairNearer = &nearer;
      r->pairFarther = &farther;
      r->delta = 10;
    }
  }
};

const Roles& roles() {
  // Built once on first use and shared read-only by later calls; initialisation of a local static
  // is thread-safe.
  static const Roles r;
  return r;
}

// Finds the interval holding the hue and adds that interval's rotation. With the vibrant secondary
// table, hue 50 lies between 41 and 61 and turns by 15 to 65. A hue equal to a breakpoint lies in
// no interval and comes back unchanged.
double rotatedHue(double sourceHue, const std::vector<double>& hues,
                  const std::vector<double>& rotations) {
  for (size_t i = 0; i + 1 < hues.size(); ++i)
    if (hues[i] < sourceHue && sourceHue < hues[i + 1])
      return sanitizeDegrees(sourceHue + rotations[i]);
  return sourceHue;
}

Scheme makeScheme(ArgbColor seed, SchemeVariant variant) {
  Scheme s;
  // Alpha is dropped, so a translucent seed gives the same scheme as its opaque form.
  s.source = Hct::fromArgb(seed.opaque().argb);
  s.variant = variant;
  const double hue = s.source.hue(), chroma = s.source.chroma();
  // The error palette does not depend on the seed, so errors look alike in every scheme.
  s.error = TonalPalette(25.0, 84.0);
  switch (variant) {
    case SchemeVariant::tonalSpot:
      s.primary = {hue, 36.0};
      s.secondary = {hue, 16.0};
      s.tertiary = {sanitizeDegrees(hue + 60.0), 24.0};
      s.neutral = {hue, 6.0};
      s.neutralVariant = {hue, 8.0};
      break;
    case SchemeVariant::vibrant: {
      static const std::vector<double> hues = {0, 41, 61, 101, 131, 181, 251, 301, 360};
      static const std::vector<double> secondary = {18, 15, 10, 12, 15, 18, 15, 12, 12};
      static const std::vector<double> tertiary = {35, 30, 20, 25, 30, 35, 30, 25, 25};
      // Chroma 200 is more than sRGB can show at any hue, so it acts as a request for the most
      // vivid colour at each tone.
      s.primary = {hue, 200.0};
      s.secondary = {rotatedHue(hue, hues, secondary), 24.0};
      s.tertiary = {rotatedHue(hue, hues, tertiary), 32.0};
      s.neutral = {hue, 10.0};
      s.neutralVariant = {hue, 12.0};
      break;
    }
    case SchemeVariant::fidelity:
      s.primary = {hue, chroma};
      // Above chroma 64 the subtraction wins (80 gives 48), below it the half does (40 gives 20),
      // so the result never turns negative.
      s.secondary = {hue, std::max(chroma - 32.0, chroma * 0.5)};
      s.tertiary = TonalPalette::fromHct(fixIfDisliked(complementOf(s.source)));
      s.neutral = {hue, chroma / 8.0};
      s.neutralVariant = {hue, chroma / 8.0 + 4.0};
      break;
  }
  return s;
}

}  // namespace

namespace {

ColorScheme computeDarkScheme(ArgbColor seed, SchemeVariant variant) {
  const Scheme s = makeScheme(seed, variant);
  const Roles& r = roles();
  // Each role is resolved separately, so shared backgrounds are recomputed; this is the cost that
  // the cache in darkSchemeFromSeed avoids.
  auto c = [&](const Role& role) {
    return ArgbColor(palette(s, role.pal).tone(roleTone(role, s)));
  };
  ColorScheme out;
  out.primary = c(r.primary);
  out.onPrimary = c(r.onPrimary);
  out.primaryContainer = c(r.primaryContainer);
  out.onPrimaryContainer = c(r.onPrimaryContainer);
  out.secondary = c(r.secondary);
  out.onSecondary = c(r.onSecondary);
  out.secondaryContainer = c(r.secondaryContainer);
  out.onSecondaryContainer = c(r.onSecondaryContainer);
  out.tertiary = c(r.tertiary);
  out.onTertiary = c(r.onTertiary);
  out.tertiaryContainer = c(r.tertiaryContainer);
  out.onTertiaryContainer = c(r.onTertiaryContainer);
  out.error = c(r.error);
  out.onError = c(r.onError);
  out.errorContainer = c(r.errorContainer);
  out.onErrorContainer = c(r.onErrorContainer);
  out.surface = c(r.surface);
  out.onSurface = c(r.onSurface);
  out.surfaceDim = c(r.surfaceDim);
  out.surfaceBright = c(r.surfaceBright);
  out.surfaceContainerLowest = c(r.lowest);
  out.surfaceContainerLow = c(r.low);
  out.surfaceContainer = c(r.container);
  out.surfaceContainerHigh = c(r.high);
  out.surfaceContainerHighest = c(r.highest);
  out.surfaceVariant = c(r.surfaceVariant);
  out.onSurfaceVariant = c(r.onSurfaceVariant);
  out.outline = c(r.outline);
  out.outlineVariant = c(r.outlineVariant);
  out.inverseSurface = c(r.inverseSurface);
  out.onInverseSurface = c(r.onInverseSurface);
  out.inversePrimary = c(r.inversePrimary);
  out.shadow = c(r.shadow);
  // Copies the shadow, so shadow must be set first.
  out.scrim = out.shadow;
  out.surfaceTint = c(r.surfaceTint);
  return out;
}

}  // namespace

// Looks for a matching seed and variant among this thread's recent answers and computes only on a
// miss. The seed is compared with its alpha, so two alphas of one colour take separate slots.
ColorScheme darkSchemeFromSeed(ArgbColor seed, SchemeVariant variant) {
  // Pure and costly (a tone solve per role), and every theme build asks for
  // the same few seeds again: the last answers are kept.
  struct Entry {
    ArgbColor seed;
    SchemeVariant variant;
    ColorScheme scheme;
  };
  // One cache per thread, so no lock is needed, but a new thread starts with an empty one.
  thread_local std::array<std::optional<Entry>, 8> recent;
  thread_local std::size_t next = 0;
  for (const auto& e : recent) {
    if (e && e->seed == seed && e->variant == variant) return e->scheme;
  }
  ColorScheme out = computeDarkScheme(seed, variant);
  // Slots are filled in turn and the ninth distinct request replaces the oldest entry. A hit does
  // not renew an entry's place.
  recent[next++ % recent.size()] = Entry{seed, variant, out};
  return out;
}

ArgbColor seedFromImage(const std::vector<uint32_t>& pixels) {
  // An empty or colourless image still works, because scoreColors then returns its fallback
  // colour. 128 is the most colours the quantiser may keep before scoring.
  return ArgbColor(scoreColors(quantizeImage(pixels, 128)).front());
}

ColorScheme darkSchemeFromImage(const std::vector<uint32_t>& pixels, SchemeVariant variant) {
  return darkSchemeFromSeed(seedFromImage(pixels), variant);
}

}  // namespace zevo::kit
