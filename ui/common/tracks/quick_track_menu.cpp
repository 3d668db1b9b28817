/*
 * Keeps one builder for the whole program and looks it up each time a menu is opened.
 */
#include "ui/common/tracks/quick_track_menu.h"

#include "ui/common/tracks/track_menu.h"

namespace zevo::ui {
namespace {

QuickTrackMenuBuilder& installed() {
  static QuickTrackMenuBuilder b;
  return b;
}

}  // namespace

void setQuickTrackMenuBuilder(QuickTrackMenuBuilder builder) {
  installed() = std::move(builder);
}

void showQuickTrackMenu(kit::BuildContext& ctx, QuickTrackMenuRequest request) {
  if (const auto& b = installed()) return b(ctx, std::move(request));
  TrackMenuRequest full;
  // Only the track is carried over; the anchor point, playlist and callbacks are not.
  full.track = std::move(request.track);
  showTrackMenu(ctx, std::move(full));
}

}  // namespace zevo::ui
