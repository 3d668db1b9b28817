// The quick search's real sources: the core's binding, the process-wide
// revision counters and the playback controller.
#include <memory>

#include "toolkit/async/listenable.h"
#include "ui/base/app_revisions.h"
#include "ui/base/native/core_api.h"
#include "ui/common/tracks/favourites.h"
#include "ui/player/player_controller.h"
#include "ui/shell/search/listen_history_reader.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui {
namespace {

// Forwards to a controller it does not own, so the controller must outlive each use of this port.
class ControllerQuickSearchPlayer final : public QuickSearchPlayer {
 public:
  explicit ControllerQuickSearchPlayer(PlayerController& c) : c_(&c) {}
  std::optional<core::Track> currentTrack() const override { return c_->currentTrack(); }
  bool playing() const override { return c_->activePlayerView().playing(); }
  kit::Task<void> play() override { return c_->play(); }
  kit::Task<void> pause() override { return c_->pause(); }
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex) override {
    return c_->playQueue(std::move(tracks), startIndex);
  }
  // The item and the state are separate notifiers, so both listeners share one copy of `fn`. The
  // returned subscription holds the pair and drops them together; one change that touches both
  // notifiers can run `fn` twice.
  kit::Subscription onChanged(std::function<void()> fn) override {
    MediaSession& m = c_->mediaSession();
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    auto subs = std::make_shared<std::vector<kit::Subscription>>();
    subs->push_back(m.item.listen([shared] { (*shared)(); }));
    subs->push_back(m.state.listen([shared] { (*shared)(); }));
    return kit::Subscription([subs] { subs->clear(); });
  }
  PlayerController* controller() const { return c_; }

 private:
  PlayerController* c_;
};

}  // namespace

// Hands out the static slot itself, so installing a loader is a plain assignment to the result.
std::function<kit::Task<std::vector<core::Track>>()>& listenHistoryLoader() {
  static std::function<kit::Task<std::vector<core::Track>>()> loader;
  return loader;
}

std::function<void()>& syncRequestHook() {
  static std::function<void()> hook;
  return hook;
}

QuickSearchSources nativeQuickSearchSources() {
  QuickSearchSources s;
  s.suggestions = [](std::string query) { return native::suggestions(std::move(query)); };
  s.searchProvider = [](std::string provider, std::string query) {
    return native::searchProvider(std::move(provider), std::move(query));
  };
  s.favoriteTracks = [] { return native::favoriteTracks(); };
  // Read when called, so a loader installed after the shell was built counts.
  s.listenHistory = []() -> kit::Task<std::vector<core::Track>> {
    // The reference stays valid across the wait because the slot is static. The lambda captures
    // nothing, so the coroutine does not depend on the lambda object staying alive.
    auto& loader = listenHistoryLoader();
    if (!loader) co_return co_await readListenHistory();
    co_return co_await loader();
  };
  s.toggleFavourite = [](core::Track track) { return toggleFavourite(std::move(track)); };
  s.favouritesChanged = [] {
    // The revision rises whether or not a sync hook is installed, so its listeners learn of the
    // change without a sync service.
    bump(favouritesRevision());
    if (auto& sync = syncRequestHook()) sync();
  };
  return s;
}

QuickSearchPlayer* processQuickSearchPlayer() {
  // Rebuilt only when the process's controller changes (tests install
  // several in turn).
  static std::unique_ptr<ControllerQuickSearchPlayer> port;
  PlayerController* c = playerController();
  if (!c) return nullptr;
  // Replacing the port destroys the previous one, and pointers returned earlier then dangle. Ask
  // for the player at each use, as QuickSearch::player() does, instead of storing the pointer.
  if (!port || port->controller() != c) port = std::make_unique<ControllerQuickSearchPlayer>(*c);
  return port.get();
}

}  // namespace zevo::ui
