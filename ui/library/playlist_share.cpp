/*
 * Publishing goes through apiSharePlaylist, and each outcome, link or failure, is reported through
 * a ShareOutlet instead of being returned or thrown. The two coroutines take the outlet and
 * playlist by value, so both stay valid across the network wait. An empty playlist ends with a
 * notice before any request is made.
 */
#include "ui/library/playlist_share.h"

#include "toolkit/ui/widgets/focus.h"
#include "ui/base/i18n/translate.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/service/api_exception.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/app_snack_bar.h"

namespace zevo::ui {
namespace {

using i18n::translate;

// An outlet without a `say` function drops the text silently, so callers need no check of their
// own.
void say(const ShareOutlet& out, std::string text) {
  if (out.say) out.say(std::move(text), {}, {});
}

void copy(const ShareOutlet& out, const std::string& text) {
  if (out.clipboard) out.clipboard->setText(text);
}

}  // namespace

std::string playlistShareText(const std::string& name, std::size_t trackCount,
                              const std::string& link) {
  const auto n = std::int64_t(trackCount);
  const std::string word(i18n::plural(n, "трек", "трека", "треков", "track", "tracks"));
  return name + " · " + std::to_string(n) + " " + word + "\n" + link;
}

bool playlistSharingAvailable() {
  return serviceConfigured();
}

ShareOutlet shareOutletOf(PlaylistActionHost host) {
  ShareOutlet out;
  if (kit::BuildContext* ctx = host.context())
    out.clipboard = &kit::focusManagerOf(*ctx).clipboard();
  // The closure keeps its own copy of the host and asks it again on every call, because a notice
  // may come long after the outlet was made, when the page is already gone.
  out.say = [host](std::string text, std::string label, std::function<void()> action) {
    if (!host.mounted()) return;
    if (kit::BuildContext* ctx = host.context())
      showAppSnackBar(*ctx, std::move(text), std::move(label), std::move(action));
  };
  return out;
}

kit::Task<void> copyPlaylistLink(ShareOutlet host, core::Playlist playlist) {
  if (playlist.tracks.empty()) {
    say(host, translate("В плейлисте пока нет треков"));
    co_return;
  }
  std::string link;
  try {
    link = co_await apiSharePlaylist(apiClient(), playlist.id, playlist.name, playlist.tracks);
  } catch (const ApiException& e) {
    say(host, apiErrorMessage(e));
    co_return;
  } catch (...) {
    say(host, translate("Не получилось — проверь интернет"));
    co_return;
  }
  // The link is copied before the notice, so the clipboard holds it even when the notice is
  // dropped.
  copy(host, link);
  const std::string text = playlistShareText(playlist.name, playlist.tracks.size(), link);
  if (host.say)
    host.say(translate("Ссылка скопирована") + ": " + link, translate("Поделиться"), [host, text] {
      copy(host, text);
      say(host, translate("Ссылка и название скопированы — вставьте их, куда хотите"));
    });
}

kit::Task<void> sharePlaylistText(ShareOutlet host, core::Playlist playlist) {
  if (playlist.tracks.empty()) {
    say(host, translate("В плейлисте пока нет треков"));
    co_return;
  }
  try {
    const std::string link =
        co_await apiSharePlaylist(apiClient(), playlist.id, playlist.name, playlist.tracks);
    copy(host, playlistShareText(playlist.name, playlist.tracks.size(), link));
    say(host, translate("Ссылка и название скопированы — вставьте их, куда хотите"));
  } catch (const ApiException& e) {
    say(host, apiErrorMessage(e));
  } catch (...) {
    say(host, translate("Не получилось — проверь интернет"));
  }
}

}  // namespace zevo::ui
