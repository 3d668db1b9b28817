#pragma once
// A playlist someone published, by its share code: in the shell's
// shared-playlist tab (SharedPlaylistPage, with the navigation state) or
// pushed over everything from a link (PublicPlaylistPage). Both load it
// through loadSharedPlaylist, play it, let a signed-in user like it (the
// count follows the realtime topic "playlist:<code>") and save a copy into
// the library, or open the copy once there is one. The pushed page also
// selects its listed tracks (a long press starts, a press adds or drops one)
// for the selection bar's actions. Main thread only.

#include <memory>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

class SharedPlaylistView : public kit::StatefulView {
 public:
  // Null for the pushed page: the saved copy then opens as a pushed
  // playlist page, and the page has its own search field.
  DesktopNavState* nav = nullptr;
  std::string code;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr sharedPlaylistPage(DesktopNavState* nav, std::string code);
kit::ViewPtr publicPlaylistPage(std::string code);

}  // namespace zevo::ui
