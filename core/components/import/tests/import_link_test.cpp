/*
 * Checks how pasted text turns into an import link and how such a link is then taken apart. Text
 * goes first through extraction, which settles on one https link or an error, and that link goes
 * on to classification, which names the service or refuses it. The remaining tests feed ready
 * addresses to the helpers that pull list ids, kind and id pairs or path segments out of them, and
 * pin the rules for what counts as an id or a usable location.
 */
#include "core/components/import/import_link.h"

#include <gtest/gtest.h>

namespace zevo::core::import {
namespace {

// What a pasted text leads to before any request: the class of its link, or
// the failure text.
struct Pasted {
  const char* text;
  const char* link;  // expected extracted link; nullptr when extraction fails
  // Empty beside a non-null link means that extraction succeeds and classification is the step
  // that must fail with `error`.
  std::optional<LinkKind> kind;
  const char* error;  // failure of extraction or classification
};

TEST(ImportLink, PastedTexts) {
  using K = LinkKind;
  // Rows with two candidates fix the precedence. A Spotify URI of an accepted kind beats an https
  // link before it, but `spotify:artist:abc` is not accepted, so the web link after it is taken. A
  // link to a known service likewise beats the earlier `a.example` one. An unknown host on its own
  // is still extracted and is refused only by classification. Wrapping quotes and brackets,
  // trailing punctuation and zero-width characters are dropped, and a no-break space ends the
  // link.
  const Pasted cases[] = {
      {"", nullptr, {}, kPasteALink},
      {"just words", nullptr, {}, kPasteALink},
      {"spotify:playlist:37i9dQZF1DXcBWIGoYBM5M", "https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M",
       K::spotify_web, nullptr},
      {"see https://youtube.com/x and spotify:album:abc123", "https://open.spotify.com/album/abc123", K::spotify_web,
       nullptr},
      {"spotify:user:me:playlist:abc", nullptr, {}, kPasteALink},
      {"spotify:artist:abc https://open.spotify.com/playlist/p1", "https://open.spotify.com/playlist/p1",
       K::spotify_web, nullptr},
      {"spotify:track:a/b", nullptr, {}, kPasteALink},
      {"http://a.example/x https://www.youtube.com/playlist?list=PL1", "https://www.youtube.com/playlist?list=PL1",
       K::youtube, nullptr},
      {"(https://music.youtube.com/playlist?list=PLabc).", "https://music.youtube.com/playlist?list=PLabc",
       K::youtube, nullptr},
      {"«https://youtube.com/playlist?list=PLx»", "https://youtube.com/playlist?list=PLx", K::youtube, nullptr},
      {"\u200bhttps://you\u200dtube.com/playlist?list=PLz\ufeff", "https://youtube.com/playlist?list=PLz",
       K::youtube, nullptr},
      {"http://youtu.be/abc?list=PL9", "https://youtu.be/abc?list=PL9", K::youtube, nullptr},
      {"https://m.youtube.com/watch?v=1", "https://m.youtube.com/watch?v=1", K::youtube, nullptr},
      {"https://WWW.YouTube.com/playlist?list=PL1", "https://WWW.YouTube.com/playlist?list=PL1", K::youtube, nullptr},
      {"https://notyoutube.com/playlist?list=PL1", "https://notyoutube.com/playlist?list=PL1", {}, kUnsupported},
      {"https://youtube.com:443/playlist?list=PL1", "https://youtube.com:443/playlist?list=PL1", {}, kNotALink},
      {"https://user@youtube.com/playlist?list=PL1", "https://user@youtube.com/playlist?list=PL1", {}, kNotALink},
      {"https:///nohost", "https:///nohost", {}, kNotALink},
      {"https://on.soundcloud.com/abc", "https://on.soundcloud.com/abc", K::soundcloud_short, nullptr},
      {"https://soundcloud.com/a/sets/b", "https://soundcloud.com/a/sets/b", K::soundcloud, nullptr},
      {"https://m.soundcloud.com/a/likes", "https://m.soundcloud.com/a/likes", K::soundcloud, nullptr},
      {"https://www.soundcloud.com/a", "https://www.soundcloud.com/a", K::soundcloud, nullptr},
      {"https://open.spotify.com/playlist/abc?si=1", "https://open.spotify.com/playlist/abc?si=1", K::spotify_web,
       nullptr},
      {"https://play.spotify.com/album/x", "https://play.spotify.com/album/x", K::spotify_web, nullptr},
      {"https://www.spotify.com/playlist/x", "https://www.spotify.com/playlist/x", {}, kUnsupported},
      {"https://spotify.link/abc", "https://spotify.link/abc", K::spotify_short, nullptr},
      {"https://spoti.fi/abc", "https://spoti.fi/abc", K::spotify_short, nullptr},
      {"https://spotify.app.link/abc", "https://spotify.app.link/abc", K::spotify_short, nullptr},
      {"https://music.yandex.ru/users/me/playlists/3", "https://music.yandex.ru/users/me/playlists/3",
       K::yandex_music, nullptr},
      {"https://music.yandex.kz/album/1", "https://music.yandex.kz/album/1", K::yandex_music, nullptr},
      {"https://music.yandex.com/album/1", "https://music.yandex.com/album/1", K::yandex_music, nullptr},
      {"https://yandex.ru/music/album/1", "https://yandex.ru/music/album/1", K::yandex_main, nullptr},
      {"https://yandex.com/music/playlist/abc", "https://yandex.com/music/playlist/abc", K::yandex_main, nullptr},
      {"https://yandex.ru/search/?text=x", "https://yandex.ru/search/?text=x", {}, kUnsupported},
      {"https://yandex.by/music/album/1", "https://yandex.by/music/album/1", {}, kUnsupported},
      {"https://example.com/x", "https://example.com/x", {}, kUnsupported},
      {"link: https://soundcloud.com/a/sets/b, thanks", "https://soundcloud.com/a/sets/b", K::soundcloud, nullptr},
      {"'https://soundcloud.com/a';", "https://soundcloud.com/a", K::soundcloud, nullptr},
      {"<https://soundcloud.com/a>", "https://soundcloud.com/a", K::soundcloud, nullptr},
      {"[https://soundcloud.com/a]", "https://soundcloud.com/a", K::soundcloud, nullptr},
      {"https://soundcloud.com/a\u00a0next", "https://soundcloud.com/a", K::soundcloud, nullptr},
      {"http://soundcloud.com/a?x=http://b", "https://soundcloud.com/a?x=https://b", K::soundcloud, nullptr},
  };
  for (const auto& c : cases) {
    // The rows share the same assertions, so the trace is what tells which text failed.
    SCOPED_TRACE(c.text);
    auto link = extract_import_link(c.text);
    if (!c.link) {
      // A fatal check, because the next line reads the error, which exists only when extraction
      // failed.
      ASSERT_FALSE(link.has_value());
      EXPECT_EQ(link.error().display(), c.error);
      continue;
    }
    ASSERT_TRUE(link.has_value()) << link.error().display();
    EXPECT_EQ(*link, c.link);
    // Classification gets the extracted link and not the pasted text, so it sees the address after
    // cleaning and the change to https.
    auto kind = classify_import_link(*link);
    if (c.kind) {
      ASSERT_TRUE(kind.has_value()) << kind.error().display();
      EXPECT_EQ(*kind, *c.kind);
    } else {
      ASSERT_FALSE(kind.has_value());
      EXPECT_EQ(kind.error().display(), c.error);
    }
  }
}

TEST(ImportLink, YoutubeListId) {
  EXPECT_EQ(youtube_list_id("https://music.youtube.com/playlist?list=PLabc"), "PLabc");
  // The first `list` parameter wins over a later one, and `_`, `-` and `.` are kept as part of the
  // id.
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?v=1&list=RD_x-y.z&list=other"), "RD_x-y.z");
  // A parameter without `=` is stepped over, and the fragment is not searched, so `PL2` plays no
  // part.
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?flag&list=PL1#list=PL2"), "PL1");
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?v=1"), std::nullopt);
  // Percent escapes are not decoded; the `%` itself makes the value unfit as an id.
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?list=PL%20x"), std::nullopt);
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?list="), std::nullopt);
  // The length limit is 100 characters: 101 gives nothing at all and not a shortened id, while
  // exactly 100 passes.
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?list=" + std::string(101, 'a')), std::nullopt);
  EXPECT_EQ(youtube_list_id("https://youtube.com/watch?list=" + std::string(100, 'a')), std::string(100, 'a'));
}

TEST(ImportLink, SpotifyKindAndId) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/playlist/abc?si=x"), (P{"playlist", "abc"}));
  // Leading steps such as `intl-de`, `embed` or `user/me` are passed over until the kind is
  // reached, and the step after it is the id.
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/intl-de/album/a1"), (P{"album", "a1"}));
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/embed/track/t1"), (P{"track", "t1"}));
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/embed-legacy/playlist/p"), (P{"playlist", "p"}));
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/user/me/playlist/p2"), (P{"playlist", "p2"}));
  // An artist page has a well-formed id, but its kind is not one that can be imported.
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/artist/a"), std::nullopt);
  // `%2F` stays undecoded, so an escaped slash cannot slip into the id as a path separator.
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/playlist/a%2Fb"), std::nullopt);
  EXPECT_EQ(spotify_kind_and_id("https://open.spotify.com/"), std::nullopt);
}

TEST(ImportLink, PathSegments) {
  using V = std::vector<std::string>;
  // Empty steps from the double and the trailing slash vanish, and the query and fragment are cut
  // off first.
  EXPECT_EQ(url_path_segments("https://music.yandex.ru//users/me/?x=1#y"), (V{"users", "me"}));
  // Only the https prefix is taken off as a scheme. Here `http:` ends up in the place of the host
  // and is dropped, which leaves `host` as the first step; callers should pass the https form that
  // extraction yields.
  EXPECT_EQ(url_path_segments("http://host/a"), (V{"host", "a"}));
  EXPECT_EQ(url_path_segments("host/a#b/c"), (V{"a"}));
  EXPECT_EQ(url_path_segments("https://host"), V{});
  // A leading `music` step is removed on both hosts, so code that reads the steps can use the same
  // positions for either form of address.
  EXPECT_EQ(yandex_segments("https://yandex.ru/music/album/1/track/2"), (V{"album", "1", "track", "2"}));
  EXPECT_EQ(yandex_segments("https://music.yandex.ru/music/album/1"), (V{"album", "1"}));
}

TEST(ImportLink, PlainIds) {
  EXPECT_TRUE(is_plain_id("aZ09-._"));
  EXPECT_FALSE(is_plain_id(""));
  EXPECT_FALSE(is_plain_id("a b"));
  EXPECT_FALSE(is_plain_id("a/b"));
  // A letter outside ASCII is refused, even though it is a letter.
  EXPECT_FALSE(is_plain_id("ё"));
  EXPECT_FALSE(is_plain_id(std::string(101, 'a')));
  // Dot steps pass the plain test but never go into an address path.
  EXPECT_TRUE(is_plain_id(".."));
  // Only the whole ids `.` and `..` are refused, since a path would read them as steps; `..a` is
  // an ordinary name.
  EXPECT_FALSE(is_path_safe_id(".."));
  EXPECT_FALSE(is_path_safe_id("."));
  EXPECT_TRUE(is_path_safe_id("..a"));
}

TEST(ImportLink, UsableLocation) {
  // The tab passes unchanged, while the cases below show that bytes above ASCII and line breaks
  // make the whole value unusable; nothing is trimmed or escaped to rescue it.
  EXPECT_EQ(usable_location("https://x/y?\tz"), "https://x/y?\tz");
  EXPECT_EQ(usable_location(std::nullopt), std::nullopt);
  EXPECT_EQ(usable_location("https://x/\xd1\x8f"), std::nullopt);
  EXPECT_EQ(usable_location("https://x/\r\n"), std::nullopt);
}

}  // namespace
}  // namespace zevo::core::import
