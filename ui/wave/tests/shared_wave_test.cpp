// The shared wave: the friend's taste seeds with the user's favourites,
// their related tracks interleaved without what either side has, and the
// starter's notices.
#include <gtest/gtest.h>

#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

// Makes ids such as "m0" and "m1", so a test can see from which seed's list a track came and at
// which position.
std::vector<Track> related(const std::string& prefix, int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) out.push_back(waveTrack(prefix + std::to_string(i)));
  return out;
}

// Builds a taste answer. The plain string at the end must be skipped by the reader, so even
// seeds({}) sends a list that is not empty but holds no usable seed.
Json seeds(const std::vector<std::string>& ids) {
  Json list = Json::array();
  for (const auto& id : ids)
    list.push_back({{"source", "youtube"}, {"id", id}, {"title", "T " + id}, {"artist", "A"}});
  list.push_back("not an object");
  return Json{{"seeds", list}};
}

// Signs in first, because without a session the friend's seeds are refused before any request is
// made.
class SharedWaveTest : public WaveStarter {
 protected:
  SharedWaveTest() {
    signIn();
    builder_.configure([&] {
      WaveBuilder::Deps d;
      d.wave = wave_.get();
      d.player = [this] { return player_; };
      d.wallMs = [this] { return now_; };
      // Keeps only the texts shown; no hideNotice is set, so hiding leaves no trace in this list.
      d.notice = [this](const std::string& t, int) { notices_.push_back(t); };
      return d;
    }());
  }
  // The seeds in the order their related lists were asked for.
  std::vector<std::string> seedOrder() const {
    std::vector<std::string> out;
    for (const auto& c : core_.calls)
      if (c.rfind("related youtube:", 0) == 0) out.push_back(c.substr(16));
    return out;
  }
  std::vector<std::string> notices_;
};

// Each seed's list names the other seed, so both must be filtered out. There are no favourites
// here, which shows that one side is enough.
TEST_F(SharedWaveTest, FriendSeedsAloneBuildItAndNoSeedOrFavouriteComesBack) {
  fake_.answer("GET", "/api/u/anna/taste", Reply::json(seeds({"f1", "f2"}).dump()));
  core_.related["youtube:f1"] = {waveTrack("f2"), waveTrack("a"), waveTrack("b")};
  core_.related["youtube:f2"] = {waveTrack("f1"), waveTrack("c")};
  const std::vector<Track> got = await(builder_.sharedWaveTracks("anna"));
  std::vector<std::string> ids;
  for (const auto& t : got) ids.push_back(t.id);
  // The seeds are shuffled, so the order of the tracks differs between runs and only the set is
  // checked.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
  const auto asked = fake_.requests_to("GET", "/api/u/anna/taste");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer tok");
}

TEST_F(SharedWaveTest, RelatedListsAreTakenRoundRobinInSeedOrder) {
  // One favourite and two friend seeds give lists of 3, 0 and 5 tracks,
  // whichever order the shuffles put them in.
  core_.favourites = {waveTrack("mine")};
  fake_.answer("GET", "/api/u/anna/taste", Reply::json(seeds({"s1", "s2"}).dump()));
  // Unequal lengths, with an empty list among them, show that an exhausted list is skipped without
  // ending the round.
  const std::map<std::string, int> lengths{{"mine", 3}, {"s1", 0}, {"s2", 5}};
  for (const auto& [id, n] : lengths) core_.related["youtube:" + id] = related(id + "-", n);
  const std::vector<Track> got = await(builder_.sharedWaveTracks("anna"));
  // The shuffle cannot be predicted, so the order it gave is read from the recorded calls and the
  // expected result is built from that.
  const std::vector<std::string> order = seedOrder();
  ASSERT_EQ(order.size(), 3u);
  // Certain despite the shuffle: there is only one favourite, and the user's side is taken first
  // in each round.
  EXPECT_EQ(order[0], "mine");  // the user's seed leads
  std::vector<std::string> expected;
  // Works out to mine-0, s2-0, mine-1, s2-1, mine-2, s2-2, s2-3, s2-4, wherever the empty s1
  // stands.
  for (int at = 0; at < 5; ++at)
    for (const auto& seed : order)
      if (at < lengths.at(seed)) expected.push_back(seed + "-" + std::to_string(at));
  std::vector<std::string> ids;
  for (const auto& t : got) ids.push_back(t.id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.back(), "s2-4");
}

TEST_F(SharedWaveTest, TheStarterPlaysItOrSaysWhyNot) {
  struct Case {
    const char* name;
    Reply taste;
    std::vector<Track> favourites;
    std::vector<std::string> notices;
    bool plays;
  };
  const std::string building = "Собираю общую волну с Анна…";
  const Case cases[] = {
      {"seeds on both sides",
       Reply::json(seeds({"s1"}).dump()),
       {waveTrack("mine")},
       {building},
       true},
      {"no seed on either side",
       Reply::json(seeds({}).dump()),
       {},
       {building, "Пока не из чего собрать: лайкните друг другу пару треков"},
       false},
      {"the taste request fails",
       Reply::status_only(500),
       {waveTrack("mine")},
       {building, "Не получилось — проверь интернет"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices_.clear();
    await(controller_.stop());
    // Set anew for each case, so the favourite of one case does not become a seed in the next.
    core_.favourites = c.favourites;
    core_.related["youtube:mine"] = related("m", 2);
    core_.related["youtube:s1"] = related("x", 2);
    // The colon of "id:42" must arrive escaped, or the request would not match this answer.
    fake_.answer("GET", "/api/u/id%3A42/taste", c.taste);
    // An earlier case may have left tracks in the queue, so a failure is checked against this size
    // and not against zero.
    const std::size_t before = controller_.queue().size();
    await(builder_.startSharedWave("id:42", "Анна"));
    EXPECT_EQ(notices_, c.notices);
    if (c.plays) {
      // Two tracks related to each of the two seeds, with no overlap: 2 + 2 = 4.
      EXPECT_EQ(controller_.queue().size(), 4u);
      EXPECT_FALSE(controller_.waveMode());
    } else {
      EXPECT_EQ(controller_.queue().size(), before);
    }
  }
}

TEST_F(SharedWaveTest, TheHandleStaysOnePathSegment) {
  // The client sends the escaped dots as plain ones (they are unreserved);
  // with "/" and "?" escaped it all stays one segment and no query.
  fake_.answer("GET", "/api/u/..%2Fadmin%3Fx%3D1/taste", Reply::json(seeds({}).dump()));
  // The answer holds no usable seed and there are no favourites, so the build ends here, after the
  // one request checked below.
  EXPECT_THROW(await(builder_.sharedWaveTracks("../admin?x=1")), NothingToBuild);
  std::vector<std::string> asked;
  for (const auto& r : fake_.requests()) asked.push_back(r.target);
  // Comparing the whole list of targets also shows that the handle led to no second request.
  EXPECT_EQ(asked, std::vector<std::string>{"/api/u/..%2Fadmin%3Fx%3D1/taste"});
}

}  // namespace
}  // namespace zevo::ui::testing
