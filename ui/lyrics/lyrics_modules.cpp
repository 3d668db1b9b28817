/*
 * Connects the lyrics chain to the running program: nativeLyricsCore builds the set of functions
 * the chain calls, and installLyricsModules installs it, gives the search page its lyric-line
 * search and registers the cache reset. The functions only forward to the native core, the service
 * client or the session, so the order of sources and the handling of failures stay with the chain.
 */
#include "ui/lyrics/lyrics_modules.h"

#include "toolkit/async/blocking.h"
#include "toolkit/plugins/regular_file.h"
#include "ui/base/app_ports.h"
#include "ui/base/native/core_api.h"
#include "ui/catalogue/albums/track_conversion.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/lyrics/lyric_line_search.h"
#include "ui/lyrics/lyrics_service.h"
#include "ui/lyrics/lyrics_sources.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"

namespace zevo::ui {

LyricsCore nativeLyricsCore() {
  LyricsCore c;
  // The coroutine lambdas here capture nothing and take their arguments by value, so a suspended
  // task depends on its own frame and not on the lambda object.
  c.lookup = [](std::string title, std::string artist,
                double duration) -> kit::Task<std::optional<core::Lyrics>> {
    co_return co_await native::lyricsLookup(std::move(title), std::move(artist), duration);
  };
  c.importedTracks = []() -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::importedTracks();
  };
  c.readFile = [](std::string path, std::size_t maxBytes) -> kit::Task<std::optional<std::string>> {
    // The job owns copies of the path and the limit, as it runs away from this coroutine's thread.
    auto load = [path, maxBytes] { return kit::read_regular_file(path, maxBytes); };
    co_return co_await kit::run_blocking(std::move(load));
  };
  c.getSetting = [](std::string key) -> kit::Task<std::optional<std::string>> {
    co_return co_await native::getSetting(std::move(key));
  };
  c.setSetting = [](std::string key, std::string value) -> kit::Task<void> {
    co_await native::setSetting(std::move(key), std::move(value));
  };
  c.providers = [](core::Track track, int variant, OptLyrics current, bool refresh) {
    return fetchLyricsFromProviders(std::move(track), variant, std::move(current), refresh);
  };
  c.service = [](core::Track track, int variant, bool refresh) {
    return fetchServiceLyrics(apiClient(), std::move(track), variant, refresh);
  };
  // A session that is not set up yet counts as signed out, so the chain passes over the service.
  c.signedIn = [] { return appPorts().session && appPorts().session->hasBearerToken(); };
  c.searchProvider = [](std::string provider,
                        std::string query) -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::searchProvider(std::move(provider), std::move(query));
  };
  c.serviceGet = [](std::string path) -> kit::Task<nlohmann::json> {
    co_return co_await apiClient().get(std::move(path));
  };
  c.trackFromJson = [](nlohmann::json map) -> kit::Task<std::optional<core::Track>> {
    // Both objects are made at the first conversion and kept for the life of the process; the
    // conversion is built on the catalogue, so the catalogue has to come first.
    static NativeCatalogue* native = new NativeCatalogue();
    static TrackConversion* conversion = new TrackConversion(*native);
    co_return co_await conversion->trackFromJson(std::move(map));
  };
  return c;
}

void installLyricsModules() {
  configureLyrics(nativeLyricsCore());
  // The search page's song by a remembered line.
  pageSources().lyricLine = [](std::string query) -> kit::Task<LyricHit> {
    co_return co_await lyricLineSearches(query);
  };
  // Run with the other user state resets, so one user's cached answers do not carry over to the
  // next.
  addUserStateReset([]() -> kit::Task<void> {
    resetLyricsCaches();
    co_return;
  });
}

}  // namespace zevo::ui
