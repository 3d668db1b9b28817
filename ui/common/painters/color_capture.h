#pragma once
// The layer the eyedropper reads the window from. The root view wraps
// everything it shows in colorCaptureBoundary: while colorCaptureActive is
// true that content paints into an isolated layer of its own (the node of
// colorCaptureKey); otherwise the boundary adds no layer and holds no
// surface, so it costs nothing while nobody picks a colour. Main thread only.

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {
class RenderNode;
}

namespace zevo::ui {

kit::ValueNotifier<bool>& colorCaptureActive();
const kit::GlobalKey& colorCaptureKey();

kit::ViewPtr colorCaptureBoundary(kit::ViewPtr child);

// The capture layer's node while it is an isolated layer; else none.
kit::RenderNode* colorCaptureLayer();

// The capture layer drawn at `pixelRatio` device pixels per logical pixel;
// empty while there is no such layer or it has no size.
kit::CairoSurface renderColorCaptureLayer(double pixelRatio);

}  // namespace zevo::ui
