// The library's like check over its shared favourites: a key is found
// exactly when a favourite has that source and id, and storing the same
// shared favourites again keeps the keys worked out for them.
#include <gtest/gtest.h>

#include "ui/library/library_data.h"

namespace zevo::ui {
namespace {

core::Track track(std::string source, std::string id) {
  core::Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = "t " + t.id;
  return t;
}

TEST(FavouriteKeys, AKeyIsFoundExactlyForAFavourite) {
  const FavouriteKeys keys(
      SharedTrackList({track("youtube", "b"), track("soundcloud", "a"), track("youtube", "a:b"),
                       track("youtube", "a"), track("bandcamp", "zz")}));
  const struct {
    const char* key;
    bool found;
  } cases[] = {
      {"youtube:a", true},     {"youtube:b", true},     {"soundcloud:a", true},
      {"bandcamp:zz", true},   {"youtube:a:b", true},  // an id may hold ':'
      {"soundcloud:b", false}, {"youtube:c", false},    {"youtube:", false},
      {"youtube", false},      {":a", false},           {"", false},
      {"bandcamp:z", false},   {"bandcamp:zzz", false},
  };
  for (const auto& c : cases) EXPECT_EQ(keys.contains(c.key), c.found) << c.key;
  EXPECT_FALSE(FavouriteKeys().contains("youtube:a"));
}

TEST(FavouriteKeys, TheCacheKeepsTheKeysOfTheSameSharedFavourites) {
  LibraryCache cache;
  const SharedTrackList favourites({track("youtube", "a"), track("youtube", "b")});
  LibrarySnapshot first;
  first.favourites = favourites;
  cache = std::move(first);
  const auto keys = cache.favouriteKeys();
  EXPECT_TRUE(keys->contains("youtube:b"));

  LibrarySnapshot again;
  again.favourites = favourites;
  cache = std::move(again);
  EXPECT_EQ(cache.favouriteKeys(), keys);

  LibrarySnapshot other;
  other.favourites = SharedTrackList({track("youtube", "c")});
  cache = std::move(other);
  EXPECT_TRUE(cache.favouriteKeys()->contains("youtube:c"));
  EXPECT_FALSE(cache.favouriteKeys()->contains("youtube:b"));
  cache.clear();
  EXPECT_FALSE(cache.favouriteKeys()->contains("youtube:c"));
}

}  // namespace
}  // namespace zevo::ui
