// The device's wave search over the favourites a page holds: its seeds
// come from that shared list, so no read copies every favourite again.
#include <gtest/gtest.h>

#include "ui/wave/tests/wave_fixture.h"

namespace zevo::ui::testing {
namespace {

using std::chrono::milliseconds;

class WaveHeldFavourites : public WaveTest {
 protected:
  WaveHeldFavourites() {
    // Two listens seed the search first; one favourite fills it up.
    core_.settings["listen_log_v1"] = R"([
        {"s":"youtube","i":"r2","a":"Two"},
        {"s":"youtube","i":"r1","a":"One"}])";
    for (const char* seed : {"youtube:r1", "youtube:r2"})
      for (int i = 0; i < 20; ++i)
        core_.related[seed].push_back(waveTrack(
            std::string(seed).substr(8) + "-" + std::to_string(i), std::string("A") + seed));
  }
};

// The favourites a page holds seed the search without a read of every one;
// with none held they are read once.
TEST_F(WaveHeldFavourites, FavouritesAPageHoldsSeedTheSearchWithoutReadingThemAgain) {
  const struct {
    const char* what;
    std::optional<std::vector<Track>> held;
    int reads;
    std::string favouriteSeed;
  } cases[] = {
      {"held", std::vector<Track>{waveTrack("h1", "Held")}, 0, "youtube:h1"},
      {"none held", std::nullopt, 1, "youtube:f1"},
      {"an empty list held", std::vector<Track>{}, 1, "youtube:f1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    await(wave_->resetWaveState());  // no candidates cached from the case before
    core_.calls.clear();
    core_.favouriteReads = 0;
    core_.favourites = {waveTrack("f1", "Fav")};
    core_.held = c.held;
    auto got = await(wave_->localWaveCandidates(milliseconds(1300), 100));
    EXPECT_FALSE(got.empty());
    std::set<std::string> asked;
    for (const auto& call : core_.calls)
      if (call.starts_with("related ")) asked.insert(call.substr(8));
    EXPECT_EQ(asked, (std::set<std::string>{"youtube:r1", "youtube:r2", c.favouriteSeed}));
    EXPECT_EQ(core_.favouriteReads, c.reads);
  }
}

}  // namespace
}  // namespace zevo::ui::testing
