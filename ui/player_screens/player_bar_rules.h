#pragma once
// The desktop player bar's rules that need no view: the synthetic beat of
// its progress companion, the scrub geometry, the duration and progress it
// shows, the volume steps and the bar's colours. Pure.

#include <chrono>
#include <optional>
#include <string>

#include "contract/track.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

using Millis = long long;

// The beat the companion moves to: 2.05 beats a second over a slow swell.
struct PulseSample {
  double pulse = 0, level = 0;
  bool operator==(const PulseSample&) const = default;
};
PulseSample beatPulse(bool playing, double seconds);

// One pulse tick: the clock's step clamped to 0.004..0.08 s.
double pulseTickStep(double clockDt);
// The smoothing factor of one tick: dt × (14 playing, else 9), in 0.08..1.
double pulseSmoothing(double dt, bool playing);

// Bar geometry (logical px).
inline constexpr double kBarHeight = 130;
inline constexpr double kBarOverlay = 44;  // the progress layer above the box
inline constexpr double kBarContainerTop = 38;
inline constexpr double kBarInset = 8;  // the line runs from 8 to width − 8
inline constexpr double kBarBoxHeight = 80;

struct ScrubZone {
  double top, height;
  bool operator==(const ScrubZone&) const = default;
};
// Top 22 and 34 high with a companion, else top 38 and 18 high.
ScrubZone scrubZone(bool companionShown);
// clamp((x − 8) / max(1, width − 16), 0, 1).
double barFraction(double x, double width);

// The stream's duration when above 0, else the track's nominal one
// (nearest ms), else 0.
Millis effectiveDurationMs(std::optional<std::chrono::microseconds> stream,
                           const std::optional<core::Track>& track);

// What the progress layer and the time pills show for a position.
struct BarProgress {
  double value = 0;    // played fraction 0..1 (the scrub fraction while scrubbing)
  Millis shownMs = 0;  // the time under the value
  bool operator==(const BarProgress&) const = default;
};
BarProgress barProgress(Millis positionMs, Millis durationMs, std::optional<double> dragFraction);
// Whether the progress notifier takes `next`: a change above 0.0001, or
// exactly one of the two is zero.
bool progressChanged(double current, double next);

// The time under a hovering pointer; none without a duration or a hover.
std::optional<Millis> hoverTimeMs(bool enabled, std::optional<double> hoverX, double width,
                                  Millis durationMs);

// The seek target of a fraction: nearest ms of duration × v, in
// 0..duration; none without a duration.
std::optional<Millis> seekTargetMs(Millis durationMs, double v);

// Scrub moves with the car: backwards by more than 0.0005 starts a burst,
// forwards by more than 0.003 ends one.
enum class CarScrub { none, startBurst, endBurst };
CarScrub carScrubMove(double previous, double next);
// A release more than 0.004 behind the scrub's start starts a burst.
bool carReleaseBursts(double startFraction, double released);

// The best moment as fractions of the duration; none when it is not shown.
struct BestMoment {
  double start = 0, end = 0;
  bool operator==(const BestMoment&) const = default;
};
std::optional<BestMoment> bestMomentFractions(bool hasDuration, double startSec, double endSec,
                                              Millis durationMs);

// Volume: 0 when muted, else clamped to 0..1.
double shownVolume(double volume, bool muted);
// "volume_off" at 0.001 or less, "volume_down" below 0.48, else "volume_up".
std::string volumeIcon(double shown);
// A wheel over the volume group: −sign(dy) × 0.05 for a vertical scroll,
// else sign(dx) × 0.05; none for no scroll.
std::optional<double> volumeWheelStep(double dx, double dy);

// The bar's colours.
struct BarColors {
  Color fill, border, split;
  bool operator==(const BarColors&) const = default;
};
bool isLightTheme(const ThemeContext& ctx);
// `trackTint`: the cover tint while the profile theme follows the track
// (none: no tint yet, or not in track mode).
BarColors barColors(const ThemeContext& ctx, bool trackMode, std::optional<Color> trackTint);
// The dark bar's fill without a cover tint.
Color barFallbackFill(const ThemeContext& ctx);

}  // namespace zevo::ui
