#pragma once
// Sharing a local playlist: it is published on the service and its public
// link is copied (the toast's "Поделиться" copies the share text as well);
// there is no system share sheet here, so sharing copies the text and says
// so. Each step checks that its page is still shown. Main thread only.

#include <functional>
#include <string>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/focus.h"
#include "ui/shell/frame/shell_playlists.h"

namespace zevo::ui {

// "Name · 3 трека", a line break, the link.
std::string playlistShareText(const std::string& name, std::size_t trackCount,
                              const std::string& link);
// Whether sharing is offered at all (a service is configured).
bool playlistSharingAvailable();

// Where sharing copies to and speaks: the clipboard of the window, and a
// notice (already translated, with an optional action) that does nothing
// once its page is gone.
struct ShareOutlet {
  kit::Clipboard* clipboard = nullptr;
  std::function<void(std::string text, std::string actionLabel, std::function<void()> action)> say;
};
// The outlet of a page (its snack bars while it is shown).
ShareOutlet shareOutletOf(PlaylistActionHost host);

// An empty playlist says "В плейлисте пока нет треков"; otherwise it is
// published, the link copied and "Ссылка скопирована: <link>" shown with
// the action "Поделиться". A service refusal shows its message, any other
// failure "Не получилось — проверь интернет".
kit::Task<void> copyPlaylistLink(ShareOutlet out, core::Playlist playlist);
// Publishes it and copies the share text, saying so.
kit::Task<void> sharePlaylistText(ShareOutlet out, core::Playlist playlist);

}  // namespace zevo::ui
