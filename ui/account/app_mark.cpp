/*
 * Draws the mark from a raster when one exists for its pixel size and from vector paths until
 * then. Building a mark computes its key, asks for the raster and passes on whatever the cache
 * holds at that moment, possibly null. The posted render later stores the image and bumps the
 * revision that each mark listens to, so the marks rebuild and pick it up. Cache, pending set and
 * revision are shared by the whole process without a lock.
 */
#include "ui/account/app_mark.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "toolkit/async/main_context.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/memory_profile.h"
#include "ui/common/painters/tester_badge.h"

namespace zevo::ui {
namespace {

struct MarkRasters {
  std::vector<std::pair<int, kit::ImageRef>> entries;  // in the order they were stored
  std::set<int> pending;
};

MarkRasters& rasters() {
  static MarkRasters r;
  return r;
}

kit::ImageRef drawRaster(int key) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key, key);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  // Drawn in white and cached by size alone, so marks of different colours share one raster.
  drawVectorMark(cr, {double(key), double(key)}, kit::kWhite);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Cairo may hold back drawing, so the pixels are settled before the image is taken from the
  // surface.
  cairo_surface_flush(surface);
  kit::ImageRef image = ok ? kit::shareImage(surface) : nullptr;
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace

// For example, 24 at ratio 1.5 gives 36, 10 at ratio 1 is raised to 16, and 200 at ratio 2 is cut
// to 256.
int markRasterKey(double size, double devicePixelRatio) {
  if (!std::isfinite(devicePixelRatio) || devicePixelRatio <= 0) devicePixelRatio = 1;
  const double px = size * devicePixelRatio;
  // Handled before the cast, as converting NaN to int is undefined: positive infinity gives 256,
  // negative infinity and NaN give 16.
  if (!std::isfinite(px)) return px > 0 ? 256 : 16;
  return int(std::clamp(std::round(px), 16.0, 256.0));
}

kit::ValueNotifier<int>& markRasterRevision() {
  static kit::ValueNotifier<int> revision{0};
  return revision;
}

kit::ImageRef cachedMarkRaster(int key) {
  for (const auto& [k, image] : rasters().entries)
    if (k == key) return image;
  return nullptr;
}

bool markRasterPending(int key) {
  return rasters().pending.count(key) > 0;
}

void ensureMarkRaster(int key) {
  if (cachedMarkRaster(key) || markRasterPending(key) || isTestBinding()) return;
  renderMarkRaster(key);
}

void renderMarkRaster(int key) {
  // Marked before posting, so other marks of this size built before the render runs do not queue
  // it again.
  rasters().pending.insert(key);
  kit::post([key] {
    MarkRasters& r = rasters();
    try {
      if (kit::ImageRef image = drawRaster(key)) {
        auto& e = r.entries;
        const auto same =
            std::find_if(e.begin(), e.end(), [&](const auto& x) { return x.first == key; });
        if (same != e.end()) {
          // A direct call can render a size that is already cached; it is replaced in place and
          // keeps its age.
          same->second = std::move(image);
        } else {
          // With 16 entries stored, the front one, stored earliest, goes before the new one is
          // added, however recently it was used.
          if (int(e.size()) >= kMarkRasterLimit) e.erase(e.begin());
          e.emplace_back(key, std::move(image));
        }
        // Cleared before the revision changes, so listeners find the size cached and no longer
        // pending.
        r.pending.erase(key);
        markRasterRevision().set(markRasterRevision().value() + 1);
        return;
      }
    } catch (...) {
      // A mark that cannot be rasterised keeps drawing its paths.
    }
    // After a failure the size is released without a bump, so a later build may try again.
    r.pending.erase(key);
  });
}

kit::ViewPtr appMark(double size, AppMarkOptions options) {
  return kit::listenableBuilder(markRasterRevision(), [size, options](kit::BuildContext& ctx) {
    const int key = markRasterKey(size, kit::mediaOf(ctx).pixelRatio);
    ensureMarkRaster(key);
    TesterBadgePainter::Inputs in;
    in.colour = options.color;
    in.shader = options.shader;
    in.image = cachedMarkRaster(key);
    in.repaint = options.repaint;
    return kit::customPaint(std::make_shared<TesterBadgePainter>(std::move(in)), {size, size});
  });
}

kit::ViewPtr appMark(double size, kit::Color color) {
  return appMark(size, AppMarkOptions{.color = color});
}

}  // namespace zevo::ui
