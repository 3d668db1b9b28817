// Artwork addresses: the allow-list, the catalogue enlargements and the
// size variants per host.
#include "ui/catalogue/readers/artwork_urls.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace zevo::ui {
namespace {

// The guard names the service host that the svc.example.org address below relies on. The other
// accepted hosts stand without it.
TEST(ArtworkUrls, AllowList) {
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", "https://svc.example.org");
  EXPECT_TRUE(isAllowedImageUrl("https://i.ytimg.com/vi/x/hqdefault.jpg"));
  EXPECT_TRUE(isAllowedImageUrl("https://i.scdn.co/image/ab67"));
  EXPECT_TRUE(isAllowedImageUrl("https://avatars.yandex.net/get-music-content/1/x/400x400"));
  EXPECT_TRUE(isAllowedImageUrl("https://svc.example.org/avatars/u1.png"));
  EXPECT_FALSE(isAllowedImageUrl("http://i.ytimg.com/vi/x/hqdefault.jpg")) << "https only";
  EXPECT_FALSE(isAllowedImageUrl("https://evilytimg.com/x.jpg"))
      << "a host ending in the name is not on it";
  EXPECT_FALSE(isAllowedImageUrl("https://example.com/x.jpg"));
  EXPECT_FALSE(isAllowedImageUrl(""));
  // The prefix is 20 characters, so 580 letters make an address of exactly 600, which still
  // passes, and 581 make 601, which does not. Deriving the filler from the prefix keeps the bound
  // exact if the prefix is edited.
  const std::string prefix = "https://i.ytimg.com/";
  EXPECT_TRUE(isAllowedImageUrl(prefix + std::string(600 - prefix.size(), 'a')));
  EXPECT_FALSE(isAllowedImageUrl(prefix + std::string(601 - prefix.size(), 'a')));
}

TEST(ArtworkUrls, NormaliseTable) {
  // Refused input gives nullopt, not an empty string: plain http, an unlisted host, blanks only
  // and no value alike. Outer spaces are trimmed before the address is judged, and a listed host
  // whose size suffix is not recognised, such as =p-keep, comes back unchanged.
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {"https://is1-ssl.mzstatic.com/image/a/100x100bb.jpg",
       "https://is1-ssl.mzstatic.com/image/a/600x600bb.jpg"},
      {"https://lh3.googleusercontent.com/x=w120-h120-l90-rj",
       "https://lh3.googleusercontent.com/x=w800-h800-l90-rj"},
      {"https://yt3.ggpht.com/x=s120", "https://yt3.ggpht.com/x=w800-h800-l90-rj"},
      {"https://lh3.googleusercontent.com/x=p-keep", "https://lh3.googleusercontent.com/x=p-keep"},
      {"https://i1.sndcdn.com/artworks-1-large.jpg",
       "https://i1.sndcdn.com/artworks-1-t500x500.jpg"},
      {"https://i.ytimg.com/vi/a/default.jpg", "https://i.ytimg.com/vi/a/hqdefault.jpg"},
      {"  https://f4.bcbits.com/img/a1_16.jpg ", "https://f4.bcbits.com/img/a1_16.jpg"},
      {"http://is1-ssl.mzstatic.com/a/100x100bb.jpg", std::nullopt},
      {"https://example.com/a.jpg", std::nullopt},
      {"   ", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  // The input is printed on failure because one loop covers the whole table, and a failed row
  // would otherwise be hard to find.
  for (const auto& [in, out] : cases)
    EXPECT_EQ(normaliseArtworkUrl(in), out) << in.value_or("<none>");
}

TEST(ArtworkUrls, UpgradeBySize) {
  struct Case {
    const char* in;
    int size;
    const char* out;
  };
  // Sizes select a variant in both directions, so a large address can come back smaller: _16 at
  // 120 becomes _7. The _2 rows show that the result depends on the size asked, not on starting
  // from the largest variant. For a service avatar the old size parameter is dropped and twice the
  // size is appended, 96 giving size=192. At 256 no size is written, and the question mark goes
  // too when no parameter is left.
  const Case cases[] = {
      {"https://i1.sndcdn.com/a-t500x500.jpg", 64, "https://i1.sndcdn.com/a-large.jpg"},
      {"https://i1.sndcdn.com/a-t500x500.jpg", 200, "https://i1.sndcdn.com/a-t300x300.jpg"},
      {"https://i1.sndcdn.com/a-t500x500.jpg", 400, "https://i1.sndcdn.com/a-t500x500.jpg"},
      {"https://i.ytimg.com/vi/a/hqdefault.jpg", 200, "https://i.ytimg.com/vi/a/mqdefault.jpg"},
      {"https://i.ytimg.com/vi/a/hqdefault.jpg", 640, "https://i.ytimg.com/vi/a/maxresdefault.jpg"},
      {"https://lh3.googleusercontent.com/x=w800-h800-l90-rj", 300,
       "https://lh3.googleusercontent.com/x=w300-h300-l90-rj"},
      {"https://f4.bcbits.com/img/a_16.jpg", 120, "https://f4.bcbits.com/img/a_7.jpg"},
      {"https://f4.bcbits.com/img/a_16.jpg", 300, "https://f4.bcbits.com/img/a_2.jpg"},
      {"https://f4.bcbits.com/img/a_16.jpg", 500, "https://f4.bcbits.com/img/a_16.jpg"},
      {"https://f4.bcbits.com/img/a_2.jpg", 120, "https://f4.bcbits.com/img/a_7.jpg"},
      {"https://f4.bcbits.com/img/a_2.jpg", 300, "https://f4.bcbits.com/img/a_2.jpg"},
      {"/avatars/u1.png?size=64&v=2", 96, "/avatars/u1.png?v=2&size=192"},
      {"/avatars/u1.png?size=64&v=2", 256, "/avatars/u1.png?v=2"},
      {"/avatars/u1.png?size=64", 256, "/avatars/u1.png"},
      {"not a url", 100, "not a url"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(upgradeArtworkUrl(c.in, c.size), c.out) << c.in << " @" << c.size;
}

TEST(ArtworkUrls, AbsoluteServiceUrl) {
  // The variable ends in a slash and the path begins with one, so the first check also proves that
  // the two are joined with a single slash.
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", "https://svc.example.org/");
  EXPECT_EQ(absoluteServiceUrl("/avatars/u1.png"), "https://svc.example.org/avatars/u1.png");
  EXPECT_EQ(absoluteServiceUrl("https://x.org/a"), "https://x.org/a");
}

}  // namespace
}  // namespace zevo::ui
