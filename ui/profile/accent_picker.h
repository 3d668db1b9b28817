#pragma once
// The colour picker behind the custom accent and the tile colours: the
// eyedropper over a picture of the app's own window (or a photo from disk)
// and the custom colour sheet with a saturation/value square, a hue bar and
// a HEX field. Every path ends with one opaque colour, or none when the
// user cancels; the caller stores it. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "toolkit/theme/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/color_choice.h"

namespace zevo::ui {

// The colour of a point nobody can sample.
inline constexpr Argb kSamplerFallback = 0xFF8B6CFFu;
// Photos are decoded this wide (height in proportion).
inline constexpr int kEyedropperPhotoWidth = 1080;
// The window's picture: device pixels per logical pixel.
inline constexpr double kSnapshotPixelRatio = 0.75;

// A picture to sample from: its RGBA bytes (four per pixel, rows top to
// bottom, no padding) and the same picture for drawing.
struct ImageColorSampler {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  kit::ImageRef image;

  // The opaque colour at (x, y), fractions of the width and height clamped
  // to 0..1 and rounded to the nearest pixel; the fallback for a picture
  // without pixels or a position outside them.
  Argb colorAt(double x, double y) const;
  // An ARGB32 Cairo surface (premultiplied) read back unpremultiplied.
  static ImageColorSampler fromImage(kit::ImageRef image);
};

// Encoded bytes decoded at kEyedropperPhotoWidth; none for anything that
// does not decode, is larger than the artwork limits say, or has no
// pixels. Never throws.
std::optional<ImageColorSampler> loadImageRgba(std::string_view bytes);

// How long a capture waits for a frame before it gives up.
inline constexpr kit::Duration kSnapshotFrameLimit = std::chrono::seconds(2);

// The app's window as the next drawn frames show it: colorCaptureActive is
// set for two frames, so the root's capture layer exists and holds the
// picture, which is then read at kSnapshotPixelRatio; the flag is cleared
// in every outcome. None without a capture layer, a picture or a frame.
kit::Task<std::optional<ImageColorSampler>> captureAppSnapshot(kit::FrameScheduler& frames);

// The screen a picker was opened from (the nearest state at or above the
// context): a late step asks it for a live context instead of keeping one
// that may have gone.
class ScreenHandle {
 public:
  static ScreenHandle of(kit::BuildContext& ctx);
  // None once that screen has gone.
  kit::BuildContext* context() const;

 private:
  std::weak_ptr<kit::StateBase> state_;
};

// ---- the rules of the controls ----
// Saturation and value of a point of the W × H square.
std::pair<double, double> svAt(double x, double y, double width, double height);
// The hue (0..359.9) of a point of the bar.
double hueAt(double x, double width);
// The picture fitted inside the area, uniformly scaled and centred.
kit::Rect fittedImageRect(kit::Size area, double imageWidth, double imageHeight);
// The aimed point (fractions) for a pointer in the area; none when the
// fitted picture is empty.
std::optional<kit::Offset> eyedropperPointAt(kit::Size area, double imageWidth, double imageHeight,
                                             kit::Offset pointer);
// The loupe's centre for a point of the area (its x kept 48 px from either
// side, 64 px above it, or below when it is within 117 px of the top).
kit::Offset loupeCentre(kit::Size area, kit::Offset at);
// The colour of a typed HEX text ("#" put in front when missing); none for
// anything but six hex digits.
std::optional<Argb> typedHexColor(std::string_view text);
// "#" and six upper-case digits.
std::string upperHex(Argb color);

// The eyedropper over the window's picture when it can be taken, else the
// custom colour sheet with `initial`.
kit::Task<std::optional<Argb>> pickAccentColor(kit::BuildContext& ctx, Argb initial);
// The custom colour sheet as a bottom sheet at most 460 wide.
kit::Task<std::optional<Argb>> showAccentPickerSheet(kit::BuildContext& ctx, Argb initial);

// The views themselves (for tests); `onDone` runs once with the result.
kit::ViewPtr eyedropperPage(ImageColorSampler source,
                            std::function<void(std::optional<Argb>)> onDone);
kit::ViewPtr accentPickerSheet(Argb initial, std::function<void(std::optional<Argb>)> onDone);

// A colour choice whose two pickers open over `ctx`: build it when the
// swatch is tapped, with that swatch's context.
ColorChoice accentColorChoice(kit::BuildContext& ctx, Argb current,
                              std::function<void(Argb)> onChosen);

}  // namespace zevo::ui
