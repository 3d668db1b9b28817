#pragma once
// A track's cover as the label of a vinyl record that turns while music
// plays (one turn every 5 s of the shared animation clock, in its normal
// set), under a still sheen and spindle, with an optional tone arm that
// swings onto the record while playing and 18° off it otherwise (900 ms).
// The record turns only while playing, the view is shown with tickers on,
// the platform allows animations and no test binding runs; the arm follows
// the playing state regardless. A stopped record keeps its angle. Without
// a cover, or when it fails to load, the label is an accent gradient with a
// music note. Everything is drawn; no image assets. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/sized_artwork_image.h"

namespace zevo::ui {

struct ThemeContext;

// Colours as 0xAARRGGBB.
struct VinylPalette {
  std::uint32_t accent = 0xFFD0BCFF;    // the placeholder's top left
  std::uint32_t tertiary = 0xFFEFB8C8;  // its bottom right
  std::uint32_t onAccent = 0xFF381E72;  // the note
  bool operator==(const VinylPalette&) const = default;
};
VinylPalette vinylPalette(const ThemeContext& ctx);

enum class VinylArm { hidden, shown };

struct VinylDiscOptions {
  double size = 200;  // the record's diameter
  std::optional<std::string> artwork;
  // Owned by the caller; none counts as not playing.
  const kit::ValueNotifier<bool>* playing = nullptr;
  // Shown: the view is 1.18 × size wide, the arm overflowing it unclipped.
  VinylArm arm = VinylArm::hidden;
  VinylPalette palette;
  kit::AnimationClock* clock = nullptr;  // the process's when null
  ArtworkImages* images = nullptr;       // the shared ones when null
};

kit::ViewPtr vinylDisc(VinylDiscOptions options);

// The arm's angle in turns: 0 on the record, -0.05 lifted off it.
inline constexpr double kVinylArmRestTurns = -0.05;
inline constexpr double kVinylSecondsPerTurn = 5;

}  // namespace zevo::ui
