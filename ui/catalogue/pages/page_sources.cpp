/*
 * Fills the table of functions through which the catalogue pages reach the native core, the album
 * resolver, the session and the player, and keeps the instance they share. The lambdas capture
 * nothing and look their target up at call time, so a port or controller that appears after
 * start-up is picked up by the next call. Playback goes through an adapter over the quick search's
 * port and the controller, rebuilt when either is replaced. pageSources() builds the table on
 * first use and returns it by reference, so a change made there reaches whoever holds it.
 */
#include "ui/catalogue/pages/page_sources.h"

#include <memory>

#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/native/core_api.h"
#include "ui/base/ui_preferences.h"
#include "ui/catalogue/albums/catalogue_context.h"
#include "ui/common/tracks/favourites.h"
#include "ui/player/player_controller.h"
#include "ui/service/followed_artists/followed_artists.h"
#include "ui/shell/search/listen_history_reader.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui {
namespace {

// The quick search's port of the controller, with the shuffle option of
// the controller itself.
class ControllerPagePlayer final : public CataloguePlayer {
 public:
  // Takes references, so both targets exist when the adapter is made; it keeps plain pointers and
  // owns neither.
  ControllerPagePlayer(QuickSearchPlayer& port, PlayerController& c) : port_(&port), c_(&c) {}
  std::optional<core::Track> currentTrack() const override { return port_->currentTrack(); }
  bool playing() const override { return port_->playing(); }
  kit::Task<void> play() override { return port_->play(); }
  kit::Task<void> pause() override { return port_->pause(); }
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex,
                            bool shuffle) override {
    PlayQueueOptions o;
    // Set only when true: for false the option keeps the default of PlayQueueOptions.
    if (shuffle) o.shuffle = true;
    return c_->playQueue(std::move(tracks), startIndex, std::move(o));
  }
  kit::Subscription onChanged(std::function<void()> fn) override {
    return port_->onChanged(std::move(fn));
  }
  // Compares addresses, not state: the adapter still fits while both objects are the very ones it
  // was made from.
  bool follows(const QuickSearchPlayer* port, const PlayerController* c) const {
    return port_ == port && c_ == c;
  }

 private:
  QuickSearchPlayer* port_;
  PlayerController* c_;
};

CataloguePlayer* processPagePlayer() {
  // Made again only when the process's controller changes.
  static std::unique_ptr<ControllerPagePlayer> port;
  PlayerController* c = playerController();
  QuickSearchPlayer* quick = processQuickSearchPlayer();
  if (!c || !quick) return nullptr;
  // Replacing the adapter destroys the former one, so a pointer returned earlier ends with it. Ask
  // player() again for each action instead of storing its answer.
  if (!port || !port->follows(quick, c)) port = std::make_unique<ControllerPagePlayer>(*quick, *c);
  return port.get();
}

}  // namespace

PageSources nativePageSources() {
  PageSources s;
  s.searchProvider = [](std::string provider, std::string query) {
    return native::searchProvider(std::move(provider), std::move(query));
  };
  s.artistInfo = [](std::string provider, std::string name, std::optional<std::string> id) {
    return native::artistInfo(std::move(provider), std::move(name), std::move(id));
  };
  s.searchHistory = [] { return native::searchHistory(); };
  s.rememberSearchQuery = [](std::string q) { return native::rememberSearchQuery(std::move(q)); };
  s.forgetSearchQuery = [](std::string q) { return native::forgetSearchQuery(std::move(q)); };
  s.favoriteTracks = [] { return native::favoriteTracks(); };
  // The return type is spelled out because a coroutine lambda can't deduce it. An installed loader
  // takes the place of the built-in reader, and its failure isn't retried with that reader.
  s.listenHistory = []() -> kit::Task<std::vector<core::Track>> {
    if (auto& loader = listenHistoryLoader()) co_return co_await loader();
    co_return co_await readListenHistory();
  };
  s.followedArtists = [] { return native::followedArtists(); };
  // Inside the lambda the name means the free function, not the member being assigned, so this
  // doesn't call itself.
  s.toggleFavourite = [](core::Track t) { return toggleFavourite(std::move(t)); };
  s.setArtistFollowed = [](std::optional<std::string> avatar, bool follow, std::string name,
                           std::string provider) {
    return setArtistFollowed(std::move(avatar), follow, std::move(name), std::move(provider));
  };
  s.trackFromLink = [](std::string source, std::string id, std::string title, std::string artist,
                       std::optional<std::string> artwork) {
    return native::trackFromLink(std::move(source), std::move(id), std::move(title),
                                 std::move(artist), std::move(artwork));
  };
  s.myPlaylists = [] { return native::myPlaylists(); };
  s.createPlaylist = [](std::string name) { return native::createPlaylist(std::move(name)); };
  s.addTracksToPlaylist = [](std::string id, std::vector<core::Track> tracks) {
    return native::addTracksToPlaylist(std::move(id), std::move(tracks));
  };
  s.lookupAlbum = [](core::Track t, bool force) {
    return albumResolver().lookup(std::move(t), force);
  };
  s.resolveAlbum = [](ArtistAlbum a, bool force) {
    return albumResolver().resolve(std::move(a), force);
  };
  s.cachedAlbumFor = [](const core::Track& t) { return albumResolver().cachedFor(t); };
  s.cachedAlbum = [](const ArtistAlbum& a) { return albumResolver().cached(a); };
  s.loadArtistAlbums = [](std::string name) {
    return albumResolver().loadArtistAlbums(std::move(name));
  };
  // With no session port the answer is false, the same as for a session without a token.
  s.signedIn = [] {
    const SessionPort* session = appPorts().session;
    return session && session->hasBearerToken();
  };
  s.incognito = [] { return uiPreferences().incognitoMode.value(); };
  s.scheduleSync = [] {
    if (auto& sync = syncRequestHook()) sync();
  };
  s.favouritesChanged = [] { bump(favouritesRevision()); };
  s.libraryChanged = [] { bump(libraryRevision()); };
  // Without a notice port the text is dropped silently, so callers needn't check for one.
  s.notice = [](std::string text) {
    if (NoticePort* n = appPorts().notices) n->showNotice(text, 4);
  };
  s.noticeWithAction = [](std::string text, std::string label, std::function<void()> action) {
    if (NoticePort* n = appPorts().notices)
      n->showNoticeWithAction(text, 4, label, std::move(action));
  };
  s.player = [] { return processPagePlayer(); };
  return s;
}

PageSources& pageSources() {
  // Built once, on the first call. Later calls return the same object, with whatever was assigned
  // to its members since.
  static PageSources sources = nativePageSources();
  return sources;
}

}  // namespace zevo::ui
