#pragma once
// ArtistTiltAvatar: the artist picture of the week header. A 112 px rounded
// square that leans towards the pointer in depth while the pointer moves over
// it and settles flat when it leaves. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

inline constexpr double kArtistTiltSize = 112;
// The perspective the square is seen with (w = 1 + depth · z).
inline constexpr double kArtistTiltDepth = 0.002;

// The tilt for a pointer at `p` over the square: x is the turn about the
// horizontal axis, y about the vertical one, both in radians, at most 0.1.
kit::Offset artistTiltFor(kit::Offset p);

class ArtistTiltAvatar : public kit::StatefulView {
 public:
  ArtistTiltAvatar(std::optional<std::string> url, std::function<void()> onTap)
      : url(std::move(url)), onTap(std::move(onTap)) {}
  std::optional<std::string> url;  // none or empty: a person icon
  std::function<void()> onTap;
  std::unique_ptr<kit::StateBase> createState() const override;
};

}  // namespace zevo::ui
