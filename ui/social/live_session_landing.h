#pragma once
// The view in place of a listen-together room while the user is in none: a
// header (glow, rings, the headphones emblem and two badges), the pill, the
// title and its explanation, the strip of three features, "Создать комнату"
// and the room code's field with "Войти". It calls no service itself: the
// owner passes the two actions and reports their progress through `busy`.
// Framed, it is a card of its own; frameless it is bare, for a surface that
// frames it already. The typed code lives as long as the view, across
// rebuilds with new inputs. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct LiveSessionLandingOptions {
  bool busy = false;
  std::function<void()> onCreate;
  // The code as typed, trimmed (never empty, never while busy).
  std::function<void(std::string code)> onJoin;
  bool frameless = false;
  std::function<void()> onClose;  // empty: no close button
};

kit::ViewPtr liveSessionLanding(LiveSessionLandingOptions options);

// What the join step passes on for the field's text: the text trimmed, or
// none when that is empty or the owner is busy.
std::optional<std::string> landingJoinCode(const std::string& typed, bool busy);

}  // namespace zevo::ui
