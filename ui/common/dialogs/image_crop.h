#pragma once
// Pictures the user gives the service (a playlist cover, an avatar, a
// banner) take one path: the platform's file chooser, then a dialog in which
// the picture is panned and zoomed under a fixed frame (a circle, or a
// rectangle of a given aspect ratio), then a PNG of the framed part scaled to
// the caller's bounds and shrunk until it fits a byte budget. The PNG is
// handed back in memory: nothing is left in a shared temporary folder.
// Main thread only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/painters/tool_painters.h"

namespace zevo::ui {

inline constexpr double kCropMinZoom = 1, kCropMaxZoom = 5;
// The smallest side the shrink loop goes down to.
inline constexpr int kCropSmallestSide = 192;
// Pictures larger than this are refused before they are read.
inline constexpr std::size_t kMaxCropFileBytes = std::size_t(32) << 20;

// The frame and the picture's fitted size for one view size and picture.
struct CropGeometry {
  kit::Size view;
  kit::Rect frame;
  double baseScale = 1;  // picture pixels to view pixels at zoom 1
  double shownWidth = 0, shownHeight = 0;
  bool operator==(const CropGeometry&) const = default;
};

// The picture's zoom and its top-left corner in the view.
struct CropTransform {
  double zoom = 1, tx = 0, ty = 0;
  bool operator==(const CropTransform&) const = default;
};

// The crop view for a window of that logical size: width W − 112 within
// 240..460, height H − 260 within 200..360.
kit::Size cropViewSize(kit::Size window);
// The frame's width / height: 1 for the circle, else `aspect`, or the
// picture's own when `aspect` is not a positive number.
double cropAspect(CropShape shape, double aspect, int imageWidth, int imageHeight);
// The frame as large as fits 24 px inside the view, centred; the picture
// covers it at zoom 1.
CropGeometry fitCropRect(kit::Size view, int imageWidth, int imageHeight, double aspect);
// Zoom 1, the picture centred.
CropTransform initialCropTransform(const CropGeometry& g);
// The zoom within 1..5 (kept about the frame's centre) and the picture
// moved so that it covers the whole frame.
CropTransform clampCropTransform(const CropGeometry& g, CropTransform t);
// The legal transform at zoom `zoom` about the frame's centre.
CropTransform zoomCropTo(const CropGeometry& g, CropTransform t, double zoom);
// The legal transform zoomed by `factor` about `focus` (view coordinates).
CropTransform zoomCropAbout(const CropGeometry& g, CropTransform t, double factor,
                            kit::Offset focus);
// The framed part in picture pixels, within the picture.
kit::Rect cropSourceRect(const CropGeometry& g, CropTransform t, int imageWidth, int imageHeight);

struct CropPixels {
  int width = 0, height = 0;
  bool operator==(const CropPixels&) const = default;
};
// The output size for the bounds: the whole height bound when the frame is
// narrower than the bounds, else the whole width bound.
CropPixels cropOutputSize(double aspect, int widthBound, int heightBound);
// 501760 bytes for circles and bounds of at most 512, else 1945600.
std::size_t cropByteBudget(CropShape shape, int widthBound, int heightBound);
// The next size of the shrink loop: each side × 0.78, rounded, at least 192.
CropPixels shrunkCropSize(CropPixels size);

// The source rectangle of `image` drawn into width × height with high
// quality filtering, as PNG; none when the encoder gave nothing.
std::optional<std::string> renderCropPng(const kit::ImageRef& image, kit::Rect source, int width,
                                         int height);
// renderCropPng at `size`, then again at each shrunk size while the PNG is
// over `budget` and both sides are above 192; every rendering starts from
// `image`. Safe on any thread for an image no other thread touches.
std::optional<std::string> encodeCropWithinBudget(const kit::ImageRef& image, kit::Rect source,
                                                  CropPixels size, std::size_t budget);

struct ImageCropRequest {
  std::filesystem::path image;
  CropShape shape = CropShape::rectangle;
  double aspect = 1;  // rectangles only
  int widthBound = 512, heightBound = 512;
};

// The dialog's content; `onClose` gets the PNG, or none when cancelled.
kit::ViewPtr imageCropDialog(ImageCropRequest request,
                             std::function<void(std::optional<std::string>)> onClose);
// Shows it over `ctx` (a tap outside does not close it).
kit::Future<std::optional<std::string>> showImageCropDialog(kit::BuildContext& ctx,
                                                            ImageCropRequest request);

// The file chooser of pictures: the chosen local file, none when cancelled.
// Throws when no platform chooser is available. Tests put their own here.
using ImageFileChooser = std::function<kit::Task<std::optional<std::filesystem::path>>()>;
ImageFileChooser& imageFileChooser();

// The caller's context while it is still shown, else null.
using ShownContext = std::function<kit::BuildContext*()>;

// Chooses a picture and crops it: the PNG, or none when the user cancelled
// either step or the caller is gone.
kit::Task<std::optional<std::string>> pickAndCropImage(ShownContext where, int heightBound,
                                                       int widthBound, CropShape shape,
                                                       double aspect = 1.0);

}  // namespace zevo::ui
