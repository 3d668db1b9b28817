/*
 * Pins down how share texts become WinDeepLink values and which texts are refused. Most cases pass
 * the web host explicitly, while the last test leaves it out and takes it from the environment.
 * Track references get the closest look, since they may arrive as base64, as a percent-encoded URL
 * or as a bare video id.
 */
#include "ui/base/deep_link.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace zevo::ui {
namespace {

constexpr std::string_view kHost = "zevo.example";

// GLib allocates the encoded text, so it is copied into the string before g_free releases it.
std::string b64(std::string_view s) {
  gchar* e = g_base64_encode(reinterpret_cast<const guchar*>(s.data()), s.size());
  std::string out = e;
  g_free(e);
  return out;
}

// The other fields keep their defaults, so comparing with this value also proves that the parser
// left them unset.
WinDeepLink profile(std::string handle) {
  WinDeepLink l;
  l.kind = WinDeepLinkKind::profile;
  l.handle = std::move(handle);
  return l;
}

TEST(ParseShareLink, ProfileLinksInEveryForm) {
  // Scheme and host ignore case, and surrounding blanks and quotes are stripped. In the app scheme
  // the kind may stand where a host would, as in //u/alice, or follow the web host. Empty segments
  // are dropped, so u//alice/ still gives alice.
  for (const char* text :
       {"redadarur://u/alice", "redadarur:u/alice", "https://zevo.example/u/alice",
        "HTTPS://ZEVO.Example/u/alice", "REDADARUR://u/alice", "  \"  redadarur://u/alice \" ",
        "'redadarur://u/alice'", "redadarur://zevo.example/u/alice", "redadarur://u//alice/"}) {
    auto link = parseShareLink(text, kHost);
    ASSERT_TRUE(link) << text;
    EXPECT_EQ(*link, profile("alice")) << text;
  }
}

TEST(ParseShareLink, RejectedInputs) {
  // The kind letter is case-sensitive, unlike scheme and host: P/code fails where p/AbC123 passes
  // in the next test. Empty text inside quotes counts as empty.
  for (const char* text :
       {"", "  ", "\"\"", "https://other.example/u/alice", "ftp://zevo.example/u/a",
        "redadarur:P/code", "https://zevo.example/P/code", "redadarur://t/abc",
        "redadarur://u/a/b/c/d", "redadarur://x/y", "not a uri at all", "redadarur://t/spotify/aGk",
        "redadarur://t/soundcloud/%%%", "redadarur://t/soundcloud/not*base64"}) {
    EXPECT_FALSE(parseShareLink(text, kHost)) << text;
  }
  // Without a configured web host only the app scheme counts.
  EXPECT_FALSE(parseShareLink("https://zevo.example/u/alice", ""));
  EXPECT_TRUE(parseShareLink("redadarur://u/alice", ""));
}

TEST(ParseShareLink, PlaylistAndShortTrack) {
  auto p = parseShareLink("redadarur://p/AbC123", kHost);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, WinDeepLinkKind::playlist);
  EXPECT_EQ(p->id, "AbC123");
  auto p2 = parseShareLink("https://zevo.example/playlist/XYZ", kHost);
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->id, "XYZ");
  auto s = parseShareLink("redadarur://s/k9", kHost);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, WinDeepLinkKind::shortTrack);
  EXPECT_EQ(s->id, "k9");
}

TEST(ParseShareLink, TrackReferences) {
  const std::string url = "https://soundcloud.com/artist/song";
  std::string safe = b64(url);
  // Turns standard base64 into the URL-safe form: + and / are swapped for - and _, and the padding
  // is cut below. The parser has to accept it without padding.
  for (char& c : safe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!safe.empty() && safe.back() == '=') safe.pop_back();

  auto t = parseShareLink(
      "redadarur://t/soundcloud/" + safe + "?t=Song&title=Other&a=Artist&i=https%3A%2F%2Fimg",
      kHost);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->kind, WinDeepLinkKind::track);
  EXPECT_EQ(t->provider, "soundcloud");
  EXPECT_EQ(t->trackRef, url);
  EXPECT_EQ(t->title, "Song");  // "t" wins over "title"
  EXPECT_EQ(t->artist, "Artist");
  EXPECT_EQ(t->artwork, "https://img");

  // Already a URL after percent-decoding: used as it is.
  auto raw = parseShareLink("redadarur://track/youtube/https%3A%2F%2Fyoutu.be%2Fx", kHost);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->trackRef, "https://youtu.be/x");
  EXPECT_EQ(raw->title, "");
  EXPECT_EQ(raw->artwork, std::nullopt);

  // An undecodable reference is a plain video id only for "track" + youtube.
  auto id = parseShareLink("redadarur://track/youtube/dQw4w9WgX*Q", kHost);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->trackRef, "dQw4w9WgX*Q");
  EXPECT_FALSE(parseShareLink("redadarur://t/youtube/dQw4w9WgX*Q", kHost));
  EXPECT_FALSE(parseShareLink("redadarur://track/soundcloud/dQw4w9WgX*Q", kHost));

  // Base64 of bytes that are not UTF-8 does not decode.
  EXPECT_FALSE(parseShareLink("redadarur://t/bandcamp/" + b64("\xff\xfe\xfd"), kHost));
  EXPECT_EQ(parseShareLink("redadarur://t/bandcamp/" + b64("https://x.bandcamp.com/track/a"), kHost)
                ->trackRef,
            "https://x.bandcamp.com/track/a");
}

TEST(ParseShareLink, EncodedSlashesStayInsideTheirSegment) {
  auto p = parseShareLink("redadarur://p/..%2F..%2Fadmin", kHost);
  ASSERT_TRUE(p);
  // The path is split before it is decoded; the other way round, %2F would cut this id into
  // several segments.
  EXPECT_EQ(p->id, "../../admin");
  // Dots are encoded as well, so an id of this shape cannot climb out of its place when put into a
  // request path.
  EXPECT_EQ(encodePathSegment(*p->id), "%2E%2E%2F%2E%2E%2Fadmin");
  EXPECT_EQ(encodePathSegment("Ab_c-9~"), "Ab_c-9~");
  EXPECT_EQ(encodePathSegment("a b?c#d"), "a%20b%3Fc%23d");
}

TEST(ServiceWebHost, FromTheEnvironmentLowerCased) {
  g_setenv("ZEVO_SERVICE_URL", "https://Music.Example.ORG:8443/api", TRUE);
  EXPECT_EQ(serviceWebHost(), "music.example.org");
  EXPECT_TRUE(parseShareLink("https://music.example.org/u/bob"));
  g_unsetenv("ZEVO_SERVICE_URL");
  EXPECT_EQ(serviceWebHost(), "");
  // The same link passed while the variable was set, so the host is read anew and not remembered
  // from the first call.
  EXPECT_FALSE(parseShareLink("https://music.example.org/u/bob"));
}

}  // namespace
}  // namespace zevo::ui
