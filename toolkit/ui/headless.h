#pragma once
// Renders a node tree with no display: into an ARGB32 image, then to PNG.

#include <string>

#include "toolkit/ui/cairo_handles.h"
#include "toolkit/ui/color.h"
#include "toolkit/ui/render_node.h"

namespace zevo::kit {

struct HeadlessOptions {
  double pixelRatio = 1;
  Color background = kTransparent;
};

// Lays `root` out at `size` (logical pixels) and paints it; the image is
// size × pixelRatio device pixels.
CairoSurface renderToImage(const RenderNodePtr& root, Size size, HeadlessOptions options = {});

// Paints an already laid-out owner's tree.
CairoSurface paintToImage(PipelineOwner& owner, Size size, HeadlessOptions options = {});

// Writes the image as PNG via "<path>.tmp" and a rename; false on failure.
bool writePng(cairo_surface_t* image, const std::string& path);

}  // namespace zevo::kit
