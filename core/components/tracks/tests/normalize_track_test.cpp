/*
 * Exercises the path from a provider's raw track fields to a finished track: the host check behind
 * artwork, the cleaning of text, the playback address, and the normalising call that fills
 * defaults and remembers title and artist under "source:id". The proxy port and the remembered
 * titles belong to the process and outlive a single test. The stream address test expects port 0
 * at its start, so nothing run before it in the same process may set the port. The image base
 * tests change an environment variable and unset it afterwards.
 */
#include "core/components/tracks/normalize_track.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/components/shared/proxy_token.h"

namespace zevo::core {
namespace {

TEST(UrlHost, Table) {
  struct Case {
    const char* in;
    std::optional<std::string> host;
  } cases[] = {
      {"https://Music.YouTube.com/watch?v=1", "music.youtube.com"},
      {"https://a.b", "a.b"},
      {"https://a.b?x", "a.b"},
      {"https://a.b#x", "a.b"},
      {"http://a.b/", std::nullopt},
      {"HTTPS://a.b/", std::nullopt},
      {"https://", std::nullopt},
      {"https:///x", std::nullopt},
      {"https://a.b:443/", std::nullopt},
      {"https://u@a.b/", std::nullopt},
      {"https://a\\b/", std::nullopt},
      {"https://ÄB.c/", "Äb.c"},
  };
  for (const auto& c : cases) EXPECT_EQ(url_host(c.in), c.host) << c.in;
}

// A subdomain counts only when a dot stands before the suffix. A plain "ends with" test would let
// "evilbandcamp.com" through, and a plain "starts with" test "bandcamp.com.evil".
TEST(HostMatches, Table) {
  EXPECT_TRUE(host_is("bandcamp.com", "bandcamp.com"));
  EXPECT_TRUE(host_is("artist.bandcamp.com", "bandcamp.com"));
  EXPECT_FALSE(host_is("evilbandcamp.com", "bandcamp.com"));
  EXPECT_FALSE(host_is("bandcamp.com.evil", "bandcamp.com"));
  EXPECT_FALSE(host_is("", "bandcamp.com"));
}

// The source matters as well as the address: a file address is kept for "local" and refused for
// "youtube". The SoundCloud size is replaced only where a dot follows it, so "a-large" without an
// extension stays as it is, and in "a-large.-large.png" the second mention changes.
TEST(Artwork, AllowedHostsOnlyOverHttps) {
  struct Case {
    const char* source;
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"youtube", "https://i.ytimg.com/vi/x/hq.jpg", "https://i.ytimg.com/vi/x/hq.jpg"},
      {"youtube", "http://i.ytimg.com/vi/x/hq.jpg", std::nullopt},
      {"youtube", "https://ytimg.com.evil.org/x.jpg", std::nullopt},
      {"youtube", "https://lh3.googleusercontent.com/a=w120", "https://lh3.googleusercontent.com/a=w120"},
      {"soundcloud", "https://i1.sndcdn.com/artworks-1-large.jpg", "https://i1.sndcdn.com/artworks-1-t500x500.jpg"},
      {"bandcamp", "https://f4.bcbits.com/img/a1_10.jpg", "https://f4.bcbits.com/img/a1_10.jpg"},
      {"youtube", "https://yt3.ggpht.com/x", "https://yt3.ggpht.com/x"},
      {"youtube", "https://is1-ssl.mzstatic.com/x.jpg", "https://is1-ssl.mzstatic.com/x.jpg"},
      {"youtube", "https://e-cdns-images.dzcdn.net/x.jpg", "https://e-cdns-images.dzcdn.net/x.jpg"},
      {"youtube", "https://example.com/x.jpg", std::nullopt},
      {"youtube", "file:///home/u/c.png", std::nullopt},
      {"local", "file:///home/u/a.mp3.cover.png", "file:///home/u/a.mp3.cover.png"},
      {"youtube", "", std::nullopt},
      // Hosts in capitals are the same hosts; the address is kept as given.
      {"youtube", "https://I.YTIMG.COM/vi/x/hq.jpg", "https://I.YTIMG.COM/vi/x/hq.jpg"},
      {"soundcloud", "https://I1.SndCdn.com/a-large.jpg", "https://I1.SndCdn.com/a-t500x500.jpg"},
      // The host ends at "?" or "#"; a port, a user or a backslash refuses it.
      {"youtube", "https://i.ytimg.com?v=1", "https://i.ytimg.com?v=1"},
      {"youtube", "https://i.ytimg.com#x", "https://i.ytimg.com#x"},
      {"youtube", "https://i.ytimg.com:443/x.jpg", std::nullopt},
      {"youtube", "https://u@i.ytimg.com/x.jpg", std::nullopt},
      {"youtube", "https://i.ytimg.com\\x.jpg", std::nullopt},
      {"youtube", "https://ytimg.com", "https://ytimg.com"},
      {"youtube", "https://xytimg.com/x.jpg", std::nullopt},
      // Only SoundCloud's size is rewritten, and only its last mention.
      {"youtube", "https://i.ytimg.com/a-large.jpg", "https://i.ytimg.com/a-large.jpg"},
      {"soundcloud", "https://i1.sndcdn.com/a-large.-large.png",
       "https://i1.sndcdn.com/a-large.-t500x500.png"},
      {"soundcloud", "https://i1.sndcdn.com/a-large", "https://i1.sndcdn.com/a-large"},
  };
  for (const auto& c : cases) EXPECT_EQ(accepted_artwork(c.source, c.in), c.out) << c.in;
}

// A provider's image base moved by the environment (to a loopback TLS
// server in the program tests) is accepted as a whole, and only over https.
TEST(Artwork, AnImageBaseFromTheEnvironmentIsAcceptedOverHttpsOnly) {
  struct Case {
    const char* base;  // ZEVO_SC_IMAGE_URL; null: unset
    const char* in;
    bool kept;
  } cases[] = {
      {"https://127.0.0.1:4443", "https://127.0.0.1:4443/artworks-1-t500x500.jpg", true},
      {"https://127.0.0.1:4443/", "https://127.0.0.1:4443/artworks-1.jpg", true},
      {"https://127.0.0.1:4443/pics", "https://127.0.0.1:4443/pics/a.jpg", true},
      {"https://127.0.0.1:4443", "https://127.0.0.1:4444/a.jpg", false},
      {"https://127.0.0.1:4443", "https://127.0.0.1:44430/a.jpg", false},
      {"https://127.0.0.1:4443", "http://127.0.0.1:4443/a.jpg", false},
      {"https://127.0.0.1:4443", "https://127.0.0.1:4443", false},
      {"http://127.0.0.1:4443", "http://127.0.0.1:4443/a.jpg", false},
      {"https://", "https:///a.jpg", false},
      {"", "https://127.0.0.1:4443/a.jpg", false},
      {nullptr, "https://127.0.0.1:4443/a.jpg", false},
  };
  // The variable changes between cases within one process, so these pass only if it is read again
  // on each call; a value cached at first use would break them.
  for (const auto& c : cases) {
    if (c.base)
      ::setenv("ZEVO_SC_IMAGE_URL", c.base, 1);
    else
      ::unsetenv("ZEVO_SC_IMAGE_URL");
    EXPECT_EQ(accepted_artwork("soundcloud", c.in).has_value(), c.kept)
        << (c.base ? c.base : "unset") << " " << c.in;
  }
  ::unsetenv("ZEVO_SC_IMAGE_URL");
  // The default hosts are still kept with the variable set.
  ::setenv("ZEVO_SC_IMAGE_URL", "https://127.0.0.1:4443", 1);
  EXPECT_EQ(accepted_artwork("soundcloud", "https://i1.sndcdn.com/a-large.jpg"),
            "https://i1.sndcdn.com/a-t500x500.jpg");
  ::unsetenv("ZEVO_SC_IMAGE_URL");
}

// The literals are split because a hex escape takes in every hex digit after it: "\x01b" would be
// one character, not a control followed by b. The bytes c2 85 encode U+0085, a control, and are
// dropped as a pair; c2 a0 is the no-break space and stays.
TEST(CleanTextField, DropsControlsAndCutsAt200) {
  EXPECT_EQ(clean_text_field("a\x01" "b\x7f" "c\xc2\x85" "d\xc2\xa0"), "abcd\xc2\xa0");
  EXPECT_EQ(clean_text_field("\x01\x02\n"), "");
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "я";
  // The limit counts characters, not bytes: 300 letters of two bytes are 600 bytes, and the cut
  // leaves 200 * 2 = 400 without splitting a letter.
  EXPECT_EQ(clean_text_field(long_text).size(), 400u);  // 200 two-byte letters
  // Controls are dropped before the count starts. If the 250 newlines used up the limit of 200,
  // "abc" would be lost.
  EXPECT_EQ(clean_text_field(std::string(250, '\n') + "abc"), "abc");
  // The byte ff can't occur in UTF-8; it is skipped alone, and the text after it is kept.
  EXPECT_EQ(clean_text_field("a\xff" "b"), "ab");
}

TEST(StreamUrl, ProxyUrlWithPortCellAndToken) {
  const std::string before = stream_url("youtube", "ab");
  // Source and id travel as the lowercase hex of their bytes, "ab" as 6162, so slashes or colons
  // in an id can't disturb the path.
  EXPECT_EQ(before, "http://127.0.0.1:0/t/" + proxy_token() + "/796f7574756265/6162");
  EXPECT_EQ(set_proxy_port(43210), 43210);
  // The call returns the port in force, not the one asked for, so a later caller learns that its
  // value wasn't taken.
  EXPECT_EQ(set_proxy_port(1), 43210);  // set once
  EXPECT_EQ(stream_url("soundcloud", "https://x/y"),
            "http://127.0.0.1:43210/t/" + proxy_token() + "/736f756e64636c6f7564/" + hex_bytes("https://x/y"));
  // A local track bypasses the proxy: its id is the path, returned with the space unescaped.
  EXPECT_EQ(stream_url("local", "/music/a b.mp3"), "/music/a b.mp3");
}

TEST(NormalizeTrack, FillsDefaultsAndRemembers) {
  // Artwork from a host that isn't accepted is dropped, and the track is still built. Missing
  // artist and duration become "" and 0.
  Track t = normalize_track({"youtube", "vid1", "Song", std::nullopt, "https://evil.org/x.jpg", std::nullopt});
  EXPECT_EQ(t.artist, "");
  EXPECT_EQ(t.duration_sec, 0);
  EXPECT_EQ(t.artwork, std::nullopt);
  EXPECT_EQ(t.url, stream_url("youtube", "vid1"));
  EXPECT_EQ(remembered_track_info("youtube:vid1"), (std::pair<std::string, std::string>{"Song", ""}));
  // The same source and id again: the newer title and artist replace the remembered pair.
  normalize_track({"youtube", "vid1", "Song 2", "Band", std::nullopt, 12.5});
  EXPECT_EQ(remembered_track_info("youtube:vid1"), (std::pair<std::string, std::string>{"Song 2", "Band"}));
  // A track without a title isn't remembered, even when it has an artist.
  normalize_track({"youtube", "untitled", "", "Band", std::nullopt, 1});
  EXPECT_EQ(remembered_track_info("youtube:untitled"), std::nullopt);
}

TEST(NormalizeTrack, ConcurrentUse) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Each thread writes its own range of ids, thread 3 from 30000 to 31999, so the threads
      // share the store but no key.
      for (int i = 0; i < 2000; ++i) normalize_track({"youtube", std::to_string(t * 10000 + i), "x", {}, {}, {}});
    });
  for (auto& th : threads) th.join();
  // This is the last id of thread 3. Up to 6000 entries from the other threads may follow it, and
  // it must still be found.
  EXPECT_TRUE(remembered_track_info("youtube:31999").has_value());
}

}  // namespace
}  // namespace zevo::core
