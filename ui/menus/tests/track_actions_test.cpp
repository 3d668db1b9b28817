// The track actions on fakes of the core, the player and the service: queue
// and radio messages, removal from the library, the add-to-playlist steps,
// and the selection's bulk actions.
#include "ui/menus/track_actions.h"

#include <gtest/gtest.h>

#include <map>

#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/tracks/favourites.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/track_selection_bar.h"

namespace zevo::ui {
namespace {

core::Track track(const std::string& id, const std::string& source = "soundcloud") {
  return core::Track{source, id, "Song " + id, "Artist", std::nullopt, 180, ""};
}

// Replaces the shared action dependencies and the scope hooks with fakes for the length of one
// test. The fakes answer from the fixture's fields and note calls in its lists and counters, so a
// test sets the fields, runs an action and reads what was recorded.
class TrackActions : public ::testing::Test {
 protected:
  TrackActions() {
    i18n::uiLanguage().set("ru");
    // Saved before any fake goes in, since d below refers to the shared object itself and not to a
    // copy.
    saved_ = trackActionDeps();
    auto& d = trackActionDeps();
    // The coroutine fakes reach the fixture through the this held in their lambda, so the lambda
    // must outlive its task. Storing them in the dependencies keeps them until the destructor.
    d.favoriteTracks = [this]() -> kit::Task<std::vector<core::Track>> { co_return favourites; };
    d.myPlaylists = [this]() -> kit::Task<std::vector<core::Playlist>> { co_return playlists; };
    d.addTracksToPlaylist = [this](std::string id, std::vector<core::Track> t) -> kit::Task<void> {
      if (failAdd) throw std::runtime_error("refused");
      added.push_back({id, t.size()});
      co_return;
    };
    d.createPlaylist = [this](std::string name) -> kit::Task<core::Playlist> {
      created.push_back(name);
      co_return core::Playlist{"new1", name, {}};
    };
    d.removeFromPlaylist = [this](std::string p, std::string, std::string id) -> kit::Task<void> {
      removed.push_back(p + "/" + id);
      co_return;
    };
    d.deleteImportedTrack = [this](std::string id) -> kit::Task<void> {
      removed.push_back("local/" + id);
      co_return;
    };
    d.likeTracks = [this](std::vector<core::Track> t) -> kit::Task<void> {
      if (failLike) throw std::runtime_error("refused");
      liked += int(t.size());
      co_return;
    };
    d.unlikeTracks = [this](std::vector<core::Track> t) -> kit::Task<void> {
      liked -= int(t.size());
      co_return;
    };
    d.relatedTracks = [this](std::string, std::string) -> kit::Task<std::vector<core::Track>> {
      co_return related;
    };
    // With no player, the queue actions tested below take their failure path.
    d.player = [] { return nullptr; };
    d.signedIn = [this] { return signedIn; };
    d.queueWaveFeedback = [this](WaveFeedback f) { feedback.push_back(f.outcome); };
    d.scheduleWaveFeedbackFlush = [this] { ++flushes; };
    d.updateWaveStreak = [](const std::string&, bool) {};
    d.post = [this](std::string path, std::string body) -> kit::Task<std::string> {
      posts.push_back(path + " " + body);
      co_return postAnswer;
    };
    d.webBase = [] { return std::string("https://zevo.example"); };
    d.scheduleSync = [this] { ++syncs; };
    d.inRoom = [] { return false; };
    actionScopeHooks().show = [this](const std::string& t) { messages.push_back(t); };
    // The question is recorded before it is answered, so a test can check its text even when the
    // answer is no.
    actionScopeHooks().confirm = [this](std::string title, std::string message) -> kit::Task<bool> {
      asked.push_back(title + " | " + message);
      co_return answer;
    };
  }
  // The fakes hold a pointer to this fixture, so they must be gone before it is. The dependencies
  // get their saved values back; the hooks are reset to empty.
  ~TrackActions() override {
    trackActionDeps() = saved_;
    actionScopeHooks() = {};
  }
  template <class T>
  T run(kit::Task<T> t) {
    return kit::block_on(std::move(t));
  }

  TrackActionDeps saved_;

 public:
  std::vector<core::Track> favourites, related;
  std::vector<core::Playlist> playlists;
  std::vector<std::pair<std::string, std::size_t>> added;
  std::vector<std::string> created, removed, messages, asked, feedback, posts;
  int flushes = 0;
  // An answer without a url, which makes sharing fall back to a link built in the app.
  std::string postAnswer = "{}";
  bool failAdd = false, failLike = false, signedIn = true, answer = true;
  int liked = 0, syncs = 0;
};

TEST_F(TrackActions, QueueingWithoutAPlayerSaysItFailed) {
  run(queueTrackAtEnd(ActionScope::root(), track("1"), false));
  run(queueTrackNext(ActionScope::root(), track("1"), true));
  EXPECT_EQ(messages, (std::vector<std::string>{"Не получилось", "Не получилось"}));
}

// The seed sits between the two others, which shows that it is found by identity and not by place;
// the rest keep their order, so 2, 1, 3 becomes 2, 3.
TEST_F(TrackActions, RadioBatchDropsTheSeed) {
  signedIn = false;
  related = {track("2"), track("1"), track("3")};
  auto batch = run(trackRadioNextBatch(track("1")));
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].id, "2");
  EXPECT_EQ(batch[1].id, "3");
}

// Two refusals come first, no user and then an artist of spaces. Neither may post or leave
// feedback, so the single post counted after the third call belongs to that call.
TEST_F(TrackActions, HidingAnArtistNeedsAUserAndAKey) {
  signedIn = false;
  run(hideArtistFromWave("Artist"));
  signedIn = true;
  run(hideArtistFromWave("   "));
  EXPECT_TRUE(posts.empty());
  EXPECT_TRUE(feedback.empty());
  run(hideArtistFromWave("Artist"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], R"(/api/music/wave/ban {"artist":"Artist","unban":false})");
  EXPECT_EQ(feedback, (std::vector<std::string>{"ban"}));
}

TEST_F(TrackActions, ShareUsesTheServicesLinkElseItsOwn) {
  postAnswer = R"({"url":"https://zevo.example/s/ABC"})";
  EXPECT_EQ(run(trackShareUrl(track("v1", "youtube"))), "https://zevo.example/s/ABC");
  EXPECT_NE(posts[0].find(R"("artwork":null)"), std::string::npos);
  postAnswer = "{}";
  // Without a url in the answer the link is built from webBase, the source, the id, the title and
  // the artist; the space in the title Song v1 becomes a plus.
  EXPECT_EQ(run(trackShareUrl(track("v1", "youtube"))),
            "https://zevo.example/t/youtube/djE?t=Song+v1&a=Artist");
  // This track yields no link at all, and shareTrack then leaves the copier uncalled.
  EXPECT_FALSE(run(trackShareUrl(track("123"))));
  std::string copied;
  run(shareTrack(ActionScope::root(), track("123"), [&](std::string t) { copied = t; }));
  EXPECT_TRUE(copied.empty());
  run(shareTrack(ActionScope::root(), track("v1", "youtube"), [&](std::string t) { copied = t; }));
  EXPECT_EQ(copied, "Artist — Song v1\nhttps://zevo.example/t/youtube/djE?t=Song+v1&a=Artist");
  EXPECT_EQ(messages.back(), "Ссылка и название скопированы — вставьте их, куда хотите");
}

TEST_F(TrackActions, RemovingFromTheLibrarySaysWhereFrom) {
  const core::Track t = track("1");
  // Three of the four playlists hold the track, which gives the 3 in the question; p2 must stay
  // untouched.
  playlists = {{"p1", "A", {t}}, {"p2", "B", {}}, {"p3", "C", {t}}, {"p4", "D", {t}}};
  int lib = 0, fav = 0;
  // The counters show how often each revision is bumped: a removal from three playlists counts
  // once for the library, and favourites stay at 0 because the track was not among them.
  auto s1 = libraryRevision().listen([&] { ++lib; });
  auto s2 = favouritesRevision().listen([&] { ++fav; });
  answer = false;
  run(removeTrackFromLibrary(ActionScope::root(), t));
  EXPECT_EQ(asked.back(), "Удалить трек? | «Song 1» удалится из плейлистов: 3.");
  EXPECT_TRUE(removed.empty());
  answer = true;
  run(removeTrackFromLibrary(ActionScope::root(), t));
  EXPECT_EQ(removed, (std::vector<std::string>{"p1/1", "p3/1", "p4/1"}));
  EXPECT_EQ(lib, 1);
  EXPECT_EQ(fav, 0);
  // A local track in nothing: "с телефона" alone, and the library bumps.
  playlists.clear();
  removed.clear();
  run(removeTrackFromLibrary(ActionScope::root(), track("a.mp3", "local")));
  EXPECT_EQ(asked.back(), "Удалить трек? | «Song a.mp3» удалится с телефона.");
  EXPECT_EQ(removed, (std::vector<std::string>{"local/a.mp3"}));
  EXPECT_EQ(lib, 2);
  // A local track counts as in the library without being in a playlist or a favourite; a track of
  // another source does not.
  EXPECT_TRUE(run(isTrackInLibrary(track("x", "local"))));
  EXPECT_FALSE(run(isTrackInLibrary(track("x"))));
}

TEST_F(TrackActions, AddingToAPlaylistOnceEvenWhenTappedTwice) {
  bool closedWith = false;
  int closes = 0;
  auto steps = std::make_shared<AddToPlaylistSteps>(
      std::vector<core::Track>{track("1"), track("2"), track("3")}, ActionScope::root(),
      [&](bool added) {
        closedWith = added;
        ++closes;
      });
  // Both adds are started before either is awaited, like two quick taps. Between them they may
  // add, close, sync and show a message just once.
  auto first = kit::start(steps->addTo({"p1", "Road", {}}));
  auto second = kit::start(steps->addTo({"p1", "Road", {}}));
  run([](kit::Future<void> a, kit::Future<void> b) -> kit::Task<void> {
    co_await std::move(a);
    co_await std::move(b);
  }(first, second));
  EXPECT_EQ(added.size(), 1u);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(closedWith);
  EXPECT_EQ(syncs, 1);
  // The count picks the Russian plural, here 3 трека; for a single track the text leaves the
  // number out.
  EXPECT_EQ(messages, (std::vector<std::string>{"3 трека → «Road»"}));
  EXPECT_EQ(addedToPlaylistText(1, "Road"), "Добавлено в «Road»");
}

// After a refusal the dialog must stay usable: it is not closed, and busy is cleared so that the
// user can try again.
TEST_F(TrackActions, AFailedAddKeepsTheDialogOpen) {
  failAdd = true;
  int closes = 0;
  AddToPlaylistSteps steps({track("1")}, ActionScope::root(), [&](bool) { ++closes; });
  run(steps.addTo({"p1", "Road", {}}));
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(steps.busy());
  EXPECT_EQ(messages, (std::vector<std::string>{"Не получилось"}));
}

// A blank name ends before anything is created or closed. With no tracks to add, a good name
// creates the playlist, closes once and gives the text without a number.
TEST_F(TrackActions, CreatingTrimsTheNameAndIgnoresABlankOne) {
  int closes = 0;
  AddToPlaylistSteps empty({}, ActionScope::root(), [&](bool) { ++closes; });
  run(empty.createAndAdd("   "));
  EXPECT_TRUE(created.empty());
  run(empty.createAndAdd("  Night  "));
  EXPECT_EQ(created, (std::vector<std::string>{"Night"}));
  EXPECT_TRUE(added.empty());  // no tracks: created only
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(messages.back(), "Добавлено в «Night»");
}

TEST_F(TrackActions, PlaylistSearchAndCovers) {
  std::vector<core::Playlist> lists = {
      {"1", "Ночная дорога", {}}, {"2", "Day", {}}, {"3", "ДОРОГА домой", {}}};
  // The query is trimmed and compared without regard to case, Cyrillic included, so it finds
  // playlists 1 and 3.
  EXPECT_EQ(playlistsMatching(lists, "  ДОРОГА ").size(), 2u);
  EXPECT_EQ(playlistsMatching(lists, "").size(), 3u);
  EXPECT_TRUE(playlistsMatching(lists, "zzz").empty());
  core::Playlist p{"1", "A", {track("1")}};
  // A cover passed in wins over the first track's artwork; with neither there is no cover.
  EXPECT_FALSE(playlistRowCover(p, std::nullopt));
  p.tracks[0].artwork = "https://a/1.jpg";
  EXPECT_EQ(playlistRowCover(p, std::nullopt), "https://a/1.jpg");
  EXPECT_EQ(playlistRowCover(p, std::string("https://c.jpg")), "https://c.jpg");
  EXPECT_EQ(playlistRowCover(p, std::string("")), "https://a/1.jpg");
}

TEST_F(TrackActions, BulkLikeTakesAllUnderSelectAllAndAFailureKeepsTheSelection) {
  std::vector<core::Track> list;
  for (int i = 0; i < 120; ++i) list.push_back(track(std::to_string(i)));
  std::vector<core::Track> none;
  TrackSelection s([&] { return none; });
  // The selection reads its list through the callback, so select-all taken over an empty list
  // covers the 120 tracks that arrive later.
  s.selectAll();  // still empty: the flag
  none = list;
  EXPECT_EQ(s.selectedCount(), 120);
  failLike = true;
  run(likeSelection(ActionScope::root(), s));
  EXPECT_EQ(messages.back(), "Не получилось");
  EXPECT_TRUE(s.hasSelection());
  failLike = false;
  run(likeSelection(ActionScope::root(), s));
  EXPECT_EQ(liked, 120);
  // 120 and not 240: the failed try before this one left no feedback.
  EXPECT_EQ(feedback.size(), 120u);
  EXPECT_EQ(flushes, 0);  // they wait for the next send
  EXPECT_EQ(messages.back(), "В любимых: 120 треков");
  EXPECT_FALSE(s.hasSelection());
  EXPECT_TRUE(asked.empty());  // liking asks nothing
}

TEST_F(TrackActions, BulkRemoveAsksWithTheCountLabel) {
  auto list = std::vector<core::Track>{track("1"), track("2"), track("3")};
  TrackSelection s([&] { return list; });
  s.selectAll();
  std::vector<core::Track> gone;
  RemoveTracks remove = [&](std::vector<core::Track> t) -> kit::Task<void> {
    gone = t;
    co_return;
  };
  answer = false;
  run(removeSelection(ActionScope::root(), s, remove));
  EXPECT_TRUE(gone.empty());
  EXPECT_TRUE(s.hasSelection());
  answer = true;
  run(removeSelection(ActionScope::root(), s, remove));
  EXPECT_EQ(asked.back(), "Удалить треки? | Удалить 3 трека?");
  EXPECT_EQ(gone.size(), 3u);
  EXPECT_EQ(messages.back(), "Убрано: 3 трека");
  // Without a player, queueing fails and the selection stays.
  s.selectAll();
  run(queueSelection(ActionScope::root(), s, false));
  EXPECT_EQ(messages.back(), "Не получилось");
  EXPECT_TRUE(s.hasSelection());
  // These are widths left after the bar's margins, tried on both sides of two steps: 304 gives 28
  // and 305 gives 31, 429 gives 37 and 430 gives 42.
  EXPECT_EQ(selectionButtonSize(100), 28);
  EXPECT_EQ(selectionButtonSize(304), 28);
  EXPECT_EQ(selectionButtonSize(305), 31);
  EXPECT_EQ(selectionButtonSize(384), 34);
  EXPECT_EQ(selectionButtonSize(429), 37);
  EXPECT_EQ(selectionButtonSize(430), 42);
}

TEST_F(TrackActions, TogglingAFavouriteTellsTheHook) {
  std::vector<std::pair<std::string, bool>> told;
  // The hook outlives this test and refers to the local told, so it is emptied before told goes
  // out of scope.
  favouriteToggledHook() = [&](const core::Track& t, bool liked) { told.push_back({t.id, liked}); };
  EXPECT_ANY_THROW(run(toggleFavourite(track("1"))));  // no core: the error reaches the caller
  // A toggle that throws must not be announced.
  EXPECT_TRUE(told.empty());
  favouriteToggledHook() = nullptr;
}

}  // namespace
}  // namespace zevo::ui
