// The full track menu's entries under each condition, and the share link.
#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/menus/track_actions.h"
#include "ui/menus/track_menu_sheet.h"

namespace zevo::ui {
namespace {

using Id = TrackMenuItemId;

core::Track track(std::string source, std::string id, std::string artist = "Artist") {
  return core::Track{std::move(source), std::move(id), "Song", std::move(artist),
                     std::nullopt,      180,           ""};
}

// Keeps only the ids, in menu order, so one vector comparison checks both which entries appear and
// where they stand.
std::vector<Id> ids(const std::vector<TrackMenuItem>& items) {
  std::vector<Id> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

TEST(TrackMenuItems, EntriesFollowTheTrackAndWhatTheMenuKnows) {
  // The language is a shared setting, and the labels compared below are the Russian source
  // strings, so it is fixed first.
  i18n::uiLanguage().set("ru");
  struct Case {
    const char* name;
    TrackMenuRequest request;
    TrackMenuFacts facts;
    std::vector<Id> want;
  };
  TrackMenuRequest yt{.track = track("youtube", "abc")};
  TrackMenuRequest local{.track = track("local", "/m/a.mp3")};
  TrackMenuRequest inPlaylist{.track = track("soundcloud", "https://soundcloud.com/a/b")};
  // An empty body is enough, since the list only asks whether onRemove is set. That adds the
  // remove entry and also keeps removeFromLibrary out, even with inLibrary true.
  inPlaylist.onRemove = [] {};
  inPlaylist.removeLabel = "Убрать из любимого";
  TrackMenuRequest noLink{.track = track("soundcloud", "12345")};
  // Three spaces trim to nothing, so both artist entries drop out although the case is signed in.
  TrackMenuRequest blank{.track = track("soundcloud", "12345", "   ")};
  TrackMenuRequest extra{.track = track("soundcloud", "12345")};
  // Both entries get the id extra; they stand after addToQueue, in the order given here.
  extra.extraActions = {{"bedtime", "Таймер сна", [] {}}, {"equalizer", "Эквалайзер", [] {}}};
  // The facts are written by hand, so no player or store is asked. Leaving downloaded and
  // inLibrary unset means the answer is not in yet: the list then offers download and no library
  // removal.
  const std::vector<Case> cases = {
      {"youtube, signed in, downloaded, in the library",
       yt,
       {.signedIn = true, .shareable = true, .downloaded = true, .inLibrary = true},
       {Id::playNext, Id::addToQueue, Id::share, Id::copyLink, Id::radio, Id::repeatOne,
        Id::redownload, Id::deleteDownload, Id::removeFromLibrary, Id::addToPlaylist, Id::artist,
        Id::hideArtist}},
      {"local",
       local,
       {.signedIn = true, .inLibrary = true},
       {Id::playNext, Id::addToQueue, Id::radio, Id::repeatOne, Id::removeFromLibrary,
        Id::addToPlaylist, Id::artist, Id::hideArtist}},
      {"in a playlist",
       inPlaylist,
       {.shareable = true, .downloaded = false, .inLibrary = true},
       {Id::playNext, Id::addToQueue, Id::remove, Id::share, Id::copyLink, Id::radio, Id::repeatOne,
        Id::download, Id::addToPlaylist, Id::artist}},
      {"no link, answers pending",
       noLink,
       {},
       {Id::playNext, Id::addToQueue, Id::radio, Id::repeatOne, Id::download, Id::addToPlaylist,
        Id::artist}},
      {"blank artist",
       blank,
       {.signedIn = true},
       {Id::playNext, Id::addToQueue, Id::radio, Id::repeatOne, Id::download, Id::addToPlaylist}},
      {"extra entries",
       extra,
       {},
       {Id::playNext, Id::addToQueue, Id::extra, Id::extra, Id::radio, Id::repeatOne, Id::download,
        Id::addToPlaylist, Id::artist}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(fullTrackMenuItems(c.request, c.facts)), c.want) << c.name;

  // Without extra entries, playNext is 0 and addToQueue is 1, so the remove entry with its own
  // label is at 2.
  auto items = fullTrackMenuItems(inPlaylist, {});
  EXPECT_EQ(items[2].label, "Убрать из любимого");
  EXPECT_EQ(fullTrackMenuItems(yt, {.inRoom = true})[0].label, "После следующего в комнате");
  EXPECT_EQ(fullTrackMenuItems(yt, {})[0].label, "Включить следующим");
  // These facts leave out the share entries, so the order is playNext, addToQueue, radio,
  // repeatOne, which puts repeatOne at 3.
  EXPECT_TRUE(fullTrackMenuItems(yt, {.repeating = true})[3].checked);
  // Signed out there is no hideArtist entry, so the artist entry comes last.
  EXPECT_EQ(fullTrackMenuItems(yt, {}).back().label, "Профиль автора: Artist");
  i18n::uiLanguage().set("en");
  // Compared with translate itself, so the check does not depend on the English wording.
  EXPECT_EQ(fullTrackMenuItems(yt, {})[1].label, i18n::translate("Добавить в очередь"));
  // Puts the shared language back for tests that run later in the same process.
  i18n::uiLanguage().set("ru");
}

TEST(TrackShareLink, CarriesTheTrackInItsAddress) {
  const std::string web = "https://zevo.example/";
  // The helper sets no artwork, so the link has no i= part. In the title "&" must become %26, or
  // it would start a new parameter.
  core::Track sc = track("soundcloud", "https://soundcloud.com/a/b");
  sc.title = "Rock & Roll Song";
  EXPECT_EQ(trackShareLink(sc, web),
            "https://zevo.example/t/soundcloud/"
            "aHR0cHM6Ly9zb3VuZGNsb3VkLmNvbS9hL2I?t=Rock+%26+Roll+Song&a=Artist");
  // An empty artist drops a= altogether, while artwork that is set but empty still writes "i=".
  core::Track yt = track("youtube", "ab", "");
  yt.artwork = "";
  EXPECT_EQ(trackShareLink(yt, web),
            "https://zevo.example/t/youtube/YWI?t=Song&i=");  // "YWI=" loses its "="
  yt.artwork = "https://i.ytimg.com/vi/ab/hq.jpg";
  yt.title = "";
  EXPECT_EQ(trackShareLink(yt, web),
            "https://zevo.example/t/youtube/YWI?t=&i=https%3A%2F%2Fi.ytimg.com%2Fvi%2Fab%2Fhq.jpg");
  // A bare number from a source other than youtube has no outside address, so there is no link.
  EXPECT_FALSE(trackShareLink(track("soundcloud", "12345"), web));
  EXPECT_FALSE(trackShareLink(track("local", "/home/u/a.mp3"), web));
  EXPECT_FALSE(trackShareLink(track("youtube", "ab"), ""));  // no web address: nothing to share
  EXPECT_EQ(externalTrackLink(track("youtube", "a b")), "https://music.youtube.com/watch?v=a+b");
  // An artist of one space counts as blank, so the dash goes with it.
  EXPECT_EQ(shareText(track("youtube", "x", " "), "https://l"), "Song\nhttps://l");
  EXPECT_EQ(shareText(track("youtube", "x"), "https://l"), "Artist — Song\nhttps://l");
}

}  // namespace
}  // namespace zevo::ui
