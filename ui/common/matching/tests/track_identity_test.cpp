// Track identity and the candidate score: splits of "Artist - Title"
// uploads, identity keys, the score's constants and the search of a track
// in an album's list.
#include "ui/common/matching/track_identity.h"

#include <gtest/gtest.h>

namespace zevo::ui {
namespace {

// Builds a track from the fields that matter to identity; the others keep their defaults.
Track track(std::string source, std::string id, std::string title, std::string artist = {}) {
  Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  return t;
}

TEST(Identity, SplitsTable) {
  struct Case {
    const char* title;
    const char* artist;
    const char* wantArtist;
    const char* wantTitle;
    bool fromTitle;
  };
  // The left part becomes the artist when it agrees with the channel, or when the channel is empty
  // or looks like noise, as music_uploader_2020 does. A plausible different name such as Tessa
  // Vale keeps the title whole, and descriptions such as Official Video or Live at the Arena are
  // not taken for titles.
  const Case cases[] = {
      {"Nova Fields - Paper Moon", "Nova Fields - Topic", "Nova Fields", "Paper Moon", true},
      {"Song - Official Video", "Uploader", "Uploader", "Song", false},
      {"Song - Live at the Arena", "x", "x", "Song - Live at the Arena", false},
      {"Mara Lind - Evening Light", "Tessa Vale", "Tessa Vale", "Mara Lind - Evening Light", false},
      {"Mara Lind - Evening Light", "music_uploader_2020", "Mara Lind", "Evening Light", true},
      {"Mara Lind — Evening Light (Official Video)", "", "Mara Lind", "Evening Light", true},
  };
  for (const auto& c : cases) {
    const TrackIdentity id = parseTrackIdentity(c.title, c.artist);
    EXPECT_EQ(id.artist, c.wantArtist) << c.title;
    EXPECT_EQ(id.title, c.wantTitle) << c.title;
    EXPECT_EQ(id.artistFromTitle, c.fromTitle) << c.title;
  }
  // The longest left part still accepted as an artist is 80 characters, so 80 and 81 pin both
  // sides of the limit.
  const std::string longLeft(81, 'a');
  EXPECT_FALSE(parseTrackIdentity(longLeft + " - Song", "").artistFromTitle);
  EXPECT_TRUE(parseTrackIdentity(std::string(80, 'a') + " - Song", "").artistFromTitle);
  const TrackIdentity both = parseTrackIdentity("A - B", "Tessa Vale");
  EXPECT_EQ(both.artists, (std::vector<std::string>{"Tessa Vale"}))
      << "a real artist refuses the split";
}

TEST(Identity, Keys) {
  EXPECT_EQ(identityKey(track("youtube", "abc", "Song", "X")), "id:youtube:abc");
  // Without an id the key comes from the split title, so the upload gets the key of the song it
  // names.
  EXPECT_EQ(identityKey(track("youtube", "", "Nova Fields - Paper Moon", "")),
            "at:novafields|papermoon");
  // A title without letters or digits gives no key, which keeps such tracks from all matching each
  // other.
  EXPECT_EQ(artistTitleKey(track("youtube", "abc", "!!!", "X")), "");
  EXPECT_EQ(artistTitleKey(track("soundcloud", "1", "Ёлка", "Band")), "at:band|елка");
}

TEST(Score, ConstantsOfTheScore) {
  const TrackIdentity id = parseTrackIdentity("Song", "Artist");
  auto self = id.scoreCandidate("Song", 200, "Song", "Artist", 200);
  ASSERT_TRUE(self);
  // The full score is 1.4 for the title, 1.1 for the artist and 0.35 for the equal duration.
  EXPECT_NEAR(*self, 2.85, 1e-9);
  auto karaoke = id.scoreCandidate("Song", 200, "Song (Karaoke Version)", "Artist", 200);
  ASSERT_TRUE(karaoke);
  // The bracketed addition weights the title part by 0.96, and karaoke, absent from the reference,
  // costs 1.1: 1.344 + 1.1 + 0.35 - 1.1 = 1.694.
  EXPECT_NEAR(*karaoke, 1.4 * 0.96 + 1.1 + 0.35 - 1.1, 1e-9);
  // Title only: 13 s apart is refused even with the same title.
  EXPECT_FALSE(id.scoreCandidate("Song", 200, "Song", "Other", 213, true));
  // Twelve seconds is the largest of the two gaps that passes; the last argument lets the
  // different artist through.
  EXPECT_TRUE(id.scoreCandidate("Song", 200, "Song", "Other", 212, true));
  // A nightcore re-edit loses 1.0 + 0.75 against a plain reference.
  auto nightcore = id.scoreCandidate("Song", 200, "Song nightcore", "Artist", 200);
  EXPECT_FALSE(nightcore) << "below the threshold once penalised";
  EXPECT_NEAR(versionPenalty("Song", "Song nightcore", "Artist"), 1.75, 1e-9);
  EXPECT_NEAR(versionPenalty("Song", "Song covers", "Artist"), 0, 1e-9) << "whole words only";
  // A different artist is refused; a far duration costs 0.45 without a speed hint.
  EXPECT_FALSE(id.scoreCandidate("Song", 200, "Song", "Somebody Else Entirely", 200));
  auto far = id.scoreCandidate("Song", 200, "Song", "Artist", 300);
  ASSERT_TRUE(far);
  // A gap of 100 s loses the 0.35 and costs 0.45 more, which leaves 2.05.
  EXPECT_NEAR(*far, 1.4 + 1.1 - 0.45, 1e-9);
}

// The forms parseTrackIdentity prepares stand for the fields only while
// the fields hold what they were made from; the reference title is the one
// given to each score.
TEST(Score, ScoresFollowTheFieldsAndTheReference) {
  // Changes the fields after parsing, so that the forms prepared for Song no longer describe them;
  // scoring has to notice and use Other.
  TrackIdentity edited = parseTrackIdentity("Song", "Artist");
  edited.title = edited.titleForMatch = "Other";
  TrackIdentity bare;  // no prepared forms at all
  bare.title = bare.titleForMatch = "Other";
  bare.artist = "Artist";
  bare.artists = {"Artist"};
  for (const TrackIdentity* id : {&edited, &bare}) {
    auto s = id->scoreCandidate("Other", 200, "Other", "Artist", 200);
    ASSERT_TRUE(s);
    EXPECT_NEAR(*s, 2.85, 1e-9);
    // The candidate Song matched the title before the edit, so acceptance here would mean that
    // stale forms were used.
    EXPECT_FALSE(id->scoreCandidate("Other", 200, "Song", "Artist", 200));
  }
  // The same check for the artist forms: the new name scores in full and the old one is refused.
  edited.artist = edited.channel = "Band";
  edited.artists = {"Band"};
  EXPECT_NEAR(edited.artistScore("Band"), 1, 1e-9);
  EXPECT_FALSE(edited.scoreCandidate("Other", 200, "Other", "Artist", 200));

  const TrackIdentity id = parseTrackIdentity("Song", "Artist");
  struct Case {
    const char* reference;
    double expected;
  };
  // The same candidate scores 1.694 or 2.794 depending only on the reference title passed in, not
  // on the title parsed into the identity.
  const Case cases[] = {
      {"Song", 1.4 * 0.96 + 1.1 + 0.35 - 1.1},
      {"Song karaoke", 1.4 * 0.96 + 1.1 + 0.35},  // the reference names it: no penalty
  };
  for (const auto& c : cases) {
    auto s = id.scoreCandidate(c.reference, 200, "Song (Karaoke Version)", "Artist", 200);
    ASSERT_TRUE(s) << c.reference;
    EXPECT_NEAR(*s, c.expected, 1e-9) << c.reference;
  }
}

TEST(Score, ArtistScoreOfSetsOfArtists) {
  const TrackIdentity id = parseTrackIdentity("Song", "Alpha & Beta");
  // The order of the artists makes no difference.
  EXPECT_NEAR(id.artistScore("Beta & Alpha"), 1, 1e-9);
  EXPECT_GE(id.artistScore("Alpha & Gamma"), 0.85);
  // An unknown artist is neither agreement nor conflict and scores a neutral 0.5.
  EXPECT_NEAR(parseTrackIdentity("Song", "").artistScore("Anyone"), 0.5, 1e-9);
}

TEST(Album, FindTrackInAlbum) {
  // The list holds one id under two sources, an id with a query tail and two equal titles, so each
  // lookup below has a wrong entry it could pick.
  const std::vector<Track> list = {
      track("soundcloud", "x1", "Intro"), track("youtube", "x1", "Intro"),
      track("youtube", "v2/track?si=q", "Second"), track("youtube", "v3", "Third"),
      track("youtube", "v4", "Third")};
  EXPECT_EQ(findTrackInAlbum(list, track("youtube", "x1", "whatever")), 1) << "same source first";
  EXPECT_EQ(findTrackInAlbum(list, track("bandcamp", "x1", "")), 0) << "then any source";
  EXPECT_EQ(findTrackInAlbum(list, track("youtube", "v2/track", "")), 2)
      << "query and slash ignored";
  // With no source or id the title decides.
  EXPECT_EQ(findTrackInAlbum(list, track("", "", "Third")), 3) << "first of equal titles";
  EXPECT_EQ(findTrackInAlbum(list, track("", "", "Nothing Like It")), std::nullopt);
  // The fragment, the query and the trailing slash all go, while the inner slash stays.
  EXPECT_EQ(stripUrlTail("abc/def/?x=1#y"), "abc/def");
}

}  // namespace
}  // namespace zevo::ui
