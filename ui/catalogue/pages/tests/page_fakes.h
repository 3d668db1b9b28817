#pragma once
// Fake sources and a headless page root shared by the page tests: every
// call is counted, answers come at once or when the test releases them.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/settings_store.h"
#include "ui/catalogue/pages/page_sources.h"

namespace zevo::ui::testing {

inline core::Track track(std::string source, std::string id, std::string title,
                         std::string artist = "Artist", double duration = 200) {
  core::Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = duration;
  t.url = "http://127.0.0.1:1/stream/" + t.source + "/" + t.id;
  return t;
}

class FakePlayer final : public CataloguePlayer {
 public:
  std::optional<core::Track> current;
  bool isPlaying = false;
  std::vector<std::string> calls;
  std::vector<std::vector<core::Track>> queues;
  std::optional<core::Track> currentTrack() const override { return current; }
  bool playing() const override { return isPlaying; }
  kit::Task<void> play() override {
    calls.push_back("play");
    co_return;
  }
  kit::Task<void> pause() override {
    calls.push_back("pause");
    co_return;
  }
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int start, bool shuffle) override {
    calls.push_back("queue " + std::to_string(start) + (shuffle ? " shuffle" : ""));
    queues.push_back(tracks);
    co_return;
  }
  kit::Subscription onChanged(std::function<void()> fn) override {
    listeners.push_back(std::move(fn));
    return {};
  }
  void changed() {
    for (auto& l : listeners) l();
  }
  std::vector<std::function<void()>> listeners;
};

// Sources that answer from tables; `hold` keys make the answer wait for
// release(key).
struct FakeSources {
  std::map<std::string, std::vector<core::Track>> search;  // "provider|query"
  std::map<std::string, core::ArtistInfo> artists;         // "provider|name"
  std::vector<std::string> history;
  std::vector<core::Track> listened, favourites;
  std::vector<core::FollowedArtist> followed;
  std::vector<core::Playlist> playlists;
  bool signedIn = true, incognito = false, failToggle = false, failForget = false;
  bool diskFull = false;  // the library refuses what is added to a playlist
  std::vector<std::string> calls;
  int favouritesChanged = 0, syncs = 0;
  // The actions the notices offered: label and what it runs.
  std::vector<std::pair<std::string, std::function<void()>>> noticeActions;
  FakePlayer player;
  std::map<std::string, std::deque<kit::Completer<bool>>> held;
  std::set<std::string> hold;
  // Album lookups left unanswered (a page still loading): each has its own
  // answer, which fails as these sources go, so its waiter ends.
  std::vector<kit::Completer<AlbumAnswer>> unansweredAlbums;
  kit::Future<AlbumAnswer> unansweredAlbum() {
    unansweredAlbums.emplace_back();
    return unansweredAlbums.back().future();
  }

  kit::Task<void> gate(std::string key) {
    if (!hold.contains(key)) co_return;
    kit::Completer<bool> c;
    auto f = c.future();
    held[key].push_back(std::move(c));
    co_await std::move(f);
  }
  void release(const std::string& key) {
    auto& q = held[key];
    if (q.empty()) return;
    q.front().complete(true);
    q.pop_front();
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  PageSources sources() {
    PageSources s;
    s.searchProvider = [this](std::string provider,
                              std::string query) -> kit::Task<std::vector<core::Track>> {
      const std::string key = provider + "|" + query;
      calls.push_back("search " + key);
      co_await gate("search " + key);
      auto it = search.find(key);
      if (it == search.end()) throw std::runtime_error("ничего не нашлось");
      co_return it->second;
    };
    s.artistInfo = [this](std::string provider, std::string name,
                          std::optional<std::string> id) -> kit::Task<core::ArtistInfo> {
      const std::string key = provider + "|" + name;
      calls.push_back("artist " + key + (id ? " id=" + *id : ""));
      co_await gate("artist " + key);
      auto it = artists.find(key);
      if (it == artists.end()) throw std::runtime_error("not found: " + name);
      co_return it->second;
    };
    s.searchHistory = [this]() -> kit::Task<std::vector<std::string>> {
      calls.push_back("history");
      co_return history;
    };
    s.rememberSearchQuery = [this](std::string q) -> kit::Task<void> {
      calls.push_back("remember " + q);
      history.insert(history.begin(), q);
      co_return;
    };
    s.forgetSearchQuery = [this](std::string q) -> kit::Task<void> {
      calls.push_back("forget " + q);
      if (failForget && q == "fail") throw std::runtime_error("store");
      std::erase(history, q);
      co_return;
    };
    s.favoriteTracks = [this]() -> kit::Task<std::vector<core::Track>> {
      calls.push_back("favourites");
      co_return favourites;
    };
    s.listenHistory = [this]() -> kit::Task<std::vector<core::Track>> { co_return listened; };
    s.followedArtists = [this]() -> kit::Task<std::vector<core::FollowedArtist>> {
      calls.push_back("followed");
      co_return followed;
    };
    s.toggleFavourite = [this](core::Track t) -> kit::Task<bool> {
      calls.push_back("toggle " + t.key());
      co_await gate("toggle");
      if (failToggle) throw std::runtime_error("library");
      co_return true;
    };
    s.setArtistFollowed = [this](std::optional<std::string>, bool follow, std::string name,
                                 std::string provider) -> kit::Task<void> {
      calls.push_back(std::string(follow ? "follow " : "unfollow ") + provider + "|" + name);
      co_await gate("follow");
      if (failToggle) throw std::runtime_error("follow");
      co_return;
    };
    s.trackFromLink = [](std::string source, std::string id, std::string title, std::string artist,
                         std::optional<std::string>) -> kit::Task<core::Track> {
      co_return track(source, id, title, artist);
    };
    s.myPlaylists = [this]() -> kit::Task<std::vector<core::Playlist>> {
      calls.push_back("playlists");
      co_return playlists;
    };
    s.createPlaylist = [this](std::string name) -> kit::Task<core::Playlist> {
      calls.push_back("create " + name);
      if (failToggle) throw std::runtime_error("create");
      co_return core::Playlist{"new-" + name, name, {}};
    };
    s.addTracksToPlaylist = [this](std::string id, std::vector<core::Track> t) -> kit::Task<void> {
      calls.push_back("add " + id + " " + std::to_string(t.size()));
      if (diskFull) throw native::DiskFullError("database or disk is full");
      co_return;
    };
    s.signedIn = [this] { return signedIn; };
    s.incognito = [this] { return incognito; };
    s.scheduleSync = [this] { ++syncs; };
    s.favouritesChanged = [this] { ++favouritesChanged; };
    s.libraryChanged = [] {};
    s.notice = [this](std::string text) { calls.push_back("notice " + text); };
    s.noticeWithAction = [this](std::string text, std::string label, std::function<void()> run) {
      calls.push_back("notice " + text);
      noticeActions.emplace_back(std::move(label), std::move(run));
    };
    s.player = [this]() -> CataloguePlayer* { return &player; };
    return s;
  }
};

// A page in a root of its own on a virtual clock.
struct PageRoot {
  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  MemorySettings settings;
  DesktopNavState nav{settings};
  kit::UiRoot root;
  kit::Size size{900, 1400};
  std::int64_t now = 1'000'000;

  void show(kit::ViewPtr page) {
    root.setView(kit::colored(kit::Color::fromARGB(0xFF0B0B10), std::move(page)));
    frames();
  }
  // Runs what is ready and draws, a few times, so chained answers settle.
  void frames(int n = 4) {
    for (int i = 0; i < n; ++i) {
      while (kit::drain_main_context() > 0) {
      }
      root.beginFrame(kit::FrameTime(now += 400'000));
      kit::testing::pump(root, size);
    }
  }
  std::vector<std::string> texts() { return kit::testing::textsOf(root); }
  bool shows(const std::string& text) {
    for (const auto& t : texts())
      if (t == text) return true;
    return false;
  }
  // The centre of the first paragraph showing `text` (offsets added up
  // from the root; the page is not scrolled in these tests).
  std::optional<kit::Offset> centreOf(const std::string& text, int nth = 0) {
    std::optional<kit::Offset> found;
    int seen = 0;
    std::function<void(kit::RenderNode*, kit::Offset)> walk = [&](kit::RenderNode* n,
                                                                  kit::Offset at) {
      if (found) return;
      at = {at.x + n->parentData().offset.x, at.y + n->parentData().offset.y};
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n);
          p && p->textLayout().text() == text && seen++ == nth) {
        found = kit::Offset{at.x + n->size().width / 2, at.y + n->size().height / 2};
        return;
      }
      for (auto& c : n->children()) walk(c.get(), at);
    };
    if (root.renderRoot()) walk(root.renderRoot(), {0, 0});
    return found;
  }
  bool tap(const std::string& text, kit::Offset shift = {0, 0}, int nth = 0) {
    auto at = centreOf(text, nth);
    if (!at) return false;
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.hover({at->x + shift.x, at->y + shift.y});
    m.tap({at->x + shift.x, at->y + shift.y});
    frames();
    return true;
  }
  bool showsPart(const std::string& part) {
    for (const auto& t : texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

// A page root on fake sources whose album lookups answer in the order the
// test completes them; `cached` is the resolver's memory.
struct AlbumLookupRoot : PageRoot {
  FakeSources fake;
  PageSources sources = fake.sources();
  std::optional<AlbumInfo> cached;
  std::vector<kit::Completer<AlbumAnswer>> lookups;
  std::vector<bool> forced;

  AlbumLookupRoot() {
    sources.cachedAlbumFor = [this](const core::Track&) { return cached; };
    sources.cachedAlbum = [this](const ArtistAlbum&) { return cached; };
    sources.lookupAlbum = [this](core::Track, bool force) { return ask(force); };
    sources.resolveAlbum = [this](ArtistAlbum, bool force) { return ask(force); };
  }
  void answer(std::size_t i, AlbumAnswer a) {
    lookups[i].complete(std::move(a));
    frames();
  }

 private:
  kit::Future<AlbumAnswer> ask(bool force) {
    forced.push_back(force);
    lookups.emplace_back();
    return lookups.back().future();
  }
};

}  // namespace zevo::ui::testing
