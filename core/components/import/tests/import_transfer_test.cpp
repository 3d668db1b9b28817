// The transfer job on a real player.db with scripted searches.
#include "core/components/import/import_transfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "core/components/import/import_resolution.h"
#include "core/components/import/tests/manual_clock.h"
#include "core/src/api/library/favorites.h"
#include "core/src/api/library/playlists.h"
#include "core/src/api/library/tests/library_fixture.h"

namespace zevo::core::import {
namespace {

using namespace std::chrono_literals;

ImportEntry entry(std::string title, std::string artist = "A", std::optional<Track> matched = std::nullopt) {
  return ImportEntry{std::move(title), std::move(artist), 0, std::move(matched)};
}

Track yt_track(std::string id, std::string title, std::string artist = "A") {
  return Track{"youtube", std::move(id), std::move(title), std::move(artist), std::nullopt, 0, ""};
}

ProviderTrack ptrack(std::string id, std::string title, std::string artist = "A") {
  return ProviderTrack{"youtube", std::move(id), std::move(title), std::move(artist), {}, {}, {}, {}};
}

// Reads the saved playlist back from the library, in order, so tests compare what was written and
// not what the status claims. An unknown id gives the same empty result as an empty playlist.
std::vector<std::string> playlist_ids(const std::string& playlist_id) {
  auto lists = lists::load_playlists();
  EXPECT_TRUE(lists);
  std::vector<std::string> out;
  for (auto& p : *lists)
    if (p.id == playlist_id)
      for (auto& t : p.tracks) out.push_back(t.id);
  return out;
}

// Runs transfers on an open library with a scripted search. Job and status are shared by the whole
// process, so each test has to start with no job running and no status left over.
class Transfer : public lists::testing::OpenLibrary {
 protected:
  void SetUp() override {
    OpenLibrary::SetUp();
    // The wait comes first because clearing is ignored while a transfer runs.
    ASSERT_TRUE(wait_for_import_idle(5s));
    clear_import_status();
    set_match_limits({});
  }
  void TearDown() override {
    // The stop request comes before the wait, so that a job still in its retry waits can end in
    // time. The backend and the library go only after that, because a running job uses both.
    request_import_cancel();
    EXPECT_TRUE(wait_for_import_idle(5s));
    clear_import_status();
    set_match_backend({});
    OpenLibrary::TearDown();
  }
  // Searches answered by `fn`; every stream resolves.
  void script(std::function<ProviderResult<std::vector<ProviderTrack>>(std::string_view, std::string_view)> fn) {
    // Workers call `fn` from their own threads, so shared state in it needs a lock or an atomic,
    // and whatever it captures by reference must live until the job is idle.
    set_match_backend({std::move(fn), [](const Track&) { return true; }});
  }
  ImportStatus finished() {
    EXPECT_TRUE(wait_for_import_idle(10s));
    auto st = current_import_status();
    EXPECT_TRUE(st);
    return st ? *st : ImportStatus{};
  }
};

TEST_F(Transfer, KeepsListOrderUnderRandomCompletionOrder) {
  std::mutex rng_mutex;
  std::mt19937 rng(7);
  script([&](std::string_view provider, std::string_view text) -> ProviderResult<std::vector<ProviderTrack>> {
    int ms;
    {
      // The generator is shared by the workers and is not thread-safe. The lock covers the draw
      // alone; sleeping under it would make the searches take turns and spoil the random order of
      // completion.
      std::lock_guard lock(rng_mutex);
      ms = std::uniform_int_distribution<int>(0, 30)(rng);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The query for artist `A` and title `T5` is `a T5`, so dropping two characters gives back the
    // title.
    std::string title(text.substr(2));  // "a " + title
    if (provider != "youtube" || title == "T5") return std::vector<ProviderTrack>{};
    // T7 and T2 are the same recording.
    std::string id = title == "T7" ? "T2" : title;
    return std::vector{ptrack(id, title)};
  });
  ImportPreview preview{"spotify", "From Spotify", {}};
  for (int i = 0; i < 12; ++i) preview.entries.push_back(entry("T" + std::to_string(i)));
  preview.entries[5].artist = "A";
  // A name of blanks counts as no name, and the transfer takes the one from the preview.
  ASSERT_TRUE(start_import(preview, "   ", false));
  auto st = finished();
  EXPECT_EQ(st.name, "From Spotify");
  EXPECT_FALSE(st.running);
  EXPECT_FALSE(st.cancelled);
  EXPECT_EQ(st.total, 12);
  EXPECT_EQ(st.done, 12);
  // Of 12 entries only `T5` is missing. `T7` counts as found although it resolves to the same
  // track as `T2`.
  EXPECT_EQ(st.found, 11);
  EXPECT_EQ(st.missing, std::vector<std::string>{"A — T5"});
  // The duplicate is written once, at the earlier position, so 11 found entries give 10 tracks, in
  // list order and not in order of completion.
  EXPECT_EQ(playlist_ids(st.playlist_id),
            (std::vector<std::string>{"T0", "T1", "T2", "T3", "T4", "T6", "T8", "T9", "T10", "T11"}));
}

TEST_F(Transfer, RunningTransferRefusesStartAndClear) {
  std::atomic<bool> release{false};
  script([&](std::string_view, std::string_view) -> ProviderResult<std::vector<ProviderTrack>> {
    while (!release) std::this_thread::sleep_for(5ms);
    return std::vector<ProviderTrack>{};
  });
  ImportPreview preview{"youtube", "L", {entry("One", "")}};
  // The search is held back until `release`, so everything checked before that sees a running job.
  // The given name is trimmed to `Mine`.
  ASSERT_TRUE(start_import(preview, " Mine ", true));
  auto st = current_import_status();
  ASSERT_TRUE(st);
  EXPECT_TRUE(st->running);
  EXPECT_EQ(st->name, "Mine");
  EXPECT_EQ(st->total, 1);
  EXPECT_EQ(st->done, 0);
  // The playlist exists before the first search ends, so its id is known while the transfer is
  // still running.
  EXPECT_FALSE(st->playlist_id.empty());

  auto again = start_import(preview, "", false);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), kTransferRunning);
  // Clearing during a run does nothing; the same call works once the job has ended.
  clear_import_status();
  EXPECT_TRUE(current_import_status());

  release = true;
  auto end = finished();
  // An entry without an artist is listed by its title alone, with no dash.
  EXPECT_EQ(end.missing, std::vector<std::string>{"One"});
  clear_import_status();
  EXPECT_FALSE(current_import_status());
}

TEST_F(Transfer, EmptyListEndsAtOnce) {
  ASSERT_TRUE(start_import(ImportPreview{"x", "Empty", {}}, "", false));
  auto st = finished();
  EXPECT_EQ(st.total, 0);
  EXPECT_FALSE(st.running);
  // The playlist is still created, with no tracks in it, and stands last in the library.
  EXPECT_TRUE(playlist_ids(st.playlist_id).empty());
  auto lists = lists::load_playlists();
  ASSERT_TRUE(lists);
  EXPECT_EQ(lists->back().name, "Empty");
}

TEST_F(Transfer, SixErrorsEndInFailedAfterTheRetrySchedule) {
  // Replaces the import clock so that the 37 seconds of waiting below take almost no real time.
  testing::ManualClock clock;
  std::atomic<int> calls{0};
  script([&](std::string_view, std::string_view) -> ProviderResult<std::vector<ProviderTrack>> {
    ++calls;
    return std::unexpected(ProviderError::network("down"));
  });
  ASSERT_TRUE(start_import(ImportPreview{"x", "L", {entry("Song", "Band")}}, "", false));
  auto st = finished();
  EXPECT_EQ(st.failed, std::vector<std::string>{"Band — Song"});
  EXPECT_EQ(st.done, 1);
  EXPECT_EQ(st.found, 0);
  EXPECT_TRUE(st.missing.empty());
  // Six attempts have five waits between them: 2 + 4 + 6 + 10 + 15 = 37 seconds. A wait after the
  // last attempt would show up here as a larger sum.
  EXPECT_EQ(clock.slept_ms(), (2 + 4 + 6 + 10 + 15) * 1000);
  // YouTube and SoundCloud per attempt while YouTube is not resting.
  EXPECT_GE(calls.load(), 6);
}

TEST_F(Transfer, StopDuringRetryWaitEndsTheEntryWithinHalfASecond) {
  script([](std::string_view, std::string_view) -> ProviderResult<std::vector<ProviderTrack>> {
    return std::unexpected(ProviderError::network("down"));
  });
  ASSERT_TRUE(start_import(ImportPreview{"x", "L", {entry("Song")}}, "", false));
  // Polls for up to two seconds until the job reports a retry wait, so that the stop surely lands
  // inside the wait and not inside a search. The real clock is in use here.
  for (int i = 0; i < 400; ++i) {
    auto st = current_import_status();
    if (st && st->waiting) break;
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(current_import_status()->waiting);
  const auto t0 = std::chrono::steady_clock::now();
  request_import_cancel();
  ASSERT_TRUE(wait_for_import_idle(2s));
  // One wait step is 0.5 s; a little slack for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
  auto st = *current_import_status();
  EXPECT_TRUE(st.cancelled);
  // A stopped entry is not finished: it counts neither as done nor as missing or failed.
  EXPECT_EQ(st.done, 0);
  EXPECT_TRUE(st.missing.empty());
  EXPECT_TRUE(st.failed.empty());
}

TEST_F(Transfer, PlayableMatchedEntryIsTakenEvenAfterStop) {
  script([](std::string_view, std::string_view) -> ProviderResult<std::vector<ProviderTrack>> {
    // The entry brings its own track, so a call to the search at all is an error in this test.
    ADD_FAILURE() << "no search expected";
    return std::vector<ProviderTrack>{};
  });
  ImportPreview preview{"youtube", "L", {entry("X", "A", yt_track("m1", "X"))}};
  ASSERT_TRUE(start_import(preview, "", true));
  // The stop may reach the job before or after it takes the entry. The outcome must be the same,
  // because a track that is already matched needs no search.
  request_import_cancel();
  auto st = finished();
  EXPECT_EQ(st.found, 1);
  EXPECT_TRUE(st.cancelled);
  EXPECT_EQ(playlist_ids(st.playlist_id), std::vector<std::string>{"m1"});
  // The last argument of `start_import` was true, which also puts the transferred track among the
  // favorites.
  auto favs = lists::list_favorite_tracks();
  ASSERT_TRUE(favs);
  ASSERT_EQ(favs->size(), 1u);
  EXPECT_EQ((*favs)[0].id, "m1");
}

TEST_F(Transfer, FailedPlaylistCreationPutsTheOldStatusBack) {
  ASSERT_TRUE(start_import(ImportPreview{"x", "First", {}}, "", false));
  auto first = finished();
  // With the library closed, creating the playlist is the step that fails.
  db::reset_library_for_tests();
  auto r = start_import(ImportPreview{"x", "Second", {entry("a")}}, "", false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "библиотека не открыта");
  // The whole status is compared, so no field of the refused transfer may leak into the one shown.
  EXPECT_EQ(current_import_status(), first);
}

TEST_F(Transfer, FailedWriteDoesNotCountTracksAsTransferred) {
  std::atomic<bool> release{false};
  script([&](std::string_view provider, std::string_view text) -> ProviderResult<std::vector<ProviderTrack>> {
    while (!release) std::this_thread::sleep_for(5ms);
    if (provider != "youtube") return std::vector<ProviderTrack>{};
    return std::vector{ptrack("w1", std::string(text.substr(2)))};
  });
  ASSERT_TRUE(start_import(ImportPreview{"x", "L", {entry("Song")}}, "", false));
  // The search is still held at this point, so the playlist was created normally and only the
  // later write of the found track can fail.
  db::reset_library_for_tests();  // the library goes away under the job
  release = true;
  auto st = finished();
  EXPECT_EQ(st.done, 1);
  // An entry counts as found only once its track is written. Here the search succeeded but the
  // write did not, so the entry is done and listed as failed.
  EXPECT_EQ(st.found, 0);
  EXPECT_EQ(st.failed, std::vector<std::string>{"A — Song"});
}

// A job whose threads cannot all be started (the system is out of them)
// fails to start with the system's reason, whichever of its threads it is:
// nothing is looked up, the status is as before, the playlist made for it is
// gone, and the next transfer runs.
TEST_F(Transfer, AThreadThatCannotStartFailsTheStartAndLeavesNothingRunning) {
  std::atomic<int> looked_up{0};
  script([&](std::string_view, std::string_view) -> ProviderResult<std::vector<ProviderTrack>> {
    ++looked_up;
    return std::vector<ProviderTrack>{};
  });
  ImportPreview preview{
      "spotify", "L", {entry("a"), entry("b"), entry("c"), entry("d"), entry("e")}};
  const auto before = lists::load_playlists();
  ASSERT_TRUE(before);
  // The first worker, a later one, the job's own thread (after four workers).
  for (int failing : {0, 2, 4}) {
    SCOPED_TRACE(failing);
    // Thread starts are numbered from 0, and the chosen one throws what a real shortage of threads
    // would. With five entries, 0 to 3 are workers and 4 is the job's own thread.
    set_import_thread_start_hook([failing](int ordinal) {
      if (ordinal == failing) throw std::system_error(EAGAIN, std::generic_category(), "thread");
    });
    auto r = start_import(preview, "", false);
    // Taken out before any check, because a fatal one would leave the test with the hook still in
    // place.
    set_import_thread_start_hook({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(),
              "Не удалось запустить перенос: thread: Resource temporarily unavailable");
    EXPECT_FALSE(current_import_status());
    // A wait of zero succeeds only if the job is already idle when the start returns, which means
    // the workers started before the failure have ended too.
    EXPECT_TRUE(wait_for_import_idle(0ms));
    EXPECT_EQ(lists::load_playlists()->size(), before->size());
  }
  EXPECT_EQ(looked_up.load(), 0);
  ASSERT_TRUE(start_import(preview, "", false));
  // The search finds nothing, yet all five entries count as done, since a missing entry is a
  // finished one.
  EXPECT_EQ(finished().done, 5);
}

}  // namespace
}  // namespace zevo::core::import
