#pragma once
// The shared decorative backdrop that breathes with the music: three soft
// running waves, optionally over two glows (DecorWavesPainter). Its level
// eases (4.4/s) towards 0.82 while the player plays (1.0 when strong, 0
// otherwise); its phase runs on the shared animation clock at a speed that
// grows with the level. It is subscribed to the clock only while it has
// something to move and its gate allows it (shown, not a test binding,
// animation quality not off, platform animations on, tickers on, `enabled`
// true, and no wheel glide when it pauses for one), in the fast set when
// strong, still easing or in the smooth quality. Main thread only.
//
// It has no size of its own (give it a fixed or filled area), takes no
// pointer input and paints on a layer of its own.

#include <functional>
#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

// The theme colours the tile falls back on and the theme's brightness.
struct DecorTheme {
  kit::Color primary, tertiary, primaryContainer, tertiaryContainer;
  bool monochrome = false;  // the monochrome preset is active
  bool dark = true;
  bool operator==(const DecorTheme&) const = default;
};
DecorTheme decorThemeOf(const ThemeContext& ctx);

// What the tile reads from the rest of the app; a test hands in its own.
// Every pointer must outlive the tiles built with it.
struct DecorTileEnv {
  kit::AnimationClock* clock = nullptr;
  const kit::ValueNotifier<kit::AnimationQuality>* quality = nullptr;
  const kit::ValueNotifier<bool>* wheelScrolling = nullptr;
  std::function<bool()> testBinding;
  // The active player's playing flag; none while no player exists.
  std::function<std::optional<bool>()> playing;
  // Calls back with each playing flag the player reports (empty without a
  // player).
  std::function<kit::Subscription(std::function<void(bool)>)> playingChanges;
};
// The program's: the process-wide clock, preferences, wheel glides and
// playback controller.
DecorTileEnv& decorTileEnv();

struct AnimatedDecorTileOptions {
  bool glows = false;
  bool strong = false;   // level 1.0, phase × 1.08, always the fast clock set
  bool boosted = false;  // every alpha × 1.14
  double intensity = 1, amplitude = 1, centre = 0.5, spacing = 0.13;
  // None: the theme's primary; the tertiary (monochrome) or the base mixed
  // 55 % towards the tertiary; the primary container mixed 55 % towards the
  // tertiary container (monochrome) or the primary container.
  std::optional<kit::Color> baseColour, secondColour, glowColour;
  std::optional<bool> active;  // replaces the player's playing state
  // While false the tile neither moves nor changes; must outlive the tile.
  const kit::ValueNotifier<bool>* enabled = nullptr;
  bool pauseWhileWheelScrolling = false;
  std::optional<double> highlightStart, highlightEnd;  // px from the left edge
  DecorTheme theme;
  DecorTileEnv* env = nullptr;  // the program's when null
};

class AnimatedDecorTile : public kit::StatefulView {
 public:
  explicit AnimatedDecorTile(AnimatedDecorTileOptions o) : opts(std::move(o)) {}
  std::unique_ptr<kit::StateBase> createState() const override;
  AnimatedDecorTileOptions opts;
};

kit::ViewPtr animatedDecorTile(AnimatedDecorTileOptions opts);

// The three colours the painter gets for these options.
struct DecorColours {
  kit::Color a, b, c;
};
DecorColours decorColours(const AnimatedDecorTileOptions& opts);

}  // namespace zevo::ui
