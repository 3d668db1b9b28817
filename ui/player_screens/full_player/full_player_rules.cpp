/*
 * Turns sizes, offsets, velocities and times into layout numbers, decisions and labels. The
 * functions share no state, so callers keep the running offset or velocity and pass it in. Both
 * time texts go through secondsToMicros, which turns unusable values into zero.
 */
#include "ui/player_screens/full_player/full_player_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/player_time.h"

namespace zevo::ui {

FullPlayerLayout fullPlayerLayout(double w, double h, double W) {
  FullPlayerLayout l;
  l.wide = w >= 520 && (w > 1.15 * h || h < 560);
  l.compactHeight = h < 660;
  l.button = W < 310 ? 34 : W < 345 ? 36 : W < 380 ? 40 : 44;
  l.padding = W < 310 ? 12 : W < 345 ? 14 : W < 380 ? 18 : 22;
  l.icon = W < 345 ? 24 : W < 380 ? 26 : 28;
  if (l.wide) {
    l.artwork = std::clamp(std::min((w - 2 * l.padding) * 0.4, h - 58), 112.0, 340.0);
  } else {
    const double e = h < 520 ? 258 : h < 700 ? 316 : 344;
    // At w 400, h 800 and W 400 the width allows 356 and the height 420, so 356 wins; at h 600 the
    // height allows only 284.
    l.artwork = std::min(std::max(std::min(w, 560.0) - 2 * l.padding, 180.0),
                         std::clamp(h - e, 116.0, 420.0));
  }
  return l;
}

double dampedDragStep(double offset, double dy) {
  // At offset 520 a downward step of 10 counts as 5.
  return dy > 0 ? dy / (offset / 520 + 1) : dy;
}

double pulledScale(double offset, double screenHeight) {
  if (!(offset > 0.5)) return 1;
  // Offset 400 on a height of 800 gives 0.94.
  return std::clamp(1 - offset / std::max(screenHeight, 1.0) * 0.12, 0.93, 1.0);
}

double dragProgressOf(double offset) {
  return std::clamp(offset / 320, 0.0, 1.0);
}

bool settleCloses(double offset, double velocity) {
  return offset > kCloseOffset || velocity > kCloseVelocity;
}

bool artworkFlingCloses(double offset, double velocity) {
  // A fling of 400 from rest closes here, though settleCloses would need more than 650.
  return offset <= 0 && velocity > kArtworkFling;
}

int artworkSwipeStep(double swipeOffset, double velocity) {
  // Leftward is negative and means next. The limits are strict: an offset of exactly 72 at rest
  // stays.
  if (velocity < -280 || swipeOffset < -72) return 1;
  if (velocity > 280 || swipeOffset > 72) return -1;
  return 0;
}

double trackedPointerVelocity(double previous, double dy, double dtMs) {
  // 12 px in 16 ms gives 750 px/s; the lower bound also keeps a zero interval out of the division.
  if (dtMs > 1 && dtMs < 100) return dy / dtMs * 1000;
  return previous;
}

std::optional<BestMoment> bestMomentOf(double s, double e, double d) {
  // The negated test also rejects a NaN duration, which d <= 0 would let through.
  if (!(d > 0) || !std::isfinite(d) || !std::isfinite(s) || !std::isfinite(e)) return std::nullopt;
  return BestMoment{std::clamp(s / d, 0.0, 1.0), std::clamp(e / d, 0.0, 1.0)};
}

namespace {
std::string two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}
}  // namespace

std::chrono::microseconds secondsToMicros(double seconds) {
  // Converting NaN or infinity to an integer is undefined, so both become zero before the cast.
  if (!std::isfinite(seconds) || seconds < 0) return std::chrono::microseconds{0};
  return std::chrono::microseconds{static_cast<std::int64_t>(seconds * 1e6)};
}

std::string elapsedTimeText(double durationSec, double fraction) {
  return formatSeekTime(secondsToMicros(durationSec * fraction));
}

std::string remainingTimeText(double durationSec, double fraction) {
  if (!std::isfinite(durationSec) || durationSec < 0) durationSec = 0;
  return "-" + formatSeekTime(secondsToMicros(durationSec - durationSec * fraction));
}

std::string sleepTimerLabel(std::optional<std::pair<int, int>> endsAt,
                            std::optional<int> tracksLeft) {
  std::string label = i18n::translate("Таймер сна");
  if (endsAt) {
    std::string until = i18n::translate("До {t}");
    const std::string t = two(endsAt->first) + ":" + two(endsAt->second);
    // A translation without the placeholder is used unchanged.
    if (auto at = until.find("{t}"); at != std::string::npos) until.replace(at, 3, t);
    return label + " · " + until;
  }
  if (tracksLeft) {
    std::string more = i18n::translate("Ещё {n} трек(а/ов)");
    if (auto at = more.find("{n}"); at != std::string::npos)
      more.replace(at, 3, std::to_string(*tracksLeft));
    return label + " · " + more;
  }
  return label;
}

UpNextSlice upNextSlice(int loadedLength, int current) {
  UpNextSlice s;
  s.first = current + 1;
  // With 50 loaded and current 10, first is 11 and count 30. On the last position first lies past
  // the end and count is 0, so check count before using first.
  s.count = std::clamp(loadedLength - s.first, 0, 30);
  return s;
}

int clampedPlayerTab(int index) {
  return std::clamp(index, 0, 2);
}

CompactBarMetrics compactBarMetrics(double W, bool compactWindow) {
  CompactBarMetrics m;
  // Tight wins over narrow; outside both, the struct's defaults stand.
  const bool tight = W < 310 || compactWindow;
  const bool narrow = !tight && W < 380;
  if (tight) {
    m.artwork = 38;
    m.artworkRadius = 12;
    m.play = 38;
    m.next = 34;
    m.gapAfterArtwork = 8;
    m.gapBeforePlay = 6;
    m.artistSize = 12;
    m.panelRadius = 20;
    m.padLeft = 6;
    m.padTop = 5;
    m.padRight = 4;
    m.padBottom = 5;
  } else if (narrow) {
    m.artwork = 44;
    m.play = 42;
    m.next = 38;
  }
  m.sideMargin = W < 310 ? 6 : W < 345 ? 8 : 10;
  m.bottomMargin = compactWindow ? 4 : 8;
  return m;
}

int compactSwipeStep(double dragOffset, double v) {
  if (v <= -250) return 1;
  if (dragOffset <= -56) return 1;
  if (v >= 250 || dragOffset >= 56) return -1;
  return 0;
}

std::optional<double> scrubFractionAt(double x, double width, std::chrono::microseconds duration) {
  if (duration.count() <= 0 || !(width > 0) || !std::isfinite(x)) return std::nullopt;
  return std::clamp(x / width, 0.0, 1.0);
}

double scrubBubbleLeft(double width, double fraction) {
  // Centres the 48 px bubble on the finger: a 320 px strip gives 56 at 0.25 and 272 at 1. The
  // inner max keeps clamp's upper bound from falling below its lower one on a strip narrower than
  // the bubble.
  return std::clamp(width * fraction - 24, 0.0, std::max(width - 48, 0.0));
}

}  // namespace zevo::ui
