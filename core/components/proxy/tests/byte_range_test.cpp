// Range header reading and resolution, track file names, the saturating
// cache limit.
#include "core/components/proxy/byte_range.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/proxy_request.h"
#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/proxy/upstream_fetch.h"

namespace zevo::core {
namespace {

// The header is parsed first, and only an Ok result goes on to be resolved against 1000 bytes. A
// null span beside Ok therefore means well formed but unsatisfiable; beside any other status the
// span is not compared at all.
TEST(ByteRange, ReadsAndResolvesAgainstTheLength) {
  struct Case {
    std::optional<std::string> header;
    RangeParse status;
    // Both ends are inclusive, so 0 to 99 is 100 bytes and the last valid offset is 999.
    std::optional<ByteSpan> span;  // in a body of 1000 bytes
  } cases[] = {
      {std::nullopt, RangeParse::Absent, std::nullopt},
      {"bytes=0-99", RangeParse::Ok, ByteSpan{0, 99}},
      {" bytes = 10 - 20 ", RangeParse::Ok, ByteSpan{10, 20}},
      {"Bytes=990-", RangeParse::Ok, ByteSpan{990, 999}},
      {"bytes=-10", RangeParse::Ok, ByteSpan{990, 999}},
      {"bytes=-5000", RangeParse::Ok, ByteSpan{0, 999}},
      {"bytes=500-5000", RangeParse::Ok, ByteSpan{500, 999}},
      {"bytes=1000-", RangeParse::Ok, std::nullopt},
      {"bytes=-0", RangeParse::Ok, std::nullopt},
      {"bytes=0-1,5-6", RangeParse::MultiRange, std::nullopt},
      {"bytes=5-1", RangeParse::Malformed, std::nullopt},
      {"bytes=x-1", RangeParse::Malformed, std::nullopt},
      {"bytes=+1-2", RangeParse::Malformed, std::nullopt},
      {"bytes=-", RangeParse::Malformed, std::nullopt},
      {"bits=0-1", RangeParse::Malformed, std::nullopt},
      {"bytes 0-1", RangeParse::Malformed, std::nullopt},
      {"bytes=18446744073709551616-", RangeParse::Malformed, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.value_or("<none>"));
    auto parsed =
        parse_range_header(c.header ? std::optional<std::string_view>(*c.header) : std::nullopt);
    EXPECT_EQ(parsed.status, c.status);
    if (parsed.status == RangeParse::Ok) {
      // An end past the body is clamped (500-5000 gives 500 to 999) and an oversized suffix takes
      // the whole body, but a start of 1000 is already one past the last byte and yields nothing.
      EXPECT_EQ(resolve_range(parsed.bounds, 1000), c.span);
    }
  }
  // An empty body has no byte 0, so even an open range from 0 cannot be satisfied.
  EXPECT_EQ(resolve_range({RequestedRange::Kind::From, 0, 0, 0}, 0), std::nullopt);
}

TEST(ByteRange, ContentRangeOfUpstream) {
  auto a = parse_content_range("bytes 0-99/1234");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->first, 0u);
  EXPECT_EQ(a->last, 99u);
  EXPECT_EQ(a->total, 1234u);
  // With a star in place of the range only the total is known, so the parse succeeds while first
  // stays unset.
  auto b = parse_content_range("bytes */1234");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->first);
  EXPECT_EQ(b->total, 1234u);
  EXPECT_FALSE(parse_content_range("bytes 9-1/10"));
  EXPECT_FALSE(parse_content_range("items 0-1/10"));
}

TEST(AudioStore, FileNamesComeFromTheKeyAndTheLimitSaturates) {
  EXPECT_EQ(track_file_name("youtube", "ab"), "796f75747562653a6162.audio");
  // Dots and slashes become 2e and 2f, so an id shaped like a path still gives a single file name.
  EXPECT_EQ(track_file_name("soundcloud", "../../etc"),
            "736f756e64636c6f75643a2e2e2f2e2e2f657463.audio");
  EXPECT_EQ(mib_to_bytes_saturating(0), 0u);
  EXPECT_EQ(mib_to_bytes_saturating(2048), 2048ull << 20);
  EXPECT_EQ(mib_to_bytes_saturating(std::numeric_limits<uint64_t>::max()),
            std::numeric_limits<uint64_t>::max());
  // 2^44 MiB is 2^64 bytes, one more than 64 bits can hold, so this is the smallest count that
  // saturates.
  EXPECT_EQ(mib_to_bytes_saturating((1ull << 44)), std::numeric_limits<uint64_t>::max());
  for (auto [name, yes] :
       {std::pair{"x.audio", true}, {".audio", false}, {"x.audio.part", false}, {"c.mp3", false}})
    EXPECT_EQ(has_audio_extension(name), yes) << name;
}

TEST(ProxyRequest, HexAndSniffing) {
  EXPECT_EQ(decode_hex("616263"), "abc");
  EXPECT_EQ(decode_hex("6A6b"), "jk");
  EXPECT_FALSE(decode_hex(""));
  EXPECT_FALSE(decode_hex("6"));
  EXPECT_FALSE(decode_hex("zz"));
  EXPECT_TRUE(constant_time_equals("abc", "abc"));
  EXPECT_FALSE(constant_time_equals("abc", "abd"));
  EXPECT_FALSE(constant_time_equals("abc", "ab"));
  EXPECT_EQ(sniff_content_type("ID3\x03"), "audio/mpeg");
  // The explicit length 12 keeps the leading NULs, which would otherwise end the string at once.
  // The literal is split after \x20 because the f of ftyp is itself a hex digit and would be read
  // into the escape.
  EXPECT_EQ(sniff_content_type(std::string("\0\0\0\x20"
                                           "ftypM4A ",
                                           12)),
            "audio/mp4");
  EXPECT_EQ(sniff_content_type("OggS"), "audio/ogg");
  // Both this and the next case open with 0xff; the second byte tells them apart, its layer bits
  // being 00 for ADTS and 01 for MPEG Layer III.
  EXPECT_EQ(sniff_content_type("\xff\xf1"), "audio/aac");
  EXPECT_EQ(sniff_content_type("\xff\xfb"), "audio/mpeg");
  EXPECT_EQ(sniff_content_type("hello"), "application/octet-stream");
}

}  // namespace
}  // namespace zevo::core

namespace zevo::core {
namespace {

TEST(StreamResolutionCache, DropsTheLeastRecentlyUsedPastItsCapacity) {
  StreamResolutionCache cache(3);
  auto stream = [](const char* url) {
    auto s = std::make_shared<ResolvedStream>();
    s->url = url;
    return StreamPtr(std::move(s));
  };
  cache.insert("youtube:a", stream("a"));
  cache.insert("youtube:b", stream("b"));
  cache.insert("youtube:c", stream("c"));
  ASSERT_TRUE(cache.find("youtube:a"));  // a is now the most recent
  // The use order was a, c, b, so adding d makes four entries and b, at the back, is dropped.
  cache.insert("youtube:d", stream("d"));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.find("youtube:b"));
  EXPECT_TRUE(cache.find("youtube:a"));
  // Replacing an entry keeps one of it; prefix removal keeps the order sound.
  cache.insert("youtube:c", stream("c2"));
  EXPECT_EQ(cache.find("youtube:c")->url, "c2");
  // Each key must leave both the map and the use list, since eviction looks up the list's last key
  // in the map.
  cache.erase_prefix("youtube:");
  EXPECT_EQ(cache.size(), 0u);
  cache.insert("soundcloud:1", stream("1"));
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace zevo::core
