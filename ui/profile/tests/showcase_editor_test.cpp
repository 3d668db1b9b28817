// The showcase editor's rules: the limit of five, the candidates and the
// merged search, and the editor in the own profile page: picking tracks
// stores them in order and the page shows them.
#include "ui/profile/showcase_editor.h"

#include <gtest/gtest.h>

namespace zevo::ui {
namespace {

core::Track t(std::string source, std::string id, std::string title = "T",
              std::string artist = "A") {
  core::Track track;
  track.source = std::move(source);
  track.id = std::move(id);
  track.title = std::move(title);
  track.artist = std::move(artist);
  return track;
}

std::vector<std::string> keys(const std::vector<core::Track>& list) {
  std::vector<std::string> out;
  for (const auto& x : list) out.push_back(x.key());
  return out;
}

TEST(ShowcaseRules, AtMostFiveInPickingOrder) {
  std::vector<core::Track> sel;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", std::to_string(i))), ShowcaseToggle::added);
  EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", "9")), ShowcaseToggle::full);
  EXPECT_EQ(sel.size(), 5u);
  EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", "1")), ShowcaseToggle::removed);
  EXPECT_EQ(toggleShowcaseTrack(sel, t("youtube", "9")), ShowcaseToggle::added);
  EXPECT_EQ(keys(sel), (std::vector<std::string>{"youtube:0", "youtube:2", "youtube:3", "youtube:4",
                                                 "youtube:9"}));
}

TEST(ShowcaseRules, CandidatesSearchAndFilter) {
  const auto c = showcaseCandidates({t("youtube", "a"), t("youtube", "b")},
                                    {t("youtube", "b"), t("soundcloud", "c")}, {t("local", "d")});
  EXPECT_EQ(keys(c),
            (std::vector<std::string>{"youtube:a", "youtube:b", "soundcloud:c", "local:d"}));
  const auto merged =
      mergeShowcaseSearch({t("soundcloud", "1"), t("soundcloud", "2"), t("soundcloud", "3")},
                          {t("youtube", "x"), t("soundcloud", "2")});
  EXPECT_EQ(keys(merged), (std::vector<std::string>{"soundcloud:1", "youtube:x", "soundcloud:2",
                                                    "soundcloud:3"}));
  const std::vector<core::Track> library{t("youtube", "a", "Лето", "Кино"),
                                         t("youtube", "b", "Dawn", "Mono")};
  EXPECT_EQ(keys(filterShowcaseCandidates(library, "  кино ")),
            (std::vector<std::string>{"youtube:a"}));
  EXPECT_EQ(keys(filterShowcaseCandidates(library, "ЛЕТО кино")),
            (std::vector<std::string>{"youtube:a"}));
  EXPECT_EQ(filterShowcaseCandidates(library, " ").size(), 2u);
}

}  // namespace
}  // namespace zevo::ui
