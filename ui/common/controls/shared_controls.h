#pragma once
// Small controls several screens reuse. Each is an immutable description
// built by its screen; actions go to the screen's callbacks. Colours come
// from the control palette of the current theme.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/controls/control_icons.h"
#include "ui/common/controls/control_palette.h"

namespace zevo::ui {

using Action = std::function<void()>;

// A square icon button; without onPressed it is disabled (icon at 38 %).
kit::ViewPtr hoverIconButton(const ControlPalette& p, std::string tooltip, ControlIcon icon,
                             bool active, double size, double iconSize, Action onPressed);
// The same with a glyph of the icon font by its name ("skip_next").
kit::ViewPtr hoverIconButton(const ControlPalette& p, std::string tooltip, std::string glyph,
                             bool active, double size, double iconSize, Action onPressed);

// The play/pause button of the player: a 44 px primary surface whose corner
// radius animates between 22 (circle, paused) and 14 (playing).
kit::ViewPtr playPauseButton(const ControlPalette& p, bool playing, bool loading, Action onPressed);
inline constexpr double kPlayPauseMinRadius = 12, kPlayPauseMaxRadius = 22;
double playPauseTargetRadius(bool playing);
// The drawn radius: the animated value within 12..22, so the easing's
// overshoot never bulges the circle.
double playPauseDrawnRadius(double animated);
// The animated radius `t` (0..1) of the way from `from` to `to`.
double playPauseRadiusAt(double from, double to, double t);

// The room badge over the listen-together button.
struct RoomBadge {
  enum class Kind { none, dot, count } kind = Kind::none;
  std::string text;  // "1".."9" or "9+" for count
  bool operator==(const RoomBadge&) const = default;
};
RoomBadge roomBadge(bool inRoom, int unreadCount);
// The room state and unread count come from the room session, which the
// caller listens to and rebuilds on.
kit::ViewPtr listenTogetherButton(const ControlPalette& p, bool inRoom, int unreadCount,
                                  Action onPressed);

kit::ViewPtr playRoundButton(const ControlPalette& p, bool enabled, Action onPressed);
kit::ViewPtr shuffleIconButton(const ControlPalette& p, std::string tooltip, Action onPressed,
                               bool enabled);
kit::ViewPtr backButtonBar(const ControlPalette& p, Action onPressed);
kit::ViewPtr overlayChip(ControlIcon icon, std::optional<std::string> label,
                         std::optional<std::string> tooltip, Action onTap);
kit::ViewPtr countFilterChip(const ControlPalette& p, ControlIcon icon, std::string label, int count,
                             bool selected, Action onTap);
kit::ViewPtr countTab(const ControlPalette& p, std::string label, int count, bool selected,
                      Action onTap);
kit::ViewPtr countLink(const ControlPalette& p, int count, std::string label, Action onTap);

}  // namespace zevo::ui
