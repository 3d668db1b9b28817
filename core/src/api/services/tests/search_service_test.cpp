// Search, related, charts, artist pages, completions and heatmaps over
// scripted providers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/components/tracks/conversions.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/services/core_services.h"
#include "core/src/api/services/heatmap_shape.h"
#include "tests/support/fake_provider.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using test::FakeProvider;


// Gives each track's "source:id" in the order received, duplicates kept, so comparing two lists
// checks order and count as well as content.
std::vector<std::string> keys(const std::vector<Track>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(t.key());
  return out;
}

// GoogleTest builds a new object for each test, so the three fakes start without scripted answers
// or counted calls. The installed providers, the time limit and the trending clock are set through
// free functions and outlive the object, which is why SetUp puts all three back.
class Services : public ::testing::Test {
 public:
  // Public because the scripts in RelatedFallbacks reach these through a Services reference, which
  // a derived test class could not do with protected members.
  std::shared_ptr<FakeProvider> sc = std::make_shared<FakeProvider>("soundcloud", "SoundCloud");
  std::shared_ptr<FakeProvider> bc = std::make_shared<FakeProvider>("bandcamp", "Bandcamp");
  std::shared_ptr<FakeProvider> yt = std::make_shared<FakeProvider>("youtube", "YouTube");
  void SetUp() override {
    install_providers({sc, bc, yt});
    set_source_time_limit(0ms);
    set_trending_clock(nullptr);
  }
};

TEST_F(Services, SearchJoinsProvidersInOrderAndSearchAllIsSearchProviderAll) {
  sc->set_search("q", FakeProvider::tracks("soundcloud", {"s1", "s2"}));
  bc->set_search("q", FakeProvider::tracks("bandcamp", {"b1"}));
  yt->set_search("q", FakeProvider::tracks("youtube", {"y1"}));
  yt->set_latency("search", 50ms);  // answers last, still comes second
  auto all = api::search_all("q");
  ASSERT_TRUE(all);
  // The joined order is SoundCloud, YouTube, Bandcamp. It follows neither the order of
  // installation (Bandcamp is second there) nor the order of the answers (YouTube is last by 50
  // ms).
  EXPECT_EQ(keys(*all), (std::vector<std::string>{"soundcloud:s1", "soundcloud:s2", "youtube:y1", "bandcamp:b1"}));
  auto same = api::search_provider("all", "q");
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, *all);
  EXPECT_EQ((*all)[0].url, stream_url("soundcloud", "s1"));

  auto one = api::search_provider("youtube", "q");
  ASSERT_TRUE(one);
  EXPECT_EQ(keys(*one), (std::vector<std::string>{"youtube:y1"}));
}

// The two ways a provider can fail are both covered: SoundCloud returns an error, Bandcamp faults
// during the call. Neither spoils the joined answer while another provider has tracks; with no
// tracks at all the search is an error, not an empty list.
TEST_F(Services, FailingProviderAddsNothingAndAnEmptyJoinFails) {
  sc->set_search("q", std::unexpected(ProviderError::network("down")));
  bc->set_fault("search");
  yt->set_search("q", FakeProvider::tracks("youtube", {"y1"}));
  auto all = search_tracks("all", "q");
  ASSERT_TRUE(all);
  EXPECT_EQ(keys(*all), (std::vector<std::string>{"youtube:y1"}));

  auto none = search_tracks("deezer", "q");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "ничего не нашлось");
  // One call to each of the three, the failing ones counted too. The search on "deezer" reached no
  // provider. This must be read before the YouTube search below adds a fourth call.
  EXPECT_EQ(sc->calls("search") + bc->calls("search") + yt->calls("search"), 3);  // only the "all" search
  yt->set_search("q", std::vector<ProviderTrack>{});
  auto empty = search_tracks("youtube", "q");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "ничего не нашлось");
}

// Walks down the steps of a related lookup: the provider's own list if it has five tracks besides
// the seed, then the list of a matching track found by search, then a search for the artist, and
// last whatever the first lookup gave, be it a short list or an error.
TEST_F(Services, RelatedFallbacks) {
  struct Case {
    const char* name;
    // Takes the fixture as an argument and looks up its fakes when called, so it scripts the ones
    // made for its own case.
    std::function<void(Services&)> script;
    std::optional<std::vector<std::string>> want;  // absent: an error
    // Compared only when `want` is absent.
    std::string error;
  };
  std::vector<Case> cases = {
      {"five direct, seed left out",
       [](Services& s) {
         // Six answers, one of them the seed itself, leave exactly the five that make a fallback
         // unnecessary.
         s.sc->set_related("seed", FakeProvider::tracks("soundcloud", {"seed", "a", "b", "c", "d", "e"}));
       },
       std::vector<std::string>{"soundcloud:a", "soundcloud:b", "soundcloud:c", "soundcloud:d",
                                "soundcloud:e"},
       ""},
      {"short direct, a scored match elsewhere has five",
       [](Services& s) {
         // One direct track is too few, so "band Song" is searched. "junk" has five related tracks
         // but neither the title nor the artist of the seed, so it is passed over; m2 matches but
         // has one related track; m1 matches and has five once the seed is dropped. Its list
         // replaces the direct one: "a" is not in the result.
         s.sc->set_related("seed", FakeProvider::tracks("soundcloud", {"a"}));
         // The seed, then an unscored hit that has five related of its own.
         s.sc->set_search("band Song",
                          FakeProvider::Tracks{
                              FakeProvider::track("soundcloud", "seed", "Song", "Band"),
                              FakeProvider::track("soundcloud", "junk", "Other tune", "Someone"),
                              FakeProvider::track("soundcloud", "m1", "Song", "Band")});
         s.yt->set_search("band Song", FakeProvider::Tracks{
                                           FakeProvider::track("youtube", "m2", "Song", "Band")});
         s.sc->set_related("junk", FakeProvider::tracks("soundcloud", {"j1", "j2", "j3", "j4", "j5"}));
         s.yt->set_related("m2", FakeProvider::tracks("youtube", {"x"}));
         s.sc->set_related("m1", FakeProvider::tracks("soundcloud", {"seed", "p", "q", "r", "s", "t"}));
       },
       std::vector<std::string>{"soundcloud:p", "soundcloud:q", "soundcloud:r", "soundcloud:s",
                                "soundcloud:t"},
       ""},
      {"short direct, artist search",
       [](Services& s) {
         s.sc->set_related("seed", std::unexpected(ProviderError::network("down")));
         // A single track is enough from the artist search, and the seed is dropped here as well.
         s.sc->set_search("Band", FakeProvider::tracks("soundcloud", {"seed", "z"}));
       },
       std::vector<std::string>{"soundcloud:z"}, ""},
      {"no fallback gives the short list",
       [](Services& s) {
         s.sc->set_related("seed", FakeProvider::tracks("soundcloud", {"a", "b"}));
       },
       std::vector<std::string>{"soundcloud:a", "soundcloud:b"}, ""},
      {"no fallback gives the error",
       [](Services& s) {
         s.sc->set_related("seed", std::unexpected(ProviderError::not_found("SoundCloud: gone")));
       },
       std::nullopt, "not found: SoundCloud: gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Called again by hand to reset the limit and the clock between cases. It installs the
    // previous case's fakes, so the new ones have to be installed after it.
    SetUp();
    // New fakes for each case, or old scripts would answer: the "Band" search of the third case
    // would give the fourth a fallback it must not have.
    sc = std::make_shared<FakeProvider>("soundcloud");
    bc = std::make_shared<FakeProvider>("bandcamp");
    yt = std::make_shared<FakeProvider>("youtube");
    install_providers({sc, bc, yt});
    // The seed is remembered with title "Song" by "Band" (results that name it overwrite that).
    normalize_track({"soundcloud", "seed", "Song", "Band", std::nullopt, std::nullopt});
    c.script(*this);
    // The call passes just a source and an id; the words for the fallback searches come from the
    // title and artist remembered above.
    auto got = api::related_tracks("soundcloud", "seed");
    if (c.want) {
      ASSERT_TRUE(got) << got.error().display();
      EXPECT_EQ(keys(*got), *c.want);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().display(), c.error);
    }
  }
}

TEST_F(Services, RelatedOnOtherSourcesAndTheTimeLimit) {
  auto bandcamp = related_from_providers("bandcamp", "x");
  ASSERT_FALSE(bandcamp);
  EXPECT_EQ(bandcamp.error().display(), "no related on bandcamp");

  set_source_time_limit(50ms);
  // Five tracks would do without any fallback, so the failure below can come only from the 400 ms
  // answer overrunning the 50 ms limit.
  yt->set_related("slow", FakeProvider::tracks("youtube", {"a", "b", "c", "d", "e"}));
  yt->set_latency("related", 400ms);
  auto slow = api::related_tracks("youtube", "slow");  // nothing remembered: the lookup's error
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().display(), "source timed out");
}

TEST(TrendingWords, RotateEveryTenMinutes) {
  using W = std::array<std::string_view, 4>;
  EXPECT_EQ(trending_words(0), (W{"hip hop", "house", "techno", "edm"}));
  // Second 599 still belongs to the first ten minutes and 600 starts the next four words. Two
  // hours on, the first four are back, and a time before zero counts as zero.
  EXPECT_EQ(trending_words(599), (W{"hip hop", "house", "techno", "edm"}));
  EXPECT_EQ(trending_words(600), (W{"r&b", "lofi", "indie", "phonk"}));
  EXPECT_EQ(trending_words(1200), (W{"dance hits", "pop hits", "drill", "rap"}));
  EXPECT_EQ(trending_words(600 * 12), trending_words(0));
  EXPECT_EQ(trending_words(-5), trending_words(0));
}

TEST_F(Services, TrendingChartsOrInterleavedGenreSearches) {
  std::vector<std::string> ten;
  for (int i = 0; i < 10; ++i) ten.push_back("c" + std::to_string(i));
  sc->set_charts(FakeProvider::tracks("soundcloud", ten));
  auto charts = api::trending_tracks();
  ASSERT_TRUE(charts);
  // Ten chart tracks are enough by themselves, so no genre is searched; the two charts scripted
  // below are not.
  EXPECT_EQ(charts->size(), 10u);
  EXPECT_EQ(sc->calls("search"), 0);

  set_trending_clock([] { return std::optional<int64_t>(600); });  // r&b, lofi, indie, phonk
  sc->set_charts(FakeProvider::tracks("soundcloud", {"c1", "c2"}));
  sc->set_search("r&b", FakeProvider::tracks("soundcloud", {"r1", "c1", "r2"}));
  sc->set_search("lofi", FakeProvider::tracks("soundcloud", {"l1"}));
  sc->set_search("indie", std::unexpected(ProviderError::network("down")));
  sc->set_search("phonk", FakeProvider::tracks("soundcloud", {"p1", "r1", "p2", "p3"}));
  auto mixed = api::trending_tracks();
  ASSERT_TRUE(mixed);
  std::vector<std::string> ids;
  for (const auto& t : *mixed) ids.push_back(t.id);
  // The charts come first, then the genres give one track in turn: r1, l1, p1, then r2, p2 and p3
  // as the shorter lists run out. The c1 found under "r&b" is already a chart and the r1 under
  // "phonk" is already taken, so each appears once. The failed "indie" search just adds nothing.
  EXPECT_EQ(ids, (std::vector<std::string>{"c1", "c2", "r1", "l1", "p1", "r2", "p2", "p3"}));
}

TEST_F(Services, TrendingGivesUpAfterTheLimit) {
  set_source_time_limit(50ms);
  sc->set_charts(FakeProvider::tracks("soundcloud", {"c"}));
  sc->set_latency("charts", 400ms);
  auto got = api::trending_tracks();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().display(), "source timed out");
}

TEST_F(Services, ArtistPagesAndSuggestions) {
  ArtistPage page{"Band", "https://i1.sndcdn.com/a.jpg", "1K", FakeProvider::tracks("soundcloud", {"t1", "t2"})};
  sc->set_artist_page(page);
  auto info = api::artist_info("bandcamp", "Band", std::nullopt);  // any provider but youtube reads SoundCloud
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "Band");
  EXPECT_EQ(info->subtitle, "1K");
  EXPECT_EQ(keys(info->tracks), (std::vector<std::string>{"soundcloud:t1", "soundcloud:t2"}));
  EXPECT_EQ(yt->calls("artist_page"), 0);

  yt->set_artist_page(std::unexpected(ProviderError::not_found("YouTube Music: no artist")));
  auto missing = api::artist_info("youtube", "X", std::string("UC1"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "not found: YouTube Music: no artist");
  // When an artist id is given, the provider is asked by that id and not by the name "X".
  EXPECT_EQ(yt->arguments("artist_page"), (std::vector<std::string>{"UC1"}));

  yt->set_fault("artist_page");
  auto fault = api::artist_info("youtube", "X", std::nullopt);  // an error, not a fault report
  ASSERT_FALSE(fault);
  EXPECT_NE(fault.error().display().find("panicked"), std::string::npos);

  sc->set_suggestions("ab", std::vector<std::string>{"abba", "abc"});
  auto sugg = api::suggestions("ab");
  ASSERT_TRUE(sugg);
  EXPECT_EQ(*sugg, (std::vector<std::string>{"abba", "abc"}));
  sc->set_fault("suggestions");
  EXPECT_FALSE(api::suggestions("ab"));
}

TEST(Conversions, KeepOrderAndCount) {
  EXPECT_TRUE(tracks_from_provider({}).empty());
  std::vector<Track> target{Track{"youtube", "x"}};
  append_tracks_from_provider(target, {});
  EXPECT_EQ(target.size(), 1u);
  append_tracks_from_provider(target, FakeProvider::tracks("youtube", {"a", "b"}));
  EXPECT_EQ(keys(target), (std::vector<std::string>{"youtube:x", "youtube:a", "youtube:b"}));
  // The flag beside each track decides whether the entry carries it as its match; title, artist
  // and duration are filled in either way.
  auto entries = import_entries_from_provider(
      {{FakeProvider::track("soundcloud", "1", "One", "A", 60), true}, {FakeProvider::track("soundcloud", "2", "Two"), false}});
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(entries[0].matched);
  EXPECT_EQ(entries[0].matched->title, entries[0].title);
  EXPECT_EQ(entries[0].duration_sec, 60);
  EXPECT_EQ(entries[1].title, "Two");
  EXPECT_EQ(entries[1].artist, "");
  EXPECT_FALSE(entries[1].matched);
}

TEST_F(Services, HeatmapFromMarkersAndComments) {
  yt->set_heatmap("v", HeatmapData{{{0, 50, 0.25}, {50, 50, 1.0}}, {}});
  auto y = heatmap_task("youtube", "v", 100);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->label, "чаще всего переслушивают на YouTube");
  EXPECT_FLOAT_EQ(y->buckets[0], 0.25f);
  // Over 100 seconds a bucket is one second wide, so the first marker fills buckets 0 to 49 and
  // the second begins exactly at 50.
  EXPECT_FLOAT_EQ(y->buckets[49], 0.25f);
  EXPECT_FLOAT_EQ(y->buckets[50], 1.0f);
  EXPECT_FALSE(heatmap_task("youtube", "none", 100));  // no answer scripted: a failure gives nothing
  yt->set_heatmap("empty", HeatmapData{});
  EXPECT_FALSE(heatmap_task("youtube", "empty", 100));
  EXPECT_FALSE(heatmap_task("bandcamp", "v", 100));

  std::vector<double> eleven(11, 50.0);
  EXPECT_FALSE(heatmap_from_comments(eleven, 100));
  // Twelve comments are the least that give a heatmap, eleven give none. The two odd times added
  // next are ignored, so the peak below is exactly 12.
  std::vector<double> times(12, 50.0);
  times.push_back(100.0);  // at the end: not counted
  times.push_back(-1.0);
  auto s = heatmap_from_comments(times, 100);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->label, "больше всего комментариев на SoundCloud");
  EXPECT_FLOAT_EQ(s->buckets[50], 12.0f);
  // Each comment spreads to its neighbours by exp(-d*d/8) for a distance of d buckets: 0.8825 at
  // 1, 0.0439 at 5, and nothing from 6 on. The centre keeps the plain count, as the weights are
  // not scaled to add up to one.
  EXPECT_FLOAT_EQ(s->buckets[51], 12.0f * 0.8824969f);
  EXPECT_FLOAT_EQ(s->buckets[55], 12.0f * 0.043936934f);
  EXPECT_FLOAT_EQ(s->buckets[56], 0.0f);
}

TEST(HeatmapShape, WindowAndBestMoment) {
  RawHeatmap zeros{std::vector<float>(100, 0.0f), "l"};
  auto z = shape_heatmap(zeros, 200);
  ASSERT_TRUE(z);
  // With all windows equal the earliest allowed start wins, 8% into the track: 16 seconds of 200.
  // The levels stay zero rather than being divided by a zero maximum.
  EXPECT_DOUBLE_EQ(z->best_start_sec, 0.08 * 200);
  EXPECT_EQ(z->levels, std::vector<float>(100, 0.0f));

  RawHeatmap peak{std::vector<float>(100, 1.0f), "l"};
  peak.buckets[90] = 4.0f;
  auto p = shape_heatmap(peak, 3600);  // w = 3
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->levels[90], 1.0f);
  // Levels are divided by the highest bucket: 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(p->levels[0], 0.25f);
  EXPECT_DOUBLE_EQ(p->best_start_sec, 88 / 100.0 * 3600);  // first window holding bucket 90
  // The end is always 30 seconds after the start, here 3168 to 3198, although three buckets of
  // this track span 108 seconds.
  EXPECT_DOUBLE_EQ(p->best_end_sec, p->best_start_sec + 30);

  auto short_track = shape_heatmap(peak, 45.0);  // w = 67: starts 8..33
  ASSERT_TRUE(short_track);
  // A window of 67 buckets reaches bucket 90 from start 24 on (24 + 66 = 90), and the earliest of
  // those is taken: 10.8 seconds.
  EXPECT_DOUBLE_EQ(short_track->best_start_sec, 0.24 * 45.0);
  EXPECT_DOUBLE_EQ(short_track->best_end_sec, 0.24 * 45.0 + 30);
  peak.buckets[90] = 1.0f;
  peak.buckets[33] = 4.0f;  // every window holds it: ties keep the earliest start
  auto late = shape_heatmap(peak, 45.0);
  ASSERT_TRUE(late);
  EXPECT_DOUBLE_EQ(late->best_start_sec, 0.08 * 45.0);

  RawHeatmap nan{std::vector<float>(100, std::nanf("")), "l"};
  nan.buckets[20] = 2.0f;
  auto n = shape_heatmap(nan, 100);
  ASSERT_TRUE(n);
  // NaN buckets do not take part in the maximum, so the one real value is scaled to 1.
  EXPECT_FLOAT_EQ(n->levels[20], 1.0f);
  EXPECT_FALSE(shape_heatmap(RawHeatmap{std::vector<float>(99, 1.0f), "l"}, 100));
}

TEST_F(Services, SongHeatmapNeedsFortyFiveSeconds) {
  sc->set_heatmap("c", HeatmapData{{}, std::vector<double>(20, 10.0)});
  auto none = api::song_heatmap("soundcloud", "c", 44.9);
  ASSERT_TRUE(none);
  // Two layers: the call succeeds, but the optional inside is empty. A track that is too short is
  // turned away before the provider is asked.
  EXPECT_FALSE(*none);
  EXPECT_EQ(sc->calls("heatmap_data"), 0);
  auto some = api::song_heatmap("soundcloud", "c", 45.0);
  ASSERT_TRUE(some);
  ASSERT_TRUE(*some);
  EXPECT_EQ((*some)->levels.size(), 100u);
  EXPECT_EQ((*some)->label, "больше всего комментариев на SoundCloud");
  sc->set_fault("heatmap_data");
  auto fault = api::song_heatmap("soundcloud", "c", 100);
  ASSERT_TRUE(fault);
  // A faulting provider also ends as an empty optional, unlike artist pages and suggestions, where
  // it is an error.
  EXPECT_FALSE(*fault);
}

}  // namespace
}  // namespace zevo::core
