// Service and catalogue track entries made playable through the native
// core: entries without a source or id ask nothing, the durations and
// artwork each side gives, a wrong-typed key, and never more than 8
// native calls at once however long the list.
#include <gtest/gtest.h>

#include "ui/catalogue/albums/tests/resolver_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

class TrackConversionTest : public test::ResolverTest {
 protected:
  // The converter that the search owns, built on native_, so the counters of the fake core see its
  // calls.
  TrackConversion& conversion() { return search_.conversion(); }
};

TEST_F(TrackConversionTest, ServiceEntries) {
  struct Case {
    const char* name;
    const char* map;
    // None expects no track at all, while 0 expects a track whose duration nobody knows.
    std::optional<double> duration;  // none: no track
  };
  // The fake core reports 245 s for this one id, so the "known" case can tell the core's answer
  // from the map's 200.
  native_.durations["known"] = 245;
  const Case cases[] = {
      {"no source", R"({"id":"a1","title":"T","duration_sec":200})", std::nullopt},
      {"empty id", R"({"source":"youtube","id":"","title":"T"})", std::nullopt},
      {"null source", R"({"source":null,"id":"a1"})", std::nullopt},
      {"the map's duration when the core knows none",
       R"({"source":"youtube","id":"a1","title":"T","duration_sec":200})", 200},
      {"the core's own duration", R"({"source":"youtube","id":"known","duration_sec":200})", 245},
      {"no duration anywhere", R"({"source":"soundcloud","id":"a2","title":"T"})", 0},
  };
  for (const Case& c : cases) {
    // The counter runs on across the cases, so each case compares with its own starting value.
    const int calls = native_.linkCalls;
    auto t = await(conversion().trackFromJson(Json::parse(c.map)));
    EXPECT_EQ(t.has_value(), c.duration.has_value()) << c.name;
    if (t && c.duration) {
      EXPECT_EQ(t->duration_sec, *c.duration) << c.name;
    }
    // Entries without a source or id must return before the gate and the native call are reached.
    if (!c.duration) {
      EXPECT_EQ(native_.linkCalls, calls) << c.name << ": no native call";
    }
  }
}

TEST_F(TrackConversionTest, AWrongTypedKeyFailsTheEntry) {
  // A single conversion lets the exception out. The list conversion below catches it per entry, so
  // the bad first entry does not cost the good second one.
  EXPECT_THROW(
      await(conversion().trackFromJson(Json::parse(R"({"source":"youtube","id":"a1","title":7})"))),
      std::invalid_argument);
  auto listed = await(conversion().tracksFromJson(
      {Json::parse(R"({"source":"youtube","id":"a1","title":7})"),
       Json::parse(R"({"source":"youtube","id":"a2","title":"Fine"})")}));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_FALSE(listed[0]) << "a wrong-typed entry is none in its slot";
  EXPECT_TRUE(listed[1]);
}

TEST_F(TrackConversionTest, PlayableTrackFromPrefersTheCoresDurationAndArtwork) {
  native_.durations["known"] = 245;
  // First the source is empty, then the id; neither may reach the core, which the zero call count
  // confirms.
  EXPECT_FALSE(await(conversion().playableTrackFrom("A", std::nullopt, "a1", "", "T", 10)));
  EXPECT_FALSE(await(conversion().playableTrackFrom("A", std::nullopt, "", "youtube", "T", 10)));
  EXPECT_EQ(native_.linkCalls, 0);
  // The core's 245 s wins over the caller's 10 s, and the caller's artwork ends up on the track.
  auto own = await(conversion().playableTrackFrom("A", "https://i.ytimg.com/vi/a/hqdefault.jpg",
                                                  "known", "youtube", "T", 10));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->duration_sec, 245);
  EXPECT_EQ(own->artwork, "https://i.ytimg.com/vi/a/hqdefault.jpg");
  // The core has no duration for b1, so the caller's 10 s is kept.
  auto given = await(conversion().playableTrackFrom("A", std::nullopt, "b1", "youtube", "T", 10));
  ASSERT_TRUE(given);
  EXPECT_EQ(given->duration_sec, 10);
  // An id the core rejects gives none instead of an exception.
  native_.invalid.insert("gone");
  EXPECT_FALSE(await(conversion().playableTrackFrom("A", std::nullopt, "gone", "youtube", "T", 1)));
}

TEST_F(TrackConversionTest, AtMostEightNativeCallsAtOnce) {
  // The delay keeps calls overlapping; with instant answers the gate might never fill and the
  // limit would go untested.
  native_.linkDelay = 100ms;
  std::vector<Json> maps;
  for (int i = 0; i < 30; ++i)
    maps.push_back(Json{{"source", "youtube"}, {"id", "v" + std::to_string(i)}, {"title", "T"}});
  auto pending = kit::start(conversion().tracksFromJson(std::move(maps)));
  // await does not move virtual time, so the delayed calls must finish here. Thirty entries go
  // through in rounds of 8, 8, 8 and 6, about 400 ms, and six steps allow 600 ms.
  for (int step = 0; step < 6 && !pending.ready(); ++step) advance(100ms);
  auto tracks = await(std::move(pending));
  EXPECT_EQ(tracks.size(), 30u);
  EXPECT_EQ(native_.linkCalls, 30);
  // Equality checks both sides: the limit is not exceeded, and the calls really do run in parallel
  // up to it.
  EXPECT_EQ(native_.maxLinksRunning, kMaxNativeConversions);
  EXPECT_EQ(tracks[29]->id, "v29") << "each answer stays in its slot";
}

}  // namespace
}  // namespace zevo::ui
