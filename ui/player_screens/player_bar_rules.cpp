/*
 * Computes what the player bar shows and where a pointer on it leads, as functions of their
 * arguments that keep no state. Positions travel as fractions from 0 to 1: pointer and time values
 * are turned into them, clamped, and turned back into milliseconds for labels and seeks. A
 * duration of 0 stands for unknown and yields no seek or hover time. The colour rules build on
 * each other, with the bar's fill falling back to a theme colour when the track gives no tint.
 */
#include "ui/player_screens/player_bar_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/base/theme/theme_preset.h"

namespace zevo::ui {
namespace {

// Infinities and NaN become 0, even positive infinity; std::clamp alone would let NaN through.
double clamp01(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

}  // namespace

PulseSample beatPulse(bool playing, double t) {
  if (!playing || !std::isfinite(t)) return {};
  const double a = 2.05 * t;
  const double f = a - std::floor(a);
  // Falls from 1 to 0 within the first 47% of each beat, then rests; at 2.05 beats a second that
  // is about 0.23 s.
  const double d = std::max(0.0, 1 - 2.15 * f);
  const double e = d >= 1 ? 1 : std::pow(d, 2.2);
  // A slow swell scales the beat between 0.36 and 1. At t = 0 this gives 0.89 × 0.80, about 0.72.
  const double pulse =
      clamp01((0.78 * e + 0.22 * (0.5 * std::sin(2 * std::numbers::pi * a) + 0.5)) *
              (0.32 * std::sin(0.72 * t + 0.4) + 0.68));
  // Rests on a base of 0.32, and the weights add up to 1, so the level stays between 0.32 and 1
  // while playing.
  const double level = clamp01(0.34 * pulse + 0.32 + 0.2 * (0.5 * std::sin(3.1 * t + 1.2) + 0.5) +
                               0.14 * (0.5 * std::cos(5.3 * t) + 0.5));
  return {pulse, level};
}

double pulseTickStep(double dt) {
  if (!std::isfinite(dt)) return 0.004;
  return std::clamp(dt, 0.004, 0.08);
}

double pulseSmoothing(double dt, bool playing) {
  // Playing follows faster than pausing: a step of 0.016 s gives 0.224 against 0.144.
  return std::clamp(dt * (playing ? 14 : 9), 0.08, 1.0);
}

ScrubZone scrubZone(bool companionShown) {
  // A companion raises the top by 16 px unless the zero floor cuts that short; the height shrinks
  // as top grows, but never below 12.
  const double top = std::max(0.0, kBarOverlay - (companionShown ? 22 : 6));
  return {top, std::max(12.0, 56 - top)};
}

double barFraction(double x, double width) {
  // At least 1, so a bar narrower than its insets does not divide by zero.
  const double track = std::max(1.0, width - 2 * kBarInset);
  return clamp01((x - kBarInset) / track);
}

Millis effectiveDurationMs(std::optional<std::chrono::microseconds> stream,
                           const std::optional<core::Track>& track) {
  // The stream's own length wins over the track's metadata.
  if (stream && stream->count() > 0) return stream->count() / 1000;
  if (track && std::isfinite(track->duration_sec) && track->duration_sec > 0)
    return std::llround(track->duration_sec * 1000);
  return 0;
}

BarProgress barProgress(Millis positionMs, Millis durationMs, std::optional<double> drag) {
  double value = durationMs >= 1 ? clamp01(double(positionMs) / double(durationMs)) : 0;
  if (drag) value = clamp01(*drag);
  // Derived from the clamped fraction, so label and bar agree: a drag to 0.5 of 200000 ms shows
  // 100000.
  const Millis shown = durationMs < 1 ? 0 : std::llround(double(durationMs) * value);
  return {value, shown};
}

bool progressChanged(double current, double next) {
  // Reaching or leaving exactly 0 counts however small the step.
  return std::abs(current - next) > 0.0001 || ((current == 0) != (next == 0));
}

std::optional<Millis> hoverTimeMs(bool enabled, std::optional<double> hoverX, double width,
                                  Millis durationMs) {
  if (!enabled || !hoverX || durationMs < 1) return std::nullopt;
  return std::llround(double(durationMs) * barFraction(*hoverX, width));
}

std::optional<Millis> seekTargetMs(Millis durationMs, double v) {
  if (durationMs <= 0) return std::nullopt;
  return std::clamp<Millis>(std::llround(double(durationMs) * clamp01(v)), 0, durationMs);
}

CarScrub carScrubMove(double previous, double next) {
  if (next < previous - 0.0005) return CarScrub::startBurst;
  if (next > previous + 0.003) return CarScrub::endBurst;
  return CarScrub::none;
}

bool carReleaseBursts(double startFraction, double released) {
  return released < startFraction - 0.004;
}

std::optional<BestMoment> bestMomentFractions(bool hasDuration, double startSec, double endSec,
                                              Millis durationMs) {
  if (!hasDuration || durationMs <= 0 || !std::isfinite(startSec) || !std::isfinite(endSec) ||
      !(endSec > startSec))
    return std::nullopt;
  const double seconds = double(durationMs) / 1000;
  // For a 200 s track, 50 to 80 s becomes 0.25 to 0.40.
  return BestMoment{clamp01(startSec / seconds), clamp01(endSec / seconds)};
}

double shownVolume(double volume, bool muted) {
  return muted ? 0 : clamp01(volume);
}

std::string volumeIcon(double shown) {
  if (shown <= 0.001) return "volume_off";
  if (shown < 0.48) return "volume_down";
  return "volume_up";
}

std::optional<double> volumeWheelStep(double dx, double dy) {
  // Vertical movement wins, and its size is ignored: each event is one 5% step.
  if (dy != 0 && std::isfinite(dy)) return dy > 0 ? -0.05 : 0.05;
  if (dx != 0 && std::isfinite(dx)) return dx > 0 ? 0.05 : -0.05;
  return std::nullopt;
}

bool isLightTheme(const ThemeContext& ctx) {
  return kit::relativeLuminance(ctx.theme.colors.surface) > 0.5;
}

Color barFallbackFill(const ThemeContext& ctx) {
  if (!ctx.backgroundActive) return surfaceContainerColor(ctx);
  const bool vivid = ctx.vivid;
  const Color base = appBaseColor(ctx).withOpacity(vivid ? 0.15 : 0.10);
  const Color laid = kit::over(base, ctx.theme.colors.surfaceContainer.opaque());
  return kit::mix(laid, kPanelMixTarget, vivid ? 0.10 : 0.22).withOpacity(vivid ? 0.40 : 0.64);
}

BarColors barColors(const ThemeContext& ctx, bool trackMode, std::optional<Color> tint) {
  const auto& s = ctx.theme.colors;
  // Vivid counts only with an active background, so it must be tested before active below.
  const bool active = ctx.backgroundActive, vivid = ctx.backgroundActive && ctx.vivid;
  BarColors out;
  const bool light = isLightTheme(ctx);
  // Light themes come first and ignore the background state.
  if (light) {
    out.fill = trackMode && tint ? *tint : Color(0xFF999999u);
    out.border = kWhite.withOpacity(0.20);
  } else if (trackMode) {
    Color fill = tint ? *tint : barFallbackFill(ctx);
    if (active) fill = fill.withOpacity(vivid ? 0.44 : 0.68);
    out.fill = fill;
    out.border = kWhite.withOpacity(vivid ? 0.13 : 0.09);
  } else {
    out.fill = barFallbackFill(ctx);
    out.border = active ? kWhite.withOpacity(vivid ? 0.12 : 0.10) : s.outline.withOpacity(0.24);
  }
  const bool mono = isMonochromePreset(ctx.presetId);
  const Color split =
      mono ? kit::mix(s.tertiary, s.primary, 0.32) : kit::mix(kWhite, s.primary, 0.26);
  double alpha = 0.036;
  if (light) {
    alpha = 0.08;
  } else if (mono) {
    alpha = 0.09;
  } else if (vivid) {
    alpha = 0.062;
  } else if (active) {
    alpha = 0.048;
  }
  out.split = split.withOpacity(alpha);
  return out;
}

}  // namespace zevo::ui
