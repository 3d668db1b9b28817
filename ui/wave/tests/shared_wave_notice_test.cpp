// The shared wave's "Собираю общую волну…" is taken away before the wave
// plays, and before its failure text shows.
#include <gtest/gtest.h>

#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

class SharedWaveNotice : public WaveStarter {
 protected:
  SharedWaveNotice() {
    signIn();
    builder_.configure([&] {
      WaveBuilder::Deps d;
      d.wave = wave_.get();
      d.player = [this] { return player_; };
      d.wallMs = [this] { return now_; };
      d.notice = [this](const std::string& t, int) { shown_.push_back(t); };
      // What played by the time the notice went.
      d.hideNotice = [this] {
        shown_.push_back("hidden with " + std::to_string(controller_.queue().size()) + " queued");
      };
      return d;
    }());
  }
  std::vector<std::string> shown_;
};

TEST_F(SharedWaveNotice, TheBuildingNoticeGoesBeforeThePlayOrTheFailure) {
  struct Case {
    const char* name;
    Reply taste;
    std::vector<std::string> shown;
  };
  const std::string building = "Собираю общую волну с Анна…";
  const Json seeds = {
      {"seeds", {{{"source", "youtube"}, {"id", "s1"}, {"title", "T"}, {"artist", "A"}}}}};
  // The failures first: the queue stays empty until the last case plays.
  const Case cases[] = {
      {"nothing to build from",
       Reply::json(R"({"seeds":[]})"),
       {building, "hidden with 0 queued",
        "Пока не из чего собрать: лайкните друг другу пару треков"}},
      {"the taste request fails",
       Reply::status_only(500),
       {building, "hidden with 0 queued", "Не получилось — проверь интернет"}},
      {"it plays", Reply::json(seeds.dump()), {building, "hidden with 0 queued"}},
  };
  core_.related["youtube:s1"] = {waveTrack("x0"), waveTrack("x1")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    fake_.answer("GET", "/api/u/anna/taste", c.taste);
    await(builder_.startSharedWave("anna", "Анна"));
    EXPECT_EQ(shown_, c.shown);
  }
  EXPECT_EQ(controller_.queue().size(), 2u) << "the wave did not play";
}

}  // namespace
}  // namespace zevo::ui::testing
