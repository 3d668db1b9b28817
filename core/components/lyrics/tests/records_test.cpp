/*
 * Checks the JSON form of cached lyrics and the decoding of LRCLIB records. Encoding is compared
 * byte for byte, and a round trip shows that decoding gives back an equal entry. The tables then
 * fix which input is accepted: unknown keys are skipped, while repeated keys, wrong types and
 * trailing text make the whole decode fail. A damaged cache file therefore yields no entry rather
 * than a partly filled one.
 */
#include "core/components/lyrics/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zevo::core;
using namespace zevo::core::lyrics;

TEST(LyricsJson, CompactFormInFieldOrder) {
  // The text mixes a quote, a backslash, a newline and a control byte, each with its own escape.
  // Text outside ASCII is written unescaped, and 12.0 keeps its decimal part.
  Lyrics l{"a \"b\"\\\n\x01", {{12.0, "x"}, {0.1, "Привет 你好"}}, true};
  EXPECT_EQ(encode_lyrics(l),
            R"({"plain":"a \"b\"\\\n\u0001","synced":[{"time_sec":12.0,"text":"x"},)"
            R"({"time_sec":0.1,"text":"Привет 你好"}],"instrumental":true})");
  // Missing lyrics are written as null and an empty list as [], so the keys are present in every
  // encoded entry.
  CacheEntry e{std::nullopt, {}, 1700000000};
  EXPECT_EQ(encode_cache_entry(e), R"({"lyrics":null,"alternates":[],"fetched_at":1700000000})");
}

TEST(LyricsJson, NonFiniteTimeIsNullAndThenUndecodable) {
  // JSON has no way to write infinity, so the encoder puts null. The decoder insists on a number
  // there, and the entry is refused instead of getting a made-up time.
  Lyrics l{"p", {{std::numeric_limits<double>::infinity(), "x"}}, false};
  const std::string text = encode_lyrics(l);
  EXPECT_EQ(text, R"({"plain":"p","synced":[{"time_sec":null,"text":"x"}],"instrumental":false})");
  EXPECT_FALSE(decode_cache_entry(R"({"lyrics":)" + text + R"(,"fetched_at":1})"));
}

TEST(LyricsJson, RoundTrip) {
  // The timestamp is the largest unsigned 64-bit value, which a double could not hold exactly, so
  // it has to be read as an integer. The long fraction checks that no digits of a time are lost.
  CacheEntry e{
      Lyrics{"plain\nline", {{1.5, "a\nb"}, {187.123456789, "c"}}, false},
      {Lyrics{"plain\nline", {{1.5, "a\nb"}, {187.123456789, "c"}}, false}, Lyrics{"x", {}, true}},
      18446744073709551615ull};
  EXPECT_EQ(decode_cache_entry(encode_cache_entry(e)), e);
}

TEST(CacheEntryDecode, Table) {
  struct Case {
    const char* text;
    // fetched_at is the one required key and must be a plain non-negative integer that fits 64
    // bits, so 5.0 and 5e0 fail. Lyrics may be absent or null, but an object given there needs all
    // its fields with the right types. Spaces around the document are fine; a second value after
    // it is not.
    bool ok;
  } cases[] = {
      {R"({"fetched_at":5})", true},
      {R"( {"fetched_at":5} )", true},
      {R"({"fetched_at":5} x)", false},
      {R"({"fetched_at":5}{})", false},
      {R"({"lyrics":null,"alternates":[],"fetched_at":5,"source":[1,{"a":2}]})", true},
      {R"({"fetched_at":5,"fetched_at":6})", false},
      {R"({"fetched_at":-1})", false},
      {R"({"fetched_at":5.0})", false},
      {R"({"fetched_at":5e0})", false},
      {R"({"fetched_at":18446744073709551616})", false},
      {R"({"fetched_at":null})", false},
      {R"({"lyrics":null})", false},
      {R"({"lyrics":{"plain":"","synced":[],"instrumental":false},"fetched_at":1})", true},
      {R"({"lyrics":{"plain":"","synced":[]},"fetched_at":1})", false},
      {R"({"lyrics":{"plain":null,"synced":[],"instrumental":false},"fetched_at":1})", false},
      {R"({"lyrics":{"plain":"","synced":[{"time_sec":5,"text":"a"}],"instrumental":false},"fetched_at":1})",
       true},
      {R"({"lyrics":{"plain":"","synced":[{"time_sec":"5","text":"a"}],"instrumental":false},"fetched_at":1})",
       false},
      {R"({"lyrics":{"plain":"","synced":[{"time_sec":1e999,"text":"a"}],"instrumental":false},"fetched_at":1})",
       false},
      {R"({"lyrics":{"plain":"","plain":"","synced":[],"instrumental":false},"fetched_at":1})",
       false},
      {R"({"alternates":{},"fetched_at":1})", false},
      {R"([{"fetched_at":1}])", false},
      {"", false},
      {"{\"fetched_at\":1,\"x\":\"\xFF\"}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_cache_entry(c.text).has_value(), c.ok) << c.text;

  auto only_time = decode_cache_entry(R"({"fetched_at":7})");
  ASSERT_TRUE(only_time);
  EXPECT_FALSE(only_time->lyrics);
  EXPECT_TRUE(only_time->alternates.empty());
  auto integral = decode_cache_entry(
      R"({"lyrics":{"plain":"","synced":[{"time_sec":5,"text":"a"}],"instrumental":false},"fetched_at":1})");
  // A time written as the integer 5 is accepted and stored as 5.0, unlike fetched_at, where the
  // two spellings are not interchangeable.
  EXPECT_EQ(integral->lyrics->synced[0].time_sec, 5.0);
}

TEST(CacheEntryDecode, DeepNestingFailsInsteadOfRecursing) {
  // The brackets are balanced and sit under an unknown key, so depth is the only reason to refuse
  // the text. The limit must therefore also hold for values that are merely skipped.
  std::string deep =
      R"({"fetched_at":1,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(decode_cache_entry(deep));
}

TEST(RecordDecode, Table) {
  auto full = decode_record(
      R"({"id":1,"trackName":"T","artistName":"A","albumName":"X",)"
      R"("duration":187.5,"instrumental":true,"plainLyrics":"p","syncedLyrics":"[00:01.00]s"})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->trackName, "T");
  EXPECT_EQ(full->artistName, "A");
  EXPECT_EQ(full->duration, 187.5);
  EXPECT_TRUE(full->instrumental);
  EXPECT_EQ(full->plainLyrics, "p");
  EXPECT_EQ(full->syncedLyrics, "[00:01.00]s");

  // Null is allowed for the timed text and the duration and means the same as a missing key. The
  // other fields left out here get defaults: false and an empty string.
  auto sparse = decode_record(R"({"syncedLyrics":null,"duration":null})");
  ASSERT_TRUE(sparse);
  EXPECT_FALSE(sparse->instrumental);
  EXPECT_FALSE(sparse->syncedLyrics);
  EXPECT_FALSE(sparse->duration);
  EXPECT_EQ(sparse->trackName, "");
  EXPECT_EQ(decode_record(R"({"duration":200})")->duration, 200.0);

  // A null track name or instrumental flag is refused, although leaving either key out is fine. A
  // repeated key fails even when the key itself is unknown.
  for (const char* bad :
       {R"({"trackName":null})", R"({"instrumental":null})", R"({"duration":"1"})",
        R"({"plainLyrics":5})", R"({"a":1,"a":2})", R"([])", R"({} {})"})
    EXPECT_FALSE(decode_record(bad)) << bad;

  EXPECT_EQ(decode_records("[]")->size(), 0u);
  EXPECT_EQ(decode_records(R"([{"trackName":"a"},{"trackName":"b"}])")->size(), 2u);
  // One bad element makes the whole list fail; the good one before it is not returned. The request
  // sequence relies on this to count such an answer as a failed search.
  EXPECT_FALSE(decode_records(R"([{"trackName":"a"},{"trackName":null}])"));
  EXPECT_FALSE(decode_records(R"([{"trackName":"a"},1])"));
  EXPECT_FALSE(decode_records(R"({"trackName":"a"})"));
}
