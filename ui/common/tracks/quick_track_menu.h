#pragma once
// The quick menus of one track at a point: the library page's rows (opened
// by a secondary click or under the row's "Ещё") and the home page's track
// cards (a secondary click). They list the most used actions and hand the
// rest to the full track menu. The menus install the builder; without it
// the full track menu opens instead. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

enum class QuickTrackMenuKind { libraryRow, homeCard };

struct QuickTrackMenuRequest {
  QuickTrackMenuKind kind = QuickTrackMenuKind::libraryRow;
  core::Track track;
  kit::Offset at;  // the anchor point in the window
  // Library rows: the playlist the row belongs to, or the favourites list.
  std::optional<std::string> playlistId;
  bool inFavourites = false;
  // Library rows: what the page knows (the like asked of the page).
  bool liked = false;
  std::set<std::string> downloadedKeys;
  std::function<void()> toggleLike;
  // Home cards: the card's own play.
  std::function<void()> onPlay;
  // Expires with the page: no action runs once it is gone.
  std::weak_ptr<const void> alive;
};

using QuickTrackMenuBuilder = std::function<void(kit::BuildContext&, QuickTrackMenuRequest)>;
void setQuickTrackMenuBuilder(QuickTrackMenuBuilder builder);
// Opens the installed quick menu, else the full track menu.
void showQuickTrackMenu(kit::BuildContext& ctx, QuickTrackMenuRequest request);

}  // namespace zevo::ui
