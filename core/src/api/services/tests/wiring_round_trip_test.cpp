// Core services reached through the UI binding and the real
// libzevo_core.so, with scripted SoundCloud and YouTube providers handed to
// the core by the override below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/tests/binding_wait.h"

namespace {

using zevo::test::FakeProvider;

std::shared_ptr<FakeProvider>& soundcloud() {
  static auto* p =
      new std::shared_ptr<FakeProvider>(std::make_shared<FakeProvider>("soundcloud", "SoundCloud"));
  return *p;
}
std::shared_ptr<FakeProvider>& youtube() {
  static auto* p =
      new std::shared_ptr<FakeProvider>(std::make_shared<FakeProvider>("youtube", "YouTube"));
  return *p;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void zevo_core_provider_override(
    zevo::core::ProviderList* out) {
  out->push_back(soundcloud());
  out->push_back(youtube());
}

namespace zevo::ui::native {
namespace {

using ::zevo::ui::native::testing::wait;


std::vector<std::string> keys(const std::vector<Track>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(t.key());
  return out;
}

class CoreWiring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, dir_->path().c_str(), 1);
    setenv("ZEVO_CORE_PATH", (std::string(ZEVO_BIN_DIR) + "/libzevo_core.so").c_str(), 1);
    if (!NativeCore::instance().initialised()) wait(NativeCore::instance().init());
    wait(initApp());
    wait(initLibrary((dir_->path() / "data").string()));
  }
  static zevo::test::TempDir* dir_;
};
zevo::test::TempDir* CoreWiring::dir_ = nullptr;

TEST_F(CoreWiring, RelatedFallbackAsksScoredMatchesOfTheSameSongWithoutTheSeed) {
  auto& sc = *soundcloud();
  auto& yt = *youtube();
  sc.set_related("seed", FakeProvider::tracks("soundcloud", {"a"}));  // too short: the fallback runs
  // The seed itself and an unscored hit come first; the hit has five of its own.
  sc.set_search("band Song", FakeProvider::Tracks{
                                 FakeProvider::track("soundcloud", "seed", "Song", "Band"),
                                 FakeProvider::track("soundcloud", "junk", "Karaoke night", "DJ"),
                                 FakeProvider::track("soundcloud", "m1", "Song", "Band")});
  yt.set_search("band Song",
                FakeProvider::Tracks{FakeProvider::track("youtube", "m2", "Song", "Band")});
  sc.set_related("junk", FakeProvider::tracks("soundcloud", {"j1", "j2", "j3", "j4", "j5"}));
  yt.set_related("m2", FakeProvider::tracks("youtube", {"x"}));
  sc.set_related("m1", FakeProvider::tracks("soundcloud", {"seed", "p", "q", "r", "s", "t"}));
  // The seed was found by a search: the core remembers its title and artist.
  sc.set_search("seed",
                FakeProvider::Tracks{FakeProvider::track("soundcloud", "seed", "Song", "Band")});
  ASSERT_EQ(wait(searchProvider("soundcloud", "seed")).size(), 1u);

  auto got = wait(relatedTracks("soundcloud", "seed"));
  EXPECT_EQ(keys(got), (std::vector<std::string>{"soundcloud:p", "soundcloud:q", "soundcloud:r",
                                                 "soundcloud:s", "soundcloud:t"}));
  EXPECT_EQ(sc.calls("related"), 2);  // the seed and m1: never the seed's copy or the unscored hit
  EXPECT_EQ(yt.calls("related"), 1);  // m2, the best match, asked first
}

TEST_F(CoreWiring, ListenTotalsCountARepeatedArtistOnceWithItsLastCount) {
  // A stats document from another device names A twice.
  wait(syncImport("stats", "3\n3600\nA\t5\nB\t3\nA\t1"));
  EXPECT_EQ(wait(statsSummary()), (ListenTotals{3, 1.0, std::optional<std::string>("B")}));
  EXPECT_EQ(wait(topArtists(5)), (std::vector<ArtistCount>{{"B", 3}, {"A", 1}}));
  EXPECT_EQ(wait(topArtists(1)), (std::vector<ArtistCount>{{"B", 3}}));
  // The next listen rewrites the text with one line per artist.
  wait(recordListen("A", 60));
  EXPECT_EQ(wait(getSetting("app_listens_v1")), std::optional<std::string>("4\n3660\nA\t2\nB\t3"));
}

}  // namespace
}  // namespace zevo::ui::native
