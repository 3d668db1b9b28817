// The capsule's "played lately" counts the listening history as well as the
// listen log: a favourite the history saw yesterday is not offered as
// forgotten, whichever record still holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

// A stored listen of `id` `daysAgo` days before `now` (history and log
// entries share this form).
Json played(const std::string& id, double daysAgo, long long now) {
  return Json{{"s", "youtube"}, {"i", id},
              {"t", "T " + id}, {"a", "A"},
              {"d", 100},       {"at", now - static_cast<long long>(daysAgo * 86'400'000.0)}};
}

TEST_F(WaveBuilderTest, CapsuleLeavesOutWhatTheHistoryOrTheLogPlayedLately) {
  struct Case {
    const char* name;
    std::optional<std::string> history, log;  // none: not stored
    std::vector<std::string> forgotten;
  };
  const long long now = now_;
  auto list = [now](std::initializer_list<std::pair<const char*, double>> listens) {
    Json l = Json::array();
    for (const auto& [id, days] : listens) l.push_back(played(id, days, now));
    return std::optional<std::string>(l.dump());
  };
  const Case cases[] = {
      {"yesterday in the history only",
       list({{"fav", 1}, {"old", 20}}),
       std::nullopt,
       {"old", "rest"}},
      {"the history and the log each hold one", list({{"fav", 1}}), list({{"rest", 3}}), {"old"}},
      {"the log alone", std::nullopt, list({{"fav", 13}}), {"old", "rest"}},
      {"a history that is not a list",
       std::string("{\"broken\":"),
       list({{"rest", 2}}),
       {"fav", "old"}},
  };
  core_.favourites = {waveTrack("fav"), waveTrack("old"), waveTrack("rest")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_.settings.erase("listen_history_v1");
    core_.settings.erase("listen_log_v1");
    if (c.history) core_.settings["listen_history_v1"] = *c.history;
    if (c.log) core_.settings["listen_log_v1"] = *c.log;
    std::vector<std::string> ids;
    for (const auto& t : await(builder_.capsuleTracks())) ids.push_back(t.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.forgotten);
  }
}

}  // namespace
}  // namespace zevo::ui::testing
