#pragma once
// A scrolled list over the app's own background: while a scroll other than
// a smooth wheel glide runs, the list is painted on a compositing layer of
// its own, so each frame of the scroll moves the cached layer instead of
// redrawing every line over the picture behind it.

#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Shows `child` unchanged; it has its own layer while `settled` is false,
// re-evaluated whenever `settled` changes. The child keeps its element (and
// its scroll state) across the switch.
kit::ViewPtr scrollLayerWrapper(std::shared_ptr<const kit::ValueNotifier<bool>> settled,
                                kit::ViewPtr child);

}  // namespace zevo::ui
