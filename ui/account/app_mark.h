#pragma once
// The app's mark (the tester emblem's burst) as a view, in one colour or
// filled with a gradient. Marks are drawn from a process-wide cache of
// rasters, one per pixel size, rendered once in a later main-loop turn;
// until a size's raster exists its marks draw the vector paths.
// Main thread only.

#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/painting/gradient.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The pixel size a mark of `size` logical pixels is rasterised at: size ×
// ratio rounded, within 16..256 (a ratio that is not a positive finite
// number counts as 1).
int markRasterKey(double size, double devicePixelRatio);

// At most this many sizes stay cached; a new one pushes out the oldest.
inline constexpr int kMarkRasterLimit = 16;

// Starts rendering the raster of `key` unless it is cached or on its way;
// nothing under a test binding (screens drawn for goldens stay vector).
void ensureMarkRaster(int key);
// Renders the raster of `key` in a later main-loop turn and stores it.
void renderMarkRaster(int key);
// The cached raster of `key`, or null.
kit::ImageRef cachedMarkRaster(int key);
// Whether `key` is being rendered.
bool markRasterPending(int key);
// Bumped after each raster is stored.
kit::ValueNotifier<int>& markRasterRevision();

struct AppMarkOptions {
  std::optional<kit::Color> color;      // white when none
  std::optional<kit::Gradient> shader;  // laid over the white mark where it is opaque
  const kit::Listenable* repaint = nullptr;
};
kit::ViewPtr appMark(double size, AppMarkOptions options);
// The mark in a `size` square, white when no colour is given.
kit::ViewPtr appMark(double size, kit::Color color = kit::kWhite);

}  // namespace zevo::ui
