// The downloads page's rules: the storage bar's weights, sizes and formats
// as text, and the search filter.
#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/downloads/downloads_page.h"

namespace zevo::ui {
namespace {

TEST(StorageBar, WeightsFollowTheScaleAndTheMinimumShares) {
  struct Case {
    double d, c;
    StorageBarWeights want;
  };
  // The three weights of each row add up to 1000. On a scale of 512, 100 of cache gives 195, while
  // 1 of downloads would give about 2 and is raised to 30. Negative and NaN sizes count as zero.
  const std::vector<Case> cases = {
      {0, 0, {0, 0, 1000}},
      {1, 0, {30, 0, 970}},
      {600, 10, {855, 30, 115}},
      {486.4, 0.5, {950, 1, 49}},  // downloads 0.95 of 512: the cache keeps its true share
      {0, 100, {0, 195, 805}},
      {-5, std::nan(""), {0, 0, 1000}},
  };
  for (const auto& c : cases) EXPECT_EQ(storageBarWeights(c.d, c.c), c.want) << c.d << " " << c.c;
}

TEST(StorageBar, LegendTexts) {
  // The decimal comma and "МБ" expected below depend on this language.
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(megabytesText(9.5), "9,5 МБ");
  EXPECT_EQ(megabytesText(10), "10 МБ");
  EXPECT_EQ(formatsText({}), "M4A / MP3");
  // Repeated formats collapse, and the order is not that of the keys, where MP3 comes first.
  EXPECT_EQ(formatsText({{"a", {1, "MP3"}}, {"b", {2, "M4A"}}, {"c", {3, "MP3"}}}), "M4A / MP3");
  EXPECT_EQ(formatsText({{"a", {1, "WEBM"}}}), "WEBM");
}

TEST(DownloadsFilter, MatchesTitleOrArtistInAnyCase) {
  std::vector<core::Track> tracks = {{"sc", "1", "Ночной Город", "Kino", {}, 0, ""},
                                     {"sc", "2", "Day", "ГРУППА", {}, 0, ""}};
  EXPECT_EQ(filteredDownloads(tracks, "").size(), 2u);
  // The query is trimmed, and case is ignored for Cyrillic too, not just ASCII.
  EXPECT_EQ(filteredDownloads(tracks, "  ГОРОД ").size(), 1u);
  EXPECT_EQ(filteredDownloads(tracks, "группа").front().id, "2");
  EXPECT_TRUE(filteredDownloads(tracks, "zzz").empty());
}

}  // namespace
}  // namespace zevo::ui
