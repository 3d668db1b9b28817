// The offline store on the real core through the real bridge, its
// SoundCloud provider on saved answers: a real download lands in the
// offline folder under offlineFileKey with the streamed bytes, the store
// lists and marks it, its listed address plays the offline file with the
// answers server gone, and a removal takes the file and the key away.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/task.h"
#include "toolkit/plugins/app_dirs.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"
#include "ui/downloads/offline_store.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::EnvGuard;

template <class T>
T await(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

TEST(OfflineOnCore, ARealDownloadLandsUnderTheOfflineKeyAndGoesWithItsRemoval) {
  zevo::test::TempDir dir;
  EnvGuard home("HOME", dir.path().string()), data("XDG_DATA_HOME", (dir.path() / "data").string()),
      cache("XDG_CACHE_HOME", (dir.path() / "cache").string()),
      config("XDG_CONFIG_HOME", (dir.path() / "config").string());
  zevo::test::audio::AlsaCapture alsa(dir.path());
  auto server = std::make_unique<zevo::test::TestServer>();
  if (!zevo::test::tools_present({"ffmpeg"})) GTEST_SKIP() << "needs ffmpeg";
  ASSERT_TRUE(test::serveSavedSoundCloud(*server, dir.path()));
  auto providers = test::providersAt(*server);
  i18n::uiLanguage().set("ru");

  auto& core = native::NativeCore::instance();
  ASSERT_NO_THROW(await(core.init()));
  const fs::path support = kit::AppDirs::ensure_private(kit::AppDirs::support());
  await(native::initLibrary(support.string()));
  await(native::setOfflineDir(offlineFolder().string()));
  (void)await(native::startEngine());
  OfflineStore::resetInstance(std::make_unique<OfflineStore>(nativeOfflineCalls()));
  OfflineStore& store = OfflineStore::instance();

  const std::vector<core::Track> hits = await(store.native().searchProvider("soundcloud", "night"));
  ASSERT_FALSE(hits.empty());
  const core::Track night = hits.front();
  ASSERT_EQ(night.title, "Night Drive");
  await(store.downloadCollection(ActionScope::root(), "Mix", "mix", {night}));

  const fs::path file = offlineFolder() / (offlineFileKey(night.source, night.id) + ".audio");
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(zevo::test::read_file(file), zevo::test::read_file(dir.path() / "night.mp3"));
  EXPECT_EQ(offlineAudioFile(night), file);
  EXPECT_TRUE(await(native::isDownloaded(night.source, night.id)));
  EXPECT_TRUE(await(store.downloadedKeys()).contains(night.key()));
  const std::vector<core::Track> listed = await(store.listDownloads());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].title, "Night Drive");
  EXPECT_EQ(listed[0].artist, night.artist);
  // Neither liked nor in a playlist, the download still has the address it
  // plays from: the core rebuilds the provider's own id.
  EXPECT_FALSE(listed[0].url.empty());
  EXPECT_EQ(listed[0].url, night.url);
  // That address plays with the answers server gone: the stream proxy
  // serves the offline file.
  server.reset();
  const double seconds = await(native::winAudioLoad(0, listed[0].url, 0));
  EXPECT_GT(seconds, 1.0);
  await(native::winAudioPlay(0));
  EXPECT_TRUE(zevo::test::audio::wait_until(
      [&] { return await(native::winAudioPoll(0)).position_sec > 0.2; }, std::chrono::seconds(10)));
  await(native::winAudioStop(0));
  // Liked, the library's copy agrees.
  EXPECT_TRUE(await(native::toggleFavorite(night)));
  const std::vector<core::Track> liked = await(store.listDownloads());
  ASSERT_EQ(liked.size(), 1u);
  EXPECT_EQ(liked[0].url, night.url);

  await(store.removeDownloads({night}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(await(native::isDownloaded(night.source, night.id)));
  EXPECT_FALSE(await(store.downloadedKeys()).contains(night.key()));
  OfflineStore::resetInstance();
}

}  // namespace
}  // namespace zevo::ui
