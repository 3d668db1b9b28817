#pragma once
// The frame of the catalogue's pushed pages (the artist sheet and the album
// sheet), shown where no desktop shell is around the caller: everything in
// the colours of an artwork, one vertical scroll list under a transparent
// top bar with the back action (the bar takes the surface-container colour
// once content scrolls under it), the content at most 680 px wide and
// centred from 680 px on, in the track-selection scope with its bar.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/tracks/track_selection.h"

namespace zevo::ui {

inline constexpr double kSheetTopBar = 56;
inline constexpr double kSheetMaxWidth = 680;

struct SheetLayout {
  double width = 0, height = 0;  // the window's
  double contentWidth = 0;       // the list's, after the 680 cap and padding
  bool compact = false;          // below 380 px wide
};

struct CatalogueSheetFrameOptions {
  std::optional<std::string> artwork;  // the theme's picture; none: the app theme
  // A vertical gradient from the primary container at the top to the
  // surface (the album sheet); otherwise the plain surface.
  bool containerGradient = false;
  // The tracks the selection works on.
  std::function<std::vector<core::Track>()> tracks;
  // The list's children, built with the page's selection (null without a
  // selection host).
  std::function<kit::Children(kit::BuildContext&, const SheetLayout&,
                              const std::shared_ptr<TrackSelection>&)>
      content;
};

// The layout of a window of `width` × `height`.
SheetLayout sheetLayout(double width, double height);

kit::ViewPtr catalogueSheetFrame(CatalogueSheetFrameOptions options);

// Pops the pushed page `ctx` is in; nothing at the navigator's first page.
void popSheet(kit::BuildContext& ctx);

}  // namespace zevo::ui
