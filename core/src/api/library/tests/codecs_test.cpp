/*
 * Pins the text formats behind the library lists: numbers, line splitting, track lines, playlist
 * lines and the conversion of a track to a favourites row. Encoded results are compared byte for
 * byte, with \x1f between the fields of a track, \x1e between the parts of a playlist and a
 * newline between playlists. Decoding is fed damaged input as well, to fix what is refused, what
 * is skipped and what falls back to a default. The tests share only the make() helper and no
 * state, so they can run in any order.
 */
#include "core/src/api/library/codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/components/tracks/normalize_track.h"

namespace zevo::core::lists {
namespace {

// Leaves url empty, since the encoded line has no field for it; decoding rebuilds it with
// stream_url.
Track make(std::string source, std::string id, std::string title, std::string artist,
           std::optional<std::string> art, double dur) {
  return Track{std::move(source), std::move(id), std::move(title), std::move(artist), std::move(art), dur, ""};
}

TEST(FormatReal, ShortestWithoutExponent) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{180.0, "180"},    {0.25, "0.25"},   {212.5, "212.5"}, {0.1, "0.1"}, {0.0, "0"},
               {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"}, {-3.5, "-3.5"}};
  // Large and tiny values are written out in full, so 1e-7 becomes "0.0000001" and never carries
  // an exponent.
  for (const auto& c : cases) EXPECT_EQ(format_real(c.v), c.text);
  EXPECT_EQ(format_real(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(format_real(std::numeric_limits<double>::infinity()), "inf");
  // The text must hold enough digits to give back the identical double. NaN cannot join this loop
  // because it never equals itself.
  for (double v : {0.1, 1.0 / 3, 95.5, 123456.789e3}) EXPECT_EQ(parse_real(format_real(v)), v);
}

TEST(ParseReal, Table) {
  EXPECT_EQ(parse_real("180"), 180.0);
  EXPECT_EQ(parse_real("+1.5e2"), 150.0);
  EXPECT_EQ(parse_real("-2"), -2.0);
  EXPECT_EQ(parse_real(".5"), 0.5);
  EXPECT_TRUE(std::isinf(*parse_real("Infinity")));
  EXPECT_TRUE(std::isinf(*parse_real("inf")));
  EXPECT_TRUE(std::isnan(*parse_real("NaN")));
  // A number too large for a double is read as infinity, not refused.
  EXPECT_TRUE(std::isinf(*parse_real("1e999")));
  // The whole text must be the number: no spaces around it, no decimal comma, no hex, one sign at
  // most and no exponent without digits.
  for (const char* bad : {"", " 1", "1 ", "abc", "1,5", "0x10", "+-1", "++1", "1e"})
    EXPECT_EQ(parse_real(bad), std::nullopt) << bad;
}

TEST(ParseU32, Table) {
  EXPECT_EQ(parse_u32("5"), 5u);
  EXPECT_EQ(parse_u32("+7"), 7u);
  // 4294967295 is 2^32 - 1, the largest value that fits; one more is refused instead of wrapping
  // to 0.
  EXPECT_EQ(parse_u32("4294967295"), 4294967295u);
  for (const char* bad : {"", "+", "-1", " 1", "1 ", "4294967296", "1.0", "x"}) EXPECT_EQ(parse_u32(bad), std::nullopt) << bad;
}

TEST(SplitLines, CrBeforeLfGoesWithIt) {
  // The empty line in the middle is kept, but the final newline opens no fourth line. A \r without
  // \n after it stays part of its line.
  EXPECT_EQ(split_lines("a\r\n\r\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(split_lines(""), std::vector<std::string_view>{});
  EXPECT_EQ(split_lines("a\rb"), std::vector<std::string_view>{"a\rb"});
}

TEST(TrackLine, EncodeTable) {
  // A separator inside a field becomes a space, so it cannot split the line. The literals are
  // broken up because a hex escape swallows every hex digit after it: "\x1eB" would be one
  // character.
  EXPECT_EQ(encode_track_line(make("youtube", "id1", "A\x1e" "B", "Art", std::nullopt, 180.0)),
            "youtube\x1fid1\x1f" "A B\x1f" "Art\x1f\x1f" "180");
  EXPECT_EQ(encode_track_line(make("sc", "x\ny", "a\x1f" "b\nc", "", "https://i.ytimg.com/a", 0.25)),
            "sc\x1fx y\x1f" "a b c\x1f\x1fhttps://i.ytimg.com/a\x1f" "0.25");
  EXPECT_EQ(encode_track_line(make("s", "i", "t", "a", std::nullopt, std::numeric_limits<double>::quiet_NaN())),
            "s\x1fi\x1ft\x1f" "a\x1f\x1fNaN");
}

TEST(TrackLine, DecodeTable) {
  auto t = decode_track_line("youtube\x1fid1\x1f" "A B\x1f\x1f\x1f" "180");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, "A B");
  EXPECT_EQ(t->artist, "");
  EXPECT_EQ(t->artwork, std::nullopt);
  EXPECT_EQ(t->duration_sec, 180.0);
  EXPECT_EQ(t->url, stream_url("youtube", "id1"));

  // An unreadable, zero, negative or NaN duration becomes 0 and the track is kept.
  for (const char* dur : {"abc", "0", "-5", "NaN", ""}) {
    auto d = decode_track_line(std::string("s\x1fi\x1ft\x1f" "a\x1f\x1f") + dur);
    ASSERT_TRUE(d) << dur;
    EXPECT_EQ(d->duration_sec, 0.0) << dur;
  }
  // Fewer than six fields is no track line, while a seventh is accepted and ignored.
  EXPECT_EQ(decode_track_line("s\x1fi\x1ft\x1f" "a\x1f"), std::nullopt);  // five fields
  auto seven = decode_track_line("s\x1fi\x1ft\x1f" "a\x1fhttps://i.ytimg.com/x\x1f" "3\x1f" "extra");
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->artwork, std::optional<std::string>("https://i.ytimg.com/x"));
  EXPECT_EQ(seven->duration_sec, 3.0);
  // Artwork on a host outside the allow-list is dropped when read.
  EXPECT_EQ(decode_track_line("s\x1fi\x1ft\x1f" "a\x1fhttps://evil.example/x\x1f" "3")->artwork, std::nullopt);
}

TEST(PlaylistCodec, DecodeTable) {
  EXPECT_EQ(decode_playlists(""), std::vector<Playlist>{});
  auto empty = decode_playlists("p1\x1eName");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].id, "p1");
  EXPECT_EQ(empty[0].name, "Name");
  EXPECT_TRUE(empty[0].tracks.empty());
  // The trailing separator leaves an empty part, which adds no track.
  auto trailing = decode_playlists("p1\x1eName\x1e");
  ASSERT_EQ(trailing.size(), 1u);
  EXPECT_TRUE(trailing[0].tracks.empty());
  EXPECT_TRUE(decode_playlists("no separator here\n\n").empty());
  // The first list has an empty id and loses the \r from its name. In the second, "bad" is skipped
  // and the tracks on either side of it survive.
  auto lists = decode_playlists("\x1e" "anon\r\np2\x1eTwo\x1e" "a\x1f" "1\x1ft\x1f\x1f\x1f" "5\x1e" "bad\x1e" "b\x1f" "2\x1fu\x1f\x1f\x1f" "0");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].id, "");
  EXPECT_EQ(lists[0].name, "anon");
  ASSERT_EQ(lists[1].tracks.size(), 2u);
  EXPECT_EQ(lists[1].tracks[0].key(), "a:1");
  EXPECT_EQ(lists[1].tracks[1].key(), "b:2");
}

TEST(PlaylistCodec, RoundTripSanitisesNameButNotId) {
  // The newline in the name must become a space, or it would cut the list into two lines. The \x1f
  // in the id is written unchanged.
  std::vector<Playlist> in{{"p\x1f" "1", "Na\nme", {make("s", "i", "t", "a", std::nullopt, 2)}}, {"p2", "Empty", {}}};
  const std::string text = encode_playlists(in);
  EXPECT_EQ(text, "p\x1f" "1\x1eNa me\x1es\x1fi\x1ft\x1f" "a\x1f\x1f" "2\np2\x1e" "Empty");
  auto back = decode_playlists(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "Na me");
  EXPECT_EQ(back[0].tracks[0].url, stream_url("s", "i"));
}

TEST(FavoriteRows, FromTrack) {
  // An empty artist and a duration of 0 mean unknown and are stored as absent values, not as ""
  // and 0.
  auto r = track_to_favorite_row(make("youtube", "a", "T", "", std::nullopt, 0));
  EXPECT_EQ(r, (db::FavoriteRow{"youtube", "a", "T", std::nullopt, std::nullopt, std::nullopt}));
  auto full = track_to_favorite_row(make("youtube", "a", "T", "Ar", "https://i.ytimg.com/x", 12));
  EXPECT_EQ(full, (db::FavoriteRow{"youtube", "a", "T", "Ar", 12.0, "https://i.ytimg.com/x"}));
}

}  // namespace
}  // namespace zevo::core::lists
