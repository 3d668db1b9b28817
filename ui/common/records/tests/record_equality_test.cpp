/*
 * Checks that equality and hashing of the compared records agree. Values built separately from the
 * same data must be equal and hash alike, and a change to a single field must be noticed. Lookups
 * in unordered sets exercise RecordHash and operator== together. Signed zeros and NaN get cases of
 * their own, since there numeric equality and identical bits part ways.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "ui/common/records/lyrics_result.h"
#include "ui/common/records/progress_snapshot.h"
#include "ui/common/records/record_hash.h"

using namespace zevo::ui;
using namespace std::chrono;
namespace core = zevo::core;

namespace {
// Only the duration varies, and each call builds its own strings, so two tracks are equal by
// content and not by shared storage.
core::Track track(double duration) {
  return {"youtube", "abc", "Title", "Artist", std::string("https://i/1.jpg"), duration,
          "http://127.0.0.1:1/s"};
}
}  // namespace

TEST(RecordEquality, SignedZeroEqualAndHashAlike) {
  // The two zeros differ in their sign bit yet compare equal, so hashing the raw bits would break
  // the rule that equal values hash alike.
  core::Track a = track(0.0), b = track(-0.0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashValue(a), hashValue(b));
  // The signs are opposite in both number fields, so each must be normalised for the hashes to
  // agree.
  core::PlayerStatus p{true, false, false, -0.0, 0.0, std::nullopt};
  core::PlayerStatus q{true, false, false, 0.0, -0.0, std::nullopt};
  EXPECT_EQ(p, q);
  EXPECT_EQ(hashValue(p), hashValue(q));
}

TEST(RecordEquality, NanEqualOnlyToTheSameObject) {
  core::Track a = track(std::nan(""));
  core::Track copy = a;
  // Equal by address alone; `a == a` is false with the NaN inside.
  EXPECT_TRUE(sameRecord(a, a));
  EXPECT_FALSE(sameRecord(a, copy));
  // Two separate temporaries, so this one passes through operator==.
  EXPECT_TRUE(sameRecord(track(3), track(3)));
}

TEST(RecordEquality, EveryFieldTakesPart) {
  core::Track base = track(180);
  // Seven copies for the seven fields that track() fills, each changed in one field only.
  std::vector<core::Track> changed(7, base);
  changed[0].source = "soundcloud";
  changed[1].id = "abd";
  changed[2].title = "Other";
  changed[3].artist = "Other";
  changed[4].artwork.reset();
  changed[5].duration_sec = 181;
  changed[6].url = "";
  std::unordered_set<core::Track, RecordHash> set{base};
  for (const auto& t : changed) {
    EXPECT_NE(t, base);
    // Holds even if two hashes collide, as the set then asks operator==. So this shows that the
    // values differ, not that their hashes do.
    EXPECT_EQ(set.count(t), 0u);
  }
  // The counterpart: a track built anew is found only when hash and equality both match.
  EXPECT_EQ(set.count(track(180)), 1u);
}

TEST(RecordEquality, NestedRecordsAndListsHashByValue) {
  core::Playlist a{"p1", "Mix", {track(1), track(2)}};
  core::Playlist b{"p1", "Mix", {track(1), track(2)}};  // built apart
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashValue(a), hashValue(b));
  core::Playlist reordered{"p1", "Mix", {track(2), track(1)}};
  EXPECT_NE(a, reordered);
  // Fields are joined by xor, but list elements in order, so swapping two tracks changes the hash.
  EXPECT_NE(hashValue(a), hashValue(reordered));

  // The entries differ only in whether the optional track is there.
  core::ImportEntry e1{"T", "A", 10, track(10)}, e2{"T", "A", 10, std::nullopt};
  EXPECT_NE(e1, e2);
  EXPECT_EQ(hashValue(e1), hashValue(core::ImportEntry{"T", "A", 10, track(10)}));

  core::Lyrics l1{"plain", {{1.0, "a"}, {2.5, "b"}}, false};
  core::Lyrics l2{"plain", {{1.0, "a"}, {2.5, "b"}}, false};
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(hashValue(l1), hashValue(l2));

  // The signed zero sits inside a list of floats, so it reaches the float overload through the
  // vector one.
  core::TrackHeatmap h1{{0.0f, 0.5f}, 1, 2, ""}, h2{{-0.0f, 0.5f}, 1, 2, ""};
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(hashValue(h1), hashValue(h2));
}

TEST(RecordEquality, ServiceStatusAllFourFields) {
  ServiceStatus a{true, false, "Работы", false};
  EXPECT_EQ(hashValue(a), hashValue(ServiceStatus{true, false, "Работы", false}));
  // Each variant differs from `a` in exactly one field.
  for (ServiceStatus b : {ServiceStatus{false, false, "Работы", false},
                          ServiceStatus{true, true, "Работы", false},
                          ServiceStatus{true, false, "", false},
                          ServiceStatus{true, false, "Работы", true}})
    EXPECT_NE(a, b);
  // Order matters: maintenance and offline swapped differ in hash too.
  EXPECT_NE(hashValue(ServiceStatus{true, false, "", false}),
            hashValue(ServiceStatus{false, true, "", false}));
}

TEST(ProgressSnapshotEquality, WholeSecondsAndQuarterPixel) {
  // Casting to microseconds truncates, but whole seconds such as 11.0 convert exactly, so the step
  // from 10 to 11 is tested where it lies.
  auto snap = [](double pos, double len, bool has, std::optional<double> hover) {
    return ProgressSnapshot{duration_cast<microseconds>(duration<double>(pos)),
                            duration_cast<microseconds>(duration<double>(len)), has, hover};
  };
  // 100.25 is exact in binary, so its distance from 100.0 is precisely 0.25 and tests the strict
  // bound; 100.24 falls just inside.
  struct Case {
    ProgressSnapshot a, b;
    bool equal;
  } cases[] = {
      {snap(10.2, 200, true, {}), snap(10.9, 200, true, {}), true},
      {snap(10.9, 200, true, {}), snap(11.0, 200, true, {}), false},
      {snap(10, 200.1, true, {}), snap(10, 200.8, true, {}), true},
      {snap(10, 200, true, {}), snap(10, 201, true, {}), false},
      {snap(10, 200, true, {}), snap(10, 200, false, {}), false},
      {snap(10, 200, true, 100.0), snap(10, 200, true, 100.24), true},
      {snap(10, 200, true, 100.0), snap(10, 200, true, 100.25), false},
      {snap(10, 200, true, 100.0), snap(10, 200, true, {}), false},
      {snap(10, 200, true, std::nan("")), snap(10, 200, true, std::nan("")), false},
  };
  for (const Case& c : cases) {
    // Compared both ways round, as equality has to be symmetric.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    // Unequal snapshots may share a hash: hovers at 100.0 and 100.25 do, since only the presence
    // of a hover is hashed.
    if (c.equal) {
      EXPECT_EQ(hashValue(c.a), hashValue(c.b));
    }
  }
  // Equal hover positions that round to different pixels still hash alike.
  EXPECT_EQ(snap(1, 2, true, 100.4), snap(1, 2, true, 100.6));
  EXPECT_EQ(hashValue(snap(1, 2, true, 100.4)), hashValue(snap(1, 2, true, 100.6)));
}

TEST(LyricsResultEquality, LinesByValueAndEveryField) {
  // The values follow the declaration order of the members: duration 201.0, source, then
  // speedScaled false and aligned true. Reordering the struct would shift them.
  auto make = [] {
    return LyricsResult{"plain", {{1.0, "a"}, {2.5, "b"}}, false, 201.0, std::string("lrclib"), false, true};
  };
  const LyricsResult a = make(), b = make();  // lines built apart
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashValue(a), hashValue(b));
  // Nine variants for seven fields: the synced lines are changed three ways, by dropping, retiming
  // and reordering.
  std::vector<LyricsResult> changed(9, a);
  changed[0].plain = "other";
  changed[1].synced.pop_back();
  changed[2].synced[1].time_sec = 2.6;
  changed[3].instrumental = true;
  changed[4].duration.reset();
  changed[5].source = "genius";
  changed[6].speedScaled = true;
  changed[7].aligned = false;
  // Assigned directly, so normalizeSyncedLines does not sort them back.
  changed[8].synced = {{2.5, "b"}, {1.0, "a"}};  // order matters
  std::unordered_set<LyricsResult, RecordHash> set{a};
  for (const auto& c : changed) {
    EXPECT_NE(c, a);
    EXPECT_EQ(set.count(c), 0u);
  }
  LyricsResult z = a, nz = a;
  // The zeros sit in an optional, whose hash passes on to the double overload that drops the sign.
  z.duration = 0.0;
  nz.duration = -0.0;
  EXPECT_EQ(z, nz);
  EXPECT_EQ(hashValue(z), hashValue(nz));
  LyricsResult nan = a;
  nan.duration = std::nan("");
  EXPECT_TRUE(sameRecord(nan, nan));
  // The copy lives at another address, so sameRecord falls back to operator==, which the NaN
  // duration fails.
  EXPECT_FALSE(sameRecord(nan, LyricsResult(nan)));
}
