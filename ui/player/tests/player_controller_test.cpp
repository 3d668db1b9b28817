// PlayerController over the scripted engine on the virtual clock: the queue
// window, repeat, previous, continuation and trim, shuffle rounds,
// crossfade, gains and equaliser, listen accounting, snapshot and restore,
// the sleep timer and the media session.
#include <fmt/format.h>

#include <cmath>
#include <set>

#include "ui/player/playback_snapshot.h"
#include "ui/player/tests/player_test_support.h"

namespace zevo::ui::test {
namespace {

using std::chrono::milliseconds;

// Members are built in declaration order, so the engine and services exist before the controller
// that is given references to them, and they outlive it on destruction. Every test gets a fresh
// set, so nothing queued, cached or saved in one test is seen by the next.
class Controller : public PlayerTest {
 protected:
  void SetUp() override { run(c_.init()); }
  // Some tests install the address of c_ as the global controller. It is cleared here because c_
  // dies with the fixture right after TearDown and the global would then dangle.
  void TearDown() override { installPlayerController(nullptr); }
  // Waits for the whole playQueue call. Tests that must act while the first track is still loading
  // start playQueue themselves instead of using this helper.
  void play(std::vector<Track> q, int start = 0, PlayQueueOptions o = {}) {
    run(c_.playQueue(std::move(q), start, std::move(o)));
  }
  // Turns "no current item" into -1, so tests can compare with plain indexes.
  int current() { return c_.currentIndex().value_or(-1); }
  bool logged(const std::string& text) const {
    for (const auto& l : c_.log().lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Returns the newest "eq <deck> ..." call, or an empty text when the deck got none. The scan
  // keeps overwriting its result because calls are in order of arrival. The space after the deck
  // number is part of the prefix, so deck 1 would not match a deck 10.
  std::string lastEq(int deck) const {
    std::string last;
    for (const auto& call : engine_.calls)
      if (call.rfind(fmt::format("eq {} ", deck), 0) == 0) last = call;
    return last;
  }

  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
};

// The fixture runs init but does not install the controller, so the global pointer is still null
// at first and the requiring accessor throws. Unknown times show as "--:--" and the missing index
// as -1 in the diagnostics.
TEST_F(Controller, NothingQueued) {
  EXPECT_EQ(playerController(), nullptr);
  EXPECT_THROW(requirePlayerController(), std::logic_error);
  EXPECT_TRUE(c_.queue().empty());
  EXPECT_FALSE(c_.currentIndex());
  EXPECT_FALSE(c_.currentTrack());
  EXPECT_EQ(c_.absoluteIndex(), 0);
  EXPECT_EQ(c_.diagnostics(),
            "state=paused/idle pos=00:00/--:-- speed=1.00x\nwave=off shuffle=off repeat=off\n"
            "queue=0+0 idx=-1 global=0");
  installPlayerController(&c_);
  EXPECT_EQ(&requirePlayerController(), &c_);
}

TEST_F(Controller, NewQueueLoadsTheWindowAroundTheStart) {
  // The window takes up to 5 tracks before the start and 25 from the start on, counting the start
  // itself. For 100 tracks from 20: offset 15, window 5 + 25 = 30, pending 100 - 45 = 55, index 5.
  // From 2 there are just 2 before, so 27 load and 73 wait. With 40 tracks, 20 remain from the
  // start on, so 5 + 20 = 25 load and none wait.
  struct Case {
    int length, start, offset, window, pending, index;
  };
  for (auto k :
       {Case{100, 20, 15, 30, 55, 5}, Case{100, 2, 0, 27, 73, 2}, Case{40, 20, 15, 25, 0, 5}}) {
    play(tracks(k.length), k.start);
    EXPECT_EQ(c_.windowOffset(), k.offset) << k.length << "/" << k.start;
    EXPECT_EQ(static_cast<int>(c_.loadedWindow().size()), k.window);
    EXPECT_EQ(static_cast<int>(c_.pending().size()), k.pending);
    EXPECT_EQ(current(), k.index);
    EXPECT_EQ(c_.absoluteIndex(), k.start);
    EXPECT_EQ(c_.currentTrack()->id, "t" + std::to_string(k.start));
    EXPECT_EQ(c_.mediaSession().queue.value().size(), c_.loadedWindow().size());
    // The player's source list mirrors the loaded window item for item. Window indexes are used as
    // player indexes, so a difference in length would make them point at different tracks.
    EXPECT_EQ(c_.activePlayer().sources().size(), c_.loadedWindow().size());
  }
  // The newest log line belongs to the last case of the loop. It gives the length and start of the
  // whole list, not those of the window.
  EXPECT_TRUE(
      c_.log().lines().back().ends_with("queue_load len=40 idx=20 first=youtube:t20 wave=0"));
  EXPECT_TRUE(c_.activePlayer().playing());
}

TEST_F(Controller, ShuffleAtStartKeepsTheChosenTrackFirst) {
  PlayQueueOptions o;
  o.shuffle = true;
  play(tracks(20), 7, o);
  EXPECT_EQ(c_.currentTrack()->id, "t7");
  // The chosen track moves to the front of the shuffled order, so nothing is before it and the
  // window starts at 0, although it was number 7 in the list.
  EXPECT_EQ(c_.windowOffset(), 0);
  EXPECT_TRUE(c_.shuffle.value());
  PlayQueueOptions wave;
  wave.wave = true;
  play(tracks(5), 0, wave);
  // A wave turns shuffle off, even though the queue played just before had switched it on.
  EXPECT_FALSE(c_.shuffle.value());
}

TEST_F(Controller, RepeatCycleAndRepeatOneFollowsItsTrack) {
  run(c_.cycleRepeat());
  run(c_.cycleRepeat());
  // With an empty queue there is no track for repeat-one to hold on to, so a placeholder key
  // stands in for the track key. The third step of the cycle then returns to off.
  EXPECT_EQ(c_.repeatOneKey(), "__one__");
  run(c_.cycleRepeat());
  EXPECT_EQ(c_.repeatModeName(), "off");
  play(tracks(3));
  run(c_.cycleRepeat());
  EXPECT_EQ(c_.repeatModeName(), "all");
  EXPECT_EQ(c_.activePlayer().loopMode(), RepeatMode::all);
  run(c_.cycleRepeat());
  EXPECT_EQ(c_.repeatModeName(), "one");
  EXPECT_EQ(c_.repeatOneKey(), "youtube:t0");
  EXPECT_TRUE(c_.isRepeatingTrack(track("t0")));
  // Repeat-one belongs to a track, not to the player. Moving it to t2 while t0 plays makes the
  // mode read "off", and it reads "one" as soon as t2 becomes current.
  run(c_.toggleRepeatTrack(track("t2")));
  EXPECT_EQ(c_.repeatModeName(), "off");
  run(c_.jumpTo(2));
  advanceMs(20);
  EXPECT_EQ(c_.repeatModeName(), "one");
  run(c_.cycleRepeat());
  EXPECT_EQ(c_.repeatModeName(), "off");
}

TEST_F(Controller, PreviousWithinThreeSecondsMovesElseRestarts) {
  play(tracks(3), 1);
  // Exactly 3.0 s still counts as the start of the track and moves back, while 3.1 s below
  // restarts it. The restart leaves the position near zero, so the press after it is again a
  // request to move.
  run(c_.seek(Micros(3'000'000)));
  run(c_.skipPrevious());
  EXPECT_EQ(current(), 0);
  run(c_.seek(Micros(3'100'000)));
  run(c_.skipPrevious());
  EXPECT_EQ(current(), 0);
  EXPECT_LT(c_.position(), Micros(100'000));
  run(c_.skipPrevious());  // first item, repeat off: restart
  EXPECT_EQ(current(), 0);
  run(c_.cycleRepeat());  // all
  // Repeat all makes the queue a ring: previous from index 0 goes to the last item, index 2.
  run(c_.skipPrevious());
  EXPECT_EQ(current(), 2);
}

TEST_F(Controller, SeekClampsNearTheEnd) {
  engine_.durations["/music/t0.mp3"] = 100;
  play(tracks(2));
  run(c_.seek(Micros(100'000'000)));
  // A seek stops 1.2 s before the end, so 100 s in a 100 s track becomes 98.8 s. This keeps a drag
  // to the far end from finishing the track at once. Negative targets become 0.
  EXPECT_EQ(c_.position(), Micros(98'800'000));
  run(c_.seek(Micros(-1)));
  EXPECT_EQ(c_.position(), Micros{0});
}

TEST_F(Controller, WindowGrowsAndContinuesWithRelatedTracks) {
  // One candidate is already in the queue (t3) and one is listed twice (r1), so of the four
  // answers just r1 and r2 may be added.
  services_.related = {track("r1"), track("t3"), track("r1"), track("r2")};
  play(tracks(30));
  EXPECT_EQ(c_.loadedWindow().size(), 25u);
  // From index 16, 8 of the 25 loaded items are ahead, few enough to move the 5 pending ones in.
  // Related tracks are not asked for yet, since 13 items are then ahead.
  run(c_.jumpTo(16));
  advanceMs(20);
  EXPECT_EQ(c_.loadedWindow().size(), 30u);
  EXPECT_TRUE(c_.pending().empty());
  EXPECT_TRUE(services_.relatedAsked.empty());
  // From index 21 again 8 items are ahead, but now nothing is pending, so the queue has to grow
  // from outside. The question is about the last queued track, t29, not the one playing.
  run(c_.jumpTo(21));
  advanceMs(20);
  ASSERT_EQ(services_.relatedAsked.size(), 1u);
  EXPECT_EQ(services_.relatedAsked[0], "youtube:t29");
  ASSERT_EQ(c_.queue().size(), 32u);  // r1 and r2, duplicates dropped
  EXPECT_EQ(c_.queue()[30].id, "r1");
  EXPECT_TRUE(c_.log().lines().back().ends_with("fallback_loaded +2 (related)"));
  // Appended tracks must reach the player too, or playback would end at the old last item.
  EXPECT_EQ(c_.activePlayer().sources().size(), c_.loadedWindow().size());
}

TEST_F(Controller, AWaveFallingBackOnRelatedTracksLeavesHiddenArtistsOut) {
  // The wave's next batch only repeats what is queued, so the queue falls
  // back on the last track's related tracks; the hidden artist's stay out.
  services_.hiddenArtists = {"Hidden"};
  services_.related = {track("h1", 200, "youtube", "Hidden"), track("ok", 200, "youtube", "Fine"),
                       track("h2", 200, "youtube", "Hidden")};
  const std::vector<Track> q = tracks(3);
  PlayQueueOptions o;
  o.wave = true;
  // The batch repeats the queue exactly, so removing duplicates leaves nothing to add, which
  // counts the same as an empty batch.
  o.nextBatch = [q]() -> kit::Task<std::vector<Track>> { co_return q; };
  play(q, 0, o);
  // No jump is needed to set off the continuation: a queue of 3 starts with just 2 items ahead.
  advanceMs(20);
  ASSERT_FALSE(services_.relatedAsked.empty());
  std::vector<std::string> ids;
  for (const auto& t : c_.queue()) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"t0", "t1", "t2", "ok"}));
}

TEST_F(Controller, ContinuationThatFindsNothingLogsIt) {
  // Both candidates are already queued, so a non-empty answer still ends as an empty continuation.
  // The log names the track that was asked about, the last one, t4.
  services_.related = {track("t0"), track("t1")};
  play(tracks(5));
  advanceMs(20);
  EXPECT_TRUE(c_.log().lines().back().ends_with("fallback_empty after=youtube:t4"));
  EXPECT_EQ(c_.queue().size(), 5u);
}

TEST_F(Controller, RepeatAllNeverContinues) {
  services_.related = {track("x")};
  // The mode is set while the queue is empty and carries over into the queue played next. A
  // looping queue has no end to continue from, so even its last item asks for nothing.
  run(c_.cycleRepeat());
  play(tracks(10));
  run(c_.jumpTo(9));
  advanceMs(20);
  EXPECT_TRUE(services_.relatedAsked.empty());
  EXPECT_EQ(c_.queue().size(), 10u);
}

TEST_F(Controller, PlayedPrefixIsTrimmedPastEightyItems) {
  play(tracks(200));
  // The window starts at 25 items. From 17 and from 42 there are 7 items ahead, and each jump
  // moves 25 more in: 25, 50, 75. Both stay below the trimming limit, so the offset is still 0.
  for (int i : {17, 42}) {
    run(c_.jumpTo(i));
    advanceMs(20);
  }
  EXPECT_EQ(c_.loadedWindow().size(), 75u);
  EXPECT_EQ(c_.windowOffset(), 0);
  // With 7 items ahead again, 25 more come in and the window reaches 100, past the limit.
  // Everything more than 10 items before the current one is cut: 67 - 10 = 57 go and 43 stay. The
  // absolute index stays 67 because the offset grows by as much as the index shrinks.
  run(c_.jumpTo(67));
  advanceMs(50);
  EXPECT_EQ(c_.windowOffset(), 57);
  EXPECT_EQ(current(), 10);
  EXPECT_EQ(c_.absoluteIndex(), 67);
  EXPECT_EQ(c_.currentTrack()->id, "t67");
  EXPECT_EQ(c_.loadedWindow().size(), 43u);
  // The cut has to be made in the player's list as well, while the current track goes on playing.
  EXPECT_EQ(c_.activePlayer().sources().size(), c_.loadedWindow().size());
}

TEST_F(Controller, ShuffleRoundsNeverRepeatTheBoundaryTrack) {
  // The order is random, so one run could pass by luck. Twenty runs make a repeat at a round's
  // boundary likely to show up.
  for (int attempt = 0; attempt < 20; ++attempt) {
    PlayQueueOptions o;
    o.shuffle = true;
    play(tracks(3), 0, o);
    for (int step = 0; step < 6; ++step) {
      run(c_.skipNext());
      advanceMs(10);
    }
    auto q = c_.queue();
    // Six skips from index 0 lead to index 6, so at least 7 entries must exist although just 3
    // tracks were given. The rest comes from further shuffled rounds, which is also why related
    // tracks are not asked for.
    ASSERT_GT(q.size(), 6u);
    // Neighbours are compared across the whole queue. Within a round they differ by themselves, so
    // this really tests the last track of one round against the first of the next.
    for (std::size_t k = 1; k < q.size(); ++k) ASSERT_NE(trackKey(q[k]), trackKey(q[k - 1])) << k;
  }
  EXPECT_TRUE(services_.relatedAsked.empty());
}

TEST_F(Controller, QueueEditingKeepsPlayNextAheadOfQueuedTracks) {
  play(tracks(5));
  run(c_.playNext({track("n1"), track("n2"), track("n3")}));
  run(c_.addToQueue({track("q1")}));
  // Tracks added to the queue go after the ones chosen to play next but before the rest of the
  // list: t0, n1, n2, n3, q1, t1 and so on.
  EXPECT_EQ(c_.loadedWindow()[4].id, "q1");
  run(c_.playNext({track("n0")}));
  // A later "play next" goes directly after the current track, ahead of the earlier ones. The
  // up-next count then covers n0 to n3 and q1, which makes 5.
  EXPECT_EQ(c_.loadedWindow()[1].id, "n0");
  EXPECT_EQ(c_.upNextCount(), 5);
  EXPECT_EQ(c_.activePlayer().sources().size(), c_.loadedWindow().size());
  // The predicate also matches the current track t0, to show that removal looks only at what comes
  // after it. The four n tracks go, which leaves q1 as the one up-next item.
  run(c_.removeUpcoming([](const Track& t) { return t.id[0] == 'n' || t.id == "t0"; }));
  EXPECT_EQ(c_.loadedWindow()[0].id, "t0");  // the current item stays
  EXPECT_EQ(c_.loadedWindow()[1].id, "q1");
  EXPECT_EQ(c_.upNextCount(), 1);
  EXPECT_EQ(c_.activePlayer().sources().size(), c_.loadedWindow().size());
}

TEST_F(Controller, LargeInsertionRebuildsTheTail) {
  // Of 26 tracks 25 are loaded and 1 waits. Thirty more directly after the current one make 56,
  // and the window is cut back to the current track and 25 after it (x0 to x24). Pending is then
  // x25 to x29 followed by t1 to t25, 30 in all, so the order survives the cut.
  play(tracks(26));
  run(c_.addToQueue(tracks(30, 200, "x")));
  EXPECT_EQ(c_.loadedWindow().size(), 26u);
  EXPECT_EQ(c_.loadedWindow()[1].id, "x0");
  EXPECT_EQ(c_.pending().size(), 30u);
  EXPECT_EQ(c_.activePlayer().sources().size(), 26u);
}

TEST_F(Controller, ShuffleOffRestoresTheGivenOrder) {
  play(tracks(10));
  run(c_.addToQueue({track("extra")}));
  run(c_.toggleShuffle());
  EXPECT_TRUE(c_.shuffle.value());
  run(c_.toggleShuffle());
  // "extra" was added later and is not part of the order the queue was given, so switching shuffle
  // off brings back 10 tracks, not 11.
  auto q = c_.queue();
  ASSERT_EQ(q.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q[i].id, "t" + std::to_string(i));
  run(c_.toggleShuffle());
  c_.resetForLogout();
  run(c_.toggleShuffle());  // empty queue: only the switch
  EXPECT_TRUE(c_.queue().empty());
}

// A list played as shared is queued as pointers at its own records: what is
// pending, a shuffled order and the order un-shuffle restores are the list's
// records themselves (identity, not equal copies), and the snapshot of such
// a queue reads the same items around the current one.
TEST_F(Controller, AListPlayedAsSharedQueuesItsOwnRecordsInEveryOrder) {
  const auto list = std::make_shared<const std::vector<Track>>(tracks(300));
  // True when pending is exactly the list from the given index to its end, compared by address.
  // The size is checked first, which keeps the index into the list within its bounds.
  const auto pendingFrom = [&](std::size_t first) {
    if (c_.pending().size() != list->size() - first) return false;
    for (std::size_t k = 0; k < c_.pending().size(); ++k)
      if (c_.pending()[k].get() != &(*list)[first + k]) return false;
    return true;
  };
  // From 100 the window covers t95 to t124, so pending begins at 125 and holds 175 pointers.
  run(c_.playSharedQueue(list, 100));
  EXPECT_EQ(c_.currentTrack()->id, "t100");
  EXPECT_EQ(c_.windowOffset(), 95);
  EXPECT_TRUE(pendingFrom(125));
  // A pending pointer shares ownership of the whole vector while pointing at one record in it, so
  // it keeps the list alive by itself. The expected count is 1 here, 1 for the order and 175
  // pending, 177 in all. A copied track would lower the count.
  EXPECT_EQ(list.use_count(), 1 + 1 + long(c_.pending().size()))
      << "the queue holds the list once for its order and once a pending track";

  // Snapshots are written after a short delay, which 300 ms covers. The 40 entries after the
  // current one run to t140, beyond the loaded window, so the last 16 (t125 to t140) are read
  // through the pending pointers.
  advanceMs(300);
  const auto snap = decodePlaybackSnapshot(services_.settings[kPlaybackSnapshotKey]);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->index, 5);
  ASSERT_EQ(snap->entries.size(), 46u);  // 5 before, the current one, 40 after
  for (int k = 0; k < 46; ++k) EXPECT_EQ(snap->entries[k].id, "t" + std::to_string(95 + k));

  run(c_.toggleShuffle());
  ASSERT_TRUE(c_.shuffle.value());
  // Distinct addresses inside the list's storage prove that each pending track is one of its
  // records and that none occurs twice.
  std::set<const Track*> shuffled;
  for (const auto& t : c_.pending()) {
    ASSERT_GE(t.get(), list->data());
    ASSERT_LT(t.get(), list->data() + list->size());
    shuffled.insert(t.get());
  }
  EXPECT_EQ(shuffled.size(), c_.pending().size());
  // Shuffling starts a new round over the 299 other tracks, including those already played. The
  // played part, t95 to t100, stays in front: 6 + 299 = 305.
  EXPECT_EQ(c_.queueLength(), 6u + 299u);  // the played part and the whole list but its current

  run(c_.toggleShuffle());
  EXPECT_EQ(c_.currentTrack()->id, "t100");
  EXPECT_EQ(c_.loadedWindow()[6].id, "t101");
  // The first load counted the current track among its 25, but the rebuild loads 25 after it, t101
  // to t125. That is why pending now begins at 126 and not at 125.
  EXPECT_TRUE(pendingFrom(126));
}

TEST_F(Controller, ListenIsCountedAtHalfOfAShortTrack) {
  // Half of 40 s is 20 s. Nothing is reported at 19 s, and one listen is at 20.5 s, with the
  // track's key and its full length rather than the time heard.
  engine_.durations["/music/t0.mp3"] = 40;
  play({track("t0", 40), track("t1", 40)});
  advanceMs(19'000);
  EXPECT_TRUE(services_.listens.empty());
  advanceMs(1'500);
  ASSERT_EQ(services_.listens.size(), 1u);
  EXPECT_EQ(services_.listens[0], std::make_pair(std::string("youtube:t0"), 40.0));
  EXPECT_NEAR(c_.listenedMs(), 20'500, 300);
}

TEST_F(Controller, LeavingATrackReportsItsOutcomeOnce) {
  play(tracks(3));
  advanceMs(20'000);
  run(c_.skipNext());
  advanceMs(20);
  ASSERT_EQ(services_.feedback.size(), 1u);
  EXPECT_EQ(services_.feedback[0].outcome, "skip");
  EXPECT_TRUE(logged("source_switch #1 youtube:t1 (skip)"));
  // The outcome of t1 is marked as already sent, so leaving it after two minutes adds no second
  // report and the count stays at 1.
  c_.markOutcomeReported(track("t1"));
  advanceMs(120'000);
  run(c_.skipNext());
  advanceMs(20);
  EXPECT_EQ(services_.feedback.size(), 1u);
}

TEST_F(Controller, CrossfadeOverlapsTheTwoDecksOnAnEqualPowerRamp) {
  // The timeline of the 20 s track: 7.5 s left is too early, at 6.5 s left the next track is
  // prepared, and just under 3 s left starts the fade. Half of the 3 s later both decks are near
  // sin 45° = cos 45° = 0.7071, and another 2 s is past the end of the fade.
  engine_.durations = {{"/music/a.mp3", 20}, {"/music/b.mp3", 20}};
  c_.setCrossfadeSeconds(3);
  play({track("a", 20), track("b", 20)});
  advanceMs(12'500);
  EXPECT_FALSE(c_.crossfadePrepared());
  advanceMs(1'000);  // 6.5 s left: prepared on the other deck, paused and silent
  EXPECT_TRUE(c_.crossfadePrepared());
  EXPECT_EQ(engine_.decks[1].location, "/music/b.mp3");
  EXPECT_FALSE(engine_.decks[1].playing);
  EXPECT_EQ(engine_.decks[1].volume, 0);
  advanceMs(3'550);  // 3 s left: the fade starts
  // The roles change when the fade starts, not when it ends: the second player is the active one
  // at once, and "b" is already the current track while "a" is still heard.
  EXPECT_EQ(c_.activeIndex(), 1);
  EXPECT_TRUE(c_.crossfadeRunning());
  EXPECT_TRUE(engine_.decks[0].playing);
  EXPECT_TRUE(engine_.decks[1].playing);
  EXPECT_EQ(c_.currentTrack()->id, "b");
  EXPECT_EQ(c_.player(0).sources().size(), 1u);  // the fading player ends with its track
  advanceMs(1'500);
  EXPECT_NEAR(c_.activeFade(), std::sin(M_PI / 4), 0.06);
  EXPECT_NEAR(c_.otherFade(), std::cos(M_PI / 4), 0.06);
  EXPECT_NEAR(engine_.decks[0].volume, 0.7071, 0.06);
  EXPECT_NEAR(engine_.decks[1].volume, 0.7071, 0.06);
  advanceMs(2'000);
  EXPECT_FALSE(c_.crossfadeRunning());
  EXPECT_GE(engine_.count("stop 0"), 1);
  // The fading deck must not go on to "b" itself when "a" ends, or "b" would be heard twice.
  // Cutting its source list to one track at the start of the fade prevents that.
  EXPECT_EQ(engine_.count("load 0 /music/b.mp3"), 0);
  EXPECT_EQ(engine_.decks[1].volume, 1.0);
  ASSERT_FALSE(services_.feedback.empty());
  // The crossfade leaves the old track about 3 s before its end, but this still counts as heard to
  // the end and not as a skip.
  EXPECT_EQ(services_.feedback.back().outcome, "complete");
  EXPECT_EQ(c_.mediaSession().item.value()->trackId, "b");
}

TEST_F(Controller, CrossfadeKeepsTracksMovedInAfterThePreparation) {
  // With 30 s tracks the preparation is in place at 23.5 s, "late" arrives by 25 s, and the fade
  // has started by 27.5 s.
  engine_.durations = {{"/music/a.mp3", 30}, {"/music/b.mp3", 30}};
  c_.setCrossfadeSeconds(3);
  PlayQueueOptions o;
  // The continuation finds something only once the preparation is held.
  o.nextBatch = [this]() -> kit::Task<std::vector<Track>> {
    if (c_.crossfadePrepared()) co_return std::vector<Track>{track("late")};
    co_return std::vector<Track>{};
  };
  play({track("a", 30), track("b", 30)}, 0, o);
  advanceMs(23'500);
  ASSERT_TRUE(c_.crossfadePrepared());
  advanceMs(1'500);  // the position handler's continuation moves "late" in
  ASSERT_EQ(c_.loadedWindow().size(), 3u);
  ASSERT_TRUE(c_.crossfadePrepared());
  advanceMs(2'500);
  EXPECT_EQ(c_.activeIndex(), 1);
  ASSERT_EQ(c_.loadedWindow().size(), 3u);
  // The second player got its source list when it was prepared, before "late" existed. Tracks that
  // arrive in between have to reach that player too, or it would run out after "b" while the
  // window still shows a third item.
  ASSERT_EQ(c_.activePlayer().sources().size(), 3u);
  EXPECT_EQ(c_.activePlayer().sources()[2].id, "late");
}

// A 6 s crossfade is refused for tracks of 17 and 18.9 s, which are too short for it. The other
// rows concern repeat-one, a queue with no next track and a crossfade length of zero.
TEST_F(Controller, NoCrossfadeWhenBlocked) {
  struct Case {
    int seconds;
    double length;
    bool repeatOne;
    int tracks;
  };
  for (auto k : {Case{6, 17, false, 2}, Case{6, 18.9, false, 2}, Case{3, 20, true, 2},
                 Case{3, 20, false, 1}, Case{0, 20, false, 2}}) {
    engine_.durations = {{"/music/a.mp3", k.length}, {"/music/b.mp3", k.length}};
    c_.setCrossfadeSeconds(k.seconds);
    std::vector<Track> q = {track("a", k.length), track("b", k.length)};
    q.resize(k.tracks);
    play(q);
    if (k.repeatOne) run(c_.toggleRepeatTrack(q[0]));
    const int before = c_.activeIndex();
    // Stops 1 s before the track ends. That is late enough for a crossfade to have been prepared
    // and started, and early enough that the ordinary move to the next track has not happened.
    advanceMs(static_cast<int64_t>(k.length * 1000) - 1000);
    EXPECT_FALSE(c_.crossfadePrepared()) << k.seconds << " " << k.length;
    EXPECT_EQ(c_.activeIndex(), before) << k.seconds << " " << k.length;
    run(c_.stop());
  }
}

TEST_F(Controller, SeekNearTheEndBlocksTheCrossfade) {
  engine_.durations = {{"/music/a.mp3", 60}};
  c_.setCrossfadeSeconds(6);
  play({track("a", 60), track("b", 60)});
  // A crossfade is normally prepared by 9 s left, as the second half shows, so at 7 s left just
  // the block from this seek holds it back. Seeking back to 15 s left lifts the block, and 6 s
  // later the preparation is there.
  run(c_.seek(Micros(53'000'000)));  // 7 s left
  advanceMs(3'000);
  EXPECT_FALSE(c_.crossfadePrepared());
  run(c_.seek(Micros(45'000'000)));  // 15 s left: allowed again
  advanceMs(6'000);
  EXPECT_TRUE(c_.crossfadePrepared());
}

TEST_F(Controller, PauseDuringTheFadeEndsIt) {
  engine_.durations = {{"/music/a.mp3", 20}};
  c_.setCrossfadeSeconds(3);
  play({track("a", 20), track("b", 20)});
  // At 17.3 s there are 2.7 s left, so the 3 s fade is under way. Pausing finishes it at once: the
  // incoming track gets its full level and the old deck stops, so resuming does not bring back two
  // tracks.
  advanceMs(17'300);
  ASSERT_TRUE(c_.crossfadeRunning());
  run(c_.pause());
  EXPECT_FALSE(c_.crossfadeRunning());
  EXPECT_EQ(c_.activeFade(), 1.0);
  advanceMs(50);
  EXPECT_FALSE(engine_.decks[0].playing);
}

TEST_F(Controller, VolumeFollowsLoudnessGainAndMute) {
  play({track("s", 200, "soundcloud"), track("y")});
  advanceMs(10);
  // The soundcloud track is played 2.5 dB lower: 10^(-2.5 / 20) = 0.7499.
  EXPECT_NEAR(engine_.decks[0].volume, 0.7499, 1e-3);
  c_.cacheGain("youtube:y", 10);
  run(c_.jumpTo(1));
  advanceMs(20);
  // The cached 10 dB is limited to 6 dB, a factor of 1.995. At full master volume this exceeds the
  // deck's ceiling of 1.5, so 1.5 is what arrives. At half volume below, 0.5 * 1.995 = 0.9976 fits
  // and is used as it is.
  EXPECT_EQ(engine_.decks[0].volume, 1.5);
  EXPECT_TRUE(c_.activePlayer().enhancerEnabled());
  EXPECT_EQ(c_.activePlayer().enhancerGainDb(), 6);
  run(c_.setVolume(0.5));
  EXPECT_NEAR(engine_.decks[0].volume, 0.9976, 1e-3);
  run(c_.toggleMute());
  EXPECT_EQ(engine_.decks[0].volume, 0);
  EXPECT_FALSE(c_.activePlayer().enhancerEnabled());
  run(c_.setVolume(0));
  run(c_.toggleMute());  // unmute a zero volume: the last non-zero one
  EXPECT_EQ(c_.volume.value(), 0.5);
  advanceMs(400);
  // The saved value is the zero given to setVolume, written after a short delay with three
  // decimals. Unmuting brought back 0.5 for listening, yet the stored text is still zero.
  EXPECT_EQ(services_.settings["audio_master_volume"], "0.000");
}

TEST_F(Controller, GainCacheHoldsFiveHundred) {
  // The 501st entry exceeds the limit of 500, and the one stored first makes room for it.
  for (int i = 0; i < 501; ++i) c_.cacheGain("k" + std::to_string(i), 1);
  EXPECT_FALSE(c_.cachedGain("k0"));
  EXPECT_TRUE(c_.cachedGain("k500"));
}

TEST_F(Controller, EqualiserGainsReachTheEngineClamped) {
  play(tracks(2));
  // Two limits apply. The controller keeps gains up to 24 dB and turns a value that is not a
  // number into 0, while the engine receives at most 12 dB. So 30 is remembered as 24 and sent as
  // 12.
  run(c_.setEqGains({30, NAN, 3}));
  advanceMs(20);
  EXPECT_EQ(*c_.eqGains(), (std::vector<double>{24, 0, 3}));
  EXPECT_EQ(engine_.decks[0].eq[0], 12);
  EXPECT_EQ(engine_.decks[0].eq[2], 3);
  // A gain this close to zero counts as flat: the engine gets zeros and the equaliser goes off.
  // The saved setting still holds the 0.01 that was asked for.
  run(c_.setEqGains({0.01, 0, 0}));
  advanceMs(20);
  EXPECT_EQ(lastEq(0), "eq 0 0.0 0.0 0.0");
  EXPECT_FALSE(c_.player(0).eqEnabled());
  advanceMs(400);
  EXPECT_EQ(services_.settings["eq_gains_v1"], "[0.01,0.0,0.0]");
}

TEST_F(Controller, QueuedEqualiserChangesGiveWayToTheLatest) {
  play(tracks(2));
  advanceMs(20);
  // The delay in the engine keeps the first change running while the other two arrive. Clearing
  // the calls removes those made before the test's own changes.
  engine_.eqDelay = milliseconds(5);
  engine_.calls.clear();
  auto first = kit::start(c_.setEqGains({5, 5, 5}));
  auto second = kit::start(c_.setEqGains({7, 7, 7}));
  auto third = kit::start(c_.setEqGains({-4, -4, -4}));
  advanceMs(100);
  EXPECT_EQ(lastEq(0), "eq 0 -4.0 -4.0 -4.0");
  int withFive = 0;
  for (const auto& call : engine_.calls) {
    if (call.rfind("eq 0 ", 0) != 0) continue;
    EXPECT_EQ(call.find("7.0"), std::string::npos) << call;  // the queued one did nothing
    if (call.find("5.0") != std::string::npos) ++withFive;
  }
  EXPECT_LE(withFive, 1);  // the running one stopped after its first band
}

TEST_F(Controller, TrackOverrideWinsAndBandChangesLeaveGlobalGains) {
  play(tracks(2));
  run(c_.setTrackEqOverride(track("t0"), {2, 2, 2}));
  advanceMs(20);
  EXPECT_EQ(engine_.decks[0].eq[1], 2);
  EXPECT_TRUE(c_.hasTrackEq(&c_.loadedWindow()[0]));
  advanceMs(400);
  EXPECT_EQ(services_.settings["eq_track_overrides_v1"], R"({"youtube:t0":[2.0,2.0,2.0]})");
  run(c_.player(0).setBandGain(0, 7));  // the user's band change
  // The band was changed while an override was in effect, so it must not be taken as a new global
  // setting. Global gains were not set in this test and stay unset.
  EXPECT_FALSE(c_.eqGains());
}

TEST_F(Controller, SnapshotIsWrittenAfterChangesAndRestoredAtItsPosition) {
  play(tracks(30), 3);
  run(c_.seek(Micros(61'000'000)));
  advanceMs(300);
  auto saved = services_.settings[kPlaybackSnapshotKey];
  auto snap = decodePlaybackSnapshot(saved);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->index, 3);
  EXPECT_NEAR(snap->positionMs, 61'000, 500);
  const int writes = services_.writes;
  // Time alone does not cause a write this soon: the track plays on for 300 ms, but its moving
  // position is not treated as a change.
  advanceMs(300);
  EXPECT_EQ(services_.writes, writes);  // unchanged: no write

  // A second engine with an empty call list shows what the restored controller does by itself.
  // Both controllers share the services, which is how the snapshot reaches the new one.
  FakeAudioEngine engine2;
  PlayerController restored(engine2, services_);
  run(restored.init());
  run(restored.restorePlayback());
  EXPECT_TRUE(restored.restorePending());
  EXPECT_EQ(restored.currentIndex(), 3);
  EXPECT_NEAR(restored.position().count(), 61'000'000, 500'000);
  EXPECT_FALSE(restored.activePlayerView().playing());
  // Nothing is loaded in the engine yet, so the 200 s come from the saved track's own length.
  EXPECT_EQ(restored.duration(), Micros(200'000'000));
  EXPECT_TRUE(engine2.calls.empty());
  run(restored.activePlayerView().pause());  // pause before play touches no player
  EXPECT_TRUE(engine2.calls.empty());
  run(restored.play());
  EXPECT_FALSE(restored.restorePending());
  EXPECT_TRUE(restored.activePlayer().playing());
  EXPECT_EQ(restored.currentTrack()->id, "t3");
  ASSERT_FALSE(engine2.calls.empty());
  // The saved position is part of the load call itself, so playback starts at 61 s instead of
  // starting at zero and seeking afterwards.
  EXPECT_EQ(engine2.calls.front().rfind("load 0 http://127.0.0.1:1/t/youtube/t3 61.", 0), 0u)
      << engine2.calls.front();
}

TEST_F(Controller, RestoreDropsEntriesItCannotResolve) {
  std::vector<Track> saved = {track("gone1"), Track{"local", "L1", "x", "y", {}, 100, "/l1"},
                              track("keep"), track("next")};
  services_.settings[kPlaybackSnapshotKey] =
      *encodePlaybackSnapshot(2, false, "all", 5000, saved, false);
  run(c_.restorePlayback());
  ASSERT_EQ(c_.queue().size(), 2u);  // the missing library track and the broken link go
  // The saved index was 2. Both entries before it were dropped, so the same track is now at 0.
  // Because the current entry itself survived, its 5 s position is kept.
  EXPECT_EQ(c_.currentIndex(), 0);
  EXPECT_EQ(c_.currentTrack()->id, "keep");
  EXPECT_EQ(c_.position(), Micros(5'000'000));
  EXPECT_EQ(c_.repeatModeName(), "all");
  EXPECT_TRUE(c_.log().lines().back().ends_with("restored_queue len=2 idx=0 pos=5s wave=0"));
  c_.resetForLogout();
  advanceMs(10);
  // The snapshot is overwritten with an empty text rather than removed from the settings.
  EXPECT_EQ(services_.settings[kPlaybackSnapshotKey], "");
}

TEST_F(Controller, RestoredCurrentEntryDroppedStartsTheNextAtZero) {
  services_.library = {Track{"local", "L2", "x", "y", {}, 100, "/l2"}};
  std::vector<Track> saved = {Track{"local", "L1", "x", "y", {}, 100, "/l1"},
                              Track{"local", "L2", "x", "y", {}, 100, "/l2"}};
  services_.settings[kPlaybackSnapshotKey] =
      *encodePlaybackSnapshot(0, false, "off", 50'000, saved, false);
  run(c_.restorePlayback());
  EXPECT_EQ(c_.currentTrack()->id, "L2");
  // The saved 50 s belonged to L1, which is gone. Applying it to L2 would start a different track
  // in its middle.
  EXPECT_EQ(c_.position(), Micros{0});
}

TEST_F(Controller, RestorePendingMovesOnlyTheSelection) {
  services_.settings[kPlaybackSnapshotKey] =
      *encodePlaybackSnapshot(1, false, "off", 0, tracks(3), false);
  run(c_.restorePlayback());
  run(c_.skipNext());
  EXPECT_EQ(c_.currentIndex(), 2);
  run(c_.skipNext());  // no next with repeat off
  EXPECT_EQ(c_.currentIndex(), 2);
  run(c_.skipPrevious());
  EXPECT_EQ(c_.currentIndex(), 1);
  run(c_.seek(Micros(500'000'000)));
  // The limit near the end also holds before anything is loaded, based on the saved length: 200 -
  // 1.2 = 198.8 s.
  EXPECT_EQ(c_.position(), Micros(198'800'000));
  EXPECT_TRUE(engine_.calls.empty());
}

TEST_F(Controller, SleepTimerByTimeAndByTracks) {
  play(tracks(5));
  c_.setSleepTimer(std::chrono::minutes(30));
  EXPECT_TRUE(c_.sleepEndsAt());
  // Skipped tracks count like finished ones: after two skips playback goes on, and the third stops
  // it and clears the counter.
  c_.setSleepAfterTracks(3);
  EXPECT_FALSE(c_.sleepEndsAt());  // one mode clears the other
  for (int i = 1; i <= 2; ++i) {
    run(c_.skipNext());
    advanceMs(20);
    EXPECT_TRUE(c_.activePlayer().playing());
  }
  run(c_.skipNext());
  advanceMs(20);
  EXPECT_FALSE(c_.activePlayer().playing());
  EXPECT_FALSE(c_.sleepAfterTracks());
  run(c_.play());
  c_.setSleepTimer(std::chrono::seconds(90));
  EXPECT_FALSE(c_.sleepAfterTracks());
  // The 90 s timer has 1 s left here, and 1.1 s more takes it past its end. Firing pauses playback
  // and also clears the end time.
  advanceMs(89'000);
  EXPECT_TRUE(c_.activePlayer().playing());
  advanceMs(1'100);
  EXPECT_FALSE(c_.activePlayer().playing());
  EXPECT_FALSE(c_.sleepEndsAt());
}

TEST_F(Controller, MediaSessionFollowsThePlayer) {
  play(tracks(2));
  advanceMs(20);
  auto s = c_.mediaSession().state.value();
  EXPECT_EQ(s.controls, (std::vector<std::string>{"Previous", "Pause", "Next"}));
  EXPECT_TRUE(s.playing);
  EXPECT_EQ(s.state, ProcessingState::ready);
  run(c_.handleMediaAction("playPause"));
  // The middle control shows what a press would do, so it changes to "Play" once playback is
  // paused.
  EXPECT_EQ(c_.mediaSession().state.value().controls[1], "Play");
  // An unknown action name is ignored; the "next" after it still works.
  run(c_.handleMediaAction("bogus"));
  run(c_.handleMediaAction("next"));
  EXPECT_EQ(current(), 1);
  run(c_.handleMediaAction("stop"));
  EXPECT_EQ(c_.mediaSession().state.value().state, ProcessingState::idle);
  EXPECT_EQ(c_.queue().size(), 2u);  // stop keeps the queue
}

TEST_F(Controller, WaveBansRemoveUpcomingTracksOfTheArtist) {
  // applyWaveBansToQueue takes no controller and finds it through the global pointer, so this test
  // has to install it.
  installPlayerController(&c_);
  std::vector<Track> q;
  for (auto [id, artist] : {std::pair{"a", "Band"}, {"b", "Band"}, {"c", "Other"}, {"d", "band"}})
    q.push_back(track(id, 200, "youtube", artist));
  play(q);
  // All four tracks are loaded and none is pending, so outside a wave this ban has nothing to
  // remove.
  applyWaveBansToQueue({WaveBan{"k", "Band feat. Guest"}});  // outside a wave only pending go
  EXPECT_EQ(c_.loadedWindow().size(), 4u);
  PlayQueueOptions wave;
  wave.wave = true;
  play(q, 0, wave);
  applyWaveBansToQueue({WaveBan{"k", "Band feat. Guest"}});
  advanceMs(20);
  // The ban matches on the main artist without the "feat." part and regardless of case, so "Band"
  // and "band" are both hit. Track b and track d go, c has another artist, and a stays because it
  // is playing.
  ASSERT_EQ(c_.loadedWindow().size(), 2u);
  EXPECT_EQ(c_.loadedWindow()[0].id, "a");  // the current track stays
  EXPECT_EQ(c_.loadedWindow()[1].id, "c");
  applyWaveBansToQueue({});
}

TEST_F(Controller, PlaybackErrorIsLoggedAndShown) {
  auto q = tracks(2);
  q[1].url = "/music/bad.mp3";
  play(q);
  run(c_.skipNext());
  advanceMs(20);
  EXPECT_EQ(services_.toasts, (std::vector<std::string>{"Трек недоступен — пропускаю"}));
  // This local variable hides the fixture method of the same name, so the lines are searched by
  // hand here.
  bool logged = false;
  for (const auto& l : c_.log().lines())
    logged |= l.find("playback_error [youtube:t1]: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

// "Next" pressed while the first track of a new queue still loads (its
// stream lookup is slow): the core drops that load and holds nothing until
// the next track is in, and the next track plays.
TEST_F(Controller, NextWhileTheFirstTrackLoadsPlaysTheTrackMovedTo) {
  struct Case {
    const char* what;
    std::vector<int> pressesAtMs;  // after "play"
    int expected;
  };
  const std::vector<Case> cases{
      {"next a second in", {1000}, 1},
      {"next just before the first load would end", {2400}, 1},
      {"next twice", {300, 600}, 2},
  };
  engine_.likeTheCore = true;
  // The load takes 2.5 s, so every press in the cases, the latest at 2.4 s, falls before the first
  // track is in.
  engine_.loadDelay = milliseconds(2500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(c_.stop());
    services_.toasts.clear();
    // The log keeps the lines of earlier cases, so the check at the end starts from this point.
    const std::size_t logFrom = c_.log().lines().size();
    // Started without waiting: run would return only after the load, too late for a press during
    // it.
    kit::Future<void> started = kit::start(c_.playQueue(tracks(5), 0));
    int at = 0;
    std::vector<kit::Future<void>> presses;
    for (int press : c.pressesAtMs) {
      // The press times count from the start of playback, so the clock moves by the difference.
      // For 300 and 600 it advances 300 ms twice.
      advanceMs(press - at);
      at = press;
      presses.push_back(kit::start(c_.skipNext()));
    }
    advanceMs(6000);
    ASSERT_TRUE(started.ready());
    // Awaiting the future rethrows whatever playQueue ended with. A load dropped because the user
    // moved on is not an error for the caller, so nothing may come out. The future is a parameter
    // of the lambda, which places it in the coroutine's own frame.
    EXPECT_NO_THROW(run(
        [](kit::Future<void> f) -> kit::Task<void> { co_await std::move(f); }(std::move(started))));
    for (auto& p : presses) EXPECT_TRUE(p.ready());
    EXPECT_EQ(current(), c.expected);
    EXPECT_EQ(c_.currentTrack()->id, "t" + std::to_string(c.expected));
    // Playing, past the grace in which the player would take the engine's
    // word for it.
    EXPECT_TRUE(c_.activePlayerView().playing());
    EXPECT_TRUE(engine_.decks[c_.activePlayer().handle()].playing);
    EXPECT_EQ(engine_.decks[c_.activePlayer().handle()].location,
              "/music/t" + std::to_string(c.expected) + ".mp3");
    EXPECT_GT(c_.position(), Micros(1'000'000));
    EXPECT_TRUE(services_.toasts.empty()) << services_.toasts.front();
    for (std::size_t k = logFrom; k < c_.log().lines().size(); ++k)
      EXPECT_EQ(c_.log().lines()[k].find("set_sources_err"), std::string::npos)
          << c_.log().lines()[k];
  }
}

TEST_F(Controller, ATrackThatCannotPlayGivesWayToTheNextAtMostThreeTimesInARow) {
  struct Case {
    const char* what;
    std::vector<int> bad;  // tracks whose file cannot be opened
    int start;
    bool skipFirst;                     // the user skips from the start track first
    int expected;                       // where playback rests
    bool playing;                       // there, after a track that plays
    std::vector<int> shortTracks = {};  // 2 s tracks, so they end by themselves
  };
  // The limit counts failures in a row. With 0, 1 and 2 failing, the third move reaches track 3
  // and it plays. If 3 fails as well, playback rests there although track 4 would work. In the row
  // with four failures, track 1 plays between them and resets the count, so 2, 3 and 4 are passed
  // and 5 plays.
  const std::vector<Case> cases{
      {"the first track of a new queue", {0}, 0, false, 1, true},
      {"a skip onto a failing track", {1}, 0, true, 2, true},
      {"an advance onto a failing track", {1}, 0, false, 2, true, {0}},
      {"three in a row", {0, 1, 2}, 0, false, 3, true},
      {"the fourth in a row rests there", {0, 1, 2, 3}, 0, false, 3, false},
      {"a track that plays between them starts the count again",
       {0, 2, 3, 4},
       0,
       false,
       5,
       true,
       {1}},
      {"the last track has nothing after it", {5}, 4, true, 5, false},
  };
  for (const Case& c : cases) {
    auto q = tracks(6);
    for (int i : c.bad) q[size_t(i)].url = fmt::format("/music/bad{}.mp3", i);
    for (int i : c.shortTracks) engine_.durations[q[size_t(i)].url] = 2;
    services_.toasts.clear();
    try {
      play(q, c.start);
    } catch (const std::exception&) {
      // a failed first load still reaches its caller
    }
    if (c.skipFirst) run(c_.skipNext());
    // Long enough for a 2 s track to end by itself and for three failing tracks after it to be
    // passed.
    advanceMs(6000);
    EXPECT_EQ(current(), c.expected) << c.what;
    if (c.playing) {
      EXPECT_TRUE(c_.activePlayerView().playing()) << c.what;
    }
    // One message per failing track, including the one where playback comes to rest.
    EXPECT_EQ(services_.toasts.size(), c.bad.size()) << c.what;
    // The file names repeat from case to case, so a 2 s length left behind would shorten a track
    // in the next one.
    engine_.durations.clear();
  }
}

}  // namespace
}  // namespace zevo::ui::test

namespace zevo::ui::test {
namespace {

TEST_F(Controller, RoomQueueKeepsThePlayingTrackAndRebuildsAroundIt) {
  play({track("C"), track("X")});
  advanceMs(20);
  // Counting the loads before the change lets the test tell a queue rebuilt around the playing
  // track from one that loads it again.
  const int loads = engine_.count("load 0");
  std::vector<Track> room = {track("A"), track("B"), track("C"), track("D")};
  // C is at index 0 of the old queue and at 2 in the room's. A and B are inserted before it and D
  // replaces X after it, all without touching the item that plays.
  run(c_.followRoomQueue(room, 2));
  ASSERT_EQ(c_.loadedWindow().size(), 4u);
  EXPECT_EQ(c_.loadedWindow()[3].id, "D");
  EXPECT_EQ(c_.windowOffset(), 0);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(c_.currentTrack()->id, "C");
  EXPECT_EQ(engine_.count("load 0"), loads);  // no reload: no gap
  EXPECT_TRUE(services_.feedback.empty());    // and no listen outcome
  EXPECT_FALSE(logged("source_switch"));
  EXPECT_TRUE(c_.activePlayer().playing());
  ASSERT_EQ(c_.activePlayer().sources().size(), 4u);
  EXPECT_EQ(c_.activePlayer().sources()[0].id, "A");
  run(c_.followRoomQueue(room, 2));  // again: the played items stay
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(engine_.count("load 0"), loads);
  run(c_.followRoomQueue(room, 1));  // the room plays another track: load anew
  EXPECT_EQ(c_.currentTrack()->id, "B");
  EXPECT_FALSE(c_.shuffle.value());
}

TEST_F(Controller, RoomQueueLoadsAtMostTwentyFiveAhead) {
  play({track("C")});
  std::vector<Track> room = {track("C")};
  for (auto& t : tracks(40)) room.push_back(t);
  run(c_.followRoomQueue(room, 0));
  // The room has 41 tracks: the playing one and 25 after it are loaded, and 41 - 26 = 15 wait.
  EXPECT_EQ(c_.loadedWindow().size(), 26u);
  EXPECT_EQ(c_.pending().size(), 15u);
}

TEST_F(Controller, HidingThePlayingTrackSendsOnlyTheDislike) {
  play(tracks(3));
  advanceMs(30'000);
  run(c_.hideFromWave(c_.loadedWindow()[0]));
  // After 30 s this skip would normally report its own outcome. Hiding has already sent "dislike"
  // for the track, so the skip adds nothing.
  run(c_.skipNext());
  advanceMs(20);
  ASSERT_EQ(services_.feedback.size(), 1u);
  EXPECT_EQ(services_.feedback[0].outcome, "dislike");
}

TEST(PlayerRulesArtwork, DecodeSizeBuckets) {
  // The size is multiplied by the scale and rounded up to the next bucket: 52 * 2 = 104 gives 128.
  // An unknown or negative size gets the middle value 512, while an infinite or very large one
  // ends at the largest, 1024.
  EXPECT_EQ(artworkDecodeSize(52, 2), 128);
  EXPECT_EQ(artworkDecodeSize(52), 192);
  EXPECT_EQ(artworkDecodeSize(std::nullopt), 512);
  EXPECT_EQ(artworkDecodeSize(INFINITY), 1024);
  EXPECT_EQ(artworkDecodeSize(-3), 512);
  EXPECT_EQ(artworkDecodeSize(2000, 1), 1024);
}

}  // namespace
}  // namespace zevo::ui::test

namespace zevo::ui::test {
namespace {

TEST_F(Controller, StartUpPreferences) {
  // The stored texts are deliberately bad. The volume 1.7 is limited to 1, and in the global gains
  // 30 becomes 24 and the text entry is left out. Overrides are stricter: a single bad value
  // rejects the whole list, as for c. Keys are trimmed, and an empty key or empty list is ignored.
  services_.settings = {
      {"audio_master_volume", "1.7"},
      {"eq_gains_v1", "[3, 30, \"x\"]"},
      {"eq_track_overrides_v1",
       R"({" youtube:a ":[3,30,-30],"":[1],"youtube:b":[],"youtube:c":[1,"x"]})"}};
  run(c_.loadPreferences());
  EXPECT_EQ(c_.volume.value(), 1.0);
  EXPECT_TRUE(c_.normalizeLoudness());
  EXPECT_EQ(*c_.eqGains(), (std::vector<double>{3, 24}));
  EXPECT_TRUE(c_.hasTrackEq(nullptr) == false);
  Track a = track("a"), b = track("b"), cc = track("c");
  EXPECT_TRUE(c_.hasTrackEq(&a));
  EXPECT_FALSE(c_.hasTrackEq(&b));
  EXPECT_FALSE(c_.hasTrackEq(&cc));

  FakeServices other;
  other.settings = {{"audio_master_volume", "0"}, {"audio_norm_loudness", "0"}};
  PlayerController c2(engine_, other);
  run(c2.init());
  run(c2.loadPreferences());
  // A stored zero is a real choice and must not be mistaken for a missing value. No earlier volume
  // is known here, so unmuting goes to full.
  EXPECT_EQ(c2.volume.value(), 0.0);
  EXPECT_FALSE(c2.normalizeLoudness());
  run(c2.toggleMute());  // unmuting a zero volume: the default last volume
  EXPECT_EQ(c2.volume.value(), 1.0);
  other.settings = {{"audio_master_volume", "loud"}};
  PlayerController c3(engine_, other);
  run(c3.loadPreferences());
  // Text that is not a number gives the default volume, not zero, so a damaged setting does not
  // leave the player silent.
  EXPECT_EQ(c3.volume.value(), 1.0);
}

TEST_F(Controller, StallIsLoggedAfterThreeAndAHalfSeconds) {
  play(tracks(2));
  advanceMs(50);
  engine_.decks[0].buffering = true;
  // 3.7 s is just past the 3.5 s limit; shorter buffering is not what this line reports. The
  // recovery is logged once the deck stops buffering.
  advanceMs(3'700);
  EXPECT_TRUE(logged("audio_stall buffering>3.5s youtube:t0 pos="));
  engine_.decks[0].buffering = false;
  advanceMs(400);
  EXPECT_TRUE(logged("stall_recovered "));
}

TEST_F(Controller, IncognitoCountsButRecordsNothing) {
  services_.incognitoOn = true;
  engine_.durations["/music/t0.mp3"] = 40;
  play({track("t0", 40), track("t1", 40)});
  // 31 s is past the half-way mark of the 40 s track, where a listen would otherwise be reported.
  // The key is looked up with count because operator[] would itself add an empty entry.
  advanceMs(31'000);
  EXPECT_TRUE(services_.listens.empty());
  EXPECT_EQ(services_.settings.count(kPlaybackSnapshotKey), 0u);
  run(c_.skipNext());
  advanceMs(20);
  EXPECT_TRUE(services_.feedback.empty());
}

TEST_F(Controller, PeriodicSnapshotWhilePlaying) {
  play(tracks(2));
  // Lets the write caused by starting the queue happen first. During the next 31 s just the
  // position changes, so a further write must come from the periodic save, and its position shows
  // that it is a recent one.
  advanceMs(1'000);
  const int writes = services_.writes;
  advanceMs(31'000);
  EXPECT_GT(services_.writes, writes);
  auto snap = decodePlaybackSnapshot(services_.settings[kPlaybackSnapshotKey]);
  ASSERT_TRUE(snap);
  EXPECT_GT(snap->positionMs, 29'000);
}

TEST_F(Controller, LogoutResetsStreamsAndErasesTheSnapshot) {
  play(tracks(3));
  advanceMs(300);
  ASSERT_FALSE(services_.settings[kPlaybackSnapshotKey].empty());
  std::vector<std::optional<int>> indexes;
  std::vector<bool> playing;
  std::vector<RepeatMode> modes;
  // The subscriptions are declared after the vectors their callbacks write to, so they are
  // destroyed before them.
  auto s1 =
      c_.currentIndexStream().listen([&](const std::optional<int>& i) { indexes.push_back(i); });
  auto s2 = c_.playingStream().listen([&](const bool& p) { playing.push_back(p); });
  auto s3 = c_.loopModeStream().listen([&](const RepeatMode& m) { modes.push_back(m); });
  // The reset has to cancel this waiting write. Otherwise it would run during the 400 ms below and
  // put the logged-out user's queue back into the settings.
  c_.scheduleSnapshot();  // queued before the reset: must not win
  run(c_.stop());
  c_.resetForLogout();
  advanceMs(400);
  EXPECT_EQ(services_.settings[kPlaybackSnapshotKey], "");
  ASSERT_FALSE(indexes.empty());
  EXPECT_EQ(indexes.back(), std::nullopt);
  EXPECT_FALSE(playing.back());
  EXPECT_EQ(modes.back(), RepeatMode::off);
  EXPECT_TRUE(c_.queue().empty());
  EXPECT_EQ(c_.mediaSession().state.value(), MediaSessionState{});
}

TEST_F(Controller, DiagnosticsTakeTheNewestLogLinesWithinTheBudget) {
  // The letters run from a to y, so the end of the output shows which line was taken last. Of 25
  // lines the newest 6 fit the budget, printed with the newest at the end and uncut.
  for (int i = 0; i < 25; ++i) c_.logLine(std::string(100, static_cast<char>('a' + i % 26)));
  const std::string d = c_.diagnostics();
  const auto header = d.find("\nlogs(");
  ASSERT_NE(header, std::string::npos);
  EXPECT_NE(d.find("logs(6/25):\n"), std::string::npos) << d;
  EXPECT_TRUE(d.ends_with(std::string(100, 'y')));
  EXPECT_LE(d.size(), 850u + 40);
}

}  // namespace
}  // namespace zevo::ui::test

namespace zevo::ui::test {
namespace {

TEST_F(Controller, DoubleSpeedReturnsToTheSpeedBefore) {
  play(tracks(2));
  run(c_.activePlayerView().setSpeed(1.25));
  run(c_.setDoubleSpeed(true));
  EXPECT_EQ(engine_.decks[0].speed, 2.0);
  // The speed before the switch is remembered, so switching off returns to 1.25 and not to normal
  // speed.
  run(c_.setDoubleSpeed(false));
  EXPECT_EQ(engine_.decks[0].speed, 1.25);
  EXPECT_FALSE(c_.doubleSpeed.value());
}

TEST_F(Controller, LoudnessSwitchIsSavedAndApplied) {
  play({track("s", 200, "soundcloud")});
  advanceMs(10);
  run(c_.setNormalizeLoudness(false));
  EXPECT_EQ(services_.settings["audio_norm_loudness"], "0");
  // With the switch off, the 2.5 dB reduction for this source is taken back from the track already
  // playing, without loading it again.
  EXPECT_EQ(engine_.decks[0].volume, 1.0);
}

TEST_F(Controller, LoudnessAnswerIsCachedAndAppliedToThePlayingTrack) {
  Track t = track("p");
  t.url = "http://127.0.0.1:9/t/youtube/p";
  // The service is asked by URL, while the cache uses the track key. The two limits give different
  // values: -20 is stored as -14 and applied as -8, a factor of 10^(-0.4) = 0.398.
  services_.gains[t.url] = -20;  // clamped to -14 when cached, -8 when used
  play({t, track("q")});
  advanceMs(20);
  EXPECT_EQ(c_.cachedGain("youtube:p"), -14);
  EXPECT_NEAR(engine_.decks[0].volume, std::pow(10.0, -8 / 20.0), 1e-3);
}

TEST_F(Controller, LogLinesAreRedacted) {
  // The whole URL is replaced, including its query, where a signature could be. The line break
  // becomes a space, so one entry stays one line in the log.
  c_.logLine("playback_error [youtube:x]: GET https://cdn.example/v?sig=abc failed\nagain");
  EXPECT_TRUE(
      c_.log().lines().back().ends_with("playback_error [youtube:x]: GET <url> failed again"));
}

}  // namespace
}  // namespace zevo::ui::test
