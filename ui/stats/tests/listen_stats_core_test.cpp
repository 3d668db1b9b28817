// The statistics store over the core's own settings store (SQLite through
// the bridge): listens, day seconds, a sync apply and a clear started at
// once all land in the order they were started, and the history reads back
// as tracks the core made playable.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Runs the main context on this thread until done() holds, because the futures complete through
// it. It sleeps half a millisecond only when nothing was dispatched, and gives up with false after
// 20 seconds so that a stuck task fails instead of hanging.
bool pumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (kit::drain_main_context() == 0) g_usleep(500);
  }
  return true;
}

template <class T>
T await(kit::Task<T> task) {
  // Starting the task first lets it progress while the loop pumps; the result is then taken out
  // through the future's own awaiter, since a plain function cannot co_await.
  auto f = kit::start(std::move(task));
  EXPECT_TRUE(pumpUntil([&] { return f.ready(); }));
  typename kit::Future<T>::Awaiter a = std::move(f).operator co_await();
  return a.await_resume();
}

core::Track track(const std::string& id) {
  core::Track t;
  t.source = "youtube";
  t.id = id;
  t.title = "Song " + id;
  t.artist = "Artist";
  t.duration_sec = 100;
  return t;
}

class ListenStatsOnCore : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = new zevo::test::TempDir();
    // Set before the core is initialised, so that paths it derives from these variables fall
    // inside the temporary directory.
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, dir_->path().c_str(), 1);
    auto& core = native::NativeCore::instance();
    // The core is one instance per process, so another suite may already have initialised it.
    if (!core.initialised()) {
      ASSERT_NO_THROW(await(core.init()));
    }
    await(native::initLibrary((dir_->path() / "library").string()));
    // The stream proxy gives the tracks their playable address.
    (void)await(native::startEngine());
  }
  // An absent key gives a null value, and text that does not parse gives a discarded one instead
  // of throwing, so a bad store shows up as a failed expectation.
  static Json stored(const std::string& key) {
    const auto text = await(native::getSetting(key));
    return text ? Json::parse(*text, nullptr, false) : Json();
  }
  static zevo::test::TempDir* dir_;
};
zevo::test::TempDir* ListenStatsOnCore::dir_ = nullptr;

TEST_F(ListenStatsOnCore, EverythingStartedTogetherLandsInOrder) {
  ListenStatsDeps deps;
  deps.settings = &nativeSettings();
  deps.trackFromLink = [](core::Track r) -> kit::Task<core::Track> {
    co_return co_await native::trackFromLink(r.source, r.id, r.title, r.artist, r.artwork);
  };
  ListenStats store(std::move(deps));
  const std::int64_t now = statsNowMs();
  Json doc = Json::object();
  doc["v"] = 1;
  // Dated a minute before the local listens, so it belongs at the front of the log.
  doc["log"] = Json::array({listenEntry(track("remote"), now - 60'000)});
  std::vector<kit::Future<void>> all;
  all.push_back(kit::start(store.applyDocument(doc.dump())));
  for (const char* id : {"nightShift1", "nightShift2"}) {
    all.push_back(kit::start(store.record(track(id))));
    all.push_back(kit::start(store.addListenedSeconds(100)));
  }
  // The clear is queued between the second and third listen: run too early it would leave old
  // entries in the history, run too late it would remove nightShift3.
  all.push_back(kit::start(store.clearListenHistory()));
  all.push_back(kit::start(store.record(track("nightShift3"))));
  all.push_back(kit::start(store.addListenedSeconds(100)));
  ASSERT_TRUE(pumpUntil([&] {
    for (auto& f : all)
      if (!f.ready()) return false;
    return true;
  }));
  const Json log = stored(kListenLogKey);
  // The remote listen plus three local ones: clearing the history does not touch the log.
  ASSERT_EQ(log.size(), 4u) << log.dump();
  EXPECT_EQ(log[0]["i"], "remote");
  EXPECT_EQ(log[3]["i"], "nightShift3");
  const Json hist = stored(kListenHistoryKey);
  ASSERT_EQ(hist.size(), 1u) << hist.dump();
  EXPECT_EQ(hist[0]["i"], "nightShift3");
  // Summed over all days rather than read from one key, so a run across midnight still finds 3 ×
  // 100 = 300.
  double seconds = 0;
  const Json buckets = stored(kListenBucketsKey);
  for (const auto& [day, v] : buckets["days"].items()) seconds += v.get<double>();
  EXPECT_DOUBLE_EQ(seconds, 300);
  // The document carries no year figures, so its remote listen adds no play to the three recorded
  // here.
  EXPECT_EQ(stored(kYearStatsKey)[std::to_string(localTimeOf(now).year)]["plays"], 3);

  const auto history = await(store.loadListenHistory());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].track.title, "Song nightShift3");
  EXPECT_FALSE(history[0].track.url.empty()) << "the core makes the track playable";
}

}  // namespace
}  // namespace zevo::ui
