// The library row's and the home card's quick menus: their entries, in
// order, under each condition.
#include <gtest/gtest.h>

#include <map>

#include "ui/base/i18n/translate.h"
#include "ui/menus/quick_track_menus.h"

namespace zevo::ui {
namespace {

// Takes the source first and the id second. The fields are filled by position, so a change in the
// order of Track's fields must be followed here.
core::Track track(std::string source, std::string id, std::string artist = "Artist") {
  return core::Track{std::move(source), std::move(id), "Song", std::move(artist),
                     std::nullopt,      180,           ""};
}

// Shows a divider, whose id is empty, as a bar, so an expected list states where the groups split
// as well as the order.
std::vector<std::string> ids(const std::vector<QuickMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id.empty() ? "|" : e.id);
  return out;
}

using Ids = std::vector<std::string>;

// A playlist id or inFavourites adds the last divider and remove, webLink adds copy, and a blank
// artist drops artist. The local tracks get no download entry whether downloaded is set or not;
// for the other sources it turns dl into redl and undl.
TEST(QuickTrackMenus, TheLibraryRowOffersWhatTheTrackAndItsListAllow) {
  i18n::uiLanguage().set("ru");
  struct Case {
    const char* name;
    QuickTrackMenuRequest request;
    QuickMenuFacts facts;
    Ids want;
  };
  QuickTrackMenuRequest search{.track = track("soundcloud", "12")};
  QuickTrackMenuRequest playlistLocal{.track = track("local", "/m/a.mp3"), .playlistId = "p1"};
  QuickTrackMenuRequest playlistHttps{.track = track("local", "https://example.org/a.mp3"),
                                      .playlistId = "p1"};
  QuickTrackMenuRequest favourite{.track = track("youtube", "abc"), .inFavourites = true};
  QuickTrackMenuRequest blank{.track = track("soundcloud", "12", "   ")};
  const std::vector<Case> cases = {
      {"a search result, not downloaded",
       search,
       {},
       {"next", "queue", "|", "playlist", "like", "artist", "dl"}},
      {"a local file in a playlist",
       playlistLocal,
       {.downloaded = true},
       {"next", "queue", "|", "playlist", "like", "artist", "|", "remove"}},
      {"a local https file in a playlist, with its link",
       playlistHttps,
       {.webLink = true},
       {"next", "queue", "|", "playlist", "like", "artist", "copy", "|", "remove"}},
      {"a downloaded favourite with a link",
       favourite,
       {.liked = true, .downloaded = true, .webLink = true},
       {"next", "queue", "|", "playlist", "like", "artist", "redl", "undl", "copy", "|", "remove"}},
      {"an artist of spaces", blank, {}, {"next", "queue", "|", "playlist", "like", "dl"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(libraryTrackMenuEntries(c.request, c.facts)), c.want) << c.name;

  // Dividers take an index too: without a link the list runs next, queue, divider, playlist, like,
  // artist, redl, undl, divider, remove, so 4 is like and 7 is undl.
  auto liked = libraryTrackMenuEntries(favourite, {.liked = true, .downloaded = true});
  EXPECT_EQ(liked[4].label, "Убрать из любимого");
  EXPECT_EQ(liked[7].label, "Удалить из офлайна");
  // In favourites, remove reads the same as like at index 4; id, place and the destructive flag
  // tell them apart.
  EXPECT_EQ(liked.back().label, "Убрать из любимого");
  EXPECT_TRUE(liked.back().destructive);
  EXPECT_EQ(libraryTrackMenuEntries(playlistLocal, {}).back().label, "Убрать из плейлиста");
  EXPECT_EQ(libraryTrackMenuEntries(search, {})[4].label, "В любимые");
  EXPECT_EQ(libraryTrackMenuEntries(search, {})[0].label, "Играть следующим");
}

// The card opens with play, puts like ahead of playlist and has no download entry; a blank artist
// drops artist here too.
TEST(QuickTrackMenus, TheHomeCardHasNoDividersAndEndsWithTheFullMenu) {
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(ids(homeTrackMenuEntries(track("youtube", "abc"), {.liked = true, .webLink = true})),
            (Ids{"play", "next", "queue", "like", "playlist", "artist", "copy", "more"}));
  EXPECT_EQ(ids(homeTrackMenuEntries(track("soundcloud", "1", " "), {})),
            (Ids{"play", "next", "queue", "like", "playlist", "more"}));
  EXPECT_EQ(homeTrackMenuEntries(track("soundcloud", "1"), {.liked = true})[3].label,
            "Убрать из любимого");
  // The library row's entry with this id has a different label, so the two wordings are checked
  // apart.
  EXPECT_EQ(homeTrackMenuEntries(track("soundcloud", "1"), {})[1].label, "Включить следующим");
  i18n::uiLanguage().set("en");
  // Labels are translated when the entries are made, so a change of language shows in the next
  // call.
  EXPECT_EQ(homeTrackMenuEntries(track("soundcloud", "1"), {})[3].label,
            i18n::translate("В любимые"));
  i18n::uiLanguage().set("ru");
}

TEST(QuickTrackMenus, EveryEntryHasItsIconAndOnlyTheRightOnesAreTinted) {
  i18n::uiLanguage().set("ru");
  struct Icon {
    std::string icon;
    bool accent, destructive;
    bool operator==(const Icon&) const = default;
  };
  // Keyed by id, which leaves out the dividers and the order. If two entries had one id, the later
  // would replace the earlier.
  auto icons = [](const std::vector<QuickMenuEntry>& entries) {
    std::map<std::string, Icon> out;
    for (const auto& e : entries)
      if (!e.id.empty()) out[e.id] = {e.icon, e.accent, e.destructive};
    return out;
  };
  QuickTrackMenuRequest favourite{.track = track("youtube", "abcdefg"), .inFavourites = true};
  const auto liked = icons(
      libraryTrackMenuEntries(favourite, {.liked = true, .downloaded = true, .webLink = true}));
  const std::map<std::string, Icon> want = {
      {"next", {"queue_play_next", false, false}},  {"queue", {"add_to_queue", false, false}},
      {"playlist", {"playlist_add", false, false}}, {"like", {"heart_broken", true, false}},
      {"artist", {"person", false, false}},         {"redl", {"refresh", false, false}},
      {"undl", {"download_done", true, false}},     {"copy", {"link", false, false}},
      {"remove", {"playlist_remove", false, true}},
  };
  // Comparing whole maps also fails on a missing or an extra entry, not just on a wrong icon.
  EXPECT_EQ(liked, want);
  const auto plain = icons(libraryTrackMenuEntries({.track = track("soundcloud", "1")}, {}));
  // at throws for a missing id, so an absent entry fails the test instead of being compared as an
  // empty Icon.
  EXPECT_EQ(plain.at("like"), (Icon{"favorite", false, false}));
  EXPECT_EQ(plain.at("dl"), (Icon{"download", false, false}));
  // The home card tints nothing, its broken heart included.
  const auto home = icons(homeTrackMenuEntries(track("youtube", "abcdefg"), {.liked = true}));
  EXPECT_EQ(home.at("play"), (Icon{"play_arrow", false, false}));
  EXPECT_EQ(home.at("like"), (Icon{"heart_broken", false, false}));
  EXPECT_EQ(home.at("more"), (Icon{"more_horiz", false, false}));
}

}  // namespace
}  // namespace zevo::ui
