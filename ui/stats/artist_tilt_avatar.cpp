/*
 * Turns pointer positions into a target tilt and lets an implicit animation carry the picture
 * there. Hovering sets the target through artistTiltFor and lean, leaving sets it back to zero,
 * and each new target rebuilds the view.
 */
#include "ui/stats/artist_tilt_avatar.h"

#include <algorithm>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/tilted.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
using kit::ViewPtr;

// Maps the square to -1..1 on both axes and clamps, so a position past the edge leans no further
// than the edge itself. The point (84, 28) gives nx 0.5 and ny -0.5, hence a tilt of 0.05 about
// both axes.
kit::Offset artistTiltFor(kit::Offset p) {
  const double nx = std::clamp(p.x / kArtistTiltSize * 2 - 1, -1.0, 1.0);
  const double ny = std::clamp(p.y / kArtistTiltSize * 2 - 1, -1.0, 1.0);
  return {-ny * 0.1, nx * 0.1};
}

namespace {

class ArtistTiltAvatarState : public kit::State<ArtistTiltAvatar> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    kit::BoxDecoration box;
    box.borderRadius = kit::BorderRadius::circular(24);
    box.border = kit::BorderSide{kit::Color::fromARGB(0x1FFFFFFF), 1};
    box.color = argb(c.surfaceContainerHighest);
    box.boxShadow = {kit::BoxShadow{withAlpha(c.primary, 0.25), {0, 0}, 24, -2},
                     kit::BoxShadow{kit::Color::fromARGB(0x8C000000), {0, 14}, 28, 0}};
    const bool pic = view().url && !view().url->empty();
    ViewPtr square = kit::sizedBox(
        kArtistTiltSize, kArtistTiltSize,
        kit::decorated(
            box,
            kit::clipRRect(kit::BorderRadius::circular(23.5),
                           pic ? networkArtwork(*view().url, {.size = kArtistTiltSize})
                               : kit::center(shellIcon("person", 48, argb(c.onSurfaceVariant))))));
    // The shadows reach about three sigmas past the square (the lower one
    // 14 px further down); the tilted picture keeps them.
    static const kit::EdgeInsets shadowRoom{52, 52, 52, 66};
    static const kit::CurvePtr curve = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
    // The builder captures the finished square, so steps of the animation change just the tilt
    // around it and do not build the picture again.
    ViewPtr leaning = kit::animatedValue<kit::Offset>(
        tilt_, {.duration = std::chrono::milliseconds(200), .curve = curve},
        [square](kit::BuildContext&, const kit::Offset& t) {
          return kit::tilted(t.x, t.y, kArtistTiltDepth, square, shadowRoom);
        });
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = view().onTap;
    // The mouse region wraps the leaning picture instead of sitting inside it, so positions are
    // measured in its own flat box and the tilt does not feed back into them.
    return kit::mouseRegion(
        {.onExit =
             [this](const kit::PointerEvent&) {
               lean({0, 0});
             },
         .onHover = [this](const kit::PointerEvent& e) { lean(artistTiltFor(e.localPosition)); },
         .cursor = "pointer"},
        kit::gestureDetector(std::move(g), leaning));
  }

 private:
  void lean(kit::Offset t) {
    // Moves that end in the same tilt, such as those clamped at a corner, cause no rebuild.
    if (t == tilt_) return;
    setState([&] { tilt_ = t; });
  }
  // The target of the lean, not the value on screen, which trails it for up to 200 ms.
  kit::Offset tilt_;
};

}  // namespace

std::unique_ptr<kit::StateBase> ArtistTiltAvatar::createState() const {
  return std::make_unique<ArtistTiltAvatarState>();
}

}  // namespace zevo::ui
