/*
 * Installs an OfflineStore as the process-wide instance, with native calls that are coroutines
 * over the maps, sets and flags of the fixture. A test sets those members, starts an action on the
 * store and then reads back the counters, messages, job values and files. Time is virtual and the
 * main context is drained by settle(), so started work moves on when a test calls settle() or a
 * helper built on it, such as advance(), release() or run().
 */
#pragma once
// A store on fake native calls over a private data folder and HOME: the
// downloads land as real files in the offline folder (the core's names),
// each one optionally held until the test lets it go, or failing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "ui/base/i18n/translate.h"
#include "ui/downloads/action_scope.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"
#include "ui/downloads/offline_store.h"

namespace zevo::ui::testing {

// remote("7") gives the title "Song 7". The default title is built from t.id, as `id` has already
// been moved from.
inline core::Track remote(std::string id, std::string title = "", std::string artist = "Artist") {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = title.empty() ? "Song " + t.id : std::move(title);
  t.artist = std::move(artist);
  t.duration_sec = 200;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture()
      : home_("HOME", (dir_.path() / "home").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "data").string()),
        override_(clock_) {
    std::filesystem::create_directories(dir_.path() / "home");
    i18n::uiLanguage().set("ru");
    actionScopeHooks().show = [this](const std::string& t) { messages.push_back(t); };
    actionScopeHooks().confirm = [this](std::string, std::string) -> kit::Task<bool> {
      co_return answer;
    };
    auto s = std::make_unique<OfflineStore>(fakeNative());
    store = s.get();
    store->fetchOembed = [](std::string) -> kit::Task<std::optional<std::string>> {
      co_return std::nullopt;
    };
    OfflineStore::resetInstance(std::move(s));
    jobSub_ = store->job().listen([this] { jobs.push_back(store->job().value()); });
  }
  // The job listener and the hooks capture `this`, so they go before the members they write to;
  // the store, whose fakes capture it too, is reset last.
  ~StoreFixture() override {
    jobSub_.cancel();
    actionScopeHooks() = {};
    OfflineStore::resetInstance();
  }

  OfflineNative fakeNative() {
    OfflineNative n;
    n.downloadTrack = [this](std::string source, std::string id) -> kit::Task<void> {
      // Counts attempts, so held and failing downloads are included.
      ++downloads[id];
      if (held.contains(id)) {
        kit::Completer<void> gate;
        // The map's copy shares its state with the completer awaited here, so release() resumes
        // this download through it.
        gates[id] = gate;
        co_await gate.future();
      }
      // Checked after the gate: an id added to `failing` while its download is held fails on
      // release.
      if (failing.contains(id)) throw std::runtime_error("network unreachable");
      writeAudio(source, id, "ID3 downloaded " + id);
    };
    n.rememberDownload = [this](core::Track t) -> kit::Task<void> {
      listing[t.key()] = t;
      co_return;
    };
    n.downloadsIndex = [this]() -> kit::Task<std::string> {
      if (listingFails) throw std::runtime_error("listing failed");
      // Copied before the wait, so a held read returns the listing as it was at its start, without
      // tracks remembered meanwhile. A read that throws or still waits is not in listingReads.
      const auto snapshot = listing;
      if (holdListing) {
        kit::Completer<void> gate;
        listingGates.push_back(gate);
        co_await gate.future();
      }
      // One line per track with six fields split by 0x1F; without artwork the fifth is empty.
      std::string out;
      for (const auto& [k, t] : snapshot)
        out += t.source + "\x1f" + t.id + "\x1f" + t.title + "\x1f" + t.artist + "\x1f" +
               t.artwork.value_or("") + "\x1f" + std::to_string(t.duration_sec) + "\n";
      ++listingReads;
      co_return out;
    };
    n.favoriteTracks = [this]() -> kit::Task<std::vector<core::Track>> { co_return favourites; };
    n.myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> {
      co_return std::vector<core::Playlist>{};
    };
    n.getSetting = [this](std::string k) -> kit::Task<std::optional<std::string>> {
      if (auto it = settings.find(k); it != settings.end()) co_return it->second;
      co_return std::nullopt;
    };
    n.setSetting = [this](std::string k, std::string v) -> kit::Task<void> {
      settings[k] = v;
      // Emptying this setting drops the listing too; another value leaves it alone.
      if (k == "app_downloads_v1" && v.empty()) listing.clear();
      co_return;
    };
    n.trackFromLink = [](std::string s, std::string id, std::string t, std::string a,
                         std::optional<std::string> art) -> kit::Task<core::Track> {
      co_return core::Track{s, id, t, a, art, 0, "http://127.0.0.1:9/stream/" + id};
    };
    // The error code makes a file that is already gone no failure. The listing keeps its line
    // until forgetDownload.
    n.removeDownloadFile = [this](std::string s, std::string id) -> kit::Task<void> {
      std::error_code ec;
      std::filesystem::remove(offlineFolder() / (offlineFileKey(s, id) + ".audio"), ec);
      co_return;
    };
    n.forgetDownload = [this](std::string s, std::string id) -> kit::Task<void> {
      listing.erase(s + ":" + id);
      co_return;
    };
    n.searchProvider = [](std::string, std::string) -> kit::Task<std::vector<core::Track>> {
      co_return std::vector<core::Track>{};
    };
    n.downloadsStats = [this]() -> kit::Task<core::FileTotals> {
      ++statsReads;
      co_return stats;
    };
    n.audioCacheStats = [this]() -> kit::Task<core::FileTotals> {
      ++cacheStatsReads;
      co_return cacheStats;
    };
    n.clearDownloads = [this]() -> kit::Task<void> {
      std::error_code ec;
      for (auto& e : std::filesystem::directory_iterator(offlineFolder(), ec))
        if (e.path().extension() == ".audio") std::filesystem::remove(e.path(), ec);
      co_return;
    };
    n.isDownloaded = [this](std::string s, std::string id) -> kit::Task<bool> {
      co_return offlineAudioFile(s, id).has_value();
    };
    return n;
  }

  void writeAudio(const std::string& source, const std::string& id, const std::string& bytes) {
    std::filesystem::create_directories(offlineFolder());
    zevo::test::write_file(offlineFolder() / (offlineFileKey(source, id) + ".audio"), bytes);
  }
  // Taking the id out of `held` lets later downloads of it pass. The gate leaves the map before it
  // completes, so code it wakes finds no stale entry.
  void release(const std::string& id) {
    held.erase(id);
    if (auto it = gates.find(id); it != gates.end()) {
      auto g = it->second;
      gates.erase(it);
      g.complete();
    }
    settle();
  }
  // holdListing stays as it is, so later reads wait again while it is set.
  void releaseListing() {
    auto gates = std::move(listingGates);
    listingGates.clear();
    for (auto& g : gates) g.complete();
    settle();
  }
  // Each round may post work for the next, so it repeats until the main context had nothing to
  // run; 20 rounds bound work that keeps posting itself.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      clock_.settle();
      if (kit::drain_main_context() == 0) break;
    }
  }
  // Copies run on threads of their own: waits (real time, at most 10 s)
  // for `done`, running the main context meanwhile.
  bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      settle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void advance(std::chrono::milliseconds ms) {
    clock_.advance(ms);
    settle();
  }
  // Pumps until the task is ready, so block_on() below does not wait on work that only settle()
  // can move. On a timeout T{} is returned, so T needs a default constructor. The future is a
  // parameter of the inner coroutine, not a capture, because the lambda is a temporary.
  template <class T>
  T run(kit::Task<T> task) {
    auto f = kit::start(std::move(task));
    waitFor([&] { return f.ready(); });
    if (!f.ready()) {
      ADD_FAILURE() << "the task did not finish";
      return T{};
    }
    return kit::block_on(
        [](kit::Future<T> f) -> kit::Task<T> { co_return co_await std::move(f); }(std::move(f)));
  }
  void run(kit::Task<void> task) {
    auto f = kit::start(std::move(task));
    waitFor([&] { return f.ready(); });
    if (!f.ready()) {
      ADD_FAILURE() << "the task did not finish";
      return;
    }
    kit::block_on(
        [](kit::Future<void> f) -> kit::Task<void> { co_await std::move(f); }(std::move(f)));
  }
  std::filesystem::path musicDir() const { return dir_.path() / "home" / "Music" / "Zevo Music"; }

  // Order matters: the guards and the clock override are built from dir_ and clock_, and members
  // are destroyed in reverse, so the folder outlives the guards.
  zevo::test::TempDir dir_;
  zevo::test::EnvGuard home_, data_;
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  OfflineStore* store = nullptr;
  kit::Subscription jobSub_;

 public:
  std::vector<std::string> messages;
  std::vector<std::optional<OfflineJob>> jobs;
  std::map<std::string, int> downloads;
  // Bare track ids here and in `downloads` and `gates`; `listing` goes by track.key(), source ":"
  // id.
  std::set<std::string> held, failing;
  std::map<std::string, kit::Completer<void>> gates;
  std::map<std::string, core::Track> listing;
  std::vector<core::Track> favourites;
  std::map<std::string, std::string> settings;
  core::FileTotals stats, cacheStats;
  bool listingFails = false, holdListing = false;
  std::vector<kit::Completer<void>> listingGates;
  int listingReads = 0, statsReads = 0, cacheStatsReads = 0;
  bool answer = true;
};

}  // namespace zevo::ui::testing
