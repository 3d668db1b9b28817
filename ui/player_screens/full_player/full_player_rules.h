#pragma once
// The arithmetic of the full-screen player: its layout classes and sizes,
// the pull-down (damping, scale, close or spring back), the artwork swipe,
// the pointer velocity window, the best moment of the seek bar and the time
// texts, the sleep-timer label and the up-next slice. Pure.

#include <chrono>
#include <optional>
#include <string>

#include "ui/common/painters/playback_decorations.h"

namespace zevo::ui {

struct FullPlayerLayout {
  bool wide = false;
  bool compactHeight = false;
  double button = 44;   // header and title-row buttons (D)
  double padding = 22;  // side padding (P)
  double icon = 28;     // title-row icons (S)
  double artwork = 0;   // the artwork's edge
};
// From the content's width and height and the screen width W.
FullPlayerLayout fullPlayerLayout(double width, double height, double screenWidth);

// The pull-down.
inline constexpr double kMaxDragOffset = 900;
inline constexpr double kCloseOffset = 125;    // strictly above closes
inline constexpr double kCloseVelocity = 650;  // px/s, strictly above closes
inline constexpr double kArtworkFling = 320;   // a fling from rest faster than this closes
// A downward step scaled by 1 / (offset / 520 + 1); upward steps unscaled.
double dampedDragStep(double offset, double dy);
// The content's scale while pulled: 1 at 0.5 px or less, else
// clamp(1 − offset / max(screen height, 1) × 0.12, 0.93, 1).
double pulledScale(double offset, double screenHeight);
double dragProgressOf(double offset);  // clamp(offset / 320, 0, 1)
bool settleCloses(double offset, double velocity);
// The artwork's vertical drag on release: a downward fling faster than
// kArtworkFling from no offset at all closes the page at once; anything
// else settles like the header's pull.
bool artworkFlingCloses(double offset, double velocity);

// The artwork's horizontal swipe: −1 skips to the previous, +1 to the next,
// 0 stays. Offsets are clamped to ±160.
int artworkSwipeStep(double swipeOffset, double velocity);
inline constexpr double kSwipeLimit = 160;

// The pointer velocity: a move 1 < dt < 100 ms after the last one sets it to
// dy / dt × 1000; others keep the previous value.
double trackedPointerVelocity(double previous, double dy, double dtMs);

// The best moment as fractions of the track (each clamped to 0 … 1), none
// without a positive duration.
std::optional<BestMoment> bestMomentOf(double startSec, double endSec, double durationSec);
// The seek bar's elapsed time of a point (truncated to whole seconds) and
// the remaining time: "-" and the time of duration − duration × fraction.
std::string elapsedTimeText(double durationSec, double fraction);
std::string remainingTimeText(double durationSec, double fraction);

// "Таймер сна", "Таймер сна · До 07:05" or "Таймер сна · Ещё 3 трек(а/ов)"
// (translated); `endsAt` is the local wall time of the end.
std::string sleepTimerLabel(std::optional<std::pair<int, int>> endsAt,
                            std::optional<int> tracksLeft);

// The up-next list: the loaded positions after `current`, at most 30.
struct UpNextSlice {
  int first = 0, count = 0;
};
UpNextSlice upNextSlice(int loadedLength, int current);

// The player tab for an index (clamped to 0 … 2).
int clampedPlayerTab(int index);

// The compact player bar of the pages over the main window, by the screen
// width W: tight below 310 or in a compact window, narrow below 380.
struct CompactBarMetrics {
  double artwork = 48, artworkRadius = 16, play = 46, next = 42;
  double gapAfterArtwork = 12, gapBeforePlay = 10, artistSize = 13, panelRadius = 24;
  double padLeft = 8, padTop = 8, padRight = 6, padBottom = 8;
  double sideMargin = 10, bottomMargin = 8;
};
CompactBarMetrics compactBarMetrics(double screenWidth, bool compactWindow);

// The bar's sideways swipe on release: +1 skips to the next, −1 to the
// previous, 0 stays; the velocity rules come first. Offsets are clamped to
// ±120 while dragging.
inline constexpr double kCompactSwipeLimit = 120;
int compactSwipeStep(double dragOffset, double velocity);

// The progress line's scrub: the fraction of a press at x, none without a
// duration or a width; and the time bubble's left edge (48 wide, kept
// inside the strip).
std::optional<double> scrubFractionAt(double x, double width, std::chrono::microseconds duration);
double scrubBubbleLeft(double width, double fraction);

}  // namespace zevo::ui
