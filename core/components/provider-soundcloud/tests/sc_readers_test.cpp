// Pure readers: track objects and their playable flag, transcoding choice,
// HLS playlists, segment rewrapping, bounded JSON and the URL helpers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/components/provider-soundcloud/adts.h"
#include "core/components/provider-soundcloud/lib.h"
#include "core/components/provider-soundcloud/native.h"
#include "core/components/provider-soundcloud/outside_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::test {
namespace {

using nlohmann::json;
namespace sc = core::soundcloud;
namespace outside = core::outside;

// The nested braces become JSON objects because nlohmann reads a list of pairs with string keys as
// an object.
json transcoding(const char* protocol, const char* mime, bool snipped = false) {
  return {{"url", "https://api-v2.soundcloud.com/media/x"},
          {"snipped", snipped},
          {"format", {{"protocol", protocol}, {"mime_type", mime}}}};
}

// Taking the transcodings as a vector keeps them a JSON array even when there is just one.
json track_with(std::vector<json> transcodings, const char* policy = "ALLOW") {
  return {{"kind", "track"},
          {"id", 1},
          {"title", "t"},
          {"policy", policy},
          {"media", {{"transcodings", transcodings}}}};
}

// Two things must hold for a track to be playable: its policy is not SNIP, and at least one
// transcoding is unencrypted, not a snippet, and MP3 or AAC. Encrypted entries beside a usable one
// do no harm, and missing or misshapen media means not playable, without an error.
TEST(ScReaders, PlayableFlagFromPolicyAndTranscodings) {
  // The type carries a codecs parameter, so a reader that compared the whole string with
  // "audio/mp4" would miss it.
  const char* aac = "audio/mp4; codecs=\"mp4a.40.2\"";
  struct Case {
    const char* name;
    json track;
    bool playable;
  } cases[] = {
      {"progressive mp3", track_with({transcoding("progressive", "audio/mpeg")}), true},
      {"hls aac only", track_with({transcoding("hls", aac)}), true},
      {"preview", track_with({transcoding("progressive", "audio/mpeg")}, "SNIP"), false},
      {"encrypted only",
       track_with({transcoding("ctr-encrypted-hls", aac), transcoding("cbc-encrypted-hls", aac)}),
       false},
      {"encrypted beside plain hls",
       track_with({transcoding("ctr-encrypted-hls", aac), transcoding("hls", "audio/mpeg")}), true},
      {"snipped transcodings only", track_with({transcoding("progressive", "audio/mpeg", true)}),
       false},
      {"opus only", track_with({transcoding("hls", "audio/ogg; codecs=\"opus\"")}), false},
      {"no media", json{{"kind", "track"}, {"id", 1}}, false},
      {"transcodings not a list",
       json{{"kind", "track"}, {"id", 1}, {"media", {{"transcodings", "x"}}}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sc::sc_track_playable(c.track), c.playable) << c.name;
}

TEST(ScReaders, TranscodingChoicePrefersProgressiveThenHlsMp3ThenAac) {
  // The list is in reverse order of preference, so simply taking the first entry would fail.
  // Removing the last entry each time, index 2 and then 1, leaves the next best choice to be
  // found.
  auto t = track_with({transcoding("hls", "audio/aac"), transcoding("hls", "audio/mpeg"),
                       transcoding("progressive", "audio/mpeg")});
  EXPECT_EQ((*sc::choose_transcoding(t))["format"]["protocol"], "progressive");
  t["media"]["transcodings"].erase(2);
  EXPECT_EQ((*sc::choose_transcoding(t))["format"]["mime_type"], "audio/mpeg");
  t["media"]["transcodings"].erase(1);
  EXPECT_EQ((*sc::choose_transcoding(t))["format"]["mime_type"], "audio/aac");
}

TEST(ScReaders, TrackListTakesTracksAndWrappedTracksInOrder) {
  // Of the seven values three survive: 5 directly, 6 out of its wrapper and with its id given as a
  // string, and 8 despite its unusable title and user name. The playlist, the negative id, the
  // fractional id and the bare number are skipped without ending the list.
  json values = json::array({
      {{"kind", "track"}, {"id", 5}, {"title", "a"}},
      {{"score", 1}, {"track", {{"kind", "track"}, {"id", "6"}, {"title", "b"}}}},
      {{"kind", "playlist"}, {"id", 7}},
      {{"kind", "track"}, {"id", -3}, {"title", "negative"}},
      {{"kind", "track"}, {"id", 1.5}, {"title", "fraction"}},
      42,
      {{"kind", "track"}, {"id", 8}, {"title", nullptr}, {"user", {{"username", 3}}}},
  });
  auto items = sc::sc_json_to_tracks(values);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].track.external_id, "5");
  EXPECT_EQ(items[1].track.external_id, "6");
  EXPECT_EQ(items[2].track.external_id, "8");
  // A null title becomes an empty string, while a user name that is not text leaves the artist
  // unset.
  EXPECT_EQ(items[2].track.title, "");
  EXPECT_FALSE(items[2].track.artist);
  EXPECT_TRUE(sc::sc_json_to_tracks(json::object()).empty());
}

// Only the size part before the extension is replaced, so .jpg and .png are kept. An address with
// "-original" comes back unchanged.
TEST(ScReaders, ArtworkSizeRewrite) {
  EXPECT_EQ(sc::artwork_500("https://i1.sndcdn.com/artworks-1-large.jpg"),
            "https://i1.sndcdn.com/artworks-1-t500x500.jpg");
  EXPECT_EQ(sc::artwork_500("https://i1.sndcdn.com/avatars-1-t300x300.png"),
            "https://i1.sndcdn.com/avatars-1-t500x500.png");
  EXPECT_EQ(sc::artwork_500("https://i1.sndcdn.com/a-original.jpg"),
            "https://i1.sndcdn.com/a-original.jpg");
}

TEST(ScReaders, HlsPlaylistResolvesSegmentsAndFlagsKeysAndMaps) {
  // Mixes CRLF and LF line ends with relative, root-relative and absolute entries. The playlist's
  // own "?x=1" is not carried over to the segments, and the file: entry is dropped, so four
  // entries give three segments.
  auto list = sc::parse_hls_playlist(
      "#EXTM3U\r\n#EXT-X-TARGETDURATION:10\r\n#EXTINF:9.9,\r\nseg0.ts?sig=1\r\n#EXTINF:9.9,\r\n/"
      "abs/seg1.ts\n"
      "#EXTINF:1,\nhttps://cdn.example/seg2.ts\n#EXTINF:1,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n",
      "https://cf-hls.example/a/b/playlist.m3u8?x=1");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->segments, (std::vector<std::string>{"https://cf-hls.example/a/b/seg0.ts?sig=1",
                                                      "https://cf-hls.example/abs/seg1.ts",
                                                      "https://cdn.example/seg2.ts"}));
  EXPECT_FALSE(list->encrypted);
  EXPECT_FALSE(list->fragmented_mp4);

  // A key line marks the list as encrypted unless its method is NONE, as the next playlist shows.
  // The map line, which names an init segment, marks it as fragmented MP4.
  auto keyed = sc::parse_hls_playlist(
      "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n#EXT-X-MAP:URI=\"init.mp4\"\ns.m4s\n",
      "https://h/p.m3u8");
  ASSERT_TRUE(keyed);
  EXPECT_TRUE(keyed->encrypted);
  EXPECT_TRUE(keyed->fragmented_mp4);
  auto none_key =
      sc::parse_hls_playlist("#EXTM3U\n#EXT-X-KEY:METHOD=NONE\ns.ts\n", "https://h/p.m3u8");
  ASSERT_TRUE(none_key);
  EXPECT_FALSE(none_key->encrypted);

  // A master playlist parses without error but has no segments. A caller has to look at `variants`
  // before treating an empty segment list as the end.
  auto master = sc::parse_hls_playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/index.m3u8\n",
                                       "https://h/m.m3u8");
  ASSERT_TRUE(master);
  EXPECT_TRUE(master->segments.empty());
  EXPECT_EQ(master->variants, (std::vector<std::string>{"https://h/low/index.m3u8"}));

  // An HTML page or an empty body is an error, not an empty playlist, so a wrong answer is not
  // mistaken for a track without segments.
  EXPECT_FALSE(sc::parse_hls_playlist("<html>", "https://h/p"));
  EXPECT_FALSE(sc::parse_hls_playlist("", "https://h/p"));
}

TEST(ScReaders, SegmentRewrapRefusesWhatItCannotRead) {
  // The length 12 is given because the text starts with zero bytes, at which a plain C string
  // would end. The literal is split after \x18 because the "f" of "ftyp" is a hex digit and would
  // be read as part of the escape.
  EXPECT_EQ(sc::segment_to_stream(std::string("\0\0\0\x18"
                                              "ftypiso6",
                                              12))
                .error(),
            "fragmented MP4 segment");
  EXPECT_EQ(sc::segment_to_stream("hello world").error(), "no ADTS or MP3 frames");
  // Three 188-byte packets, each starting with the sync byte 0x47, are enough to be taken for a
  // transport stream. The 0xFF filling describes no audio, so the error comes from the stream
  // lookup and not from the format check.
  std::string ts(188 * 3, '\xff');
  for (int i = 0; i < 3; ++i) ts[i * 188] = 0x47;
  EXPECT_EQ(sc::segment_to_stream(ts).error(), "no audio stream in the transport stream");
  // An ID3 tag whose size runs past the end swallows everything.
  EXPECT_FALSE(sc::segment_to_stream(std::string("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10)));
}

TEST(ScReaders, WholeAdtsFramesDropLeadingJunkAndACutLastFrame) {
  // Two 9-byte frames (7-byte header + 2 payload bytes), no CRC.
  auto frame = [] {
    // The frame length is spread over bytes 3 to 5 of the header: the low two bits of 0x80 give 0,
    // 0x01 shifted left by 3 gives 8, and the top three bits of 0x3F give 1. The sum is 9, header
    // included.
    std::string f("\xFF\xF1\x50\x80\x01\x3F\xFC\xAA\xBB", 9);
    return f;
  };
  std::string two = frame() + frame();
  // The last piece has 5 bytes, less than a 7-byte header, so its length cannot even be read. The
  // result is exactly the 18 bytes of the two whole frames.
  EXPECT_EQ(sc::whole_adts_frames("junk" + two + two.substr(0, 5)), two);
  EXPECT_EQ(sc::whole_adts_frames(two), two);
  EXPECT_EQ(sc::whole_adts_frames("no frames"), "");
}

TEST(ScReaders, PackedMp3WithAnAdtsLikePatternLaterStaysMp3) {
  // An MPEG-1 Layer III header (128 kbit/s, 44.1 kHz), then payload that
  // holds two chained ADTS-looking headers.
  std::string frame("\xFF\xFB\x90\x64", 4);
  // Such a frame without padding is 144 * 128000 / 44100 = 417 bytes, rounded down: the 4 header
  // bytes and these 413.
  frame += std::string(413, '\x11');
  std::string fake_adts("\xFF\xF1\x50\x80\x01\x3F\xFC\xAA\xBB", 9);
  // The two ADTS-like frames start at offset 417, right where the next MP3 frame would be. The
  // kind of audio is decided by what comes first, and the bytes must come out untouched.
  std::string data = frame + fake_adts + fake_adts + frame;
  auto out = core::soundcloud::segment_to_stream(data);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->audio, core::soundcloud::SegmentAudio::Mp3);
  EXPECT_EQ(out->bytes, data);
  // ADTS first: ADTS.
  auto adts = core::soundcloud::segment_to_stream(fake_adts + fake_adts);
  ASSERT_TRUE(adts);
  EXPECT_EQ(adts->audio, core::soundcloud::SegmentAudio::Adts);
}

// The 200 nested arrays are closed properly, so only the depth limit can refuse them. The 2000
// spaces hold no value at all, yet the error is about size, which means the length is checked
// before any parsing.
TEST(ScReaders, BoundedJsonLimits) {
  EXPECT_TRUE(outside::parse_json(R"({"a":[1,2,{"b":"[[[[["}]})"));
  EXPECT_EQ(outside::parse_json(std::string(200, '[') + std::string(200, ']')).error(),
            "answer nested too deeply");
  EXPECT_EQ(outside::parse_json(std::string(2000, ' '), 1000).error(), "answer too large");
  EXPECT_EQ(outside::parse_json("{\"a\":").error(), "malformed JSON");
}

TEST(ScReaders, UrlAndHtmlHelpers) {
  EXPECT_EQ(outside::resolve_url("https://a.example/x/y.m3u8", "z.ts"), "https://a.example/x/z.ts");
  EXPECT_EQ(outside::resolve_url("https://a.example/x/y.m3u8", "/z.ts"), "https://a.example/z.ts");
  EXPECT_EQ(outside::resolve_url("https://a.example/x/y.m3u8", "//b.example/z.ts"),
            "https://b.example/z.ts");
  EXPECT_EQ(outside::http_url_host("https://User@Evil.example/"), std::nullopt);
  EXPECT_EQ(outside::http_url_host("https://A-V2.SNDCDN.com:443/x"), "a-v2.sndcdn.com");
  // A subdomain matches only after a dot. A plain comparison of the ending would accept
  // "evilsndcdn.com" too.
  EXPECT_TRUE(outside::host_is("a-v2.sndcdn.com", "sndcdn.com"));
  EXPECT_FALSE(outside::host_is("evilsndcdn.com", "sndcdn.com"));
  // Named, decimal and hexadecimal forms are decoded; an unknown name and a lone "&" stay as they
  // are.
  EXPECT_EQ(outside::html_unescape("&quot;a&amp;b&#39;&#x41;&#1078;&bogus;&"), "\"a&b'Aж&bogus;&");
  // Encoding works on bytes, so the one Cyrillic letter becomes two groups, %D0%B6.
  EXPECT_EQ(outside::percent_encode("a b&c/ж"), "a%20b%26c%2F%D0%B6");
}

TEST(ScReaders, OutsideAddressesKeepOffThisMachineAndTheLocalNetwork) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // Loopback appears in several spellings, since 127.1, 0x7f.0.0.1 and 2130706433 (127 * 16777216
  // + 1) all mean 127.0.0.1. The rest are private, link-local and shared ranges, their IPv6
  // counterparts, an IPv4 address mapped into IPv6, and a scheme that is not HTTP.
  const Case cases[] = {
      {"https://cf-media.sndcdn.com/a.mp3", true},
      {"http://93.184.216.34/a.mp3", true},
      {"https://[2606:4700::1]/a", true},
      {"http://127.0.0.1:8080/a", false},
      {"http://127.1/a", false},
      {"http://2130706433/a", false},
      {"http://0x7f.0.0.1/a", false},
      {"http://0.0.0.0/a", false},
      {"http://localhost/a", false},
      {"http://LocalHost./a", false},
      {"http://api.localhost/a", false},
      {"http://10.1.2.3/a", false},
      {"http://172.20.0.1/a", false},
      {"http://192.168.1.1/admin", false},
      {"http://169.254.169.254/latest/meta-data", false},
      {"http://100.64.0.1/a", false},
      {"http://[::1]:8000/a", false},
      {"http://[::ffff:127.0.0.1]/a", false},
      {"http://[fd00::1]/a", false},
      {"http://[fe80::1]/a", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outside::outside_address_allowed(c.url, "https://api-v2.soundcloud.com"), c.allowed) << c.url;
  // The host the answer came from (a loopback test server, a local service) stays reachable.
  EXPECT_TRUE(outside::outside_address_allowed("http://127.0.0.1:9/s.mp3", "http://127.0.0.1:8000/soundcloud"));
  EXPECT_FALSE(outside::outside_address_allowed("http://127.0.0.2/s.mp3", "http://127.0.0.1:8000/soundcloud"));
}

TEST(ScReaders, HlsPlaylistDropsEntriesOnTheLocalNetwork) {
  // A refused address is left out quietly and the rest of the list stays usable: one segment of
  // three remains. The refused map leaves init_url empty, so a caller must be ready for that.
  auto list = sc::parse_hls_playlist(
      "#EXTM3U\n#EXT-X-MAP:URI=\"http://10.0.0.1/init.mp4\"\nhttp://127.0.0.1:631/x.ts\n"
      "http://192.168.0.1/y.ts\nseg1.ts\n",
      "https://cf-hls-media.sndcdn.com/p/index.m3u8");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->segments, std::vector<std::string>{"https://cf-hls-media.sndcdn.com/p/seg1.ts"});
  EXPECT_EQ(list->init_url, "");
  // A playlist served from loopback (a test server) keeps its own segments.
  auto local = sc::parse_hls_playlist("#EXTM3U\nhttp://127.0.0.1:9/a.ts\nb.ts\n", "http://127.0.0.1:9/p.m3u8");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->segments, (std::vector<std::string>{"http://127.0.0.1:9/a.ts", "http://127.0.0.1:9/b.ts"}));
}

TEST(ScReaders, PatternsAreBoundedOnHugePages) {
  // The pattern has one group, and find_all returns the text of that group, the script path, not
  // the whole tag.
  outside::Regex script(R"(<script[^>]*\ssrc=["']([^"'<>]+\.js)["'])");
  // One mebibyte of plain letters before the tag: the search has to get through all of it and
  // still find the single match at the very end.
  std::string page(1 << 20, 'a');
  page += "<script src=\"/x.js\">";
  auto found = script.find_all(page, 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "/x.js");
}

}  // namespace
}  // namespace zevo::test
