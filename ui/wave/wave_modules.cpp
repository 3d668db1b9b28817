/*
 * Wires the wave service and the wave builder to the rest of the program. The service gets the API
 * client and a set of native calls; the player link, the start-up step, the realtime hooks and the
 * sign-out reset then call back into it. The account-change hooks are filled only when the
 * start-up step runs, just before the preferences are restored.
 */
#include "ui/wave/wave_modules.h"

#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/player/player_services.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_hooks.h"
#include "ui/service/sync/sync_service.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {

// The coroutine lambdas capture nothing and take their arguments by value, so the text lives in
// the coroutine's frame until the native call has answered. heldFavourites is the exception: it
// answers at once, without a task.
WaveCore nativeWaveCore() {
  WaveCore c;
  c.getSetting = [](std::string key) -> kit::Task<std::optional<std::string>> {
    co_return co_await native::getSetting(std::move(key));
  };
  c.setSetting = [](std::string key, std::string value) -> kit::Task<void> {
    co_await native::setSetting(std::move(key), std::move(value));
  };
  c.syncExport = [](std::string kind) -> kit::Task<std::string> {
    co_return co_await native::syncExport(std::move(kind));
  };
  c.makeWave = []() -> kit::Task<std::vector<Track>> { co_return co_await native::makeWave(); };
  c.relatedTracks = [](std::string source, std::string id) -> kit::Task<std::vector<Track>> {
    co_return co_await native::relatedTracks(std::move(source), std::move(id));
  };
  c.favoriteTracks = []() -> kit::Task<std::vector<Track>> {
    co_return co_await native::favoriteTracks();
  };
  c.heldFavourites = [] { return heldFavourites(); };
  c.trackFromLink = [](std::string source, std::string id, std::string title, std::string artist,
                       std::optional<std::string> artwork) -> kit::Task<Track> {
    co_return co_await native::trackFromLink(std::move(source), std::move(id), std::move(title),
                                             std::move(artist), std::move(artwork));
  };
  c.cachedWaveTracks = []() -> kit::Task<std::vector<Track>> {
    co_return co_await native::cachedWaveTracks();
  };
  c.artistTracks = [](std::string provider, std::string name) -> kit::Task<std::vector<Track>> {
    // No artist id is passed, so provider and name alone pick the artist; only the track list of
    // the answer is kept.
    std::optional<std::string> noId;
    native::ArtistInfo info =
        co_await native::artistInfo(std::move(provider), std::move(name), noId);
    co_return std::move(info.tracks);
  };
  c.searchProvider = [](std::string provider, std::string query) -> kit::Task<std::vector<Track>> {
    co_return co_await native::searchProvider(std::move(provider), std::move(query));
  };
  return c;
}

// Leaves player and dropBannedArtists as Deps has them by default; the service tests both before
// calling them.
void installWaveModules(WaveAfterFrame afterFrame) {
  WaveService::Deps deps;
  deps.api = &apiClient();
  deps.core = nativeWaveCore();
  waveService().configure(std::move(deps));
  // The player's wave batches, exclusions and listen feedback.
  NativeWaveLink& link = nativeWaveLink();
  link.fetchWave = [] { return waveService().fetchWave(); };
  link.keepForWave = [](std::vector<Track> tracks) {
    return waveService().withoutExcluded(std::move(tracks));
  };
  link.queueFeedback = [](WaveFeedback feedback) { waveService().queueListenFeedback(feedback); };
  WaveBuilder::Deps builder;
  // The port is looked up on each call, so one set after this point is still found, and with none
  // the notice is dropped.
  builder.notice = [](const std::string& text, int seconds) {
    if (NoticePort* n = appPorts().notices) n->showNotice(text, seconds);
  };
  builder.hideNotice = [] {
    if (NoticePort* n = appPorts().notices) n->hideNotice();
  };
  builder.translate = [](const std::string& text) { return i18n::translate(text); };
  waveBuilder().configure(std::move(builder));
  // afterFrame is copied into the closure because the step runs after this function has returned.
  startupHooks().restoreWavePrefs = [afterFrame] {
    // The account-change wipe reaches the mixes and the wave through the
    // sync service's hooks.
    auto& hooks = syncService().hooks;
    // clearWaveCaches runs before the stored mixes are emptied, resetWaveState
    // after: the revision rises once they are gone.
    hooks.clearWaveCaches = [] { waveBuilder().clearWaveCaches(); };
    // The reset is spawned, not awaited, so the hook does not wait for its settings write. Adding
    // one to the revision gives a new value on each wipe.
    hooks.resetWaveState = [] {
      kit::spawn(waveService().resetWaveState());
      mixesRevision().set(mixesRevision().value() + 1);
    };
    return waveService().restoreWavePrefs(afterFrame);
  };
  // applyWaveState throws on a field of the wrong type, and that must not reach the message's
  // sender. Fields set before the throw keep their new values: a boolean warm is applied even if
  // streak_best then turns out to be text.
  applyWaveStateHook() = [](const nlohmann::json& message) {
    try {
      waveService().applyWaveState(message);
    } catch (...) {
    }
  };
  fetchWaveStateHook() = [] { return waveService().fetchWaveState(); };
  addUserStateReset([] { return waveService().resetWaveState(); });
}

}  // namespace zevo::ui
