#pragma once
// The colour roles the side panel, the queue and the similar-tracks panel
// draw with, read from the app theme above a view. Main thread only.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct PanelColors {
  kit::Color primary, onPrimary, primaryContainer, onPrimaryContainer;
  kit::Color secondaryContainer, onSecondaryContainer, tertiary;
  kit::Color surface, onSurface, onSurfaceVariant, outline, outlineVariant;
  kit::Color surfaceContainerHigh, surfaceContainerHighest, glass;
  kit::Color error, onError;
  bool backgroundActive = false;  // the app background shows behind the UI
  bool monochrome = false;        // the monochrome theme preset
};

PanelColors panelColorsOf(kit::BuildContext& ctx);

}  // namespace zevo::ui
