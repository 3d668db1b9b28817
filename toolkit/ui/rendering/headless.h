#pragma once
// Renders a node tree with no display: into an ARGB32 image, then to PNG.

#include <string>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/rendering/render_node.h"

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

// Captures a laid-out node (a poster, a thumbnail) as an image at
// `pixelRatio` device pixels per logical pixel; its own layer only, as if it
// stood alone at the origin.
CairoSurface captureNode(RenderNode& node, double pixelRatio);

// Writes the image as PNG via "<path>.tmp" and a rename; false on failure.
bool writePng(cairo_surface_t* image, const std::string& path);

}  // namespace zevo::kit
