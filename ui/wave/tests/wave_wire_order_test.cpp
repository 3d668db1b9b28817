// The wave's request bodies go out with their keys, and those of the
// tracks and feedback items inside, in the order the service reads them,
// checked on the bytes the fake service received.
#include <gtest/gtest.h>

#include "ui/wave/tests/wave_fixture.h"

namespace zevo::ui::testing {
namespace {

using Keys = std::vector<std::string>;

// Compared as a whole list, so a missing, additional or moved key fails the test just as a swapped
// pair does.
const Keys kTrackKeys{"source", "id", "title", "artist", "artwork", "duration_sec"};
// `listened_sec` comes last and is the optional one: an item queued without a listening time goes
// out with the six keys before it.
const Keys kFeedbackKeys{"source", "id", "title", "artist", "outcome", "in_wave", "listened_sec"};

class WaveWireOrder : public WaveTest {
 protected:
  WaveWireOrder() {
    // One past listen gives the plain request its single `recent` entry, and the related track
    // registered under the same "youtube:old" key gives it a candidate to send. The entry's "w" is
    // null, yet the test still expects the `artwork` key in `recent`.
    core_.settings["listen_log_v1"] =
        R"([{"s":"youtube","i":"old","t":"Old","a":"Band","w":null,"d":100,"at":1}])";
    Track related = waveTrack("rel", "Other");
    related.artwork = "https://img/rel.jpg";
    core_.related["youtube:old"] = {related};
    fake_.answer("POST", "/api/music/wave", Reply::json(R"({"tracks":)" + tracksJson({"a"}) + "}"));
    fake_.answer("POST", "/api/music/wave/feedback", Reply::json(R"({"ok":true})"));
  }
  // Parses into OrderedJson because the library's default object type sorts its keys, which would
  // hide the order under test. With no request logged it records a failure and returns a null
  // document instead of calling back() on an empty list.
  OrderedJson lastBody(const std::string& path) {
    const auto sent = fake_.requests_to("POST", path);
    EXPECT_FALSE(sent.empty()) << path;
    return sent.empty() ? OrderedJson() : OrderedJson::parse(sent.back().body);
  }
};

TEST_F(WaveWireOrder, BatchBodiesKeepTheirKeyOrder) {
  signIn();
  WaveOptions everything;
  everything.stateless = true;
  everything.genre = " jazz ";
  everything.era = Json{{"from", 1990}, {"to", 1999}};
  everything.freshOnly = true;
  everything.seed = waveTrack("seed");
  struct Case {
    const char* name;
    WaveOptions options;
    Keys keys;
  };
  // Both bodies share the first seven keys. The plain one then ends with `client_candidates`, the
  // other with its option keys, so the lists also pin that a stateless request carries no
  // candidates. The stateless case has to stay last, as the count after the loop relies on it.
  const Case cases[] = {
      {"plain",
       {},
       {"recent", "heard", "skipped_artists", "feedback", "character", "mood", "duration_filter",
        "client_candidates"}},
      {"every option",
       everything,
       {"recent", "heard", "skipped_artists", "feedback", "character", "mood", "duration_filter",
        "stateless", "genre", "era", "fresh_only", "seed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.clear_log();
    wave_->queueWaveFeedback({"youtube", "f", "T", "Skipper", "skip", true, 4.0});
    (void)await(wave_->fetchWave(c.options));
    const OrderedJson body = lastBody("/api/music/wave");
    EXPECT_EQ(keysOf(body), c.keys);
    ASSERT_EQ(body["recent"].size(), 1u);
    EXPECT_EQ(keysOf(body["recent"][0]), kTrackKeys);
    if (body.contains("seed")) {
      EXPECT_EQ(keysOf(body["seed"]), kTrackKeys);
    }
    // The body is const, and operator[] on a const object must not be given an absent key, hence
    // the contains() test first.
    if (body.contains("client_candidates")) {
      ASSERT_EQ(body["client_candidates"].size(), 1u);
      EXPECT_EQ(keysOf(body["client_candidates"][0]), kTrackKeys);
    }
    if (!body["feedback"].empty()) {
      EXPECT_EQ(keysOf(body["feedback"][0]), kFeedbackKeys);
    }
  }
  // The stateless request left its item queued; the plain one sent it.
  EXPECT_EQ(wave_->pendingFeedback().size(), 1u);
}

TEST_F(WaveWireOrder, FeedbackFlushKeepsTheItemsKeyOrder) {
  signIn();
  wave_->queueWaveFeedback({"youtube", "f", "T", "A", "complete", true, 100.0});
  // The sparse item: no source, id or title and no listening time. The empty texts still go out as
  // keys, while the absent time drops its key instead of sending null.
  wave_->queueWaveFeedback({"", "", "", "Hidden", "ban", false, std::nullopt});
  await(wave_->flushWaveFeedback());
  const OrderedJson body = lastBody("/api/music/wave/feedback");
  EXPECT_EQ(keysOf(body), (Keys{"feedback"}));
  ASSERT_EQ(body["feedback"].size(), 2u);
  EXPECT_EQ(keysOf(body["feedback"][0]), kFeedbackKeys);
  EXPECT_EQ(keysOf(body["feedback"][1]),
            (Keys{"source", "id", "title", "artist", "outcome", "in_wave"}));
  EXPECT_EQ(body["feedback"][1]["artist"], "Hidden");
}

}  // namespace
}  // namespace zevo::ui::testing
